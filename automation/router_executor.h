// The router take executor (timeRTR): one element per action of a router sub-event. The start
// routes the sub-event's source to its destination on its router: the take goes to the router's
// device server at once and again one second later (a take lost on the way is made good by the
// second). The element idles two more seconds and unloads on its fifth tick. The end of the
// sub-event sends nothing; it only deletes a One Time event whose last device it was.
//
// One "Router Take." line goes to the activity log once the device server has taken a take (seen
// on the second tick, an answer comes within milliseconds). A take the device server refused (no
// open port serves the router, its protocol cannot carry the take) or never answered is not done:
// when neither take was taken by the fifth tick, the run is reported as a server action's is (a
// problem window, the event's "Failed" mark, an "EVENT ERROR (Not Taken)." line with the take's
// fields and the event's details) and no "Router Take." line is written.
//
// The take reads the sub-event afresh on each sending tick, so an edit between the two goes out
// with the second; an event deleted meanwhile, or replaced in its table place by another, is
// taken as it was when the action started, never the other event.
//
// The router's key lock is not consulted: a key lock keeps operators' hands off a router panel,
// and the schedule's takes run whatever it says.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "eventbase/event_record.h"

namespace qvx {

class StationContacts;
class Executors;

// The take of a router slot as the device server reads it, one character a byte: "C ", the
// eight level flags ("1" take the level), the source and the destination number as 4 digits,
// and the source and destination labels over 8 places; empty when a number does not fit its four
// places (FitsRouterTakeNumber). Labels are
// written in the station's single-byte code page, so that each character is one byte.
std::string RouterTakeOf(const RouterPart& slot);

// The activity-log line of a take, without the time: "Router Take.  Router#: 2 Levels:11111111
// Source:0005(CAM 1   ) Destination:0012(VTR 1   ) Event Details:" + the event detail text.
std::string RouterTakeLogLine(const RouterPart& slot, const std::string& details);

// The problem window's text of a take that was not done, before the router's label and the event.
inline constexpr const char* kRouterProblemText =
    "Router did not switch.  The device server did not carry out the take.  Details below:";

class RouterTakeExecutor {
public:
    RouterTakeExecutor(StationContacts& contacts, Executors& executors);

    // The tick of element n after the executors' head (BeginExecutorTick).
    void timeRTR_Timer(int n);

private:
    // The ticket of a take not sent because its numbers do not fit it (device-link tickets are not negative).
    static constexpr int kNoTakeSent = -1;
    // The takes of element n: their tickets, the router and the line that waits for a take taken.
    struct TakeWatch {
        std::array<int, 2> tickets{};
        int sent = 0;
        int router = 0;
        std::string line;
        bool judged = false;
    };
    TakeWatch& WatchOf(int n);
    // Logs the take once one was taken; on the last tick, reports it when none was.
    void JudgeTakes(int n, const EventRecord& e, bool last);

    StationContacts& c_;
    Executors& executors_;
    std::vector<TakeWatch> watches_;
};

}  // namespace qvx
