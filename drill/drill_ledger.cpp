#include "drill/drill_ledger.h"

#include "drill/drill_receipts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace qvx {

namespace {

std::string DateTimeText(DateValue date, double seconds) {
    const platform::Date d = DayOf(date);
    const long t = static_cast<long>(std::floor(seconds));
    const int ms = static_cast<int>(std::lround((seconds - std::floor(seconds)) * 1000.0)) % 1000;
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02ld:%02ld:%02ld.%03d", static_cast<int>(d.Year()),
                  static_cast<int>(d.Month()), static_cast<int>(d.Day()), t / 3600, t / 60 % 60, t % 60, ms);
    return b;
}

// How long a step of a station's clock may keep the automation off time: until the next clock set
// from the servers (every half minute, but none in the minutes around midnight).
constexpr double kStepReachSeconds = 600.0;

const char* StationName(int station) { return station == 1 ? "master" : station == 2 ? "backup" : "device"; }

// The block a command's start sends first, and the one that runs its clip (job_command's numbers).
DrillServerKind FirstKindOf(int command) {
    switch (command) {
        case 2:
        case 3:
        case 4: return DrillServerKind::IdQuery;
        case 5:
        case 6: return DrillServerKind::IdCue;
        case 7: return DrillServerKind::Stop;
        case 8: return DrillServerKind::Pause;
        case 9: return DrillServerKind::Rewind;
        case 10: return DrillServerKind::FastForward;
        default: return DrillServerKind::None;
    }
}
DrillServerKind RunKindOf(int command) {
    return command >= 2 && command <= 4 ? DrillServerKind::Record
           : command == 5 || command == 6 ? DrillServerKind::Play
                                          : DrillServerKind::None;
}

}  // namespace

std::optional<LoggedDeckStart> ParseLoggedDeckStart(std::string_view line) {
    // "hh:mm:ss VTRd Record (start of event)." or "... Play (start of event)."; the other commands
    // put no block before the deck that the drill counts as a start.
    const auto digits = [&](size_t at, size_t n) {
        for (size_t k = at; k < at + n; ++k)
            if (k >= line.size() || !std::isdigit(static_cast<unsigned char>(line[k]))) return false;
        return true;
    };
    if (line.size() < 14 || !digits(0, 2) || line[2] != ':' || !digits(3, 2) || line[5] != ':' || !digits(6, 2) ||
        line.substr(8, 4) != " VTR" || !digits(12, 1))
        return std::nullopt;
    size_t at = 12;
    int deck = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && deck < 1000) deck = deck * 10 + (line[at++] - '0');
    const std::string_view rest = line.substr(at);
    if (!rest.starts_with(" Record (start of event).") && !rest.starts_with(" Play (start of event).")) return std::nullopt;
    const int event = DrillEventOfText(std::string(rest));
    if (event == 0 || deck < 1 || deck > kDrillDecks) return std::nullopt;
    const auto two = [&](size_t k) { return (line[k] - '0') * 10 + (line[k + 1] - '0'); };
    return LoggedDeckStart{kDrillDeckKey + deck, event, two(0) * 3600.0 + two(3) * 60.0 + two(6)};
}

double RunSecondsOf(const DrillWindow& window, DateValue date, double seconds) {
    return (date - window.first_date).count() * 86400.0 + seconds - window.start_seconds;
}

StartLedger::StartLedger(const DrillSchedule& schedule, const DrillWindow& window) : window_(window) {
    for (const PlannedEvent& p : schedule.events) {
        Plan& plan = plans_[p.number];
        plan.command = p.command;
        if (p.device == DrillDevice::Deck) plan.device = p.command == 1 ? "Record" : p.command == 2 ? "Play" : "";
        if (p.device == DrillDevice::Router) {
            // The drill's router speaks a protocol whose take carries no levels.
            const RouterPart& r = p.record.router[0];
            plan.device = DrillTakeText(r.Source, r.Destination, {});
        }
        // A converter recalls the preset its event names; a processing amplifier is told each
        // setting of its event.
        if (p.device == DrillDevice::Converter) plan.device = DrillRecallText(p.record.proc[0].VideoSource);
        if (p.device == DrillDevice::Proc) plan.settings = DrillOwedProcSettings(p.record.proc[0]);
        if (p.device != DrillDevice::Server) continue;
        const ServerPart& s = p.record.server[0];
        plan.end_seconds = std::fmod(s.head.EndSeconds, 86400.0);
        // A record runs from its start (an exact one's ten seconds after its action's) to its end.
        const double lead = p.command == 4 || p.command == 6 ? kDrillExactLeadSeconds : 0.0;
        plan.out_seconds = s.head.EndSeconds - p.due_seconds - lead;
        plan.start_seconds = std::fmod(p.due_seconds + lead, 86400.0);
        // The IDs as the event holds them; each block cuts them to its domain's length.
        for (const std::string& id : s.DayIDs) plan.ids.push_back(id.substr(0, id.find_last_not_of(' ') + 1));
        plan.kill_days = s.ExpireDays;
        plan.timecode_type = s.TimecodeType;
        if (s.TimecodeType == 1) {
            // The preset as the event holds it, hours to frames at the station's rate.
            int h = 0, m = 0, sec = 0, f = 0;
            if (std::sscanf(s.PresetTimecode.c_str(), "%d:%d:%d%*c%d", &h, &m, &sec, &f) == 4)
                plan.preset_seconds = (h * 60.0 + m) * 60.0 + sec + static_cast<double>(f) / window.fps;
        }
        plan.description = s.Description;
        plan.agency = s.Agency;
        plan.type = s.Type;
    }
    for (const DueStart& d : DueStarts(schedule, window)) {
        by_channel_[d.channel].push_back(entries_.size());
        by_event_[d.event].push_back(entries_.size());
        entries_.push_back(Entry{.due = d});
    }
}

int StartLedger::CommandOf(const Entry& e) const {
    const auto it = plans_.find(e.due.event);
    return it == plans_.end() ? 0 : it->second.command;
}

void StartLedger::Started(const ObservedStart& observed) {
    ObservedStart start = observed;
    // A start the automation worked at a step of its clock over midnight belongs to the day it
    // left behind: the station counts its due back from the new day's midnight.
    if (start.due_seconds < 0) start.due_seconds += 86400.0;
    const double at = RunSecondsOf(window_, start.date, start.started_seconds);
    Entry* best = nullptr;
    double best_gap = 0;
    const auto it = by_channel_.find(start.channel);
    if (it != by_channel_.end()) {
        for (size_t k : it->second) {
            Entry& e = entries_[k];
            if (std::fabs(e.due.seconds - start.due_seconds) > 0.5) continue;
            const double gap = std::fabs(e.due.RunSeconds(window_) - at);
            if (!best || gap < best_gap) {
                best = &e;
                best_gap = gap;
            }
        }
    }
    // A start more than two hours from every due of its channel and time is no start of them.
    if (!best || best_gap > 7200.0) {
        unexpected_.push_back(start);
        return;
    }
    best->starts.push_back(start);
    // An alarm window's lateness on the run's clock, as the devices' are: a station's own clock
    // may have been stepped over its time.
    if ((start.channel == kDrillAlarmKey || start.channel == kDrillGpiKey) && start.true_run_seconds >= 0)
        best->starts.back().late_ms = (start.true_run_seconds - best->due.RunSeconds(window_)) * 1000.0;
}

StartLedger::Entry* StartLedger::TransportDue(int channel, double at, DrillServerKind kind) {
    const auto it = by_channel_.find(channel);
    if (it == by_channel_.end()) return nullptr;
    // The automation starts a transport once its clock has reached the due: the due it had reached
    // last and not yet started (a clock stepped on runs a stretch's starts at once, each once), or
    // else, for a start taken twice, the due nearest that clock's time.
    // A clock stepped over several transports of a channel runs them in one millisecond: the block
    // goes to the due of its own kind among them, and only where none is of its kind to another
    // (which then was sent wrong).
    const double clock = at + OffsetAt(at) / 1000.0;
    Entry* free = nullptr;
    Entry* free_of_kind = nullptr;
    Entry* nearest = nullptr;
    double free_gap = 0, kind_gap = 0, nearest_gap = 0;
    for (size_t k : it->second) {
        Entry& e = entries_[k];
        const auto plan = plans_.find(e.due.event);
        if (plan == plans_.end() || plan->second.command < 7 || plan->second.command > 10) continue;
        const double due = e.due.RunSeconds(window_);
        const double gap = std::fabs(due - clock);
        if (gap > 7200.0) continue;
        if (!nearest || gap < nearest_gap) nearest = &e, nearest_gap = gap;
        if (!e.received.empty() || due > clock + 1.0) continue;
        if (!free || gap < free_gap) free = &e, free_gap = gap;
        if (FirstKindOf(plan->second.command) == kind && (!free_of_kind || gap < kind_gap)) free_of_kind = &e, kind_gap = gap;
    }
    return free_of_kind ? free_of_kind : free ? free : nearest;
}

// A block received that no due of the schedule owes: an unexpected start at the moment it came.
void StartLedger::UnexpectedReceipt(const ServerReceipt& r) {
    ObservedStart o;
    o.station = 0;
    o.channel = r.channel;
    o.date = window_.first_date + DateValue::Days{std::floor((window_.start_seconds + r.run_seconds) / 86400.0)};
    o.started_seconds = std::fmod(window_.start_seconds + r.run_seconds, 86400.0);
    o.due_seconds = o.started_seconds;
    o.true_run_seconds = r.run_seconds;
    unexpected_.push_back(o);
}

void StartLedger::PartnerReceived(const ServerReceipt& r) {
    const int main = r.channel - kDrillProtectOffset;
    Entry* best = nullptr;
    if (r.event != 0) {
        best = DueOfEvent(main, r.event, r.run_seconds);
    } else if (r.block == ServerBlock::First) {
        // A transport block goes to the partner in the tick that sent it to its main channel: to
        // the start whose main block was the same command (a clock stepped on runs a record and a
        // transport of the channel in one millisecond), else to the nearest.
        double gap = 0;
        bool same_kind = false;
        for (size_t k : by_channel_[main]) {
            Entry& e = entries_[k];
            for (size_t n = 0; n < e.received.size(); ++n) {
                const double at = e.received[n];
                if (at > r.run_seconds + 0.1 || at < r.run_seconds - 2.0) continue;
                const bool same = n < e.firsts.size() && e.firsts[n].kind == r.kind;
                if (!best || (same && !same_kind) || (same == same_kind && std::fabs(at - r.run_seconds) < gap))
                    best = &e, gap = std::fabs(at - r.run_seconds), same_kind = same;
            }
        }
    }
    // A step names the start it belongs to; one of no due is judged by none, as on a main channel.
    if (!best && r.block == ServerBlock::Step) return;
    if (!best) {
        UnexpectedReceipt(r);
        return;
    }
    // The partner's whole conversation is judged as its main channel's is.
    switch (r.block) {
        case ServerBlock::First: best->partner.push_back(r); break;
        case ServerBlock::Out: best->outs.push_back(r); break;
        case ServerBlock::Step: best->partner_steps.push_back(r); break;
        case ServerBlock::Run:
        case ServerBlock::End: RunOrEndOf(*best, r, true).partner_runs.push_back(r); break;
        case ServerBlock::Timed: best->partner_runs.push_back(r); break;
    }
}

void StartLedger::Received(const ServerReceipt& r) {
    if (r.channel > kDrillFirstProtected + kDrillProtectOffset - 1 && r.channel <= kDrillChannels) {
        // A partner's run or end block under tag 0 names its channel's last start of the kind;
        // one that names none is no start of its own.
        if (r.block == ServerBlock::First || r.block == ServerBlock::Out || r.event != 0) PartnerReceived(r);
        return;
    }
    if (r.block == ServerBlock::Step) {
        // A step goes with the start whose conversation it belongs to; one of no start is judged
        // by none (its first block, if any, was).
        if (Entry* e = r.event != 0 ? DueOfEvent(r.channel, r.event, r.run_seconds) : nullptr) e->steps.push_back(r);
        return;
    }
    Entry* best = nullptr;
    if (r.event != 0) best = DueOfEvent(r.channel, r.event, r.run_seconds);
    else if (r.block == ServerBlock::First) best = TransportDue(r.channel, r.run_seconds, r.kind);
    if (!best) {
        UnexpectedReceipt(r);
        return;
    }
    switch (r.block) {
        case ServerBlock::First:
            best->received.push_back(r.run_seconds);
            best->firsts.push_back(r);
            break;
        case ServerBlock::Run: {
            Entry& e = RunOrEndOf(*best, r);
            e.runs.push_back(r.run_seconds);
            e.run_blocks.push_back(r);
            break;
        }
        case ServerBlock::End: {
            Entry& e = RunOrEndOf(*best, r);
            e.ends.push_back({r.run_seconds, r.end_seconds});
            // A label as sent, or (told without one) the time of day's on the channel's domain.
            e.end_labels.push_back(r.timecode.empty() ? DrillTimecodeLabel(r.end_seconds, DomainOf(r.channel)) : r.timecode);
            break;
        }
        case ServerBlock::Out: best->outs.push_back(r); break;
        case ServerBlock::Step: break;   // told above
        case ServerBlock::Timed: best->timed.push_back(r); break;
    }
}

StartLedger::Entry& StartLedger::RunOrEndOf(Entry& named, const ServerReceipt& r, bool partner) {
    // A clock stepped over two starts of one channel runs both at once, and the blocks that come
    // with tag 0 (an Exact Play's play command, an Exact Record's end time code) name only the
    // channel's last start of their kind, on the channel as on its protect partner: such a block
    // belongs to the start that has none yet on that side, an end time code to the record it ends.
    const auto waiting = [&](const Entry& e) {
        if (partner ? e.partner.empty() : e.received.empty()) return false;
        const double first = partner ? e.partner.back().run_seconds : e.received.back();
        const auto since = [&](double at) { return at >= first - 0.001 && at <= r.run_seconds; };
        if (r.run_seconds - first > 30.0 || r.run_seconds < first) return false;
        const auto partner_since = [&](ServerBlock block) {
            return std::any_of(e.partner_runs.begin(), e.partner_runs.end(),
                               [&](const ServerReceipt& x) { return x.block == block && since(x.run_seconds); });
        };
        if (r.block == ServerBlock::Run)
            return partner ? !partner_since(ServerBlock::Run) : std::none_of(e.runs.begin(), e.runs.end(), since);
        const auto plan = plans_.find(e.due.event);
        if (plan == plans_.end() || std::fabs(plan->second.end_seconds - r.end_seconds) > 0.5) return false;
        return partner ? !partner_since(ServerBlock::End)
                       : std::none_of(e.ends.begin(), e.ends.end(), [&](const auto& x) { return since(x.first); });
    };
    // Only an exact start sends such a block under tag 0, and the channel's last start of the kind
    // may be a plain Play or Record run with it (whose own run block came under its job's tag).
    const int command = r.by_kind ? (r.block == ServerBlock::Run && r.kind == DrillServerKind::Play ? 6 : 4) : CommandOf(named);
    const auto sends = [&](const Entry& e) { return r.by_kind ? CommandOf(e) == command : true; };
    if (sends(named) && waiting(named)) return named;
    for (size_t k : by_channel_[named.due.channel]) {
        Entry& e = entries_[k];
        if (&e != &named && CommandOf(e) == command && waiting(e)) return e;
    }
    return named;
}

const DrillFault* StartLedger::ClockStepReaching(double from, double to) const {
    const DrillFault* step = nullptr;
    for (const DrillFault& f : faults_) {
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        if ((f.kind == DrillFaultKind::ClockBack || f.kind == DrillFaultKind::ClockForward ||
             f.kind == DrillFaultKind::ClockJitter) &&
            at <= to + 1.0 && at >= from - kStepReachSeconds)
            step = &f;
    }
    return step;
}

// The offsets of the automation's clock from the run's, but where a drawn step moved it.
std::vector<std::pair<double, double>> StartLedger::ClockSetOffsets() const {
    std::vector<std::pair<double, double>> set;
    for (const auto& o : offsets_)
        if (!ClockStepReaching(o.first, o.first)) set.push_back(o);
    return set;
}

std::string StartLedger::RunDateTimeText(double run_seconds) const {
    const double local = window_.start_seconds + run_seconds;
    return DateTimeText(window_.first_date + DateValue::Days{std::floor(local / 86400.0)}, std::fmod(local, 86400.0));
}

void StartLedger::ClockOffset(double run_seconds, double offset_ms) {
    if (!offsets_.empty() && std::fabs(offsets_.back().second - offset_ms) < 1.0) return;
    offsets_.push_back({run_seconds, offset_ms});
}

double StartLedger::OffsetAt(double t) const {
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), t,
                                     [](double v, const std::pair<double, double>& o) { return v < o.first; });
    return it == offsets_.begin() ? 0.0 : std::prev(it)->second;
}

namespace {

std::string At(const DrillFault& f) { return " at " + RunTimeText(f.at_ms); }

}  // namespace

std::string StartLedger::ServerFaultCause(const Entry& e, double from, double to, bool partner) const {
    const auto server_of = [](int channel) { return (channel - 1) / kDrillCodecsPerServer + 1; };
    const int server = server_of(e.due.channel);
    const bool protected_channel = e.due.channel >= kDrillFirstProtected &&
                                   e.due.channel < kDrillFirstProtected + kDrillProtectOffset;
    const int partner_server = partner && protected_channel ? server_of(e.due.channel + kDrillProtectOffset) : 0;
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::LossBurst && f.kind != DrillFaultKind::SilentServer &&
            f.kind != DrillFaultKind::SpoiledReplies)
            continue;
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        const double end = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        // A start sent while its server lost datagrams, or queued behind the resends.
        if ((f.server == server || f.server == partner_server) && at <= to && end + 15.0 >= from)
            return std::string(DrillFaultName(f.kind)) + " (server " + std::to_string(f.server) + ")" + At(f);
    }
    return "";
}

std::string StartLedger::RestartCause(double from, double to) const {
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::MasterRestart) continue;
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        const double end = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        // The backup takes over some seconds after the master falls silent, and gives the
        // automation back when the master is up again.
        if (at - 15.0 <= to && end + 60.0 >= from) return std::string(DrillFaultName(f.kind)) + At(f);
    }
    return "";
}

std::string StartLedger::CatchUpCause(const Entry& e, double at) const {
    const double due = e.due.RunSeconds(window_);
    for (size_t k = 1; k < offsets_.size(); ++k) {
        const auto& [jump, after] = offsets_[k];
        const double before = offsets_[k - 1].second;
        if (after <= before || at < jump - 0.001) continue;
        if (jump > at) break;
        // The clock read jump + before and then jump + after: the due was not yet come by the first
        // reading and had come by the second.
        if (!(due > jump + before / 1000.0 - 0.001 && due <= jump + after / 1000.0 + 0.001)) continue;
        const DrillFault* step = ClockStepReaching(jump, jump);
        if (!step) continue;
        // Sent in the jump's millisecond; a server losing datagrams may hold it behind resends.
        if (at > jump + kDrillLateMs / 1000.0 && ServerFaultCause(e, jump, at, false).empty()) continue;
        char b[160];
        std::snprintf(b, sizeof b, "run at once as the automation's clock jumped %+.0f ms at %s (",
                      after - before, RunTimeText(static_cast<int64_t>(std::llround(jump * 1000.0))).c_str());
        return b + std::string(DrillFaultName(step->kind)) + At(*step) + ")";
    }
    return "";
}

std::string StartLedger::Explain(const Entry& e, double from, double to, std::optional<double> late_ms) const {
    if (std::string why = ServerFaultCause(e, from, to, false); !why.empty()) return why;
    if (std::string why = RestartCause(from, to); !why.empty()) return why;
    if (!late_ms) {
        // A start missing around a step of a station's clock: the step may have carried the clock
        // over it, or the station away from its time.
        for (const DrillFault& f : faults_) {
            if (f.kind != DrillFaultKind::ClockBack && f.kind != DrillFaultKind::ClockForward) continue;
            const double at = static_cast<double>(f.at_ms) / 1000.0;
            if (at <= to && at + std::fabs(static_cast<double>(f.step_ms)) / 1000.0 + 60.0 >= from)
                return std::string(DrillFaultName(f.kind)) + At(f);
        }
        return "";
    }
    // Run at once when a step carried the automation's clock over its time.
    if (std::string why = CatchUpCause(e, to); !why.empty()) return why;
    // The automation's clock off run time by a drawn step of a station's clock (a clock set from
    // the servers puts it right within half a minute): a start on time by that clock, within a
    // frame, is explained by the step. The clock set itself keeps the clock within a frame of the
    // servers', so an offset with no step behind it explains nothing.
    // A start run early (received before its due) looks back from its due to its receipt.
    const DrillFault* step = ClockStepReaching(std::min(from, to), std::max(from, to));
    for (const double off : {OffsetAt(from), OffsetAt(to)}) {
        if (std::fabs(off) <= 5.0 || std::fabs(*late_ms + off) > kDrillLateMs) continue;
        char b[48];
        std::snprintf(b, sizeof b, "the automation's clock %+.0f ms off", off);
        if (step) return std::string(b) + " (" + DrillFaultName(step->kind) + At(*step) + ")";
        // The servers' time code counts whole frames, and a station sets its clock to the frame
        // the server was in when it answered: a frame behind at most.
        if (off < 0 && off >= -kDrillLateMs) return std::string(b) + " (as set from the servers' time code, a frame at most)";
    }
    return "";
}

std::string StartLedger::ExplainFailure(const Entry& e, double first) const {
    // The check reads the status polls of the ten seconds after the start: a server losing or
    // spoiling them, or the protect partner's, leaves the channel's state unknown.
    if (std::string why = ServerFaultCause(e, first - 15.0, first + 20.0, true); !why.empty()) return why;
    if (std::string why = RestartCause(first - 5.0, first + 20.0); !why.empty()) return why;
    // Two starts of one channel run at once by a clock stepped over both: the later takes the
    // channel from the earlier.
    if (std::string why = CatchUpCause(e, first); !why.empty()) {
        for (size_t k : by_channel_.at(e.due.channel)) {
            const Entry& o = entries_[k];
            if (&o == &e) continue;
            for (double at : o.received)
                if (at >= first - 1.0 && at <= first + 20.0) return why + ", with another start of its channel";
        }
        // An Exact Record or Exact Play on an extended-ID domain run early by the stepped clock:
        // its timed start waits for the server's clock, which no step moved, so the clip is not
        // running when the station looks.
        const int command = CommandOf(e);
        if ((command == 4 || command == 6) && DomainOf(e.due.channel).extended_ids && first < e.due.RunSeconds(window_) - 60.0)
            return why + ", its timed start waiting for the server's time";
    }
    return "";
}

std::string StartLedger::ExplainDeviceFailure(const Entry& e, double at) const {
    if (std::string why = RestartCause(at - 5.0, at + 20.0); !why.empty()) return why;
    const int key = e.due.channel;
    const bool deck = key > kDrillDeckKey && key <= kDrillDeckKey + kDrillDecks;
    for (const DrillFault& f : faults_) {
        const double from = static_cast<double>(f.at_ms) / 1000.0;
        const double to = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        if (from > at + 20.0 || to + 15.0 < at - 15.0) continue;
        // The decks and the router answer through the device server; a deck's line or the router
        // itself may be gone.
        const bool strikes = (f.kind == DrillFaultKind::DeviceServerRestart && (deck || key == kDrillRouterKey)) ||
                             (f.kind == DrillFaultKind::DeckLineClosed && deck && f.deck == key - kDrillDeckKey) ||
                             (f.kind == DrillFaultKind::RouterSilent && key == kDrillRouterKey);
        if (strikes) return std::string(DrillFaultName(f.kind)) + At(f);
    }
    // Two starts of one device run at once by a clock stepped over both.
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::ClockBack && f.kind != DrillFaultKind::ClockForward) continue;
        const double step = static_cast<double>(f.at_ms) / 1000.0;
        if (at < step - 1.0 || at > step + kStepReachSeconds) continue;
        for (size_t k : by_channel_.at(key)) {
            const Entry& o = entries_[k];
            if (&o == &e) continue;
            for (const ObservedStart& s : o.starts)
                if (std::fabs(s.true_run_seconds - at) <= 20.0)
                    return std::string(DrillFaultName(f.kind)) + At(f) + ", with another start of its device at once";
        }
    }
    return "";
}

std::string StartLedger::ExplainPlayCommand(const Entry& e, double first, double sent, double late_ms) const {
    if (std::string why = ServerFaultCause(e, first - 15.0, sent, false); !why.empty()) return why;
    // The wait for the play command is timed at the first tick, from the automation's clock as it
    // read then.
    const double off = OffsetAt(first);
    const DrillFault* step = ClockStepReaching(first, first);
    if (std::fabs(late_ms + off) <= kDrillLateMs && std::fabs(off) > 5.0) {
        char b[96];
        std::snprintf(b, sizeof b, "timed from the automation's clock %+.0f ms off at its first tick", off);
        if (step) return std::string(b) + " (" + DrillFaultName(step->kind) + At(*step) + ")";
        if (off < 0 && off >= -kDrillLateMs) return std::string(b) + " (as set from the servers' time code, a frame at most)";
    }
    // A stepped clock started it after the play command's own time: no wait is left, and the command
    // goes with the action's next tick, a second on.
    if (step) {
        const double time = e.due.RunSeconds(window_) + kDrillExactLeadSeconds - kDrillExactPlayLeadSeconds;
        if (first + off / 1000.0 > time && std::fabs(sent - first - 1.0) <= kDrillLateMs / 1000.0)
            return std::string("its time passed by the stepped clock at its first tick, sent with the next (") +
                   DrillFaultName(step->kind) + At(*step) + ")";
    }
    return "";
}

void StartLedger::StartLogged(int key, int event, double run_seconds) {
    logged_[key].push_back(LoggedStart{event, run_seconds, false});
}

StartLedger::Entry* StartLedger::DueOfEvent(int key, int event, double at) {
    const auto it = by_event_.find(event);
    if (it == by_event_.end()) return nullptr;
    Entry* best = nullptr;
    double best_gap = 0;
    for (size_t k : it->second) {
        Entry& e = entries_[k];
        if (e.due.channel != key) continue;
        const double gap = std::fabs(e.due.RunSeconds(window_) - at);
        if (gap <= 7200.0 && (!best || gap < best_gap)) {
            best = &e;
            best_gap = gap;
        }
    }
    return best;
}

void StartLedger::Credit(Entry& e, int key, double run_seconds, const std::string& what) {
    e.seen.push_back(what);
    ObservedStart o;
    o.station = 0;
    o.channel = key;
    o.date = window_.first_date + DateValue::Days{std::floor((window_.start_seconds + run_seconds) / 86400.0)};
    o.started_seconds = std::fmod(window_.start_seconds + run_seconds, 86400.0);
    o.true_run_seconds = run_seconds;
    o.due_seconds = e.due.seconds;
    o.late_ms = (run_seconds - e.due.RunSeconds(window_)) * 1000.0;
    e.starts.push_back(o);
}

namespace {
// A device start seen this close to a due is on its time.
constexpr double kOnItsTimeSeconds = 2.0;
}  // namespace

void StartLedger::SeenOnDevice(int key, double run_seconds, int starts, const std::string& seen) {
    // A log line goes out on the tick of the start's first block: it is seconds from the sighting
    // at most (its time is whole seconds).
    constexpr double kLoggedGrace = 10.0;
    int left = starts;
    // Several starts seen together (a clock stepped on runs an hour of a deck's events at once)
    // may be of different kinds: each due takes the kind its event owes when the sighting holds
    // it, so a Record and a Play run together are not each judged as told both. A single start
    // is judged by all it was told.
    const auto what_for = [&](const Entry& e) -> std::string {
        if (starts < 2) return seen;
        const auto plan = plans_.find(e.due.event);
        if (plan == plans_.end() || plan->second.device.empty()) return seen;
        const std::string& want = plan->second.device;
        size_t from = 0;
        while (from <= seen.size()) {
            const size_t to = std::min(seen.find(" and ", from), seen.size());
            if (seen.compare(from, to - from, want) == 0) return want;
            from = to + 5;
        }
        return seen;
    };
    if (auto lit = logged_.find(key); lit != logged_.end()) {
        std::vector<LoggedStart*> lines;
        for (LoggedStart& l : lit->second)
            if (!l.used && std::fabs(l.run_seconds - run_seconds) <= kLoggedGrace) lines.push_back(&l);
        std::stable_sort(lines.begin(), lines.end(), [&](const LoggedStart* a, const LoggedStart* b) {
            return std::fabs(a->run_seconds - run_seconds) < std::fabs(b->run_seconds - run_seconds);
        });
        for (LoggedStart* l : lines) {
            if (left == 0) break;
            Entry* e = DueOfEvent(key, l->event, run_seconds);
            if (!e) continue;
            l->used = true;
            Credit(*e, key, run_seconds, what_for(*e));
            --left;
        }
    }
    // The key's dues by their distance in time; several starts seen together (a clock stepped on
    // runs an hour of a device's events at once) go to as many dues, nearest first, and only the
    // starts left over to a due once more.
    std::vector<std::pair<double, Entry*>> near;
    const auto it = by_channel_.find(key);
    if (it != by_channel_.end()) {
        for (size_t k : it->second) {
            Entry& e = entries_[k];
            const double gap = std::fabs(e.due.RunSeconds(window_) - run_seconds);
            if (gap <= 7200.0) near.push_back({gap, &e});
        }
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A start seen at a due's time goes to that due though it was started already, when its
    // only starts came long before its time (a clock stepped on ran it early, and the master,
    // started again meanwhile, runs it again at its time): not to a later due of the device.
    if (left > 0 && !near.empty() && near.front().first <= kOnItsTimeSeconds) {
        Entry& e = *near.front().second;
        const double due = e.due.RunSeconds(window_);
        if (!e.starts.empty() && std::all_of(e.starts.begin(), e.starts.end(), [&](const ObservedStart& o) {
                return o.true_run_seconds >= 0 && o.true_run_seconds < due - 60.0;
            })) {
            Credit(e, key, run_seconds, what_for(e));
            --left;
        }
    }
    for (const auto& [gap, e] : near) {
        if (left == 0) break;
        if (!e->starts.empty()) continue;
        Credit(*e, key, run_seconds, what_for(*e));
        --left;
    }
    for (int n = 0; n < left; ++n) {
        if (near.empty()) {
            ObservedStart o;
            o.station = 0;
            o.channel = key;
            o.date = window_.first_date + DateValue::Days{std::floor((window_.start_seconds + run_seconds) / 86400.0)};
            o.started_seconds = std::fmod(window_.start_seconds + run_seconds, 86400.0);
            o.due_seconds = o.started_seconds;
            o.true_run_seconds = run_seconds;
            unexpected_.push_back(o);
            continue;
        }
        Credit(*near[static_cast<size_t>(n) % near.size()].second, key, run_seconds, what_for(*near[static_cast<size_t>(n) % near.size()].second));
    }
}

void StartLedger::Reported(int station, const std::string& text, double run_seconds) {
    const int event = DrillEventOfText(text);
    const auto it = by_event_.find(event);
    Entry* last = nullptr;
    if (it != by_event_.end()) {
        // The report belongs to the event's latest due before it (a minute's grace for clocks).
        for (size_t k : it->second) {
            Entry& e = entries_[k];
            if (e.due.RunSeconds(window_) <= run_seconds + 60.0) last = &e;
        }
    }
    if (!last) {
        ++unattributed_reports_;
        return;
    }
    if (last->reports.size() < 8) last->reports.push_back(std::string(StationName(station)) + ": " + text);
}

bool StartLedger::RerunAfterRestart(const Entry& e) const {
    if (IsServer(e)) {
        // A server start the stepped clock ran early (at once as it jumped, or on time by it), and
        // the master, started again from its file before the start's time, ran once more at it.
        if (e.received.size() != 2) return false;
        const double due = e.due.RunSeconds(window_);
        const double first = e.received[0], second = e.received[1];
        if (first > due - 1.0) return false;
        const std::string early = Explain(e, due, first, (first - due) * 1000.0);
        if (CatchUpCause(e, first).empty() && early.find("the automation's clock") == std::string::npos) return false;
        const double late_ms = (second - due) * 1000.0;
        if (std::fabs(late_ms) > kDrillLateMs && Explain(e, due, second, late_ms).empty()) return false;
        for (const auto& [station, at] : restarts_)
            if (station == 1 && at > first && at <= second) return true;
        return false;
    }
    if (e.starts.size() != 2) return false;
    const ObservedStart& first = e.starts[0];
    const ObservedStart& second = e.starts[1];
    const double due = e.due.RunSeconds(window_);
    // The first came well before its time on the equipment's clock (the station's own clock ran
    // ahead), the second at its time.
    if (first.true_run_seconds < 0 || first.true_run_seconds > due - 60.0) return false;
    if (second.true_run_seconds < due - 5.0) return false;
    for (const auto& [station, at] : restarts_)
        if (at > first.true_run_seconds && at <= second.true_run_seconds && (station == second.station || second.station == 0))
            return true;
    return false;
}

bool StartLedger::SplitBySender(const Entry& e) {
    if (e.firsts.size() < 2) return false;
    for (size_t a = 0; a < e.firsts.size(); ++a) {
        if (e.firsts[a].sender == 0) return false;
        for (size_t b = a + 1; b < e.firsts.size(); ++b)
            if (e.firsts[a].sender == e.firsts[b].sender) return false;
    }
    return true;
}

int StartLedger::StationAt(int known, double at) const {
    if (known != 0) return known;
    // The master is down from its kill until it is started again: only the backup sends.
    for (const double k : kills_) {
        if (at < k) continue;
        bool up_again = false;
        for (const auto& [station, r] : restarts_) up_again = up_again || (station == 1 && r > k && r <= at);
        if (!up_again) return 2;
    }
    // The backup runs nothing until it takes over, and nothing once it handed back.
    double took = -1e18, gave = -1e18;
    for (const double t : takeovers_)
        if (t <= at) took = std::max(took, t);
    for (const double t : handbacks_)
        if (t <= at) gave = std::max(gave, t);
    if (took < -1e17 || gave >= took) return 1;
    return 0;
}

namespace {
// The backup's catch-up on taking over runs what its copy does not mark as run at its scheduler's
// next tick (10 ms): its first block reaches the server within this of the takeover.
constexpr double kCatchUpSeconds = 2.0;
// The backup sees the first answer of a copy a round trip of the link after the master took the
// table it copies (the rig delivers a datagram a step, a millisecond, after it is sent).
constexpr double kCopyAnswerSeconds = 0.01;
// A block reaches its server a step or two after the station's tick sent it.
constexpr double kDeliverySeconds = 0.1;
// The backup yields within seconds of the master's restart (its first answer, then the next tick).
constexpr double kYieldWithinSeconds = 30.0;
}  // namespace

std::string StartLedger::HandoverWindow(int first_station, double first, int second_station, double second) const {
    char b[320];
    // At a kill: the master's run came after the backup's last whole copy before the kill began,
    // so the backup's table did not mark it, and the backup ran it as it took the automation over.
    for (const double k : kills_) {
        if (!(first < k && second > k)) continue;
        if (StationAt(first_station, first) != 1 || StationAt(second_station, second) != 2) continue;
        const std::pair<double, double>* last = nullptr;
        for (const auto& c : copies_)
            if (c.second <= k && (!last || c.second > last->second)) last = &c;
        if (!last || first < last->first - kCopyAnswerSeconds) continue;
        double took = -1;
        for (const double t : takeovers_)
            if (t > k && t <= second + kDeliverySeconds && t > took) took = t;
        if (took < 0 || second - took > kCatchUpSeconds) continue;
        std::snprintf(b, sizeof b,
                      "the master ran it %.1f s before it was killed, after the backup's last whole copy of its table began "
                      "(%.1f s before the kill), and the backup ran it %.1f s after taking over",
                      k - first, k - last->first, std::max(0.0, second - took));
        return b;
    }
    // At a restart: the master, started again, keeps no record of the backup's runs, and the backup
    // runs the automation until its first tick after the master answers.
    const int a = StationAt(first_station, first), z = StationAt(second_station, second);
    if (a == 0 || z == 0 || a == z) return "";
    for (const auto& [station, r] : restarts_) {
        if (station != 1 || first < r) continue;
        double yielded = -1;
        for (const double t : handbacks_)
            if (t > r && (yielded < 0 || t < yielded)) yielded = t;
        if (yielded < 0 || yielded - r > kYieldWithinSeconds || second > yielded + kDeliverySeconds) continue;
        bool killed_between = false;
        for (const double k : kills_) killed_between = killed_between || (k > r && k < second);
        if (killed_between) continue;
        std::snprintf(b, sizeof b,
                      "the master, started again %.1f s before, and the backup, yielding only %.1f s after, both ran it",
                      first - r, yielded - second);
        return b;
    }
    return "";
}

namespace {

// The block that runs a command's clip, by its name in the findings.
const char* RunBlockName(int command) {
    switch (command) {
        case 2:
        case 3:
        case 4: return "record command 20 02";
        case 5:
        case 6: return "play command 20 01";
        default: return "";
    }
}


// Whether a channel's protect partner gets a copy of a command's start, by the channel's protect
// settings: a record's when record protection is 1 or 2, a play's when play protection is 1 or
// more; a Stop when either is exactly 1, Pause, Rewind and Fast Forward when play protection is.
bool PartnerCopies(int command) {
    const bool record = kDrillProtectRecord == 1 || kDrillProtectRecord == 2;
    if (command >= 2 && command <= 4) return record;
    if (command == 5 || command == 6) return kDrillProtectPlay >= 1;
    if (command == 7) return kDrillProtectPlay == 1 || kDrillProtectRecord == 1;
    return command >= 8 && command <= 10 && kDrillProtectPlay == 1;
}

std::string SenderText(int sender) { return sender == 1 ? " from the master" : sender == 2 ? " from the backup" : ""; }

}  // namespace

std::string DrillTimecodeLabel(double seconds, const DrillDomainForm& domain) {
    const int fps = domain.fps;
    const double rate = domain.drop_frame ? fps * 1000.0 / 1001.0 : fps;
    int64_t n = std::llround(seconds * rate);
    if (domain.drop_frame) {
        // Two frame numbers (four at 60) are left out at each minute's start but every tenth's.
        const int64_t drop = fps / 15;
        const int64_t per_ten = 600 * fps - 9 * drop;   // frames of ten minutes
        const int64_t per_minute = 60 * fps - drop;
        const int64_t tens = n / per_ten, rest = n % per_ten;
        n += 9 * drop * tens + (rest > drop ? drop * ((rest - drop) / per_minute) : 0);
    }
    const int64_t s = n / fps;
    char b[24];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld;%02lld", static_cast<long long>(s / 3600 % 24),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(n % fps));
    return b;
}

int DrillTimecodeModeByte(int timecode_type) {
    switch (timecode_type) {
        case 0: return -1;
        case 1: return 0x00;
        case 3: return 0x02;
        case 4: return 0x04;
        case 5: return 0x01;
        default: return 0x08;   // time of day
    }
}

std::vector<int> StartLedger::ModesNear(int channel, double from, double to) const {
    const bool partner = channel >= kDrillFirstProtected + kDrillProtectOffset;
    std::vector<int> modes;
    const auto it = by_channel_.find(partner ? channel - kDrillProtectOffset : channel);
    if (it == by_channel_.end()) return modes;
    for (const size_t k : it->second)
        for (const ServerReceipt& r : partner ? entries_[k].partner_steps : entries_[k].steps)
            if (r.kind == DrillServerKind::TimecodeMode && r.channel == channel && r.run_seconds >= from && r.run_seconds <= to)
                modes.push_back(r.mode);
    return modes;
}

std::string DrillOwedId(const std::string& id, const DrillDomainForm& domain) { return id.substr(0, domain.id_length); }

std::string DrillNumberedId(const std::string& id, int count, const DrillDomainForm& domain) {
    const std::string n = std::to_string(count);
    const std::string base = DrillOwedId(id, domain);
    return base.substr(0, std::min(base.size(), domain.id_length > n.size() ? domain.id_length - n.size() : 0)) + n;
}

DrillClipFields DrillOwedClipFields(DateValue day, int kill_days, const std::string& description, const std::string& agency,
                                    const std::string& type, const DrillDomainForm& domain) {
    DrillClipFields f;
    const platform::Date kill = DayOf(day + DateValue::Days{static_cast<double>(kill_days)});
    // A server date word holds the years 1900..2027: a kill date outside them is not written.
    if (kill.Year() >= 1900 && kill.Year() <= 2027) {
        f.kill_day = static_cast<int>(kill.Day());
        f.kill_month = static_cast<int>(kill.Month());
        f.kill_year = static_cast<int>(kill.Year());
        f.mask += 8;
    } else {
        f.kill_year = 1900;   // the word left at 0
    }
    // A blank text is not written: the server keeps its own.
    const auto text = [&](const std::string& t, size_t width, int bit, std::string& field) {
        if (t.find_first_not_of(' ') == std::string::npos) return;
        field = t.substr(0, width);
        f.mask += bit;
    };
    if (!domain.extended_ids) {
        text(description, 25, 16, f.description);
        text(agency, 15, 32, f.agency);
    }
    text(type, 5, 64, f.type);
    return f;
}

std::vector<std::pair<int, std::string>> DrillOwedAttributes(const std::string& label, const std::string& description,
                                                              const std::string& agency) {
    return {{1, (label + "-QVX_AUTO").substr(0, 19)}, {12, description.substr(0, 120)}, {13, agency.substr(0, 15)}};
}

std::string StartLedger::DeviceFinding(const Entry& e) const {
    // What the device was told: a deck's command, the router's take, a converter's preset.
    if (const auto plan = plans_.find(e.due.event); plan != plans_.end() && !plan->second.device.empty()) {
        const std::string& want = plan->second.device;
        const auto bad = std::find_if(e.seen.begin(), e.seen.end(), [&](const std::string& w) { return !w.empty() && w != want; });
        if (bad != e.seen.end()) return DrillChannelName(e.due.channel) + " was told " + *bad + ", not " + want;
    }
    return SettingsFinding(e);
}

std::string StartLedger::SettingsFinding(const Entry& e) const {
    const auto plan = plans_.find(e.due.event);
    if (plan == plans_.end() || plan->second.settings.empty()) return "";
    // What each sighting of it was told, a setting at a time ("luma 40"), by the setting's name;
    // starts run together tell the settings of each.
    std::map<std::string, std::vector<std::string>> told;
    bool any = false;
    for (const std::string& seen : e.seen) {
        size_t from = 0;
        while (from < seen.size()) {
            const size_t to = std::min(seen.find(" and ", from), seen.size());
            const std::string item = seen.substr(from, to - from);
            const size_t space = item.rfind(' ');
            if (space != std::string::npos) told[item.substr(0, space)].push_back(item), any = true;
            from = to + 5;
        }
    }
    if (!any) return "";
    const std::string device = DrillChannelName(e.due.channel);
    for (const std::string& want : plan->second.settings) {
        const auto it = told.find(want.substr(0, want.rfind(' ')));
        if (it == told.end()) {
            // A master killed in the middle of the settings sends the rest no more.
            const double at = e.starts.empty() ? e.due.RunSeconds(window_) : e.starts.front().true_run_seconds;
            if (!RestartCause(at - 5.0, at + 5.0).empty()) continue;
            return device + " was never told its " + want.substr(0, want.rfind(' ')) + " (owed " + want + ")";
        }
        if (std::find(it->second.begin(), it->second.end(), want) == it->second.end())
            return device + " was told " + it->second.front() + ", not " + want;
    }
    return "";
}

DrillDomainForm StartLedger::DomainOf(int channel) const {
    const auto it = domains_.find(channel);
    return it == domains_.end() ? DrillDomainForm{} : it->second;
}

std::string DrillTakeText(int source, int destination, const std::vector<int>& levels) {
    std::string s = "take of source " + std::to_string(source) + " to destination " + std::to_string(destination);
    if (!levels.empty()) s += levels.size() == 1 ? " on level" : " on levels";
    for (size_t k = 0; k < levels.size(); ++k) s += (k ? ", " : " ") + std::to_string(levels[k]);
    return s;
}

std::vector<std::string> StartLedger::WhatWasWrong(const Entry& e, size_t run_index) const {
    std::vector<std::string> wrong;
    const auto plan = plans_.find(e.due.event);
    if (plan == plans_.end() || run_index >= e.firsts.size()) return wrong;
    const Plan& p = plan->second;
    const ServerReceipt& first = e.firsts[run_index];
    const DrillServerKind owed = FirstKindOf(p.command);
    // On a long-ID domain a record or play names its clip by the long-ID lookup.
    const bool has_id = owed == DrillServerKind::IdQuery || owed == DrillServerKind::IdCue;
    const DrillServerKind want = has_id && DomainOf(e.due.channel).id_length > 8 ? DrillServerKind::LongIdLookup : owed;
    // What the server was told to do, where the block was read (a receipt told without its kind
    // is taken as owed).
    if (first.kind != DrillServerKind::None && first.kind != want)
        wrong.push_back("sent as " + DrillBlockName(first.kind) + ", not " + DrillBlockName(want));
    const size_t weekday = static_cast<size_t>(WeekdayOf(e.due.date));
    const std::string id = weekday < p.ids.size() ? DrillOwedId(p.ids[weekday], DomainOf(e.due.channel)) : "";
    if (has_id && first.kind == want && first.id != id)
        wrong.push_back("sent under the ID \"" + first.id + "\", not the day's ID \"" + id + "\"");
    const double at = e.received[run_index];
    // Two stations that took one start send their blocks interleaved: each run is its sender's.
    const int sender = SplitBySender(e) ? first.sender : 0;
    const auto ours = [&](const ServerReceipt& r) { return sender == 0 || r.sender == 0 || r.sender == sender; };
    const auto after_first = [&](double t) { return t >= at - 0.001 && t <= at + 30.0; };
    const DrillServerKind run = RunKindOf(p.command);
    for (const ServerReceipt& r : e.run_blocks)
        if (ours(r) && after_first(r.run_seconds) && r.kind != DrillServerKind::None && r.kind != run) {
            wrong.push_back("its clip run by " + DrillBlockName(r.kind) + ", not " + DrillBlockName(run));
            break;
        }
    if (run == DrillServerKind::Record) {
        // A record's out point is its duration, to the frame (the drill's events use no preset
        // time code), and it comes before its record command.
        const auto out = std::find_if(e.outs.begin(), e.outs.end(), [&](const ServerReceipt& r) {
            return r.channel == e.due.channel && ours(r) && after_first(r.run_seconds);
        });
        const bool recorded = std::any_of(e.run_blocks.begin(), e.run_blocks.end(), [&](const ServerReceipt& r) {
            return r.kind == DrillServerKind::Record && ours(r) && after_first(r.run_seconds);
        });
        if (out == e.outs.end() && recorded)
            wrong.push_back("recorded with no out point 44 15");
        else if (const std::string want = DrillTimecodeLabel(OwedOutSeconds(p), DomainOf(e.due.channel));
                 out != e.outs.end() && out->timecode != want)
            wrong.push_back("its out point 44 15 reads " + out->timecode + ", not its " +
                            (p.timecode_type == 1 ? "preset plus its duration " : "duration ") + want);
    }
    if (has_id && first.kind == want) {
        const std::vector<std::string> steps = StepsWrong(e, e.steps, e.due.channel, at, id, "its ", sender);
        wrong.insert(wrong.end(), steps.begin(), steps.end());
        // A clip run needs its clip named: a record's cue-up and clip fields, a play's load.
        const bool ran = std::any_of(e.run_blocks.begin(), e.run_blocks.end(), [&](const ServerReceipt& r) {
            return r.kind == run && ours(r) && after_first(r.run_seconds);
        });
        const auto came = [&](std::initializer_list<DrillServerKind> kinds) {
            return std::any_of(e.steps.begin(), e.steps.end(), [&](const ServerReceipt& r) {
                return ours(r) && after_first(r.run_seconds) && std::find(kinds.begin(), kinds.end(), r.kind) != kinds.end();
            });
        };
        if (ran && run == DrillServerKind::Record && !came({DrillServerKind::CueUp, DrillServerKind::CueUpAt}))
            wrong.push_back("recorded with no record cue-up A8 02");
        if (ran && run == DrillServerKind::Record && !came({DrillServerKind::ClipFields}))
            wrong.push_back("recorded with no clip fields CF 44");
        if (ran && run == DrillServerKind::Play && !came({DrillServerKind::Load}))
            wrong.push_back("played with no load 28 31");
    }
    return wrong;
}

std::vector<std::string> StartLedger::StepsWrong(const Entry& e, const std::vector<ServerReceipt>& steps, int channel, double at,
                                                 const std::string& id, const std::string& who, int sender) const {
    std::vector<std::string> wrong;
    const auto plan = plans_.find(e.due.event);
    if (plan == plans_.end()) return wrong;
    const Plan& p = plan->second;
    const DrillDomainForm domain = DomainOf(channel);
    const bool records = RunKindOf(p.command) == DrillServerKind::Record;
    std::string owed = id;
    int numbered = 0;
    for (const ServerReceipt& r : steps) {
        if (r.channel != channel || r.run_seconds < at - 0.001 || r.run_seconds > at + 30.0) continue;
        if (sender != 0 && r.sender != 0 && r.sender != sender) continue;
        const std::string name = who + DrillBlockName(r.kind);
        const auto names = [&](const std::string& want) {
            const char* verb = r.kind == DrillServerKind::ClipFields ? " name \"" : " names \"";
            if (r.id != want) wrong.push_back(name + verb + r.id + "\", not \"" + want + "\"");
            return r.id == want;
        };
        switch (r.kind) {
            case DrillServerKind::NumberedQuery:
            case DrillServerKind::NumberedLookup: {
                // A server answering garbage may seem to say an ID is in use, or a clip's information
                // cut short (a clip kept whole): a drawn fault on its server explains the number.
                if (!r.held && ServerFaultCause(e, r.run_seconds - 15.0, r.run_seconds, true).empty()) {
                    wrong.push_back(name + " asked for \"" + r.id + "\", but " + DrillChannelName(channel) +
                                    "'s server did not hold \"" + r.asked_before + "\": no numbered ID was owed");
                    return wrong;
                }
                const std::string want = DrillNumberedId(id, ++numbered, domain);
                if (!names(want)) return wrong;
                owed = want;
                break;
            }
            case DrillServerKind::CueUp:
            case DrillServerKind::CueUpAt:
            case DrillServerKind::Load:
                if ((r.kind == DrillServerKind::Load) == records) {
                    wrong.push_back(name + (records ? " sent in a record" : " sent in a play"));
                    break;
                }
                names(owed);
                if (records) {
                    // A preset time code cues the record at the preset, its frames byte with the
                    // drop-frame flag where the station's Preset_Drop_Frame sets it; no preset, a
                    // plain cue-up.
                    const DrillServerKind cue = p.timecode_type == 1 ? DrillServerKind::CueUpAt : DrillServerKind::CueUp;
                    const DrillDomainForm plain{.fps = domain.fps, .drop_frame = false, .id_length = domain.id_length,
                                                .extended_ids = domain.extended_ids};
                    const std::string preset = DrillTimecodeLabel(p.preset_seconds, plain);
                    if (r.kind != cue)
                        wrong.push_back(name + " came, not " + DrillBlockName(cue) +
                                        (p.timecode_type == 1 ? " at its preset " + preset : " (it has no preset time code)"));
                    else if (cue == DrillServerKind::CueUpAt && r.timecode != preset)
                        wrong.push_back(name + " reads " + r.timecode + ", not its preset " + preset);
                    else if (cue == DrillServerKind::CueUpAt && r.drop_flag != window_.preset_drop_frame)
                        wrong.push_back(name + (r.drop_flag ? " carries the drop-frame flag 40, which Preset_Drop_Frame off leaves out"
                                                            : " lacks the drop-frame flag 40 that Preset_Drop_Frame on gives it"));
                    // A record of a time-code mode is told the mode before its cue-up.
                    if (const int byte = DrillTimecodeModeByte(p.timecode_type); byte >= 0) {
                        const std::vector<int> modes = ModesNear(channel, at - 0.001, r.run_seconds + 0.001);
                        char b[96];
                        if (modes.empty())
                            std::snprintf(b, sizeof b, " came with no time-code mode block C1 B7 (owed C1 B7 %02X)", byte);
                        else
                            std::snprintf(b, sizeof b, " came after the time-code mode block C1 B7 %02X, not C1 B7 %02X", modes.back(), byte);
                        if (std::find(modes.begin(), modes.end(), byte) == modes.end()) wrong.push_back(name + b);
                    }
                }
                break;
            case DrillServerKind::ClipFields: {
                if (!names(owed)) break;
                // The kill date counts from the day the station's clock reads as the record starts
                // (either day within a second or two of midnight).
                const double local = window_.start_seconds + r.run_seconds + OffsetAt(r.run_seconds) / 1000.0;
                const DateValue today = window_.first_date + DateValue::Days{std::floor(local / 86400.0)};
                const double into = std::fmod(local, 86400.0);
                std::vector<DrillClipFields> owed_fields = {DrillOwedClipFields(today, p.kill_days, p.description, p.agency, p.type, domain)};
                if (into < 2.0) owed_fields.push_back(DrillOwedClipFields(today - DateValue::Days{1.0}, p.kill_days, p.description, p.agency, p.type, domain));
                if (into > 86398.0) owed_fields.push_back(DrillOwedClipFields(today + DateValue::Days{1.0}, p.kill_days, p.description, p.agency, p.type, domain));
                const DrillClipFields& f = r.fields;
                const auto same = [&](const DrillClipFields& o) {
                    return f.mask == o.mask && f.kill_day == o.kill_day && f.kill_month == o.kill_month && f.kill_year == o.kill_year &&
                           f.description == o.description && f.agency == o.agency && f.type == o.type;
                };
                if (std::any_of(owed_fields.begin(), owed_fields.end(), same)) break;
                const DrillClipFields& o = owed_fields.front();
                char b[160];
                if (f.mask != o.mask) {
                    std::snprintf(b, sizeof b, " carry the fields of mask %d, not %d", f.mask, o.mask);
                } else if (f.kill_day != o.kill_day || f.kill_month != o.kill_month || f.kill_year != o.kill_year) {
                    std::snprintf(b, sizeof b, " give the kill date %04d-%02d-%02d, not %04d-%02d-%02d (%d days on)", f.kill_year,
                                  f.kill_month, f.kill_day, o.kill_year, o.kill_month, o.kill_day, p.kill_days);
                } else if (f.description != o.description) {
                    std::snprintf(b, sizeof b, " give the description \"%s\", not \"%s\"", f.description.c_str(), o.description.c_str());
                } else if (f.agency != o.agency) {
                    std::snprintf(b, sizeof b, " give the agency \"%s\", not \"%s\"", f.agency.c_str(), o.agency.c_str());
                } else {
                    std::snprintf(b, sizeof b, " give the type \"%s\", not \"%s\"", f.type.c_str(), o.type.c_str());
                }
                wrong.push_back(name + b);
                break;
            }
            case DrillServerKind::TextAttribute: {
                if (!domain.extended_ids || !names(owed)) break;
                for (const auto& [number, text] : DrillOwedAttributes("SV-" + std::to_string(channel), p.description, p.agency))
                    if (number == r.attribute && text != r.text)
                        wrong.push_back(name + " " + std::to_string(number) + " reads \"" + r.text + "\", not \"" + text + "\"");
                break;
            }
            default: break;
        }
    }
    return wrong;
}

std::string StartLedger::PartnerFinding(const Entry& e, size_t run_index, bool& doubled) const {
    doubled = false;
    const int channel = e.due.channel;
    if (channel < kDrillFirstProtected || channel >= kDrillFirstProtected + kDrillProtectOffset) return "";
    if (run_index >= e.received.size()) return "";
    const int partner = channel + kDrillProtectOffset;
    const std::string name = "its protect partner " + DrillChannelName(partner);
    const int command = CommandOf(e);
    // The copies of this run: those from a couple of seconds before its first block up to the
    // next run's.
    // next run's; where two stations took the start, those of this run's sender from a couple of
    // seconds before its first block on.
    const double first = e.received[run_index];
    const int sender = SplitBySender(e) ? e.firsts[run_index].sender : 0;
    const auto ours = [&](const ServerReceipt& r) { return sender == 0 || r.sender == 0 || r.sender == sender; };
    const double from = run_index == 0 && sender == 0 ? -1e18 : first - 2.0;
    const double to = run_index + 1 < e.received.size() && sender == 0 ? e.received[run_index + 1] - 2.0 : 1e18;
    std::vector<ServerReceipt> copies;
    for (const ServerReceipt& r : e.partner)
        if (ours(r) && r.run_seconds >= from && r.run_seconds < to) copies.push_back(r);
    if (!PartnerCopies(command))
        return copies.empty() ? "" : name + " received it, and its protect settings give the partner no copy of it";
    if (copies.size() > 1) {
        doubled = true;
        std::string line = name + " received it " + std::to_string(copies.size()) + " times (";
        for (size_t k = 0; k < copies.size(); ++k)
            line += (k ? ", " : "") + RunDateTimeText(copies[k].run_seconds) + SenderText(copies[k].sender);
        return line + ")";
    }
    // Its copy goes in the same tick: a server losing datagrams, or the master killed then,
    // explains one missing, or a block of its conversation missing.
    const bool explained =
        !ServerFaultCause(e, first - 15.0, first + 20.0, true).empty() || !RestartCause(first - 5.0, first + 20.0).empty();
    if (copies.empty()) return explained ? "" : name + " never received it";
    const ServerReceipt& copy = copies.front();
    const ServerReceipt& main = e.firsts[run_index];
    if (copy.kind != DrillServerKind::None && main.kind != DrillServerKind::None && copy.kind != main.kind)
        return name + " received " + DrillBlockName(copy.kind) + ", not " + DrillBlockName(main.kind);
    const auto plan = plans_.find(e.due.event);
    if (plan == plans_.end()) return "";
    const Plan& p = plan->second;
    const size_t weekday = static_cast<size_t>(WeekdayOf(e.due.date));
    const bool has_id = copy.kind == DrillServerKind::IdQuery || copy.kind == DrillServerKind::IdCue;
    const auto in_run = [&](double t) { return t >= copy.run_seconds - 0.001 && t <= copy.run_seconds + 30.0; };
    if (has_id && weekday < p.ids.size()) {
        // A record's partner in the same domain records under the ID with the protect text
        // appended; a play's plays the ID itself.
        const std::string id =
            DrillOwedId(copy.kind == DrillServerKind::IdQuery ? p.ids[weekday] + kDrillProtectAppend : p.ids[weekday], DomainOf(partner));
        if (copy.id != id) return name + " received the ID \"" + copy.id + "\", not \"" + id + "\"";
        if (const std::vector<std::string> steps = StepsWrong(e, e.partner_steps, partner, copy.run_seconds, id, name + "'s ", sender);
            !steps.empty())
            return steps.front();
    }
    for (const ServerReceipt& r : e.outs)
        if (const std::string want = DrillTimecodeLabel(OwedOutSeconds(p), DomainOf(partner));
            r.channel == partner && ours(r) && in_run(r.run_seconds) && r.timecode != want)
            return name + "'s out point 44 15 reads " + r.timecode + ", not " + want;
    // Its clip run as the main channel's, and an Exact Record's end at the event's end.
    const DrillServerKind run = RunKindOf(command);
    bool ran = false, ended = false;
    for (const ServerReceipt& r : e.partner_runs) {
        if (!ours(r) || !in_run(r.run_seconds)) continue;
        if (r.block == ServerBlock::End) {
            ended = true;
            if (const std::string want = DrillTimecodeLabel(p.end_seconds, DomainOf(partner)); r.timecode != want)
                return name + "'s end time code C4 87 reads " + r.timecode + ", not " + want;
            continue;
        }
        if (r.kind != DrillServerKind::None && r.kind != run)
            return name + "'s clip run by " + DrillBlockName(r.kind) + ", not " + DrillBlockName(run);
        ran = true;
    }
    if (explained || !e.reports.empty()) return "";
    if (run != DrillServerKind::None && !ran) return name + "'s " + RunBlockName(command) + " never came";
    if (command == 4 && !ended) return name + "'s end time code C4 87 never came";
    return "";
}


void StartLedger::JudgeServer(const Entry& e, Judged& j, std::vector<double>& late) const {
    DrillTally& t = j.tally;
    const std::string head = "event " + std::to_string(e.due.event) + " on " + DrillChannelName(e.due.channel) + " due " +
                             DateTimeText(e.due.date, e.due.seconds);
    const double due = e.due.RunSeconds(window_);
    const size_t n = e.received.size();
    if (RerunAfterRestart(e)) {
        // Only the second run's being is excused: each run must send what the event owes.
        ++t.rerun_after_restart;
        if (e.due.checked) ++t.due, ++t.server_due, ++t.reported;
        j.notes.push_back(head + ": run again after a restart: its earlier run was made early by the stepped clock (received " +
                          RunDateTimeText(e.received[0]) + " and " + RunDateTimeText(e.received[1]) + ")");
        bool sent_wrong = false;
        for (size_t k = 0; k < n; ++k) {
            std::vector<std::string> wrong = WhatWasWrong(e, k);
            bool partner_doubled = false;
            if (std::string partner = PartnerFinding(e, k, partner_doubled); !partner.empty()) wrong.push_back(partner);
            const std::string run = k == 0 ? " (its early run)" : " (its run again after the restart)";
            for (const std::string& w : wrong) j.findings.push_back(head + ": " + w + run);
            sent_wrong = sent_wrong || !wrong.empty();
        }
        t.wrong += sent_wrong;
        return;
    }
    // The master and its backup both taking it in a window the mirroring leaves: only the second
    // run's being is excused, each run must send what the event owes.
    if (n == 2) {
        if (const std::string why = HandoverWindow(e.firsts[0].sender, e.received[0], e.firsts[1].sender, e.received[1]);
            !why.empty()) {
            ++t.handover;
            if (e.due.checked) ++t.due, ++t.server_due;
            j.notes.push_back(head + ": taken by both stations at a handover (" + RunDateTimeText(e.received[0]) +
                              SenderText(StationAt(e.firsts[0].sender, e.received[0])) + ", " + RunDateTimeText(e.received[1]) +
                              SenderText(StationAt(e.firsts[1].sender, e.received[1])) + "): " + why);
            bool sent_wrong = false;
            for (size_t k = 0; k < n; ++k) {
                std::vector<std::string> wrong = WhatWasWrong(e, k);
                bool partner_doubled = false;
                if (std::string partner = PartnerFinding(e, k, partner_doubled); !partner.empty()) wrong.push_back(partner);
                const std::string run = " (its run by the " + std::string(StationName(StationAt(e.firsts[k].sender, e.received[k]))) +
                                        " at the handover)";
                for (const std::string& w : wrong) j.findings.push_back(head + ": " + w + run);
                sent_wrong = sent_wrong || !wrong.empty();
            }
            t.wrong += sent_wrong;
            return;
        }
    }
    // A server start is what its server received.
    if (n > 1) {
        ++t.doubled;
        std::string line = head + ": received " + std::to_string(n) + " times (";
        for (size_t k = 0; k < n; ++k)
            line += (k ? ", " : "") + RunDateTimeText(e.received[k]) + SenderText(e.firsts[k].sender);
        j.findings.push_back(line + ")" + TakenAgainOnTakeover(e.received[0], e.received[1]));
        return;
    }
    const int command = CommandOf(e);
    const bool runs_clip = *RunBlockName(command) != '\0';
    // What it sent: the whole command its event owes, and its protect partner's copy, once.
    if (n == 1) {
        std::vector<std::string> wrong = WhatWasWrong(e, 0);
        bool partner_doubled = false;
        const std::string partner = e.due.checked ? PartnerFinding(e, 0, partner_doubled) : "";
        if (partner_doubled) {
            ++t.doubled;
            j.findings.push_back(head + ": " + partner);
            return;
        }
        if (!partner.empty()) wrong.push_back(partner);
        if (!wrong.empty()) {
            ++t.wrong;
            if (e.due.checked) ++t.due, ++t.server_due;
            for (const std::string& w : wrong) j.findings.push_back(head + ": " + w);
            return;
        }
    }
    // One start runs its clip once: a second run of it (not a resend) is a start taken twice.
    if (n == 1 && runs_clip && e.runs.size() > 1) {
        ++t.doubled;
        std::string line = head + ": its " + RunBlockName(command) + " received " + std::to_string(e.runs.size()) + " times (";
        for (size_t k = 0; k < e.runs.size(); ++k) line += (k ? ", " : "") + RunDateTimeText(e.runs[k]);
        j.findings.push_back(line + ")");
        return;
    }
    if (!e.due.checked) return;
    ++t.due;
    ++t.server_due;
    if (n == 0) {
        if (e.reports.empty()) {
            ++t.lost;
            j.findings.push_back(head + ": lost (not received, not reported)");
        } else if (Explain(e, due, due + 15.0).empty()) {
            ++t.unexplained_reports;
            j.findings.push_back(head + ": not received, and no drawn fault explains its report (" + e.reports.front() + ")");
        } else {
            ++t.reported;
        }
        return;
    }
    const double first = e.received.front();
    const double late_ms = (first - due) * 1000.0;
    late.push_back(late_ms);
    if (late_ms > 1000.0) ++t.late_over_second;
    const auto off_time = [&](const std::string& why, double ms, const std::string& finding) {
        if (why.empty()) {
            ++t.late_over_frame;
            j.findings.push_back(finding);
            return;
        }
        ++t.late_explained;
        auto& [count, worst] = j.explained[why];
        ++count;
        if (std::fabs(ms) > std::fabs(worst)) worst = ms;
    };
    if (std::fabs(late_ms) > kDrillLateMs) {
        char b[64];
        std::snprintf(b, sizeof b, ": received %.0f ms %s", std::fabs(late_ms), late_ms > 0 ? "late" : "early");
        off_time(Explain(e, due, first, late_ms), late_ms,
                 head + b + " (" + RunDateTimeText(first) + "), no drawn fault explains it");
    } else if (ClockStepReaching(first, first)) {
        // On time by the run's clock while a drawn step had moved the automation's: it must be on
        // time by the automation's clock, which the station starts by.
        const double by_clock = late_ms + OffsetAt(first);
        if (std::fabs(by_clock) > kDrillLateMs) {
            std::string why = ServerFaultCause(e, due, first, false);
            if (why.empty()) why = CatchUpCause(e, first);
            char b[200];
            std::snprintf(b, sizeof b,
                          ": received on time by the run's clock (%+.0f ms) but %.0f ms %s by the automation's clock, which "
                          "a drawn step had moved: the station did not follow the step",
                          late_ms, std::fabs(by_clock), by_clock > 0 ? "late" : "early");
            off_time(why, by_clock, head + b);
        }
    }
    ++t.received;
    // The clip must run: a record's record command, a play's play command (an Exact Play's at its
    // time), an Exact Record's end time code, each after the start's first block.
    bool ran = true;
    std::string not_run;
    const auto after_first = [&](double at) { return at >= first - 0.001 && at <= first + 30.0; };
    if (runs_clip) {
        const auto it = std::find_if(e.runs.begin(), e.runs.end(), after_first);
        if (it == e.runs.end()) {
            ran = false;
            not_run = std::string("its ") + RunBlockName(command) + " never came";
        } else if (command == 6 && !DomainOf(e.due.channel).extended_ids) {
            const double time = due + kDrillExactLeadSeconds - kDrillExactPlayLeadSeconds;
            const double play_ms = (*it - time) * 1000.0;
            if (std::fabs(play_ms) > kDrillLateMs) {
                char b[160];
                std::snprintf(b, sizeof b, ": its play command 20 01 received %.0f ms %s (%s; due to leave %.3f s after the action's start)",
                              std::fabs(play_ms), play_ms > 0 ? "late" : "early", RunDateTimeText(*it).c_str(),
                              kDrillExactLeadSeconds - kDrillExactPlayLeadSeconds);
                off_time(ExplainPlayCommand(e, first, *it, play_ms), play_ms, head + b + ", no drawn fault explains it");
            }
        }
    }
    // On an extended-ID domain an Exact Record or Exact Play is started by the timed start, at its
    // start time to the frame, and ends as its clip does (no end time code).
    if (ran && (command == 4 || command == 6) && DomainOf(e.due.channel).extended_ids) {
        const auto it = std::find_if(e.timed.begin(), e.timed.end(), [&](const ServerReceipt& x) { return after_first(x.run_seconds); });
        const std::string want = DrillTimecodeLabel(plans_.at(e.due.event).start_seconds, DomainOf(e.due.channel));
        if (it == e.timed.end()) {
            ran = false;
            not_run = "its timed start C4 CD never came";
        } else if (it->timecode != want) {
            ++t.wrong;
            j.findings.push_back(head + ": its timed start C4 CD reads " + it->timecode + ", not its start " + want);
            return;
        }
    } else if (ran && command == 4) {
        const auto it = std::find_if(e.ends.begin(), e.ends.end(), [&](const auto& x) { return after_first(x.first); });
        if (it == e.ends.end()) {
            ran = false;
            not_run = "its end time code C4 87 never came";
        } else if (const std::string want = DrillTimecodeLabel(plans_.at(e.due.event).end_seconds, DomainOf(e.due.channel));
                   e.end_labels[static_cast<size_t>(it - e.ends.begin())] != want) {
            // Nothing drawn makes a station send another end: the recording would end elsewhere.
            ++t.wrong;
            j.findings.push_back(head + ": its end time code C4 87 reads " + e.end_labels[static_cast<size_t>(it - e.ends.begin())] +
                                 ", not " + want);
            return;
        }
    }
    if (ran && e.reports.empty()) {
        ++t.started;
        return;
    }
    const std::string why = ExplainFailure(e, first);
    if (!why.empty()) {
        ++t.failed_reported;
        ++j.failures_explained[why];
        return;
    }
    if (!e.reports.empty()) {
        ++t.unexplained_failures;
        j.findings.push_back(head + ": received, but reported as not done" + (ran ? "" : " (" + not_run + ")") +
                             ", and no drawn fault explains it (" + e.reports.front() + ")");
        return;
    }
    ++t.unexplained_failures;
    j.findings.push_back(head + ": received, but " + not_run + ", and no station reported it");
}

StartLedger::Judged StartLedger::Judge() const {
    Judged j;
    DrillTally& t = j.tally;
    std::vector<double> late;
    for (const Entry& e : entries_) {
        if (IsServer(e)) {
            JudgeServer(e, j, late);
            continue;
        }
        const std::string head = "event " + std::to_string(e.due.event) + " on " + DrillChannelName(e.due.channel) +
                                 " due " + DateTimeText(e.due.date, e.due.seconds);
        const size_t n = e.starts.size();
        if (RerunAfterRestart(e)) {
            ++t.rerun_after_restart;
            if (e.due.checked) ++t.due, ++t.reported;
            j.notes.push_back(head + ": run again after a restart: its earlier run was made early by the stepped clock (" +
                              StationName(e.starts[0].station) + " at " +
                              DateTimeText(e.starts[0].date, e.starts[0].started_seconds) + " on its clock, " +
                              StationName(e.starts[1].station) + " at " +
                              DateTimeText(e.starts[1].date, e.starts[1].started_seconds) + ")");
            // Only the second run's being is excused: each run must tell the device what is owed.
            if (const std::string bad = DeviceFinding(e); !bad.empty()) {
                ++t.wrong;
                j.findings.push_back(head + ": " + bad + " (on one of its runs, the second after a restart)");
            }
            continue;
        }
        if (n == 2) {
            const ObservedStart& a = e.starts[0];
            const ObservedStart& z = e.starts[1];
            if (const std::string why = HandoverWindow(a.station, a.true_run_seconds, z.station, z.true_run_seconds); !why.empty()) {
                ++t.handover;
                if (e.due.checked) ++t.due;
                j.notes.push_back(head + ": taken by both stations at a handover (" +
                                  StationName(StationAt(a.station, a.true_run_seconds)) + " at " +
                                  DateTimeText(a.date, a.started_seconds) + ", " + StationName(StationAt(z.station, z.true_run_seconds)) +
                                  " at " + DateTimeText(z.date, z.started_seconds) + "): " + why);
                // Only the second run's being is excused: each run must tell the device what is owed.
                if (const std::string bad = DeviceFinding(e); !bad.empty()) {
                    ++t.wrong;
                    j.findings.push_back(head + ": " + bad + " (on one of its runs, by both stations at a handover)");
                }
                continue;
            }
        }
        if (n > 1) {
            ++t.doubled;
            std::string line = head + ": started " + std::to_string(n) + " times (";
            for (size_t k = 0; k < n; ++k) {
                const ObservedStart& s = e.starts[k];
                line += (k ? ", " : "") + std::string(StationName(s.station)) + " at " + DateTimeText(s.date, s.started_seconds);
            }
            j.findings.push_back(line + ")" + TakenAgainOnTakeover(e.starts[0].true_run_seconds, e.starts[1].true_run_seconds));
        }
        if (const std::string bad = DeviceFinding(e); !bad.empty()) {
            ++t.wrong;
            j.findings.push_back(head + ": " + bad);
            if (e.due.checked) ++t.due;
            continue;
        }
        if (!e.due.checked) continue;
        ++t.due;
        const bool device = e.due.channel > kDrillChannels;
        t.device_due += device;
        if (n == 1) {
            ++t.started;
            t.device_started += device;
            if (!e.reports.empty()) {
                // Seen by the device, and reported as not done by a station.
                const std::string why = ExplainDeviceFailure(e, e.starts.front().true_run_seconds);
                if (why.empty()) {
                    ++t.unexplained_failures;
                    j.findings.push_back(head + ": started, but reported as not done, and no drawn fault explains it (" +
                                         e.reports.front() + ")");
                } else {
                    ++t.failed_reported;
                    ++j.failures_explained[why];
                }
            }
            late.push_back(e.starts.front().late_ms);
            if (e.starts.front().late_ms > 1000.0) ++t.late_over_second;
        } else if (n == 0) {
            if (!e.reports.empty()) {
                ++t.reported;
            } else {
                ++t.lost;
                j.findings.push_back(head + ": lost (not started, not reported)");
            }
        }
    }
    const std::vector<std::pair<double, double>> set = ClockSetOffsets();
    for (const auto& [at, off] : set) {
        t.clock_min_ms = std::min(t.clock_min_ms, off);
        t.clock_max_ms = std::max(t.clock_max_ms, off);
        if (std::fabs(off) > kDrillLateMs) ++t.clock_off;
    }
    for (const auto& [at, off] : set) {
        if (std::fabs(off) <= kDrillLateMs) continue;
        char b[200];
        std::snprintf(b, sizeof b,
                      "the automation's clock %+.0f ms off the run's at %s: more than a frame, and no drawn step of a clock to explain it",
                      off, RunDateTimeText(at).c_str());
        j.findings.push_back(b);
        break;
    }
    for (const ObservedStart& s : unexpected_)
        j.findings.push_back("unexpected start on " + DrillChannelName(s.channel) + " by the " + StationName(s.station) +
                             " at " + DateTimeText(s.date, s.started_seconds) + " (due " +
                             DateTimeText(s.date, s.due_seconds) + "): no event owes it");
    t.unexpected = static_cast<int>(unexpected_.size());
    t.unattributed_reports = unattributed_reports_;
    t.late_count = static_cast<int>(late.size());
    if (!late.empty()) {
        std::sort(late.begin(), late.end());
        t.late_median_ms = late[late.size() / 2];
        t.late_worst_ms = late.back();
    }
    // The notes: the clock's range as the servers set it, then what each drawn fault explains.
    std::vector<std::string> notes;
    if (!set.empty()) {
        const auto [lo, hi] = std::minmax_element(set.begin(), set.end(),
                                                  [](const auto& a, const auto& b) { return a.second < b.second; });
        char b[160];
        std::snprintf(b, sizeof b, "the automation's clock, as set from the servers' clock: %+.0f to %+.0f ms off the run's",
                      lo->second, hi->second);
        notes.push_back(b);
    }
    for (const auto& [why, c] : j.explained) {
        char b[96];
        std::snprintf(b, sizeof b, "%d server start%s off time by up to %.0f ms: ", c.first, c.first == 1 ? "" : "s", c.second);
        notes.push_back(b + why);
    }
    for (const auto& [why, count] : j.failures_explained)
        notes.push_back(std::to_string(count) + " server start" + (count == 1 ? "" : "s") +
                        " received but not done (no clip run, or reported): " + why);
    notes.insert(notes.end(), j.notes.begin(), j.notes.end());
    j.notes = std::move(notes);
    return j;
}

DrillTally StartLedger::Tally() const { return Judge().tally; }

std::vector<std::string> StartLedger::Notes() const { return Judge().notes; }

std::vector<std::string> StartLedger::Findings() const { return Judge().findings; }

std::string StartLedger::TakenAgainOnTakeover(double first, double second) const {
    // The backup copies the master's whole table (with the marks of the runs of the day) after each
    // change, which takes a second or two: the takeover, 6-8 s after the master's last answer,
    // runs again what the master ran in that time.
    constexpr double kCopyLagSeconds = 15.0;
    for (const double k : kills_) {
        if (first < 0 || first > k || k - first > kCopyLagSeconds || second < k) continue;
        char b[200];
        std::snprintf(b, sizeof b,
                      ": the master ran it %.1f s before it was killed, and the backup, taking over, had no copy of that run yet",
                      k - first);
        return b;
    }
    return "";
}

bool StartLedger::Holds() const {
    const DrillTally t = Tally();
    return t.lost == 0 && t.doubled == 0 && t.unexpected == 0 && t.wrong == 0 && t.late_over_frame == 0 && t.unexplained_reports == 0 &&
           t.unexplained_failures == 0 && t.clock_off == 0;
}

}  // namespace qvx
