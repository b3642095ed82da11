// The QC view in the station: installs the window of the "Quality Control View" kind (frmQC) so
// that toolbar button 0 and a layout restore open the real view, and keeps what outlives one
// opening of the view: its last place (QCViewLeft, QCViewTop) and, for the picon watchdog, each
// channel's time code as it last saw it (PiconLastTimecode) and how many of its ticks in a row
// that time code stood still. Added once to the station (apps/station_subsystems.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/timecode.h"
#include "panels/panel_knob.h"
#include "panels/panel_link.h"
#include "server_link/id_conversations.h"
#include "station/station_subsystem.h"

namespace qvx {

class frmQC;
class Station;

class QcViews : public StationSubsystem, public LoadAnswers {
public:
    QcViews();
    ~QcViews() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    const PanelLink& server() const { return *server_; }
    Station& station() { return *st_; }

    // The open view, or nothing.
    frmQC* View() const;

    // The knob state the view's knob shares with the channel panels' (its own without them).
    KnobShared& knob_shared();

    // NextEventCountdown of a channel ("--:--:--:--" without an EventBase or an event).
    std::string NextEventCountdown(int channel) const;
    // SpotInfoFromChannel: the ID information window was opened from a channel (the QC menu's
    // Info), as the channel menu's hand-over holds it.
    void NoteSpotInfoFromChannel();
    // The active device follows the view: the external controller drives the QC channel.
    void SelectActiveChannel(int channel);

    // LoadAnswers: the server's answers to the loads the operator asked for reach the open view,
    // where a clip dropped on play waits for them.
    void LoadAnswered(int channel, const std::string& id) override;
    void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) override;

    // QCViewLeft, QCViewTop: where the view was when it last closed (twips; 0 before).
    int QCViewLeft = 0;
    int QCViewTop = 0;
    // PiconLastTimecode(0..96).
    std::array<Timecode, 97> PiconLastTimecode{};
    // The frozen time-code count of channel 0..96: the watchdog's ticks in a row in which the
    // channel played or recorded and its time code stood still. Counted again from 0 once the
    // channel has fallen silent, as the link then forgets what the channel reported.
    std::array<int16_t, 97> PiconFrozenCount{};

private:
    Station* st_ = nullptr;
    std::optional<PanelLink> server_;
    KnobShared own_knob_;
};

}  // namespace qvx
