/*
 * Keeps messages in order of arrival across fixed slots: Put fills the waiting slots, CloseUp
 * brings the oldest to slot 0 and TakeHead hands it out. A caller needs CloseUp before TakeHead,
 * since Put never fills slot 0 and TakeHead looks nowhere else.
 */
#include "device_server/command_queue.h"

namespace brindle {

bool BlankMessage(std::string_view message) {
    return message.find_first_not_of(' ') == std::string_view::npos;
}

CommandQueue::PutResult CommandQueue::Put(std::string message) {
    if (BlankMessage(message)) return PutResult::Ignored;
    for (int i = 1; i < kSlots; ++i) {
        if (BlankMessage(slots_[static_cast<size_t>(i)])) {
            slots_[static_cast<size_t>(i)] = std::move(message);
            return PutResult::Queued;
        }
    }
    slots_[kSlots - 1] = std::move(message);
    return PutResult::Replaced;
}

void CommandQueue::CloseUp() {
    // A message alone in slot 10 needs ten shifts to reach slot 0; the bound also ends the loop
    // when every slot is blank.
    for (int moves = 0; moves < kSlots - 1 && BlankMessage(slots_[0]); ++moves) {
        for (int k = 0; k < kSlots - 1; ++k) slots_[static_cast<size_t>(k)] = std::move(slots_[static_cast<size_t>(k + 1)]);
        slots_[kSlots - 1].clear();
    }
}

std::string CommandQueue::TakeHead() {
    if (BlankMessage(slots_[0])) return {};
    std::string head = std::move(slots_[0]);
    slots_[0].clear();
    return head;
}

int CommandQueue::Clear() {
    const int dropped = Waiting();
    for (auto& s : slots_) s.clear();
    return dropped;
}

bool CommandQueue::Empty() const { return Waiting() == 0; }

int CommandQueue::Waiting() const {
    int n = 0;
    for (const auto& s : slots_) n += BlankMessage(s) ? 0 : 1;
    return n;
}

}  // namespace brindle
