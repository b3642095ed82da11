// qvx-drill: runs the chaos drill (a day of station time on the manual clock) for one seed or a
// few, prints the summary table and exits 0 when every check of every run held.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "drill/drill_run.h"

namespace {

// Turns the command line into one base set of options, then copies it for each seed, counting up
// from the first. With --kinds the copies only yield a printed account of what their runs owe, and
// the program returns before a drill starts. Otherwise the drills run one after another, each
// reporting its verdict and cost, and their results are gathered for the closing table. A run that
// fails does not stop the later ones, but makes the exit status 1; a bad option gives 2 before
// anything runs.
const char* kUsage =
    "usage: qvx-drill [--hours H] [--seed S] [--seeds N] [--events E] [--folder DIR] [--keep] [--no-forward-step] [--kinds]\n"
    "                 [--help]\n"
    "Runs the chaos drill (a day of station time on manual clocks) for each seed, prints the table\n"
    "and exits 0 when every check of every run held.\n"
    "  --hours H    hours of station time (default 24; the run passes midnight half way)\n"
    "  --seed S     the first seed (default 1)\n"
    "  --seeds N    runs of seeds S .. S+N-1 (default 1)\n"
    "  --events E   events in the EventBase (default 500)\n"
    "  --folder DIR the stations' homes (one folder a seed under it); kept\n"
    "  --keep       keep the stations' homes of runs that held too\n"
    "  --no-forward-step  leave the clock's forward step out (drawn all the same)\n"
    "  --kinds      print, for each seed, the starts of each kind of event its run owes, and run nothing\n"
    "  --help       show this text\n";

// The total covers the whole process since it began, so a caller takes a reading before and after
// a run and subtracts.
double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The whole text must be a decimal number: "12x" stops at the x and is refused, and "-1" is
// refused by its sign. out is written even on failure, so use it only after a true result.
bool Number(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing of the drill leaves this computer.
    ::setenv("QVX_LOOPBACK_ONLY", "1", 1);
    qvx::DrillOptions base;
    long long seeds = 1;
    std::string folder;
    bool kinds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long v = 0;
        const bool has = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // The order of the tests matters: has guards argv[i + 1], and Number fills v before its
        // range is checked. A value out of range, such as --hours 241, falls through to the last
        // else, which names the option. The comma keeps ++i, which skips the value, under the if.
        if (a == "--hours" && has && Number(argv[i + 1], v) && v >= 1 && v <= 240) base.hours = static_cast<int>(v), ++i;
        else if (a == "--seed" && has && Number(argv[i + 1], v)) base.seed = static_cast<uint64_t>(v), ++i;
        else if (a == "--seeds" && has && Number(argv[i + 1], v) && v >= 1 && v <= 1000) seeds = v, ++i;
        else if (a == "--events" && has && Number(argv[i + 1], v) && v >= 1 && v <= 5000) base.events = static_cast<int>(v), ++i;
        else if (a == "--folder" && has) folder = argv[++i];
        else if (a == "--keep") base.keep = true;
        else if (a == "--no-forward-step") base.no_forward_step = true;
        else if (a == "--kinds") kinds = true;
        else {
            std::cerr << "qvx-drill: unknown option or bad value \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }
    if (kinds) {
        std::vector<std::pair<uint64_t, qvx::DrillKinds>> runs;
        for (long long k = 0; k < seeds; ++k) {
            qvx::DrillOptions o = base;
            o.seed = base.seed + static_cast<uint64_t>(k);
            runs.emplace_back(o.seed, qvx::KindsOfRun(o));
        }
        std::cout << qvx::DrillKindsText(runs) << std::flush;
        return 0;
    }
    std::vector<qvx::DrillResult> results;
    bool held = true;
    for (long long k = 0; k < seeds; ++k) {
        qvx::DrillOptions o = base;
        // With --seed 7 --seeds 3 the runs take seeds 7, 8 and 9.
        o.seed = base.seed + static_cast<uint64_t>(k);
        if (!folder.empty()) o.folder = std::filesystem::path(folder) / ("seed-" + std::to_string(o.seed));
        const double cpu_before = CpuSeconds();
        results.push_back(qvx::RunDrill(o));
        const double cpu = CpuSeconds() - cpu_before;
        // Once false, this stays false whatever later runs give.
        held = held && results.back().Held();
        // What a run costs, to plan long runs by: the processor's time (user and system) in all,
        // and an hour of station time's share of it.
        char cost[96];
        std::snprintf(cost, sizeof cost, " (%.0f s of processor time, %.1f s an hour of station time)", cpu,
                      cpu / o.hours);
        // endl flushes, so each verdict shows before the next run starts.
        std::cout << "seed " << o.seed << ": " << (results.back().Held() ? "held" : "FAILED") << cost << std::endl;
    }
    std::cout << qvx::DrillSummary(results) << std::flush;
    return held ? 0 : 1;
}
