/*
 * Decodes two server reply payloads into typed values and turns a server error number into display
 * text. The functions share no state and can be called in any order. Both decoders check the
 * payload length before they index it, and signal an unusable reply with nullopt.
 */
#include "server_link/server_clock.h"

#include <cmath>
#include <string>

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
    // The frames already elapsed shorten the wait to the next second: 10 frames leave 600 ms in
    // PAL, 667 ms otherwise.
    s.delay_ms = pal ? 1000 - 40 * frames : static_cast<int>(RoundHalfEven(1000 - 33.3 * frames));
    int second = BcdByteValue(byte(1));
    int minute = BcdByteValue(byte(2));
    int hour = BcdByteValue(byte(3));
    // A server that reports no time of day must not move the computer's clock.
    if (second > 59 || minute > 59 || hour > 23 || s.delay_ms < 0) return std::nullopt;
    // The delay runs to the next second, so the time moves on by one with carry: 10:59:59 becomes
    // 11:00:00.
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
    // Gives two correct digits only for 0 to 99, which the range checks above ensure.
    const auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    s.ServerClockTime = two(hour) + ":" + two(minute) + ":" + two(second);
    return s;
}

std::optional<DiskSpace> DecodeDiskSpace(std::string_view data) {
    if (data.size() != 8) return std::nullopt;
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        // The cast keeps bytes from 0x80 up from sign-extending into the higher bits; 00 00 01 02
        // gives 258.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
        return v;
    };
    DiskSpace d{u32(0), u32(4)};
    if (d.capacity_megabits == 0) return std::nullopt;
    return d;
}

std::string GetServerErrorText(double number, const StringTable& texts) {
    constexpr int kAborted = 764;
    // 0 means an unknown number, -1 the aborted text with no reason after it.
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
