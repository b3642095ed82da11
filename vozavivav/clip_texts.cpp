#include "vozavivav/clip_texts.h"

#include "vozavivav/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <stdexcept>

namespace qvx {

namespace {

size_t PageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

char* Map(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(p);
}

}  // namespace

PageMemory& PageMemory::operator=(const PageMemory& o) {
    if (this == &o) return *this;
    Release();
    if (o.size_ > 0) {
        Fresh(o.size_, false);
        std::memcpy(data_, o.data_, o.size_);
    }
    return *this;
}

void PageMemory::Release() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

void PageMemory::Fresh(size_t bytes, bool take_now) {
    // The old memory goes first, so that a table that doubles never holds both sizes.
    Release();
    if (bytes == 0) return;
    const size_t size = RoundUp(bytes, PageSize());
    if (size >= kLargePage && size % kLargePage == 0) {
        // A whole number of large pages on a large-page boundary: the kernel may back all of it
        // with large pages, none of them part used.
        void* p = MapLargePages(size);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<char*>(p);
        size_ = size;
    } else {
        data_ = Map(size);
        size_ = size;
    }
    if (take_now) Take(0, size_);
}

void PageMemory::Grow(size_t bytes) {
    if (bytes <= size_) return;
    const size_t size = RoundUp(bytes, PageSize());
    if (!data_) {
        data_ = Map(size);
        size_ = size;
        return;
    }
#ifdef MREMAP_MAYMOVE
    void* p = mremap(data_, size_, size, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    size_ = size;
#else
    char* p = Map(size);
    std::memcpy(p, data_, size_);
    munmap(data_, size_);
    data_ = p;
    size_ = size;
#endif
}

void PageMemory::Take(size_t from, size_t bytes) const {
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;   // Linux 5.14; older kernels refuse it (pages then come as written)
#endif
    if (!data_ || from >= size_) return;
    const size_t page = PageSize();
    const size_t begin = from / page * page;
    const size_t end = std::min(size_, RoundUp(from + bytes, page));
    if (end > begin) (void)madvise(data_ + begin, end - begin, MADV_POPULATE_WRITE);
}

namespace {

uint64_t Mix(uint64_t a, uint64_t b) {
    const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

constexpr uint64_t kP0 = 0xa0761d6478bd642fULL, kP1 = 0xe7037ed1a0b428dbULL, kP2 = 0x8ebc6af09c88c6e3ULL;

// Where the table grows: past three quarters full.
bool Full(size_t count, size_t slots) { return (count + 1) * 4 > slots * 3; }

}  // namespace

uint64_t ClipTexts::Hash(std::string_view text) {
    // Two words multiplied into 128 bits and folded: a short text (nearly every clip text) is read
    // in two loads that cover it, overlapping where it is shorter than the loads, and its length
    // is mixed in, so equal texts read alike and texts that only overlap apart differ.
    const char* d = text.data();
    const size_t n = text.size();
    uint64_t seed = kP0;
    uint64_t a = 0, b = 0;
    if (n <= 16) {
        if (n >= 8) {
            a = Load64(d);
            b = Load64(d + n - 8);
        } else if (n >= 4) {
            a = static_cast<uint64_t>(Load32(d)) << 32 | Load32(d + n - 4);
        } else if (n > 0) {
            a = static_cast<uint64_t>(static_cast<uint8_t>(d[0])) << 16 |
                static_cast<uint64_t>(static_cast<uint8_t>(d[n / 2])) << 8 | static_cast<uint8_t>(d[n - 1]);
        }
    } else {
        size_t i = 0;
        for (; i + 16 < n; i += 16) seed = Mix(Load64(d + i) ^ kP1, Load64(d + i + 8) ^ seed);
        a = Load64(d + n - 16);
        b = Load64(d + n - 8);
    }
    return Mix(kP1 ^ n, Mix(a ^ kP1, b ^ seed ^ kP2));
}

void ClipTexts::Clear() {
    bytes_.Release();
    slots_.Release();
    used_ = 0;
    slot_count_ = 0;
    ref_bits_ = 16;
    count_ = 0;
}

void ClipTexts::Place(uint64_t hash, uint32_t ref) {
    uint32_t* slots = Slots();
    const size_t mask = slot_count_ - 1;
    size_t i = hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = (static_cast<uint32_t>(hash >> 32) & TagMask()) | ref;
}

void ClipTexts::Grow() {
    // Every text of the buffer is in the table once (a text is written to the buffer only when it
    // is new), so the larger table is filled by reading the buffer from its start: the old table
    // is not needed, and the texts are read in the order they lie.
    slot_count_ = std::max<size_t>(slot_count_ * 2, 64);
    slots_.Fresh(slot_count_ * sizeof(uint32_t), slot_count_ >= 4096);
    const auto* base = reinterpret_cast<const uint8_t*>(bytes_.data());
    for (size_t at = 1; at < used_;) {
        const std::string_view text = Text(static_cast<ClipText>(at));
        Place(Hash(text), static_cast<uint32_t>(at));
        at += (base[at] == 0xFF ? 5 : 1) + text.size();
    }
}

void ClipTexts::WidenReferences(size_t at) {
    const uint32_t old_refs = ~TagMask();
    ref_bits_ = std::bit_width(at);
    const uint32_t tags = TagMask();
    // A tag is the top bits of the hash's upper half: the narrower tag is the top of the old one.
    uint32_t* slots = Slots();
    for (size_t i = 0; i < slot_count_; ++i) {
        if (slots[i] != 0) slots[i] = (slots[i] & tags) | (slots[i] & old_refs);
    }
}

ClipText ClipTexts::Find(std::string_view text, uint64_t hash) const {
    if (text.empty() || slot_count_ == 0) return 0;
    return Seek(text, hash).found;
}

ClipTexts::Sought ClipTexts::Seek(std::string_view text, uint64_t hash) const {
    const uint32_t* slots = Slots();
    const size_t mask = slot_count_ - 1;
    const uint32_t tags = TagMask();
    const uint32_t want = static_cast<uint32_t>(hash >> 32) & tags;
    const auto* base = reinterpret_cast<const uint8_t*>(bytes_.data());
    size_t i = hash & mask;
    for (uint32_t s; (s = slots[i]) != 0; i = (i + 1) & mask) {
        // The tag turns away nearly every other text; a short text's length byte most of the rest.
        if ((s & tags) != want) continue;
        const uint32_t ref = s & ~tags;
        if (text.size() < 0xFF) {
            if (base[ref] == text.size() && SameBytes(bytes_.data() + ref + 1, text.data(), text.size())) return {ref, i};
        } else if (Text(ref) == text) {
            return {ref, i};
        }
    }
    return {0, i};
}

ClipText ClipTexts::Intern(std::string_view text, uint64_t hash) {
    if (text.empty()) return 0;
    if (used_ == 0) {
        // Offset 0 stands for the empty text.
        bytes_.Grow(64 << 10);
        used_ = 1;
    }
    // A new text would start at used_: its reference must fit beside the tag.
    if (ref_bits_ < 32 && (used_ >> ref_bits_) != 0) WidenReferences(used_);
    if (Full(count_, slot_count_)) Grow();
    const Sought sought = Seek(text, hash);
    if (sought.found != 0) return sought.found;
    uint32_t* slots = Slots();
    const size_t i = sought.slot;
    const uint32_t want = static_cast<uint32_t>(hash >> 32) & TagMask();
    const size_t head = text.size() < 0xFF ? 1 : 5;
    const size_t at = used_;
    if (at + head + text.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("clip texts exceed 4 GB");
    }
    const size_t end = at + head + text.size();
    if (end + 16 > bytes_.size()) {
        // Doubled (no copy: the pages move); the next stretch is taken in one request.
        const size_t old = bytes_.size();
        bytes_.Grow(std::max(old * 2, end + 16));
    }
    constexpr size_t kStretch = 64 << 10;
    if (at / kStretch != end / kStretch) bytes_.Take(end / kStretch * kStretch, kStretch);
    char* p = bytes_.data() + at;
    if (head == 1) {
        p[0] = static_cast<char>(text.size());
    } else {
        const auto n = static_cast<uint32_t>(text.size());
        p[0] = static_cast<char>(0xFF);
        for (int s = 0; s < 32; s += 8) p[1 + s / 8] = static_cast<char>((n >> s) & 0xFF);
    }
    std::memcpy(p + head, text.data(), text.size());
    used_ = end;
    slots[i] = want | static_cast<uint32_t>(at);
    ++count_;
    return static_cast<ClipText>(at);
}

}  // namespace qvx
