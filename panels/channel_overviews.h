// The station's overview windows of its server channels: the Overall Server View (all 96 channels
// in one grid, overall_server_view.h) and the two Remaining Space views (the record time left on
// one channel's server, and its disk figures at two bit rates; remaining_space_views.h). Installs
// their windows so that the View menu and a layout restore open real views, and holds what the
// views share: the channel both remaining-space views show (RemainingSpaceChannel). Added once to
// the station (apps/station_subsystems.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <optional>

#include "station/dialog_windows.h"
#include "station/station_subsystem.h"
#include "panels/panel_link.h"

namespace qvx {

class frmHDSpace;
class frmHDSpace2;
class frmOASRV;

class ChannelOverviews : public StationSubsystem, public SettingsListener {
public:
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;
    // The server link, its decoders and the ID conversations, for the windows.
    const PanelLink& server() const { return *server_; }
    Station& station() { return *st_; }

    // The open views, or nothing.
    frmOASRV* OverallView() const;
    frmHDSpace* RemainingTimeView() const;
    frmHDSpace2* DiskSpaceView() const;
    // OverallServerViewOpen, RemainingSpaceViewOpen(0) and (1).
    bool OverallServerViewOpen() const;
    bool RemainingSpaceViewOpen(int element) const;

    // RemainingSpaceChannel: the channel 1..96 both remaining-space views show; 0 until a view
    // first opens (which makes it 1). It outlives the views, so a view reopens on the last channel.
    int RemainingSpaceChannel() const { return remaining_space_channel_; }
    // A view's up-down chose a channel: the other open view follows it, so that neither view shows
    // one channel's name over another channel's figures.
    void ChooseRemainingSpaceChannel(int channel, const void* chooser);
    // A view that opens: RemainingSpaceChannel becomes 1 when it is still 0.
    int OpeningRemainingSpaceView();

    // NextEventCountdown of a channel: "--:--:--:--" while nothing is scheduled on it (or the
    // station has no EventBase).
    std::string NextEventCountdown(int channel) const;

    // SettingsListener: the server settings were committed: the open views name their channels
    // by the new labels at once (the grid's first column, the remaining-space views' channel).
    void ChannelLabelsChanged() override;

private:
    Station* st_ = nullptr;
    std::optional<PanelLink> server_;
    int16_t remaining_space_channel_ = 0;
};

}  // namespace qvx
