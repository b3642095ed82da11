// The external jog/shuttle controller, simulated on a pseudo-terminal: its 20 keys (a press sends
// the code with bit 6 set, a held key repeats the code with bit 6 clear), the jog wheel (7-bit
// signed steps), the shuttle ring (positions -9..9, sent as the model's own ring values: the
// "QK-310" and "ORC-200" report them differently) and the 16-character display the station writes
// (0xA0 0x00 and 16 characters). Tests script it; qvx-controller-sim drives it from the keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pty_line.h"

namespace qvx {

class SearchKnobSim {
public:
    // model 1 "QK-310", 2 "ORC-200".
    SearchKnobSim(platform::EventLoop& loop, int model);

    bool Ok() const { return line_.Ok(); }
    const std::string& DevicePath() const { return line_.DevicePath(); }
    PtyLine& line() { return line_; }
    int Model() const { return model_; }

    // Key 1..20 pressed (the code with bit 6 set) and held (one repeat, bit 6 clear).
    void PressKey(int key);
    void RepeatKey(int key);
    // The jog wheel turned by `step` (-63..64; 0 sends a step of none).
    void Jog(int step);
    // The shuttle ring moved to `ring` -9..9 (0 the centre); the model's value for it is sent.
    void Shuttle(int ring);
    int Ring() const { return ring_; }
    // The raw ring value the model reports for `ring` -9..9.
    static int ShuttleValue(int model, int ring);
    // Any bytes (tests of the station's message finder).
    void SendRaw(std::string_view bytes) { (void)line_.Write(bytes); }

    // What the display shows now (16 characters; blanks before the first write), every complete
    // write in order, and the bytes that made no display write.
    const std::string& Display() const { return display_; }
    const std::vector<std::string>& DisplayWrites() const { return writes_; }
    void ClearDisplayWrites() { writes_.clear(); }
    uint64_t StrayBytes() const { return stray_; }
    // Called after each display write.
    std::function<void(const std::string& display)> OnDisplay;

private:
    void Received(std::string_view bytes);

    PtyLine line_;
    int model_;
    int ring_ = 0;
    std::string pending_;
    std::string display_ = std::string(16, ' ');
    std::vector<std::string> writes_;
    uint64_t stray_ = 0;
};

}  // namespace qvx
