#include "drill/drill_ledger.h"

#include "drill/drill_receipts.h"
#include "drill/drill_ledger_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace qvx {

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

bool StartLedger::Holds() const {
    const DrillTally t = Tally();
    return t.lost == 0 && t.doubled == 0 && t.unexpected == 0 && t.wrong == 0 && t.late_over_frame == 0 && t.unexplained_reports == 0 &&
           t.unexplained_failures == 0 && t.clock_off == 0;
}

}  // namespace qvx
