// What the status outputs (UMD displays, Harkel files) show of a server channel, read from the
// same tables the channel windows draw from: the link's channel record and settings, the reply
// decoders' state and clip information. The outputs take a ChannelReadout, so that their rules
// are tested on channels a test makes up and the station's readout is one small class.
#pragma once

#include <string>

namespace qvx {

class ServerLink;
class ReplyDecoders;

// One channel as the outputs see it; texts in UTF-8 except the loaded ClipID8, which is the
// server's own bytes (NUL-padded).
struct StatusChannel {
    std::string label;          // ChannelLabel
    std::string address;        // the first server address (SV_IP_Address)
    int codec = 0;              // SV_Channel
    std::string loaded_id;      // ChannelLoadedID: 8 characters while a clip is loaded
    std::string loaded_id32;    // ChannelLoadedID32
    bool long_ids = false;      // the channel's domain shows its IDs from the long ID
    std::string description;    // the description of the clip last described for the channel
    std::string status_text;    // the one-word transport status ("Playing")
    std::string timecode;       // the channel's current time code text
    bool recording = false;
    bool playing = false;
};

class ChannelReadout {
public:
    // The channel 0..96 now; a channel outside the range reads as an empty channel.
    virtual StatusChannel Read(int channel) const = 0;

protected:
    ~ChannelReadout() = default;
};

// The station's channels, read from its server link and reply decoders.
class LinkChannelReadout final : public ChannelReadout {
public:
    LinkChannelReadout(ServerLink& link, ReplyDecoders& decoders) : link_(link), decoders_(decoders) {}
    StatusChannel Read(int channel) const override;

private:
    ServerLink& link_;
    ReplyDecoders& decoders_;
};

}  // namespace qvx
