#include "drill/drill_schedule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "drill/drill_random.h"

namespace qvx {

namespace {

// job_command's numbers (automation/server_job.h), as the editor stores them.
constexpr int kRecord = 2, kExactRecord = 4, kPlay = 5, kExactPlay = 6, kStop = 7, kPause = 8, kRewind = 9,
              kFastForward = 10;

std::string Clock(double seconds) {
    const long t = static_cast<long>(seconds);
    char b[32];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld;00", t / 3600 % 24, t / 60 % 60, t % 60);
    return b;
}

std::string Numbered(const char* head, int number) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%03d", head, number);
    return b;
}

int DrawCommand(DrillRandom& r) {
    const int64_t k = r.Between(0, 99);
    if (k < 40) return kRecord;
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
    if (k < 86) return DrillDevice::Server;
    if (k < 92) return DrillDevice::Deck;
    if (k < 95) return DrillDevice::Router;
    if (k < 97) return DrillDevice::Proc;
    if (k < 99) return DrillDevice::Converter;
    return DrillDevice::Alarm;
}

bool Exact(int command) { return command == kExactRecord || command == kExactPlay; }

// The stretch of the day an event holds its channel: from its action's start (an exact event's
// ten seconds of lead) to its end, with a margin on both sides.
struct Stretch {
    double from, to;
};

}  // namespace

std::string DrillChannelName(int key) {
    if (key > kDrillDeckKey && key <= kDrillDeckKey + kDrillDecks) return "deck " + std::to_string(key - kDrillDeckKey);
    if (key == kDrillRouterKey) return "router";
    if (key == kDrillProcKey) return "proc amp";
    if (key == kDrillConverterKey) return "converter";
    if (key == kDrillAlarmKey) return "alarm";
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
    std::map<int, std::vector<Stretch>> busy;   // by channel
    for (int number = 1; number <= count; ++number) {
        const DrillDevice device = DrawDevice(random);
        const bool server = device == DrillDevice::Server;
        // A deck records or plays (its command at the start, a Stop at the end).
        const int command = server ? DrawCommand(random) : device == DrillDevice::Deck ? (random.Chance(0.6) ? 1 : 2) : 0;
        const bool records = server && (command == kRecord || command == kExactRecord);
        const bool plays = server && (command == kPlay || command == kExactPlay);
        const int duration = records ? static_cast<int>(random.Between(20, 900))
                             : plays ? static_cast<int>(random.Between(20, 600))
                             : device == DrillDevice::Deck ? static_cast<int>(random.Between(20, 600))
                             : server ? 10
                                      : 30;
        const int channel = device == DrillDevice::Deck ? kDrillDeckKey + static_cast<int>(random.Between(1, kDrillDecks))
                            : device == DrillDevice::Router    ? kDrillRouterKey
                            : device == DrillDevice::Proc      ? kDrillProcKey
                            : device == DrillDevice::Converter ? kDrillConverterKey
                            : device == DrillDevice::Alarm     ? kDrillAlarmKey
                                : static_cast<int>(random.Between(1, kDrillFirstProtected + kDrillProtectOffset - 1));
        const int lead = server && Exact(command) ? 10 : 0;
        // A start of its own on the channel: ends before midnight, clear of the channel's others.
        double start = -1;
        for (int attempt = 0; attempt < 100 && start < 0; ++attempt) {
            const double s = static_cast<double>(random.Between(60, 86400 - duration - 120));
            const Stretch mine{s - lead - 45, s + duration + 45};
            bool clear = true;
            for (const Stretch& o : busy[channel]) clear = clear && (mine.to <= o.from || mine.from >= o.to);
            if (clear) {
                start = s;
                busy[channel].push_back(mine);
            }
        }
        if (start < 0) continue;

        // The date of the run on which this time of day comes.
        const DateValue date = window.first_date + DateValue::Days{start >= window.start_seconds ? 0.0 : 1.0};
        PlannedEvent p;
        p.number = number;
        p.command = command;
        p.channel = channel;
        p.device = device;
        p.due_seconds = start - lead;
        p.one_time = random.Chance(0.25);
        p.not_active = !p.one_time && random.Chance(0.04);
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
            o.FromDate = date - DateValue::Days{static_cast<double>(random.Between(0, 20))};
            o.ToDate = date + DateValue::Days{static_cast<double>(random.Between(0, 30))};
            for (bool& d : o.Days) d = random.Chance(0.5);
            // Most weekly events run on the run's date; a few are off that day and owe nothing.
            o.Days[static_cast<size_t>(weekday)] = random.Chance(0.92);
            o.Active = p.not_active ? kActiveNotActive : kActiveActive;
        }
        o.StartTime = Clock(start);
        o.EndTime = Clock(start + duration);
        o.Duration = Clock(duration);
        o.Description = DrillEventDescription(number);
        o.Sort = FormatDateYmd(o.FromDate) + o.StartTime;
        const auto arm = [&](SubEventHead& h) {
            h.Enabled = true;
            h.StartTime = o.StartTime;
            h.Duration = o.Duration;
            h.StartSeconds = start - lead;
            h.EndSeconds = start + duration;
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
                if (records) {
                    s.EveryDayID = Numbered("D", number);
                    for (int d = 0; d < 7; ++d) s.DayIDs[static_cast<size_t>(d)] = s.EveryDayID + std::to_string(d);
                } else if (plays) {
                    s.EveryDayID = Numbered("P", number);
                    s.DayIDs.fill(s.EveryDayID);
                    schedule.clips.emplace_back(s.EveryDayID, duration + 60);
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
                r.Source = static_cast<int16_t>(random.Between(1, 16));
                r.Destination = static_cast<int16_t>(random.Between(1, 16));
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
                    q.VideoSource = static_cast<int16_t>(random.Between(1, 4));
                    q.Luma = static_cast<int16_t>(random.Between(0, 100));
                    q.Black = static_cast<int16_t>(random.Between(0, 100));
                    q.Chroma = static_cast<int16_t>(random.Between(0, 100));
                    q.Hue = static_cast<int16_t>(random.Between(0, 100));
                    q.Audio1Source = 1;
                    q.Audio2Source = 2;
                } else {
                    q.Proc = 17;   // converter 1, its preset in VideoSource
                    q.VideoSource = static_cast<int16_t>(random.Between(1, 10));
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
        }
        schedule.events.push_back(std::move(p));
    }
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
