// What the channel panels, their dialogs and the channel overviews drive of the station: the
// server link (commands, the channels' tables, the poll's windows), its reply decoders (readings,
// clip information, change notices) and the ID conversations. ChannelPanels and ChannelOverviews
// are given them once, when they join the station, and hand them to their windows.
//
// A window reads a channel through View(channel): the link's record, the transport state, the
// readings, the loaded clip's information and the channel's settings, none of them writable. What
// a window changes of the link's records it changes through the link's named commands.
#pragma once

#include "server_link/channel_view.h"

namespace qvx {

class ServerLink;
class ReplyDecoders;
class IdConversations;

struct PanelLink {
    ServerLink& link;
    ReplyDecoders& decoders;
    IdConversations& conversations;

    // The channel 0..96 as a window reads it (an invalid view for any other number).
    ChannelView View(int channel) const;
};

}  // namespace qvx
