// ChannelPanelPresenter: what a channel panel (frmSRV) shows of the channel it is set to. It
// subscribes to that channel's changes and draws them on the panel's controls from the channel's
// state: time code and time left, the loaded clip's ID and information, the transport buttons and
// lamps, the audio fader area, the meters with their peak holds and the fader knobs.
#pragma once

#include <array>

#include "channel_views/audio_meters.h"
#include "channel_views/shown_channel.h"
#include "server_link/channel_events.h"
#include "server_link/reply_decoders.h"
#include "channel_views/view_controls.h"

namespace qvx {

class ChannelPanelPresenter final : public ChannelObserver {
public:
    // The panel of slot 1..12; its meters keep their peak holds under that slot.
    ChannelPanelPresenter(ReplyDecoders& decoders, ViewControls& panel, int slot);
    ChannelPanelPresenter(const ChannelPanelPresenter&) = delete;
    ChannelPanelPresenter& operator=(const ChannelPanelPresenter&) = delete;

    // Shows channel 1..96 from its next change on; 0 (or any other number) shows none. The
    // panel sets WindowChannel on the link itself: that is what the link polls.
    void Show(int channel);
    int Channel() const { return shown_.Channel(); }
    int Slot() const { return slot_; }

    // PanelFaderPage: which four of sixteen levels the fader knobs show (1..4; any other page
    // leaves the knobs where they are).
    int FaderPage = 1;
    // PanelFaderLevel(1..16): each audio channel's level as the panel's fader handling knows it
    // (0..65535, full level 65535), as the slow level poll last reported it.
    std::array<double, 17> PanelFaderLevel{};
    // The held peaks of the meters (MeterPeakHold and MeterPeakAge, column Slot()).
    MeterPeaks& Peaks() { return peaks_; }

    // --- Drawing procedures, each from the channel's state ----------------------------------------
    void ShowTimecode();          // lblTC 1..4 and the time left, lblDurRem
    void ShowLoadedID();          // lblID
    void ShowNothingLoaded();     // every clip label empty, the protection lamp off
    void ShowClipInformation();   // start, end, description, duration, rate, protection
    void ShowDescription();       // lblDes: the description that came as the clip's attribute
    void PaintChannelButtons();   // transport buttons, servo, EE, direction lamps, loop
    void ShowAudioFaderArea();    // the two-channel cover or faders 3 and 4
    void DrawChannelMeters();     // the meter bars of the fast level poll
    void ShowFaderKnobs();        // the fader knobs of the slow level poll
    void ShowLoadedLongID();      // lblID: the loaded clip's long ID (ChannelLoadedID32)
    void ShowLongIdUnknown();     // lblID the placeholder, description empty, marks at zero
    void ShowReversePlay();       // btPlRev lit or off; off stops the panel's poll timePLREV

    void ChannelChanged(int channel, ChannelChange what) override;

private:
    ReplyDecoders& decoders_;
    ViewControls& panel_;
    int slot_;
    ShownChannel shown_{decoders_.Events(), *this};
    MeterPeaks peaks_;
};

}  // namespace qvx
