/*
 * Turns the texts of the general settings into time codes: four getters each hand their own text
 * and default to one shared reader.
 */
#include "core/timecode_settings.h"

#include "text/utf8.h"

namespace qvx {

Timecode TimecodeSetting(VideoStandard standard, std::string_view text, std::string_view default_text) {
    // Trimmed first, so outer spaces alone do not bring in the default; the default is built for
    // the same standard.
    const Timecode read = TimecodeOperand(standard, Trim(text));
    return read.IsBlank() ? Timecode::FromTextFields(standard, default_text) : read;
}

Timecode CueBackTimeOf(const GeneralSettings& g, VideoStandard standard) {
    return TimecodeSetting(standard, g.CueBackTime, kCueBackTimeDefault);
}

Timecode EndBackTimeOf(const GeneralSettings& g, VideoStandard standard) {
    return TimecodeSetting(standard, g.EndBackTime, kEndBackTimeDefault);
}

Timecode PreCueOf(const GeneralSettings& g, VideoStandard standard) {
    return TimecodeSetting(standard, g.PreCue, kPreCueDefault);
}

Timecode GangPrerollOf(const GeneralSettings& g, VideoStandard standard) {
    return TimecodeSetting(standard, g.GangPreroll, kGangPrerollDefault);
}

}  // namespace qvx
