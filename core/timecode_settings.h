// The station-wide time code settings that commands count back or forward by: how far before a
// clip's end the End button and the protect follow cue (Cue_Back_Time, End_Back_Time), how far
// before the mark in the pre-cue cues (Pre_Cue), and the gang's pre-roll (Gang_Preroll).
//
// Each is read one way wherever it is used. A text that is not a time code of eleven characters
// (a key left blank in QVX.INI, a slip of the pen there) reads as the key's default: the End
// button, the QC view, the protect follow and the gang would otherwise each make their own sense
// of it, one cueing to the clip's end, another to 00:00:00;00. The text in the settings stays as
// the file holds it, so a save writes back what was read.
#pragma once

#include <string_view>

#include "core/settings.h"
#include "core/timecode.h"

namespace qvx {

inline constexpr std::string_view kCueBackTimeDefault = "00:00:10;00";
inline constexpr std::string_view kEndBackTimeDefault = "00:00:00;00";
inline constexpr std::string_view kPreCueDefault = "00:00:15;00";
inline constexpr std::string_view kGangPrerollDefault = "00:00:15;00";

// A time code setting's text as the station uses it, the default when the text is no time code.
Timecode TimecodeSetting(VideoStandard standard, std::string_view text, std::string_view default_text);

Timecode CueBackTimeOf(const GeneralSettings& g, VideoStandard standard);
Timecode EndBackTimeOf(const GeneralSettings& g, VideoStandard standard);
Timecode PreCueOf(const GeneralSettings& g, VideoStandard standard);
Timecode GangPrerollOf(const GeneralSettings& g, VideoStandard standard);

}  // namespace qvx
