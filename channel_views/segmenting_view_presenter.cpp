#include "channel_views/segmenting_view_presenter.h"

#include "channel_views/channel_labels.h"

namespace qvx {

SegmentingViewPresenter::SegmentingViewPresenter(ReplyDecoders& decoders, ViewControls& view)
    : decoders_(decoders), view_(view) {}

SegmentingViewPresenter::~SegmentingViewPresenter() { decoders_.Events().UnsubscribeAll(*this); }

void SegmentingViewPresenter::Show(int channel) {
    if (channel_ >= 1) decoders_.Events().Unsubscribe(channel_, *this);
    channel_ = channel >= 1 && channel <= kMaxChannel ? channel : 0;
    if (channel_ >= 1) decoders_.Events().Subscribe(channel_, *this);
}

void SegmentingViewPresenter::ChannelChanged(int channel, ChannelChange what) {
    if (channel != channel_ || channel_ < 1) return;
    if (Names(what, ChannelChange::Timecode)) ShowTimecode();
    if (Names(what, ChannelChange::LoadedId)) ShowLoadedID();
    if (Names(what, ChannelChange::NothingLoaded)) ShowNothingLoaded();
    if (Names(what, ChannelChange::ClipInfo)) ShowClipInformation();
}

void SegmentingViewPresenter::ShowTimecode() {
    const ChannelLinkRecord* c = decoders_.link().Channel(channel_);
    if (!c || channel_ < 1) return;
    qvx::ShowTimecode(view_, c->ChannelTimecode);
}

void SegmentingViewPresenter::ShowLoadedID() {
    const ChannelLinkRecord* c = decoders_.link().Channel(channel_);
    if (!c || channel_ < 1) return;
    view_.SetCaption(ViewControl::lblID, 0, ShownLoadedID(c->ChannelLoadedID));
}

void SegmentingViewPresenter::ShowNothingLoaded() {
    if (channel_ < 1) return;
    view_.SetCaption(ViewControl::lblID, 0, "");
    view_.SetCaption(ViewControl::lblDes, 0, "");
}

void SegmentingViewPresenter::ShowClipInformation() {
    const ClipInfoSlot* clip = decoders_.ClipInfo(channel_);
    if (!clip || channel_ < 1 || !BlockDescriptionShown(decoders_.link(), channel_)) return;
    view_.SetCaption(ViewControl::lblDes, 0, clip->ClipInfoDescription);
}

}  // namespace qvx
