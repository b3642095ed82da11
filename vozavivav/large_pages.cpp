/*
 * Maps private zero-filled memory starting on a large-page boundary; the caller unmaps exactly
 * `size` bytes, since the slack is already gone.
 */
#include "vozavivav/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace qvx {

void* MapLargePages(size_t size, int flags) {
    // Mapped with a page of slack, the unaligned ends given back.
    void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    // The mask needs a power-of-two page: with 2 MB, a start at 3 MB becomes 4 MB.
    const uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > begin) munmap(raw, aligned - begin);
    const uintptr_t end = begin + size + kLargePage;
    // An already aligned start leaves the whole slack page here.
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    AdviseLargePages(reinterpret_cast<void*>(aligned), size);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace qvx
