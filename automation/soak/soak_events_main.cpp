// qvx-soak-events: writes the EventBase of the automation soak run (scripts/automation-soak): a
// number of one-day events, each a server sub-event on one of the first channels, starting at
// even spacing from a moment a little ahead of now. Most record a short clip under an ID of their
// own; every fifth plays the clip of a recording made some events before it; every seventh stops its
// channel. The station loads the file at start-up and runs the events on the real clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "core/dates.h"
#include "eventbase/event_record.h"
#include "eventbase/eventbase_file.h"

namespace {

// How long each soak record runs. The station tests whether a record event's channels record
// 10.5 s after the event starts (after the ID query, the cue-up, the out point and the record
// command have gone); a record must still be running then, with room for a late start.
constexpr long kRecordSeconds = 20;

const char* kUsage =
    "usage: qvx-soak-events --out FILE [--count N] [--spacing S] [--lead S] [--channels C] [--help]\n"
    "Writes the EventBase of the automation soak run: N one-day server events from S seconds ahead,\n"
    "most of them 20 s records, every fifth a play of an earlier record, every seventh a stop.\n"
    "  --out FILE     the EventBase file to write\n"
    "  --count N      events (default 50, at most 999)\n"
    "  --spacing S    seconds between two starts (default 12)\n"
    "  --lead S       seconds from now to the first start (default 40)\n"
    "  --channels C   server channels 1..C take the events in turn (default 8); a channel's next\n"
    "                 event (S x C seconds on) must come after its 20 s record has ended\n"
    "  --help         show this text\n";

std::string Clock(long seconds) {
    char b[32];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld;00", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return b;
}

std::string SoakId(int k) {
    char b[16];
    std::snprintf(b, sizeof b, "SOAK%03d", k);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int count = 50, spacing = 12, lead = 40, channels = 8;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        const auto number = [&](int& v) {
            if (i + 1 >= argc) return false;
            v = std::atoi(argv[++i]);
            return v > 0;
        };
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--count" && number(count)) {}
        else if (a == "--spacing" && number(spacing)) {}
        else if (a == "--lead" && number(lead)) {}
        else if (a == "--channels" && number(channels)) {}
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (out.empty() || count > 999 || channels > 96) {
        std::cerr << kUsage;
        return 2;
    }
    if (static_cast<long>(spacing) * channels <= kRecordSeconds) {
        std::cerr << "qvx-soak-events: a channel's events would come " << spacing * channels
                  << " s apart, within its " << kRecordSeconds << " s record: give more --spacing or --channels\n";
        return 2;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long now_seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    const long last = now_seconds + lead + static_cast<long>(spacing) * (count - 1) + kRecordSeconds + 30;
    if (last >= 86400) {
        std::cerr << "qvx-soak-events: the run would pass midnight; start it after midnight\n";
        return 1;
    }
    const qvx::DateValue today = qvx::DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

    qvx::EventTable table;
    for (int k = 1; k <= count; ++k) {
        const long start = now_seconds + lead + static_cast<long>(spacing) * (k - 1);
        const long duration = kRecordSeconds;
        qvx::EventRecord e;
        e.overall.FromDate = today;
        e.overall.ToDate = today;
        e.overall.StartTime = Clock(start);
        e.overall.EndTime = Clock(start + duration);
        e.overall.Duration = Clock(duration);
        e.overall.Days.fill(true);
        e.overall.Active = qvx::kActiveActive;
        e.overall.LastDevice = qvx::ServerSlotCode(1);
        e.overall.Description = "Soak " + std::to_string(k);
        e.overall.Sort = qvx::FormatDateYmd(today) + e.overall.StartTime;
        qvx::ServerPart& s = e.server[0];
        s.head.Enabled = true;
        s.head.StartTime = e.overall.StartTime;
        s.head.Duration = e.overall.Duration;
        s.head.StartSeconds = static_cast<double>(start);
        s.head.EndSeconds = static_cast<double>(start + duration);
        s.head.Days.fill(true);
        s.head.LastStartDate = qvx::NeverDate();
        s.head.LastEndDate = qvx::NeverDate();
        s.Server = static_cast<int16_t>((k - 1) % channels + 1);
        std::string id = SoakId(k);
        if (k % 7 == 0) {   // every seventh: scripts/automation-soak expects no start line of a stop
            s.Command = 7;   // Stop
        } else if (k % 5 == 0) {
            // Play the clip of the latest recording at least four events before.
            int j = k - 4;
            while (j > 1 && (j % 7 == 0 || j % 5 == 0)) --j;
            s.Command = 5;
            id = SoakId(j);
        } else {
            s.Command = 2;   // Record
        }
        s.EveryDayID = id;
        s.DayIDs.fill(id);
        s.Description = "Soak clip " + std::to_string(k);
        s.ExpireDays = 1;
        s.Aspect = 1;
        table.Store(e);
    }
    if (const auto error = qvx::SaveEventBase(table, out)) {
        std::cerr << "qvx-soak-events: " << out << ": " << error->description << "\n";
        return 1;
    }
    std::cout << "qvx-soak-events: " << count << " events from " << Clock(now_seconds + lead) << " every "
              << spacing << " s on channels 1-" << channels << " in " << out << "\n";
    return 0;
}
