// The drill's device room, on the equipment computer's loop: the device server (brindle, in this
// process) with four tape decks on COM 1..4 and a serial router on COM 5, each a simulator on a
// pseudo-terminal reached through a fixed link in the room's folder (so that a line closed and
// opened again, or the device server started again, finds its device where it was), and the
// processing amplifier and the converter on loopback addresses of their own.
//
// What the devices saw is the drill's word on the stations' device actions: a deck its Record or
// Play blocks, the router its takes, the processing amplifier its parameter steps, the converter
// its key steps. The blocks of one start come close together (a deck's three a second apart, the
// processing amplifier's seventeen a tenth of a second apart), so a run of them makes one start,
// and a run of twice the blocks one start makes two starts (the master and its backup together).
//
// A pseudo-terminal hands bytes over in the kernel's own time: after the loops have run, the room
// waits (in real time, briefly) until every byte written to a line has reached its reader, so the
// steps on the manual clock lose nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"

namespace platform {
class Desktop;
}
namespace brindle {
class DeviceServer;
}

namespace qvx {

class TapeDeckSim;
class RouterSim;
class ProcAmpSim;
class ConverterSim;
class PtyLine;

// What one device saw of the start actions since the last look: one entry a run of blocks.
struct DeviceSighting {
    int key = 0;              // kDrillDeckKey + d, kDrillRouterKey, ...
    int64_t at_ms = 0;        // the equipment clock's run time of the run's first block
    int blocks = 0;           // blocks of the run
    int starts = 1;           // the starts they make
    // What the device was told: a deck's "Record" or "Play", the router's take (DrillTakeText),
    // the processing amplifier's settings (DrillProcSettingText), the converter's recall
    // (DrillRecallText); two things told in one run are joined by " and ".
    std::string what;
};

class DrillDevices {
public:
    // The room's folder holds the device server's home and the lines' links.
    DrillDevices(platform::EventLoop& loop, std::filesystem::path folder);
    ~DrillDevices();

    // Serves the processing amplifier and the converter on addresses of their own and starts the
    // device server's station service on `brindle_address`:`brindle_port` for `stations` (their
    // addresses). False when an address is taken.
    bool Start(const std::string& brindle_address, int brindle_port, const std::string& proc_address,
               const std::string& converter_address, std::vector<std::string> stations);

    // The device server stopped (as its program ended) and started again.
    void StopDeviceServer();
    void StartDeviceServer();
    bool DeviceServerRunning() const { return server_ != nullptr; }
    // Deck d's line closed (the deck gone) and opened again (a deck on a new line at the link).
    void CloseDeckLine(int d);
    void OpenDeckLine(int d);
    // The router reads but answers nothing.
    void SilenceRouter(bool on);

    // Whether every byte written to a line since it last settled has reached its reader, both
    // ways; TakeLinesAsSettled takes the lines' counts as they stand (a new line or device
    // server, or a line that lost bytes as it closed).
    bool LinesSettled() const;
    void TakeLinesAsSettled();

    // The runs of start blocks each device saw, up to run time `now_ms` (a run still going on,
    // its last block less than a run's gap ago, waits for the next look); what the devices kept
    // is dropped.
    std::vector<DeviceSighting> Look(int64_t now_ms, bool all = false);

    int ConnectsOfDeviceServer() const { return starts_; }
    // What the device server reported since the last call (its start-up failures).
    std::vector<std::string> TakeWhatWasSaid() {
        std::vector<std::string> v;
        v.swap(said_);
        return v;
    }

private:
    struct Run {
        int64_t first_ms = -1, last_ms = -1;
        int blocks = 0;
        std::set<std::string> what;
        int knob_steps = 0;   // a converter's knob, turned by a preset recall
    };
    void Note(int key, int64_t at_ms, int blocks, const std::string& what = "");
    void Close(int key, Run& r);
    std::string Settings() const;
    // Bytes in flight on a line, each way; `look`: the port reads what the line brought first.
    std::pair<int64_t, int64_t> Counts(int com, PtyLine& line, bool look) const;
    std::vector<std::pair<int, PtyLine*>> Lines() const;

    platform::EventLoop& loop_;
    std::filesystem::path folder_;
    std::string brindle_address_;
    std::vector<std::string> stations_;   // the stations the device server obeys
    int brindle_port_ = 0;
    platform::TestServices services_;
    std::unique_ptr<platform::Desktop> desktop_;
    std::unique_ptr<brindle::DeviceServer> server_;
    std::vector<std::unique_ptr<TapeDeckSim>> decks_;   // [0] deck 1
    std::unique_ptr<RouterSim> router_;
    std::unique_ptr<ProcAmpSim> proc_;
    std::unique_ptr<ConverterSim> converter_;
    size_t router_seen_ = 0;
    std::vector<std::pair<int, Run>> runs_;   // by key, the run going on
    std::vector<DeviceSighting> done_;
    std::map<int, std::pair<int64_t, int64_t>> settled_;   // by COM port
    int starts_ = 0;
    std::vector<std::string> said_;
};

// The blocks one start of a device's action puts before the device.
int DrillBlocksOfOneStart(int key);

}  // namespace qvx
