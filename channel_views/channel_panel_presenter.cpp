/*
 * Turns the change notices of one channel into drawing on one panel. ChannelChanged tests the
 * notice's flags and runs a drawing method for each; most of these fetch the channel's view from
 * the decoders again, leave if it is not valid, and hand the values to a free drawing function of
 * the same name. The notice carries no values, so a drawing method can also be called by itself.
 * Only the held meter peaks and the fader levels are kept here between calls.
 */
#include "channel_views/channel_panel_presenter.h"

#include "channel_views/channel_labels.h"
#include "channel_views/transport_painting.h"
#include "server_link/id_utilities.h"

namespace qvx {

ChannelPanelPresenter::ChannelPanelPresenter(ReplyDecoders& decoders, ViewControls& panel, int slot)
    : decoders_(decoders), panel_(panel), slot_(slot) {}

void ChannelPanelPresenter::Show(int channel) { shown_.Set(channel); }

void ChannelPanelPresenter::ChannelChanged(int channel, ChannelChange what) {
    // Channel() is 0 when nothing is shown, so a notice for channel 0 would pass the first test;
    // the second one stops it.
    if (channel != Channel() || channel < 1) return;
    // One notice can name several changes, so each is tested by itself. The order decides who
    // writes last: the cleared labels follow the loaded ID, the attribute's description follows
    // the clip information, and the long ID replaces the short one in lblID.
    if (Names(what, ChannelChange::Timecode)) ShowTimecode();
    if (Names(what, ChannelChange::LoadedId)) ShowLoadedID();
    if (Names(what, ChannelChange::NothingLoaded)) ShowNothingLoaded();
    if (Names(what, ChannelChange::ClipInfo)) ShowClipInformation();
    if (Names(what, ChannelChange::Description)) ShowDescription();
    if (Names(what, ChannelChange::Transport)) PaintChannelButtons();
    if (Names(what, ChannelChange::AudioCount)) ShowAudioFaderArea();
    if (Names(what, ChannelChange::Meters)) DrawChannelMeters();
    if (Names(what, ChannelChange::Faders)) ShowFaderKnobs();
    if (Names(what, ChannelChange::LoadedLongId)) ShowLoadedLongID();
    if (Names(what, ChannelChange::LongIdUnknown)) ShowLongIdUnknown();
    if (Names(what, ChannelChange::ReversePlay)) ShowReversePlay();
}

void ChannelPanelPresenter::ShowLoadedLongID() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    panel_.SetCaption(ViewControl::lblID, 0, v.record->ChannelLoadedID32);
}

void ChannelPanelPresenter::ShowLongIdUnknown() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    // The qvx:: prefix is needed here and in the calls like it: without it the name finds the
    // member function, which takes no arguments.
    qvx::ShowLongIdUnknown(panel_, v.record->ChannelLoadedID32, true);
}

void ChannelPanelPresenter::ShowReversePlay() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowReversePlay(panel_, v.readings->ReversePlayLit);
}

void ChannelPanelPresenter::ShowTimecode() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowTimecode(panel_, v.record->ChannelTimecode.Text());
    const VideoStandard vs = StandardOf(decoders_.link().StationConfig().video_standard_pal);
    panel_.SetCaption(ViewControl::lblDurRem, 0, ShownTimeLeft(vs, *v.record, *v.clip, v.state->Recording).Text());
}

void ChannelPanelPresenter::ShowLoadedID() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    panel_.SetCaption(ViewControl::lblID, 0, ShownID8(v.record->ChannelLoadedID));
}

void ChannelPanelPresenter::ShowNothingLoaded() {
    // Nothing is read from the channel's record, so the labels are emptied even when its view is
    // not valid.
    if (Channel() < 1) return;
    qvx::ShowNothingLoaded(panel_, true);
}

void ChannelPanelPresenter::ShowClipInformation() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowClipInformation(panel_, *v.clip, v.readings->ClipProtected, BlockDescriptionShown(decoders_.link(), Channel()));
}

void ChannelPanelPresenter::ShowDescription() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    qvx::ShowDescription(panel_, *v.clip);
}

void ChannelPanelPresenter::PaintChannelButtons() {
    const ChannelView v = decoders_.View(Channel());
    if (slot_ < 1 || slot_ > 12 || Channel() < 1 || !v.Valid()) return;
    qvx::PaintChannelButtons(panel_, *v.state, v.record->ChannelLoopMode, ViewTexts(decoders_.link()));
}

void ChannelPanelPresenter::ShowAudioFaderArea() {
    const ChannelView v = decoders_.View(Channel());
    if (slot_ < 1 || slot_ > 12 || Channel() < 1 || !v.Valid()) return;
    qvx::ShowAudioFaderArea(panel_, v.record->ChannelAudioCount);
}

void ChannelPanelPresenter::DrawChannelMeters() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    const ChannelLevels& m = v.readings->MeterLevels;
    std::array<int, 17> segments{};
    // Levels are stored inverted, so a stored 0 is passed on as 65535. With m.Bars at 2, entries 3
    // to 16 stay 0 and their stored levels are not read.
    for (int k = 1; k <= 16; ++k) segments[k] = k <= m.Bars ? ComputeMeterSegments(65535 - m.Levels[k]) : 0;
    qvx::DrawChannelMeters(panel_, peaks_, slot_, m.Bars, segments);
}

void ChannelPanelPresenter::ShowFaderKnobs() {
    const ChannelView v = decoders_.View(Channel());
    if (!v.Valid() || Channel() < 1) return;
    const ChannelLevels& f = v.readings->FaderLevels;
    int first = 1;
    const int faders = f.Bars == 2 ? 2 : 4;
    // Sixteen levels: the knobs show the page of four the panel is set to; a page out of range
    // moves no knob, but the levels are still the panel's.
    const bool move = !f.Paged || (FaderPage >= 1 && FaderPage <= 4);
    // Page 3 gives first = 9, so knobs 1 to 4 show levels 9 to 12; page 4 ends at level 16, the
    // last one. Without paging first stays 1 and FaderPage has no effect on the knobs.
    if (f.Paged && move) first = 4 * FaderPage - 3;
    if (move)
        for (int j = 0; j < faders; ++j)
            panel_.SetTop(ViewControl::imgFADER, j + 1, ComputeFaderKnobTop(65535 - f.Levels[first + j]));
    const int known = f.Paged ? 16 : faders;
    // Only the levels this report covers are replaced. After a report of two faders, entries 3 to
    // 16 keep what an earlier report left there.
    for (int k = 1; k <= known; ++k) PanelFaderLevel[static_cast<size_t>(k)] = 65535 - f.Levels[k];
}

}  // namespace qvx
