// What the status outputs (UMD displays, Harkel files) read of a server channel: its ChannelView,
// the one read model every channel window draws from (the link's record and the channel's
// settings, the transport state, the loaded clip's information). The outputs take a
// ChannelReadout that gives them the view of a channel, so that their rules are tested on
// channels a test makes up; the station's readout is the reply decoders' views.
//
// The Status* functions read one field of a view as the outputs show it; a view of no channel
// (a number outside 0..96) reads as an empty channel: blank texts, codec 0, no tally.
#pragma once

#include <string>
#include <string_view>

#include "server_link/channel_view.h"

namespace qvx {

class ReplyDecoders;

class ChannelReadout {
public:
    // The channel 0..96 now; any other number gives a view of no channel.
    virtual ChannelView View(int channel) const = 0;

protected:
    ~ChannelReadout() = default;
};

// The station's channels, as the reply decoders give their views.
class LinkChannelReadout final : public ChannelReadout {
public:
    explicit LinkChannelReadout(const ReplyDecoders& decoders) : decoders_(decoders) {}
    ChannelView View(int channel) const override;

private:
    const ReplyDecoders& decoders_;
};

// The channel's label (SV_Label), its first server address (SV_IP_Address), its codec (SV_Channel).
std::string_view StatusLabel(const ChannelView& channel);
std::string_view StatusAddress(const ChannelView& channel);
int StatusCodec(const ChannelView& channel);
// The loaded clip's ClipID8 (the server's own bytes, NUL-padded; 8 characters while a clip is
// loaded) and its long ID (ChannelLoadedID32).
std::string_view StatusLoadedId(const ChannelView& channel);
std::string_view StatusLoadedId32(const ChannelView& channel);
// The channel's domain shows its IDs from the long ID.
bool StatusLongIds(const ChannelView& channel);
// The description of the clip last described for the channel.
std::string_view StatusDescription(const ChannelView& channel);
// The one-word transport status ("Playing").
std::string_view StatusWord(const ChannelView& channel);
// The channel's current time code, as text (the display's line).
std::string StatusTimecodeText(const ChannelView& channel);
bool StatusRecording(const ChannelView& channel);
bool StatusPlaying(const ChannelView& channel);

}  // namespace qvx
