// The gang's timed start. The gang view's Start All marks its members (play or record) and asks
// the server clock under request tag 1; the answer starts every marked member at one server
// time, three seconds ahead, each recorder after the first channel moved on by the Gang_Offset
// setting so that recordings of one event do not start on the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/timecode.h"
#include "server_link/server_datagram.h"

namespace qvx {

// GangStartPending: what Start All asked of a channel, cleared once its start is queued.
enum GangPending : uint8_t {
    kGangNothing = 0,
    kGangPlay = 1,
    kGangRecord = 2,
};

// How far ahead of the server clock the gang starts: time enough for every member's commands
// to reach its server.
inline constexpr int kGangLeadSeconds = 3;

struct GangStartCommand {
    int channel = 0;
    uint8_t pending = kGangNothing;   // kGangPlay or kGangRecord
    Timecode start;                   // server time of day the member starts at
};

// The start of every pending member 1..96, in channel order, from the server clock data (D4 A4
// from payload byte 3: BCD frames, seconds, minutes, hours; the drop-frame bit ignored). One
// running time: the clock plus three seconds, moved on by the offset at each recorder above
// channel 1, every later member starting at the moved time. A time past midnight goes on into the
// next day's hours (never back to 00:00:00;00). Nothing when the data is not a time of day.
// Members with another pending value are left out.
std::optional<std::vector<GangStartCommand>> PlanGangStart(std::span<const uint8_t> clock_data,
                                                           const std::array<uint8_t, kChannelCount>& pending,
                                                           std::string_view gang_offset,
                                                           VideoStandard standard);

// The server clock data as a time, or nothing for data that is not 4 bytes of a time of day.
std::optional<Timecode> ServerClockTime(std::span<const uint8_t> clock_data, VideoStandard standard);

}  // namespace qvx
