// The texts of one domain's clip rows, each distinct text held once.
//
// A catalogue repeats most of its texts (durations, start times, agencies, types, video formats,
// user names, a family's ID in every one of its sub clips), and most of the rest are short. A row
// therefore holds a 4-byte reference per text field instead of a string of its own: a 100,000-clip
// domain keeps its texts in a few megabytes of one buffer rather than in 19 strings a row, and two
// rows with the same text hold the same reference, so an equal text is found without reading it.
//
// Texts are never taken back one by one: a text no row refers to any more stays until the store
// gathers its live texts again (Rebuild) or the domain is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qvx {

// A text of the domain's store; 0 is the empty text.
using ClipText = uint32_t;

class ClipTexts {
public:
    ClipTexts();
    // The reference of a text, added when it is new.
    ClipText Intern(std::string_view text);
    std::string_view Text(ClipText ref) const {
        if (ref == 0 || ref >= bytes_.size()) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data()) + ref;
        uint32_t n = p[0];
        size_t head = 1;
        if (n == 0xFF) {
            n = static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 |
                static_cast<uint32_t>(p[3]) << 16 | static_cast<uint32_t>(p[4]) << 24;
            head = 5;
        }
        return std::string_view(bytes_.data() + ref + head, n);
    }
    // Where the text's bytes begin (to ask for them ahead of reading).
    const char* Head(ClipText ref) const { return bytes_.data() + (ref < bytes_.size() ? ref : 0); }
    // Forgets every text.
    void Clear();
    // Distinct texts held, and the bytes of the buffer and the lookup table.
    size_t Count() const { return count_; }
    size_t BytesHeld() const { return bytes_.capacity() + slots_.capacity() * sizeof(uint32_t); }
    // Bytes of text added since the last Clear.
    size_t TextBytes() const { return bytes_.size(); }

    // The hash a text is placed by (also the ID lookup's).
    static uint64_t Hash(std::string_view text);

private:
    void Grow();
    std::vector<char> bytes_;        // each text: its length (1 byte, or 0xFF and 4 bytes) then it
    std::vector<uint32_t> slots_;    // open addressing by hash; 0 free
    size_t count_ = 0;
};

}  // namespace qvx
