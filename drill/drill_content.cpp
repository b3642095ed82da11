// What each start sent against what its event owes: the owed encodings of the blocks (time codes,
// IDs, numbered IDs, clip fields and attributes, takes), and the ledger's reading of a start's
// whole conversation, its protect partner's copy and what a device was told. The tally that counts
// starts taken, lost and doubled is drill_ledger.cpp.
#include "drill/drill_ledger.h"

#include "drill/drill_receipts.h"
#include "drill/drill_ledger_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace qvx {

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

}  // namespace qvx
