// ServerJob: the working record of one running server action of the automation scheduler (record,
// play, transport command on a server channel), and ServerJobs, the table the server executor and
// the job conversation (server_job_conversation.h) share. The executor fills a job at the first
// tick of its action timer element; the conversation finds it again from the request tag of every
// answer.
//
// Request tags of jobs: the job's first requests carry tag index + 10 (11..110) and the second
// clip information request of an exact record index + 110 (111..210). The two ranges meet only
// while the index stays within 1..100: job 101 would ask with tag 111, which the reply side reads
// as the second request of job 1. The table therefore never holds a job above 100; the scheduler
// is refused such a job (and must wait for a free element) rather than have its answers steer
// another job.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/timecode.h"

namespace qvx {

inline constexpr int kMaxServerJob = 100;
// The numbered IDs an automation side tries when its server reports each one in use.
inline constexpr int kIncrementLimit = 99;

// ServerJob.Command values.
namespace job_command {
inline constexpr int kNone = 1;
inline constexpr int kRecord = 2;
inline constexpr int kLoopRecord = 3;
inline constexpr int kExactRecord = 4;
inline constexpr int kPlay = 5;
inline constexpr int kExactPlay = 6;
inline constexpr int kStop = 7;
inline constexpr int kPause = 8;
inline constexpr int kRewind = 9;
inline constexpr int kFastForward = 10;
}  // namespace job_command

struct ServerJob {
    int Channel = 0;                 // main channel 1..96
    int ProtectChannel = 0;          // protect channel, 0 none
    int Command = job_command::kNone;
    std::string MainID;              // ClipID8 (NUL-padded) or, on long-ID domains, trimmed text
    std::string ProtectID;
    std::string MainLongID;          // up to 32 characters, for extended-ID commands and the log
    std::string ProtectLongID;
    // The slot's start time and duration as values: the scheduler's action reads them from the
    // event once, and they go back to text only in the job's log lines.
    Timecode StartTime;
    Timecode Duration;
    std::string Description;
    std::string Agency;
    std::string ClipType;
    int KillDays = 0;
    bool MainIncrement = false;      // take a numbered ID
    bool ProtectIncrement = false;
    int MainIncrementCount = 0;
    int ProtectIncrementCount = 0;
    std::array<double, 17> AudioLevels{};   // 1..16
    int Aspect = 1;                  // 1 = 4:3, 2 = 16:9
    int TimecodeType = 0;            // below 1 none, 1 preset, else a time-code mode
    Timecode PresetTimecode;         // the preset in point (TimecodeType 1)
    // The server's references to the clip creations of the job's two sides, kept for the status
    // requests that follow them (emptied when the job starts).
    std::string MainCreatedRef;
    std::string ProtectCreatedRef;
    // The watch on the command a transport action sent to its channel (0 none): the action ends
    // once the server answered it, and reports it when the channel gave it up.
    int CommandTicket = 0;
    // An exact record's closing blocks (the second clip information request, the end time code)
    // go to each side that recorded at the check: a side that failed it does not cost the other
    // its head trim and its end. Set at the check.
    bool MainCloses = false;
    bool ProtectCloses = false;
    // What a running action works on, taken at its first tick and kept to its end: the channel,
    // its protect partner (0 none), whether the partner takes part, and the command. An edit of
    // the event stored while the action runs reaches its next run, never the channels of this one
    // (the replies of the old channel would set up the recording on the new one, and its check
    // and closing blocks would go there).
    int RunChannel = 0;
    int RunPartner = 0;
    bool RunWithPartner = false;
};

// The first-range request tag of job `index` (1..100): index + 10.
inline int JobRequestTag(int index) { return index + 10; }
// The second clip information request of an exact record: index + 110.
inline int JobSecondRequestTag(int index) { return index + 110; }
// The job a reply belongs to: tag - 10 for tags 10..110, tag - 110 above; 0 for none.
inline int ServerJobOfTag(int tag) {
    if (tag >= 10 && tag <= 110) return tag - 10;
    if (tag > 110 && tag <= 255) return tag - 110;
    return 0;
}

class ServerJobs {
public:
    ServerJobs() : jobs_(1) {}

    // Grows the table, keeping its jobs, so that `index` exists. False (and nothing changes) for
    // an index outside 1..100: its request tags would collide with another job's.
    bool Ensure(int index) {
        if (index < 1 || index > kMaxServerJob) return false;
        if (static_cast<size_t>(index) >= jobs_.size()) jobs_.resize(static_cast<size_t>(index) + 1);
        return true;
    }
    // The job, or nullptr when the table does not hold it (element 0 is never a job).
    ServerJob* Job(int index) {
        return index >= 1 && static_cast<size_t>(index) < jobs_.size() ? &jobs_[index] : nullptr;
    }
    // Start-up: one element again.
    void Clear() { jobs_.assign(1, ServerJob{}); }
    int Count() const { return static_cast<int>(jobs_.size()) - 1; }

private:
    std::vector<ServerJob> jobs_;
};

}  // namespace qvx
