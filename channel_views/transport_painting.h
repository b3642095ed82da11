// The transport buttons and lamps of a channel panel, painted from the channel's state: the
// operator reads the server's transport (stopped, playing, recording, shuttling ...), the servo
// lock, whether the output shows the input, and the loop mode from the panel at a glance.
#pragma once

#include "core/string_table.h"
#include "server_link/channel_state.h"
#include "channel_views/view_controls.h"

namespace qvx {

// Button pictures of the main window's image list (ImageBut), 1-based: the on and off picture of
// each transport button, the direction lamps and the loop button.
namespace button_picture {
inline constexpr int kStopOn = 48, kStopOff = 47;
inline constexpr int kRewindOn = 28, kRewindOff = 27;
inline constexpr int kFastForwardOn = 24, kFastForwardOff = 23;
inline constexpr int kRecordOn = 44, kRecordOff = 43;
inline constexpr int kPlayOn = 36, kPlayOff = 35;
inline constexpr int kModeOn = 4, kModeOff = 3;   // shuttle, jog and variable speed
inline constexpr int kPauseOn = 32, kPauseOff = 31;
inline constexpr int kLampLeftOff = 58, kLampLeftOn = 59;
inline constexpr int kLampMiddleMoving = 60, kLampMiddleHalted = 61;
inline constexpr int kLampRightOff = 62, kLampRightOn = 63;
inline constexpr int kLoopOff = 105, kLoopOn = 106;
}  // namespace button_picture

inline constexpr int kTextEEIn = 190;    // "In"
inline constexpr int kTextEEOut = 191;   // "Out"

// Repaints the panel's transport buttons, servo shape, EE label, direction lamps and loop button
// from the channel's state and loop mode. The loop button's picture is set only when it changes,
// since this runs after every status reply.
void PaintChannelButtons(ViewControls& panel, const ChannelState& state, bool loop_mode,
                         const StringTable& texts = StringTable::Station());

// Fits the panel's audio fader area to the channel's audio channel count: 2 shows the
// two-channel cover and hides faders 3 and 4; 4, 8 or 16 does the opposite; any other count
// leaves the area as it is.
void ShowAudioFaderArea(ViewControls& panel, int audio_count);

}  // namespace qvx
