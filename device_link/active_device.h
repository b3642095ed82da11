// The device the operator works with now: every device window calls SelectActiveDevice when it
// becomes active or changes its device. The external controller's display gets the device's
// label and drives that device from then on; with automatic test-centre routing on, the
// test-centre monitor output is switched to the device's source by a router take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx {

struct Settings;

inline constexpr int kActiveDeviceChannel = 1;
inline constexpr int kActiveDeviceVtr = 2;
inline constexpr int kActiveDeviceRouter = 3;
inline constexpr int kActiveDeviceProcAmpKind = 4;
inline constexpr int kActiveDeviceConverterKind = 5;

// The external controller's device state (SearchKnobDeviceKind, SearchKnobDevice,
// SearchKnobLastDisplay, ...). The controller owns them (SearchKnobControl); the active device
// writes the driven kind and device through ActiveDeviceSite::SearchKnobController.
struct SearchKnobState {
    int16_t DeviceKind = 0;    // 0 none, 1 channel, 2 VTR, 3 router, 4 processing amplifier, 5 converter
    int16_t Device = 0;
    std::string LastDisplay;   // emptied so that the controller's next refresh goes out
    int16_t JogPosition = 0;                 // SearchKnobJogPosition: 0 at start, then 1..80
    int16_t LastKey = 0;                     // SearchKnobLastKey: the last key index handled
    bool ServerTimecodeMode = false;         // SearchKnobServerTimecodeMode: show the channel's time code
    bool VtrTimecodeMode = false;            // SearchKnobVtrTimecodeMode: show the deck's time code
    // SearchKnobWheelSkip: the processing-amplifier and converter knobs take every other jog
    // message; true drops the next one (one alternation for both kinds).
    bool ProcWheelSkip = false;
};

// The test-centre take of a device, or "" when none is due: routing off, a router (or an unknown
// kind), or the device's source on another router than the test-centre router.
std::string TestCenterTake(const Settings& settings, int kind, int index);
// The controller display line of a device: A0 00 and its label over 16 blanks; "" for an unknown
// kind.
std::string ActiveDeviceDisplayLine(const Settings& settings, int kind, int index);

// What the active device asks of the station. Played by the device link subsystem.
class ActiveDeviceSite {
public:
    // UpdateSearchKnobDisplay of the external controller (it drops the line while switched off).
    virtual void UpdateSearchKnobDisplay(const std::string& /*line*/) {}
    // The external controller's state, or nullptr in a station without the controller.
    virtual SearchKnobState* SearchKnobController() { return nullptr; }
    // SendDeviceServerCommand(2, router, take, 0).
    virtual void SendRouterTake(int router, const std::string& take) = 0;

protected:
    ~ActiveDeviceSite() = default;
};

class ActiveDevice {
public:
    ActiveDevice(const Settings& settings, ActiveDeviceSite& site) : settings_(settings), site_(site) {}

    // SelectActiveDevice(kind, index).
    void SelectActiveDevice(int kind, int index);

private:
    const Settings& settings_;
    ActiveDeviceSite& site_;
};

}  // namespace qvx
