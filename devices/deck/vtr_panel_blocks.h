// The tape-deck blocks a VTR panel sends, and the knob that builds them. Pure functions: no
// window, socket or timer here.
//
// Transport blocks are Sony 9-pin blocks with their checksum; a cue is the cue-up-with-data block
// 24 31 with the target time code's four BCD bytes (frames, seconds, minutes, hours).
//
// The knob: the pointer's angle about the knob's centre falls in one of twenty 18-degree
// positions, 1 the rest position at the top and 11 the bottom. In jog mode the block's speed
// comes from the jog steps counted since the last send; in shuttle and variable-speed mode from
// the knob position, the right half running forward and the left half backward, faster towards
// the bottom, which is an end stop the knob cannot be turned through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/device_link_protocol.h"   // the transport blocks (vtr_block)
#include "core/timecode.h"

namespace qvx {

// Knob modes of a VTR panel (VTRViewKnobMode).
inline constexpr int kVtrKnobNone = 0;
inline constexpr int kVtrKnobJog = 1;
inline constexpr int kVtrKnobShuttle = 2;
inline constexpr int kVtrKnobVar = 3;

// The still block of a knob mode (jog, shuttle, var); "" for no mode.
std::string_view VtrStillBlock(int mode);

// Cue up with data to a time code: 24 31, the BCD of the time code (drop frame off) and the
// checksum. A text that is not a time code cues to 00:00:00;00.
std::string VtrCueBlock(std::string_view timecode);
// The same of a value: the bytes of the fields it shows.
std::string VtrCueBlock(const Timecode& timecode);

// The knob block of a mode: jog from the jog step (any sign), shuttle and var from the position
// 1..20. Nothing for the bottom position 11 in shuttle and var mode (the last block stands), for a
// position outside 1..20, and for no mode.
std::optional<std::string> VtrKnobBlock(int mode, int position, int jog_step);

// The knob: angle of a pointer at (x, y) inside a knob w x h (whole degrees clockwise from the
// top), the knob position 1..20 of an angle, the end stop at the bottom (shuttle and var).
int VtrKnobAngle(int x, int y, int w, int h);
int VtrKnobPosition(int angle);
bool VtrKnobEndStop(int last_angle, int angle);
// A jog move from position `from` to `to` (1..20, apart): +1 clockwise (up to ten positions on,
// also across the top from 20 to 1), else -1.
int VtrJogStep(int from, int to);

}  // namespace qvx
