// Large blocks of memory in 2 MB pages where the kernel gives them: a block of tens of megabytes
// is then first written in a few page faults instead of thousands, and walks over it stay out of
// the translation misses.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

inline constexpr size_t kLargePage = size_t{2} << 20;

// Advises the kernel to back the whole 2 MB pages inside [data, data + bytes) with large pages.
// Only advice: where the kernel keeps small pages the memory works the same.
void AdviseLargePages(const void* data, size_t bytes);

// size bytes (a whole number of 2 MB) mapped for themselves (mmap flags added to a private
// anonymous mapping), 2 MB-aligned and advised for large pages; nullptr when the system has no
// room. Given back with munmap(p, size).
void* MapLargePages(size_t size, int flags = 0);

// Has the kernel back the whole small pages inside [begin, begin + bytes) at once, as first written
// (one call in place of a page fault a page). Only advice: older kernels leave the pages to come
// as they are written.
void PopulatePages(const void* begin, size_t bytes) noexcept;

// Has every heap the allocator opens from now on for a thread's allocations begin with `bytes`
// open for writing (and the main heap grow `bytes` at a time). Otherwise a thread's heap opens a
// page at a time as it grows, each page a system call that holds the whole process's memory map:
// threads filling a table side by side then wait on one another's calls and page faults (about
// 700 such calls in a load of 10,000 events). Only the address room is taken; a page is backed
// when first written, as before. Once set, the allocator no longer moves its own threshold for
// mapping large allocations apart.
void OpenThreadHeapsWide(size_t bytes) noexcept;

// bytes of memory for a container that may hold megabytes: from 1 MB up in whole 2 MB blocks of
// its own, advised for large pages, below that from the ordinary heap; given back to the system
// whole when freed. The blocks are the start-up's (a load's table, its list, the grid's cells,
// written once): in large pages a 32 MB table is first written in 16 faults instead of 8,000, and
// where a fault is dear (a paravirtualised guest: about 10 us a small page) the start-up with
// 10,000 events was ready in 65 ms against 92 ms. A machine that hands free memory back to its
// host backs a large page again at its first write, which costs more than its small pages' once
// memory has lain free a while (the same start 3 s after the last: 82 ms against 95 ms, still
// sooner); the kernel gives small pages where it has no large one to hand.
// Throws std::bad_alloc when the system has no room. Given back with FreeLargeBlock and the same size.
void* AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(void* p, size_t bytes) noexcept;
// The bytes the memory given for `bytes` holds: whole 2 MB blocks, or `bytes` from the heap.
size_t LargeBlockBytes(size_t bytes);

// Blocks made ready before they are needed: while a thread waits anyway (the start-up waits for
// its EventBase read), the blocks a list will take once the read is done are mapped and backed
// (a byte written a page), so the list is built without faulting its memory in page by page. Each kept
// block is taken by the first AllocateLargeBlock of a size it holds without wasting more than a
// third of itself (the rest of it given back); the object gives back the blocks nobody took when
// it goes. One set at a time is expected; blocks of sets alive together are shared.
class PreparedBlocks {
public:
    PreparedBlocks() = default;
    ~PreparedBlocks();
    PreparedBlocks(const PreparedBlocks&) = delete;
    PreparedBlocks& operator=(const PreparedBlocks&) = delete;
    // A block for an allocation of `bytes` (nothing below AllocateLargeBlock's own blocks, or when
    // the system has no room).
    void Prepare(size_t bytes);
    // The prepared blocks not taken yet.
    static size_t Waiting();
};

// A std::vector's allocator through AllocateLargeBlock: a vector of a list's thousands of rows
// has blocks of its own, given back whole when it goes.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace platform
