// The event table's memory: a table of thousands of events is tens of megabytes (3 KB an event),
// and a load fills all of it at once. Handed out in whole 2 MB blocks, 2 MB-aligned and offered to
// the kernel as large pages, the load's first touch of it costs a few dozen page faults instead of
// thousands. Small tables (the tests', a new EventBase's) come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace qvx {

// bytes of table memory; from 2 MB up in 2 MB-aligned blocks of their own. Throws std::bad_alloc
// when the system has no room. Given back with FreeTableMemory and the same size.
void* AllocateTableMemory(size_t bytes);
void FreeTableMemory(void* p, size_t bytes) noexcept;

template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateTableMemory(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeTableMemory(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const TableAllocator&, const TableAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace qvx
