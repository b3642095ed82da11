// The converters in the station: the command link (on the panel's and the main window's UDP
// sockets), the display stream of the unit on the panel with the changes it raises (Events()),
// the panel frmKV2, the settings dialog frmSetKV2, and the preset recall the automation plays step
// by step. Added once to the station
// (apps/station_subsystems.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "devices/converter/converter_link.h"
#include "devices/converter/converter_roles.h"
#include "devices/converter/converter_stream.h"
#include "device_link/device_events.h"
#include "platform/udp_socket.h"
#include "station/station_subsystem.h"

namespace qvx {

class Kv2KnobPlayer;
class frmKV2;

inline constexpr int kActiveDeviceConverter = 5;

class Converters : public StationSubsystem, public ConverterPresetRecall {
public:
    Converters();
    ~Converters() override;

    // The station's settings: the converters' table the link reads, the panel shows and the
    // settings dialog changes and saves.
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    Station& station() { return *st_; }
    Kv2Link& link() { return *link_; }
    // The display stream of the unit the panel shows, and the changes of what it shows.
    Kv2DisplayStream& display_stream() { return *display_stream_; }
    DeviceEvents& Events() { return events_; }

    // The panel, the external controller: one command to unit 1..16 (the key lock is theirs to test).
    void SendKV2Command(int unit, std::string_view payload);
    // The automation: one step of a preset recall (see Kv2Link::SendKV2PresetStep).
    void SendKV2PresetStep(int unit, int step, int preset) override;

    // The unit shown on the panel; 0 while the panel is not loaded.
    int KV2PanelUnit() const;
    bool KV2PanelOpen() const { return panel_ != nullptr; }
    frmKV2* panel() const { return panel_; }
    const Settings& settings() const { return parts_->settings; }
    Settings& SettingsToChange() { return parts_->settings; }
    void PanelLoaded(frmKV2* panel) { panel_ = panel; }
    void PanelUnloaded(frmKV2* panel) {
        if (panel_ == panel) panel_ = nullptr;
    }

    platform::UdpSocket* panel_socket() { return panel_socket_.get(); }
    platform::UdpSocket* main_socket() { return main_socket_.get(); }

private:
    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
    std::unique_ptr<platform::UdpSocket> panel_socket_;
    std::unique_ptr<platform::UdpSocket> main_socket_;
    std::unique_ptr<Kv2Link> link_;
    DeviceEvents events_;
    std::unique_ptr<Kv2DisplayStream> display_stream_;   // after the events it raises
    frmKV2* panel_ = nullptr;
    // The external controller's keys and wheel while it drives a unit.
    std::unique_ptr<Kv2KnobPlayer> kv2_knob_;
};

}  // namespace qvx
