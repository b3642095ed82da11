// ChannelView: what a window reads of one channel, in one place. The link keeps the channel's
// record (time code, time left, loaded ID, marks, audio count, loop mode) and its transport state;
// the reply decoders keep its readings (meters, faders, protection, disk space, reverse play) and
// the clip information of the loaded clip. A presenter asks the decoders for the channel's view
// when a change arrives and draws from it, instead of looking the four tables up one by one.
//
// A view is a snapshot of where the channel's tables are, not a copy: it stays valid as long as
// the link and the decoders, and always shows their current values.
#pragma once

#include "server_link/channel_state.h"
#include "server_link/clip_info_block.h"
#include "server_link/link_tables.h"

namespace qvx {

struct ChannelView {
    int channel = -1;
    const ChannelLinkRecord* record = nullptr;   // the link's record of the channel
    const ChannelState* state = nullptr;         // transport state
    const ChannelReadings* readings = nullptr;   // levels, protection, disk space
    const ClipInfoSlot* clip = nullptr;          // the loaded clip's information (slot = channel)
    // The link's copy of the channel's settings (label, server address, codec, domain, key lock)
    // and the table of its domain (the IDs it shows, long or short); the domain is null for a
    // channel whose setting names no domain 1..8.
    const LinkChannelConfig* config = nullptr;
    const ServerDomain* domain = nullptr;

    // A channel 0..96 has all four (and its settings); any other number none.
    bool Valid() const { return record && state && readings && clip; }

    // The frames of the clip loaded on the channel: 0 with none loaded (ejected), whatever the
    // clip information still holds of the clip it held before.
    FrameCount LoadedClipFrames(VideoStandard standard) const {
        if (!Valid() || record->ChannelLoadedID.empty() || clip->ClipInfoDuration.IsBlank()) return 0;
        return clip->ClipInfoDuration.FramesAt(standard);
    }
};

}  // namespace qvx
