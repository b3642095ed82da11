#include "drill/drill_devices.h"

#include <algorithm>
#include <fstream>

#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "drill/drill_ledger.h"
#include "drill/drill_receipts.h"
#include "drill/drill_schedule.h"
#include "forms/forms.h"
#include "tools/converter_sim.h"
#include "tools/procamp_sim.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

namespace qvx {

namespace {

constexpr int kRouterCom = 5;
// A deck answers this long after a block came: a 38400-baud line carries the 14 bytes of a status
// answer in about 4 ms, and a deck takes a few more to make it.
constexpr int kDeckAnswerMs = 8;
// Blocks of one start closer than this make one run.
constexpr int64_t kRunGapMs = 3000;

std::string DeckLink(const std::filesystem::path& folder, int d) { return (folder / ("deck" + std::to_string(d))).string(); }

}  // namespace

int DrillBlocksOfOneStart(int key) {
    if (key == kDrillRouterKey) return 2;        // the take, and again a second later
    if (key == kDrillProcKey) return 17;         // one parameter a tick
    if (key == kDrillConverterKey) return 20;    // the preset's key and knob steps
    return 3;                                    // a deck's command block on three ticks
}

DrillDevices::DrillDevices(platform::EventLoop& loop, std::filesystem::path folder)
    : loop_(loop), folder_(std::move(folder)), services_(folder_.string(), folder_.string()) {}

DrillDevices::~DrillDevices() {
    server_.reset();
    desktop_.reset();
}

std::string DrillDevices::Settings() const {
    std::string ini = "[Network_Settings]\r\nCard_1_IP=" + brindle_address_ + "\r\nCard_1_Port=" +
                      std::to_string(brindle_port_) + "\r\n";
    for (int n = 1; n <= brindle::kComPorts; ++n) {
        ini += "[Com_Port_" + std::to_string(n) + "]\r\n";
        if (n <= kDrillDecks) {
            ini += "Port_Enable=1\r\nDevice_Type=1\r\nID_Number=" + std::to_string(n) +
                   "\r\nProtocol=1\r\nDevice_Path=" + DeckLink(folder_, n) + "\r\n";
        } else if (n == kRouterCom) {
            ini += "Port_Enable=1\r\nDevice_Type=2\r\nID_Number=1\r\nProtocol=" + std::to_string(brindle::kProtocolSony) +
                   "\r\nDevice_Path=" + (folder_ / "router").string() + "\r\n";
        } else {
            ini += "Port_Enable=0\r\n";
        }
    }
    ini += "[Stations]\r\n";
    for (size_t k = 0; k < stations_.size(); ++k) ini += "Station_" + std::to_string(k + 1) + "=" + stations_[k] + "\r\n";
    return ini;
}

bool DrillDevices::Start(const std::string& brindle_address, int brindle_port, const std::string& proc_address,
                         const std::string& converter_address, std::vector<std::string> stations) {
    stations_ = std::move(stations);
    brindle_address_ = brindle_address;
    brindle_port_ = brindle_port;
    std::filesystem::create_directories(folder_);
    for (int d = 1; d <= kDrillDecks; ++d) {
        decks_.push_back(nullptr);
        OpenDeckLine(d);
        if (!decks_.back()) return false;
    }
    router_ = std::make_unique<RouterSim>(loop_, RouterWire::Sony);
    if (!router_->Ok() || !router_->line().LinkAs((folder_ / "router").string())) return false;
    proc_ = std::make_unique<ProcAmpSim>(loop_);
    if (!proc_->Listen(proc_address, 4750).ok()) return false;
    converter_ = std::make_unique<ConverterSim>(loop_);
    if (!converter_->Listen(converter_address).ok()) return false;
    StartDeviceServer();
    return server_ != nullptr && server_->service().ws(1).LocalPort() == brindle_port_;
}

void DrillDevices::StartDeviceServer() {
    if (server_) return;
    {
        std::ofstream f(folder_ / brindle::kSettingsFileName, std::ios::binary | std::ios::trunc);
        f << Settings();
    }
    desktop_ = std::make_unique<platform::Desktop>();
    server_ = std::make_unique<brindle::DeviceServer>(loop_, services_, *desktop_, folder_.string());
    server_->OnStartupFailure = [this](const std::string& m) {
        said_.push_back("the device server says: " + m);
    };
    server_->Start();
    ++starts_;
    TakeLinesAsSettled();
}

void DrillDevices::StopDeviceServer() {
    server_.reset();
    desktop_.reset();
    // The devices come back on lines of their own, as after the computer's serial adapters were
    // plugged in again: a pseudo-terminal the simulator held open while the device server was
    // gone refuses the next device server's settings (EINVAL from tcsetattr on some of them).
    for (size_t k = 0; k < decks_.size(); ++k)
        if (decks_[k]) OpenDeckLine(static_cast<int>(k) + 1);
    if (router_) {
        router_ = std::make_unique<RouterSim>(loop_, RouterWire::Sony);
        router_->line().LinkAs((folder_ / "router").string());
    }
}

void DrillDevices::CloseDeckLine(int d) {
    if (d >= 1 && d <= static_cast<int>(decks_.size())) decks_[static_cast<size_t>(d - 1)].reset();
}

void DrillDevices::OpenDeckLine(int d) {
    if (d < 1 || d > static_cast<int>(decks_.size())) return;
    auto deck = std::make_unique<TapeDeckSim>(loop_);
    if (!deck->Ok() || !deck->line().LinkAs(DeckLink(folder_, d))) return;
    deck->InsertTape();
    // A deck's answer takes the time of a real line and deck (the device server polls each deck
    // again as soon as it has answered).
    deck->SetReplyDelayMs(kDeckAnswerMs);
    decks_[static_cast<size_t>(d - 1)] = std::move(deck);
    if (server_) TakeLinesAsSettled();
}

void DrillDevices::SilenceRouter(bool on) {
    if (router_) router_->SetSilent(on);
}

// A line's two counts: bytes the device server wrote less bytes the device read, and bytes the
// device wrote less bytes the device server read. Both stand still while the line is settled.
std::pair<int64_t, int64_t> DrillDevices::Counts(int com, PtyLine& line, bool look) const {
    brindle::SerialPump& p = server_->pump();
    platform::SerialPort& port = p.comPORT(com);
    const int64_t written = static_cast<int64_t>(p.BytesWritten(com));
    const int64_t read = static_cast<int64_t>(p.BytesRead(com)) +
                         (!port.PortOpen() ? 0 : look ? port.InBufferCount() : port.BufferedCount());
    return {written - static_cast<int64_t>(line.BytesReceived()), static_cast<int64_t>(line.BytesSent()) - read};
}

std::vector<std::pair<int, PtyLine*>> DrillDevices::Lines() const {
    std::vector<std::pair<int, PtyLine*>> v;
    if (!server_) return v;
    for (size_t k = 0; k < decks_.size(); ++k)
        if (decks_[k]) v.emplace_back(static_cast<int>(k) + 1, &decks_[k]->line());
    if (router_) v.emplace_back(kRouterCom, &router_->line());
    return v;
}

bool DrillDevices::LinesSettled() const {
    for (const auto& [com, line] : Lines()) {
        const auto it = settled_.find(com);
        if (it == settled_.end()) return false;
        // What the port holds already is looked at first: a line whose every byte is there has
        // nothing more for a read of the port to find (most looks, and no system call).
        if (it->second != Counts(com, *line, false) && it->second != Counts(com, *line, true)) return false;
    }
    return true;
}

void DrillDevices::TakeLinesAsSettled() {
    settled_.clear();
    for (const auto& [com, line] : Lines()) settled_[com] = Counts(com, *line, true);
}

void DrillDevices::Close(int key, Run& r) {
    const int e = DrillBlocksOfOneStart(key);
    const int starts = std::max(1, (r.blocks + e / 2) / e);
    std::string what;
    for (const std::string& w : r.what) what += (what.empty() ? "" : " and ") + w;
    // Two recalls in one run turn the knob for both: the preset of each is not known.
    if (key == kDrillConverterKey && starts == 1) what = DrillRecallText(1 + r.knob_steps);
    done_.push_back({key, r.first_ms, r.blocks, starts, what});
    r = Run{};
}

void DrillDevices::Note(int key, int64_t at_ms, int blocks, const std::string& what) {
    if (blocks <= 0) return;
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](const auto& r) { return r.first == key; });
    if (it == runs_.end()) {
        runs_.push_back({key, Run{}});
        it = runs_.end() - 1;
    }
    Run& r = it->second;
    if (r.blocks > 0 && at_ms - r.last_ms > kRunGapMs) Close(key, r);
    if (r.blocks == 0) r.first_ms = at_ms;
    r.last_ms = at_ms;
    r.blocks += blocks;
    if (!what.empty()) r.what.insert(what);
}

std::vector<DeviceSighting> DrillDevices::Look(int64_t now_ms, bool all) {
    for (size_t k = 0; k < decks_.size(); ++k) {
        if (!decks_[k]) continue;
        // The deck's command blocks as the drill knows them (their checksum last), each told
        // apart: a deck told Record for a Play event is not a start of it.
        int record = 0, play = 0;
        for (const std::string& b : decks_[k]->ReceivedBlocks()) {
            record += b == std::string_view("\x20\x02\x22", 3);
            play += b == std::string_view("\x20\x01\x21", 3);
        }
        Note(kDrillDeckKey + static_cast<int>(k) + 1, now_ms, record, "Record");
        Note(kDrillDeckKey + static_cast<int>(k) + 1, now_ms, play, "Play");
        decks_[k]->ClearRecords();
    }
    if (router_) {
        for (const RouterSimMessage& m : router_->Messages())
            if (m.kind == RouterSimMessage::Kind::Take)
                Note(kDrillRouterKey, now_ms, 1, DrillTakeText(m.source.value_or(0), m.destination.value_or(0), m.levels));
        router_->Clear();
    }
    if (proc_) {
        // The unit's display polls (two bytes, F0 and up) are the panels' own. Each setting is
        // told apart by the drill's own table ("luma 40").
        for (const ProcAmpReceived& r : proc_->Received())
            if (r.payload.size() != 2 || static_cast<uint8_t>(r.payload[0]) < 0xF0)
                Note(kDrillProcKey, now_ms, 1, DrillProcSettingText(r.payload));
        proc_->ClearReceived();
    }
    if (converter_) {
        // A recall turns the knob from preset 1 to its preset: the run's steps give the preset.
        int knob = 0;
        for (const ConverterReceived& r : converter_->Received()) knob += DrillConverterKnobSteps(r.payload);
        Note(kDrillConverterKey, now_ms, static_cast<int>(converter_->Received().size()));
        for (auto& [key, r] : runs_)
            if (key == kDrillConverterKey) r.knob_steps += knob;
        converter_->ClearReceived();
    }
    for (auto& [key, r] : runs_) {
        if (r.blocks == 0 || (!all && now_ms - r.last_ms <= kRunGapMs)) continue;
        Close(key, r);
    }
    std::vector<DeviceSighting> out;
    out.swap(done_);
    return out;
}

}  // namespace qvx
