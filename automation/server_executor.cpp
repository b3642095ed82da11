#include "automation/server_executor.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "automation/executors.h"
#include "automation/station_contacts.h"
#include "core/activity_log.h"
#include "core/protocol_trace.h"
#include "eventbase/detail_texts.h"
#include "server_link/channel_state.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_domain.h"
#include "text/text_cut.h"
#include "automation/server_job_conversation.h"

namespace qvx {

namespace {

using server_command::kClipInformation;
using server_command::kIdExistence;
using server_command::kPlay;

constexpr int kProblemText = 468;
constexpr int kRecordCheckWaitMs = 10000;
constexpr int kPlayCheckWaitMs = 5000;
constexpr int kStatusPollRecordMs = 250;
constexpr int kExactRecordCloseMs = 3000;
// The play command of an exact play leaves the station this long before the start, so that the
// clip is on air at the start itself.
constexpr int kExactPlayLeadMs = 364;
constexpr int kMaxTimerInterval = 65535;
// A transport command queued behind others is waited for up to this tick (about 10 s); one still
// unanswered then is reported.
constexpr int kTransportWaitTicks = 11;

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string ClockText(double seconds) {
    long long ms = std::llround(seconds * 1000.0);
    if (ms < 0) ms += 86400000;   // due on the day before (a start worked at a step over midnight)
    if (ms < 0) ms = 0;
    char b[32];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return b;
}

}  // namespace

std::optional<int> ExactPlayIntervalMs(double start_seconds, double now_seconds) {
    const long long interval = std::llround((start_seconds + 10.0 - now_seconds) * 1000.0 - kExactPlayLeadMs);
    if (interval < 0 || interval > kMaxTimerInterval) return std::nullopt;
    return interval == 0 ? 1 : static_cast<int>(interval);
}

ServerActionExecutor::ServerActionExecutor(StationContacts& contacts, Executors& executors,
                                           ServerJobConversation& jobs)
    : c_(contacts), executors_(executors), jobs_(jobs) {
    executors_.SetWork(ExecutorKind::Server, [this](int n) {
        try {
            timeSV_Timer(n);
        } catch (const std::exception& e) {
            c_.WriteLog("Automation server action " + std::to_string(n) + " stopped: " + e.what());
            executors_.FinishExecutor(ExecutorKind::Server, n);
        }
    });
}

// --- Shared steps ----------------------------------------------------------------------------------

void ServerActionExecutor::RefreshServerJob(Tick& t) {
    ServerJob& j = *t.job;
    const ServerPart& s = *t.part;
    // The ID of the run's own day: a start made the moment after midnight (a step of the clock
    // over it) belongs to the evening before.
    const int weekday = DayOf(t.slot->RunDate).Weekday();
    t.today_id = s.DayIDs[static_cast<size_t>(weekday >= 0 && weekday <= 6 ? weekday : 0)];
    j.MainCreatedRef.clear();
    j.ProtectCreatedRef.clear();
    j.Channel = t.ch;
    j.ProtectChannel = 0;
    j.Description = s.Description;
    j.MainIncrement = s.Increment;
    j.ProtectIncrement = s.Increment;
    j.MainIncrementCount = 0;
    j.ProtectIncrementCount = 0;
    // The event's texts become values here, read as the time-code arithmetic reads its operands:
    // a text that is not an eleven-character time code counts as none.
    const VideoStandard vs = c_.Standard();
    j.StartTime = TimecodeOperand(vs, s.head.StartTime);
    j.Duration = TimecodeOperand(vs, s.head.Duration);
    j.KillDays = s.ExpireDays;
    j.Agency = s.Agency;
    j.ClipType = s.Type;
    j.TimecodeType = s.TimecodeType;
    j.PresetTimecode = TimecodeOperand(vs, s.PresetTimecode.empty() ? kEmptyTimecode : std::string_view(s.PresetTimecode));
    for (size_t k = 0; k < 16; ++k) j.AudioLevels[k + 1] = s.AudioLevels[k];
    j.Aspect = s.Aspect;
}

void ServerActionExecutor::SendJobID(Tick& t, int channel, int domain, const std::string& id, const ServerCommand& head,
                                     bool protect) {
    ServerJob& j = *t.job;
    std::string& id_field = protect ? j.ProtectID : j.MainID;
    std::string& long_field = protect ? j.ProtectLongID : j.MainLongID;
    const int tag = JobRequestTag(t.n);
    const ServerDomain* dom = c_.Domain(domain);
    if (!dom || !dom->LongIDs) {
        // The event's ID is text (its file keeps any letter); the server's 8-byte IDs are its
        // Windows-1252 bytes, one a letter, as every ClipID8 it lists.
        id_field = PadShownID8(id);
        long_field = id_field;
        jobs_.AwaitSideStep(tag, channel, head + id_field);
        c_.SendChannelCommand(channel, head + id_field, tag);
        return;
    }
    id_field = TrimRight(id);
    long_field = CutToChars(id_field, 32);
    if (dom->Unicode) c_.SendChannelCommand(channel, server_command::kUnicodeMode, 0);
    std::string block = server_command::kLongIdLookup + static_cast<char>(long_field.size());
    jobs_.AwaitSideLookup(t.n, channel, long_field);
    c_.SendChannelCommand(channel, block + long_field, tag);
}

std::string ServerActionExecutor::Details(Tick& t, const std::string& id) {
    if (executors_.EventStillThere(ExecutorKind::Server, t.n)) {
        if (EventTable* table = c_.Events()) return FormatServerEventDetails(*table, t.slot->EventIndex, t.slot->Slot, id);
    }
    // The event is gone from the table: its lines describe it as it was when the action started.
    EventTable alone;
    const int index = alone.Store(*t.event);
    return FormatServerEventDetails(alone, index, t.slot->Slot, id);
}

void ServerActionExecutor::Log(Tick& t, int channel, const std::string& head, const std::string& id) {
    c_.WriteLog("SV" + std::to_string(channel) + head + Details(t, id));
}

void ServerActionExecutor::ShowEventProblem(Tick& t, int channel, const std::string& head, const std::string& id) {
    const std::string text = c_.Text(kProblemText) + "\r(" + c_.Channel(channel).label + ") " + t.event->overall.Description;
    if (c_.show_problem) c_.show_problem(text);
    executors_.MarkRunFailed(ExecutorKind::Server, t.n);
    c_.WriteLog(head + Details(t, id));
}

StartLateness ServerActionExecutor::MeasureStart(Tick& t) {
    StartLateness l;
    l.channel = t.ch;
    l.element = t.n;
    l.due_seconds = t.slot->DueSeconds;
    l.started_seconds = c_.NowSeconds();
    l.late_ms = std::round((l.started_seconds - l.due_seconds) * 1000.0);
    l.when = c_.LocalNow();
    if (lateness_.size() >= 10000) lateness_.erase(lateness_.begin());
    lateness_.push_back(l);
    return l;
}

void ServerActionExecutor::WriteLateness(const StartLateness& l) {
    if (!c_.TraceEnabled()) return;
    char late[32];
    std::snprintf(late, sizeof late, "%.0f", l.late_ms);
    c_.WriteTraceNote(l.channel, TimeText(l.when) + "_" + TraceSecondsText(l.when) + "_EVENT_START_= SV" +
                                     std::to_string(l.channel) + " due " + ClockText(l.due_seconds) + " late " + late +
                                     " ms");
}

std::string ServerActionExecutor::LateLine(Tick& t, const StartLateness& l) {
    char late[32];
    std::snprintf(late, sizeof late, "%.1f", l.late_ms / 1000.0);
    return "SV" + std::to_string(l.channel) + " STARTED LATE (due " + ClockText(l.due_seconds) + ", " + late +
           " s late).   Event Details:" + Details(t, t.today_id);
}

void ServerActionExecutor::SetInterval(Tick& t, int ms) {
    if (platform::Timer* timer = executors_.Timers(ExecutorKind::Server).Get(t.n)) timer->SetInterval(ms);
}

void ServerActionExecutor::Finish(Tick& t) {
    jobs_.StopJob(t.n);
    executors_.FinishExecutor(ExecutorKind::Server, t.n);
}

void ServerActionExecutor::OpenTrace(int channel) {
    if (c_.TraceEnabled()) c_.OpenTraceFile(channel);
}

void ServerActionExecutor::CloseTrace(int channel) {
    if (c_.TraceEnabled()) c_.CloseTraceFile(channel);
}

void ServerActionExecutor::StatusRequest(int channel) { c_.SendChannelCommand(channel, server_command::kStatusSense, 0); }

bool ServerActionExecutor::Recording(int channel) const {
    const ChannelState* s = c_.State(channel);
    return s && s->Recording;
}

bool ServerActionExecutor::Playing(int channel) const {
    const ChannelState* s = c_.State(channel);
    return s && s->Playing;
}

bool ServerActionExecutor::Extended(int domain) const {
    const ServerDomain* d = c_.Domain(domain);
    return d && d->ExtendedIDs;
}

// The partner records with the channel when the protect record setting asks for it, and only a
// partner that may record: not key-locked, not a play-only channel.
bool ServerActionExecutor::PartnerRecordsNow(const Tick& t) const {
    if (t.p <= 0 || t.p == t.ch) return false;
    const int mode = c_.Channel(t.ch).protect_record;
    if (mode != 1 && mode != 2) return false;
    const AutomationChannel partner = c_.Channel(t.p);
    return !partner.key_lock && partner.function != 1;
}

bool ServerActionExecutor::PartnerPlaysNow(const Tick& t) const {
    if (t.p <= 0 || t.p == t.ch) return false;
    if (c_.Channel(t.ch).protect_play < 1) return false;
    return !c_.Channel(t.p).key_lock;
}

// Whether the partner takes part is settled at the first tick: a partner that got the action's ID
// gets its polls, its check and its closing blocks; one that did not gets none of them.
bool ServerActionExecutor::ProtectRecords(const Tick& t) const { return t.job->RunWithPartner; }
bool ServerActionExecutor::ProtectPlays(const Tick& t) const { return t.job->RunWithPartner; }

// --- The tick ------------------------------------------------------------------------------------

void ServerActionExecutor::timeSV_Timer(int n) {
    Tick t;
    t.n = n;
    t.slot = executors_.Slot(ExecutorKind::Server, n);
    t.event = executors_.EventOf(ExecutorKind::Server, n);
    if (!t.slot || !t.event || t.slot->Slot < 1 || t.slot->Slot > kServerSlots) {
        jobs_.StopJob(n);
        executors_.FinishExecutor(ExecutorKind::Server, n);
        return;
    }
    t.part = &t.event->server[static_cast<size_t>(t.slot->Slot - 1)];
    t.ticks = t.slot->Ticks;
    ServerJobs& jobs = jobs_.Jobs();
    if (!jobs.Ensure(n) || !(t.job = jobs.Job(n))) {
        Finish(t);
        return;
    }
    // The channel, its partner and the command are the event's at the action's first tick; the
    // ticks after it (and the reply decoding, through the job) keep them whatever is stored over
    // the event meanwhile.
    if (t.ticks == 1) {
        t.job->RunChannel = t.part->Server;
        t.job->RunPartner = c_.Channel(t.part->Server).protect_server;
        t.job->Command = t.part->Command;
    }
    t.ch = t.job->RunChannel;
    t.p = t.job->RunPartner;
    t.d = c_.Channel(t.ch).domain;
    t.pd = c_.Channel(t.p).domain;
    if (t.ticks == 1) {
        const int command = t.job->Command;
        const bool records = command == job_command::kRecord || command == job_command::kLoopRecord ||
                             command == job_command::kExactRecord;
        const bool plays = command == job_command::kPlay || command == job_command::kExactPlay;
        t.job->RunWithPartner = records ? PartnerRecordsNow(t) : plays && PartnerPlaysNow(t);
    }
    RefreshServerJob(t);
    if (t.slot->Phase != kPhaseStart) {
        Finish(t);
        return;
    }
    // Measured as the tick begins; written once the first blocks are on their way (and the
    // channel's trace, when the command traces, has been opened).
    const bool first = t.ticks == 1;
    const StartLateness late = first ? MeasureStart(t) : StartLateness{};
    // The event's lines as the tick begins: the action may be done and unloaded by its end.
    const std::string late_line = first && late.late_ms > kStartLateToleranceMs ? LateLine(t, late) : std::string();
    switch (t.job->Command) {
        case job_command::kRecord:
        case job_command::kLoopRecord: Record(t); break;
        case job_command::kExactRecord: ExactRecord(t); break;
        case job_command::kPlay: Play(t); break;
        case job_command::kExactPlay: ExactPlay(t); break;
        case job_command::kStop:
        case job_command::kPause:
        case job_command::kRewind:
        case job_command::kFastForward: Transport(t); break;
        default: Finish(t); break;   // None, or a command the editor never writes
    }
    if (first) WriteLateness(late);
    if (!late_line.empty()) c_.WriteLog(late_line);
}

// --- Record, Loop Record, Exact Record --------------------------------------------------------

void ServerActionExecutor::RecordFirstTick(Tick& t, bool exact) {
    const std::string head = exact ? " (start of exact record event).   Event Details:" : " (start of record event).   Event Details:";
    OpenTrace(t.ch);
    SendJobID(t, t.ch, t.d, t.today_id, kClipInformation, false);
    Log(t, t.ch, head, t.job->MainLongID);
    c_.SetRecordDuration(t.ch, t.job->Duration);
    if (ProtectRecords(t)) {
        t.job->ProtectChannel = t.p;
        OpenTrace(t.p);
        SendJobID(t, t.p, t.pd, c_.ProtectChannelID(t.d, t.pd, TrimRight(t.today_id)), kClipInformation, true);
        Log(t, t.p, exact ? " (Protect) (start of exact record event).   Event Details:"
                          : " (Protect) (start of record event).   Event Details:",
            t.job->ProtectLongID);
        c_.SetRecordDuration(t.p, t.job->Duration);
    }
    SetInterval(t, kRecordCheckWaitMs);
}

void ServerActionExecutor::Record(Tick& t) {
    switch (t.ticks) {
        case 1: RecordFirstTick(t, false); return;
        case 2:
        case 3:
            StatusRequest(t.ch);
            if (ProtectRecords(t)) {
                t.job->ProtectChannel = t.p;
                StatusRequest(t.p);
            }
            SetInterval(t, kStatusPollRecordMs);
            return;
        case 4:
            CloseTrace(t.ch);
            if (!Recording(t.ch))
                ShowEventProblem(t, t.ch, "EVENT ERROR (Not Recording).   Event Details:", t.job->MainLongID);
            if (ProtectRecords(t)) {
                t.job->ProtectChannel = t.p;
                CloseTrace(t.p);
                if (!Recording(t.p))
                    ShowEventProblem(t, t.p, "EVENT ERROR (Protect) (Not Recording).   Event Details:", t.job->ProtectLongID);
            }
            Finish(t);
            return;
        default: Finish(t); return;
    }
}

void ServerActionExecutor::ExactRecord(Tick& t) {
    const bool protect = ProtectRecords(t);
    switch (t.ticks) {
        case 1: RecordFirstTick(t, true); return;
        case 2:
        case 3: Record(t); return;
        case 4: {
            // The channel is tested first; the partner is tested only when the channel passed.
            // Each side that records goes on to its closing blocks (ticks 5 and 6), whatever
            // became of the other: a failed partner must not leave the channel's recording with
            // its head and without its end, nor a failed channel the partner's copy.
            const bool main_records = Recording(t.ch);
            if (!main_records) {
                ShowEventProblem(t, t.ch, "EVENT ERROR (Not Recording).   Event Details:", t.job->MainLongID);
                CloseTrace(t.ch);
            }
            bool partner_records = false;
            if (protect) {
                t.job->ProtectChannel = t.p;
                partner_records = Recording(t.p);
                if (main_records && !partner_records)
                    ShowEventProblem(t, t.p, "EVENT ERROR (Protect) (Not Recording).   Event Details:",
                                     t.job->ProtectLongID);
                if (!partner_records) CloseTrace(t.p);
            }
            t.job->MainCloses = main_records;
            t.job->ProtectCloses = partner_records;
            if (!main_records && !partner_records) {
                Finish(t);
                return;
            }
            SetInterval(t, 1000);
            return;
        }
        case 5:
            if (t.job->MainCloses && !Extended(t.d)) {
                jobs_.AwaitSideStep(JobSecondRequestTag(t.n), t.ch, kClipInformation + t.job->MainID);
                c_.SendChannelCommand(t.ch, kClipInformation + t.job->MainID, JobSecondRequestTag(t.n));
            }
            if (protect) {
                t.job->ProtectChannel = t.p;
                if (t.job->ProtectCloses && !Extended(t.pd)) {
                    jobs_.AwaitSideStep(JobSecondRequestTag(t.n), t.p, kClipInformation + t.job->ProtectID);
                    c_.SendChannelCommand(t.p, kClipInformation + t.job->ProtectID, JobSecondRequestTag(t.n));
                }
            }
            SetInterval(t, kExactRecordCloseMs);
            return;
        case 6: {
            // A recording that passes midnight ends at the time code of the next day.
            const Timecode end = CalcTimecodeWrap(c_.Standard(), t.job->StartTime, t.job->Duration, TimecodeOp::Add, true);
            const TimecodeBcd bcd = TimecodeToBcd(end, false);
            const std::string block = server_command::kEndTimecode + std::string(bcd.begin(), bcd.end());
            if (t.job->MainCloses) {
                if (!Extended(t.d)) c_.SendChannelCommand(t.ch, block, 0);
                CloseTrace(t.ch);
            }
            if (protect) {
                t.job->ProtectChannel = t.p;
                if (t.job->ProtectCloses) {
                    if (!Extended(t.pd)) c_.SendChannelCommand(t.p, block, 0);
                    CloseTrace(t.p);
                }
            }
            Finish(t);
            return;
        }
        default: Finish(t); return;
    }
}

// --- Play, Exact Play ------------------------------------------------------------------------------

void ServerActionExecutor::PlayFirstTick(Tick& t, bool exact) {
    OpenTrace(t.ch);
    SendJobID(t, t.ch, t.d, t.today_id, kIdExistence, false);
    Log(t, t.ch, exact ? " (start of exact play event).   Event Details:" : " (start of play event).   Event Details:",
        t.job->MainLongID);
    if (ProtectPlays(t)) {
        t.job->ProtectChannel = t.p;
        OpenTrace(t.p);
        // The partner plays the same clip: the channel's day ID, without the protect suffix.
        SendJobID(t, t.p, t.pd, t.today_id, kIdExistence, true);
        Log(t, t.p, exact ? " (Protect) (start of exact play event).   Event Details:"
                          : " (Protect) (start of play event).   Event Details:",
            t.job->ProtectLongID);
    }
}

void ServerActionExecutor::PlayCheck(Tick& t, bool) {
    CloseTrace(t.ch);
    if (!Playing(t.ch)) ShowEventProblem(t, t.ch, "EVENT ERROR (Not Playing).   Event Details:", t.job->MainLongID);
    if (ProtectPlays(t)) {
        t.job->ProtectChannel = t.p;
        CloseTrace(t.p);
        if (!Playing(t.p))
            ShowEventProblem(t, t.p, "EVENT ERROR (Protect) (Not Playing).   Event Details:", t.job->ProtectLongID);
    }
    Finish(t);
}

void ServerActionExecutor::Play(Tick& t) {
    switch (t.ticks) {
        case 1:
            PlayFirstTick(t, false);
            SetInterval(t, kPlayCheckWaitMs);
            return;
        case 2:
        case 3:
            StatusRequest(t.ch);
            if (ProtectPlays(t)) {
                t.job->ProtectChannel = t.p;
                StatusRequest(t.p);
            }
            return;
        case 4: PlayCheck(t, false); return;
        default: Finish(t); return;
    }
}

void ServerActionExecutor::ExactPlay(Tick& t) {
    switch (t.ticks) {
        case 1: {
            PlayFirstTick(t, true);
            // The play command is timed from the clock, to leave the station just before the start.
            if (const std::optional<int> wait = ExactPlayIntervalMs(t.part->head.StartSeconds, c_.NowSeconds()))
                SetInterval(t, *wait);
            return;
        }
        case 2:
            if (!Extended(t.d)) c_.SendChannelCommand(t.ch, kPlay, 0);
            if (ProtectPlays(t)) {
                t.job->ProtectChannel = t.p;
                if (!Extended(t.pd)) c_.SendChannelCommand(t.p, kPlay, 0);
            }
            return;
        case 3:
        case 4:
            StatusRequest(t.ch);
            if (ProtectPlays(t)) {
                t.job->ProtectChannel = t.p;
                StatusRequest(t.p);
            }
            return;
        case 5: PlayCheck(t, true); return;
        default: Finish(t); return;
    }
}

// --- Stop, Pause, Rewind, Fast Forward ------------------------------------------------------------

void ServerActionExecutor::Transport(Tick& t) {
    std::string_view block;
    std::string head;
    ProtectCopy copy = ProtectCopy::Play;
    switch (t.job->Command) {
        case job_command::kStop:
            block = server_command::kStop;
            copy = ProtectCopy::Play | ProtectCopy::Record;
            head = " (send stop command).   Event Details:";
            break;
        case job_command::kPause:
            block = server_command::kShuttleStill;
            head = " (send pause command).   Event Details:";
            break;
        case job_command::kRewind:
            block = server_command::kRewind;
            head = " (send rewind command).   Event Details:";
            break;
        default:
            block = server_command::kFastForward;
            head = " (send fast forward command).   Event Details:";
            break;
    }
    if (t.ticks >= 2) {
        TransportDelivered(t, head);
        return;
    }
    t.job->CommandTicket = c_.SendWatchedCommand(t.ch, block, 0);
    c_.SendWithProtect(t.ch, block, 0, copy);
    // A transport command names no clip: its line carries no ID (an earlier action's ID left in
    // the job would name a clip this command has nothing to do with).
    Log(t, t.ch, head, "");
}

// A transport command has no check of the channel's state: what it can be sure of is whether the
// server answered it. A command the channel gave up on (its resends ran out unanswered, or it
// never left the station) may never have reached the server, and is reported as a failed record
// or play is; one still queued behind the channel's other datagrams is waited for, a tick at a
// time, as long as kTransportWaitTicks allows.
void ServerActionExecutor::TransportDelivered(Tick& t, const std::string& head) {
    const CommandFate fate = c_.CommandDelivery(t.job->CommandTicket);
    if (fate == CommandFate::Waiting && t.ticks < kTransportWaitTicks) {
        SetInterval(t, 1000);
        return;
    }
    if (fate != CommandFate::Answered)
        ShowEventProblem(t, t.ch, "EVENT ERROR (Not Answered).   SV" + std::to_string(t.ch) + head, "");
    c_.ForgetCommand(t.job->CommandTicket);
    t.job->CommandTicket = 0;
    Finish(t);
}

}  // namespace qvx
