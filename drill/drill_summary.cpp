// The drill's printed results: the table of the seeds' tallies with its legend, each seed's checks,
// notes and findings, the command that replays a failed seed, and the kinds of event each run owes.
// RunDrill (drill_run.cpp) makes the results.
#include "drill/drill_run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "drill/drill_faults.h"
#include "drill/drill_rig.h"
#include "drill/drill_schedule.h"

namespace qvx {

namespace {

// Counts by the enum's value, so the kinds come out in the enum's order, not in the order the
// faults were drawn; each kind must lie below kDrillFaultKinds, as it indexes the array. Two
// faults of kind 0 and one of kind 3 read as "2", the first name, a comma, then "1" and the other
// name.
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

}  // namespace

// Whole units of 1024 * 1024 bytes, rounded: 157,286,400 bytes print as "150" and 300,000 as "0".
// The largest uint64_t needs 14 digits, so the buffer has room for every value.
std::string DrillMegabytes(uint64_t bytes) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return b;
}

// One line for each run, its kinds in the order kinds.dues holds them. A run that owes none still
// gets its line, ending at the colon.
std::string DrillKindsText(const std::vector<std::pair<uint64_t, DrillKinds>>& runs) {
    std::string out;
    for (const auto& [seed, kinds] : runs) {
        out += "seed " + std::to_string(seed) + " (" + (kinds.fps == kDrillPalFps ? "PAL" : "NTSC") +
               ", Preset_Drop_Frame " + (kinds.preset_drop_frame ? "on" : "off") + "):";
        for (const auto& [kind, n] : kinds.dues) out += " " + kind + " " + std::to_string(n) + ";";
        out += "\n";
    }
    return out;
}

// Seed and hours are always named, since the schedule depends on both; the other options appear
// only where they differ from what the command takes by itself.
std::string ReplayCommand(const DrillOptions& o) {
    // A run of the build without the sanitizers replays in that build.
    std::string c = std::string("scripts/drill ") + (DrillUnderSanitizers() ? "" : "--release ") + "--hours " +
                    std::to_string(o.hours) + " --seed " + std::to_string(o.seed);
    // 500 has to stay the number of events a run takes when none is named, or the replay would
    // draw another schedule.
    if (o.events != 500) c += " --events " + std::to_string(o.events);
    if (o.no_forward_step) c += " --no-forward-step";
    return c;
}

// Goes over the results twice: first one table row per seed, then, below the legend, one block per
// seed with its checks. It only builds the text and leaves the printing to its caller.
std::string DrillSummary(const std::vector<DrillResult>& results) {
    std::string out;
    char line[512];
    // The widths here repeat those of the row format below; change a column in both. They are
    // minimum widths, so an oversized number pushes the rest of its row to the right instead of
    // being cut. The datagram count at the end of a row has no heading.
    std::snprintf(line, sizeof line, "%-10s %5s %5s %7s %9s %9s %8s %6s %8s %7s %4s %7s %5s %10s %9s %9s %9s %12s %8s %11s %7s %5s %7s %s\n",
                  "seed", "hours", "due", "started", "(devices)", "received", "reported", "rerun", "handover", "failed", "lost", "doubled",
                  "wrong", "unexpected", "late>40ms", "explained", "late med", "late max", "late>1s", "clock ms", "peak MB", "files", "steps",
                  "result");
    out += line;
    for (const DrillResult& r : results) {
        const DrillTally& t = r.tally;
        // Values made of several parts are put into strings of their own first, so that the row
        // can pad each as a single column.
        char med[32], worst[32];
        std::snprintf(med, sizeof med, "%.0f ms", t.late_median_ms);
        std::snprintf(worst, sizeof worst, "%.0f ms", t.late_worst_ms);
        char devices[32], received[32];
        std::snprintf(devices, sizeof devices, "%d/%d", t.device_started, t.device_due);
        std::snprintf(received, sizeof received, "%d/%d", t.received, t.server_due);
        char clock[32];
        // The sign is printed on both ends, so a clock that ran from 3 ms behind to 12 ms ahead
        // reads "-3..+12".
        std::snprintf(clock, sizeof clock, "%+.0f..%+.0f", t.clock_min_ms, t.clock_max_ms);
        // The "lost" column is the sum of three tallies: with 1 start lost, no unexplained report
        // and 2 unexplained failures it shows 3.
        std::snprintf(line, sizeof line,
                      "%-10llu %5d %5d %7d %9s %9s %8d %6d %8d %7d %4d %7d %5d %10d %9d %9d %9s %12s %8d %11s %7s %5d %7lld %s (%lld datagrams)\n",
                      static_cast<unsigned long long>(r.options.seed), r.options.hours, t.due, t.started, devices, received,
                      t.reported, t.rerun_after_restart, t.handover, t.failed_reported,
                      t.lost + t.unexplained_reports + t.unexplained_failures, t.doubled,
                      t.wrong, t.unexpected, t.late_over_frame, t.late_explained, med, worst, t.late_over_second, clock,
                      DrillMegabytes(r.peak_bytes).c_str(), r.files_checked, static_cast<long long>(r.steps),
                      r.Held() ? "held" : "FAILED", static_cast<long long>(r.server_datagrams));
        out += line;
    }
    // Printed once, after the last row. It defines what each tally counts, so a change in the
    // judging of starts needs a change of wording here.
    out += "(due: starts owed in the checked part of the run; started: taken exactly once and, on a server, its\n"
           " clip run (devices: of the decks, router, proc amp, converter and alarms, as the devices saw them;\n"
           " received: of the server starts, received by their simulated server exactly once); reported: not\n"
           " taken but reported by a problem window or an EVENT ERROR line, with a drawn fault to explain it;\n"
           " rerun: a start run again after a restart, its earlier run made early by the stepped clock;\n"
           " handover: a start taken by the master and its backup in a window the mirroring leaves (the master's\n"
           " run after the backup's last whole copy began, run again by the backup taking over at its kill; or\n"
           " the master started again and the backup, until it yields, both running it), each run judged; failed:\n"
           " taken once but its clip not run (no record or play command, no Exact Record end) or reported as not\n"
           " done, with a drawn fault to explain it; lost: neither taken nor reported, or not done with no drawn\n"
           " fault to explain it; wrong: a start whose blocks were not the command its event owes (the kind of\n"
           " command, every ID its blocks name (a numbered one only where the server held the ID), a record's\n"
           " out point, clip fields and an Exact Record's end time code to the frame, the block that runs the\n"
           " clip, its protect partner's whole conversation, a deck's command, the router's take, a proc amp's\n"
           " settings, a converter's preset; both runs of a start run again after a restart);\n"
           " late>40ms: server starts received more than a frame from their due time (late\n"
           " or early; an Exact Play also by its play command, due 9.636 s after its first block), or on time by\n"
           " the run's clock but not by the automation's where a drawn step moved it, that no drawn fault\n"
           " explains; explained: those a fault explains, named below (a start at a step of the automation's\n"
           " clock that carried it over its time is run at once); lateness is the server's receive time less\n"
           " the due time, both on the run's clock; clock ms: the automation's clock less the run's, as the\n"
           " stations set it from the servers' clock, where no drawn step of a clock moved it: more than a\n"
           " frame off fails the seed)\n";
    for (const DrillResult& r : results) {
        std::string checks;
        // "held" is padded to the six letters of "FAILED", which keeps the checks' names in one
        // column.
        for (const DrillCheck& c : r.checks)
            checks += "  " + std::string(c.held ? "held  " : "FAILED") + " " + c.name + (c.detail.empty() ? "" : ": " + c.detail) + "\n";
        // The fault line is put in front of the checks already gathered. The counts come from the
        // faults drawn, the number of lines from the log, so the two can differ.
        checks = "  faults: " + FaultCounts(r.faults) + " (" + std::to_string(r.fault_lines) +
                 " lines in faults.log)\n" + checks;
        for (const std::string& n : r.notes) checks += "  reported: " + n + "\n";
        // A seed that held ends here with its checks and notes; the folder, the findings and the
        // replay command are given for failed seeds only.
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
