#include "tools/search_knob_sim.h"

#include <array>

namespace qvx {

namespace {

// The bit-6-clear code of keys 1..20 (as the controller's firmware numbers its key matrix).
constexpr std::array<int, 20> kSimKeyCodes = {15, 8, 9, 14, 10, 13, 12, 11, 6, 5, 2, 4, 3, 20, 21, 0, 7, 1, 19, 18};

// The ring value each model reports at ring positions 1..9 on either side (the first value of the
// band the position covers); the negative side mirrors it in 7-bit two's complement.
constexpr std::array<int, 10> kQK310Positive = {0, 1, 4, 7, 10, 14, 18, 22, 26, 30};
constexpr std::array<int, 10> kQK310Negative = {0, 125, 122, 119, 115, 111, 107, 103, 99, 90};
constexpr std::array<int, 10> kORC200Positive = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12};
constexpr std::array<int, 10> kORC200Negative = {0, 127, 126, 125, 124, 123, 122, 120, 118, 116};

std::string Message(int marker, int data) {
    return std::string{static_cast<char>(marker), static_cast<char>(data & 0x7F)};
}

}  // namespace

SearchKnobSim::SearchKnobSim(platform::EventLoop& loop, int model) : line_(loop), model_(model) {
    line_.OnBytes = [this](std::string_view bytes) { Received(bytes); };
}

void SearchKnobSim::PressKey(int key) {
    if (key < 1 || key > 20) return;
    (void)line_.Write(Message(0x80, kSimKeyCodes[static_cast<size_t>(key - 1)] | 0x40));
}

void SearchKnobSim::RepeatKey(int key) {
    if (key < 1 || key > 20) return;
    (void)line_.Write(Message(0x80, kSimKeyCodes[static_cast<size_t>(key - 1)]));
}

void SearchKnobSim::Jog(int step) {
    if (step < -63 || step > 64) return;
    (void)line_.Write(Message(0x81, step < 0 ? step + 128 : step));
}

int SearchKnobSim::ShuttleValue(int model, int ring) {
    if (ring < -9 || ring > 9) return 0;
    const bool positive = ring >= 0;
    const size_t at = static_cast<size_t>(positive ? ring : -ring);
    if (model == 2) return positive ? kORC200Positive[at] : kORC200Negative[at];
    return positive ? kQK310Positive[at] : kQK310Negative[at];
}

void SearchKnobSim::Shuttle(int ring) {
    if (ring < -9 || ring > 9) return;
    ring_ = ring;
    (void)line_.Write(Message(0x82, ShuttleValue(model_, ring)));
}

void SearchKnobSim::Received(std::string_view bytes) {
    pending_.append(bytes);
    for (;;) {
        // A write starts with A0 00; anything before it is not for the display.
        size_t start = 0;
        while (start + 1 < pending_.size() &&
               !(static_cast<uint8_t>(pending_[start]) == 0xA0 && pending_[start + 1] == '\0'))
            ++start;
        if (start + 1 >= pending_.size()) {
            // Keep a last A0 that may begin the next write.
            const size_t keep = !pending_.empty() && static_cast<uint8_t>(pending_.back()) == 0xA0 ? 1 : 0;
            stray_ += pending_.size() - keep;
            pending_.erase(0, pending_.size() - keep);
            return;
        }
        stray_ += start;
        pending_.erase(0, start);
        if (pending_.size() < 18) return;
        display_ = pending_.substr(2, 16);
        pending_.erase(0, 18);
        writes_.push_back(display_);
        if (OnDisplay) OnDisplay(display_);
    }
}

}  // namespace qvx
