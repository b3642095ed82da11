/*
 * Builds, connects and tears down the parts of the station, and passes events between them. The
 * constructor creates the server link, the clip store and the windows in order of dependence, then
 * registers small adapters through which the link and the clip store reach the settings, the
 * splash and the operator. Stop and MainUnloaded share one flag, so the traffic is shut down once
 * per run. Alarm and splash windows that close are parked and destroyed later from the event loop.
 * A direct settings save first finishes the saves queued beside the loop, which keeps the writes
 * in order.
 */
#include "station/station.h"

#include <algorithm>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "forms/forms.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "platform/services.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_link.h"
#include "station/about_box.h"
#include "station/alarm_window.h"
#include "station/dialog_windows.h"
#include "station/login_window.h"
#include "station/main_window.h"
#include "station/splash_window.h"
#include "station/station_roles.h"
#include "station/station_sockets.h"
#include "station/user_editor.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

// The clip lists' paging runs on the clip store's timeMB of each domain.
class ClipStorePaging : public ListPaging {
public:
    explicit ClipStorePaging(ClipStoreLink& clip_store) : clip_store_(clip_store) {}
    void StartListPaging(int domain) override {
        // A domain for which the clip store has no timer is passed over.
        if (platform::Timer* t = clip_store_.paging().timeMB(domain)) t->SetEnabled(true);
    }

private:
    ClipStoreLink& clip_store_;
};

// What the clip store asks of the station itself: the settings saved after an overflow raised a
// domain's Max_Records, and the start-up splash while a bulk clip file is read.
class ClipStoreStation : public ClipStoreSettingsSaving, public ClipFileSplash {
public:
    explicit ClipStoreStation(Station& st) : st_(st) {}
    std::optional<std::string> SaveClipStoreSettings() override {
        // The save goes through the station so that queued saves finish first. A failure is logged
        // and its text returned to the clip store; no message box is opened here.
        const platform::IniStatus status = st_.SaveSettingsInOrder(st_.settings());
        if (status.ok()) return std::nullopt;
        st_.WriteLog("QVX.INI could not be written: " + status.message);
        return status.message;
    }
    void KeepSplash() override { st_.KeepSplash(); }
    void SplashCount(int domain, int32_t records) override { st_.SplashCount(domain, records); }
    void SplashStep(int domain, int32_t step) override { st_.SplashStep(domain, step); }
    void SplashFull(int domain) override { st_.SplashFull(domain); }

private:
    Station& st_;
};

}  // namespace

// What the server link asks of the station itself: the main window's low-time warning, the
// computer's clock, the logged-in operator's name and privilege, and the splash's list progress.
class StationLinkServices : public LowTimeWarningView, public SystemClockSetting, public CurrentOperator,
                            public ListLoadProgress, public ClipPrivilegeCheck {
public:
    // The link's role table refers to this object from here until the destructor takes it out
    // again, so the object must be destroyed before the link. Station's destructor resets the two
    // in that order.
    StationLinkServices(Station& st, ServerLink& link) : st_(st), link_(link) {
        link_.roles().Register<LowTimeWarningView>(*this);
        link_.roles().Register<SystemClockSetting>(*this);
        link_.roles().Register<CurrentOperator>(*this);
        link_.roles().Register<ListLoadProgress>(*this);
        link_.roles().Register<ClipPrivilegeCheck>(*this);
    }
    ~StationLinkServices() override {
        link_.roles().Unregister<LowTimeWarningView>(*this);
        link_.roles().Unregister<SystemClockSetting>(*this);
        link_.roles().Unregister<CurrentOperator>(*this);
        link_.roles().Unregister<ListLoadProgress>(*this);
        link_.roles().Unregister<ClipPrivilegeCheck>(*this);
    }
    // A domain's list load shows on the splash and keeps it open until three quiet seconds.
    void ShowListProgress(int domain, int maximum, int value) override { st_.SplashProgress(domain, maximum, value); }
    void RestartSplashClose() override { st_.KeepSplash(); }
    bool CheckPrivilege(int level) override {
        // The qvx:: is needed: inside the class the member of the same name hides the free
        // function. Any result other than kPrivilegeGo counts as a refusal.
        return qvx::CheckPrivilege(st_.users(), st_.services(), static_cast<int16_t>(level)) == kPrivilegeGo;
    }
    void LowTimeWarning(bool active) override { st_.main_window().LowTimeWarning(active); }
    // timeSETTIME sets the computer's clock through the platform's clock service.
    platform::ClockSetResult SetSystemClock(const platform::LocalDateTime& t) override {
        return st_.services().SetSystemClock(t);
    }
    // The index is looked up at each call, so a login or logout shows in the next name asked for.
    std::string CurrentUserName() const override { return st_.users().User(st_.users().CurrentUserIndex()).Name; }

private:
    Station& st_;
    ServerLink& link_;
};

// The logged-in operator of the station's user table, and the privilege check with its message.
class StationOperator : public OperatorPrivileges {
public:
    // The user table and the services are held by reference and belong to the station, so neither
    // may go before this object.
    StationOperator(UserTable& users, platform::Services& services) : users_(users), services_(services) {}
    int16_t CurrentUserIndex() const override { return users_.CurrentUserIndex(); }
    PrivilegeLevel CurrentPrivilege() const override { return users_.CurrentPrivilege(); }
    std::string CurrentUserName() const override { return users_.User(users_.CurrentUserIndex()).Name; }
    std::string_view CheckPrivilege(int16_t required) override {
        return qvx::CheckPrivilege(users_, services_, required);
    }

private:
    UserTable& users_;
    platform::Services& services_;
};

// The three numbers are joined with dots and no padding: 2, 0 and 13 give "2.0.13".
std::string StationVersionText() {
    return std::to_string(StationVersion::kMajor) + "." + std::to_string(StationVersion::kMinor) +
           "." + std::to_string(StationVersion::kRevision);
}

// Returns null, after telling the operator, when the lock could not be had; the caller must then
// not go on starting. Otherwise the caller owns the lock.
std::unique_ptr<platform::SingleInstanceLock> TakeSingleInstance(platform::Services& services) {
    auto lock = services.AcquireSingleInstance("QVX");
    if (!lock) {
        services.MsgBox("This program is already running.  Please check if it has been minimized.",
                        platform::MsgButtons::OK, platform::MsgIcon::None, "Program already running");
    }
    return lock;
}

// Members are initialised in the order the class declares them, not in the order of this list.
// program_folder_ must be declared before local_, trace_ and layouts_, which read it, and local_
// before users_ and log_. The initialisers use the member because the parameter has been moved
// from. A log folder given by the services wins over the one from the local settings.
Station::Station(platform::EventLoop& loop, platform::Services& services,
                 platform::Desktop& desktop, std::string program_folder, StationOptions options)
    : loop_(loop),
      services_(services),
      desktop_(desktop),
      program_folder_(std::move(program_folder)),
      options_(options),
      local_(LoadLocalSettings(program_folder_)),
      users_(local_.DefaultUser, options.hash_cost),
      log_(loop.clock(), services.LogFolder().empty() ? local_.LogFolder : services.LogFolder()),
      trace_(loop.clock(), program_folder_, settings_.channels),
      layouts_(registry_, IniPathsFor(program_folder_).ScreenIniPath) {
    // The file paths are set here, but the values are not read until RunStartup calls
    // LoadSettings.
    settings_.paths = IniPathsFor(program_folder_);
    operator_ = std::make_unique<StationOperator>(users_, services_);
    // The controller's port: a test's own paths, else the devices LOCAL.INI names for this
    // computer's COM ports (/dev/ttyS<n-1> for the rest).
    comSearch_ = std::make_unique<platform::SerialPort>(
        loop_, options_.com_ports ? platform::ComPortPaths(options_.com_ports) : platform::ComPortPathsWith(local_.ComPorts));
    // The link starts with empty callbacks, since they need parts of the station that do not exist
    // yet. WireLink fills them in at the end of this constructor.
    link_ = std::make_unique<ServerLink>(loop_, LinkServices{});
    decoders_ = std::make_unique<ReplyDecoders>(*link_, loop_);
    sockets_ = std::make_unique<StationSockets>(loop_);
    conversations_ = std::make_unique<IdConversations>(*link_, *decoders_, loop_);
    ClipStoreLinkConfig clip_config;
    clip_config.program_folder = program_folder_;
    // The clip store and the listeners opened in BindNetworkCards take their base port from the
    // same option, so both sides agree on the ports.
    clip_config.base_port = options_.ports.clip_file_base;
    clip_store_ = std::make_unique<ClipStoreLink>(*link_, *conversations_, settings_, loop_,
                                                  services_, clip_config);
    // The windows receive the station before its constructor has finished. Their own constructors
    // can therefore use just the parts built above this point: the main window, for example, finds
    // no views or dialogs yet.
    main_ = std::make_unique<MDIMain>(*this);
    roles_.Register<MainMenuCaptions>(*main_);
    views_ = std::make_unique<ViewWindows>(*this);
    views_->RegisterWithLayouts();
    dialogs_ = std::make_unique<DialogWindows>(*this);
    login_ = std::make_unique<frmLogin>(*this);
    user_editor_ = std::make_unique<frmSetUsers>(*this);
    about_ = std::make_unique<frmAbout>(*this);
    main_->AfterUnload = [this] { MainUnloaded(); };
    // The wiring comes last because its callbacks and adapters refer to the link, the
    // conversations, the sockets and the clip store, which must all exist.
    WireLink();
    WireClipStore();
}

StationParts Station::Parts() {
    return StationParts{*link_, *decoders_, *conversations_, *clip_store_, *sockets_, trace_, settings_, *comSearch_,
                        router_lists_};
}

Station::~Station() {
    // A settings save under way beside the loop hands its outcome over while the windows that
    // show the settings (and the dialog that asked) are still there.
    try {
        // Finishing can throw, and an exception that left the destructor would end the program, so
        // it is caught and logged here.
        ini_writes_.Finish();
    } catch (const std::exception& e) {
        WriteLog(std::string("INI rewrite failed while QVX closed: ") + e.what());
    }
    // The windows go before the link and the sockets whose tables they show; none of their
    // events reaches the station any more.
    if (main_) main_->AfterUnload = nullptr;
    // An alarm's hook moves its window out of alarms_. Were it to run during the clear() below, it
    // would change the vector while its elements are being destroyed.
    for (auto& a : alarms_) a->AfterUnload = nullptr;
    if (splash_) splash_->AfterUnload = nullptr;
    alarms_.clear();
    splash_.reset();
    about_.reset();
    user_editor_.reset();
    login_.reset();
    dialogs_.reset();
    views_.reset();
    // The role refers to the main window, so it is taken out before the window is destroyed.
    if (main_) roles_.Unregister<MainMenuCaptions>(*main_);
    main_.reset();
    // Holds closed windows whose posted destruction has not run yet.
    graveyard_.clear();
    // This hook calls into the clip store, which is destroyed before the sockets, so a late
    // connection must not find it.
    if (sockets_) sockets_->wsDTA().OnConnectionRequest = nullptr;
    // The table refers to objects it does not own, so it is emptied before the subsystems go.
    roles_.Clear();
    // Subsystems go last added first, each taken out of the list before it is destroyed: one
    // that unhooks itself from another in its destructor finds the subsystems it was added
    // after still alive, and never one already destroyed.
    while (!subsystems_.empty()) {
        std::unique_ptr<StationSubsystem> last = std::move(subsystems_.back());
        subsystems_.pop_back();
        last.reset();
    }
    // From here on the parts go in reverse order of dependence. The adapters unregister from the
    // link's roles, and the clip store, the conversations and the decoders were all built on the
    // link, so the link has to outlast them.
    link_services_.reset();
    clip_store_.reset();
    conversations_.reset();
    decoders_.reset();
    link_.reset();
    sockets_.reset();
}

// Gives the link its callbacks for message boxes, log, trace and texts, registers the station's
// adapter and then attaches the decoders, the conversations and the follow-ups.
void Station::WireLink() {
    LinkServices& s = link_->services();
    s.message_box = [this](const MessageBoxRequest& box) {
        // Button sets other than YesNo become a plain OK box, and an icon not listed here becomes
        // none.
        const platform::MsgButtons buttons =
            box.buttons == BoxButtons::YesNo ? platform::MsgButtons::YesNo : platform::MsgButtons::OK;
        const platform::MsgIcon icon =
            box.icon == BoxIcon::Exclamation ? platform::MsgIcon::Exclamation
            : box.icon == BoxIcon::Critical  ? platform::MsgIcon::Critical
            : box.icon == BoxIcon::Question  ? platform::MsgIcon::Question
                                             : platform::MsgIcon::None;
        switch (services_.MsgBox(box.text, buttons, icon, box.title, box.default_button)) {
            case platform::MsgAnswer::Yes: return BoxAnswer::Yes;
            case platform::MsgAnswer::No: return BoxAnswer::No;
            // Answers other than Yes and No count as Ok, so the link gets an answer it knows
            // however the box was closed.
            default: return BoxAnswer::Ok;
        }
    };
    s.write_log = [this](std::string_view text) { log_.WriteLog(text); };
    // The trace takes its flags as -1 for true and 0 for false: a datagram sent again arrives as
    // -1 and -1, a first reception as 0 and 0.
    s.write_trace = [this](int channel, bool sent, std::string_view datagram, bool retry) {
        trace_.WriteTraceLine(channel, static_cast<int16_t>(sent ? -1 : 0), datagram,
                              static_cast<int16_t>(retry ? -1 : 0));
    };
    // The link gets a pointer to the text table, not a copy, so the table must stay in place as
    // long as the link uses it.
    s.strings = &strings();
    link_services_ = std::make_unique<StationLinkServices>(*this, *link_);
    decoders_->Attach();
    conversations_->Attach();
    // The status follow-ups and the second reply dispatcher stand behind the decoders' entry.
    conversations_->FollowUp().Attach();
}

void Station::WireClipStore() {
    // The servers deliver a domain's bulk clip file to the station's own clip-file listener of
    // that domain (the first address it listens on).
    clip_store_->UseStationListeners([this](int d) -> std::pair<std::string, int> {
        // The listener is looked up when the clip store asks, not now: the listeners are opened
        // later, in BindNetworkCards. An empty address with port 0 tells the clip store that the
        // domain has no listening socket.
        const auto l = sockets_->wsDTA().Listeners(d);
        if (l.empty() || !l[0] || l[0]->State() != platform::TcpState::Listening) return {"", 0};
        return {l[0]->LocalAddress(), l[0]->LocalPort()};
    });
    sockets_->wsDTA().OnConnectionRequest = [this](int d, platform::ConnectionRequest& r) {
        clip_store_->OnClipFileConnection(d, r);
    };
    // An overflow raised a domain's Max_Records: the new size must survive a restart.
    auto clip_store_station = std::make_unique<ClipStoreStation>(*this);
    // Both roles are registered while the pointer still has the concrete type. Moving the pointer
    // afterwards does not move the object, so the registered references stay good.
    clip_store_->roles().Register<ClipStoreSettingsSaving>(*clip_store_station);
    clip_store_->roles().Register<ClipFileSplash>(*clip_store_station);
    clip_store_station_ = std::move(clip_store_station);
    list_paging_ = std::make_unique<ClipStorePaging>(*clip_store_);
    // The splash finds the paging through this role when its closing timer fires, so it needs no
    // knowledge of the clip store.
    roles_.Register<ListPaging>(*list_paging_);
}

frmLogin& Station::login() { return *login_; }
frmSetUsers& Station::user_editor() { return *user_editor_; }
frmAbout& Station::about() { return *about_; }

// The pointers are borrowed: the station still owns the windows and destroys each one some time
// after it closes, so callers should not keep them.
std::vector<frmALARM*> Station::AlarmWindows() const {
    std::vector<frmALARM*> v;
    for (const auto& a : alarms_) {
        if (a->Loaded()) v.push_back(a.get());
    }
    return v;
}

void Station::Start() {
    // Cleared before the window is shown, so that the next Stop or MainUnloaded does the shut-down
    // work again.
    ended_ = false;
    main_->Show();
}

// Shuts the traffic down without touching the windows and without calling OnEnded. If the main
// window unloads afterwards, MainUnloaded finds ended_ set, skips this work and does the rest.
void Station::Stop() {
    if (ended_) return;
    ended_ = true;
    // Nobody can answer the shut-down questions of a stop from outside: the program closes as
    // after a Yes to the exit question and a No to keeping the layout.
    WriteLog("Program Closing");
    // The outputs are stopped while the link and the sockets are still open; the sockets close
    // last because the parts before them may use them.
    if (auto* outputs = roles_.Find<StatusOutputsShutdown>()) outputs->StopStatusOutputs();
    trace_.CloseAll();
    conversations_->FollowUp().Loop().Stop();
    link_->Stop();
    clip_store_->Stop();
    sockets_->CloseAll();
}

void Station::MainUnloaded() {
    // The old value is kept because the flag is set at once: a Stop called during the steps below
    // then returns without repeating them.
    const bool was_ended = ended_;
    ended_ = true;
    if (!was_ended) {
        if (auto* outputs = roles_.Find<StatusOutputsShutdown>()) outputs->StopStatusOutputs();
        trace_.CloseAll();
        conversations_->FollowUp().Loop().Stop();
        link_->Stop();
        clip_store_->Stop();
        sockets_->CloseAll();
    }
    for (auto& a : alarms_) {
        if (a->Loaded()) a->Unload(platform::UnloadMode::Owner);
    }
    // The casts give the list one element type. The splash may never have been shown or may be
    // gone already, so a null pointer is expected here. The list holds copies of the raw pointers,
    // so the splash's hook can empty splash_ while the loop runs.
    for (platform::Form* f : {static_cast<platform::Form*>(login_.get()),
                              static_cast<platform::Form*>(user_editor_.get()),
                              static_cast<platform::Form*>(about_.get()),
                              static_cast<platform::Form*>(splash_.get())}) {
        if (f && f->Loaded()) f->Unload(platform::UnloadMode::Owner);
    }
    // Posted, so that OnEnded runs from the event loop once the main window's unload has returned,
    // not in the middle of it.
    loop_.Post([this] {
        if (OnEnded) OnEnded();
    });
}

// Answers whether this station may run the automation now. With show_message false the refusal is
// silent, which suits callers that just need the answer.
bool Station::CheckMasterStation(bool show_message) {
    if (run.MasterActive) return true;
    if (show_message) {
        services_.MsgBox("This QVX is currently not the master QVX.  This function can't be performed at this time.",
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, Text(206));
    }
    return false;
}

// Opens one more alarm window; several can be open together. The returned reference is good until
// the window has closed and the posted clean-up has run.
frmALARM& Station::ShowAlarm(const std::string& text, bool audible) {
    alarms_.push_back(std::make_unique<frmALARM>(*this, text, audible));
    // The raw address stays valid when the vector grows or the owning pointer moves, so the hook
    // can use it to find its window again.
    frmALARM* raw = alarms_.back().get();
    raw->AfterUnload = [this, raw] {
        auto it = std::find_if(alarms_.begin(), alarms_.end(), [raw](const auto& p) { return p.get() == raw; });
        if (it == alarms_.end()) return;
        // The hook belongs to the window that is closing, so erasing the owner outright would
        // destroy the window and this running function with it. Ownership moves to graveyard_
        // first, and the posted task destroys the window later.
        graveyard_.push_back(std::move(*it));
        alarms_.erase(it);
        loop_.Post([this] { desktop_.DestroyAllLater(graveyard_); });
    };
    raw->Show();
    return *raw;
}

void Station::AlarmClosed(frmALARM* window) {
    // The alarm box's output stays on while any alarm window is still open: one operator's OK
    // must not silence another alarm that nobody has seen yet.
    for (const auto& a : alarms_) {
        // The closing window is left out of the search because it may still count as loaded at
        // this moment.
        if (a.get() != window && a->Loaded()) return;
    }
    const int16_t out = settings_.features.AlarmBoxChannel;
    // The range test comes before the cast, since -1 turned into size_t would be a huge index. A
    // channel outside 0 to 4 makes no request.
    if (out >= 0 && out <= 4) run.AlarmBoxRequests[static_cast<size_t>(out)] = 1;
}

void Station::ShowSplash() {
    // A second call while a splash exists does nothing, even if that splash is hidden. After it
    // has closed, splash_ is null and a new one can be opened.
    if (splash_) return;
    splash_ = std::make_unique<frmStart>(*this);
    splash_->AfterUnload = [this] { SplashClosed(); };
    splash_->Show();
}

void Station::SplashClosed() {
    if (!splash_) return;
    // Moving the pointer leaves splash_ null at once, so progress reports that come after the
    // close are dropped. The window itself is still in its own unload and is destroyed from the
    // loop.
    graveyard_.push_back(std::move(splash_));
    loop_.Post([this] { desktop_.DestroyAllLater(graveyard_); });
}

void Station::SplashProgress(int domain, int max, int value) {
    // Reports for a splash not yet loaded or already closed are ignored. The test asks for loaded,
    // not visible, so a splash that stepped aside still takes reports and stays due to start the
    // paging.
    if (splash_ && splash_->Loaded()) splash_->Progress(domain, max, value);
}

void Station::KeepSplash() {
    // Restarts the three-second wait without changing a bar, for traffic that has no progress
    // figure to show.
    if (splash_ && splash_->Loaded()) splash_->timeUNLOAD.Restart();
}

void Station::SplashCount(int domain, int32_t records) {
    if (!splash_ || !splash_->Loaded()) return;
    // A domain without a label shows no count, but the report still postpones the close.
    if (platform::Label* l = splash_->lblCount.Get(domain)) l->SetCaption(std::to_string(records));
    splash_->timeUNLOAD.Restart();
}

void Station::SplashStep(int domain, int32_t step) {
    // Unlike SplashProgress, KeepSplash and SplashCount, a step or a full bar does not postpone
    // the close.
    if (splash_ && splash_->Loaded()) splash_->StepProgress(domain, step);
}

void Station::SplashFull(int domain) {
    if (splash_ && splash_->Loaded()) splash_->FillProgress(domain);
}

bool Station::SaveScreenLayout() {
    // The layout is saved under the current user's index, so it has to be called before a logout
    // changes that index.
    const platform::IniStatus status = layouts_.SaveScreenLayout(users_.CurrentUserIndex());
    if (status.ok()) return true;
    WriteLog("Screen layout not saved: " + status.message);
    services().MsgBox("The screen layout could not be saved to SCREEN.INI (" + status.message + ").",
                      platform::MsgButtons::OK, platform::MsgIcon::Critical, Text(206));
    return false;
}

// The values are copied into the conversations and their follow-ups, so this must be called again
// after these settings change; until then the old values stay in force.
void Station::ApplyReplySettings() {
    const GeneralSettings& g = settings_.general;
    IdConversationSettings& c = conversations_->Settings;
    c.eight_byte_mode_only = settings_.features.EightByteModeOnly;
    c.preset_drop_frame = g.PresetDropFrame;
    c.sv_crash_record_prefix = g.SVCrashRecordPrefix;
    c.sv_crash_record_append = g.SVCrashRecordAppend;
    c.crash_record_prefix = g.CrashRecordPrefix;
    c.crash_day_prefix = g.CrashDayPrefix;
    ReplyFollowUpSettings& f = conversations_->FollowUp().Settings;
    f.crash_record_duration = g.SVCrashRecordDuration;
    f.add_id_kill_days = g.AddIDKillDays;
    conversations_->FollowUp().Reports().GangOffset = g.GangOffset;
}

LinkStationConfig Station::MakeLinkStationConfig() const {
    LinkStationConfig c;
    const GeneralSettings& g = settings_.general;
    c.sv_udp_address = g.SVUDPAddress;
    c.video_standard_pal = g.VideoStandardPal;
    c.record_termination = g.RecordTermination;
    c.manual_record_delay_time = g.ManualRecordDelayTime;
    c.protect_append = g.ProtectAppend[1];
    c.sv_low_time_warning = g.SVLowTimeWarning;
    c.update_pc_clock = g.UpdatePCClock;
    c.remaining_space_offset_1 = g.RemainingSpaceOffset[1];
    c.remaining_space_offset_2 = g.RemainingSpaceOffset[2];
    // Cards count from 1, so entry 0 is left alone, and the shorter of the two arrays sets the
    // end. The addresses are trimmed as in BindNetworkCards, so the link and the sockets name a
    // card by the same text.
    for (size_t n = 1; n < c.card_addresses.size() && n < g.NetworkCardIp.size(); ++n)
        c.card_addresses[n] = std::string(Trim(g.NetworkCardIp[n]));
    return c;
}

// Hands over the station-wide part alone. The channel and domain parts travel in MakeLinkConfig,
// which RunStartup passes to the link's Start.
void Station::ApplyLinkStationSettings() { link().SetStationConfig(MakeLinkStationConfig()); }

LinkConfig Station::MakeLinkConfig() const {
    LinkConfig c;
    c.station = MakeLinkStationConfig();
    const ServerChannelSettings& ch = settings_.channels;
    // Channels count from 0, whereas the domains below count from 1 to 8 and leave entry 0 at its
    // default.
    for (size_t n = 0; n < static_cast<size_t>(kServerChannelCount); ++n) {
        LinkChannelConfig& l = c.channels[n];
        l.enabled = ch.ChannelEnabled[n];
        l.label = ch.ChannelLabel[n];
        l.address = ch.ChannelAddress[n];
        l.address2 = ch.ChannelAddress2[n];
        l.nic = ch.ChannelNic[n];
        l.nic2 = ch.ChannelNic2[n];
        l.port = ch.ChannelPort[n];
        l.codec = ch.ChannelCodec[n];
        l.domain = ch.ChannelDomain[n];
        l.key_lock = ch.ChannelKeyLock[n];
        l.function = ch.ChannelFunction[n];
        l.protect_server = ch.ChannelProtectServer[n];
        l.protect_record = ch.ChannelProtectRecord[n];
        l.protect_play = ch.ChannelProtectPlay[n];
        l.auto_input = ch.ChannelAutoInput[n];
    }
    for (size_t d = 1; d <= 8; ++d) {
        c.domains[d].unicode = settings_.ServerDomains[d].Unicode;
        c.domains[d].reload_on_com_error = settings_.ServerDomains[d].ReloadOnComError;
        c.domains[d].logging = settings_.VozavIvavLogging[d];
    }
    return c;
}

// Returns true without a word when the write went well. Otherwise it logs the reason, tells the
// operator and returns false, so a caller needs no message of its own.
bool SettingsFileSaved(Station& st, const platform::IniStatus& status, std::string_view file_name) {
    if (status.ok()) return true;
    st.WriteLog("Settings not saved: " + status.message);
    // A text too long for the file is the operator's to shorten, not the folder's fault.
    const bool too_long = status.error == std::errc::value_too_large;
    st.services().MsgBox("The settings could not be saved to " + std::string(file_name) + " (" + status.message +
                             ").  " + (too_long ? "Please shorten that text and try again."
                                                : "Please check the program folder and try again."),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, st.Text(206));
    return false;
}

bool StationSettingsSaved(Station& st, const Settings& settings) {
    return SettingsFileSaved(st, st.SaveSettingsInOrder(settings), "QVX.INI");
}

platform::IniStatus Station::SaveSettingsInOrder(const Settings& settings) {
    // A queued save holds an older copy of the settings. If it were still under way, it could
    // reach the file after this one and undo the newer values.
    ini_writes_.Finish();
    return SaveSettings(settings);
}

// Queues a save whose file write is kept apart from the steps that use the station. change edits a
// copy and leaves settings_ as it is; settle learns whether the write succeeded, and told gets the
// full status with its message. Each of the three may be empty.
void Station::SaveSettingsBesideLoop(std::function<void(Settings&)> change, std::function<void(bool)> settle,
                                     std::function<void(const platform::IniStatus&)> told) {
    // The steps are separate functions that may outlive this call, so they share the copy and the
    // status through shared pointers. The write step captures these two and not the station, so it
    // touches no data that the loop may be changing.
    auto copy = std::make_shared<Settings>();
    auto status = std::make_shared<platform::IniStatus>();
    ini_writes_.Add(platform::OffLoopQueue::Steps{
        [this, copy, change = std::move(change)] {
            *copy = settings_;
            if (change) change(*copy);
        },
        [copy, status] {
            // A failure of any kind is the dialog's to tell, as a file that would not take the write.
            try {
                *status = SaveSettings(*copy);
            } catch (const std::exception& e) {
                *status = platform::IniStatus::Fail(std::make_error_code(std::errc::io_error),
                                                    "cannot write " + copy->paths.MainIniPath + ": " + e.what());
            }
        },
        [status, settle = std::move(settle)] {
            if (settle) settle(status->ok());
        },
        [status, told = std::move(told)] {
            if (told) told(*status);
        }});
}

}  // namespace qvx
