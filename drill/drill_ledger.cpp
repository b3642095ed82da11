#include "drill/drill_ledger.h"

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
    for (const PlannedEvent& p : schedule.events)
        if (p.device == DrillDevice::Server && p.command >= 7 && p.command <= 10) transport_events_[p.number] = true;
    for (const DueStart& d : DueStarts(schedule, window)) {
        by_channel_[d.channel].push_back(entries_.size());
        by_event_[d.event].push_back(entries_.size());
        entries_.push_back(Entry{d, {}, {}, {}});
    }
}

void StartLedger::Started(const ObservedStart& start) {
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
}

void StartLedger::Received(const ServerReceipt& r) {
    Entry* best = nullptr;
    if (r.event != 0) {
        best = DueOfEvent(r.channel, r.event, r.run_seconds);
    } else if (const auto it = by_channel_.find(r.channel); it != by_channel_.end()) {
        // A transport block names no event: the channel's transport due nearest in time, or,
        // while the automation's clock runs ahead (a forward step runs an hour's starts at once),
        // the nearest of them not yet received.
        Entry* nearest = nullptr;
        Entry* free = nullptr;
        double nearest_gap = 0, free_gap = 0;
        for (size_t k : it->second) {
            Entry& e = entries_[k];
            if (!transport_events_.contains(e.due.event)) continue;
            const double gap = std::fabs(e.due.RunSeconds(window_) - r.run_seconds);
            if (gap > 7200.0) continue;
            if (!nearest || gap < nearest_gap) nearest = &e, nearest_gap = gap;
            if (e.received.empty() && (!free || gap < free_gap)) free = &e, free_gap = gap;
        }
        best = nearest;
        if (nearest && !nearest->received.empty() && free && OffsetAt(r.run_seconds) > 1000.0) best = free;
    }
    if (!best) {
        ObservedStart o;
        o.station = 0;
        o.channel = r.channel;
        o.date = window_.first_date + DateValue::Days{std::floor((window_.start_seconds + r.run_seconds) / 86400.0)};
        o.started_seconds = std::fmod(window_.start_seconds + r.run_seconds, 86400.0);
        o.due_seconds = o.started_seconds;
        o.true_run_seconds = r.run_seconds;
        unexpected_.push_back(o);
        return;
    }
    best->received.push_back(r.run_seconds);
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

std::string StartLedger::Explain(const Entry& e, double from, double to, std::optional<double> late_ms) const {
    const int server = (e.due.channel - 1) / kDrillCodecsPerServer + 1;
    const auto when = [](const DrillFault& f) { return " at " + RunTimeText(f.at_ms); };
    for (const DrillFault& f : faults_) {
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        const double end = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        switch (f.kind) {
            case DrillFaultKind::LossBurst:
            case DrillFaultKind::SilentServer:
            case DrillFaultKind::SpoiledReplies:
                // A start sent while its server lost datagrams, or queued behind the resends.
                if (f.server == server && at <= to && end + 15.0 >= from)
                    return std::string(DrillFaultName(f.kind)) + " (server " + std::to_string(f.server) + ")" + when(f);
                break;
            case DrillFaultKind::MasterRestart:
                // The backup takes over some seconds after the master falls silent, and gives
                // the automation back when the master is up again.
                if (at - 15.0 <= to && end + 60.0 >= from) return std::string(DrillFaultName(f.kind)) + when(f);
                break;
            default: break;
        }
    }
    // A start missing around a step of a station's clock: the step may have carried the clock
    // over it, or the station away from its time.
    if (!late_ms)
        for (const DrillFault& f : faults_)
            if ((f.kind == DrillFaultKind::ClockBack || f.kind == DrillFaultKind::ClockForward) &&
                static_cast<double>(f.at_ms) / 1000.0 <= to && static_cast<double>(f.at_ms) / 1000.0 >= from - 3700.0)
                return std::string(DrillFaultName(f.kind)) + when(f);
    // The automation's clock off run time by a drawn step of a station's clock (a clock set from
    // the servers puts it right within half a minute): a start on time by that clock, within a
    // frame, is explained by the step. The clock set itself keeps the clock within a frame of the
    // servers', so an offset with no step behind it explains nothing.
    if (late_ms) {
        const DrillFault* step = ClockStepReaching(from, to);
        for (const double off : {OffsetAt(from), OffsetAt(to)}) {
            if (std::fabs(off) <= 5.0 || std::fabs(*late_ms + off) > kDrillLateMs) continue;
            char b[48];
            std::snprintf(b, sizeof b, "the automation's clock %+.0f ms off", off);
            if (step) return std::string(b) + " (" + DrillFaultName(step->kind) + when(*step) + ")";
            // The servers' time code counts whole frames, and a station sets its clock to the
            // frame the server was in when it answered: a frame behind at most.
            if (off < 0 && off >= -kDrillLateMs) return std::string(b) + " (as set from the servers' time code, a frame at most)";
        }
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

void StartLedger::Credit(Entry& e, int key, double run_seconds) {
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

void StartLedger::SeenOnDevice(int key, double run_seconds, int starts) {
    // A log line goes out on the tick of the start's first block: it is seconds from the sighting
    // at most (its time is whole seconds).
    constexpr double kLoggedGrace = 10.0;
    int left = starts;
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
            Credit(*e, key, run_seconds);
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
    for (const auto& [gap, e] : near) {
        if (left == 0) break;
        if (!e->starts.empty()) continue;
        Credit(*e, key, run_seconds);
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
        Credit(*near[static_cast<size_t>(n) % near.size()].second, key, run_seconds);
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

DrillTally StartLedger::Tally() const {
    DrillTally t;
    std::vector<double> late;
    for (const Entry& e : entries_) {
        if (IsServer(e)) {
            // A server start is what its server received.
            const size_t n = e.received.size();
            if (n > 1) ++t.doubled;
            if (!e.due.checked) continue;
            ++t.due;
            ++t.server_due;
            const double due = e.due.RunSeconds(window_);
            if (n == 0) {
                if (e.reports.empty()) ++t.lost;
                else if (Explain(e, due, due + 15.0).empty()) ++t.unexplained_reports;
                else ++t.reported;
                continue;
            }
            const double late_ms = (e.received.front() - due) * 1000.0;
            late.push_back(late_ms);
            if (late_ms > 1000.0) ++t.late_over_second;
            if (std::fabs(late_ms) > kDrillLateMs) {
                if (Explain(e, due, e.received.front(), late_ms).empty()) ++t.late_over_frame;
                else ++t.late_explained;
            }
            if (n == 1) {
                ++t.started;
                ++t.received;
                if (!e.reports.empty()) ++t.failed_reported;
            }
            continue;
        }
        const size_t n = e.starts.size();
        if (RerunAfterRestart(e)) {
            ++t.rerun_after_restart;
            if (e.due.checked) ++t.due, ++t.reported;
            continue;
        }
        if (n > 1) ++t.doubled;
        if (!e.due.checked) continue;
        ++t.due;
        const bool device = e.due.channel > kDrillChannels;
        t.device_due += device;
        if (n == 1) {
            ++t.started;
            t.device_started += device;
            if (!e.reports.empty()) ++t.failed_reported;
            late.push_back(e.starts.front().late_ms);
            if (e.starts.front().late_ms > 1000.0) ++t.late_over_second;
        } else if (n == 0) {
            if (!e.reports.empty()) ++t.reported;
            else ++t.lost;
        }
    }
    for (const auto& [at, off] : ClockSetOffsets()) {
        t.clock_min_ms = std::min(t.clock_min_ms, off);
        t.clock_max_ms = std::max(t.clock_max_ms, off);
        if (std::fabs(off) > kDrillLateMs) ++t.clock_off;
    }
    t.unexpected = static_cast<int>(unexpected_.size());
    t.unattributed_reports = unattributed_reports_;
    t.late_count = static_cast<int>(late.size());
    if (!late.empty()) {
        std::sort(late.begin(), late.end());
        t.late_median_ms = late[late.size() / 2];
        t.late_worst_ms = late.back();
    }
    return t;
}

std::vector<std::string> StartLedger::Notes() const {
    std::vector<std::string> lines;
    // The server starts off their time that a drawn fault explains, by the fault.
    std::map<std::string, std::pair<int, double>> explained;
    for (const Entry& e : entries_) {
        if (!IsServer(e) || !e.due.checked || e.received.empty()) continue;
        const double due = e.due.RunSeconds(window_);
        const double late_ms = (e.received.front() - due) * 1000.0;
        if (std::fabs(late_ms) <= kDrillLateMs) continue;
        const std::string why = Explain(e, due, e.received.front(), late_ms);
        if (why.empty()) continue;
        auto& [count, worst] = explained[why];
        ++count;
        if (std::fabs(late_ms) > std::fabs(worst)) worst = late_ms;
    }
    if (const std::vector<std::pair<double, double>> set = ClockSetOffsets(); !set.empty()) {
        const auto [lo, hi] = std::minmax_element(set.begin(), set.end(),
                                                  [](const auto& a, const auto& b) { return a.second < b.second; });
        char b[160];
        std::snprintf(b, sizeof b, "the automation's clock, as set from the servers' clock: %+.0f to %+.0f ms off the run's",
                      lo->second, hi->second);
        lines.push_back(b);
    }
    for (const auto& [why, c] : explained) {
        char b[96];
        std::snprintf(b, sizeof b, "%d server start%s off time by up to %.0f ms: ", c.first, c.first == 1 ? "" : "s", c.second);
        lines.push_back(b + why);
    }
    for (const Entry& e : entries_) {
        if (IsServer(e) || !RerunAfterRestart(e)) continue;
        lines.push_back("event " + std::to_string(e.due.event) + " on " + DrillChannelName(e.due.channel) + " due " +
                        DateTimeText(e.due.date, e.due.seconds) +
                        ": run again after a restart: its earlier run was made early by the stepped clock (" +
                        StationName(e.starts[0].station) + " at " + DateTimeText(e.starts[0].date, e.starts[0].started_seconds) +
                        " on its clock, " + StationName(e.starts[1].station) + " at " +
                        DateTimeText(e.starts[1].date, e.starts[1].started_seconds) + ")");
    }
    return lines;
}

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

std::vector<std::string> StartLedger::Findings() const {
    std::vector<std::string> lines;
    for (const Entry& e : entries_) {
        const std::string head = "event " + std::to_string(e.due.event) + " on " + DrillChannelName(e.due.channel) +
                                 " due " + DateTimeText(e.due.date, e.due.seconds);
        if (IsServer(e)) {
            const double due = e.due.RunSeconds(window_);
            if (e.received.size() > 1) {
                std::string line = head + ": received " + std::to_string(e.received.size()) + " times (";
                for (size_t k = 0; k < e.received.size(); ++k) line += (k ? ", " : "") + RunDateTimeText(e.received[k]);
                lines.push_back(line + ")" + TakenAgainOnTakeover(e.received[0], e.received[1]));
                continue;
            }
            if (!e.due.checked) continue;
            if (e.received.empty()) {
                if (e.reports.empty()) lines.push_back(head + ": lost (not received, not reported)");
                else if (Explain(e, due, due + 15.0).empty())
                    lines.push_back(head + ": not received, and no drawn fault explains its report (" + e.reports.front() + ")");
                continue;
            }
            const double late_ms = (e.received.front() - due) * 1000.0;
            if (std::fabs(late_ms) > kDrillLateMs && Explain(e, due, e.received.front(), late_ms).empty()) {
                char b[64];
                std::snprintf(b, sizeof b, ": received %.0f ms %s", std::fabs(late_ms), late_ms > 0 ? "late" : "early");
                lines.push_back(head + b + " (" + RunDateTimeText(e.received.front()) + "), no drawn fault explains it");
            }
            continue;
        }
        if (RerunAfterRestart(e)) continue;
        if (e.starts.size() > 1) {
            std::string line = head + ": started " + std::to_string(e.starts.size()) + " times (";
            for (size_t k = 0; k < e.starts.size(); ++k) {
                const ObservedStart& s = e.starts[k];
                line += (k ? ", " : "") + std::string(StationName(s.station)) + " at " +
                        DateTimeText(s.date, s.started_seconds);
            }
            lines.push_back(line + ")" + TakenAgainOnTakeover(e.starts[0].true_run_seconds, e.starts[1].true_run_seconds));
        } else if (e.due.checked && e.starts.empty() && e.reports.empty()) {
            lines.push_back(head + ": lost (not started, not reported)");
        }
    }
    for (const auto& [at, off] : ClockSetOffsets()) {
        if (std::fabs(off) <= kDrillLateMs) continue;
        char b[200];
        std::snprintf(b, sizeof b,
                      "the automation's clock %+.0f ms off the run's at %s: more than a frame, and no drawn step of a clock to explain it",
                      off, RunDateTimeText(at).c_str());
        lines.push_back(b);
        break;
    }
    for (const ObservedStart& s : unexpected_)
        lines.push_back("unexpected start on " + DrillChannelName(s.channel) + " by the " + StationName(s.station) +
                        " at " + DateTimeText(s.date, s.started_seconds) + " (due " +
                        DateTimeText(s.date, s.due_seconds) + "): no event owes it");
    return lines;
}

bool StartLedger::Holds() const {
    const DrillTally t = Tally();
    return t.lost == 0 && t.doubled == 0 && t.unexpected == 0 && t.late_over_frame == 0 && t.unexplained_reports == 0 &&
           t.clock_off == 0;
}

}  // namespace qvx
