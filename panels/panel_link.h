// What the channel panels, their dialogs and the channel overviews drive of the station: the
// server link (commands, the channels' tables, the poll's windows), its reply decoders (readings,
// clip information, change notices) and the ID conversations. ChannelPanels and ChannelOverviews
// are given them once, when they join the station, and hand them to their windows.
#pragma once

namespace qvx {

class ServerLink;
class ReplyDecoders;
class IdConversations;

struct PanelLink {
    ServerLink& link;
    ReplyDecoders& decoders;
    IdConversations& conversations;
};

}  // namespace qvx
