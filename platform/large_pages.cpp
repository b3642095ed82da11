#include "platform/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Blocks from half a large page up: the room left unused costs address space, not memory.
constexpr size_t kLeastBlock = kLargePage / 2;

size_t WholeBlocks(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void AdviseLargePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (begin + bytes) & ~(kLargePage - 1);
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PopulatePages(const void* begin, size_t bytes) noexcept {
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;   // Linux 5.14; older kernels refuse it (EINVAL)
#endif
    constexpr uintptr_t kSmallPage = 4096;
    // Whole pages inside the range only: the pages at its ends may hold another's data.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kSmallPage - 1) & ~(kSmallPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(kSmallPage - 1);
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void OpenThreadHeapsWide(size_t bytes) noexcept {
    // Only advice: a value the allocator refuses leaves its heaps as they were.
    (void)mallopt(M_TOP_PAD, static_cast<int>(std::min<size_t>(bytes, size_t{1} << 30)));
}

namespace {

// size bytes mapped for themselves, 2 MB-aligned: mapped with a large page of slack, the unaligned
// ends given back.
void* MapAligned(size_t size, int flags) {
    void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > begin) munmap(raw, aligned - begin);
    const uintptr_t end = begin + size + kLargePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* MapLargePages(size_t size, int flags) {
    void* p = MapAligned(size, flags);
    if (p != nullptr) AdviseLargePages(p, size);
    return p;
}

size_t LargeBlockBytes(size_t bytes) { return bytes < kLeastBlock ? bytes : WholeBlocks(bytes); }

namespace {

struct KeptBlock {
    void* p;
    size_t size;   // whole 2 MB blocks
};

std::mutex& KeptMutex() {
    static std::mutex m;
    return m;
}
std::vector<KeptBlock>& Kept() {
    static std::vector<KeptBlock> kept;
    return kept;
}

// The smallest kept block that holds `size` without a third of it left over, trimmed to `size`.
void* TakeKept(size_t size) {
    std::lock_guard lock(KeptMutex());
    std::vector<KeptBlock>& kept = Kept();
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->size < size || (it->size - size) * 3 > it->size) continue;
        if (best == kept.end() || it->size < best->size) best = it;
    }
    if (best == kept.end()) return nullptr;
    const KeptBlock b = *best;
    kept.erase(best);
    if (b.size > size) munmap(static_cast<char*>(b.p) + size, b.size - size);
    return b.p;
}

}  // namespace

void PreparedBlocks::Prepare(size_t bytes) {
    if (bytes < kLeastBlock) return;
    const size_t size = WholeBlocks(bytes);
    void* p = MapLargePages(size);
    if (p == nullptr) return;
    // Written a page at a time rather than populated in one call: that call would hold the memory
    // map for its whole length, and threads mapping memory meanwhile (a read under way) would wait.
    for (size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(p)[at] = 0;
    std::lock_guard lock(KeptMutex());
    Kept().push_back({p, size});
}

PreparedBlocks::~PreparedBlocks() {
    std::lock_guard lock(KeptMutex());
    for (const KeptBlock& b : Kept()) munmap(b.p, b.size);
    Kept().clear();
}

size_t PreparedBlocks::Waiting() {
    std::lock_guard lock(KeptMutex());
    return Kept().size();
}

void* AllocateLargeBlock(size_t bytes) {
    if (bytes < kLeastBlock) return ::operator new(bytes);
    if (void* kept = TakeKept(WholeBlocks(bytes))) return kept;
    void* p = MapLargePages(WholeBlocks(bytes));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void FreeLargeBlock(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes < kLeastBlock) {
        ::operator delete(p);
        return;
    }
    munmap(p, WholeBlocks(bytes));
}

}  // namespace platform
