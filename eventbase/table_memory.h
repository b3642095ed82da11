// The event table's memory: a table of thousands of events is tens of megabytes (3 KB an event),
// and a load fills all of it at once. Handed out in whole 2 MB blocks of its own
// (platform::AllocateLargeBlock), given back to the system whole when the table goes. Small tables (the tests', a new EventBase's) come from the ordinary heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qvx {

// bytes of table memory; from 1 MB up in 2 MB-aligned blocks of their own
// (platform::AllocateLargeBlock). Throws std::bad_alloc when the system has no room. Given back with FreeTableMemory and the same size.
void* AllocateTableMemory(size_t bytes);
void FreeTableMemory(void* p, size_t bytes) noexcept;

// The blocks are mapped for the table, outside the heap the address sanitizer watches, so a write
// past a table's last element would land unseen in the block's unused room. In a sanitized build
// that room (past the last element, and past the memory asked for up to the block's end) is kept
// marked unusable, and such a write is reported like one past the end of a heap block. Elsewhere
// these do nothing.
void CloseTableRoom(const void* begin, size_t bytes) noexcept;
void OpenTableRoom(const void* begin, size_t bytes) noexcept;

// Keeps the room past a table's elements closed across one change of its size: opens room for
// `more` elements past the last one before the change, and closes whatever lies unused after it.
// Only the part that may change is touched, so growing a large table an element at a time stays
// cheap.
template <class Vector>
class TableRoomChange {
public:
    TableRoomChange(Vector& v, size_t more) : v_(v), data_(v.data()), size_(v.size()) {
        opened_ = std::min(v.capacity(), size_ + more);
        Open(data_, size_, opened_);
    }
    ~TableRoomChange() {
        const size_t size = v_.size();
        if (v_.data() != data_) {
            Close(v_.data(), size, v_.capacity());   // new memory: all of its room
        } else {
            Close(v_.data(), size, std::max(opened_, size_));
        }
    }
    TableRoomChange(const TableRoomChange&) = delete;
    TableRoomChange& operator=(const TableRoomChange&) = delete;

private:
    using T = typename Vector::value_type;
    static void Open(const T* data, size_t from, size_t to) {
        if (to > from) OpenTableRoom(data + from, (to - from) * sizeof(T));
    }
    static void Close(const T* data, size_t from, size_t to) {
        if (to > from) CloseTableRoom(data + from, (to - from) * sizeof(T));
    }
    Vector& v_;
    const T* data_;
    size_t size_;
    size_t opened_ = 0;
};

// While one of these is alive on a thread, a table's elements made there without arguments (by a
// resize) are left unbuilt: memory only, each to be built in place by whoever fills it, before
// anything else touches it (EventTable::AppendUnbuilt). A load builds its records so on the
// threads that fill them, rather than one after another on one thread first.
class UnbuiltElements {
public:
    UnbuiltElements() noexcept { ++depth_; }
    ~UnbuiltElements() { --depth_; }
    UnbuiltElements(const UnbuiltElements&) = delete;
    UnbuiltElements& operator=(const UnbuiltElements&) = delete;
    static bool Active() noexcept { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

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
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        if (!UnbuiltElements::Active()) ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    friend bool operator==(const TableAllocator&, const TableAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace qvx
