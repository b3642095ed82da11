#include "drill/drill_schedule.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

#include "drill/drill_random.h"

namespace qvx {

namespace {

// job_command's numbers (automation/server_job.h), as the editor stores them.
constexpr int kRecord = 2, kLoopRecord = 3, kExactRecord = 4, kPlay = 5, kExactPlay = 6, kStop = 7, kPause = 8,
              kRewind = 9, kFastForward = 10;

// A time of day or a duration to the frame, at `fps` frames a second.
std::string Clock(double seconds, int fps) {
    const long long f = std::llround(seconds * fps);
    const long long t = f / fps;
    char b[40];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld;%02lld", t / 3600 % 24, t / 60 % 60, t % 60, f % fps);
    return b;
}

// A drawn frame, in seconds.
double Frame(DrillRandom& r, int fps) { return static_cast<double>(r.Between(0, fps - 1)) / fps; }

std::string Numbered(const char* head, int number) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%03d", head, number);
    return b;
}

int DrawCommand(DrillRandom& r) {
    const int64_t k = r.Between(0, 99);
    if (k < 36) return kRecord;
    if (k < 40) return kLoopRecord;
    if (k < 50) return kExactRecord;
    if (k < 72) return kPlay;
    if (k < 80) return kExactPlay;
    if (k < 88) return kStop;
    if (k < 92) return kPause;
    if (k < 96) return kRewind;
    return kFastForward;
}

// What kind of event comes next: mostly server events, about one in seven for the devices.
DrillDevice DrawDevice(DrillRandom& r) {
    const int64_t k = r.Between(0, 99);
    if (k < 85) return DrillDevice::Server;
    if (k < 91) return DrillDevice::Deck;
    if (k < 94) return DrillDevice::Router;
    if (k < 96) return DrillDevice::Proc;
    if (k < 98) return DrillDevice::Converter;
    if (k < 99) return DrillDevice::Alarm;
    return DrillDevice::Gpi;
}

bool Exact(int command) { return command == kExactRecord || command == kExactPlay; }
bool Records(int command) { return command == kRecord || command == kLoopRecord || command == kExactRecord; }
bool Plays(int command) { return command == kPlay || command == kExactPlay; }

const char* CommandName(int command) {
    switch (command) {
        case kRecord: return "Record";
        case kLoopRecord: return "Loop Record";
        case kExactRecord: return "Exact Record";
        case kPlay: return "Play";
        case kExactPlay: return "Exact Play";
        case kStop: return "Stop";
        case kPause: return "Pause";
        case kRewind: return "Rewind";
        case kFastForward: return "Fast Forward";
        default: return "?";
    }
}

bool ProtectedChannel(int channel) { return channel >= kDrillFirstProtected && channel < kDrillFirstProtected + kDrillProtectOffset; }

// The stretch of the day an event holds its channel: from its action's start (an exact event's
// ten seconds of lead) to its end, with a margin on both sides.
struct Stretch {
    double from, to;
};

// What kind of event to make, and where: `channel` 0 draws one.
struct Kind {
    DrillDevice device = DrillDevice::Server;
    int command = 0;
    bool protect = false;
    bool long_id = false;     // on the long-ID domain
};

// An ID of `length` characters (9..32) that begins with `head` ("D262"), the rest drawn letters.
std::string LongId(DrillRandom& r, const std::string& head, int length) {
    std::string id = head + "-";
    while (static_cast<int>(id.size()) < length) id += static_cast<char>('A' + r.Between(0, 25));
    return id;
}

class Drawer {
public:
    Drawer(DrillRandom& random, const DrillWindow& window, DrillSchedule& schedule)
        : r_(random), window_(window), schedule_(schedule) {}

    // Makes event `number` of `kind`; `placed`: its start inside the run's checked part.
    void Make(int number, const Kind& kind, bool placed);

private:
    int Duration(const Kind& k, bool placed);
    int Channel(const Kind& k, bool placed);
    double Start(int channel, double lead, double duration, bool placed);

    DrillRandom& r_;
    const DrillWindow& window_;
    DrillSchedule& schedule_;
    std::map<int, std::vector<Stretch>> busy_;   // by channel
};

int Drawer::Duration(const Kind& k, bool placed) {
    // A placed event is short enough to fit a two-hour run beside the others.
    const int longest = placed ? 240 : 900;
    if (k.device == DrillDevice::Server) {
        if (Records(k.command)) return static_cast<int>(r_.Between(20, longest));
        if (Plays(k.command)) return static_cast<int>(r_.Between(20, std::min(longest, 600)));
        return 10;
    }
    if (k.device == DrillDevice::Deck) return static_cast<int>(r_.Between(20, std::min(longest, 600)));
    return 30;
}

int Drawer::Channel(const Kind& k, bool placed) {
    switch (k.device) {
        case DrillDevice::Deck: return kDrillDeckKey + static_cast<int>(r_.Between(1, kDrillDecks));
        case DrillDevice::Router: return kDrillRouterKey;
        case DrillDevice::Proc: return kDrillProcKey;
        case DrillDevice::Converter: return kDrillConverterKey;
        case DrillDevice::Alarm: return kDrillAlarmKey;
        case DrillDevice::Gpi: return kDrillGpiKey;
        case DrillDevice::Server: break;
    }
    if (k.protect) return kDrillFirstProtected + static_cast<int>(r_.Between(0, kDrillProtectOffset - 1));
    if (k.long_id) return static_cast<int>(r_.Between(kDrillLongIdFirst, kDrillLongIdLast));
    // A placed kind on an unprotected channel of the 8-byte domain; the others anywhere.
    if (placed) {
        const int ch = static_cast<int>(r_.Between(1, kDrillFirstProtected - 1 - (kDrillLongIdLast - kDrillLongIdFirst + 1)));
        return ch >= kDrillLongIdFirst ? ch + (kDrillLongIdLast - kDrillLongIdFirst + 1) : ch;
    }
    return static_cast<int>(r_.Between(1, kDrillFirstProtected + kDrillProtectOffset - 1));
}

// A start of its own on the channel: ends before midnight, clear of the channel's others; a
// placed one due inside the run's checked part. -1 when none was found.
double Drawer::Start(int channel, double lead, double duration, bool placed) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        double s = 0;
        if (placed) {
            const double from = window_.warm_up_seconds + 30.0;
            const double to = window_.hours * 3600.0 - window_.tail_seconds - 30.0;
            const double run = static_cast<double>(r_.Between(static_cast<int64_t>(from), static_cast<int64_t>(to)));
            s = std::floor(std::fmod(window_.start_seconds + run + lead, 86400.0)) + Frame(r_, window_.fps);
            if (s - lead < 60 || s + duration > 86400 - 120) continue;
        } else {
            s = static_cast<double>(r_.Between(60, 86400 - static_cast<int64_t>(duration) - 121)) + Frame(r_, window_.fps);
        }
        const Stretch mine{s - lead - 45, s + duration + 45};
        bool clear = true;
        for (const Stretch& o : busy_[channel]) clear = clear && (mine.to <= o.from || mine.from >= o.to);
        if (!clear) continue;
        busy_[channel].push_back(mine);
        return s;
    }
    return -1;
}

void Drawer::Make(int number, const Kind& kind, bool placed) {
    const DrillDevice device = kind.device;
    const int command = kind.command;
    const bool records = device == DrillDevice::Server && Records(command);
    const bool plays = device == DrillDevice::Server && Plays(command);
    // Durations carry frames too: a time code computed at another rate reads another frame.
    const double duration = static_cast<double>(Duration(kind, placed)) + Frame(r_, window_.fps);
    const int channel = Channel(kind, placed);
    const int lead = device == DrillDevice::Server && Exact(command) ? 10 : 0;
    const double start = Start(channel, lead, duration, placed);
    if (start < 0) return;
    // The end as the editor keeps it: the start plus the duration.
    const double end = start + duration;

    // The date of the run on which this time of day comes.
    const DateValue date = window_.first_date + DateValue::Days{start - lead >= window_.start_seconds ? 0.0 : 1.0};
    PlannedEvent p;
    p.number = number;
    p.command = command;
    p.channel = channel;
    p.device = device;
    p.due_seconds = start - lead;
    p.placed = placed;
    p.one_time = r_.Chance(0.25);
    p.not_active = !placed && !p.one_time && r_.Chance(0.04);
    EventRecord& e = p.record;
    OverallPart& o = e.overall;
    const int weekday = WeekdayOf(date);
    if (p.one_time) {
        o.FromDate = date;
        o.ToDate = date;
        o.Days.fill(false);
        o.Days[static_cast<size_t>(weekday)] = true;
        o.Active = kActiveOneTime;
    } else {
        o.FromDate = date - DateValue::Days{static_cast<double>(r_.Between(0, 20))};
        o.ToDate = date + DateValue::Days{static_cast<double>(r_.Between(0, 30))};
        for (bool& d : o.Days) d = r_.Chance(0.5);
        // Most weekly events run on the run's date; a few are off that day and owe nothing.
        o.Days[static_cast<size_t>(weekday)] = placed || r_.Chance(0.92);
        o.Active = p.not_active ? kActiveNotActive : kActiveActive;
    }
    o.StartTime = Clock(start, window_.fps);
    o.EndTime = Clock(end, window_.fps);
    o.Duration = Clock(duration, window_.fps);
    o.Description = DrillEventDescription(number);
    o.Sort = FormatDateYmd(o.FromDate) + o.StartTime;
    const auto arm = [&](SubEventHead& h) {
        h.Enabled = true;
        h.StartTime = o.StartTime;
        h.Duration = o.Duration;
        h.StartSeconds = start - lead;
        h.EndSeconds = end;
        h.Days = o.Days;
        h.LastStartDate = NeverDate();
        h.LastEndDate = NeverDate();
    };
    switch (device) {
        case DrillDevice::Server: {
            o.LastDevice = ServerSlotCode(1);
            ServerPart& s = e.server[0];
            arm(s.head);
            s.Server = static_cast<int16_t>(channel);
            s.Command = static_cast<int16_t>(command);
            const bool long_id = DrillLongIdChannel(channel);
            if (records) {
                // A record's day IDs are its ID and the weekday's digit: 9 to 32 characters on the
                // long-ID domain.
                s.EveryDayID = long_id ? LongId(r_, Numbered("D", number), static_cast<int>(r_.Between(8, 31))) : Numbered("D", number);
                for (int d = 0; d < 7; ++d) s.DayIDs[static_cast<size_t>(d)] = s.EveryDayID + std::to_string(d);
            } else if (plays) {
                s.EveryDayID = long_id ? LongId(r_, Numbered("P", number), static_cast<int>(r_.Between(9, 32))) : Numbered("P", number);
                s.DayIDs.fill(s.EveryDayID);
                schedule_.clips.emplace_back(s.EveryDayID, static_cast<int>(duration) + 60);
            }
            s.Description = o.Description;
            s.Agency = "DRILL";
            s.Type = "DRL";
            s.ExpireDays = 7;
            s.Aspect = 1;
            break;
        }
        case DrillDevice::Deck: {
            o.LastDevice = VtrSlotCode(1);
            VtrPart& v = e.vtr[0];
            arm(v.head);
            v.VTR = static_cast<int16_t>(channel - kDrillDeckKey);
            v.StartCommand = static_cast<int16_t>(command);   // 1 Record, 2 Play
            v.EndCommand = 3;                                  // Stop
            v.StartCueTC = "00:00:00;00";
            v.EndCueTC = "00:00:00;00";
            break;
        }
        case DrillDevice::Router: {
            o.LastDevice = RouterSlotCode(1);
            RouterPart& r = e.router[0];
            arm(r.head);
            r.Router = 1;
            r.Source = static_cast<int16_t>(r_.Between(1, 16));
            r.Destination = static_cast<int16_t>(r_.Between(1, 16));
            r.SourceName = "SRC " + std::to_string(r.Source);
            r.DestinationName = "DST " + std::to_string(r.Destination);
            r.Levels.fill(false);
            r.Levels[0] = true;
            break;
        }
        case DrillDevice::Proc:
        case DrillDevice::Converter: {
            o.LastDevice = ProcSlotCode(1);
            ProcPart& q = e.proc[0];
            arm(q.head);
            if (device == DrillDevice::Proc) {
                q.Proc = 1;
                q.VideoSource = static_cast<int16_t>(r_.Between(1, 4));
                q.Luma = static_cast<int16_t>(r_.Between(0, 100));
                q.Black = static_cast<int16_t>(r_.Between(0, 100));
                q.Chroma = static_cast<int16_t>(r_.Between(0, 100));
                q.Hue = static_cast<int16_t>(r_.Between(0, 100));
                q.Audio1Source = 1;
                q.Audio2Source = 2;
            } else {
                q.Proc = 17;   // converter 1, its preset in VideoSource
                q.VideoSource = static_cast<int16_t>(r_.Between(1, 10));
            }
            break;
        }
        case DrillDevice::Alarm: {
            o.LastDevice = kAlarmSlotCode;
            AlarmPart& a = e.alarm;
            arm(a.head);
            a.StartAlarmType = 2;   // Visual Only
            a.StartMsg = o.Description + " start";
            a.EndAlarmType = 3;     // None
            break;
        }
        case DrillDevice::Gpi: {
            o.LastDevice = kGpiSlotCode;
            GpiPart& g = e.gpi;
            arm(g.head);
            g.GPI = static_cast<int16_t>(r_.Between(1, 4));
            g.StartOutput = static_cast<int16_t>(r_.Between(1, 8));
            g.EndOutput = 0;
            break;
        }
    }
    schedule_.events.push_back(std::move(p));
}

// One event of every kind: each server command on a channel of its own and on a protected one,
// each record and play on the long-ID domain,
// a deck's Record and Play, a router take, a processing-amplifier setting, a converter preset, an
// alarm and a GPI action.
std::vector<Kind> EveryKind() {
    std::vector<Kind> kinds;
    for (const bool protect : {false, true})
        for (int command = kRecord; command <= kFastForward; ++command) kinds.push_back({DrillDevice::Server, command, protect});
    for (const int command : {kRecord, kLoopRecord, kExactRecord, kPlay, kExactPlay})
        kinds.push_back({DrillDevice::Server, command, false, true});
    kinds.push_back({DrillDevice::Deck, 1, false});
    kinds.push_back({DrillDevice::Deck, 2, false});
    for (const DrillDevice d : {DrillDevice::Router, DrillDevice::Proc, DrillDevice::Converter, DrillDevice::Alarm, DrillDevice::Gpi})
        kinds.push_back({d, 0, false});
    return kinds;
}

std::string KindName(const Kind& k) {
    switch (k.device) {
        case DrillDevice::Server:
            return std::string(CommandName(k.command)) + (k.protect ? " on a protected channel" : "") +
                   (k.long_id ? " on the long-ID domain" : "");
        case DrillDevice::Deck: return k.command == 1 ? "deck Record" : "deck Play";
        case DrillDevice::Router: return "router take";
        case DrillDevice::Proc: return "proc amp";
        case DrillDevice::Converter: return "converter";
        case DrillDevice::Alarm: return "alarm";
        case DrillDevice::Gpi: return "GPI";
    }
    return "?";
}

// The time-code modes of the records, drawn after everything else so that the rest of the day is
// drawn as before. The placed records take one each in turn: a Record, Loop Record and Exact Record
// on a channel of their own, on a protected channel and on the long-ID domain meet a preset time
// code, a mode block and none among them.
void DrawTimecodeModes(DrillRandom& random, const DrillWindow& window, DrillSchedule& schedule) {
    // 0 none, 1 a preset time code, 2 time of day, 3 VITC 1, 4 VITC 2, 5 LTC.
    constexpr int kPlacedModes[] = {1, 3, 0, 5, 1, 2, 1, 0, 4};
    constexpr int kDrawnModes[] = {0, 0, 0, 1, 1, 2, 3, 4, 5};
    size_t placed = 0;
    for (PlannedEvent& p : schedule.events) {
        if (p.device != DrillDevice::Server || !Records(p.command)) continue;
        ServerPart& s = p.record.server[0];
        const int mode = p.placed ? kPlacedModes[placed++ % std::size(kPlacedModes)]
                                  : kDrawnModes[random.Between(0, static_cast<int64_t>(std::size(kDrawnModes)) - 1)];
        s.TimecodeType = static_cast<int16_t>(mode);
        if (mode != 1) continue;
        // A preset of the day, clear of midnight by the longest record: its out point, the preset
        // plus the duration, is a time of the same day.
        s.PresetTimecode = Clock(static_cast<double>(random.Between(0, 22 * 3600)) + Frame(random, window.fps), window.fps);
    }
}

}  // namespace

std::string DrillKindName(const PlannedEvent& p) {
    const bool server = p.device == DrillDevice::Server;
    return KindName({p.device, p.command, server && ProtectedChannel(p.channel),
                     server && DrillLongIdChannel(p.channel) && (Records(p.command) || Plays(p.command))});
}

std::vector<std::string> DrillKindNames() {
    std::vector<std::string> names;
    for (const Kind& k : EveryKind()) names.push_back(KindName(k));
    return names;
}

bool DrillRecordIdsHeld(const PlannedEvent& p) {
    const ServerPart& s = p.record.server[0];
    return p.device == DrillDevice::Server && Records(p.command) && p.number % 4 == 0 && !s.EveryDayID.empty() &&
           s.EveryDayID[0] == 'D';
}

namespace {

std::string Where(int channel) {
    return ProtectedChannel(channel) ? " on a protected channel" : DrillLongIdChannel(channel) ? " on the long-ID domain" : "";
}

}  // namespace

std::vector<std::string> DrillRecordFacets(const PlannedEvent& p) {
    std::vector<std::string> facets;
    if (p.device != DrillDevice::Server || !Records(p.command)) return facets;
    const int mode = p.record.server[0].TimecodeType;
    if (mode == 1) facets.push_back("record at a preset time code" + Where(p.channel));
    if (mode >= 2) facets.push_back("record told a time-code mode" + Where(p.channel));
    if (DrillRecordIdsHeld(p))
        facets.push_back(std::string("record whose day ID its server holds") + (DrillLongIdChannel(p.channel) ? " on the long-ID domain" : ""));
    return facets;
}

std::vector<std::string> DrillRecordFacetNames() {
    std::vector<std::string> names;
    for (const char* head : {"record at a preset time code", "record told a time-code mode"})
        for (const char* where : {"", " on a protected channel", " on the long-ID domain"}) names.push_back(std::string(head) + where);
    names.push_back("record whose day ID its server holds");
    names.push_back("record whose day ID its server holds on the long-ID domain");
    return names;
}

std::string DrillChannelName(int key) {
    if (key > kDrillDeckKey && key <= kDrillDeckKey + kDrillDecks) return "deck " + std::to_string(key - kDrillDeckKey);
    if (key == kDrillRouterKey) return "router";
    if (key == kDrillProcKey) return "proc amp";
    if (key == kDrillConverterKey) return "converter";
    if (key == kDrillAlarmKey) return "alarm";
    if (key == kDrillGpiKey) return "GPI";
    return "SV" + std::to_string(key);
}

std::string DrillEventDescription(int number) { return "Drill " + std::to_string(number); }

int DrillEventOfText(const std::string& text) {
    size_t at = 0;
    while ((at = text.find("Drill ", at)) != std::string::npos) {
        at += 6;
        size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > at && end - at <= 6) return std::stoi(text.substr(at, end - at));
    }
    return 0;
}

DrillSchedule GenerateSchedule(DrillRandom& random, const DrillWindow& window, int count) {
    DrillSchedule schedule;
    Drawer drawer(random, window, schedule);
    const std::vector<Kind> every = EveryKind();
    int number = 1;
    for (; number <= count && number <= static_cast<int>(every.size()); ++number) drawer.Make(number, every[static_cast<size_t>(number - 1)], true);
    for (; number <= count; ++number) {
        Kind k;
        k.device = DrawDevice(random);
        // A deck records or plays (its command at the start, a Stop at the end).
        k.command = k.device == DrillDevice::Server ? DrawCommand(random) : k.device == DrillDevice::Deck ? (random.Chance(0.6) ? 1 : 2) : 0;
        drawer.Make(number, k, false);
    }
    DrawTimecodeModes(random, window, schedule);
    return schedule;
}

std::vector<DueStart> DueStarts(const DrillSchedule& schedule, const DrillWindow& window) {
    std::vector<DueStart> dues;
    const double run_end = window.hours * 3600.0;
    const int days = window.hours / 24 + 2;
    for (const PlannedEvent& p : schedule.events) {
        const OverallPart& o = p.record.overall;
        if (o.Active != kActiveActive && o.Active != kActiveOneTime) continue;
        for (int k = -1; k <= days; ++k) {
            const DateValue date = window.first_date + DateValue::Days{static_cast<double>(k)};
            if (date < o.FromDate || date > o.ToDate || !o.Days[static_cast<size_t>(WeekdayOf(date))]) continue;
            DueStart d;
            d.event = p.number;
            d.channel = p.channel;
            d.date = date;
            d.seconds = p.due_seconds;
            const double at = d.RunSeconds(window);
            if (at < -86400.0 || at > run_end + 86400.0) continue;
            d.checked = at >= window.warm_up_seconds && at <= run_end - window.tail_seconds;
            dues.push_back(d);
        }
    }
    std::sort(dues.begin(), dues.end(), [&](const DueStart& a, const DueStart& b) {
        return a.RunSeconds(window) < b.RunSeconds(window);
    });
    return dues;
}

}  // namespace qvx
