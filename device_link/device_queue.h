// The station's per-card message queue: a fixed row of slots, slot 0 the next to send. A new
// message takes the first free slot after the head, up to the second-to-last; when those are all
// taken the last slot is overwritten, so a flood of messages to a unit that does not answer can
// never grow the queue (the newest message wins the last place). Entries that turn out empty (a
// message that could not be framed) are dropped when the queue closes up.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace qvx {

// Entry: a plain value with empty() (an empty slot) and a default that is empty.
template <class Entry, size_t Slots>
class CommandQueue {
    static_assert(Slots >= 3);

public:
    // Puts an entry into the first free slot of 1..Slots-2, else into the last slot.
    void Put(Entry entry) {
        for (size_t i = 1; i + 1 < Slots; ++i) {
            if (slots_[i].empty()) {
                slots_[i] = std::move(entry);
                return;
            }
        }
        slots_[Slots - 1] = std::move(entry);
    }
    // Moves the entries down while the head is empty (at most Slots-1 moves).
    void CloseUp() {
        for (size_t moves = 0; moves + 1 < Slots && slots_[0].empty(); ++moves) {
            for (size_t k = 1; k < Slots; ++k) slots_[k - 1] = std::move(slots_[k]);
            slots_[Slots - 1] = Entry{};
        }
    }
    const Entry& Head() const { return slots_[0]; }
    // Takes the head out (the slot becomes empty).
    Entry TakeHead() {
        Entry e = std::move(slots_[0]);
        slots_[0] = Entry{};
        return e;
    }
    const Entry& Slot(size_t i) const { return slots_[i]; }
    static constexpr size_t size() { return Slots; }
    size_t Count() const {
        size_t n = 0;
        for (const Entry& e : slots_) n += e.empty() ? 0 : 1;
        return n;
    }
    void Clear() { slots_ = {}; }
    // Takes out the entries that `drop` names (a frame in flight is no longer in the queue); the
    // others move down over them in their order, so a later Put still goes behind all of them.
    template <class Drop>
    void DropWhere(Drop drop) {
        size_t kept = 0;
        for (size_t i = 0; i < Slots; ++i) {
            if (slots_[i].empty() || drop(std::as_const(slots_[i]))) continue;
            if (kept != i) slots_[kept] = std::move(slots_[i]);
            ++kept;
        }
        for (size_t i = kept; i < Slots; ++i) slots_[i] = Entry{};
    }

private:
    std::array<Entry, Slots> slots_{};
};

}  // namespace qvx
