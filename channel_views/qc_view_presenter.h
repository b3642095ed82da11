// QCViewPresenter: what the QC view shows: its own panel (the QC channel's time code, time left
// and loaded clip) and its 32 picons, each showing a channel's time code, loaded ID, transport
// status and the meters of its first audio channels.
#pragma once

#include <array>

#include "channel_views/audio_meters.h"
#include "server_link/channel_events.h"
#include "server_link/reply_decoders.h"
#include "channel_views/view_controls.h"

namespace qvx {

inline constexpr int kQCPicons = 32;

class QCViewPresenter final : public ChannelObserver {
public:
    QCViewPresenter(ReplyDecoders& decoders, ViewControls& qc_view);
    ~QCViewPresenter();
    QCViewPresenter(const QCViewPresenter&) = delete;
    QCViewPresenter& operator=(const QCViewPresenter&) = delete;

    // The channel the view's own panel shows (0, the QC channel, while the view is open); -1 for
    // none. The view sets QCViewChannel on the link itself.
    void Show(int channel);
    int Channel() const { return channel_; }
    // The channel picon 1..32 shows (QCPiconChannel); 0 for none. Picons show only while the
    // view is open (its own panel shows a channel).
    void ShowPicon(int picon, int channel);
    int PiconChannel(int picon) const;
    // The view closes: neither its panel nor its picons show anything until it shows a channel
    // again (Show(-1)).
    void Close();

    // The held peaks of the picon meters (PiconPeakHold and PiconPeakAge, by channel) and of the
    // view's own meter (MeterPeakHold and MeterPeakAge, slot 0).
    MeterPeaks& Peaks() { return peaks_; }

    // --- The view's own panel ---------------------------------------------------------------------
    void ShowTimecode();          // lblTC 1..4 and lblDurRem
    void ShowLoadedID();          // lblID
    void ShowNothingLoaded();     // every clip label empty, the protection lamp off
    void ShowClipInformation();   // start, end, description, duration, rate, protection
    void ShowDescription();       // lblDes: the description that came as the clip's attribute
    void ShowLoadedLongID();      // lblID: the QC channel's long ID (ChannelLoadedID32)
    void ShowLongIdUnknown();     // lblID the placeholder, description empty, marks at zero
    void ShowReversePlay();       // btPlRev lit or off; off stops the view's poll timePLREV
    void DrawQCMeters();          // the QC channel's meter bars of the fast level poll
    // --- The picons of a channel ------------------------------------------------------------------
    void ShowPiconTimecode(int channel);
    void ShowPiconID(int channel);
    void ShowPiconLongID(int channel);   // lblPiconID: the channel's ChannelLoadedID32
    // lblPiconID again for a loaded ID reported again: the long ID on long-ID domains, else the ID.
    void ShowPiconIDAgain(int channel);
    void ShowPiconNothingLoaded(int channel);
    void ShowPiconStatus(int channel);   // the picture's status colour and lblPiconStat
    void DrawPiconMeter(int channel);

    void ChannelChanged(int channel, ChannelChange what) override;

private:
    void Resubscribe();
    template <typename Fn> void ForEachPicon(int channel, Fn&& fn);

    ReplyDecoders& decoders_;
    ViewControls& view_;
    int channel_ = -1;
    std::array<int, 33> picon_channel_{};   // 1..32, as DrawPiconMeter takes it
    MeterPeaks peaks_;
};

}  // namespace qvx
