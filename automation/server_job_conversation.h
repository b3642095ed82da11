// The record and play conversation of the automation's server jobs: one object that holds the jobs
// (ServerJobs), takes every server reply that comes back under a job's request tag and carries the
// job on from it, as far as the recording or the play.
//
// The server executor (server_executor.h) fills a job on the first tick of its action timer
// element and sends the job's first request under the element's tag (n + 10; the second look of an
// exact record n + 110). The replies then find the job here by their tag; each has its own route in
// the link's reply route table (reply_dispatcher.cpp), which this object takes on Attach:
//
//   7B 20  tags 11..110   the cue-up shows: the out point, then the status again under n + 110
//   7B 20  tags 111..     the out point shows: attributes, (exact start,) record, audio levels
//   DF 5F  tags 10..      the clip under the job's ID: replace it, or number the ID (a parent, a
//                         block cut short); the second look trims an exact record's head
//   D0 00  tags 11..110   the ID is free: record cue-up
//   D2 84  tags 11..110   the existing clip's status: replace it, or number the ID (protected)
//   81 18  tags 11..110   a play's clip exists: load (and play)
//   D8 C4  tags 11..110   the ClipID8 of a long ID: prepare the recording, or load and play
//   D0 C4  tags 11..110   no clip has the long ID: create it (recordings only)
//   D4 C2  tags 11..110   the creation's reference: its status asked
//   D4 B3  tags 11..110   the creation's status: asked again, the new ID asked, or a numbered ID
//   D8 B4  tags 11..110   the new clip's ID: record cue-up
//
// Each side's request takes the ticket of the side's step as it is sent (AwaitSideStep; a long-ID
// lookup, AwaitSideLookup), so an answer carries the job on only while the side still waits for it:
// an earlier event's answer on the same executor, or one that comes after the job stopped, reaches
// nobody.
//
// The server link keeps the wire (the datagrams, the tags and their routes); the windows' own ID
// conversations stay in IdConversations, whose record cue-up and bounded status waits the jobs use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "automation/server_job.h"
#include "core/timecode.h"
#include "server_link/answer_tickets.h"
#include "server_link/operation_status_waits.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_datagram.h"

namespace platform {
class EventLoop;
}

namespace qvx {

class ServerLink;
class ReplyDecoders;
class IdConversations;
struct ServerDomain;

class ServerJobConversation {
public:
    ServerJobConversation(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                          platform::EventLoop& loop);
    // Gives the job routes back (their replies are dropped from then on).
    ~ServerJobConversation();
    ServerJobConversation(const ServerJobConversation&) = delete;
    ServerJobConversation& operator=(const ServerJobConversation&) = delete;

    // Takes the job routes of the reply route table.
    void Attach();

    ServerJobs& Jobs() { return jobs_; }
    // The job `index` has stopped (its action ended, whatever its step): what it still waits for
    // under a shared tag ends with it (its record settings), so their answers reach nobody. The
    // conversation's end stops every job.
    void StopJob(int index);
    // The side of job `index` on `channel` asks the ClipID8 of `long_id` (CF C4 under the job's
    // tag, about to be sent): the answer (D8 C4, or D0 C4 for none) carries the job on only while
    // this is the side's last ask and the job runs. A later event that takes the job and asks its
    // own, the job's stop and the wait's limit (kSideLookupLimitMs) end the ask, and its answer,
    // when it comes, is dropped with a line in the activity log.
    void AwaitSideLookup(int index, int channel, const std::string& long_id);
    static constexpr int64_t kSideLookupLimitMs = kStatusWaitLimitMs;
    // A step of a job's side about to be sent on `channel` under the job's tag `tag` (n + 10, or
    // n + 110 for an exact record's second look) as `block`: the clip information or existence of
    // the side's 8-byte ID (C8 4A, A8 18), the existing clip's status (C8 84), the creation of its
    // long ID (CF C2), the creation's status and new ID (C4 B3, C4 B4 + its reference). Its answer
    // carries the job on only while this is the side's last step under the tag and the job runs:
    // a later event that takes the job and asks its own, the job's stop and the wait's limit
    // (kSideStepLimitMs) end it, and its answer, when it comes, is dropped with a line in the
    // activity log.
    void AwaitSideStep(int tag, int channel, std::string_view block);
    static constexpr int64_t kSideStepLimitMs = kStatusWaitLimitMs;

    // --- The replies, one per route -----------------------------------------------------------------
    void DecodeOutPointStatus(const ServerReplyContext& reply);       // 7B 20, tags 11..110
    void DecodeRecordStartStatus(const ServerReplyContext& reply);    // 7B 20, tags above 110
    void DecodeClipInformationReply(const ServerReplyContext& reply); // DF 5F, tags 10 and above
    void DecodeIdNotFoundReply(const ServerReplyContext& reply);      // D0 00
    void DecodeIdStatusReply(const ServerReplyContext& reply);        // D2 84
    void DecodeIdExistenceReply(const ServerReplyContext& reply);     // 81 18
    void DecodeLongIdLookupReply(const ServerReplyContext& reply);    // D8 C4
    void DecodeLongIdNotFoundReply(const ServerReplyContext& reply);  // D0 C4
    void DecodeCreationReference(const ServerReplyContext& reply);    // D4 C2
    void DecodeOperationStatus(const ServerReplyContext& reply);      // D4 B3
    void DecodeNewId(const ServerReplyContext& reply);                // D8 B4

private:
    // The side of a job a reply's channel takes.
    struct JobSide {
        int channel;
        std::string* id;
        std::string* long_id;
        bool* increment;
        int* increment_count;
        bool protect;
    };
    static JobSide SideOf(ServerJob& job, int reply_channel);
    // A step's answer under a job's tag to the side whose step it answers, by the step's ticket:
    // true when it is taken there or dropped (its step has ended, or its seat has gone while the
    // side waits for its own); false where the side holds no step (a request sent outside
    // AwaitSideStep), which is the job's as it stands.
    bool DeliverSideStep(const ServerReplyContext& r);
    void SideStepAnswered(const ServerReplyContext& r);
    // The steps' answers themselves.
    void SideClipInformation(const ServerReplyContext& r);
    void SideIdNotFound(const ServerReplyContext& r);
    void SideIdStatus(const ServerReplyContext& r);
    void SideIdExistence(const ServerReplyContext& r);
    void SideCreationReference(const ServerReplyContext& r);
    void SideOperationStatus(const ServerReplyContext& r);
    void SideNewId(const ServerReplyContext& r);
    // A lookup's answer under a job's tag to the side whose ask it answers, by the ask's ticket:
    // true when it is taken there or dropped (its ask has ended, or its seat has gone while the
    // side waits for its own); false where the side holds no ask (a lookup sent outside
    // AwaitSideLookup), which is the job's as it stands.
    bool DeliverSideLookup(const ServerReplyContext& r);
    // The answers themselves, for the side of `job` the reply's channel takes.
    void SideLongIdFound(const ServerReplyContext& r, ServerJob& job);
    void SideLongIdNotFound(const ServerReplyContext& r, ServerJob& job);
    void LogLateAnswer(const std::string& answered_id);
    // The job of a first-range tag (11..110), or nullptr.
    ServerJob* JobOfFirstTag(int tag);

    // An existing clip under the side's ID is kept: the side asks for its next numbered ID.
    void RequestIncrementedId(const ServerReplyContext& r, ServerJob& job, JobSide side);
    // The side's server says the ID is in use: the side numbers its ID, at most kIncrementLimit times.
    void RequestIncrementedIdInUse(const ServerReplyContext& r, ServerJob& job);
    // Asks again 50 ms later for the creation's status; false (and the operator and the log told)
    // once the job's side has waited longer than the bound.
    bool RepeatOperationStatus(int channel, int tag, const std::string& ref, const std::string& what);
    // What the job's operation wait does when it runs out: the text shown and logged.
    std::function<void(const std::string&)> OperationEnding();
    // The first status question after the job's record cue-up on a side: its bounded wait starts
    // with it, so a side whose server never answers is given up at the limit with the message.
    void AskCueUpStatus(int channel, int tag, const std::string& long_id);
    void SendAudioLevels(int channel, const ServerJob& job, int tag);

    void Send(int channel, std::string_view block, int tag);
    // C8 B1 00 00 00 02 00 00 00 02 with tag 0 when the channel's domain is a Unicode one.
    void SendUnicodeBlock(int channel);
    const ServerDomain* DomainOf(int channel) const;
    // The job's ID as the operator reads it in a box: its extended ID where the channel's domain
    // keeps long IDs, else its ClipID8 (the server's code-page bytes and their NUL padding) as the
    // letters they stand for.
    std::string ShownJobId(int channel, const std::string& long_id) const;
    std::string Label(int channel) const;
    std::string UserText() const;
    std::string TodayPlusDays(int days) const;
    VideoStandard Standard() const;
    static bool ValidChannel(int channel) { return channel >= 0 && channel <= kMaxChannel; }

    ServerLink& link_;
    ReplyDecoders& decoders_;
    IdConversations& conv_;
    platform::EventLoop& loop_;
    ServerJobs jobs_;
    // Per channel: the record start ran for this tag already, so a repeated status reply does not
    // start the recording again.
    std::array<int, kChannelCount> record_started_tag_{};
    OperationStatusWaits operation_waits_{loop_, kStatusWaitLimitMs};
    // The sides' lookups waiting for their answer: by job and channel, the ticket of the side's
    // last ask.
    std::map<std::pair<int, int>, AnswerTicket> side_lookups_;
    // The sides' steps waiting for their answer: by tag and channel, the ticket of the side's last
    // step under the tag.
    std::map<std::pair<int, int>, AnswerTicket> side_steps_;
    bool attached_ = false;
};

}  // namespace qvx
