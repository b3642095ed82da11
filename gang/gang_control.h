// Gang control in the station: holds the gang data (GangState, gang_state.h) for the whole run,
// installs the gang window (frmGang) so that the View menu, the layout restore and the channel
// panels' soft menu open it, and restarts the window's record watch when the automation's gang
// alert is closed. Added once to the station (apps/station_subsystems.cpp).
#pragma once

#include <memory>
#include <optional>

#include "channel_views/channel_menu_roles.h"
#include "gang/gang_state.h"
#include "panels/panel_link.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class frmGang;
class ServerReports;

class frmGangAdd;

class GangControl : public StationSubsystem, public GangWindow, public GangIdDialogHooks, public GangRecordWatch {
public:
    GangControl();
    ~GangControl() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    // GangWindow: shows the single gang window, loading it when needed.
    void ShowGangWindow() override;

    GangState& state() { return state_; }
    // Makes a channel 1..96 a player, a recorder or no member (kGangNone); the open gang window
    // shows the change at once.
    void SetMembership(int channel, uint8_t membership);
    const PanelLink& server() const { return *server_; }
    // The link's reports: GangStartPending and the server-clock request of the timed start.
    ServerReports& reports();
    Station& station() { return *st_; }

    // Opens the gang ID dialog (Add ID(s)) at (100, 100).
    void ShowGangIdDialog();
    // The gang ID dialog, while it is open.
    frmGangAdd* GangIdDialog() const;
    // GangIdDialogHooks: the record follow-up's progress and completion.
    void StartGangAddProgress() override;
    void EndGangAddProgress() override;
    void UnloadGangAdd() override;
    // GangRecordWatch: the open gang window's record watch starts again, if it runs.
    void RestartGangRecordWatch() override;

    // The open gang window, or nothing.
    frmGang* Window() const;

private:
    Station* st_ = nullptr;
    std::optional<PanelLink> server_;
    GangState state_;
    std::unique_ptr<frmGangAdd> add_;
};

}  // namespace qvx
