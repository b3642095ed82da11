// The station's context: one object that owns everything a running station holds (its loop,
// services, desktop, settings and state tables, users, activity log and protocol trace, the
// server link, the screen layouts, the main window and its small windows). Windows and
// procedures reach the station's state through it; tests build a fresh one on a manual clock.
//
// The station owns the reply path of the clip lists: the ID conversations and the VozavIvav clip
// store behind them, started once the settings are read and paged once the splash has closed.
//
// The subsystems that are built later (EventBase, panels, devices, settings dialogs)
// plug into the station in three ways: their view windows through ViewWindows::SetFactory,
// their dialogs through DialogWindows::SetFactory, and the roles they play in the main window's
// procedures (start-up steps, EventBase commands, SpotBase commands: station_roles.h) through
// roles(). A role nobody registered does nothing, so the main window works before its
// neighbours exist.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/local_settings.h"
#include "core/number_reading.h"
#include "core/protocol_trace.h"
#include "core/screen_layout.h"
#include "core/settings.h"
#include "core/string_table.h"
#include "core/users.h"
#include "core/view_registry.h"
#include "platform/off_loop.h"
#include "server_link/id_conversations.h"
#include "server_link/link_config.h"
#include "station/router_lists.h"
#include "station/station_parts.h"
#include "station/station_roles.h"
#include "station/station_services.h"
#include "station/station_subsystem.h"
#include "vozavivav/clip_store_link.h"

namespace platform {
class Desktop;
class Form;
class EventLoop;
class SerialPort;
class Services;
class SingleInstanceLock;
}  // namespace platform

namespace qvx {

class MDIMain;
class ServerLink;
class ReplyDecoders;
class ViewWindows;
class DialogWindows;
class StationSockets;
class StationLinkServices;
class frmStart;
class frmLogin;
class frmSetUsers;
class frmAbout;
class frmALARM;

// The program's version: major, minor and revision (shown as "3.0.70").
struct StationVersion {
    static constexpr int kMajor = 3;
    static constexpr int kMinor = 0;
    static constexpr int kRevision = 70;
};
std::string StationVersionText();

// The first step of the start-up: only one station may run on a program folder. Returns the lock
// the running station holds, or nothing after telling the operator that the station already runs.
std::unique_ptr<platform::SingleInstanceLock> TakeSingleInstance(platform::Services& services);

// The local ports the start-up binds on each network card. The station's peers expect these
// numbers; tests give 0 (any free port) so that parallel test programs do not meet.
struct StationPorts {
    int device_link = 891;       // wsDS: the device servers answer here
    int proc = 4750;             // wsPROC: processing amplifiers and converters
    int status_rx = 1890;        // wsStatusRx: the redundancy link
    int status_tx = 1891;        // wsStatusTx
    int clip_file_base = 3060;   // wsDTA(d) listens on base + d (3061..3068)
};

struct StationOptions {
    PasswordHashCost hash_cost = PasswordHashCost::Interactive();
    StationPorts ports;
    // COM port numbers to device paths (the external controller's port); nothing: COMn is
    // /dev/ttyS(n-1).
    std::function<std::string(int port)> com_ports;
};

// The station's own run flags (never saved): set by the start-up, the shut-down, the station
// role of the settings and the redundancy link.
struct StationRunFlags {
    bool NetworkProblem = false;   // a card's address is not on this computer
    bool MasterActive = true;      // this station runs the EventBase automation
    bool ProgramClosing = false;   // the shut-down questions are open
    // Alarm-box output requests 0..4 (0 none, 1 switch off, 2 switch on); outputs 1..4 are sent
    // by the status outputs' timeArduinoAlarm.
    std::array<int16_t, 5> AlarmBoxRequests{};
};

// The EventBase flags the main window reads and sets (owned here until the EventBase store
// takes them over; the event editor's hand-over is the store's already).
struct EventBaseFlags {
    bool EventBaseModified = false;
    bool EventViewOpen = false;   // mirrors the EventBase view's open flag
};

// The SpotBase choices the main window's menus change.
struct SpotBaseChoices {
    int16_t SpotBaseDomain = 1;
    int16_t SpotBaseSortKey = 0;
    bool SpotBaseSortAscending = true;
    std::string SpotBaseSearchText;
};

class Station {
public:
    Station(platform::EventLoop& loop, platform::Services& services, platform::Desktop& desktop,
            std::string program_folder, StationOptions options = {});
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    platform::EventLoop& loop() const { return loop_; }
    platform::Services& services() const { return services_; }
    platform::Desktop& desktop() const { return desktop_; }
    const std::string& ProgramFolder() const { return program_folder_; }
    const StationOptions& options() const { return options_; }
    const StringTable& strings() const { return StringTable::Station(); }
    std::string Text(int number) const { return std::string(strings().Text(number)); }

    // --- The services views use -----------------------------------------------------------------
    // The settings as views read them (the settings dialogs, which change them, are given them
    // when they join: StationParts).
    const Settings& settings() const { return settings_; }
    // The logged-in operator and the privilege check.
    OperatorPrivileges& privileges() { return *operator_; }
    const OperatorPrivileges& privileges() const { return *operator_; }

    // --- What the station owns -------------------------------------------------------------
    // The station's own windows and procedures, the windows still being reworked (SpotBase,
    // automation contacts) and the tests reach the members here; every other subsystem is given
    // the members it drives in StationSubsystem::Wire and asks the station only for its services.
    Settings& settings() { return settings_; }
    // The rewrites of the station's INI files made beside the loop, one after another in the
    // order asked, so that a later write is never overtaken by an earlier one.
    platform::OffLoopQueue& ini_writes() { return ini_writes_; }
    // QVX.INI written with these settings now, for a caller that cannot go on without knowing the
    // file kept them: the rewrites asked before it beside the loop are written first, so that
    // none of them overtakes it, or is lost to it.
    platform::IniStatus SaveSettingsInOrder(const Settings& settings);
    // QVX.INI rewritten beside the loop, for a settings dialog's Apply that must not hold the
    // automation while the file is written: after every rewrite asked before it, with the settings
    // in force as `change` alters them at the moment the write starts (so an earlier save's values,
    // or their putting back, are in it). `settle` runs on the loop once the file is written or not,
    // before a later rewrite copies the settings: the caller puts the change in force there (it
    // is not before) and changes no window. `told` follows in the same turn with the write's
    // result, for the failure box and the windows that show the settings.
    void SaveSettingsBesideLoop(std::function<void(Settings&)> change, std::function<void(bool written)> settle,
                                std::function<void(const platform::IniStatus&)> told);
    const LocalSettings& local() const { return local_; }
    UserTable& users() { return users_; }
    const UserTable& users() const { return users_; }
    const ActivityLog& log() const { return log_; }
    void WriteLog(std::string_view text) const { log_.WriteLog(text); }
    ProtocolTrace& trace() { return trace_; }
    ViewRegistry& view_registry() { return registry_; }
    const ViewRegistry& view_registry() const { return registry_; }
    ScreenLayoutStore& layouts() { return layouts_; }
    const ScreenLayoutStore& layouts() const { return layouts_; }
    ServerLink& link() { return *link_; }
    ReplyDecoders& decoders() { return *decoders_; }
    // The list, ID-size, information, status and existence replies of the link.
    IdConversations& conversations() { return *conversations_; }
    // The VozavIvav clip store with its list paging and bulk download, fed by the conversations.
    ClipStoreLink& clip_store() { return *clip_store_; }
    ViewWindows& views() { return *views_; }
    DialogWindows& dialogs() { return *dialogs_; }
    StationSockets& sockets() { return *sockets_; }
    // The roles the subsystems play (station_roles.h): Register in Attach, Find where called.
    SubsystemRoles& roles() { return roles_; }
    const SubsystemRoles& roles() const { return roles_; }
    // The router label lists and imglstRTR, the router icons by file name.
    StationRouterLists& router_lists() { return router_lists_; }
    const StationRouterLists& router_lists() const { return router_lists_; }
    platform::SerialPort& comSearch() { return *comSearch_; }

    // --- Subsystems ----------------------------------------------------------------------------
    // Adds a subsystem (see station_subsystem.h) and attaches it; returns it. Call before Start.
    template <class T>
    T& AddSubsystem(std::unique_ptr<T> subsystem) {
        T& ref = *subsystem;
        subsystems_.push_back(std::move(subsystem));
        ref.Wire(Parts());
        ref.Attach(*this);
        return ref;
    }
    // The subsystem of type T that was added, if any.
    template <class T>
    T* FindSubsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // --- Windows ---------------------------------------------------------------------------
    MDIMain& main_window() { return *main_; }
    frmLogin& login();
    frmSetUsers& user_editor();
    frmAbout& about();
    // The splash while it exists (from timeStartup until its timeUNLOAD closes it).
    frmStart* splash() { return splash_.get(); }
    // The open alarm windows (AlarmWindows).
    std::vector<frmALARM*> AlarmWindows() const;

    // --- Life of the program ------------------------------------------------------------------
    // Opens the main window; its Load runs the start-up.
    void Start();
    // A stop from outside (SIGTERM, SIGINT): no operator to ask, so the questions are skipped;
    // the log still says the program closed. Ends the program.
    void Stop();
    bool Ended() const { return ended_; }
    // Called from the loop once the main window has closed (the program should end).
    std::function<void()> OnEnded;

    // --- Run state: one group per owner -----------------------------------------------------------
    StationRunFlags run;         // the station's own
    EventBaseFlags eventbase;    // the EventBase's, until its store takes them over
    SpotBaseChoices spotbase;    // the SpotBase's, changed by the main window's menus

    // --- Procedures of the main window that other windows use ------------------------------------
    // CheckMasterStation: whether this station runs the automation; when not and show_message is
    // set, the operator is told.
    bool CheckMasterStation(bool show_message);
    // Opens an alarm window (the automation's alarm action): AlarmText and AlarmAudible.
    frmALARM& ShowAlarm(const std::string& text, bool audible);
    // The splash's VozavIvav progress (clip-list replies and the bulk download): the bar's
    // maximum raised to at least max, its value set, and the splash's close postponed. Progress
    // for a splash that has closed is dropped.
    void SplashProgress(int domain, int max, int value);
    // The bulk download while a domain's clip file arrives: the splash's close is postponed, and
    // its record count of the domain shows how far the file has been read.
    void KeepSplash();
    void SplashCount(int domain, int32_t records);
    // The domain's bar while its clip file is read: raised by step records (back to 0 should it
    // pass the bar's maximum), and at its maximum once the whole file is read.
    void SplashStep(int domain, int32_t step);
    void SplashFull(int domain);
    // The user's layout, or a special one, as SpecialLayoutNumber says. A layout that cannot be
    // written is logged and the operator told which file was not written; false then.
    bool SaveScreenLayout();
    // The station's settings into the server link's configuration.
    LinkConfig MakeLinkConfig() const;
    LinkStationConfig MakeLinkStationConfig() const;
    // The station-wide settings into the running server link after a settings save: the next
    // datagram carries the saved station address, and the link counts at the saved frame rate.
    void ApplyLinkStationSettings();
    // The station's settings into the ID conversations and the reply follow-up (crash recording's
    // duration, name and kill date, the add-ID kill days, the preset's frame mode): at start-up
    // once QVX.INI is read and again after every settings save, so a saved value is used by the
    // next recording without a restart.
    void ApplyReplySettings();

    // Internal: the splash and the alarm windows tell the station when they go.
    void SplashClosed();
    void ShowSplash();
    void AlarmClosed(frmALARM* window);

private:
    StationParts Parts();
    void MainUnloaded();
    void WireLink();
    void WireClipStore();

    platform::EventLoop& loop_;
    platform::Services& services_;
    platform::Desktop& desktop_;
    std::string program_folder_;
    StationOptions options_;
    Settings settings_;
    LocalSettings local_;
    UserTable users_;
    ActivityLog log_;
    ProtocolTrace trace_;
    ViewRegistry registry_;
    ScreenLayoutStore layouts_;
    SubsystemRoles roles_;
    platform::OffLoopQueue ini_writes_{loop_};
    // The station's own player of ListPaging: its clip store's timeMB.
    std::unique_ptr<ListPaging> list_paging_;
    // The station's own player of the clip store's settings saving and splash roles.
    std::unique_ptr<ClipStoreSettingsSaving> clip_store_station_;
    // The station's own player of the link's roles of the main window and the station services
    // (the low-time warning, the computer's clock, the operator's name).
    std::unique_ptr<StationLinkServices> link_services_;
    // The station's player of the operator's privileges over its user table.
    std::unique_ptr<OperatorPrivileges> operator_;
    StationRouterLists router_lists_;
    std::unique_ptr<platform::SerialPort> comSearch_;
    // Declared before the windows so that they go first: a subsystem outlives its windows.
    std::vector<std::unique_ptr<StationSubsystem>> subsystems_;
    std::unique_ptr<ServerLink> link_;
    std::unique_ptr<ReplyDecoders> decoders_;
    std::unique_ptr<StationSockets> sockets_;
    std::unique_ptr<IdConversations> conversations_;
    std::unique_ptr<ClipStoreLink> clip_store_;
    std::unique_ptr<MDIMain> main_;
    std::unique_ptr<ViewWindows> views_;
    std::unique_ptr<DialogWindows> dialogs_;
    std::unique_ptr<frmLogin> login_;
    std::unique_ptr<frmSetUsers> user_editor_;
    std::unique_ptr<frmAbout> about_;
    std::unique_ptr<frmStart> splash_;
    std::vector<std::unique_ptr<frmALARM>> alarms_;
    std::vector<std::unique_ptr<platform::Form>> graveyard_;
    bool ended_ = false;

    friend void RunStartup(Station& st);
    friend class MDIMain;
};

// The start-up (the main window's Load): every step in its order. Public for tests.
void RunStartup(Station& st);

// How a settings window learns that its file was written: true when it was; else the operator is
// told which file was not saved and why (and the log says so), and the window stays open with its
// edits. Every settings window that writes a file goes through here.
bool SettingsFileSaved(Station& st, const platform::IniStatus& status, std::string_view file_name);
// QVX.INI written from `settings` (the station's own tables or a copy about to become them).
bool StationSettingsSaved(Station& st, const Settings& settings);

}  // namespace qvx
