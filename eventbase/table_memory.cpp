/*
 * Takes table memory from the large-block allocator, closes the surplus at the block's end to the
 * address sanitizer, and opens the whole block again before giving it back.
 */
#include "eventbase/table_memory.h"

#include <sys/mman.h>

#include <cstdint>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "platform/large_pages.h"

namespace qvx {

void* AllocateTableMemory(size_t bytes) {
    void* p = platform::AllocateLargeBlock(bytes);
    const size_t held = platform::LargeBlockBytes(bytes);
    // held can exceed bytes; only that surplus is closed here, while the bytes asked for stay
    // usable.
    CloseTableRoom(static_cast<char*>(p) + bytes, held - bytes);
    return p;
}

void FreeTableMemory(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
    // Whatever is given out here next starts usable.
    OpenTableRoom(p, platform::LargeBlockBytes(bytes));
    platform::FreeLargeBlock(p, bytes);
}

void CloseTableRoom(const void* begin, size_t bytes) noexcept {
    ASAN_POISON_MEMORY_REGION(begin, bytes);
}

void OpenTableRoom(const void* begin, size_t bytes) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(begin, bytes);
}

}  // namespace qvx
