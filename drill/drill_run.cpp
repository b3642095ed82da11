#include "drill/drill_run.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "automation/automation.h"
#include "automation/problem_window.h"
#include "automation/server_executor.h"
#include "drill/drill_random.h"
#include "drill/drill_rig.h"
#include "drill/drill_schedule.h"
#include "drill/drill_faults.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_store.h"
#include "platform/ini_file.h"
#include "station/station.h"
#include "tools/video_server_sim.h"

namespace qvx {

namespace {

constexpr int64_t kHourMs = 3600 * 1000;
constexpr int64_t kForgetTrafficMs = 60 * 1000;

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

DrillWindow WindowOf(const DrillOptions& o, DrillRandom& random) {
    DrillWindow w;
    // A week's any day, so that the days of the week the events keep all come round.
    w.first_date = DateSerial(2026, 3, 1) + DateValue::Days{static_cast<double>(random.Between(0, 6))};
    w.hours = o.hours;
    // The run passes midnight half way (a day from noon to noon).
    w.start_seconds = o.hours <= 48 ? 86400.0 - o.hours * 1800.0 : 43200.0;
    return w;
}

platform::LocalDateTime LocalOf(DateValue date, double seconds) {
    const platform::Date d = DayOf(date);
    platform::LocalDateTime t;
    t.year = d.Year();
    t.month = d.Month();
    t.day = d.Day();
    const long s = static_cast<long>(seconds);
    t.hour = static_cast<int>(s / 3600);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    t.weekday = WeekdayOf(date);
    return t;
}

// The measured starts and the raised problems of a station since the last look; the problem
// windows are acknowledged as an operator would.
void Harvest(DrillStation& s, StartLedger& ledger, double run_seconds) {
    if (!s.Running()) return;
    const std::vector<StartLateness>& late = s.automation()->server().Lateness();
    for (; s.taken_starts < late.size(); ++s.taken_starts) {
        const StartLateness& l = late[s.taken_starts];
        ObservedStart o;
        o.station = s.number();
        o.channel = l.channel;
        o.date = DateOf(l.when);
        o.due_seconds = l.due_seconds;
        o.started_seconds = l.started_seconds;
        o.late_ms = l.late_ms;
        ledger.Started(o);
    }
    for (frmPROBLEM* w : s.automation()->ProblemWindows()) {
        ledger.Reported(s.number(), w->ProblemText(), run_seconds);
        w->cmdOK.Click();
    }
}

// The "EVENT ERROR" lines of a station's activity logs, as reports of the events they name.
void ReportLoggedErrors(DrillStation& s, const DrillWindow& window, StartLedger& ledger, int& files, std::vector<DrillCheck>& checks) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(s.LogFolder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != 12 || name.substr(8) != ".TXT") continue;
        const DateValue date = ParseDateYmd(name.substr(0, 8));
        const std::string all = ReadAll(e.path());
        ++files;
        size_t pos = 0;
        int bad = 0;
        while (pos < all.size()) {
            size_t end = all.find('\n', pos);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(pos, end - pos);
            pos = end + 1;
            if (line.size() < 9 || line[2] != ':' || line[5] != ':' || line[8] != ' ') {
                ++bad;
                continue;
            }
            if (line.find("EVENT ERROR") == std::string::npos) continue;
            const double t = std::stoi(line.substr(0, 2)) * 3600.0 + std::stoi(line.substr(3, 2)) * 60.0 +
                             std::stoi(line.substr(6, 2));
            ledger.Reported(s.number(), line, RunSecondsOf(window, date, t));
        }
        if (bad > 0)
            checks.push_back({"log " + name + " of the " + (s.number() == 1 ? "master" : "backup"), false,
                              std::to_string(bad) + " lines without their time"});
    }
}

void CheckFiles(DrillRig& rig, DrillResult& r) {
    const DateValue today = DateOf(rig.master().clock.LocalNow());
    std::string backup_bytes;
    for (DrillStation* s : {&rig.master(), &rig.backup()}) {
        const std::string who = s->number() == 1 ? "master" : "backup";
        const std::filesystem::path ebf = s->home() / "drill.ebf";
        EventBaseParse p = LoadEventBase(ebf.string(), LoadMoment{today, 0});
        ++r.files_checked;
        if (!p.table) {
            r.checks.push_back({"EventBase file of the " + who, false, p.error.description});
        } else {
            if (s->number() == 2) backup_bytes = WriteEventBaseBytes(*p.table);
        }
        const std::filesystem::path ini = s->home() / "QVX.INI";
        ++r.files_checked;
        if (platform::ReadIniValue(ini.string(), "Network_Settings", "Network_Card_1_IP_Address", "") != s->address())
            r.checks.push_back({"QVX.INI of the " + who, false, "the card's address does not read back"});
        for (const char* other : {"USER.INI", "SCREEN.INI"}) {
            const std::filesystem::path f = s->home() / other;
            if (!std::filesystem::exists(f)) continue;
            ++r.files_checked;
            if (ReadAll(f).find('[') == std::string::npos)
                r.checks.push_back({std::string(other) + " of the " + who, false, "holds no section"});
        }
    }
    // The backup holds the master's schedule, in memory and in its file.
    if (rig.master().Running() && rig.backup().Running()) {
        const bool same = WriteEventBaseBytes(rig.master().store()->table()) ==
                          WriteEventBaseBytes(rig.backup().store()->table());
        r.checks.push_back({"backup's EventBase equals the master's", same, same ? "" : "the tables differ"});
    }
    // The backup saves every copy it takes into its open file; the master saves only when told.
    if (rig.master().Running() && !backup_bytes.empty()) {
        const bool same = WriteEventBaseBytes(rig.master().store()->table()) == backup_bytes;
        r.checks.push_back({"backup's EventBase file holds the master's schedule", same, same ? "" : "they differ"});
    }
}

// A fault begins (on) or ends.
void Strike(DrillRig& rig, const DrillFault& f, bool on) {
    DrillStation& station = f.station == 1 ? rig.master() : rig.backup();
    switch (f.kind) {
        case DrillFaultKind::MasterRestart:
            if (on) rig.master().Destroy();
            else rig.StartAgain(rig.master());
            return;
        case DrillFaultKind::ClockBack:
        case DrillFaultKind::ClockForward:
            if (on) rig.StepClock(station, f.step_ms);
            return;
        default: break;
    }
    for (int codec = 1; codec <= kDrillCodecsPerServer; ++codec) {
        SimCodec* c = rig.servers().Channel((f.server - 1) * kDrillCodecsPerServer + codec);
        if (!c) continue;
        switch (f.kind) {
            case DrillFaultKind::LossBurst: c->SetDropShare(on ? f.share : 0.0, f.seed + static_cast<uint32_t>(codec)); break;
            case DrillFaultKind::SilentServer: c->GoSilent(on); break;
            default: break;
        }
    }
}

std::string FaultCounts(const std::vector<DrillFault>& faults) {
    int counts[kDrillFaultKinds] = {};
    for (const DrillFault& f : faults) ++counts[static_cast<int>(f.kind)];
    std::string out;
    for (int k = 0; k < kDrillFaultKinds; ++k) {
        if (counts[k] == 0) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(counts[k]) + " " + DrillFaultName(static_cast<DrillFaultKind>(k));
    }
    return out.empty() ? "no faults" : out;
}

std::string Megabytes(uint64_t bytes) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return b;
}

}  // namespace

bool DrillResult::Held() const {
    if (!findings.empty()) return false;
    for (const DrillCheck& c : checks)
        if (!c.held) return false;
    return true;
}

DrillResult RunDrill(const DrillOptions& options) {
    DrillResult r;
    r.options = options;
    DrillRandom random(options.seed);
    DrillRandom schedule_random = random.Fork(1);
    const DrillWindow window = WindowOf(options, random);
    const DrillSchedule schedule = GenerateSchedule(schedule_random, window, options.events);
    DrillRandom fault_random = random.Fork(2);
    r.faults = GenerateFaults(fault_random, options.hours);
    if (options.no_forward_step)
        std::erase_if(r.faults, [](const DrillFault& f) { return f.kind == DrillFaultKind::ClockForward; });

    r.folder = options.folder;
    if (r.folder.empty()) {
        r.folder = std::filesystem::temp_directory_path() /
                   ("qvx-drill-" + std::to_string(options.seed) + "-" + std::to_string(::getpid()));
    }
    std::filesystem::remove_all(r.folder);
    std::filesystem::create_directories(r.folder);

    StartLedger ledger(schedule, window);
    {
        DrillRig rig(r.folder, LocalOf(window.first_date, window.start_seconds));
        bool served = false;
        for (int attempt = 0; attempt < 32 && !served; ++attempt)
            served = rig.ServeChannels(DrillAddressesOfProcess(attempt), schedule);
        if (!served) {
            r.checks.push_back({"servers bound", false, "no loopback addresses of this process were free"});
            return r;
        }
        rig.StartStations(schedule);

        const int64_t end_ms = static_cast<int64_t>(options.hours) * kHourMs;
        int64_t next_forget = kForgetTrafficMs;
        int64_t next_hour = kHourMs;
        r.heap_by_hour.push_back(DrillHeapBytes());
        const auto step = [&] {
            const int64_t now = rig.NowMs();
            const double run_seconds = static_cast<double>(now) / 1000.0;
            Harvest(rig.master(), ledger, run_seconds);
            Harvest(rig.backup(), ledger, run_seconds);
            if (now >= next_forget) {
                rig.ForgetServerTraffic();
                next_forget += kForgetTrafficMs;
            }
            if (now >= next_hour) {
                r.heap_by_hour.push_back(DrillHeapBytes());
                next_hour += kHourMs;
            }
        };
        // The faults' beginnings and ends are moments the rig runs to, so each comes on time.
        std::vector<std::pair<int64_t, std::pair<size_t, bool>>> moments;
        for (size_t k = 0; k < r.faults.size(); ++k) {
            moments.push_back({r.faults[k].at_ms, {k, true}});
            moments.push_back({r.faults[k].at_ms + r.faults[k].length_ms, {k, false}});
        }
        std::stable_sort(moments.begin(), moments.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [at, what] : moments) {
            rig.RunTo(std::min(at, end_ms), step);
            if (at <= end_ms) Strike(rig, r.faults[what.first], what.second);
        }
        rig.RunTo(end_ms, step);
        r.steps = rig.Steps();
        r.server_datagrams = rig.servers().DatagramsAnswered();
        CheckFiles(rig, r);
        for (DrillStation* s : {&rig.master(), &rig.backup()})
            ReportLoggedErrors(*s, window, ledger, r.files_checked, r.checks);
    }
    // Memory stays flat once the first hour has filled the tables and caches.
    if (r.heap_by_hour.size() >= 3) {
        const uint64_t first = r.heap_by_hour[1];
        const uint64_t last = r.heap_by_hour.back();
        const uint64_t allowed = first + std::max<uint64_t>(16u << 20, first / 10);
        r.checks.push_back({"memory flat after the first hour", last <= allowed,
                            Megabytes(first) + " MB after the first hour, " + Megabytes(last) + " MB at the end"});
    }
    r.tally = ledger.Tally();
    r.findings = ledger.Findings();
    r.peak_bytes = DrillPeakResidentBytes();
    if (r.Held() && !options.keep && options.folder.empty()) std::filesystem::remove_all(r.folder);
    return r;
}

std::string ReplayCommand(const DrillOptions& o) {
    std::string c = "scripts/drill --hours " + std::to_string(o.hours) + " --seed " + std::to_string(o.seed);
    if (o.events != 500) c += " --events " + std::to_string(o.events);
    if (o.no_forward_step) c += " --no-forward-step";
    return c;
}

std::string DrillSummary(const std::vector<DrillResult>& results) {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%-10s %5s %5s %7s %8s %7s %4s %7s %10s %9s %12s %8s %7s %5s %7s %s\n", "seed", "hours",
                  "due", "started", "reported", "failed", "lost", "doubled", "unexpected", "late med", "late max",
                  "late>1s",
                  "peak MB", "files", "steps", "result");
    out += line;
    for (const DrillResult& r : results) {
        const DrillTally& t = r.tally;
        char med[32], worst[32];
        std::snprintf(med, sizeof med, "%.0f ms", t.late_median_ms);
        std::snprintf(worst, sizeof worst, "%.0f ms", t.late_worst_ms);
        std::snprintf(line, sizeof line, "%-10llu %5d %5d %7d %8d %7d %4d %7d %10d %9s %12s %8d %7s %5d %7lld %s (%lld datagrams)\n",
                      static_cast<unsigned long long>(r.options.seed), r.options.hours, t.due, t.started, t.reported,
                      t.failed_reported, t.lost, t.doubled, t.unexpected, med, worst, t.late_over_second,
                      Megabytes(r.peak_bytes).c_str(),
                      r.files_checked, static_cast<long long>(r.steps), r.Held() ? "held" : "FAILED",
                      static_cast<long long>(r.server_datagrams));
        out += line;
    }
    out += "(due: starts owed in the checked part of the run; started: taken exactly once; reported: not taken\n"
           " but reported by a problem window or an EVENT ERROR line; failed: taken once and reported as not done)\n";
    for (const DrillResult& r : results) {
        std::string checks;
        for (const DrillCheck& c : r.checks)
            checks += "  " + std::string(c.held ? "held  " : "FAILED") + " " + c.name + (c.detail.empty() ? "" : ": " + c.detail) + "\n";
        checks = "  faults: " + FaultCounts(r.faults) + "\n" + checks;
        if (r.Held()) {
            out += "seed " + std::to_string(r.options.seed) + ":\n" + checks;
            continue;
        }
        out += "seed " + std::to_string(r.options.seed) + " FAILED (its stations' homes: " + r.folder.string() + ")\n" + checks;
        for (const std::string& f : r.findings) out += "  " + f + "\n";
        out += "  replay: " + ReplayCommand(r.options) + "\n";
    }
    return out;
}

}  // namespace qvx
