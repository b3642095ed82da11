/*
 * Keeps the time code, ID and description of a segmenting view in step with one channel.
 * ChannelChanged drops notices for other channels and calls a drawing method for each change
 * named; apart from the clearing one, these read the channel's view anew and write nothing if it
 * is not valid. Several of them write the same two labels, lblID and lblDes, so the order of the
 * tests decides which text remains.
 */
#include "channel_views/segmenting_view_presenter.h"

#include "channel_views/channel_labels.h"
#include "server_link/id_utilities.h"

namespace qvx {

SegmentingViewPresenter::SegmentingViewPresenter(ReplyDecoders& decoders, ViewControls& view)
    : decoders_(decoders), view_(view) {}

void SegmentingViewPresenter::Show(int channel) { shown_.Set(channel); }

void SegmentingViewPresenter::ChannelChanged(int channel, ChannelChange what) {
    if (channel != Channel() || channel < 1) return;
    if (Names(what, ChannelChange::Timecode)) ShowTimecode();
    if (Names(what, ChannelChange::LoadedId)) ShowLoadedID();
    // Tested after the loaded ID, so a notice naming both leaves lblID empty; a description named
    // in the same notice is still written afterwards.
    if (Names(what, ChannelChange::NothingLoaded)) ShowNothingLoaded();
    if (Names(what, ChannelChange::ClipInfo)) ShowClipInformation();
    if (Names(what, ChannelChange::Description)) ShowDescription();
    if (Names(what, ChannelChange::LoadedLongId)) ShowLoadedLongID();
    if (Names(what, ChannelChange::LongIdUnknown)) ShowLongIdUnknown();
}

void SegmentingViewPresenter::ShowLoadedLongID() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    view_.SetCaption(ViewControl::lblID, 0, v.record->ChannelLoadedID32);
}

void SegmentingViewPresenter::ShowLongIdUnknown() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    // The last argument is false here, where the channel panel and the QC view pass true.
    qvx::ShowLongIdUnknown(view_, v.record->ChannelLoadedID32, false);
}

void SegmentingViewPresenter::ShowTimecode() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowTimecode(view_, v.record->ChannelTimecode.Text());
}

void SegmentingViewPresenter::ShowLoadedID() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    view_.SetCaption(ViewControl::lblID, 0, ShownID8(v.record->ChannelLoadedID));
}

void SegmentingViewPresenter::ShowNothingLoaded() {
    // Needs only a shown channel, not a valid view, because both texts are constants.
    if (Channel() < 1) return;
    view_.SetCaption(ViewControl::lblID, 0, "");
    view_.SetCaption(ViewControl::lblDes, 0, "");
}

void SegmentingViewPresenter::ShowClipInformation() {
    const ChannelView v = decoders_.View(Channel());
    // When BlockDescriptionShown says no, lblDes is left untouched rather than emptied, so a
    // description already written by ShowDescription stays.
    if (!v.Valid() || Channel() < 1 || !BlockDescriptionShown(decoders_.link(), Channel())) return;
    view_.SetCaption(ViewControl::lblDes, 0, v.clip->ClipInfoDescription);
}

void SegmentingViewPresenter::ShowDescription() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowDescription(view_, *v.clip);
}

}  // namespace qvx
