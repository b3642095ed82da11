#include "eventbase/table_memory.h"

#include <sys/mman.h>

#include "vozavivav/large_pages.h"

namespace qvx {

namespace {

size_t WholeBlocks(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* AllocateTableMemory(size_t bytes) {
    if (bytes < kLargePage) return ::operator new(bytes);
    // Where the kernel keeps small pages (large pages off, or none free) the block works the same.
    void* p = MapLargePages(WholeBlocks(bytes));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void FreeTableMemory(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes < kLargePage) {
        ::operator delete(p);
        return;
    }
    munmap(p, WholeBlocks(bytes));
}

}  // namespace qvx
