// SegmentingViewPresenter: what a segmenting view shows of the channel it digitizes to: the time
// code, the loaded clip's ID and its description.
#pragma once

#include "channel_views/shown_channel.h"
#include "server_link/channel_events.h"
#include "server_link/reply_decoders.h"
#include "channel_views/view_controls.h"

namespace qvx {

class SegmentingViewPresenter final : public ChannelObserver {
public:
    SegmentingViewPresenter(ReplyDecoders& decoders, ViewControls& view);
    SegmentingViewPresenter(const SegmentingViewPresenter&) = delete;
    SegmentingViewPresenter& operator=(const SegmentingViewPresenter&) = delete;

    // Shows channel 1..96 from its next change on; 0 shows none. The view sets
    // SegmentingViewChannel on the link itself.
    void Show(int channel);
    int Channel() const { return shown_.Channel(); }

    void ShowTimecode();          // lblTC 1..4
    void ShowLoadedID();          // lblID
    void ShowNothingLoaded();     // lblID and lblDes empty
    void ShowClipInformation();   // lblDes, unless the domain's descriptions come as attributes
    void ShowDescription();       // lblDes: the description that came as the clip's attribute
    void ShowLoadedLongID();      // lblID: the loaded clip's long ID (ChannelLoadedID32)
    void ShowLongIdUnknown();     // lblID the placeholder, lblDes empty

    void ChannelChanged(int channel, ChannelChange what) override;

private:
    ReplyDecoders& decoders_;
    ViewControls& view_;
    ShownChannel shown_{decoders_.Events(), *this};
};

}  // namespace qvx
