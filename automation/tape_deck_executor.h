// The tape-deck action executor (timeVTR): one element per running action of a tape-deck
// sub-event, six ticks a second apart.
//
//   tick 1, 2, 3  the action's command block to the deck (the log line on tick 1 only)
//   tick 4, 5     a status request to the deck (61 20 06 87)
//   tick 6        a Record must find the deck recording, a Play playing: otherwise a problem
//                 window and a log line; any other command must have been taken by the deck's
//                 device server (one of its three blocks acknowledged): one that was refused or
//                 never answered brings the problem window, the event's "Failed" mark and an
//                 "EVENT ERROR (Not Taken)." line; then a One Time event whose last device is this
//                 slot is deleted after its end action, and the element unloads
//
// The deck, the command and the cue time code are the sub-event's as it stood when the action was
// loaded, on all six ticks: an edit stored meanwhile reaches the next action; the end of a run
// goes to the deck its start went to (Executors).
//
// Every block goes through the device link with request tag 1 (a scheduled action: the deck
// views are not repainted from its replies), the cue block with tag 0. The check believes only a
// status the deck's device server sent after the action's status request of tick 4 (so after all
// three command blocks): a status stored before, from a deck that has gone silent since, would
// let a deck that never recorded pass for one that did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/timecode.h"
#include "eventbase/event_record.h"

namespace qvx {

class StationContacts;
class Executors;

// Tape-deck command codes of an event (VtrPart StartCommand / EndCommand).
namespace vtr_command {
inline constexpr int16_t kRecord = 1;
inline constexpr int16_t kPlay = 2;
inline constexpr int16_t kStop = 3;
inline constexpr int16_t kPause = 4;
inline constexpr int16_t kRewind = 5;
inline constexpr int16_t kFastForward = 6;
inline constexpr int16_t kCue = 7;
inline constexpr int16_t kStandbyOn = 8;
inline constexpr int16_t kStandbyOff = 9;
inline constexpr int16_t kEject = 10;
inline constexpr int16_t kNone = 11;
}  // namespace vtr_command

inline constexpr int kVtrCommandTicks = 3;   // ticks 1..3 send the command
inline constexpr int kVtrCheckTick = 6;

// The block a command code sends to the deck, checksum included ("" for None and any code
// outside 1..10). The cue block carries the cue time code.
std::string VtrCommandBlock(int16_t code, const Timecode& cue);
// The request tag the block goes with: 0 for the cue, 1 for every other block.
int VtrCommandTag(int16_t code);
// The log text after "VTR" and the deck number, e.g. " Record (start of event).   Event Details:"
// ("" for None and any code outside 1..10).
std::string VtrCommandLogText(int16_t code, bool start);

class VtrActionExecutor {
public:
    VtrActionExecutor(StationContacts& contacts, Executors& executors);

    // The tick of element n after the executors' head (BeginExecutorTick).
    void timeVTR_Timer(int n);

private:
    std::string Details(int n, int event_index, int slot);
    void Check(int n, const EventRecord& e, const VtrPart& part, int16_t code);
    // A command that is not a Record or a Play: reported when the device server took none of its
    // blocks.
    void CheckTaken(int n, const EventRecord& e, const VtrPart& part, int16_t code, bool start);

    StationContacts& c_;
    Executors& executors_;
    // Per element: the deck's status-reply count when its status request of tick 4 was queued.
    std::vector<uint64_t> replies_at_request_;
    std::vector<bool> requested_;
    // Per element: the tickets of the command's three blocks (0 when not sent).
    std::vector<std::array<int, kVtrCommandTicks>> tickets_;
};

}  // namespace qvx
