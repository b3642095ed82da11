#include "server_link/status_texts.h"

#include <algorithm>
#include <string_view>

#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "text/code_page.h"

namespace qvx {

namespace {

// One field as the line carries it: its bytes with any FF made "?", then the field end.
void AppendField(std::string& line, std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), kStatusFieldEnd, '?');
    line += bytes;
    line += kStatusFieldEnd;
}

}  // namespace

std::string BuildChannelStatusLine(ServerLink& link, ReplyDecoders& decoders, int channel) {
    const LinkChannelConfig* config = link.ChannelConfig(channel);
    const ChannelLinkRecord* c = link.Channel(channel);
    const ChannelState* state = link.ChannelStates(channel);
    const ClipInfoSlot* clip = decoders.ClipInfo(channel);
    if (!config || !c || !state || !clip) return {};
    const bool loaded = !c->ChannelLoadedID.empty();
    std::string line;
    AppendField(line, Utf8ToWindows1252(config->label));
    AppendField(line, Utf8ToWindows1252(config->address));
    AppendField(line, std::to_string(config->codec));
    // The ClipID8 is the server's own bytes, as it reported them.
    AppendField(line, c->ChannelLoadedID);
    // The description slot keeps the last clip's text after an eject: nothing loaded, nothing
    // described.
    AppendField(line, loaded ? Utf8ToWindows1252(clip->ClipInfoDescription) : std::string());
    AppendField(line, Utf8ToWindows1252(c->ChannelLoadedID32));
    AppendField(line, Utf8ToWindows1252(state->StatusText));
    return line;
}

}  // namespace qvx
