// The device link in the station: the link on the station's wsDS sockets (pumped by the
// station's 1 ms send pump), the tape decks' status and time, router takes from the label lists
// with the router take panel's last take, and the active device with its test-centre take.
// Added once to the station (apps/station_subsystems.cpp), after the processing amplifiers and
// converters, whose panels it takes the active-device calls of.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devices/active_device.h"
#include "devices/device_link.h"
#include "devices/router_takes.h"
#include "server_link/link_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class VtrPanels;

// What the windows that show decks hand to the link (the VTR panels and digitizing views).
struct DeviceWindowHooks {
    std::function<void(int slot, int vtr)> paint_vtr_panel;
    std::function<void(int slot, const std::string& timecode)> vtr_panel_time;
    std::function<void(int slot, const std::string& timecode)> digitize_view_time;
    // A deck stopped answering (false) or answers again (true); its time code is empty meanwhile.
    std::function<void(int vtr, bool responding)> vtr_responding;
    // A command that never reached its device, for the window an operator waits in.
    std::function<void(int card, const DeviceServerQueueEntry& message, LostReason why)> message_lost;
    // The VTR settings were saved: every VTR panel shows the new labels and key locks
    // (VTRViewSettingsChanged of every slot).
    std::function<void()> vtr_settings_saved;
};

class DeviceLinkSubsystem : public StationSubsystem, public DeviceLinkPumping {
public:
    DeviceLinkSubsystem();
    ~DeviceLinkSubsystem() override;

    void Attach(Station& st) override;
    // The station's send pump: the device link's pump form per card, and whether it holds work.
    void PumpCard(int card) override;
    bool NeedsPump() const override;

    DeviceLink& link() { return *link_; }
    ActiveDevice& active() { return *active_; }
    DeviceWindowHooks& window_hooks() { return window_hooks_; }

    // SendDeviceServerCommand of the station.
    void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag);
    // SelectActiveDevice of the station.
    void SelectActiveDevice(int kind, int index);
    // A take of router `router` from source record `source` to destination record `destination`
    // of its label lists (levels from the source); false when a record is not in the lists.
    bool TakeFromLists(int router, int source, int destination);

    LastRouterTake& last_take() { return last_take_; }
    // The tape-deck panels (frmVTR) and what they share.
    VtrPanels& vtr_panels() { return *vtr_panels_; }

private:
    Station* st_ = nullptr;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<ActiveDevice> active_;
    DeviceWindowHooks window_hooks_;
    LastRouterTake last_take_;
    std::unique_ptr<VtrPanels> vtr_panels_;   // after the hooks it sets: destroyed first
};

}  // namespace qvx
