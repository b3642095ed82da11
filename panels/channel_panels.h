// The channel panels in the station: installs the window of the "Server View" kind (frmSRV) so
// that the menu entry, the toolbar button and a layout restore open real panels in the twelve
// slots, and gives the panels what they read of their neighbours (the EventBase's next-event
// countdowns, the scheduler's next event, the active device) and the soft menu all panels share
// (its page table is the station's). Added once to the station (apps/station_subsystems.cpp).
#pragma once

#include <memory>
#include <string>

#include "panels/panel_knob.h"
#include "station/station_subsystem.h"

namespace qvx {

class ChannelMenu;
class SubClipRequests;
class frmSRV;

class ChannelPanels : public StationSubsystem {
public:
    ChannelPanels();
    ~ChannelPanels() override;
    void Attach(Station& st) override;

    // The soft menu of every panel.
    ChannelMenu& menu() { return *menu_; }

    Station& station() { return *st_; }
    // The open panel of a slot 1..12, or nothing.
    frmSRV* Panel(int slot) const;

    // NextEventCountdown of a channel: "--:--:--:--" while nothing is scheduled on it (or the
    // EventBase store is not part of the station).
    std::string NextEventCountdown(int channel) const;
    // ChannelNextEvent of a channel: the scheduler's text of its next event, "" without one.
    std::string ChannelNextEvent(int channel) const;
    // SelectActiveDevice(1, channel): the external controller and the test-centre routing follow
    // the panel.
    void SelectActiveChannel(int channel);

    // The knob state all panels' knobs share.
    KnobShared& knob_shared() { return knob_shared_; }
    // The station's sub-clip requests, answered one at a time.
    SubClipRequests& sub_clips() { return *sub_clips_; }

private:
    Station* st_ = nullptr;
    KnobShared knob_shared_;
    std::unique_ptr<ChannelMenu> menu_;
    std::unique_ptr<SubClipRequests> sub_clips_;
};

}  // namespace qvx
