// The messages a UMD display understands: a tally message switches one of its virtual tallies
// ("%16S" + tally + "=1%Z" or "=0%Z"), a line message writes one of its three text lines
// ("%" + address + "D", the line code, colour, alignment, the text, "%Z"). Every item of a message
// starts with "%", so a "%" inside a text from outside (a clip's ID or description, a label, the
// display's address) would start a command of its own on the display: it goes as "?".
//
// The messages are the bytes sent, Windows-1252, one character a byte.
#pragma once

#include <string>
#include <string_view>

#include "core/umd_settings.h"
#include "status_outputs/channel_readout.h"

namespace qvx {

// The character a "%" in a shown text becomes.
inline constexpr char kUmdPercentStandIn = '?';

// A text from outside as a display gets it: Windows-1252, every "%" replaced.
std::string UmdSafeText(std::string_view utf8);

// The width of a line's text: 16 for "Tarsel UMD" and "Image UMD", 32 for "Evertz UMD", 0 (no
// lines) for a protocol the station does not know.
int UmdTextWidth(int16_t protocol);

// Whether the display's tally is lit on the channel now.
bool UmdTallyOn(const UmdDisplaySettings& display, const ChannelView& channel);

// "%16S" + Virtual_GPI + "=1%Z" (lit) or "=0%Z".
std::string BuildUmdTallyMessage(const UmdDisplaySettings& display, const ChannelView& channel);

// The text of line 1..3 by its source: the ID (long or short as the channel's domain shows them),
// the clip's description, the status word, the time code or the label, trimmed; the ID and the
// description are empty while no ID is loaded.
std::string UmdLineText(int16_t source, const ChannelView& channel);

// The line message of line 1..3 at the given width: an empty text goes as `width` blanks, a
// longer one is cut to `width` characters, a shorter one is sent as it is.
std::string BuildUmdLineMessage(const UmdDisplaySettings& display, const ChannelView& channel, int line,
                                int width);

}  // namespace qvx
