/*
 * Builds and owns the device server's parts (serial pump, station service, network link, time-code
 * reader and windows) and holds the settings and per-device queues they share. StartUp reads the
 * settings file, copies the result to in_force_ and sets up ports, cards and network devices from
 * that copy. Commands go into the queue of their device ID, and a full queue is reported through
 * Notice. The main window's unloading, by Stop or otherwise, runs MainUnloaded, which unloads the
 * other windows and reports the end from the event loop.
 */
#include "device_server/device_server.h"

#include <filesystem>

#include "core/number_reading.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "device_server/about_box.h"
#include "device_server/main_window.h"
#include "device_server/network_link.h"
#include "device_server/router_take_builders.h"
#include "device_server/serial_pump.h"
#include "device_server/settings_dialogs.h"
#include "device_server/station_service.h"
#include "device_server/timecode_reader.h"
#include "device_server/vtr_test_window.h"
#include "platform/event_loop.h"
#include "platform/ini_file.h"
#include "platform/net_address.h"

namespace brindle {

std::string Res(int n) { return std::string(qvx::StringTable::DeviceServer().Text(n)); }

// The leading blank sets the number off from the text before it: Joined(3) is " 3".
std::string Joined(int n) { return " " + std::to_string(n); }

std::string DeviceServerVersionText() {
    return std::to_string(DeviceServerVersion::kMajor) + "." + std::to_string(DeviceServerVersion::kMinor);
}

DeviceServer::DeviceServer(platform::EventLoop& loop, platform::Services& services,
                           platform::Desktop& desktop, std::string program_folder,
                           DeviceServerOptions options)
    : loop_(loop),
      services_(services),
      desktop_(desktop),
      program_folder_(std::move(program_folder)),
      options_(std::move(options)),
      settings_path_((std::filesystem::path(program_folder_) / kSettingsFileName).string()),
      log_(loop.clock(), program_folder_),
      router_takes_(&kRouterTakeTable) {
    platform::ComPortPaths paths = options_.com_ports;
    if (!paths) {
        // The device behind a COM port: this computer's Device_Path of the port, else the default.
        paths = [this](int n) {
            // settings_ is read when the path is asked for, not here, because the file is not
            // loaded until StartUp.
            if (n >= 1 && n <= kComPorts && !settings_.ComDevicePaths[static_cast<size_t>(n)].empty())
                return settings_.ComDevicePaths[static_cast<size_t>(n)];
            return platform::DefaultComPortPath(n);
        };
    }
    pump_ = std::make_unique<SerialPump>(*this, paths);
    service_ = std::make_unique<StationService>(*this);
    network_ = std::make_unique<NetworkLink>(*this);
    // A plain pointer to the object network_ owns; it must not be used once network_ is reset.
    network_devices_ = network_.get();
    timecode_reader_ = std::make_unique<TimecodeReader>(*this);
    main_ = std::make_unique<frmMain>(*this);
    close_ = std::make_unique<frmCLOSE>(*this);
    vtr_test_ = std::make_unique<frmVTRSTAT>(*this);
    about_ = std::make_unique<frmAbout>(*this);
    com_settings_ = std::make_unique<frmSETCOM>(*this);
    card_settings_ = std::make_unique<frmSETNIC>(*this);
    network_device_settings_ = std::make_unique<frmSetNetDevices>(*this);
    // Set once main_ exists. Both handlers reach into main_, so they must not run after the
    // destructor has released it.
    main_->AfterUnload = [this] { MainUnloaded(); };
    OnNoticesChanged = [this] { main_->ShowState(); };
}

DeviceServer::~DeviceServer() {
    // The windows go before the ports and sockets their handlers use.
    network_device_settings_.reset();
    card_settings_.reset();
    com_settings_.reset();
    about_.reset();
    vtr_test_.reset();
    close_.reset();
    main_.reset();
    network_.reset();
    timecode_reader_.reset();
    service_.reset();
    pump_.reset();
}

int64_t DeviceServer::NowMs() const { return loop_.NowMs(); }

CommandQueue& DeviceServer::VTRQueue(int id) {
    // An unknown ID gets the spare queue, emptied on each such call, so what a caller puts there
    // never reaches a device and does not pile up. IDs 0 to kDeviceIds inclusive have queues of
    // their own.
    if (id < 0 || id > kDeviceIds) return spare_queue_ = CommandQueue{};
    return vtr_queues_[static_cast<size_t>(id)];
}

CommandQueue& DeviceServer::RouterQueue(int id) {
    if (id < 0 || id > kDeviceIds) return spare_queue_ = CommandQueue{};
    return router_queues_[static_cast<size_t>(id)];
}

VTRCache& DeviceServer::VTRCaches(int id) {
    if (id < 0 || id > kDeviceIds) return spare_cache_ = VTRCache{};
    return vtr_caches_[static_cast<size_t>(id)];
}

void DeviceServer::Start() {
    ended_ = false;
    main_->Show();
}

void DeviceServer::RecordFailure(std::string message, const std::string& detail) {
    // ErrorText keeps the message without the detail, and a later failure overwrites it; the log
    // and OnStartupFailure get each failure with its detail.
    ErrorText = std::move(message);
    const std::string line = detail.empty() ? ErrorText : ErrorText + " (" + detail + ")";
    WriteDeviceServerLog("Start-up failure: " + line);
    if (OnStartupFailure) OnStartupFailure(line);
}

void DeviceServer::StartUp() {
    ErrorText.clear();
    settings_unread_.clear();
    platform::IniFile file;
    if (const platform::IniStatus st = file.Load(settings_path_); !st) {
        // Nothing of the file is known: a dialog's Save must not write the empty tables over it.
        settings_unread_ = st.message;
        RecordFailure(st.message);
        return;
    }
    if (const LoadFailure failure = LoadDeviceServerSettings(file, settings_)) {
        // No port, card or network device is set up with half-read settings.
        RecordFailure(*failure);
        return;
    }
    // Ports and cards are set up from this copy, and VtrServed and RouterServed read it too, so a
    // later change to settings_ does not alter what they go by until StartUp runs again.
    in_force_ = settings_;
    for (int n = 1; n <= kComPorts; ++n) SetUpComPort(n);
    for (int n = 1; n <= kNetworkCards; ++n) SetUpNetworkCard(n);
    network_devices_->SetUpNetworkDevices();
}

// A step that fails is recorded and the next one still runs, so one bad setting does not keep the
// port from being opened, and several failures can be reported for one port.
void DeviceServer::SetUpComPort(int n) {
    const ComPortSettings& s = in_force_.ComPorts[static_cast<size_t>(n)];
    platform::SerialPort& port = pump_->comPORT(n);
    const std::string number = Joined(n);
    if (const auto st = port.SetSettings(BuildComSettingsString(s.BaudRate, s.DataBits, s.Parity, s.StopBits)); !st)
        RecordFailure(Res(137) + number + ".  " + Res(138), st.error);
    if (const auto st = port.SetDTREnable(s.DtrEnabled); !st) RecordFailure(Res(139) + number + ".  " + Res(138), st.error);
    if (const auto st = port.SetRTSEnable(s.RtsEnabled); !st) RecordFailure(Res(140) + number + ".  " + Res(138), st.error);
    // A deck's port is read when its reply interval ends, never between: its answers wait in the
    // system rather than waking the device server for each piece of every poll's reply.
    port.SetReadsWatched(s.DeviceType != kDeviceTypeVtr);
    if (s.Enabled) {
        if (const auto st = port.Open(); !st) RecordFailure(Res(141) + number + ".  " + Res(142), st.error);
    }
    platform::Timer& reply = pump_->timeCOM(n);
    reply.SetInterval(ReplyIntervalMs(s.DeviceType, s.Protocol));
}

// A card without an address is left unbound and is no failure. Address and port are checked before
// the socket is touched, so a bad value is reported as a settings error rather than as a failed
// bind.
void DeviceServer::SetUpNetworkCard(int n) {
    const NetworkCardSettings& c = in_force_.NetworkCards[static_cast<size_t>(n)];
    const std::string address(qvx::Trim(c.IpAddress));
    if (address.empty()) return;
    platform::UdpSocket& ws = service_->ws(n);
    const std::string number = Joined(n);
    const double port_value = qvx::Val(c.Port);
    if (!platform::MakeIpv4Address(address, 0, false)) {
        RecordFailure(Res(143) + number + ".  " + Res(144));
        return;
    }
    // The remote port is one above the local one and must fit as well: 65534 passes with 65535 as
    // its partner, 65535 is refused. Written as a negated range so that a value that is not a
    // number fails too.
    if (!(port_value >= 0 && port_value + 1 <= 65535)) {
        RecordFailure(Res(145) + number + ".  " + Res(144));
        return;
    }
    const int port = static_cast<int>(qvx::RoundHalfEven(port_value));
    // Kept as the design has it; answers themselves go to each request's sender.
    ws.SetRemote(address, port + 1);
    if (const platform::SocketStatus st = ws.Bind(address, port); !st)
        RecordFailure(Res(146) + number + ".  " + Res(147), address + ":" + std::to_string(port) + ": " + st.Description());
}

// With the main window loaded, its unloading leads to MainUnloaded through AfterUnload. Otherwise
// MainUnloaded is called directly, and ended_ keeps a second Stop from reporting the end twice.
void DeviceServer::Stop() {
    ClosingAllowed = true;
    if (main_->Loaded()) {
        main_->Unload();
    } else if (!ended_) {
        WriteDeviceServerLog("Program Closed.");
        MainUnloaded();
    }
}

void DeviceServer::MainUnloaded() {
    if (about_->Loaded()) about_->Unload();
    if (com_settings_->Loaded()) com_settings_->Unload();
    if (card_settings_->Loaded()) card_settings_->Unload();
    if (network_device_settings_->Loaded()) network_device_settings_->Unload();
    if (vtr_test_->Loaded()) vtr_test_->Unload();
    if (close_->Loaded()) close_->Unload();
    // The main window's timers are switched off here so that they do not go on firing after the
    // program has ended.
    main_->timeMAIN.SetEnabled(false);
    main_->timeWS.SetEnabled(false);
    ended_ = true;
    // Not from inside the window's own events: whoever ends the program may destroy us.
    loop_.Post([this] {
        if (OnEnded) OnEnded();
    });
}

void DeviceServer::QueueVTRCommand(int id, std::string message) {
    // Put would ignore a blank message anyway; returning here also saves running the pump for
    // nothing.
    if (BlankMessage(message)) return;
    if (id < 0 || id > kDeviceIds) return;
    if (VTRQueue(id).Put(std::move(message)) == CommandQueue::PutResult::Replaced)
        Notice("VTR" + Joined(id) + " queue full: its newest waiting command was replaced.");
    pump_->RunSerialPump();
}

void DeviceServer::QueueRouterCommand(int id, std::string message) {
    // Checked before the queue is fetched, since RouterQueue would answer a wrong ID with the
    // spare queue and the take would vanish there. A blank take is ignored by Put and raises no
    // notice.
    if (id < 0 || id > kDeviceIds) return;
    if (RouterQueue(id).Put(std::move(message)) == CommandQueue::PutResult::Replaced)
        Notice("Router" + Joined(id) + " queue full: its newest waiting take was replaced.");
}

// An enabled port counts only while it is really open: a deck whose port failed to open at StartUp
// is not served, whatever its settings say.
bool DeviceServer::VtrServed(int id) {
    for (int n = 1; n <= kComPorts; ++n) {
        const ComPortSettings& p = in_force_.ComPorts[static_cast<size_t>(n)];
        if (p.Enabled && p.DeviceType == kDeviceTypeVtr && p.DeviceId == id && pump_->comPORT(n).PortOpen())
            return true;
    }
    return false;
}

bool DeviceServer::RouterServed(int id) {
    for (int n = 1; n <= kComPorts; ++n) {
        const ComPortSettings& p = in_force_.ComPorts[static_cast<size_t>(n)];
        if (p.Enabled && p.DeviceType == kDeviceTypeRouter && p.DeviceId == id && pump_->comPORT(n).PortOpen())
            return true;
    }
    // Routers may also hang on a network device, so the serial ports are tried first and the
    // network link decides the rest.
    return network_devices_->NetworkDeviceServes(kDeviceTypeRouter, id);
}

void DeviceServer::Notice(const std::string& text) {
    WriteDeviceServerLog(text);
    // Stored before the callback, so that whatever the callback refreshes can already find the new
    // text.
    last_notice_ = text;
    if (OnNoticesChanged) OnNoticesChanged();
}

}  // namespace brindle
