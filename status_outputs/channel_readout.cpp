#include "status_outputs/channel_readout.h"

#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"

namespace qvx {

StatusChannel LinkChannelReadout::Read(int channel) const {
    StatusChannel s;
    const LinkChannelConfig* config = link_.ChannelConfig(channel);
    const ChannelLinkRecord* record = link_.Channel(channel);
    const ChannelState* state = link_.ChannelStates(channel);
    const ClipInfoSlot* clip = decoders_.ClipInfo(channel);
    if (!config || !record || !state || !clip) return s;
    s.label = config->label;
    s.address = config->address;
    s.codec = config->codec;
    s.loaded_id = record->ChannelLoadedID;
    s.loaded_id32 = record->ChannelLoadedID32;
    if (const ServerDomain* domain = link_.Domain(config->domain)) s.long_ids = domain->LongIDs;
    s.description = clip->ClipInfoDescription;
    s.status_text = state->StatusText;
    s.timecode = record->ChannelTimecode.Text();
    s.recording = state->Recording;
    s.playing = state->Playing;
    return s;
}

}  // namespace qvx
