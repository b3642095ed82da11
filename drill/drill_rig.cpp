#include "drill/drill_rig.h"

#include <malloc.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>


#include "automation/automation.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_subsystem.h"
#include "drill/drill_devices.h"
#include "drill/drill_files.h"
#include "drill/drill_schedule.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms.h"
#include "station/station.h"
#include "tools/video_server_sim.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVX_DRILL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVX_DRILL_ASAN 1
#endif
#ifdef QVX_DRILL_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace qvx {

namespace {

// The device server's station service, on the device room's own address.
constexpr int kDeviceServerPort = 40891;
// The longest step: the drill looks at the stations at least this often.
constexpr int64_t kLongestStepMs = 1000;
constexpr int kPumpRounds = 16;
// The span of the device server's ticks run together.
constexpr int64_t kRoomBatchMs = 10;

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace

DrillAddresses DrillAddressesOfProcess(int attempt) {
    const unsigned key = (static_cast<unsigned>(::getpid()) + static_cast<unsigned>(attempt) * 7919u) % 16384u;
    return DrillAddresses{"127." + std::to_string(128 + key / 256) + "." + std::to_string(key % 256) + "."};
}

bool DrillUnderSanitizers() {
#ifdef QVX_DRILL_ASAN
    return true;
#else
    return false;
#endif
}

uint64_t DrillHeapBytes() {
#ifdef QVX_DRILL_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

uint64_t DrillPeakResidentBytes() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<uint64_t>(u.ru_maxrss) * 1024u;
}

// --- Services ------------------------------------------------------------------------------------

DrillServices::DrillServices(std::string program_folder, std::string log_folder, platform::ManualClock& clock)
    : SystemServices(std::move(program_folder), std::move(log_folder), [](const std::string&) {}), clock_(clock) {}

platform::MsgAnswer DrillServices::MsgBox(const platform::MessageBoxRequest& box) {
    ++boxes_;
    last_box_ = box.text;
    return box.DefaultAnswer();
}

platform::ClockSetResult DrillServices::SetSystemClock(const platform::LocalDateTime& local) {
    ++clock_sets_;
    clock_.SetLocal(local);
    return platform::ClockSetResult::Set;
}

// --- A station computer --------------------------------------------------------------------------

DrillStation::DrillStation(int number, std::filesystem::path home, std::string address,
                           const platform::LocalDateTime& start)
    : clock(start), number_(number), home_(std::move(home)), address_(std::move(address)),
      services_(home_.string(), (home_ / "logs").string(), clock) {}

DrillStation::~DrillStation() { Destroy(); }

void DrillStation::Start() {
    desktop_ = std::make_unique<platform::Desktop>();
    StationOptions options;
    options.hash_cost = PasswordHashCost::Minimum();
    // The redundancy link on its own ports (1890, 1891) of the station's own address, as between
    // two computers; the rest on any free port (the device link's 891 needs a privilege).
    options.ports = StationPorts{0, 0, 1890, 1891, 0};
    st_ = std::make_unique<Station>(loop, services_, *desktop_, home_.string(), options);
    // In the running program's order.
    st_->AddSubsystem(std::make_unique<ProcAmps>());
    store_ = &st_->AddSubsystem(std::make_unique<EventBaseStore>());
    automation_ = &st_->AddSubsystem(std::make_unique<Automation>());
    st_->AddSubsystem(std::make_unique<Converters>());
    st_->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
    st_->Start();
    taken_starts = 0;
    gpi_seen.clear();
    ++starts_;
}

void DrillStation::Destroy() {
    st_.reset();
    desktop_.reset();
    store_ = nullptr;
    automation_ = nullptr;
}

namespace {

// Every file under `folder` with its bytes, by its path under the folder.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        files[std::filesystem::relative(it->path(), folder).string()] = ReadAll(it->path());
    }
    return files;
}

}  // namespace

std::vector<std::string> DrillStation::DestroyAsKilled() {
    const std::map<std::string, std::string> before = FilesUnder(home_);
    Destroy();
    const std::map<std::string, std::string> after = FilesUnder(home_);
    std::vector<std::string> touched;
    for (const auto& [name, bytes] : after) {
        const auto it = before.find(name);
        if (it != before.end() && it->second == bytes) continue;
        touched.push_back(name);
        if (it == before.end()) {
            std::filesystem::remove(home_ / name);
        } else {
            WriteFile(home_ / name, it->second);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (after.contains(name)) continue;
        touched.push_back(name);
        WriteFile(home_ / name, bytes);
    }
    return touched;
}

// --- The rig -------------------------------------------------------------------------------------

DrillRig::DrillRig(std::filesystem::path folder, const platform::LocalDateTime& start, int fps, bool preset_drop_frame)
    : folder_(std::move(folder)), fps_(fps), preset_drop_frame_(preset_drop_frame), equipment_clock_(start), room_clock_(start) {
    ready_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    ListComputers();
}

DrillRig::~DrillRig() {
    if (ready_fd_ >= 0) ::close(ready_fd_);
    master_.reset();
    backup_.reset();
    devices_.reset();
    servers_.reset();
}

bool DrillRig::ServeDevices() {
    devices_ = std::make_unique<DrillDevices>(room_loop_, folder_ / "devices");
    if (!devices_->Start(addresses_.DeviceServer(), kDeviceServerPort, addresses_.ProcAmp(), addresses_.Converter(),
                         {addresses_.Master(), addresses_.Backup()})) {
        devices_.reset();
        return false;
    }
    ListComputers();
    Pump();
    return true;
}

bool DrillRig::ServeChannels(const DrillAddresses& addresses, const DrillSchedule& schedule) {
    addresses_ = addresses;
    SimOptions options;
    options.pal = fps_ == kDrillPalFps;
    // The long-ID domain's servers take IDs longer than 32 characters' worth of room: the station
    // reads them as taking 32, the timed start with them.
    SimCatalogue& long_ids = options.domains[kDrillLongIdDomain];
    long_ids.max_id_length = 40;
    int server_ids = 0;
    for (const auto& [id, seconds] : schedule.clips) {
        SimClip clip;
        clip.duration_frames = static_cast<int64_t>(seconds) * fps_;
        clip.som_frames = 10LL * 3600 * fps_;
        if (id.size() > 8) {
            // A server of the long-ID domain keeps its clips under ClipID8s of its own.
            char id8[16];
            std::snprintf(id8, sizeof id8, "L%07d", ++server_ids);
            clip.long_id = id;
            long_ids.AddClip(id8, clip);
            continue;
        }
        std::string id8 = id;
        id8.resize(8, '\0');
        options.AddClip(id8, clip);
    }
    options.added.clear();
    long_ids.added.clear();
    servers_ = std::make_unique<VideoServerSim>(equipment_loop_, options);
    for (int ch = 1; ch <= kDrillChannels; ++ch) {
        const int server = (ch - 1) / kDrillCodecsPerServer + 1;
        const int codec = (ch - 1) % kDrillCodecsPerServer + 1;
        const int domain = DrillLongIdChannel(ch) ? kDrillLongIdDomain : 1;
        if (!servers_->AddChannel({ch, addresses.Server(server), kDrillServerPort, codec, domain}).ok()) {
            servers_.reset();
            return false;
        }
    }
    return true;
}

std::string DrillRig::StationIni(const DrillStation& s, const DrillStation& partner) const {
    const bool master = s.number() == 1;
    std::string q = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=" + s.address() + "\r\n";
    q += "[General_Settings]\r\nVideo_Standard=" + std::string(fps_ == kDrillPalFps ? "PAL" : "NTSC") + "\r\nEventBase_Trace=1\r\nEventBase_Auto_Load=1\r\nProtect_Append=" +
         std::string(kDrillProtectAppend) + "\r\nPreset_Drop_Frame=" + (preset_drop_frame_ ? "1" : "0") + "\r\n";
    q += "EventBase_Redundancy=1\r\nEventBase_Master=" + std::string(master ? "1" : "0") + "\r\n";
    q += "EventBase_Master_IP_1=" + partner.address() + "\r\n";
    q += "[EventBase]\r\nLast_File=" + (s.home() / "drill.ebf").string() + "\r\n";
    q += "[SV 0]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    for (int ch = 1; ch <= kDrillChannels; ++ch) {
        const int server = (ch - 1) / kDrillCodecsPerServer + 1;
        const int codec = (ch - 1) % kDrillCodecsPerServer + 1;
        q += "[SV " + std::to_string(ch) + "]\r\nSV_IP_Address=" + addresses_.Server(server) +
             "\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(kDrillServerPort) + "\r\nSV_Channel=" +
             std::to_string(codec) + "\r\nSV_Domain=" + std::to_string(DrillLongIdChannel(ch) ? kDrillLongIdDomain : 1) + "\r\nSV_Label=SV-" + std::to_string(ch) + "\r\n";
        if (ch >= kDrillFirstProtected && ch < kDrillFirstProtected + kDrillProtectOffset) {
            q += "SV_Protect_Server=" + std::to_string(ch + kDrillProtectOffset) +
                 "\r\nSV_Protect_Record=" + std::to_string(kDrillProtectRecord) +
                 "\r\nSV_Protect_Play=" + std::to_string(kDrillProtectPlay) + "\r\n";
        }
    }
    // The device server's decks 1..4 and router 1, the processing amplifier and the converter.
    for (int d = 1; d <= kDrillDecks; ++d) {
        q += "[VTR " + std::to_string(d) + "]\r\nVTR_Label=Deck " + std::to_string(d) + "\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=" +
             addresses_.DeviceServer() + "\r\nVTR_Port=" + std::to_string(kDeviceServerPort) + "\r\nVTR_Number=" +
             std::to_string(d) + "\r\n";
    }
    q += "[RTR 1]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=" + addresses_.DeviceServer() +
         "\r\nRTR_Port=" + std::to_string(kDeviceServerPort) + "\r\nRTR_Number=1\r\n";
    q += "[PROC 1]\r\nPROC_Label=Ingest 1\r\nPROC_IP_Address=" + addresses_.ProcAmp() + "\r\nPROC_Port=4750\r\n";
    q += "[KV2 1]\r\nKV2_Label=Conv 1\r\nKV2_IP_Address=" + addresses_.Converter() +
         "\r\nKV2_DCN_Number=4B562002\r\nKV2_Type=1\r\nKV2_Preset_Unity=2\r\n";
    return q;
}

void DrillRig::StartStations(const DrillSchedule& schedule) {
    const platform::LocalDateTime start = equipment_clock_.LocalNow();
    master_ = std::make_unique<DrillStation>(1, folder_ / "master", addresses_.Master(), start);
    backup_ = std::make_unique<DrillStation>(2, folder_ / "backup", addresses_.Backup(), start);
    // The EventBase as the editor left it saved: the master's file, and the backup's copy of it.
    EventTable table;
    for (const PlannedEvent& p : schedule.events) table.Store(p.record);
    for (DrillStation* s : {master_.get(), backup_.get()}) {
        DrillStation& partner = s == master_.get() ? *backup_ : *master_;
        WriteFile(s->home() / "QVX.INI", StationIni(*s, partner));
        std::filesystem::create_directories(s->home() / "logs");
        SaveEventBase(table, (s->home() / "drill.ebf").string());
    }
    ListComputers();
    master_->Start();
    backup_->Start();
    Pump();
}

void DrillRig::ListComputers() {
    for (const Computer& c : computers_) ::epoll_ctl(ready_fd_, EPOLL_CTL_DEL, c.loop->ReadinessFd(), nullptr);
    computers_ = {{&equipment_clock_, &equipment_loop_}};
    if (devices_) computers_.push_back({&room_clock_, &room_loop_});
    if (master_) computers_.push_back({&master_->clock, &master_->loop});
    if (backup_) computers_.push_back({&backup_->clock, &backup_->loop});
    for (size_t k = 0; k < computers_.size(); ++k) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = static_cast<uint32_t>(k);
        ::epoll_ctl(ready_fd_, EPOLL_CTL_ADD, computers_[k].loop->ReadinessFd(), &ev);
    }
}

// One system call for all the loops, where asking each would take one a loop: a loop's own set
// polls readable while one of its descriptors is ready.
uint32_t DrillRig::ComputersWithWork() {
    uint32_t with = 0;
    for (size_t k = 0; k < computers_.size(); ++k)
        if (computers_[k].loop->HasPendingCalls()) with |= 1u << k;
    epoll_event ready[8];
    const int n = ::epoll_wait(ready_fd_, ready, 8, 0);
    for (int i = 0; i < n; ++i) with |= 1u << ready[i].data.u32;
    return with;
}

// Enters a computer's loop: its clock is brought to the rig's time (a station's has rested up to
// it; the device room's catches up its batch), its due timers fire and its ready sockets are read.
void DrillRig::Enter(const Computer& c) {
    c.clock->Advance(std::chrono::milliseconds(now_ms_ - c.clock->NowMs()));
}

// Rounds over the loops that have a datagram to read or a call posted, until none has: the
// answers of this moment come back in this moment, as on a loopback network. Then, while bytes
// moved on the device room's serial lines, the kernel is given a moment to hand them over (a
// pseudo-terminal does so on its own time) and the loops run again.
void DrillRig::Pump() {
    PumpLoops();
    SettleLines();
}

// A pseudo-terminal hands bytes over on the kernel's own time: while a line has bytes its reader
// has not read, the device room's loop waits for them (in real time, a millisecond at most; it
// wakes as they come) and the loops run again.
void DrillRig::SettleLines() {
    if (!devices_) return;
    for (int round = 0; round < 200; ++round) {
        if (devices_->LinesSettled()) return;
        room_loop_.RunOnce(1);
        PumpLoops();
    }
    // A line that does not settle lost bytes (a port closed with bytes in it): its counts stand.
    devices_->TakeLinesAsSettled();
}

void DrillRig::PumpLoops() {
    uint32_t with = ComputersWithWork();
    for (int round = 0; round < kPumpRounds; ++round) {
        if (with == 0) return;
        for (size_t k = 0; k < computers_.size(); ++k) {
            if (!(with & (1u << k))) continue;
            Enter(computers_[k]);
            // What it sent may have given work to the computers after it, in this round.
            with = ComputersWithWork();
        }
    }
}

void DrillRig::RunTo(int64_t ms, const std::function<void()>& step) {
    while (now_ms_ < ms) {
        int64_t next = std::min(ms, now_ms_ + kLongestStepMs);
        const std::vector<Computer>& computers = computers_;
        for (const Computer& c : computers)
            if (const std::optional<int64_t> d = DeadlineOf(c)) next = std::min(next, std::max(*d, now_ms_ + 1));
        now_ms_ = next;
        CatchUp();
        // Only a computer with a timer due now runs: one whose loop has nothing to do would be
        // woken for nothing (and woken, the station's scheduler ticks).
        for (const Computer& c : computers)
            if (const std::optional<int64_t> d = DeadlineOf(c); d && *d <= now_ms_) Enter(c);
        Pump();
        ++steps_;
        if (step) step();
    }
}

// A loop reads what came to its sockets at its clock's time before it runs that clock on (a
// test's datagram came before the advance). Time runs on every computer at once, so a computer
// must be at the rig's time before a datagram reaches it: the servers' receive times and the
// server clock they answer are the run's time, and a station reads an answer at the time it came.
// The equipment computer is entered every step (nothing there rests on its loop's activity). A
// station's clock only rests up to the step's time, as a real computer's clock runs on while its
// program sleeps in its wait: entering its loop would count as activity and wake its resting
// scheduler, and a station that never rests would never need the kernel's word of a step of its
// clock. The device room keeps its own batches.
void DrillRig::CatchUp() {
    for (const Computer& c : computers_) {
        if (c.loop == &room_loop_ || c.clock->NowMs() >= now_ms_) continue;
        if (c.loop == &equipment_loop_) Enter(c);
        else c.clock->Rest(now_ms_);
    }
}

// The device server's serial pump ticks every millisecond; its computer is entered every few
// milliseconds and runs the ticks of the span together (a datagram for it enters it at once).
// Bytes on its serial lines then come a tick or two later than on a real line, well inside the
// device server's own reply time-outs.
std::optional<int64_t> DrillRig::DeadlineOf(const Computer& c) const {
    const std::optional<int64_t> d = c.loop->NextDeadline();
    if (!d || c.loop != &room_loop_) return d;
    return std::max(*d, room_clock_.NowMs() + kRoomBatchMs);
}

void DrillRig::StartAgain(DrillStation& s) {
    Enter({&s.clock, &s.loop});
    s.Start();
    Pump();
}

void DrillRig::StepClock(DrillStation& s, int64_t step_ms) {
    // Set while the station rests, as another program sets the computer's clock: the station hears
    // of it only through its own watch of the wall clock, which brings its watched timers to this
    // millisecond; the rig then enters it as the kernel's word would wake it.
    s.clock.Rest(now_ms_);
    s.clock.SetLocal(s.clock.LocalNow().Plus(step_ms));
    const Computer c{&s.clock, &s.loop};
    if (const std::optional<int64_t> d = DeadlineOf(c); d && *d <= now_ms_) Enter(c);
    Pump();
}

void DrillRig::ForgetServerTraffic() {
    for (int ch = 1; ch <= kDrillChannels; ++ch)
        if (SimCodec* c = servers_->Channel(ch)) c->ClearReceived();
}

}  // namespace qvx
