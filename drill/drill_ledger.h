// What the drill checks of the starts: every start the day owes is taken exactly once, on its
// day, or reported (a problem window or a log line naming its event); none is lost without a
// word, none is taken twice (by one station or by the master and its backup together), and no
// start comes on a day or at a time the schedule owes none. The ledger is told of every start
// the stations measured and every problem they raised, and gives the tally and the findings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drill/drill_faults.h"
#include "drill/drill_schedule.h"

namespace qvx {

// One start a station measured (its server executor's first tick), in the station's own terms.
struct ObservedStart {
    int station = 0;          // 1 master, 2 backup, 0 seen by the device (either station)
    int channel = 0;
    DateValue date;           // the station's local date when it started
    double due_seconds = 0;   // the time of day it was due
    double started_seconds = 0;
    double late_ms = 0;
    double true_run_seconds = -1;   // when it came on the equipment's clock (run time; -1 unknown)
};

// What a simulated server received of a server start. Its first block: the first block of a
// record or play under a job's request tag (its ID query or cue; the ID names the event) or the
// block of a transport command (no ID: it goes to the channel's transport due the automation's
// clock had reached). A record's out point (44 15, its duration). The block that makes the clip
// run: a record's 20 02, a play's 20 01 (an Exact Play's timed to leave the station 364 ms before
// its start). And an Exact Record's end time code (C4 87), which ends its recording exactly. An
// out point, a run or an end block names the event of the start whose conversation it belongs to.
// A step is a block of the start's conversation after its first that names an ID: a record's
// cue-up (A8 02, or AC 02 with a preset time code), a play's load (28 31), a numbered ID asked
// after the server said the first was in use (C8 4A again, or on the long-ID domain the long-ID
// lookup CF C4 again), and the clip fields and text attributes a record writes (CF 44, CF CC);
// and a record's time-code mode block (C1 B7, tag 0, before its cue-up), which names no ID.
// On the long-ID domain a record's or play's first block is the long-ID lookup (CF C4, the ID in
// full), and an Exact Record or Exact Play is started by the timed start (C4 CD, its start time).
enum class ServerBlock { First, Run, End, Out, Step, Timed };
// What a block asks of the server.
enum class DrillServerKind {
    None, IdQuery, IdCue, Stop, Pause, Rewind, FastForward, Record, Play, OutPoint, EndTimecode,
    CueUp, CueUpAt, Load, NumberedQuery, ClipFields, TextAttribute, LongIdLookup, TimedStart, NumberedLookup, TimecodeMode
};
// The clip fields a CF 44 block writes, as read from it: the mask of the fields it carries (8 the
// kill date, 16 the description, 32 the agency, 64 the type) and their values (texts with their
// NUL padding taken off; the kill date as day, month and year).
struct DrillClipFields {
    int mask = 0;
    int kill_day = 0, kill_month = 0, kill_year = 0;
    std::string description{}, agency{}, type{};
};
struct ServerReceipt {
    int channel = 0;
    int event = 0;            // the event its ID names; 0 for a transport command
    double run_seconds = 0;   // when it arrived, on the equipment room's clock (run time)
    ServerBlock block = ServerBlock::First;
    double end_seconds = -1;  // an end block: the time of day its time code gives
    DrillServerKind kind = DrillServerKind::None;   // None: the block the `block` names, as owed
    std::string id{};         // a first block's ID as sent (its padding taken off)
    int64_t frames = -1;      // an out point's or end time code's frames (25 a second)
    std::string timecode{};   // an out point's, end time code's or preset's label as sent ("00:04:59;24")
    bool drop_flag = false;   // a cue-up at a preset time code: its frames byte's drop-frame flag (0x40)
    int mode = -1;            // a time-code mode block's mode byte
    int sender = 0;           // the station that sent it: 1 master, 2 backup, 0 not known
    // A run or end block under tag 0 (an Exact Play's play command, an Exact Record's end time
    // code): `event` is the channel's last start of its kind, not the block's own job.
    bool by_kind = false;
    // A numbered ID's query: the ID asked before it under the job's tag, and whether the server
    // held that ID when the drill read its traffic (only a held ID owes a numbered one).
    std::string asked_before{};
    bool held = true;
    DrillClipFields fields{};   // a CF 44 block's fields
    int attribute = 0;          // a CF CC block's attribute number, and its text
    std::string text{};
};

// A start more than a frame (40 ms) off its due time is late unless a drawn fault explains it.
inline constexpr double kDrillLateMs = 40.0;
// An exact command's action starts this long before its time (the editor stores it so), and an
// Exact Play's play command leaves the station this long before its time.
inline constexpr double kDrillExactLeadSeconds = 10.0;
inline constexpr double kDrillExactPlayLeadSeconds = 0.364;
// The stations' video standard (PAL): time codes count 25 frames a second.
inline constexpr int kDrillFps = 25;

// What the ledger needs of a channel's server domain to encode what a start owes on it, from the
// event the schedule drew: its time codes' rate and drop-frame counting, the longest ID its ID
// blocks carry, and whether its servers keep a clip's texts as attributes (extended IDs: the
// description, agency and source go as text attributes CF CC, not as clip fields).
struct DrillDomainForm {
    int fps = kDrillFps;
    bool drop_frame = false;
    size_t id_length = 8;
    bool extended_ids = false;
};

// The mode byte a time-code mode block C1 B7 carries for a record's time-code mode (1 a preset
// time code, 2 time of day, 3 VITC 1, 4 VITC 2, 5 LTC); -1 for none (0: no block is sent).
int DrillTimecodeModeByte(int timecode_type);

// The label a time code block carries for a duration or a time of day (seconds, frames as their
// fraction) on a domain: hours, minutes, seconds and frames at its frame rate, counted drop-frame
// where it drops (a drop-frame domain's frames run at 1000/1001 of its rate).
std::string DrillTimecodeLabel(double seconds, const DrillDomainForm& domain);

// The ID a block names for an event's ID on a domain: cut to the domain's ID length.
std::string DrillOwedId(const std::string& id, const DrillDomainForm& domain);
// The numbered ID a record asks for the count-th time its ID was in use: the ID with the count
// after it, the ID cut so that both fit the domain's ID length (D0013, 1: D00131; 2: D00132).
std::string DrillNumberedId(const std::string& id, int count, const DrillDomainForm& domain);
// The clip fields a record's CF 44 owes: the kill date kill_days after the day it starts; the
// description, the agency (on a domain without extended IDs) and the type.
DrillClipFields DrillOwedClipFields(DateValue day, int kill_days, const std::string& description, const std::string& agency,
                                    const std::string& type, const DrillDomainForm& domain);
// A text attribute's number and what a record owes it on an extended-ID domain: 1 the source
// (the channel's label and "-QVX_AUTO", 19 characters at most), 12 the description, 13 the agency.
std::vector<std::pair<int, std::string>> DrillOwedAttributes(const std::string& label, const std::string& description,
                                                              const std::string& agency);

// What the router is told of a take, as the drill names it ("take of source 5 to destination 12",
// and " on level 1" where the router's protocol carries its levels).
std::string DrillTakeText(int source, int destination, const std::vector<int>& levels);

struct DrillTally {
    int due = 0;              // checked dues
    int device_due = 0;       // of them, the decks', router's, proc amp's, converter's and alarms'
    int device_started = 0;
    int started = 0;          // checked dues taken exactly once
    int reported = 0;         // checked dues not taken but reported
    // Checked dues taken once whose clip did not run (no record or play command, no end of an
    // Exact Record) or that a station reported as not done, a drawn fault to explain it.
    int failed_reported = 0;
    int lost = 0;             // checked dues neither taken nor reported
    // Checked server dues taken once, but their clip did not run or a station reported them as not
    // done, and no drawn fault explains it (counted with the lost: not done as owed).
    int unexplained_failures = 0;
    int doubled = 0;          // dues (checked or not) taken more than once
    // Dues taken twice, reported instead of doubled: run early by a station whose clock was
    // stepped on, and run again at their time by the master started again meanwhile (it keeps
    // the once-a-day stamps in memory only, so it cannot know of the early run).
    int rerun_after_restart = 0;
    // Dues taken twice, reported instead of doubled: taken by the master and by its backup in one
    // of the two windows the mirroring leaves by design (the master's run after the backup's last
    // whole copy began, repeated by the backup taking over at its kill; or the master started again
    // and the backup, not yet yielding, both running it). Each run is judged for content.
    int handover = 0;
    int server_due = 0;       // checked dues of the server channels
    int received = 0;         // of them, received by their server exactly once
    // Server starts received more than 40 ms off their due (an Exact Play: or its play command off
    // its time), or on time by the run's clock but off by the automation's where a drawn step
    // moved it (the station did not follow the step), and no fault explains it.
    int late_over_frame = 0;
    int late_explained = 0;   // server starts off their time, a drawn fault explains
    int unexplained_reports = 0;   // server dues not received, reported, but no drawn fault explains it
    int unexpected = 0;       // starts no due explains
    // Starts whose blocks were not the command the schedule owes: the kind of command, the day's ID,
    // a record's out point or an Exact Record's end time code to the frame, the copy its protect
    // partner got, the command a deck got or the take the router got.
    int wrong = 0;
    int unattributed_reports = 0;
    // The automation's clock off the run's, as the stations set it from the servers' (where no
    // drawn step of a clock moved it): its range, and how many times it was more than a frame off.
    double clock_min_ms = 0;
    double clock_max_ms = 0;
    int clock_off = 0;
    double late_median_ms = 0;
    double late_worst_ms = 0;
    int late_count = 0;
    int late_over_second = 0;   // starts more than a second late (a clock stepped over them)
};

class StartLedger {
public:
    StartLedger(const DrillSchedule& schedule, const DrillWindow& window);

    void Started(const ObservedStart& start);
    // A start a simulated server received (server channels are judged by these alone).
    void Received(const ServerReceipt& receipt);
    // The faults drawn for the run: what explains a start that came late or did not come.
    void SetFaults(std::vector<DrillFault> faults) { faults_ = std::move(faults); }
    // The domain a server channel is in (PAL with 8-character IDs unless told).
    void SetDomain(int channel, const DrillDomainForm& domain) { domains_[channel] = domain; }
    // The clock of the station that runs the automation is this far ahead of run time from
    // run_seconds on (told when it changes).
    void ClockOffset(double run_seconds, double offset_ms);
    // A station's log line says it started `event` on the device of ledger channel `key` at about
    // run time run_seconds (its clock's time less the clock's steps).
    void StartLogged(int key, int event, double run_seconds);
    // `starts` starts a device saw on the ledger's channel `key` at run time run_seconds (on the
    // equipment room's clock, which no fault steps). A start a station's log line names (told
    // before, within seconds of it) goes to the event the line names; the others to the key's dues
    // that have no start yet, nearest in time first, and only the starts left over to a due once
    // more: after a clock step two dues of a device come close together, and the nearest due may
    // well be the one started just before the step.
    // `what` is what the device was told ("Record", "Play", a take), "" when not known.
    void SeenOnDevice(int key, double run_seconds, int starts, const std::string& what = "");
    // The station was started again (from its files) at run time run_seconds.
    void Restarted(int station, double run_seconds) { restarts_.push_back({station, run_seconds}); }
    // The master was killed at run time run_seconds.
    void Killed(double run_seconds) { kills_.push_back(run_seconds); }
    // The backup took the automation over (the master silent) at run time run_seconds.
    void TookOver(double run_seconds) { takeovers_.push_back(run_seconds); }
    // The backup handed the automation back (the master answering again) at run time run_seconds.
    void HandedBack(double run_seconds) { handbacks_.push_back(run_seconds); }
    // The backup put a whole copy of the master's table in place at run time `whole`; the copy
    // began at `begun` (the master answers each copy from its table as it stood then).
    void MirrorCopied(double begun, double whole) { copies_.push_back({begun, whole}); }
    // A problem window or log line of a station naming the event, at run time run_seconds.
    void Reported(int station, const std::string& text, double run_seconds);

    DrillTally Tally() const;
    // One line for every lost, doubled or unexpected start.
    std::vector<std::string> Findings() const;
    // One line for every start reported rather than found (run again after a restart), and for
    // every drawn fault that explains starts off their time or not done.
    std::vector<std::string> Notes() const;
    bool Holds() const;

private:
    struct Entry {
        DueStart due;
        std::vector<ObservedStart> starts;
        std::vector<std::string> reports;
        std::vector<double> received;   // run seconds of each first block (server channels)
        std::vector<double> runs;       // run seconds of each block that ran the clip
        std::vector<std::pair<double, double>> ends;   // an Exact Record's end blocks: (run seconds, time of day)
        std::vector<std::string> end_labels;           // their labels, as `ends`
        std::vector<ServerReceipt> firsts;        // the first blocks themselves, as `received`
        std::vector<ServerReceipt> run_blocks;    // the blocks that ran the clip, as `runs`
        std::vector<ServerReceipt> outs;          // a record's out points
        std::vector<ServerReceipt> partner;       // the first blocks its protect partner received
        std::vector<ServerReceipt> steps;         // the steps of its conversation that name an ID
        std::vector<ServerReceipt> partner_steps; // its protect partner's steps
        std::vector<ServerReceipt> partner_runs;  // its protect partner's run and end blocks
        std::vector<ServerReceipt> timed;         // its timed starts (the long-ID domain)
        std::vector<std::string> seen;            // what its device was told, a start at a time
    };
    // What the schedule meant of an event: its server command, its IDs, its out point and the time
    // of day its clip ends; for a device, what the device is told.
    struct Plan {
        int command = 0;
        double end_seconds = -1;
        double out_seconds = -1;    // a record's duration
        double start_seconds = -1;  // its start time of day (a timed start's)
        std::vector<std::string> ids;   // the day's ID by weekday (0 Sunday)
        std::string device;         // a deck's "Record" or "Play", the router's take, a converter's recall
        std::vector<std::string> settings;   // a processing amplifier's settings, each as the drill names it
        int kill_days = 0;          // a record's clip texts and kill days
        std::string description, agency, type;
        int timecode_type = 0;      // a record's time-code mode: 1 a preset time code, 2..5 a mode block
        double preset_seconds = 0;  // its preset time code (mode 1)
    };
    // A record's out point: its duration, or with a preset time code the preset plus its duration.
    static double OwedOutSeconds(const Plan& p) { return p.timecode_type == 1 ? p.preset_seconds + p.out_seconds : p.out_seconds; }
    // The mode bytes of the time-code mode blocks `channel` received over run time [from, to] (a
    // protect partner's too), whatever start they went with.
    std::vector<int> ModesNear(int channel, double from, double to) const;
    // The tally, the findings and the notes, all from one walk over the entries.
    struct Judged {
        DrillTally tally;
        std::vector<std::string> findings;
        std::vector<std::string> notes;
        std::map<std::string, std::pair<int, double>> explained;   // cause: count, worst offset ms
        std::map<std::string, int> failures_explained;              // cause: count
    };
    Judged Judge() const;
    void JudgeServer(const Entry& e, Judged& j, std::vector<double>& late) const;
    // What the run_index-th run of a start sent (its first block received[run_index] and the
    // blocks of its conversation after it), against what its event owes: one finding each thing
    // wrong.
    std::vector<std::string> WhatWasWrong(const Entry& e, size_t run_index) const;
    // Its protect partner's copy of that run: "" when it got what the protect settings allow,
    // once, and every block of it as owed.
    std::string PartnerFinding(const Entry& e, size_t run_index, bool& doubled) const;
    // The steps of a conversation on `channel` from its first block at run time `at` on, against
    // the ID `id` it owes (and the numbered IDs after it, only when the server held the ID asked
    // before): each block's ID, a record's clip fields and attributes. `who` heads each finding.
    // `sender`: where two stations took the start, only that station's blocks (0: any).
    std::vector<std::string> StepsWrong(const Entry& e, const std::vector<ServerReceipt>& steps, int channel, double at,
                                        const std::string& id, const std::string& who, int sender = 0) const;
    DrillDomainForm DomainOf(int channel) const;
    // What a processing amplifier's start was told against the settings its event owes: "" when
    // each owed setting was told as owed.
    std::string SettingsFinding(const Entry& e) const;
    // What a device start was told against what its event owes (SettingsFinding among it): "" when
    // as owed.
    std::string DeviceFinding(const Entry& e) const;
    void PartnerReceived(const ServerReceipt& r);
    void UnexpectedReceipt(const ServerReceipt& r);
    static bool IsServer(const Entry& e) { return e.due.channel >= 1 && e.due.channel <= kDrillChannels; }
    int CommandOf(const Entry& e) const;
    // The drawn fault that explains a server start off its time by late_ms (or missing, without
    // late_ms) over run time [from, to], as a text ("" when none does).
    std::string Explain(const Entry& e, double from, double to, std::optional<double> late_ms = std::nullopt) const;
    // The drawn faults on the entry's server (and its protect partner's) over [from, to].
    std::string ServerFaultCause(const Entry& e, double from, double to, bool partner) const;
    // A kill of the master over [from, to]: its actions die with it.
    std::string RestartCause(double from, double to) const;
    // A start received at `at` that the automation ran at a forward jump of its clock (a drawn step,
    // or the clock set that undid one): its time had come by the clock's new reading, not by the
    // old. Each such start is run at once, in the jump's millisecond.
    std::string CatchUpCause(const Entry& e, double at) const;
    // Why a start taken once did not run its clip or was reported as not done ("" when no drawn
    // fault explains it).
    std::string ExplainFailure(const Entry& e, double first) const;
    // Why a device start seen at `at` was reported as not done ("" when no drawn fault explains it).
    std::string ExplainDeviceFailure(const Entry& e, double at) const;
    // An Exact Play's play command off its time: the text of its cause, or "".
    std::string ExplainPlayCommand(const Entry& e, double first, double sent, double late_ms) const;
    // The offset of the automation's clock at run time t.
    double OffsetAt(double t) const;
    // The last drawn step of a station's clock that may keep the automation off at some run time
    // in [from, to] (from a second before the step until the clock sets that follow it), or null.
    const DrillFault* ClockStepReaching(double from, double to) const;
    // Run time run_seconds as the stations' local date and time of day.
    std::string RunDateTimeText(double run_seconds) const;
    std::vector<std::pair<double, double>> ClockSetOffsets() const;
    std::vector<DrillFault> faults_;
    std::vector<std::pair<double, double>> offsets_;   // (run seconds, ms ahead)
    std::map<int, Plan> plans_;                        // by event
    std::map<int, DrillDomainForm> domains_;           // by server channel
    DrillWindow window_;
    std::vector<Entry> entries_;
    std::map<int, std::vector<size_t>> by_channel_;
    std::map<int, std::vector<size_t>> by_event_;
    struct LoggedStart {
        int event = 0;
        double run_seconds = 0;
        bool used = false;
    };
    std::map<int, std::vector<LoggedStart>> logged_;   // by key
    // The entry of `event` on `key` due nearest run time `at` (within two hours), or null.
    Entry* DueOfEvent(int key, int event, double at);
    // The entry a run or end block goes to: the one it names, or another start of its channel taken
    // with it that still waits for such a block (on the protect partner when `partner`: the start
    // whose partner got its first block and no such block since).
    Entry& RunOrEndOf(Entry& named, const ServerReceipt& r, bool partner = false);
    // The channel's transport due a transport block of `kind` received at `at` belongs to, or null.
    Entry* TransportDue(int channel, double at, DrillServerKind kind);
    void Credit(Entry& e, int key, double run_seconds, const std::string& what = "");
    std::vector<ObservedStart> unexpected_;
    std::vector<std::pair<int, double>> restarts_;
    std::vector<double> kills_;
    // Why a start came twice, where a kill of the master explains it: the master ran it just
    // before it was killed, and the backup, taking over, had no copy of that run yet.
    std::string TakenAgainOnTakeover(double first, double second) const;
    // Whether the entry's two starts are a run the stepped clock made early and its run again
    // after a restart of the station.
    bool RerunAfterRestart(const Entry& e) const;
    std::vector<double> takeovers_, handbacks_;
    std::vector<std::pair<double, double>> copies_;   // the backup's whole copies: (begun, put in place)
    // The station that sent a start at run time `at`: `known` where the receipt or log says, else
    // what the run allows (the backup while the master was down, the master while the backup did
    // not run the automation), else 0.
    int StationAt(int known, double at) const;
    // Why two runs of one start, (station, run seconds) each, in time order, are the master and its
    // backup taking it in a window the mirroring leaves by design: at a kill of the master (its run
    // after the start of the backup's last whole copy before the kill, the backup's its catch-up on
    // taking over) or at the master's restart (both between the restart and the backup's yield).
    // "" when they are not.
    std::string HandoverWindow(int first_station, double first, int second_station, double second) const;
    // The runs of a start by two stations are told apart by their sender rather than by time.
    static bool SplitBySender(const Entry& e);
    int unattributed_reports_ = 0;
};

// A station's activity-log line of a deck's Record or Play at the start of an event
// ("00:08:04 VTR3 Play (start of event).   Event Details: ... Drill 262 ..."): the deck's ledger
// key, the event the line names and the line's time of day. Other lines give nothing.
struct LoggedDeckStart {
    int key = 0;
    int event = 0;
    double seconds = 0;
};
std::optional<LoggedDeckStart> ParseLoggedDeckStart(std::string_view line);

// The run-time seconds of a station's local date and time of day, as the window counts them.
double RunSecondsOf(const DrillWindow& window, DateValue date, double seconds);

}  // namespace qvx
