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
#include <cstring>
#include <string_view>
#include <utility>

namespace qvx {

// Memory of the clip store taken straight from the system: pages are taken as they are first
// written (a table sized for a large catalogue costs nothing until it fills) and given back when
// the memory is released. Growing keeps what it holds without copying it (the kernel moves the
// pages), so a buffer that grows to tens of megabytes is written once, not once per doubling.
class PageMemory {
public:
    PageMemory() = default;
    ~PageMemory() { Release(); }
    PageMemory(PageMemory&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    PageMemory& operator=(PageMemory&& o) noexcept {
        if (this != &o) {
            Release();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    PageMemory(const PageMemory& o) { *this = o; }
    PageMemory& operator=(const PageMemory& o);

    char* data() const { return data_; }
    size_t size() const { return size_; }   // bytes mapped (rounded up to whole pages)

    // At least bytes, zeroed, what was held dropped. Table-sized memory of 2 MB and more is
    // placed on large-page boundaries and offered to the kernel's large pages, and all of it is
    // taken at once (a hash table writes every page of itself soon).
    void Fresh(size_t bytes, bool take_now);
    // At least bytes, keeping the bytes held; the new bytes read 0 and are taken as written.
    void Grow(size_t bytes);
    // Takes the pages of [from, from + bytes) now, in one request rather than one fault a page
    // (a buffer about to be written there).
    void Take(size_t from, size_t bytes) const;
    void Release();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A text of the domain's store; 0 is the empty text.
using ClipText = uint32_t;

class ClipTexts {
public:
    ClipTexts() = default;
    // The reference of a text, added when it is new.
    ClipText Intern(std::string_view text) { return text.empty() ? 0 : Intern(text, Hash(text)); }
    // The same with the text's Hash, worked out once by a caller that needs it for more.
    ClipText Intern(std::string_view text, uint64_t hash);
    // The reference of a text held, 0 when it is not held.
    ClipText Find(std::string_view text) const { return Find(text, Hash(text)); }
    ClipText Find(std::string_view text, uint64_t hash) const;
    // Asks for the table's slot of a text's hash ahead of its lookup.
    void Prefetch(uint64_t hash) const {
        if (slot_count_ != 0) __builtin_prefetch(Slots() + (hash & (slot_count_ - 1)));
    }
    std::string_view Text(ClipText ref) const {
        if (ref == 0 || ref >= used_) return {};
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
    const char* Head(ClipText ref) const { return bytes_.data() + (ref < used_ ? ref : 0); }
    // Forgets every text and gives the memory back.
    void Clear();
    // Distinct texts held, and the bytes of the buffer and the lookup table.
    size_t Count() const { return count_; }
    size_t BytesHeld() const { return used_ + slot_count_ * sizeof(uint32_t); }
    // Bytes of text added since the last Clear.
    size_t TextBytes() const { return used_; }

    // The hash a text is placed by (also the ID lookup's).
    static uint64_t Hash(std::string_view text);
    // Whether two texts of one length are equal (short texts in a few loads, no call).
    static bool SameBytes(const char* a, const char* b, size_t n) {
        if (n <= 16) {
            if (n >= 8) return Load64(a) == Load64(b) && Load64(a + n - 8) == Load64(b + n - 8);
            if (n >= 4) return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i]) return false;
            return true;
        }
        return std::memcmp(a, b, n) == 0;
    }

    // The lookup table, for tests: its slots, and how many low bits of a slot hold the text's
    // reference (the bits above hold a tag of the text's hash, so that most probes of other texts
    // are turned away without reading the text).
    size_t SlotCount() const { return slot_count_; }
    int ReferenceBits() const { return ref_bits_; }

private:
    // Where a text's search ends: its reference (0 when it is not held) and the slot it stands
    // in, or the free slot where it would go.
    struct Sought {
        ClipText found;
        size_t slot;
    };
    Sought Seek(std::string_view text, uint64_t hash) const;
    static uint64_t Load64(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    static uint32_t Load32(const char* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    uint32_t* Slots() const { return reinterpret_cast<uint32_t*>(slots_.data()); }
    uint32_t TagMask() const { return ref_bits_ >= 32 ? 0 : ~uint32_t{0} << ref_bits_; }
    // The table twice as large, every text of the buffer entered again from the buffer itself.
    void Grow();
    // Room for references up to at (the tags lose their lowest bits).
    void WidenReferences(size_t at);
    void Place(uint64_t hash, uint32_t ref);

    PageMemory bytes_;        // each text: its length (1 byte, or 0xFF and 4 bytes) then it
    size_t used_ = 0;         // bytes of bytes_ in use: 0 before the first text, else 1 + the texts
    PageMemory slots_;        // open addressing by hash; 0 free, else tag | reference
    size_t slot_count_ = 0;
    int ref_bits_ = 16;
    size_t count_ = 0;
};

}  // namespace qvx
