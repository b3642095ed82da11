// Every contact the automation has with the rest of the station, in one place: the EventBase
// table and its flags, the server channel link (senders, channel tables, domains), the clock, the activity log, the protocol trace, the settings
// it reads and the problem alerts it raises. The scheduler, the executors, the pre-record eject
// and the protect chase reach the station only through this class, so that a change in how the
// station is put together touches this file alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/station_limits.h"
#include "core/timecode.h"
#include "devices/procamp/procamp_protocol.h"
#include "device_link/device_events.h"
#include "device_link/vtr_status.h"
#include "eventbase/event_record.h"
#include "platform/clock.h"
#include "server_link/command_delivery.h"
#include "server_link/command_guards.h"

namespace platform {
class EventLoop;
}

namespace qvx {

class Station;
class AutomationEventBase;
class ServerLink;
struct ChannelState;
struct ServerDomain;
struct ClipInfoSlot;
class DeviceServerCommands;

// What the automation reads of one server channel's settings (as the link runs them).
struct AutomationChannel {
    bool enabled = false;
    std::string label;
    int domain = 1;
    int protect_server = 0;   // SV_Protect_Server, 0 none
    int protect_record = 0;   // SV_Protect_Record 0..5
    int protect_play = 0;     // SV_Protect_Play 0..2
    bool key_lock = false;
    int function = 0;         // 0 play and record, 1 play only, 2 record only
};

class StationContacts {
public:
    explicit StationContacts(Station& station);

    // --- The EventBase --------------------------------------------------------------------------
    // The table, or nullptr when the station has no EventBase store.
    EventTable* Events();
    void DeleteEvent(int index);
    // The events' statuses or active states changed: the list redraws their rows after the tick.
    void EventRowsChanged(const std::vector<int>& indices);
    // An action of the event raised a problem; an action of its run starts (the list's mark).
    void MarkRunFailed(int index, DateValue run_date);
    void RunStarting(int index);
    // EventBaseChanged: a peer station copies the table again.
    void MarkEventBaseChanged();
    bool MasterActive() const;

    // --- Time -----------------------------------------------------------------------------------
    platform::EventLoop& loop() const;
    platform::LocalDateTime LocalNow() const;
    DateValue Today() const;
    // Seconds since local midnight, with the milliseconds.
    double NowSeconds() const;
    int64_t SteadyMs() const;

    // --- Server channels --------------------------------------------------------------------------
    void SendChannelCommand(int channel, std::string_view block, int tag);
    // SendChannelCommand with a watch on its datagram; CommandDelivery(ticket) tells later whether
    // the server answered it (ServerLink::SendWatchedCommand). Forget the ticket once judged.
    int SendWatchedCommand(int channel, std::string_view block, int tag);
    CommandFate CommandDelivery(int ticket) const;
    void ForgetCommand(int ticket);
    // The protect partner's copy of a command, as ServerLink::SendWithProtect.
    void SendWithProtect(int channel, std::string_view block, int tag, ProtectCopy command);
    AutomationChannel Channel(int channel) const;
    const ChannelState* State(int channel) const;
    bool Online(int channel) const;
    std::string LoadedID(int channel) const;
    // The link's record duration of the channel (the recording's time left counts down from it).
    void SetRecordDuration(int channel, const Timecode& duration);
    const ServerDomain* Domain(int domain) const;
    std::string ProtectChannelID(int domain, int protect_domain, std::string_view id) const;
    // The clip the reply decoding last described for the channel (its ClipInfo slot).
    const ClipInfoSlot* ClipInfo(int channel) const;
    VideoStandard Standard() const;

    // --- Tape decks (through the device link and its device servers) ------------------------------
    // SendDeviceServerCommand for deck `vtr` (1..16); nothing without a device link.
    void SendVtrCommand(int vtr, std::string_view block, int tag);
    // The same, watched: DeviceCommandFateOf(ticket) tells later whether the deck's device server
    // took the block, refused it or never answered (a ticket whose fate the device link does not
    // keep is Unknown).
    int SendWatchedVtrCommand(int vtr, std::string_view block, int tag);
    DeviceCommandFate DeviceCommandFateOf(int ticket);
    // The deck's status as its last status reply had it (all false before any reply, for a deck
    // outside 1..16 and without a device link).
    VTRStatus VtrStatus(int vtr);
    // How many status replies of the deck the link has taken since the start: a check compares
    // two counts to know whether a status came in between.
    uint64_t VtrStatusReplies(int vtr);
    // VTR_Label of the deck ("" outside 1..16).
    std::string VtrLabel(int vtr) const;

    // --- Settings -------------------------------------------------------------------------------
    bool EjectStart() const;
    // The protect chase's cue-back time (Cue_Back_Time, read as everywhere in the station), read
    // from the setting at each call: its frames (how long a recording must run before the chase
    // cues), and as the operand of the cue point's arithmetic.
    FrameCount CueBackFrames() const;
    Timecode CueBackTime() const;

    // --- Log, trace, texts, alerts ------------------------------------------------------------
    void WriteLog(std::string_view text) const;
    // EventBase_Trace: automation actions trace the channels they drive.
    bool TraceEnabled() const;
    void OpenTraceFile(int channel);
    void CloseTraceFile(int channel);
    bool TraceOpen(int channel) const;
    // Appends one line to the channel's trace file of today (opening it for that line when it is
    // not open); failures are silent like the trace's own.
    void WriteTraceNote(int channel, std::string_view line);
    std::string Text(int number) const;
    // Opens one more problem alert window with the text.
    std::function<void(const std::string& text)> show_problem;

    // --- Routers, processing amplifiers, converters, alarms ---------------------------------------
    // A router take to router 1..8 through its device server (the device link's queue of the
    // router's card); nothing without the device link. Watched as SendWatchedVtrCommand is.
    void SendRouterTake(int router, std::string_view take);
    int SendWatchedRouterTake(int router, std::string_view take);
    // RTR_Label of the router ("" outside 1..8).
    std::string RouterLabel(int router) const;
    // One payload to processing amplifier 1..16 under the requester tag (SendProcCommand).
    void SendProcCommand(int unit, std::string_view payload, int tag);
    // The processing amplifier's stored defaults, nothing for a unit outside 1..16.
    std::optional<ProcSettingValues> ProcDefaults(int unit) const;
    // One step of a converter preset recall on converter unit 1..16 (SendKV2PresetStep).
    void SendKV2PresetStep(int unit, int step, int preset);
    // The converter's unity preset (KV2_Preset_Unity); 0 for a unit outside 1..16.
    int Kv2UnityPreset(int unit) const;
    // Opens one more alarm window (AlarmText, AlarmAudible).
    void ShowAlarm(const std::string& text, bool audible);

private:
    Station& st_;
    mutable AutomationEventBase* store_ = nullptr;
    AutomationEventBase* Store() const;
    DeviceServerCommands* DeviceLinkPart();
    DeviceServerCommands* device_link_ = nullptr;
};

}  // namespace qvx
