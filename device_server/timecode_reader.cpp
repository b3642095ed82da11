#include "device_server/timecode_reader.h"

#include <cstdio>

#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "platform/event_loop.h"

namespace brindle {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
int Pair(const std::string& s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

std::optional<ReaderTime> TakeTimecodeReaderLine(std::string& buffer) {
    std::string line;
    bool found = false;
    for (size_t cr = buffer.find('\r'); cr != std::string::npos; cr = buffer.find('\r')) {
        line = buffer.substr(0, cr + 1);
        buffer.erase(0, cr + 1);
        found = true;
    }
    if (!found || line.size() != 10 || line[0] != '\n' || line[9] != '\r') return std::nullopt;
    for (size_t i : {1u, 2u, 4u, 5u, 7u, 8u})
        if (!Digit(line[i])) return std::nullopt;
    if (line[3] != ':' || line[6] != ':') return std::nullopt;
    const ReaderTime t{Pair(line, 1), Pair(line, 4), Pair(line, 7)};
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    // Around midnight the date that goes with the time is not known.
    if ((t.hour == 0 && t.minute == 0) || (t.hour == 23 && t.minute == 59)) return std::nullopt;
    return t;
}

void TimecodeReader::ParseTimecodeReaderLine(int port) {
    if (port < 1 || port > kComPorts) return;
    const std::optional<ReaderTime> t = TakeTimecodeReaderLine(ds_.pump().TimecodeReaderBuffer(port));
    if (!t) return;
    platform::LocalDateTime now = ds_.loop().clock().LocalNow();
    if (now.hour == t->hour && now.minute == t->minute && now.second == t->second) return;
    const int now_s = (now.hour * 60 + now.minute) * 60 + now.second;
    const int new_s = (t->hour * 60 + t->minute) * 60 + t->second;
    platform::LocalDateTime set = now;
    set.hour = t->hour;
    set.minute = t->minute;
    set.second = t->second;
    set.millisecond = 0;
    // The reader's time belongs to the day that puts it nearest the clock. A computer clock a few
    // minutes slow or fast across midnight would otherwise be set a whole day back or on, and the
    // schedule and the logs with it.
    constexpr int kHalfDay = 12 * 3600;
    constexpr int64_t kDayMs = 86'400'000;
    if (new_s - now_s > kHalfDay) set = set.Plus(-kDayMs);
    else if (now_s - new_s > kHalfDay) set = set.Plus(kDayMs);
    const platform::ClockSetResult r = ds_.services().SetSystemClock(set);
    bool& logged = refusal_logged_[static_cast<size_t>(port)];
    if (r == platform::ClockSetResult::Set) {
        ++sets_;
        logged = false;
        return;
    }
    if (logged) return;
    logged = true;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t->hour, t->minute, t->second);
    ds_.WriteDeviceServerLog("Timecode reader on Com port " + std::to_string(port) + ": the clock could not be set to " +
                             text + " (" + platform::ClockSetResultName(r) + ").");
}

}  // namespace brindle
