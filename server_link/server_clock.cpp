#include "server_link/server_clock.h"

#include <cmath>
#include <cstdio>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/timecode.h"

namespace qvx {

std::optional<ServerClockSetting> PrepareServerClock(std::string_view data, bool pal) {
    if (data.size() != 4) return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    uint8_t frame_byte = byte(0);
    if (frame_byte >= 64) frame_byte -= 64;
    const int frames = BcdByteValue(frame_byte);
    ServerClockSetting s;
    s.delay_ms = pal ? 1000 - 40 * frames : static_cast<int>(RoundHalfEven(1000 - 33.3 * frames));
    int second = BcdByteValue(byte(1));
    int minute = BcdByteValue(byte(2));
    int hour = BcdByteValue(byte(3));
    // A server that reports no time of day must not move the computer's clock.
    if (second > 59 || minute > 59 || hour > 23 || s.delay_ms < 0) return std::nullopt;
    if (second == 59) {
        second = 0;
        if (++minute == 60) {
            minute = 0;
            if (++hour == 24) return std::nullopt;
        }
    } else {
        ++second;
    }
    s.hour = hour;
    s.minute = minute;
    s.second = second;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    s.ServerClockTime = text;
    return s;
}

std::optional<DiskSpace> DecodeDiskSpace(std::string_view data) {
    if (data.size() != 8) return std::nullopt;
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
        return v;
    };
    DiskSpace d{u32(0), u32(4)};
    if (d.capacity_megabits == 0) return std::nullopt;
    return d;
}

void ShowDiskSpace(ViewControls& w, std::string_view data, int offset_a, int offset_b) {
    const std::optional<DiskSpace> d = DecodeDiskSpace(data);
    if (!d) return;
    const long long free = d->free_megabits, capacity = d->capacity_megabits;
    const long long used = capacity - free;
    const long long percent = std::llround(100.0 * static_cast<double>(used) / static_cast<double>(capacity));
    w.SetCaption(ViewControl::lblPercent, 0, std::to_string(percent) + "% Used");
    // A server reporting more free space than capacity gives no percentage a bar can show.
    if (percent >= 0 && percent <= 100) w.SetValue(ViewControl::progBar, 0, static_cast<int>(percent));
    const auto megabits = [](long long v) { return SignedNumberText(v) + " Megabits"; };
    w.SetCaption(ViewControl::lblUsed, 0, megabits(used));
    w.SetCaption(ViewControl::lblFree, 0, megabits(free));
    w.SetCaption(ViewControl::lblCapacity, 0, megabits(capacity));
    // The record time left at a bit rate in megabits per second; a rate of 0 ends the figures.
    const auto time_left = [&](ViewControl label, ViewControl rate_list, int offset) {
        const double rate = offset + Val(w.Text(rate_list, 0));
        if (rate == 0) return false;
        double seconds = static_cast<double>(free) / rate;
        w.SetCaption(label, 0, SecondsToClockText(seconds));
        return true;
    };
    if (!time_left(ViewControl::lblA, ViewControl::cmbA, offset_a)) return;
    time_left(ViewControl::lblB, ViewControl::cmbB, offset_b);
}

std::string GetServerErrorText(double number, const StringTable& texts) {
    constexpr int kAborted = 764;
    int reason = 0;
    if (number == 2) reason = 765;
    else if (number == 3) reason = 766;
    else if (number == 4) reason = 767;
    else if (number == 5) reason = 768;
    else if (number == 6) reason = 769;
    else if (number == 7) reason = 770;
    else if (number == 8) reason = -1;
    else if (number == 9) reason = 771;
    else if (number == 10) reason = 772;
    if (reason == 0) return {};
    std::string text(texts.Text(kAborted));
    if (reason > 0) text += " " + std::string(texts.Text(reason));
    return text;
}

}  // namespace qvx
