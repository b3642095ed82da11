// The drill's rig: everything of a station's day in one process, on manual clocks. Three
// computers, each a clock and an event loop of its own: the master station, its backup (which
// mirrors the master's EventBase over the redundancy link and takes the automation over when the
// master falls silent) and the equipment room (twelve simulated video servers of eight channels
// each). Each binds loopback addresses of its own (127.128.0.0/10, drawn by the process id), so
// drills running side by side, the tests and a running station never meet.
//
// Time moves in steps: to the next timer deadline of any of the three computers (at most a
// second ahead); the computers with a timer due then run it, and the loops with a datagram to
// read run until none has. Nothing happens between two deadlines while no datagram is in flight,
// so the steps lose nothing, and a run depends on nothing but its seed. A computer is entered
// when it has something to do, as its own loop's wait would wake it: entering a loop counts as
// activity, which wakes a resting scheduler. Every clock is brought up to the step's time before
// anything reaches it (the equipment's by entering it, a station's by letting it rest on to that
// time, nothing of it run), so that a datagram is read at the time it came, not at the time the
// computer last ran, and a station rests between its own timers and datagrams as a real one does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"

namespace platform {
class Desktop;
}

namespace qvx {

class Station;
class EventBaseStore;
class Automation;
class VideoServerSim;
class DrillDevices;
struct DrillSchedule;

// The port every simulated server serves on, on an address of its own.
inline constexpr int kDrillServerPort = 40331;

// The loopback addresses of one drill process: base + n.
struct DrillAddresses {
    std::string base;   // "127.a.b."
    std::string Of(int n) const { return base + std::to_string(n); }
    std::string Master() const { return Of(1); }
    std::string Backup() const { return Of(2); }
    std::string Server(int s) const { return Of(10 + s); }   // servers 1..12
    std::string DeviceServer() const { return Of(3); }
    std::string ProcAmp() const { return Of(4); }
    std::string Converter() const { return Of(5); }
};
DrillAddresses DrillAddressesOfProcess(int attempt);

// A station computer's services: no screen (message boxes take their default answer and are
// counted), and setting the computer's clock sets this computer's manual clock, as the station
// does from its servers' clock.
class DrillServices : public platform::SystemServices {
public:
    DrillServices(std::string program_folder, std::string log_folder, platform::ManualClock& clock);
    platform::MsgAnswer MsgBox(const platform::MessageBoxRequest& box) override;
    using platform::SystemServices::MsgBox;
    platform::ClockSetResult SetSystemClock(const platform::LocalDateTime& local) override;
    int Boxes() const { return boxes_; }
    int ClockSets() const { return clock_sets_; }
    const std::string& LastBox() const { return last_box_; }

private:
    platform::ManualClock& clock_;
    int boxes_ = 0;
    int clock_sets_ = 0;
    std::string last_box_;
};

// One station computer: its clock and loop live as long as the rig; the station on it may be
// destroyed and started again from its files.
class DrillStation {
public:
    DrillStation(int number, std::filesystem::path home, std::string address, const platform::LocalDateTime& start);
    ~DrillStation();

    // Builds the station (QVX.INI and the EventBase must be in its home) and starts it.
    void Start();
    // Ends the station as a power cut would: no shut-down, nothing saved.
    void Destroy();
    // Ends the station as a killed process ends: whatever taking its objects down writes to its
    // home (a buffer flushed, a file closed with its last lines) is put back as it was, for a
    // killed process writes nothing more. The files it touched, by name (put back).
    std::vector<std::string> DestroyAsKilled();
    bool Running() const { return st_ != nullptr; }

    int number() const { return number_; }
    const std::filesystem::path& home() const { return home_; }
    const std::string& address() const { return address_; }
    Station* station() const { return st_.get(); }
    EventBaseStore* store() const { return store_; }
    Automation* automation() const { return automation_; }
    DrillServices& services() { return services_; }
    std::string LogFolder() const { return (home_ / "logs").string(); }
    // How many of the server executor's measured starts the drill has taken.
    size_t taken_starts = 0;
    // The GPI actions the drill has seen started by this run of the station.
    std::set<std::string> gpi_seen;
    int starts_ = 0;   // how many times the station was started

    platform::ManualClock clock;
    platform::EventLoop loop{clock};

private:
    int number_;
    std::filesystem::path home_;
    std::string address_;
    DrillServices services_;
    std::unique_ptr<platform::Desktop> desktop_;
    std::unique_ptr<Station> st_;
    EventBaseStore* store_ = nullptr;
    Automation* automation_ = nullptr;
};

class DrillRig {
public:
    // The folder holds the two stations' homes (master/, backup/); `fps`: the stations' and
    // servers' video standard (25 PAL, 30 NTSC); `preset_drop_frame`: the stations'
    // Preset_Drop_Frame (the drop-frame flag of a preset time code's cue-up).
    DrillRig(std::filesystem::path folder, const platform::LocalDateTime& start, int fps = 25, bool preset_drop_frame = true);
    ~DrillRig();

    // Binds the servers (false when an address of this process is taken: try another attempt).
    bool ServeChannels(const DrillAddresses& addresses, const DrillSchedule& schedule);
    // Sets up the device room (the device server, its decks and router, the processing amplifier
    // and the converter) on the equipment computer (false when an address is taken).
    bool ServeDevices();
    // Writes both homes (QVX.INI, the EventBase file) and starts both stations.
    void StartStations(const DrillSchedule& schedule);

    // Runs every computer to run time `ms` (milliseconds since the rig's start), calling `step`
    // after each step.
    void RunTo(int64_t ms, const std::function<void()>& step);
    int64_t NowMs() const { return now_ms_; }
    int64_t Steps() const { return steps_; }

    DrillStation& master() { return *master_; }
    DrillStation& backup() { return *backup_; }
    VideoServerSim& servers() { return *servers_; }
    DrillDevices& devices() { return *devices_; }
    const DrillAddresses& addresses() const { return addresses_; }
    // Drops what the simulated servers kept of every datagram (they keep all of them).
    void ForgetServerTraffic();
    // Starts a station computer's station again (from its files), its clock brought up to now.
    void StartAgain(DrillStation& s);
    // Steps a station computer's wall clock now, as another program setting it would: only the
    // station's own watch of the wall clock hears of it.
    void StepClock(DrillStation& s, int64_t step_ms);

    struct Computer {
        platform::ManualClock* clock;
        platform::EventLoop* loop;
    };

private:
    // The computers, in the order each round enters them, and one wait over all their loops.
    void ListComputers();
    // The computers whose loop has a ready descriptor or a posted call (a bit a computer).
    uint32_t ComputersWithWork();
    void Enter(const Computer& c);
    // Brings the computers' clocks up to the rig's time before anything reaches them this step.
    void CatchUp();
    void Pump();
    void PumpLoops();
    void SettleLines();
    std::optional<int64_t> DeadlineOf(const Computer& c) const;
    std::string StationIni(const DrillStation& s, const DrillStation& partner) const;

    std::filesystem::path folder_;
    int fps_ = 25;
    bool preset_drop_frame_ = true;
    DrillAddresses addresses_;
    std::vector<int> server_ports_;
    platform::ManualClock equipment_clock_;
    platform::EventLoop equipment_loop_{equipment_clock_};
    // The device room: the device server, its decks and router on pseudo-terminals, the
    // processing amplifier and the converter.
    platform::ManualClock room_clock_;
    platform::EventLoop room_loop_{room_clock_};
    std::unique_ptr<VideoServerSim> servers_;
    std::unique_ptr<DrillDevices> devices_;
    std::unique_ptr<DrillStation> master_, backup_;
    std::vector<Computer> computers_;
    int ready_fd_ = -1;   // polls each computer's loop as one descriptor, tagged with its place
    int64_t steps_ = 0;
    int64_t now_ms_ = 0;   // the rig's time: every computer's clock is here or behind, idle
};

// Whether this build runs under AddressSanitizer (the test build; not scripts/drill --release).
bool DrillUnderSanitizers();
// Live heap bytes (the sanitizer's count under AddressSanitizer, else the C library's).
uint64_t DrillHeapBytes();
// The process's peak resident memory in bytes.
uint64_t DrillPeakResidentBytes();

}  // namespace qvx
