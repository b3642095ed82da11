/*
 * Builds each message purely from a display's settings and a channel's view and keeps no state, so
 * unchanged input gives identical bytes and UmdOutput can compare a new message with the last one
 * sent. A line message takes its text from UmdLineText, passes it through UmdSafeText and only
 * then cuts it to width. A tally message needs just the yes or no of UmdTallyOn.
 */
#include "status_outputs/umd_messages.h"

#include <algorithm>

#include "server_link/id_utilities.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

std::string UmdSafeText(std::string_view utf8) {
    // Converted first, so that the later cut to width counts one byte a character; cutting UTF-8
    // could split one.
    std::string bytes = Utf8ToWindows1252(utf8);
    std::replace(bytes.begin(), bytes.end(), '%', kUmdPercentStandIn);
    return bytes;
}

int UmdTextWidth(int16_t protocol) {
    switch (protocol) {
        case kUmdTarsel:
        case kUmdImage: return 16;
        case kUmdEvertz: return 32;
        default: return 0;
    }
}

bool UmdTallyOn(const UmdDisplaySettings& display, const ChannelView& channel) {
    switch (display.TallyType) {
        case kTallyRecording: return StatusRecording(channel);
        case kTallyPlaying: return StatusPlaying(channel);
        // Lit only by a short ID of exactly eight bytes, whether or not the channel's lines show
        // long IDs.
        case kTallyLoadedId: return StatusLoadedId(channel).size() == 8;
        default: return false;
    }
}

std::string BuildUmdTallyMessage(const UmdDisplaySettings& display, const ChannelView& channel) {
    return "%16S" + std::to_string(display.VirtualGPI) + (UmdTallyOn(display, channel) ? "=1%Z" : "=0%Z");
}

std::string UmdLineText(int16_t source, const ChannelView& channel) {
    // The ClipID8 is the server's bytes, the long ID already text.
    const std::string id = StatusLongIds(channel) ? CleanIDText(StatusLoadedId32(channel))
                                                  : ShownID8(StatusLoadedId(channel));
    switch (source) {
        case kLineId: return id;
        case kLineDescription: return id.empty() ? std::string() : std::string(Trim(StatusDescription(channel)));
        case kLineStatus: return std::string(Trim(StatusWord(channel)));
        case kLineTimecode: return std::string(Trim(StatusTimecodeText(channel)));
        case kLineLabel: return std::string(Trim(StatusLabel(channel)));
        default: return {};
    }
}

std::string BuildUmdLineMessage(const UmdDisplaySettings& display, const ChannelView& channel, int line,
                                int width) {
    static constexpr const char* kLineCodes[] = {"%1S", "%2S", "%4S"};
    static constexpr const char* kColours[] = {"%85C", "%170C", "%255C"};
    static constexpr const char* kAlignments[] = {"%0J", "%1J", "%2J", "%3J"};
    // The line must be 1 to 3, as i indexes the settings and the code table directly.
    const auto i = static_cast<size_t>(line - 1);
    std::string text = UmdSafeText(UmdLineText(display.Line[i], channel));
    const auto w = static_cast<size_t>(std::max(width, 0));
    if (text.empty()) text.assign(w, ' ');
    else if (text.size() > w) text.resize(w);

    std::string m = "%" + UmdSafeText(Trim(display.Address)) + "D" + kLineCodes[i];
    const int16_t colour = display.LineColor[i];
    if (colour >= 0 && colour <= 2) m += kColours[colour];
    const int16_t alignment = display.LineAlignment[i];
    if (alignment >= 0 && alignment <= 3) m += kAlignments[alignment];
    return m + text + "%Z";
}

}  // namespace qvx
