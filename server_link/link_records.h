// The link's own writable access to its records: the channel records, transport states, status
// bytes, domains, channel settings and readings. Outside the link every one of them is read-only
// (ServerLink's and ReplyDecoders' accessors are const) and a window changes one only through a
// named command of the link; the code of server_link/ (and a test's or fuzz target's set-up)
// writes them through these. The mutable-link-record rule finds a use of LinkRecords outside
// server_link/.
#pragma once

#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"

namespace qvx {

class LinkRecords {
public:
    static ChannelLinkRecord* Channel(ServerLink& link, int channel) { return link.WritableChannel(channel); }
    static ChannelState* States(ServerLink& link, int channel) { return link.WritableStates(channel); }
    static ChannelStatusBytes* StatusBytes(ServerLink& link, int channel) { return link.WritableStatusBytes(channel); }
    static ServerDomain* Domain(ServerLink& link, int domain) { return link.WritableDomain(domain); }
    static LinkChannelConfig* Config(ServerLink& link, int channel) { return link.WritableConfig(channel); }
    static ChannelReadings* Readings(ReplyDecoders& decoders, int channel) {
        return decoders.WritableReadings(channel);
    }
    static ClipInfoSlot* ClipInfo(ReplyDecoders& decoders, int slot) { return decoders.WritableClipInfo(slot); }
};

}  // namespace qvx
