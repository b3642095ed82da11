// The event editor's commit (Insert Event, Add Event / Update Event) without the window: the
// checks an event must pass before it is stored, and the assembly of the EventBase record from
// what the editor's controls hold. The window (cmdOK_Click) reads its controls into an
// EventInput, runs ValidateEvent, then AssembleEvent into the table's working copy (element 0),
// and stores it; tests call these functions directly.
//
// List positions are what the controls' lists hold (-1: nothing chosen); the codes stored in an
// event are the position + 1, except the time-code type, which is stored as its position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/dates.h"
#include "core/timecode.h"
#include "eventbase/event_record.h"
#include "platform/calendar.h"

namespace qvx {

// EventProcSettings of one processing-amplifier slot: the 19 settings, in the order of the
// slot's fields (video source, luma, black, chroma, hue, Kelvo link, noise reduction, video AGC,
// audio 1 and 2 source, gains 1R 1L 2R 2L, Brevo sync, delays 1A 1B 2A 2B).
inline constexpr int kEventProcSettingCount = 19;
using EventProcRow = std::array<int16_t, kEventProcSettingCount>;

// A slot's time box: its text as it stands (not trimmed), which the event stores, so that a stored
// event's time that reads as no time comes back as it stood; and beside it the time it reads as,
// read once where the text is set. A text that, trimmed, is "hh:mm:ss" or "hh:mm:ss;ff" (8 or 11
// characters) reads as its fields; any other text is no time, which the slot's times count as 0
// seconds. The checks count a duration's frames from the fields at their fixed places in the text
// as it stands, whatever its form (a stored "1:00:00;00" counts an hour there), so those fields are
// kept as a value too. The checks and the slot's times are sums of the values.
class SlotTimeBox {
public:
    SlotTimeBox(std::string text = std::string(kEmptyTimecode));
    SlotTimeBox(const char* text) : SlotTimeBox(std::string(text)) {}

    const std::string& Text() const { return text_; }
    const std::optional<Timecode>& Value() const { return value_; }
    // The frames the fields at their fixed places in the text make at a rate.
    FrameCount FramesAt(VideoStandard standard) const { return placed_.FramesAt(standard); }
    // Seconds since midnight as the scheduler counts them (TimecodeSeconds); 0 for no time.
    double Seconds(VideoStandard standard) const { return value_ ? TimecodeSeconds(standard, *value_) : 0; }

    friend bool operator==(const SlotTimeBox& a, const SlotTimeBox& b) { return a.text_ == b.text_; }

private:
    std::string text_;
    std::optional<Timecode> value_;
    Timecode placed_;   // the fields at their fixed places in the text as it stands
};

// One slot's enable flag and its start-time and duration boxes.
struct SlotTimeInput {
    bool enabled = false;
    SlotTimeBox start;
    SlotTimeBox duration;
    friend bool operator==(const SlotTimeInput&, const SlotTimeInput&) = default;
};

// Server command positions (cmbSVCMD).
inline constexpr int kSvCmdNone = 0, kSvCmdRecord = 1, kSvCmdLoopRecord = 2, kSvCmdExactRecord = 3,
                     kSvCmdPlay = 4, kSvCmdExactPlay = 5;
// Time-code type positions (cmbTimeCodeType): "Time Of Day".
inline constexpr int kTimeCodeTypeTimeOfDay = 2;
// Tape-deck command position "None"; alarm type position "None".
inline constexpr int kVtrCmdNone = 10;
inline constexpr int kAlarmTypeNone = 2;

struct ServerSlotInput {
    SlotTimeInput time;
    int channel_pos = -1;   // cmbSV: channel = position + 1
    int command_pos = -1;   // cmbSVCMD
    std::string every_day_id;
    std::array<std::string, 7> day_ids;   // Sunday .. Saturday
    std::string description;
    std::string agency;
    std::string type;
    int timecode_type_pos = -1;
    std::string preset_timecode{kEmptyTimecode};
    std::string kill_days;
    bool increment = false;
    bool aspect_4_3 = false;
    std::array<int, 16> audio{};   // sldAudio1..16 positions
    friend bool operator==(const ServerSlotInput&, const ServerSlotInput&) = default;
};

struct VtrSlotInput {
    SlotTimeInput time;
    int vtr_pos = -1;
    int start_command_pos = -1;
    int end_command_pos = -1;
    std::string start_timecode{kEmptyTimecode};
    std::string end_timecode{kEmptyTimecode};
    friend bool operator==(const VtrSlotInput&, const VtrSlotInput&) = default;
};

// A router source as its label-list record gives it: the physical input and its levels.
struct RouterSourceFacts {
    int16_t number = 0;
    std::array<bool, 8> levels{};
    friend bool operator==(const RouterSourceFacts&, const RouterSourceFacts&) = default;
};

struct RouterSlotInput {
    SlotTimeInput time;
    int router_pos = -1;
    int source_items = 0;        // items of imgcmbSRC
    int destination_items = 0;   // items of imgcmbDES
    bool source_selected = false;
    bool destination_selected = false;
    std::string source_text;        // the selected items' labels (EditorRouterItemLabel of their texts)
    std::string destination_text;
    // The selected records as the router's label lists hold them; nullopt when the record named by
    // the item's key is outside the lists (the slot's numbers and levels then stay as they were).
    std::optional<RouterSourceFacts> source;
    std::optional<int16_t> destination;
    friend bool operator==(const RouterSlotInput&, const RouterSlotInput&) = default;
};

struct AlarmInput {
    SlotTimeInput time;
    int start_type_pos = -1;
    std::string start_message;
    int end_type_pos = -1;
    std::string end_message;
    friend bool operator==(const AlarmInput&, const AlarmInput&) = default;
};

struct GpiInput {
    SlotTimeInput time;
    int gpi_pos = -1;
    int start_output_pos = -1;
    int end_output_pos = -1;
    friend bool operator==(const GpiInput&, const GpiInput&) = default;
};

struct ProcSlotInput {
    SlotTimeInput time;
    int proc_pos = -1;           // cmbPROC: 0..15 processing amplifiers, 16..31 converters
    bool use_default = false;    // chkProcDef ticked (a greyed box is not ticked)
    bool restore_after = false;  // chkProcRes
    bool lock_keypad = false;    // chkProcLock
    bool gimme_bars = false;     // chkProcGimme
    int preset_pos = -1;         // cmbPreset (converters)
    EventProcRow settings{};     // the slot's EventProcSettings
    friend bool operator==(const ProcSlotInput&, const ProcSlotInput&) = default;
};

// Everything the commit reads of the editor.
struct EventInput {
    platform::Date from;
    platform::Date to;
    DayFlags days{};                  // chkSUN .. chkSAT
    std::array<bool, 5> active{};     // chkACTIVE(1..4): Yes, No, Skip Once, One Time
    std::string description;          // txtDESC
    std::string overall_start{kEmptyTimecode};      // lblST
    std::string overall_end{kEmptyTimecode};        // lblEND
    std::string overall_duration{kEmptyTimecode};   // lblDURATION
    std::array<ServerSlotInput, kServerSlots> server;
    std::array<VtrSlotInput, kVtrSlots> vtr;
    std::array<RouterSlotInput, kRouterSlots> router;
    AlarmInput alarm;
    GpiInput gpi;
    std::array<ProcSlotInput, kProcSlots> proc;
    friend bool operator==(const EventInput&, const EventInput&) = default;
};

// What the checks ask of the station: the channel guard (which shows its own refusal) and
// whether a channel's server domain has identified itself as extended (Orvik) servers.
class CommitChannelChecks {
public:
    virtual bool CheckChannelCommand(int channel, bool record) = 0;
    virtual bool ExtendedDomain(int channel) const = 0;
    // How many characters an ID of the channel's server domain holds where the domain keeps
    // 8-byte IDs (the event's ID goes out cut to them); 0 on a domain of long IDs.
    virtual int ShortIdLength(int channel) const = 0;

protected:
    ~CommitChannelChecks() = default;
};

struct ValidationRules {
    platform::Date today;
    VideoStandard standard = VideoStandard::Ntsc;
    int16_t max_record_hours = 0;   // SVMaxRecordDuration
    std::string long_record_text;   // string 613: a record longer than the maximum
};

// The checks' refusal texts, as the editor shows them (title "Warning!").
namespace commit_text {
inline constexpr const char* kFromBeforeToday = "The 'From' date must occur on or after the current date.";
inline constexpr const char* kToBeforeToday = "The 'To' date must occur on or after the current date.";
inline constexpr const char* kFromAfterTo = "The 'To' date must either equal or occur after the 'From' date.";
inline constexpr const char* kNoActiveDay = "Please select at least one active day (Sunday-Saturday).";
inline constexpr const char* kNoActiveDayInRange = "None of the active days selected occur during the scheduled dates.";
inline constexpr const char* kNoDevice = "Please schedule at least one device (Server, VTR, Router, etc.).";
inline constexpr const char* kMissingId = "Please enter a valid ID on all active days (server device).";
// An event's ID longer than its channel's server takes: the ID, its length and the server's.
inline std::string IdTooLong(const std::string& id, std::size_t length, int limit) {
    return "The ID " + id + " has " + std::to_string(length) + " characters; the server of this channel takes IDs of " +
           std::to_string(limit) + " characters at most.  Please enter a shorter ID.";
}
inline constexpr const char* kOpenEndedRecord =
    "Open ended recordings are not permitted to be scheduled.  Please enter a duration greater than 5 seconds.";
inline constexpr const char* kShortRecord = "The minimum scheduled record duration is 15 seconds.";
// The longest record is string 613 of the string table.
inline constexpr int kLongRecordText = 613;
inline constexpr const char* kExactRecordPastMidnight =
    "Exact records cannot end after midnight on non-Orvik servers.  Please use the record command.";
inline constexpr const char* kExactInFirstSeconds =
    "Sorry.  Exact record or exact play commands are not supported in the first 15 seconds of any given day.";
inline constexpr const char* kVtrDuration =
    "Please check the VTR durations.  The end command will occur at the same time as the start command.";
inline constexpr const char* kRouterItems = "The source or destination on one of the router events is not valid.";
inline constexpr const char* kAlarmDuration =
    "Please check the Alarm duration.  The end command will occur at the same time as the start command.";
inline constexpr const char* kGpiDuration =
    "Please check the GPI duration.  The end command will occur at the same time as the start command.";
inline constexpr const char* kProcRestoreDuration =
    "Please check the Proc duration.  The return to default will occur at the same time the event starts.";
inline constexpr const char* kProcLockDuration =
    "Please check the Proc duration.  The lock key pad will be released as soon as the event starts.";
// The station's own refusals, beyond the checks above.
inline constexpr const char* kKillDays = "Please enter kill days from 0 to 32767 (server device).";
inline constexpr const char* kEventGone =
    "The event shown in the editor is no longer in the EventBase (another EventBase was opened or copied "
    "from the other station, or the event was deleted).  Nothing was stored: use Insert Event to store it "
    "as a new event.";
inline constexpr const char* kEventBaseFull =
    "The EventBase holds 32767 events, as many as it can.  Delete events before adding new ones.";
}  // namespace commit_text

struct ValidationOutcome {
    // Whether every check passed.
    bool passed = false;
    // The refusal to show; empty when the channel guard refused (it showed its own).
    std::string message;
    // The From date is set to today (the From-date check refused).
    bool from_to_today = false;
    // Server slots (index 0, 1) whose time-code type goes to "Time Of Day": an Exact Record slot
    // that passed its midnight test, whatever a later check decides.
    std::array<bool, kServerSlots> time_of_day{};
};

// The fifteen checks after the privilege and master-station guards, in their order; the first
// that fails ends the validation. `input` is read only.
ValidationOutcome ValidateEvent(const EventInput& input, const ValidationRules& rules, CommitChannelChecks& checks);

// When the event is assembled: today's date and the seconds since midnight of the station clock.
struct AssemblyMoment {
    DateValue today;
    double now_seconds = 0;
    VideoStandard standard = VideoStandard::Ntsc;
};

// The one timing rule of every slot (enabled or not): the head's enable flag, texts, seconds,
// days (moved a day on when the slot reaches midnight), state and last-run dates; an enabled slot
// is offered to `latest`.
void AssembleSlotHead(SubEventHead& head, const SlotTimeInput& time, const DayFlags& days, int16_t slot_code,
                      const AssemblyMoment& moment, LatestEnd& latest);

// Fills `record` (the table's working copy) from the input: the overall part, then every slot in
// slot-code order, then LastDevice. Fields the editor does not write keep what the record held.
// Returns the latest end found.
LatestEnd AssembleEvent(EventRecord& record, const EventInput& input, const AssemblyMoment& moment);

// Where a commit stores the working copy: the bound event's index when it is given, else the
// lowest free element, else one past the last; 0 when the table holds as many events as it can.
int StoreTargetIndex(const EventTable& table, int bound_index);

}  // namespace qvx
