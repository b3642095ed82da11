#include "channel_views/channel_panel_presenter.h"

#include "channel_views/channel_labels.h"
#include "channel_views/transport_painting.h"

namespace qvx {

ChannelPanelPresenter::ChannelPanelPresenter(ReplyDecoders& decoders, ViewControls& panel, int slot)
    : decoders_(decoders), panel_(panel), slot_(slot) {}

void ChannelPanelPresenter::Show(int channel) { shown_.Set(channel); }

void ChannelPanelPresenter::ChannelChanged(int channel, ChannelChange what) {
    if (channel != Channel() || channel < 1) return;
    if (Names(what, ChannelChange::Timecode)) ShowTimecode();
    if (Names(what, ChannelChange::LoadedId)) ShowLoadedID();
    if (Names(what, ChannelChange::NothingLoaded)) ShowNothingLoaded();
    if (Names(what, ChannelChange::ClipInfo)) ShowClipInformation();
    if (Names(what, ChannelChange::Transport)) PaintChannelButtons();
    if (Names(what, ChannelChange::AudioCount)) ShowAudioFaderArea();
    if (Names(what, ChannelChange::Meters)) DrawChannelMeters();
    if (Names(what, ChannelChange::Faders)) ShowFaderKnobs();
    if (Names(what, ChannelChange::LoadedLongId)) ShowLoadedLongID();
    if (Names(what, ChannelChange::LongIdUnknown)) ShowLongIdUnknown();
    if (Names(what, ChannelChange::ReversePlay)) ShowReversePlay();
}

void ChannelPanelPresenter::ShowLoadedLongID() {
    const ChannelLinkRecord* c = decoders_.link().Channel(Channel());
    if (!c || Channel() < 1) return;
    panel_.SetCaption(ViewControl::lblID, 0, c->ChannelLoadedID32);
}

void ChannelPanelPresenter::ShowLongIdUnknown() {
    const ChannelLinkRecord* c = decoders_.link().Channel(Channel());
    if (!c || Channel() < 1) return;
    qvx::ShowLongIdUnknown(panel_, c->ChannelLoadedID32, true);
}

void ChannelPanelPresenter::ShowReversePlay() {
    const ChannelReadings* r = decoders_.Readings(Channel());
    if (!r || Channel() < 1) return;
    qvx::ShowReversePlay(panel_, r->ReversePlayLit);
}

void ChannelPanelPresenter::ShowTimecode() {
    const ChannelLinkRecord* c = decoders_.link().Channel(Channel());
    if (!c || Channel() < 1) return;
    qvx::ShowTimecode(panel_, c->ChannelTimecode);
    panel_.SetCaption(ViewControl::lblDurRem, 0, c->ChannelTimeRemaining);
}

void ChannelPanelPresenter::ShowLoadedID() {
    const ChannelLinkRecord* c = decoders_.link().Channel(Channel());
    if (!c || Channel() < 1) return;
    panel_.SetCaption(ViewControl::lblID, 0, ShownLoadedID(c->ChannelLoadedID));
}

void ChannelPanelPresenter::ShowNothingLoaded() {
    if (Channel() < 1) return;
    qvx::ShowNothingLoaded(panel_, true);
}

void ChannelPanelPresenter::ShowClipInformation() {
    const ClipInfoSlot* clip = decoders_.ClipInfo(Channel());
    const ChannelReadings* r = decoders_.Readings(Channel());
    if (!clip || !r || Channel() < 1) return;
    qvx::ShowClipInformation(panel_, *clip, r->ClipProtected, BlockDescriptionShown(decoders_.link(), Channel()));
}

void ChannelPanelPresenter::PaintChannelButtons() {
    ServerLink& link = decoders_.link();
    const ChannelState* state = link.ChannelStates(Channel());
    const ChannelLinkRecord* c = link.Channel(Channel());
    if (slot_ < 1 || slot_ > 12 || Channel() < 1 || !state || !c) return;
    qvx::PaintChannelButtons(panel_, *state, c->ChannelLoopMode, ViewTexts(link));
}

void ChannelPanelPresenter::ShowAudioFaderArea() {
    const ChannelLinkRecord* c = decoders_.link().Channel(Channel());
    if (slot_ < 1 || slot_ > 12 || Channel() < 1 || !c) return;
    qvx::ShowAudioFaderArea(panel_, c->ChannelAudioCount);
}

void ChannelPanelPresenter::DrawChannelMeters() {
    const ChannelReadings* r = decoders_.Readings(Channel());
    if (!r || Channel() < 1) return;
    const ChannelLevels& m = r->MeterLevels;
    std::array<int, 17> segments{};
    for (int k = 1; k <= 16; ++k) segments[k] = k <= m.Bars ? ComputeMeterSegments(65535 - m.Levels[k]) : 0;
    qvx::DrawChannelMeters(panel_, peaks_, slot_, m.Bars, segments);
}

void ChannelPanelPresenter::ShowFaderKnobs() {
    const ChannelReadings* r = decoders_.Readings(Channel());
    if (!r || Channel() < 1) return;
    const ChannelLevels& f = r->FaderLevels;
    int first = 1;
    const int faders = f.Bars == 2 ? 2 : 4;
    // Sixteen levels: the knobs show the page of four the panel is set to; a page out of range
    // moves no knob, but the levels are still the panel's.
    const bool move = !f.Paged || (FaderPage >= 1 && FaderPage <= 4);
    if (f.Paged && move) first = 4 * FaderPage - 3;
    if (move)
        for (int j = 0; j < faders; ++j)
            panel_.SetTop(ViewControl::imgFADER, j + 1, ComputeFaderKnobTop(65535 - f.Levels[first + j]));
    const int known = f.Paged ? 16 : faders;
    for (int k = 1; k <= known; ++k) PanelFaderLevel[static_cast<size_t>(k)] = 65535 - f.Levels[k];
}

}  // namespace qvx
