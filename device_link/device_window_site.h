// What the tape-deck and router windows ask of the device link subsystem that opens them (the VTR
// panels, the overall VTR view, the router take panel and the tape-deck settings dialog): the
// link with the decks' state, the settings, the router lists and the last take, and the few
// commands they send. Played by DeviceLinkSubsystem, which joins the link and those windows; the
// windows see only this, so the link's folder and each device kind's stand on their own.
#pragma once

#include <string>
#include <string_view>

#include "device_link/router_takes.h"

namespace platform {
class UdpSocket;
}

namespace qvx {

class ActiveDevice;
class DeviceLink;
class StationRouterLists;
struct Settings;

class DeviceWindowSite {
public:
    virtual DeviceLink& link() = 0;
    virtual ActiveDevice& active() = 0;
    // SendDeviceServerCommand of the station.
    virtual void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) = 0;
    // A take an operator pressed (the router take panel, the controller's take key): sent like any
    // take; `log_line` goes to the activity log once the router's device server has taken it, and
    // a take it refused or never answered is told to the operator instead.
    virtual void SendOperatorTake(int router, const std::string& take, const std::string& log_line) = 0;
    // SelectActiveDevice of the station.
    virtual void SelectActiveDevice(int kind, int index) = 0;
    // The router take panel's last take, which survives the panel's closing.
    virtual LastRouterTake& last_take() = 0;
    // The settings as the panels and views read them.
    virtual const Settings& settings() const = 0;
    // The router label lists and icons of the router take panel.
    virtual const StationRouterLists& router_lists() const = 0;
    // The socket of network card `card` the decks answer on (nullptr when it is not bound).
    virtual const platform::UdpSocket* CardSocket(int card) const = 0;
    // The frame counting of the station's servers (the server link's configuration): the VTR
    // panels' time-code arithmetic.
    virtual bool StationVideoPal() const = 0;
    // The VTR settings dialog changes the settings and saves them.
    virtual Settings& SettingsToChange() = 0;

protected:
    ~DeviceWindowSite() = default;
};

}  // namespace qvx
