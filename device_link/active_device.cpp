/*
 * Carries a change of active device to the external controller and to the test-centre monitor.
 * SelectActiveDevice first sends the display line, then records the driven kind and device, and
 * last sends a router take if one is due. The two texts come from functions that only read the
 * settings, so they can be worked out without a site.
 */
#include "device_link/active_device.h"

#include "core/settings.h"
#include "core/station_limits.h"
#include "core/text_utils.h"
#include "device_link/router_takes.h"
#include "text/code_page.h"

namespace qvx {

namespace {

struct Source {
    int router = 0;
    int input = 0;
    std::string name;
};

bool InRange(int index, int first, int last) { return index >= first && index <= last; }

// Channels count from 0, the other kinds from 1. The known flag separates two empty results: an
// unknown kind clears it, while an index out of range leaves it true and so shows as a blank
// label.
std::string DeviceLabel(const Settings& s, int kind, int index, bool& known) {
    known = true;
    switch (kind) {
    case kActiveDeviceChannel:
        if (InRange(index, 0, kServerChannelCount - 1)) return s.channels.ChannelLabel[index];
        break;
    case kActiveDeviceVtr:
        if (InRange(index, 1, kVtrCount)) return s.vtrs.VTRLabel[index];
        break;
    case kActiveDeviceRouter:
        if (InRange(index, 1, kRouterCount)) return s.routers.RTRLabel[index];
        break;
    case kActiveDeviceProcAmpKind:
        if (InRange(index, 1, kProcUnitCount)) return s.procs.ProcLabel[index];
        break;
    case kActiveDeviceConverterKind:
        if (InRange(index, 1, kKv2UnitCount)) return s.kv2s.KV2Label[index];
        break;
    default:
        known = false;
    }
    return "";
}

}  // namespace

std::string ActiveDeviceDisplayLine(const Settings& settings, int kind, int index) {
    bool known = false;
    // The controller shows single bytes of the Windows code page: the label is converted before
    // it is cut, never cut inside a character.
    std::string label = Utf8ToWindows1252(DeviceLabel(settings, kind, index, known));
    if (!known) return "";
    // Pads as well as cuts: a label of 5 bytes gains 11 blanks, one of 20 loses its last 4.
    label.resize(16, ' ');
    // The explicit length keeps the zero byte; from the literal alone the string would end after
    // A0.
    return std::string("\xA0\x00", 2) + label;
}

std::string TestCenterTake(const Settings& settings, int kind, int index) {
    const TestCenterSettings& tc = settings.testCenter;
    if (!tc.TestCenterAutoEnabled) return "";
    const int router = tc.TestCenterRouter;
    Source src;
    bool found = false;
    // The first source on the test-centre router wins. With that router 2, an Sdi source on router
    // 1 input 5 and a Cmp source on router 2 input 9, the first call is passed over and the second
    // gives input 9.
    auto take = [&](int r, int input, const std::string& name) {
        if (found || r != router) return;
        src = Source{r, input, name};
        found = true;
    };
    switch (kind) {
    case kActiveDeviceChannel:
        if (!InRange(index, 0, kServerChannelCount - 1)) return "";
        take(settings.channels.ChannelSourceRouter[index], settings.channels.ChannelSourceInput[index],
             settings.channels.ChannelSourceName[index]);
        break;
    case kActiveDeviceVtr:
        if (!InRange(index, 1, kVtrCount)) return "";
        take(settings.vtrs.VTRSourceRouter[index], settings.vtrs.VTRSourceInput[index],
             settings.vtrs.VTRSourceName[index]);
        break;
    case kActiveDeviceProcAmpKind:
        if (!InRange(index, 1, kProcUnitCount)) return "";
        take(settings.procs.ProcSdiSourceRouter[index], settings.procs.ProcSdiSourceInput[index],
             settings.procs.ProcSdiSourceName[index]);
        take(settings.procs.ProcCmpSourceRouter[index], settings.procs.ProcCmpSourceInput[index],
             settings.procs.ProcCmpSourceName[index]);
        break;
    case kActiveDeviceConverterKind:
        if (!InRange(index, 1, kKv2UnitCount)) return "";
        take(settings.kv2s.KV2SdiSourceRouter[index], settings.kv2s.KV2SdiSourceInput[index],
             settings.kv2s.KV2SdiSourceName[index]);
        take(settings.kv2s.KV2CmpSourceRouter[index], settings.kv2s.KV2CmpSourceInput[index],
             settings.kv2s.KV2CmpSourceName[index]);
        break;
    default:
        return "";
    }
    if (!found) return "";
    // The labels go out one byte a character, as the device server counts the take's 34 places:
    // converted before they are cut, never cut inside a character: the same bytes a take from the
    // router label lists sends for the same names.
    return BuildRouterTakeText("11111111", src.input, tc.TestCenterOutput, Utf8ToWindows1252(src.name),
                               Utf8ToWindows1252(tc.TestCenterOutputName));
}

void ActiveDevice::SelectActiveDevice(int kind, int index) {
    SearchKnobState* controller = site_.SearchKnobController();
    // Relies on the kind constants running from 1 to 5 without a gap.
    if (kind >= kActiveDeviceChannel && kind <= kActiveDeviceConverterKind) {
        const std::string line = ActiveDeviceDisplayLine(settings_, kind, index);
        site_.UpdateSearchKnobDisplay(line);
        if (controller) {
            controller->DeviceKind = static_cast<int16_t>(kind);
            controller->Device = static_cast<int16_t>(index);
        }
    }
    // Runs for an unknown kind too, and after the display call, so a line stored here during that
    // call is emptied as well.
    if (controller) controller->LastDisplay.clear();
    const std::string take = TestCenterTake(settings_, kind, index);
    // Does not depend on the controller: a station without one still gets its take.
    if (!take.empty()) site_.SendRouterTake(settings_.testCenter.TestCenterRouter, take);
}

}  // namespace qvx
