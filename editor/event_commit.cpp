#include "editor/event_commit.h"

#include <string_view>

#include "core/number_reading.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr double kDaySeconds = 86400;
// A record shorter than 450 frames is refused: 15 s at 30 frames a second, 18 s at 25.
constexpr FrameCount kShortestRecordFrames = 450;
// Exact commands are cued this long before their time, and not in the first 15 s of a day.
constexpr double kExactLeadSeconds = 10;
constexpr double kExactEarliestSeconds = 15;

std::string Trimmed(std::string_view s) { return std::string(Trim(s)); }

bool IsRecordCommand(int pos) { return pos == kSvCmdRecord || pos == kSvCmdLoopRecord || pos == kSvCmdExactRecord; }

ValidationOutcome Refuse(ValidationOutcome out, std::string message) {
    out.passed = false;
    out.message = std::move(message);
    return out;
}

// The kill days as stored; nothing when the text's value does not fit a 16-bit number.
std::optional<int16_t> KillDays(std::string_view text) { return CInt16(Val(text)); }

int16_t Code(int pos) { return static_cast<int16_t>(pos + 1); }

}  // namespace

SlotTimeBox::SlotTimeBox(std::string text)
    : text_(std::move(text)), placed_(Timecode::FromTextFields(VideoStandard::Ntsc, text_)) {
    const std::string_view t = Trim(text_);
    const std::size_t n = CharCount(t);
    if (n == 8 || n == 11) value_ = Timecode::FromTextFields(VideoStandard::Ntsc, t);
}

ValidationOutcome ValidateEvent(const EventInput& in, const ValidationRules& rules, CommitChannelChecks& checks) {
    ValidationOutcome out;
    const VideoStandard vs = rules.standard;
    auto frames = [vs](const SlotTimeBox& t) { return t.FramesAt(vs); };
    auto seconds = [vs](const SlotTimeBox& t) { return t.Seconds(vs); };

    // 3..5: the dates.
    if (in.from < rules.today) {
        out.from_to_today = true;
        return Refuse(out, commit_text::kFromBeforeToday);
    }
    if (in.to < rules.today) return Refuse(out, commit_text::kToBeforeToday);
    if (in.from > in.to) return Refuse(out, commit_text::kFromAfterTo);

    // 6, 7: the active days, and one of them within a range shorter than a week.
    bool any_day = false;
    for (bool d : in.days) any_day = any_day || d;
    if (!any_day) return Refuse(out, commit_text::kNoActiveDay);
    if ((in.to - in.from).count() < 7) {
        bool meets = false;
        for (platform::Date d = in.from; d <= in.to && !meets; d = d + std::chrono::days{1})
            meets = in.days[static_cast<size_t>(d.Weekday())];
        if (!meets) return Refuse(out, commit_text::kNoActiveDayInRange);
    }

    // 8: at least one slot.
    bool any_slot = in.alarm.time.enabled || in.gpi.time.enabled;
    for (const auto& s : in.server) any_slot = any_slot || s.time.enabled;
    for (const auto& s : in.vtr) any_slot = any_slot || s.time.enabled;
    for (const auto& s : in.router) any_slot = any_slot || s.time.enabled;
    for (const auto& s : in.proc) any_slot = any_slot || s.time.enabled;
    if (!any_slot) return Refuse(out, commit_text::kNoDevice);

    // 9: the server slots, slot 1 entirely before slot 2.
    for (size_t i = 0; i < in.server.size(); ++i) {
        const ServerSlotInput& s = in.server[i];
        if (!s.time.enabled) continue;
        bool ids_missing = false;
        for (size_t d = 0; d < 7; ++d)
            if (in.days[d] && Trim(s.day_ids[d]).empty()) ids_missing = true;
        if (ids_missing) return Refuse(out, commit_text::kMissingId);

        const int channel = s.channel_pos + 1;
        // An ID the channel's server cannot hold would go out cut, under another name than the
        // one the operator sees here.
        if (const int limit = checks.ShortIdLength(channel); limit > 0) {
            for (size_t d = 0; d < 7; ++d) {
                const std::string_view id = Trim(s.day_ids[d]);
                if (!in.days[d] || CharCount(id) <= static_cast<std::size_t>(limit)) continue;
                return Refuse(out, commit_text::IdTooLong(std::string(id), CharCount(id), limit));
            }
        }
        const FrameCount duration = frames(s.time.duration);
        if (IsRecordCommand(s.command_pos)) {
            if (!checks.CheckChannelCommand(channel, true)) return Refuse(out, "");
            if (duration == 0) return Refuse(out, commit_text::kOpenEndedRecord);
            if (duration < kShortestRecordFrames) return Refuse(out, commit_text::kShortRecord);
            if (duration > rules.max_record_hours * FramesPerHour(vs)) return Refuse(out, rules.long_record_text);
        } else if (s.command_pos >= kSvCmdPlay && s.command_pos <= 9) {
            if (!checks.CheckChannelCommand(channel, false)) return Refuse(out, "");
        }
        if (s.command_pos == kSvCmdExactRecord) {
            if (!checks.ExtendedDomain(channel) && seconds(s.time.start) + seconds(s.time.duration) >= kDaySeconds)
                return Refuse(out, commit_text::kExactRecordPastMidnight);
            out.time_of_day[i] = true;
        }
        if ((s.command_pos == kSvCmdExactRecord || s.command_pos == kSvCmdExactPlay) &&
            seconds(s.time.start) < kExactEarliestSeconds)
            return Refuse(out, commit_text::kExactInFirstSeconds);
        // A recording's kill days go to the server as a 16-bit number: a value beyond it is
        // refused here rather than stored as something the operator did not type.
        if (IsRecordCommand(s.command_pos) && !KillDays(s.kill_days)) return Refuse(out, commit_text::kKillDays);
    }

    // 10: tape decks.
    for (const VtrSlotInput& v : in.vtr) {
        if (!v.time.enabled) continue;
        if (frames(v.time.duration) == 0 && v.end_command_pos >= 0 && v.end_command_pos < kVtrCmdNone)
            return Refuse(out, commit_text::kVtrDuration);
    }
    // 11: routers: an empty list, or a list with nothing chosen in it (whose numbers would be
    // those of an earlier choice).
    for (const RouterSlotInput& r : in.router) {
        if (!r.time.enabled) continue;
        if (r.source_items == 0 || r.destination_items == 0 || !r.source_selected || !r.destination_selected)
            return Refuse(out, commit_text::kRouterItems);
    }
    // 12: the alarm.
    if (in.alarm.time.enabled && frames(in.alarm.time.duration) == 0 && in.alarm.end_type_pos >= 0 &&
        in.alarm.end_type_pos < kAlarmTypeNone)
        return Refuse(out, commit_text::kAlarmDuration);
    // 13: the GPI.
    if (in.gpi.time.enabled && frames(in.gpi.time.duration) == 0) return Refuse(out, commit_text::kGpiDuration);
    // 14, 15: processing amplifiers.
    for (const ProcSlotInput& p : in.proc) {
        if (!p.time.enabled || frames(p.time.duration) != 0) continue;
        if (p.restore_after) return Refuse(out, commit_text::kProcRestoreDuration);
        if (p.lock_keypad) return Refuse(out, commit_text::kProcLockDuration);
    }
    out.passed = true;
    return out;
}

void AssembleSlotHead(SubEventHead& h, const SlotTimeInput& time, const DayFlags& days, int16_t slot_code,
                      const AssemblyMoment& moment, LatestEnd& latest) {
    h.Enabled = time.enabled;
    h.StartTime = time.start.Text();
    h.Duration = time.duration.Text();
    h.Days = {};
    const double start = time.start.Seconds(moment.standard);
    const double duration = time.duration.Seconds(moment.standard);
    h.StartSeconds = start;
    if (start + duration >= kDaySeconds) {
        // The slot reaches midnight: it ends on the next day, so it runs on the days after the
        // event's days (Saturday's slot ends on Sunday).
        h.EndSeconds = start + duration - kDaySeconds;
        for (size_t d = 0; d < 7; ++d)
            if (days[d]) h.Days[(d + 1) % 7] = true;
        if (h.Enabled) TrackLastDevice(latest, true, h.EndSeconds, slot_code);
    } else {
        h.EndSeconds = start + duration;
        h.Days = days;
        if (h.Enabled) TrackLastDevice(latest, false, h.EndSeconds, slot_code);
    }
    h.SubStatus = 0;
    // A start or end whose time of day has gone by counts as run today, both rounded to single
    // precision as the EventBase load marks them (SetSlotDates). The scheduler's own due test
    // compares in double, so within a few milliseconds of a start the two may disagree.
    const float now = static_cast<float>(moment.now_seconds);
    h.LastStartDate = now > static_cast<float>(h.StartSeconds) ? moment.today : NeverDate();
    h.LastEndDate = now > static_cast<float>(h.EndSeconds) ? moment.today : NeverDate();
}

LatestEnd AssembleEvent(EventRecord& e, const EventInput& in, const AssemblyMoment& moment) {
    LatestEnd latest;
    OverallPart& o = e.overall;
    o.FromDate = DateValueOf(in.from);
    o.ToDate = DateValueOf(in.to);
    o.Sort = FormatDateYmd(o.FromDate) + in.overall_start;
    o.Days = in.days;
    o.StartTime = in.overall_start;
    o.EndTime = in.overall_end;
    o.Duration = in.overall_duration;
    o.Description = Trimmed(in.description);
    o.Active = kActiveFree;
    for (int k = 1; k <= 4; ++k)
        if (in.active[static_cast<size_t>(k)]) o.Active = static_cast<int16_t>(k);
    o.Status = kStatusWaiting;

    for (size_t i = 0; i < e.server.size(); ++i) {
        ServerPart& s = e.server[i];
        const ServerSlotInput& si = in.server[i];
        AssembleSlotHead(s.head, si.time, in.days, ServerSlotCode(static_cast<int>(i) + 1), moment, latest);
        s.EveryDayID = Trimmed(si.every_day_id);
        for (size_t d = 0; d < 7; ++d) s.DayIDs[d] = Trimmed(si.day_ids[d]);
        s.Server = Code(si.channel_pos);
        s.Command = Code(si.command_pos);
        s.Description = Trimmed(si.description);
        s.Agency = Trimmed(si.agency);
        s.Type = Trimmed(si.type);
        s.TimecodeType = static_cast<int16_t>(si.timecode_type_pos);
        s.PresetTimecode = si.preset_timecode;
        // Checked for the recordings; a slot that does not record keeps no value it cannot hold.
        s.ExpireDays = KillDays(si.kill_days).value_or(0);
        s.Increment = si.increment;
        s.Aspect = si.aspect_4_3 ? 1 : 2;
        for (size_t k = 0; k < 16; ++k) s.AudioLevels[k] = si.audio[k];
        // Exact commands are cued ahead of their time; the start time shown stays as entered.
        if ((s.Command == kSvCmdExactRecord + 1 || s.Command == kSvCmdExactPlay + 1) &&
            s.head.StartSeconds > kExactLeadSeconds)
            s.head.StartSeconds -= kExactLeadSeconds;
    }

    for (size_t i = 0; i < e.vtr.size(); ++i) {
        VtrPart& v = e.vtr[i];
        const VtrSlotInput& vi = in.vtr[i];
        AssembleSlotHead(v.head, vi.time, in.days, VtrSlotCode(static_cast<int>(i) + 1), moment, latest);
        v.VTR = Code(vi.vtr_pos);
        v.StartCommand = Code(vi.start_command_pos);
        v.StartCueTC = Trimmed(vi.start_timecode);
        v.EndCommand = Code(vi.end_command_pos);
        v.EndCueTC = Trimmed(vi.end_timecode);
    }

    for (size_t i = 0; i < e.router.size(); ++i) {
        RouterPart& r = e.router[i];
        const RouterSlotInput& ri = in.router[i];
        AssembleSlotHead(r.head, ri.time, in.days, RouterSlotCode(static_cast<int>(i) + 1), moment, latest);
        r.Router = Code(ri.router_pos);
        // A list with no choice (a stored event's row gone from the label lists) leaves the
        // slot's name with its number, as it was.
        if (ri.source) r.Source = ri.source->number;
        if (ri.source_selected) r.SourceName = ri.source_text;
        if (ri.destination) r.Destination = *ri.destination;
        if (ri.destination_selected) r.DestinationName = ri.destination_text;
        if (ri.source) r.Levels = ri.source->levels;
    }

    AssembleSlotHead(e.alarm.head, in.alarm.time, in.days, kAlarmSlotCode, moment, latest);
    e.alarm.StartAlarmType = Code(in.alarm.start_type_pos);
    e.alarm.StartMsg = Trimmed(in.alarm.start_message);
    e.alarm.EndAlarmType = Code(in.alarm.end_type_pos);
    e.alarm.EndMsg = Trimmed(in.alarm.end_message);

    AssembleSlotHead(e.gpi.head, in.gpi.time, in.days, kGpiSlotCode, moment, latest);
    e.gpi.GPI = Code(in.gpi.gpi_pos);
    e.gpi.StartOutput = Code(in.gpi.start_output_pos);
    e.gpi.EndOutput = Code(in.gpi.end_output_pos);

    for (size_t i = 0; i < e.proc.size(); ++i) {
        ProcPart& p = e.proc[i];
        const ProcSlotInput& pi = in.proc[i];
        AssembleSlotHead(p.head, pi.time, in.days, ProcSlotCode(static_cast<int>(i) + 1), moment, latest);
        p.Proc = Code(pi.proc_pos);
        if (p.Proc >= 1 && p.Proc <= 16) {
            p.Default = pi.use_default;
            p.EndUnity = pi.restore_after;
            p.LockKeys = pi.lock_keypad;
            p.GimmeBars = pi.gimme_bars;
            const EventProcRow& v = pi.settings;
            p.VideoSource = v[0];
            p.Luma = v[1];
            p.Black = v[2];
            p.Chroma = v[3];
            p.Hue = v[4];
            p.KelvoLink = v[5] != 0;
            p.NoiseReduction = v[6] != 0;
            p.VideoAgc = v[7] != 0;
            p.Audio1Source = v[8];
            p.Audio2Source = v[9];
            p.Gain1Right = v[10];
            p.Gain1Left = v[11];
            p.Gain2Right = v[12];
            p.Gain2Left = v[13];
            p.BrevoSync = v[14] != 0;
            p.Delay1A = v[15];
            p.Delay1B = v[16];
            p.Delay2A = v[17];
            p.Delay2B = v[18];
        } else if (p.Proc >= 17 && p.Proc <= 32) {
            // A converter keeps its preset in the first setting and nothing in the others.
            p.Default = pi.use_default;
            p.EndUnity = pi.restore_after;
            p.LockKeys = false;
            p.GimmeBars = false;
            p.VideoSource = Code(pi.preset_pos);
            p.Luma = p.Black = p.Chroma = p.Hue = 0;
            p.KelvoLink = p.NoiseReduction = p.VideoAgc = false;
            p.Audio1Source = p.Audio2Source = p.Gain1Right = p.Gain1Left = p.Gain2Right = p.Gain2Left = 0;
            p.BrevoSync = false;
            p.Delay1A = p.Delay1B = p.Delay2A = p.Delay2B = 0;
        }
    }

    o.LastDevice = latest.SlotCode;
    return latest;
}

int StoreTargetIndex(const EventTable& table, int bound_index) {
    if (bound_index >= 1 && bound_index <= table.UBound()) return bound_index;
    for (int i = 1; i <= table.UBound(); ++i)
        if (table.Event(i)->IsFree()) return i;
    if (table.UBound() >= EventTable::kMaxStoredEvents) return 0;
    return table.UBound() + 1;
}

}  // namespace qvx
