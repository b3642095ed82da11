/*
 * Draws the faults a drill run will suffer and gives the texts that name them and their times.
 * GenerateFaults scatters faults over the run without regard to the schedule, while
 * GenerateClockJitters needs the starts' due times, since it sets its clock steps around them.
 * Both take their values from the caller's DrillRandom in a fixed order, so a draw added, removed
 * or moved changes what comes after it. Each returns its own list in time order, and neither
 * merges with the other's.
 */
#include "drill/drill_faults.h"

#include <algorithm>
#include <cstdio>

#include "drill/drill_random.h"
#include "drill/drill_schedule.h"

namespace qvx {

// Hours are neither padded nor wrapped at a day, and the milliseconds are cut off: 90061999 gives
// 25:01:01.
std::string RunTimeText(int64_t ms) {
    char t[32];
    std::snprintf(t, sizeof t, "%lld:%02lld:%02lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60));
    return t;
}

// The ledger builds its explanations from these texts. Those of ClockBack and ClockForward spell
// out the step's size, so they must change together with the step_ms set in GenerateFaults.
const char* DrillFaultName(DrillFaultKind kind) {
    switch (kind) {
        case DrillFaultKind::LossBurst: return "datagram loss burst";
        case DrillFaultKind::SilentServer: return "server silent";
        case DrillFaultKind::MasterRestart: return "master killed (SIGKILL) and restarted";
        case DrillFaultKind::ClockBack: return "clock stepped back 1 min";
        case DrillFaultKind::ClockForward: return "clock stepped on 1 h";
        case DrillFaultKind::SpoiledReplies: return "server answering garbage and cut replies";
        case DrillFaultKind::DeviceServerRestart: return "device server stopped and started";
        case DrillFaultKind::DeckLineClosed: return "deck line closed and reopened";
        case DrillFaultKind::RouterSilent: return "router answering nothing";
        case DrillFaultKind::DiskFullSave: return "disk full during an EventBase save";
        case DrillFaultKind::DiskFullLog: return "disk full during a log write";
        case DrillFaultKind::SaveBrokenOff: return "save broken off, its temporary file left";
        case DrillFaultKind::ClockJitter: return "clock stepped by tens of ms around a start";
    }
    return "?";
}

std::vector<DrillFault> GenerateFaults(DrillRandom& random, int hours) {
    std::vector<DrillFault> faults;
    const int64_t begin = 5 * 60 * 1000;
    const int64_t end = static_cast<int64_t>(hours) * 3600 * 1000 - 5 * 60 * 1000;
    // Works on a copy of the fault and appends it, so what a kind needs beyond this is set on
    // faults.back() afterwards. The start is drawn so that the whole length ends by `end`; the
    // inner max keeps the range from turning over when the run is too short. The server is drawn
    // for every kind, and the seed is made odd so that it is never zero.
    const auto place = [&](DrillFault f, int64_t longest) {
        f.length_ms = std::min(f.length_ms, longest);
        f.at_ms = random.Between(begin, std::max(begin, end - f.length_ms));
        f.server = static_cast<int>(random.Between(1, kDrillServers));
        f.seed = static_cast<uint32_t>(random.Next() | 1u);
        faults.push_back(f);
    };
    // A one-hour run leaves 50 minutes between the margins; a run too short for them still gets a
    // minute.
    const int64_t longest = std::max<int64_t>(60 * 1000, end - begin);
    // About one loss burst every three hours and one silent server every six, at least one each.
    const int bursts = std::max(1, hours / 3);
    for (int k = 0; k < bursts; ++k) {
        DrillFault f;
        f.kind = DrillFaultKind::LossBurst;
        f.length_ms = random.Between(60, 600) * 1000;
        f.share = static_cast<double>(random.Between(10, 50)) / 100.0;
        place(f, longest);
    }
    const int silences = std::max(1, hours / 6);
    for (int k = 0; k < silences; ++k) {
        DrillFault f;
        f.kind = DrillFaultKind::SilentServer;
        f.length_ms = random.Between(30, 600) * 1000;
        place(f, longest);
    }
    // The master goes down about every eight hours, for 10 s to 3 min.
    const int restarts = std::max(1, hours / 8);
    for (int k = 0; k < restarts; ++k) {
        DrillFault f;
        f.kind = DrillFaultKind::MasterRestart;
        f.length_ms = random.Between(10, 180) * 1000;
        place(f, longest);
    }
    // One step of a computer's clock each way, mostly the master's.
    for (DrillFaultKind kind : {DrillFaultKind::ClockBack, DrillFaultKind::ClockForward}) {
        DrillFault f;
        f.kind = kind;
        f.length_ms = 0;
        // Signed: minus sets the clock back. The step is a single moment, hence no length.
        f.step_ms = kind == DrillFaultKind::ClockBack ? -60 * 1000 : 3600 * 1000;
        place(f, longest);
        // Station 1 is the master, 2 the backup.
        faults.back().station = random.Chance(0.7) ? 1 : 2;
    }
    // A server spoiling 5-30 % of its answers for 1-10 minutes, about every eight hours.
    for (int k = 0; k < std::max(1, hours / 8); ++k) {
        DrillFault f;
        f.kind = DrillFaultKind::SpoiledReplies;
        f.length_ms = random.Between(60, 600) * 1000;
        f.share = static_cast<double>(random.Between(5, 30)) / 100.0;
        place(f, longest);
    }
    // The device room: the device server down 10 s to 2 min, a deck's line closed for 5 s to
    // 3 min and the router silent for 1-10 minutes, each about every twelve hours.
    for (int k = 0; k < std::max(1, hours / 12); ++k) {
        DrillFault f;
        f.kind = DrillFaultKind::DeviceServerRestart;
        f.length_ms = random.Between(10, 120) * 1000;
        place(f, longest);
        DrillFault d;
        d.kind = DrillFaultKind::DeckLineClosed;
        d.length_ms = random.Between(5, 180) * 1000;
        place(d, longest);
        // Must come before the router's fault is placed, or faults.back() would be that one.
        faults.back().deck = static_cast<int>(random.Between(1, 4));
        DrillFault r;
        r.kind = DrillFaultKind::RouterSilent;
        r.length_ms = random.Between(60, 600) * 1000;
        place(r, longest);
    }
    // The disk: full for half a minute while the backup saves the copy of an edit, full as the
    // master writes a log line, and a save broken off.
    for (DrillFaultKind kind : {DrillFaultKind::DiskFullSave, DrillFaultKind::DiskFullLog, DrillFaultKind::SaveBrokenOff}) {
        DrillFault f;
        f.kind = kind;
        f.length_ms = kind == DrillFaultKind::DiskFullSave ? 30 * 1000 : 0;
        place(f, longest);
    }
    // Faults of the same millisecond keep the order they were drawn in.
    std::stable_sort(faults.begin(), faults.end(), [](const DrillFault& a, const DrillFault& b) { return a.at_ms < b.at_ms; });
    return faults;
}

// Makes pairs of opposite steps of the master's clock, one on each side of a start. For a due of
// 600000 and a step of 40, the clock may go 40 ms ahead at 599500 and back at 600300, so the start
// falls while it is off and nothing remains afterwards.
std::vector<DrillFault> GenerateClockJitters(DrillRandom& random, int hours, const std::vector<int64_t>& due_ms) {
    std::vector<DrillFault> faults;
    const int64_t begin = 5 * 60 * 1000;
    const int64_t end = static_cast<int64_t>(hours) * 3600 * 1000 - 5 * 60 * 1000;
    std::vector<int64_t> dues;
    // A second's room on each side covers the 950 ms a step may lie from its due, so both steps
    // stay within the margins.
    for (int64_t d : due_ms)
        if (d - 1000 >= begin && d + 1000 <= end) dues.push_back(d);
    // With no due left there is no index to draw from below.
    if (dues.empty()) return faults;
    const int count = std::max(2, hours / 3);
    for (int k = 0; k < count; ++k) {
        // The same due may be drawn more than once; its steps then add up while they overlap, and
        // each is still undone by its own partner.
        const int64_t due = dues[static_cast<size_t>(random.Between(0, static_cast<int64_t>(dues.size()) - 1))];
        const int64_t step = random.Between(10, 90) * (random.Chance(0.5) ? 1 : -1);
        DrillFault there;
        there.kind = DrillFaultKind::ClockJitter;
        there.station = 1;
        there.at_ms = due - random.Between(50, 950);
        there.step_ms = step;
        DrillFault back = there;
        back.at_ms = due + random.Between(50, 950);
        back.step_ms = -step;
        faults.push_back(there);
        faults.push_back(back);
    }
    // Pairs were appended in the order drawn, and those of close dues may interleave.
    std::stable_sort(faults.begin(), faults.end(), [](const DrillFault& a, const DrillFault& b) { return a.at_ms < b.at_ms; });
    return faults;
}

}  // namespace qvx
