// The faults of a drill run, drawn from its seed: when each begins (run time), how long it lasts
// and what it strikes. On the servers: bursts of datagram loss (a share of every datagram to and
// from one server lost, up to half, for minutes) and a server gone silent (30 s to 10 min). On the
// stations: the master destroyed without its shut-down and started again from its files 10 s to
// 3 min later, and a station computer's clock stepped back a minute or on an hour. In the device
// room: the device server stopped and started again, a deck's line closed and opened again, the
// router answering nothing. On the disk: full while an EventBase copy is saved and while a log
// line is written, and a save broken off with its temporary file left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvx {

class DrillRandom;

enum class DrillFaultKind {
    LossBurst,
    SilentServer,
    MasterRestart,
    ClockBack,
    ClockForward,
    SpoiledReplies,       // a server answering garbage and cut replies
    DeviceServerRestart,  // brindle stopped and started again
    DeckLineClosed,       // a deck's line closed and opened again
    RouterSilent,         // a router that answers nothing
    DiskFullSave,         // the disk full while the backup saves its EventBase copy
    DiskFullLog,          // the disk full while the master writes a log line
    SaveBrokenOff,        // a save broken off, its temporary file left behind
    ClockJitter,          // the master's clock stepped by tens of ms just before a start, and back just after
};
inline constexpr int kDrillFaultKinds = 13;
const char* DrillFaultName(DrillFaultKind kind);

// A run time as the drill's texts give it: hours (as many as there are), minutes and seconds,
// "26:04:09".
std::string RunTimeText(int64_t ms);

struct DrillFault {
    DrillFaultKind kind = DrillFaultKind::LossBurst;
    int64_t at_ms = 0;        // run time it begins
    int64_t length_ms = 0;
    int server = 1;           // 1..12
    double share = 0;         // the share of datagrams lost (LossBurst)
    uint32_t seed = 1;        // the loss pattern's own seed
    int station = 1;          // 1 master, 2 backup (clock steps)
    int64_t step_ms = 0;      // the clock's step (ClockBack, ClockForward)
    int deck = 1;             // 1..4 (DeckLineClosed)
};

// The faults of a run of `hours`, in the order they begin; none in the run's first and last
// five minutes, so that the stations are up when they come and the checks see them end.
std::vector<DrillFault> GenerateFaults(DrillRandom& random, int hours);

// Steps of the master's clock by 10-90 ms, forward or back, within a second before a server start
// of `due_ms` (run times; one drawn in every three hours, at least two), each undone within a
// second after it: the start comes off its time by the step. Two faults each, in time order.
std::vector<DrillFault> GenerateClockJitters(DrillRandom& random, int hours, const std::vector<int64_t>& due_ms);

}  // namespace qvx
