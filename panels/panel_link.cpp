/*
 * Channel views come from the reply decoders, not the server link.
 */
#include "panels/panel_link.h"

#include "server_link/reply_decoders.h"

namespace qvx {

ChannelView PanelLink::View(int channel) const { return decoders.View(channel); }

}  // namespace qvx
