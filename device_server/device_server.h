// The device server's context: everything a running device server holds (loop, services,
// desktop, settings, log, queues, the tape-deck cache, its serial ports and station sockets,
// its windows). Tests build a fresh one on a manual clock.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "device_server/command_queue.h"
#include "device_server/device_server_log.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/vtr_cache.h"
#include "platform/serial_port.h"

namespace platform {
class Desktop;
class EventLoop;
class Services;
}  // namespace platform

namespace brindle {

class frmMain;
class frmCLOSE;
class frmVTRSTAT;
class frmAbout;
class NetworkLink;
class TimecodeReader;
class frmSETCOM;
class frmSETNIC;
class frmSetNetDevices;
class SerialPump;
class StationService;

// Text n of the device server's string table: its captions and messages.
std::string Res(int n);
// A number as the device server's messages join it: after one blank.
std::string Joined(int n);

struct DeviceServerVersion {
    static constexpr int kMajor = 2;
    static constexpr int kMinor = 15;
};
std::string DeviceServerVersionText();   // "2.15"

struct DeviceServerOptions {
    // COM port numbers to device paths. Nothing: the Device_Path of the port's section in
    // Brindle.INI, else /dev/ttyS(n-1).
    platform::ComPortPaths com_ports;
};

// The routers on the network as the start-up, the pump, the connect timer and the command checks
// use them. Played by the network device link (NetworkLink), registered when the device server is
// made; a test or fuzz target may stand in.
class NetworkDevices {
public:
    virtual void SetUpNetworkDevices() = 0;                  // start-up: address the wsTX sockets
    virtual void RunNetworkPump() = 0;                       // every pump tick, after the serial pump
    virtual void ConnectNetworkDevices() = 0;                // timeWS, every second
    virtual bool NetworkDeviceServes(int type, int id) = 0;  // a slot can carry a take for it now
    // Whether the next network pump pass would change nothing, and the latest moment of the pass
    // that must come all the same (a take given up for want of a connection), so that the pump
    // timer can rest meanwhile.
    virtual bool NetworkPumpIdle() = 0;
    virtual int64_t NetworkPumpDueBy() = 0;

protected:
    ~NetworkDevices() = default;
};

class DeviceServer {
public:
    DeviceServer(platform::EventLoop& loop, platform::Services& services,
                 platform::Desktop& desktop, std::string program_folder,
                 DeviceServerOptions options = {});
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    platform::EventLoop& loop() const { return loop_; }
    platform::Services& services() const { return services_; }
    platform::Desktop& desktop() const { return desktop_; }
    const std::string& ProgramFolder() const { return program_folder_; }
    int64_t NowMs() const;

    // The settings as the dialogs show, edit and save them (Brindle.INI).
    DeviceServerSettings& settings() { return settings_; }
    // The settings the ports, sockets, pumps and the station service run by: those of the start-up.
    // A dialog's Save changes settings() and the file only; the dialog tells the operator that the
    // changes take effect at the next start, and until then nothing runs half on the new values
    // (a port opened for one device serving another's queue, a card refusing its own station).
    const DeviceServerSettings& InForce() const { return in_force_; }
    const std::string& SettingsFilePath() const { return settings_path_; }
    // Why the start-up could not read the settings file ("" when it was read, or was missing):
    // the dialogs' tables then hold none of its settings.
    const std::string& SettingsUnreadReason() const { return settings_unread_; }
    const DeviceServerLog& log() const { return log_; }
    void WriteDeviceServerLog(std::string_view text) const { log_.WriteDeviceServerLog(text); }
    // The network routers' player (the network device link unless a stand-in took its place).
    NetworkDevices& network_devices() { return *network_devices_; }
    void SetNetworkDevices(NetworkDevices& player) { network_devices_ = &player; }
    // The protocol table the router takes go through: the device server's own, or a table of
    // stand-in builders a test gives it (kept by the caller while the device server runs).
    const RouterTakeTable& router_takes() const { return *router_takes_; }
    void UseRouterTakes(const RouterTakeTable& table) { router_takes_ = &table; }

    // Queues and caches by device ID 0..16 (0 serves no device); another ID gives a spare that
    // serves nothing.
    CommandQueue& VTRQueue(int id);
    CommandQueue& RouterQueue(int id);
    VTRCache& VTRCaches(int id);

    SerialPump& pump() { return *pump_; }
    StationService& service() { return *service_; }
    NetworkLink& network() { return *network_; }
    TimecodeReader& timecode_reader() { return *timecode_reader_; }
    frmMain& main_window() { return *main_; }
    frmCLOSE& close_window() { return *close_; }
    frmVTRSTAT& vtr_test() { return *vtr_test_; }
    frmAbout& about() { return *about_; }
    frmSETCOM& com_settings() { return *com_settings_; }
    frmSETNIC& card_settings() { return *card_settings_; }
    frmSetNetDevices& network_device_settings() { return *network_device_settings_; }

    // Shows the main window; its Load starts the device server.
    void Start();
    // The start-up (the main window's Load): read the settings, set up and open the COM ports,
    // bind the station sockets, address the network devices.
    void StartUp();
    // The message of the last start-up failure; not blank when start-up failed.
    std::string ErrorText;
    // A close of the main window passes without confirmation.
    bool ClosingAllowed = false;
    // Every start-up failure as it happens, with the system's reason (the headless run writes them
    // to standard error).
    std::function<void(const std::string& message)> OnStartupFailure;
    // The main window has closed: the program ends (called from the loop, not from a window event).
    std::function<void()> OnEnded;
    bool Ended() const { return ended_; }
    // Ends the run without the confirmation (a service manager's stop): "Program Closed." is logged.
    void Stop();

    // Puts a message on a device's queue; the VTR put then runs the serial pump once. A full
    // queue (its newest waiting message replaced) is logged and shown.
    void QueueVTRCommand(int id, std::string message);
    void QueueRouterCommand(int id, std::string message);
    // Whether an enabled COM port that is open (or a network device) serves the device.
    bool VtrServed(int id);
    bool RouterServed(int id);

    // Something the operator should know (a full queue, a port that failed): written to the
    // log and shown in the main window.
    void Notice(const std::string& text);
    const std::string& LastNotice() const { return last_notice_; }
    std::function<void()> OnNoticesChanged;

private:
    void MainUnloaded();
    void SetUpComPort(int n);
    void SetUpNetworkCard(int n);
    void RecordFailure(std::string message, const std::string& detail = {});

    platform::EventLoop& loop_;
    platform::Services& services_;
    platform::Desktop& desktop_;
    std::string program_folder_;
    DeviceServerOptions options_;
    std::string settings_path_;
    std::string settings_unread_;
    DeviceServerSettings settings_;
    DeviceServerSettings in_force_;
    DeviceServerLog log_;
    NetworkDevices* network_devices_ = nullptr;
    const RouterTakeTable* router_takes_;
    std::array<CommandQueue, kDeviceIds + 1> vtr_queues_{};
    std::array<CommandQueue, kDeviceIds + 1> router_queues_{};
    std::array<VTRCache, kDeviceIds + 1> vtr_caches_{};
    CommandQueue spare_queue_;
    VTRCache spare_cache_;
    std::string last_notice_;
    bool ended_ = false;
    std::unique_ptr<SerialPump> pump_;
    std::unique_ptr<StationService> service_;
    std::unique_ptr<NetworkLink> network_;
    std::unique_ptr<TimecodeReader> timecode_reader_;
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<frmCLOSE> close_;
    std::unique_ptr<frmVTRSTAT> vtr_test_;
    std::unique_ptr<frmAbout> about_;
    std::unique_ptr<frmSETCOM> com_settings_;
    std::unique_ptr<frmSETNIC> card_settings_;
    std::unique_ptr<frmSetNetDevices> network_device_settings_;
};

}  // namespace brindle
