// The QC view in the station: installs the window of the "Quality Control View" kind (frmQC) so
// that toolbar button 0 and a layout restore open the real view, plays the link's QcLamps (the
// view's lamps after each status reply of the QC channel), and keeps what outlives one opening of
// the view: its last place (QCViewLeft, QCViewTop) and each channel's time code as the picon
// watchdog last saw it (PiconLastTimecode). Added once to the station (apps/station_subsystems.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/timecode.h"
#include "panels/panel_knob.h"
#include "panels/panel_link.h"
#include "server_link/id_conversation_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class frmQC;
class Station;

class QcViews : public StationSubsystem, public QcLamps {
public:
    QcViews();
    ~QcViews() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    const PanelLink& server() const { return *server_; }
    Station& station() { return *st_; }

    // The open view, or nothing.
    frmQC* View() const;

    // QcLamps.
    void UpdateQCLamps(int channel) override;

    // The knob state the view's knob shares with the channel panels' (its own without them).
    KnobShared& knob_shared();

    // NextEventCountdown of a channel ("--:--:--:--" without an EventBase or an event).
    std::string NextEventCountdown(int channel) const;
    // SpotInfoFromChannel: the ID information window was opened from a channel (the QC menu's
    // Info), as the channel menu's hand-over holds it.
    void NoteSpotInfoFromChannel();
    // The active device follows the view: the external controller drives the QC channel.
    void SelectActiveChannel(int channel);

    // QCViewLeft, QCViewTop: where the view was when it last closed (twips; 0 before).
    int QCViewLeft = 0;
    int QCViewTop = 0;
    // PiconLastTimecode(0..96).
    std::array<Timecode, 97> PiconLastTimecode{};

private:
    Station* st_ = nullptr;
    std::optional<PanelLink> server_;
    KnobShared own_knob_;
};

}  // namespace qvx
