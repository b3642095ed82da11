// One drill run: a seed's day of station time on the rig (drill_rig.h) with the schedule drawn
// from that seed (drill_schedule.h), checked while it runs and at its end (drill_ledger.h), and
// the summary table of one or more runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "drill/drill_faults.h"
#include "drill/drill_ledger.h"

namespace qvx {

struct DrillOptions {
    uint64_t seed = 1;
    int hours = 24;
    int events = 500;
    // Where the stations' homes go; empty: a fresh folder under the system's temporary folder,
    // removed after a run whose checks all held unless `keep`.
    std::filesystem::path folder;
    bool keep = false;
    // Leaves the forward step of a clock out of the run (drawn all the same, so the other faults
    // stay as the seed has them), to tell what it causes from what the others do.
    bool no_forward_step = false;
};

// One check of the run's end and whether it held.
struct DrillCheck {
    std::string name;
    bool held = true;
    std::string detail;
};

struct DrillResult {
    DrillOptions options;
    DrillTally tally;
    std::vector<std::string> findings;
    std::vector<std::string> notes;   // starts reported, not found (run again after a restart)
    int fault_lines = 0;              // lines of the faults' journal
    std::vector<DrillCheck> checks;
    int files_checked = 0;
    int64_t steps = 0;
    int64_t server_datagrams = 0;     // datagrams the simulated servers answered
    std::vector<DrillFault> faults;   // the faults the run went through
    std::vector<uint64_t> heap_by_hour;   // live heap at each hour of run time
    uint64_t peak_bytes = 0;
    std::filesystem::path folder;
    bool Held() const;
};

DrillResult RunDrill(const DrillOptions& options);

// The starts of each kind of event (DrillKindNames) a run of `options` owes in its checked part,
// and the stations' frames a second, without running it.
struct DrillKinds {
    int fps = 25;
    bool preset_drop_frame = true;   // the stations' Preset_Drop_Frame
    // By kind, in DrillKindNames' order, then by DrillRecordFacetNames'.
    std::vector<std::pair<std::string, int>> dues;
};
DrillKinds KindsOfRun(const DrillOptions& options);
// The lines qvx-drill --kinds prints: one a seed, the dues of each kind.
std::string DrillKindsText(const std::vector<std::pair<uint64_t, DrillKinds>>& runs);

// The table of the runs, one line a seed, and the findings of each run that did not hold, each
// with the command that replays it.
std::string DrillSummary(const std::vector<DrillResult>& results);
std::string ReplayCommand(const DrillOptions& options);
// Bytes as whole megabytes ("412").
std::string DrillMegabytes(uint64_t bytes);

}  // namespace qvx
