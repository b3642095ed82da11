// The server action executor (timeSV): one element per running action of a server sub-event. Its
// first tick sends the action's first blocks (the ID query of a record, tagged n + 10; the ID cue
// of a play; or a transport command) to the channel and, as the protect settings ask, to its
// protect partner; the job conversation (server_job_conversation.h) carries a record or play on
// from the replies to the action's ServerJob;
// a few seconds later the element polls the channels' status, checks that they record or play,
// raises a problem window and an "EVENT ERROR" line when one does not, and unloads.
//
// Each tick begins with the refresh of the job from the event (all fields but the four IDs). The
// protect partner takes part only when it may: never a key-locked partner, and never a play-only
// partner for a recording, as for the channel itself.
//
// A transport command (Stop, Pause, Rewind, Fast Forward) has no state check: its element ends once
// the server answered the command, and a command the channel gave up on (never answered) raises a
// problem window and an "EVENT ERROR (Not Answered)" line naming the channel and the command.
//
// The first tick of every start also measures how late the action started against its time and
// writes it to the channel's protocol trace (with EventBase_Trace on):
//   18:00:00_64800.002_EVENT_START_= SV5 due 18:00:00.000 late 2 ms
// A start later than kStartLateToleranceMs also says so in the activity log, after its start line:
//   SV5 STARTED LATE (due 18:00:00.000, 37.2 s late).   Event Details: ...
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eventbase/event_record.h"
#include "platform/clock.h"

namespace qvx {

class StationContacts;
class ServerCommand;
class Executors;
class ServerJobConversation;
struct ServerJob;
struct ExecutorSlot;

// The wait of an Exact Play from its first tick (at now, seconds since midnight) to its play
// command: to leave the station 364 ms before the start (StartSeconds + 10 s). Nothing when that
// is no valid timer interval (below 0 or above 65535 ms): the element keeps its 1000 ms. A wait
// of 0 ms (the first tick came exactly that late) becomes 1 ms, so the element does tick again.
std::optional<int> ExactPlayIntervalMs(double start_seconds, double now_seconds);

// How late a start may go out without a word in the activity log. Starts go out within a few
// milliseconds of their time; one a whole second late (a stalled station, a step of the clock over
// its time) has cut the head of a recording or the top of a play, which the operator must learn of.
inline constexpr double kStartLateToleranceMs = 1000.0;

// One measured start of a server action.
struct StartLateness {
    int channel = 0;
    int element = 0;
    double due_seconds = 0;
    double started_seconds = 0;
    double late_ms = 0;
    platform::LocalDateTime when;
};

class ServerActionExecutor {
public:
    ServerActionExecutor(StationContacts& contacts, Executors& executors, ServerJobConversation& jobs);

    // The tick of element n after the executors' head (BeginExecutorTick).
    void timeSV_Timer(int n);

    // Every start measured so far (the newest last; the oldest are dropped past 10,000).
    const std::vector<StartLateness>& Lateness() const { return lateness_; }

private:
    struct Tick {
        int n = 0;
        ExecutorSlot* slot = nullptr;
        const EventRecord* event = nullptr;
        const ServerPart* part = nullptr;
        ServerJob* job = nullptr;
        int ch = 0, d = 1, p = 0, pd = 1;
        int ticks = 0;
        std::string today_id;
    };

    void RefreshServerJob(Tick& t);
    void SendJobID(Tick& t, int channel, int domain, const std::string& id, const ServerCommand& head, bool protect);
    void ShowEventProblem(Tick& t, int channel, const std::string& head, const std::string& id);
    std::string Details(Tick& t, const std::string& id);
    void Log(Tick& t, int channel, const std::string& head, const std::string& id);
    StartLateness MeasureStart(Tick& t);
    void WriteLateness(const StartLateness& l);
    // The activity-log line of a start later than the tolerance.
    std::string LateLine(Tick& t, const StartLateness& l);
    void SetInterval(Tick& t, int ms);
    void Finish(Tick& t);
    void OpenTrace(int channel);
    void CloseTrace(int channel);
    void StatusRequest(int channel);
    bool Recording(int channel) const;
    bool Playing(int channel) const;
    bool Extended(int domain) const;
    bool PartnerRecordsNow(const Tick& t) const;
    bool PartnerPlaysNow(const Tick& t) const;
    bool ProtectRecords(const Tick& t) const;
    bool ProtectPlays(const Tick& t) const;

    void Record(Tick& t);
    void ExactRecord(Tick& t);
    void RecordFirstTick(Tick& t, bool exact);
    void Play(Tick& t);
    void ExactPlay(Tick& t);
    void PlayFirstTick(Tick& t, bool exact);
    void PlayCheck(Tick& t, bool exact);
    void Transport(Tick& t);
    void TransportDelivered(Tick& t, const std::string& head);

    StationContacts& c_;
    Executors& executors_;
    ServerJobConversation& jobs_;
    std::vector<StartLateness> lateness_;
};

}  // namespace qvx
