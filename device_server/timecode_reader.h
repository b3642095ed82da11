// The timecode reader: a unit on a COM port that sends the time of day as 10-character lines
// (LF, "hh:mm:ss", CR). The device server sets this computer's time of day (never the date) from
// the last complete line of each read, through the platform's clock service.
//
// Only a well-formed line with a plausible time sets the clock: digits where the digits stand,
// ":" between them, hours 0..23, minutes and seconds 0..59; never in the minute before or after
// midnight (a time set there could land on the wrong day), and not when the clock already shows
// that second. Nothing else is read from a line; a refusal of the clock service (no permission)
// is logged once until a setting succeeds again, and never stops the device server.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/services.h"

namespace brindle {

class DeviceServer;

struct ReaderTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const ReaderTime&, const ReaderTime&) = default;
};

// Takes every complete line (up to and including a CR) out of a reader's buffer and returns the
// time of the last one when that line is a valid reader line; an incomplete tail stays.
std::optional<ReaderTime> TakeTimecodeReaderLine(std::string& buffer);

class TimecodeReader {
public:
    explicit TimecodeReader(DeviceServer& ds) : ds_(ds) {}
    // The reader of COM port n has new text in its buffer.
    void ParseTimecodeReaderLine(int port);
    // Times the clock was set (diagnostics, tests).
    int ClockSets() const { return sets_; }

private:
    DeviceServer& ds_;
    std::array<bool, 33> refusal_logged_{};
    int sets_ = 0;
};

}  // namespace brindle
