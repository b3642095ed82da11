/*
 * Draws the view's own panel and its picons from the same stream of channel notices. Show and
 * ShowPicon store what is to be shown and rebuild all subscriptions through Resubscribe.
 * ChannelChanged then passes a notice to the picons of that channel and, if the panel shows the
 * same channel, to the panel as well. Several picons may show one channel, so most picon methods
 * read the channel's view once and let ForEachPicon write to each of them. A channel_ of -1 means
 * the view is closed, which also ends the picons' subscriptions.
 */
#include "channel_views/qc_view_presenter.h"

#include "channel_views/channel_labels.h"
#include "core/timecode.h"
#include "server_link/id_utilities.h"
#include "server_link/server_datagram.h"

namespace qvx {

QCViewPresenter::QCViewPresenter(ReplyDecoders& decoders, ViewControls& qc_view)
    : decoders_(decoders), view_(qc_view) {}

// The subscriptions refer to this object, so they must end before it does. The decoders are used
// here too and have to outlive the view.
QCViewPresenter::~QCViewPresenter() { decoders_.Events().UnsubscribeAll(*this); }

void QCViewPresenter::Show(int channel) {
    // Channel 0 can be shown, so "none" has to be -1. A number out of range closes the view in the
    // same way as Close.
    channel_ = channel >= 0 && channel <= kMaxChannel ? channel : -1;
    Resubscribe();
}

void QCViewPresenter::ShowPicon(int picon, int channel) {
    // A picon number out of range changes nothing, while a channel out of range sets the picon to
    // 0 and so empties it.
    if (picon < 1 || picon > kQCPicons) return;
    picon_channel_[static_cast<size_t>(picon)] = channel >= 1 && channel <= kMaxChannel ? channel : 0;
    Resubscribe();
}

int QCViewPresenter::PiconChannel(int picon) const {
    return picon >= 1 && picon <= kQCPicons ? picon_channel_[static_cast<size_t>(picon)] : 0;
}

void QCViewPresenter::Close() { Show(-1); }

void QCViewPresenter::Resubscribe() {
    ChannelEvents& events = decoders_.Events();
    // Dropping everything first saves working out whether an old channel is still needed: another
    // picon or the panel may show it too, and the code below subscribes again for whatever is
    // still in use.
    events.UnsubscribeAll(*this);
    // A closed view shows nothing; the picons keep their channels for when it opens again.
    if (channel_ < 0) return;
    events.Subscribe(channel_, *this);
    for (int p = 1; p <= kQCPicons; ++p)
        if (picon_channel_[static_cast<size_t>(p)] >= 1) events.Subscribe(picon_channel_[static_cast<size_t>(p)], *this);
}

// Calls fn with the number of each picon set to the channel, which is also the index of its
// controls: with channel 7 on picons 2 and 9, fn gets 2 and then 9. Channels below 1 are refused
// because 0 marks an empty picon, and every empty one would match.
template <typename Fn>
void QCViewPresenter::ForEachPicon(int channel, Fn&& fn) {
    if (channel < 1 || channel_ < 0) return;
    for (int p = 1; p <= kQCPicons; ++p)
        if (picon_channel_[static_cast<size_t>(p)] == channel) fn(p);
}

void QCViewPresenter::ChannelChanged(int channel, ChannelChange what) {
    // Channel 0 can be on the panel but not on a picon. A channel shown in both places runs
    // through both blocks.
    if (channel >= 1) {
        if (Names(what, ChannelChange::Timecode)) ShowPiconTimecode(channel);
        if (Names(what, ChannelChange::LoadedId)) ShowPiconID(channel);
        if (Names(what, ChannelChange::LoadedIdRepeated)) ShowPiconIDAgain(channel);
        if (Names(what, ChannelChange::NothingLoaded)) ShowPiconNothingLoaded(channel);
        if (Names(what, ChannelChange::Transport)) ShowPiconStatus(channel);
        if (Names(what, ChannelChange::Meters)) DrawPiconMeter(channel);
        // Both changes need the same work on a picon: ChannelLoadedID32 is written as it stands,
        // without the separate placeholder drawing that the panel uses.
        if (Names(what, ChannelChange::LoadedLongId) || Names(what, ChannelChange::LongIdUnknown))
            ShowPiconLongID(channel);
    }
    if (channel == channel_) {
        // The QC panel follows the time code and the clip; its lamps follow the status elsewhere
        // (UpdateQCLamps).
        if (Names(what, ChannelChange::Timecode)) ShowTimecode();
        if (Names(what, ChannelChange::LoadedId)) ShowLoadedID();
        if (Names(what, ChannelChange::NothingLoaded)) ShowNothingLoaded();
        if (Names(what, ChannelChange::ClipInfo)) ShowClipInformation();
        if (Names(what, ChannelChange::Description)) ShowDescription();
        if (Names(what, ChannelChange::LoadedLongId)) ShowLoadedLongID();
        if (Names(what, ChannelChange::LongIdUnknown)) ShowLongIdUnknown();
        if (Names(what, ChannelChange::ReversePlay)) ShowReversePlay();
        if (Names(what, ChannelChange::Meters)) DrawQCMeters();
    }
}

// The panel's methods do not refuse channel 0 as the channel panel's do, since it is a channel
// this view shows.
void QCViewPresenter::ShowLoadedLongID() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    view_.SetCaption(ViewControl::lblID, 0, v.record->ChannelLoadedID32);
}

void QCViewPresenter::ShowLongIdUnknown() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    qvx::ShowLongIdUnknown(view_, v.record->ChannelLoadedID32, true);
}

void QCViewPresenter::ShowReversePlay() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    qvx::ShowReversePlay(view_, v.readings->ReversePlayLit);
}

void QCViewPresenter::ShowPiconLongID(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid()) return;
    // The callback has finished when ForEachPicon returns, so it can capture v by reference.
    ForEachPicon(channel, [&](int p) { view_.SetCaption(ViewControl::lblPiconID, p, v.record->ChannelLoadedID32); });
}

// --- The view's own panel -------------------------------------------------------------------------

void QCViewPresenter::ShowTimecode() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    qvx::ShowTimecode(view_, v.record->ChannelTimecode.Text());
    const VideoStandard vs = StandardOf(decoders_.link().StationConfig().video_standard_pal);
    const Timecode left = ShownTimeLeft(vs, *v.record, *v.clip, v.state->Recording);
    view_.SetCaption(ViewControl::lblDurRem, 0, left.Text());
}

void QCViewPresenter::ShowLoadedID() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    view_.SetCaption(ViewControl::lblID, 0, ShownLoadedID8(*v.record));
}

void QCViewPresenter::ShowNothingLoaded() {
    // No view is fetched, as nothing of the record is needed; the range test alone keeps a closed
    // view from being cleared.
    if (channel_ < 0 || channel_ > kMaxChannel) return;
    qvx::ShowNothingLoaded(view_, false);
}

void QCViewPresenter::ShowClipInformation() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    qvx::ShowClipInformation(view_, *v.clip, v.readings->ClipProtected, BlockDescriptionShown(decoders_.link(), channel_));
}

void QCViewPresenter::ShowDescription() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    qvx::ShowDescription(view_, *v.clip);
}

void QCViewPresenter::DrawQCMeters() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid()) return;
    const ChannelLevels& m = v.readings->MeterLevels;
    std::array<int, 17> segments{};
    // The loop also sets the entries past m.Bars, to 0, so the drawing function gets a defined
    // value for all sixteen whatever the number of bars.
    for (int k = 1; k <= 16; ++k) segments[k] = k <= m.Bars ? ComputeMeterSegments(65535 - m.Levels[k]) : 0;
    qvx::DrawQCMeters(view_, peaks_, m.Bars, segments);
}

// --- Picons -----------------------------------------------------------------------------------------

void QCViewPresenter::ShowPiconTimecode(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid()) return;
    ForEachPicon(channel, [&](int p) { view_.SetCaption(ViewControl::lblPiconTC, p, v.record->ChannelTimecode.Text()); });
}

void QCViewPresenter::ShowPiconID(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid()) return;
    // The text is the same on each picon, so it is made once, outside the loop.
    const std::string shown = ShownID8(v.record->ChannelLoadedID);
    ForEachPicon(channel, [&](int p) { view_.SetCaption(ViewControl::lblPiconID, p, shown); });
}

void QCViewPresenter::ShowPiconIDAgain(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid()) return;
    // A long-ID domain's picons show the long ID that the cached ID's request brought.
    if (v.domain && v.domain->LongIDs) ShowPiconLongID(channel);
    else ShowPiconID(channel);
}

void QCViewPresenter::ShowPiconNothingLoaded(int channel) {
    // A picon's empty time code is written with colons, as the picon starts and as a page change
    // leaves it; but a channel whose time code reads zero already keeps it as its time-code
    // replies write it, or a channel with nothing loaded would flip between the two at each poll.
    const ChannelView v = decoders_.View(channel);
    std::string empty = "00:00:00:00";
    // An invalid view does not end this method as it does the other picon methods: the picons are
    // still emptied, with the colon text. A blank time code, or one that is not at frame 0, gets
    // that text too; only one that reads exactly zero keeps its own form.
    if (v.Valid() && !v.record->ChannelTimecode.IsBlank() && v.record->ChannelTimecode.Frames() == 0)
        empty = v.record->ChannelTimecode.Text();
    ForEachPicon(channel, [&](int p) {
        view_.SetCaption(ViewControl::lblPiconID, p, "");
        view_.SetCaption(ViewControl::lblPiconTC, p, empty);
    });
}

void QCViewPresenter::ShowPiconStatus(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid()) return;
    const ChannelState* st = v.state;
    // Grey while the channel neither plays nor records; recording outranks playing.
    platform::Color colour = platform::Rgb(128, 128, 128);
    if (st->Playing) colour = platform::Rgb(0, 255, 0);
    // This test has to come second: with both flags set, red replaces the green just chosen.
    if (st->Recording) colour = platform::Rgb(255, 0, 0);
    ForEachPicon(channel, [&](int p) {
        view_.SetFillColor(ViewControl::picPicon, p, colour);
        view_.SetCaption(ViewControl::lblPiconStat, p, st->StatusText);
    });
}

void QCViewPresenter::DrawPiconMeter(int channel) {
    const ChannelView v = decoders_.View(channel);
    if (!v.Valid() || channel < 1) return;
    const ChannelLevels& m = v.readings->MeterLevels;
    // A picon shows the first four audio channels at most.
    const int bars = m.Bars == 2 ? 2 : 4;
    std::array<int, 17> segments{};
    // The number of bars drawn can differ from the number reported. With 16 reported, four are
    // drawn from levels 1 to 4; with 1 reported, four are drawn and the last three get 0.
    for (int k = 1; k <= bars; ++k) segments[k] = k <= m.Bars ? ComputeMeterSegments(65535 - m.Levels[k]) : 0;
    // The whole table of picon channels goes along with the channel, in place of a ForEachPicon
    // loop here.
    qvx::DrawPiconMeter(view_, picon_channel_, peaks_, channel, bars, segments);
}

}  // namespace qvx
