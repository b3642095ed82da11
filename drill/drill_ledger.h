// What the drill checks of the starts: every start the day owes is taken exactly once, on its
// day, or reported (a problem window or a log line naming its event); none is lost without a
// word, none is taken twice (by one station or by the master and its backup together), and no
// start comes on a day or at a time the schedule owes none. The ledger is told of every start
// the stations measured and every problem they raised, and gives the tally and the findings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drill/drill_schedule.h"

namespace qvx {

// One start a station measured (its server executor's first tick), in the station's own terms.
struct ObservedStart {
    int station = 0;          // 1 master, 2 backup, 0 seen by the device (either station)
    int channel = 0;
    DateValue date;           // the station's local date when it started
    double due_seconds = 0;   // the time of day it was due
    double started_seconds = 0;
    double late_ms = 0;
    double true_run_seconds = -1;   // when it came on the equipment's clock (run time; -1 unknown)
};

struct DrillTally {
    int due = 0;              // checked dues
    int device_due = 0;       // of them, the decks', router's, proc amp's, converter's and alarms'
    int device_started = 0;
    int started = 0;          // checked dues taken exactly once
    int reported = 0;         // checked dues not taken but reported
    int failed_reported = 0;  // checked dues taken once and reported as not done by the server
    int lost = 0;             // checked dues neither taken nor reported
    int doubled = 0;          // dues (checked or not) taken more than once
    // Dues taken twice, reported instead of doubled: run early by a station whose clock was
    // stepped on, and run again at their time by the master started again meanwhile (it keeps
    // the once-a-day stamps in memory only, so it cannot know of the early run).
    int rerun_after_restart = 0;
    int unexpected = 0;       // starts no due explains
    int unattributed_reports = 0;
    double late_median_ms = 0;
    double late_worst_ms = 0;
    int late_count = 0;
    int late_over_second = 0;   // starts more than a second late (a clock stepped over them)
};

class StartLedger {
public:
    StartLedger(const DrillSchedule& schedule, const DrillWindow& window);

    void Started(const ObservedStart& start);
    // `starts` starts a device saw on the ledger's channel `key` at run time run_seconds (on the
    // equipment room's clock, which no fault steps): each goes to the key's due nearest in time.
    void SeenOnDevice(int key, double run_seconds, int starts);
    // The station was started again (from its files) at run time run_seconds.
    void Restarted(int station, double run_seconds) { restarts_.push_back({station, run_seconds}); }
    // A problem window or log line of a station naming the event, at run time run_seconds.
    void Reported(int station, const std::string& text, double run_seconds);

    DrillTally Tally() const;
    // One line for every lost, doubled or unexpected start.
    std::vector<std::string> Findings() const;
    // One line for every start reported rather than found: run again after a restart.
    std::vector<std::string> Notes() const;
    bool Holds() const;

private:
    struct Entry {
        DueStart due;
        std::vector<ObservedStart> starts;
        std::vector<std::string> reports;
    };
    DrillWindow window_;
    std::vector<Entry> entries_;
    std::map<int, std::vector<size_t>> by_channel_;
    std::map<int, std::vector<size_t>> by_event_;
    std::vector<ObservedStart> unexpected_;
    std::vector<std::pair<int, double>> restarts_;
    // Whether the entry's two starts are a run the stepped clock made early and its run again
    // after a restart of the station.
    bool RerunAfterRestart(const Entry& e) const;
    int unattributed_reports_ = 0;
};

// The run-time seconds of a station's local date and time of day, as the window counts them.
double RunSecondsOf(const DrillWindow& window, DateValue date, double seconds);

}  // namespace qvx
