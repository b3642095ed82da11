// The device server's queues: per device ID one queue of 11 slots, slot 0 the head the pumps
// send, slots 1..10 taking new messages. A blank message is never queued; when all ten waiting
// slots are full the newest message replaces slot 10 (what stood there is lost). Messages are
// byte strings written to the device unchanged.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brindle {

class CommandQueue {
public:
    static constexpr int kSlots = 11;   // 0..10

    enum class PutResult { Queued, Replaced, Ignored };
    // Puts a message into the first empty slot of 1..10; Replaced when slot 10 was overwritten,
    // Ignored for a message of blanks only.
    PutResult Put(std::string message);
    // Moves the waiting messages down until the oldest stands in slot 0 (at most 10 moves).
    void CloseUp();
    // The message in slot 0 (after CloseUp), emptying it; "" when the queue is empty.
    std::string TakeHead();
    // Empties every slot; the number of messages dropped.
    int Clear();
    bool Empty() const;
    int Waiting() const;
    const std::string& Slot(int i) const { return slots_[static_cast<size_t>(i)]; }

private:
    std::array<std::string, kSlots> slots_{};
};

// A slot is empty when its text, trimmed of blanks, is "".
bool BlankMessage(std::string_view message);

}  // namespace brindle
