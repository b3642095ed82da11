// The external controller in the station: its poll and display on the station's controller port
// (SearchKnobController), the shared state the device kinds' routines read and change
// (SearchKnobControl), the start-up's and the general settings dialog's role (SearchKnob), and
// the key assignment dialog frmSetJLC. Added once to the station (apps/station_subsystems.cpp).
// A key or a wheel movement goes to the routines of the driven kind (device_link/
// controller_roles.h), found on the station's roles when it arrives; a kind nobody plays does
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "devices/controller/search_knob.h"
#include "device_link/controller_roles.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class ExternalController : public StationSubsystem,
                           public SearchKnob,
                           public SearchKnobControl,
                           private SearchKnobSite {
public:
    ExternalController();
    ~ExternalController() override;

    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    // SearchKnob: the poll once the port is open, the release, and a display line.
    void StartControllerPoll() override;
    void ReleaseSearchKnob() override;
    void UpdateSearchKnobDisplay(const std::string& line) override;
    // SearchKnobControl.
    SearchKnobState& Controller() override { return controller_->state(); }

    SearchKnobController& controller() { return *controller_; }

private:
    std::string ChannelLabel(int channel) const override;
    std::string ChannelTimecodeText(int channel) const override;
    std::string VtrLabel(int vtr) const override;
    std::string VtrTimecodeText(int vtr) const override;
    std::string ProcLabel(int unit) const override;
    void RunKey(int kind, int device, int key_index) override;
    void RunWheel(int kind, int device, bool jog, int value) override;
    SearchKnobRoutines* Routines(int kind) const;

    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
    std::unique_ptr<SearchKnobController> controller_;
};

}  // namespace qvx
