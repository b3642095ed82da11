#include "vozavivav/clip_texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace qvx {

ClipTexts::ClipTexts() { Clear(); }

void ClipTexts::Clear() {
    bytes_.assign(1, '\0');   // offset 0 stands for the empty text
    slots_.assign(64, 0);
    count_ = 0;
}

uint64_t ClipTexts::Hash(std::string_view text) {
    // FNV-1a over 8 bytes at a time, mixed at the end: texts are short and often share a start.
    uint64_t h = 0xcbf29ce484222325ULL ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        h = (h ^ w) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    const size_t n = text.size();
    if (i < n) {
        // The last few bytes as one word, read in loads of fixed size (overlapping the bytes
        // before them where the text allows: equal texts read alike, and the length is mixed in).
        const char* d = text.data();
        uint64_t w = 0;
        if (n >= 8) {
            std::memcpy(&w, d + n - 8, 8);
        } else if (n >= 4) {
            uint32_t a = 0, b = 0;
            std::memcpy(&a, d, 4);
            std::memcpy(&b, d + n - 4, 4);
            w = a | static_cast<uint64_t>(b) << 32;
        } else {
            w = static_cast<uint64_t>(static_cast<uint8_t>(d[0])) |
                static_cast<uint64_t>(static_cast<uint8_t>(d[n / 2])) << 8 |
                static_cast<uint64_t>(static_cast<uint8_t>(d[n - 1])) << 16;
        }
        h = (h ^ w) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    return h;
}

void ClipTexts::Grow() {
    std::vector<uint32_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    for (uint32_t ref : old) {
        if (ref == 0) continue;
        size_t i = Hash(Text(ref)) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = ref;
    }
}

ClipText ClipTexts::Intern(std::string_view text) {
    if (text.empty()) return 0;
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(text) & mask;
    const auto* base = reinterpret_cast<const uint8_t*>(bytes_.data());
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        // A short text's length byte tells most texts apart before their bytes are read.
        const uint32_t ref = slots_[i];
        if (text.size() < 0xFF) {
            if (base[ref] == text.size() && std::memcmp(base + ref + 1, text.data(), text.size()) == 0) return ref;
        } else if (Text(ref) == text) {
            return ref;
        }
    }
    const size_t head = text.size() < 0xFF ? 1 : 5;
    const size_t at = bytes_.size();
    if (at + head + text.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("clip texts exceed 4 GB");
    }
    if (head == 1) {
        bytes_.push_back(static_cast<char>(text.size()));
    } else {
        const auto n = static_cast<uint32_t>(text.size());
        bytes_.push_back(static_cast<char>(0xFF));
        for (int s = 0; s < 32; s += 8) bytes_.push_back(static_cast<char>((n >> s) & 0xFF));
    }
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    slots_[i] = static_cast<uint32_t>(at);
    ++count_;
    return static_cast<ClipText>(at);
}

}  // namespace qvx
