// The reply follow-up: what the station does once a server reply has been decoded.
//
//  - The second dispatcher (DecodeMoreServerReplies) takes every reply code the first dispatcher
//    leaves over and runs the handler of its code, as the reply route table (reply_dispatcher.cpp)
//    names it for 22 codes; other codes are dropped. The replies of general interest (levels, audio count, server clock, disk space) go
//    on to ReplyDecoders::DecodeGeneralReply, or to ServerReports where the station acts on them
//    (the event editor's levels, the gang start, the digitizing pre-roll, remaining time and
//    storage counts).
//  - The status follow-ups run after every status reply 7B 20 has been stored in the channel's
//    ChannelState: the channel's views and level request (tag 0), the record sequences of a
//    manual recording (tags 3, 4) and of a crash recording (tags 9, 8). An automation
//    recording's status replies (and every other reply under a job's tag) are the automation's
//    job conversation's (automation/server_job_conversation.h), through routes of their own.
//  - The operation references a server hands back for a clip creation, a rename or a deletion
//    (D4 C2, D4 CA, D4 4F): kept per flow, the operation's status asked with C4 B3.
//  - Reverse play (72 2E) and the channel's formats and record aspect (D1 C2, D8 C0, DF CF).
//  - The clip information replies (DF C3, and D0 C3 under an attribute chain's tag): long IDs,
//    long descriptions and the attribute chains, in ClipInfoFollowUp (clip_info_follow_up.h).
//
// Every wait on a status flag belongs to its own flow (channel and tag), is bounded, and ends with
// a message and a log line naming the ID the flow is about (IdConversations' bounded waits).
//
// Views do not get painted from here where a state will do: the reverse-play lamp and the
// channel's record aspect are kept per channel and announced through the change callbacks.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>
#include <string_view>

#include "server_link/clip_info_follow_up.h"
#include "server_link/id_conversations.h"
#include "server_link/loop_playback.h"
#include "server_link/operation_status_waits.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"

namespace qvx {

// The second dispatcher's route of a reply payload (code first), as the reply route table gives
// it (FollowUpRoute, reply_dispatcher.h); None for a code outside the 22 or a payload shorter than
// the two code bytes.
FollowUpRoute RouteFollowUp(std::string_view payload);

// Settings the follow-up reads.
struct ReplyFollowUpSettings {
    TimecodeText crash_record_duration{"05:00:00;00"};   // SV_Crash_Record_Duration
    int add_id_kill_days = 0;                            // AddID_Kill_Days
    std::string add_id_last_kill_date;                   // the kill date last chosen
};

// Per-channel state of the follow-up.
struct FollowUpChannel {
    std::string AddIDCreatedRef, CrashRecordCreatedRef, DeleteIDRef;
    // The ID of the delete last queued on the channel under tag 7 (IdConversations::QueueDeletion),
    // as the operator knows it: what the server's refusal of a deletion there names.
    std::string DeleteIDName;
    // The channel's deletions the server has not reported done or refused: each by the ClipID8 its
    // delete carried, the reference the server gave its operation (empty until given) and the name
    // the operator knows the clip by. A delete queued while the server still works at an earlier
    // one is a second operation: each status answer is the deletion's whose reference it asks.
    struct Deletion {
        std::string id8, ref, name;
    };
    std::vector<Deletion> Deletions;
    bool ChannelRecordWide = false;   // the channel records 16:9
    bool ChannelNewIDWide = false;    // the clip about to be created is to be 16:9
    // The clip about to be created records in the aspect the channel is set to: no aspect was
    // chosen for it (the gang's set-up), so the record settings are not written back.
    bool ChannelNewIDKeepsAspect = false;
    bool ChannelLastEE = false;       // EE as the last tag-0 status showed it
    bool ReversePlayLit = false;
};

class ReplyFollowUp {
public:
    ReplyFollowUp(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                  platform::EventLoop& loop);

    // Takes the second dispatcher's place behind the reply decoders' entry (a handler put in front
    // of that entry stays in front) and the status follow-up entries. ReplyDecoders::Attach comes
    // first.
    void Attach();

    ReplyFollowUpSettings Settings;
    FollowUpChannel* Channel(int channel);
    // Whether the clip about to be created on the channel is to be 16:9: the record settings sent
    // before the recording follow it (a bad channel number does nothing).
    void SetNewIdWide(int channel, bool wide);
    // The clip about to be created on the channel takes no aspect of its own: the channel records
    // it as it is set, until a creation chooses one again (SetNewIdWide).
    void KeepNewIdAspect(int channel);
    // The aspect a creation wants its clip recorded in: 16:9 or 4:3, or the channel's as set.
    struct RecordAspect {
        bool wide = false;
        bool keep = false;
    };
    // The record settings a creation's input select draws under the creations' tag (3) are written
    // back in the aspect of the creation that asked them, by the ticket it took as it asked
    // (answer_tickets.h): an Add ID, gang set-up or digitizing row and an automation recording
    // asking on one channel each get their own answer, whichever asked last.
    //
    // A window's creation on the channel sends its input select now, its answer written back in
    // the aspect the window chose (SetNewIdWide, KeepNewIdAspect); the channel's creation keeps
    // the ticket, and its next ask ends the earlier one.
    void AskCreationRecordSettings(int channel);
    // A ticket for the input select about to be sent on the channel under tag 3, its answer
    // written back in `aspect`, for an asker that keeps its own (a recording job).
    [[nodiscard]] AnswerTicket RecordSettingsTicket(int channel, RecordAspect aspect);
    // A recording job's clip is to be 16:9 (wide) or 4:3: the channel's next clip, as read by the
    // views, without touching the aspect a window chose for its own creation.
    void SetJobNewIdWide(int channel, bool wide);
    // D0 C4 under tag 3, 6 or 9: no clip has the long ID a creation looked up, for the creation
    // whose lookup it answers (IdConversations::AwaitCreationLookup): the clip is created.
    void CreationNameFree(const ServerReplyContext& r);
    // The ID information window's rename, each step handed its answer by the rename's ticket
    // (IdConversations::AwaitRenameAnswer, DeliverRename): D0 C4 under tag 2, the new name is
    // free and the rename goes; D4 CA, its reference, whose status is asked; D4 B3, that status.
    void RenameNameFree(const ServerReplyContext& r);
    void RenameReferenced(const ServerReplyContext& r);
    void RenameStatus(const ServerReplyContext& r);
    // D4 C2 under tag 3, 6 or 9: the reference of the operation a creation's CF C2 started, for
    // the creation whose request it answers (IdConversations::AwaitCreationRequest): its status is
    // asked.
    void TakeCreationReference(const ServerReplyContext& r);
    // How long a record-settings answer is waited for: the link's resends of its request.
    static constexpr int64_t kRecordSettingsLimitMs = 4 * (1 + kChannelResends) * kClearToSendMs;
    // The reports of general interest: editor levels, gang start, digitizing pre-roll status,
    // remaining record time and storage counts (server_reports.h).
    ServerReports& Reports() { return reports_; }
    std::string SubClipCreatedRef, SpotInfoRenameRef;
    // The clip information replies (DF C3): long IDs, descriptions and the attribute chains.
    ClipInfoFollowUp& ClipInfo() { return clip_info_; }

    void DecodeMoreServerReplies(const ServerReplyContext& reply);
    void DecodeStatusFollowUp(const ServerReplyContext& reply);

    // Loop playback of the channels (timeLoop and the loop buttons' switch).
    LoopPlayback& Loop() { return loop_playback_; }

    // The first status question of a recording's step after its record cue-up or out point:
    // tag 3 (a manual recording's cue-up), 4 (its out point), 9 (a crash recording's cue-up) or
    // 8 (its out point). The step's bounded wait starts with it: a channel that never answers
    // ends the step at the limit as one that never shows the flag does.
    void AskRecordStatus(int channel, int tag);

private:
    void ReversePlay(const ServerReplyContext& r);
    void CreationReference(const ServerReplyContext& r);
    void RenameReference(const ServerReplyContext& r);
    void DeletionReference(const ServerReplyContext& r);
    void RecordSettings(const ServerReplyContext& r, bool counted);
    // The record settings of the answer written back in `aspect` where the channel records in the
    // other one (the answer's settings, only the aspect changed).
    void WriteBackRecordSettings(const ServerReplyContext& r, RecordAspect aspect);
    void OperationStatus(const ServerReplyContext& r);
    void NewId(const ServerReplyContext& r);
    // The Add ID and gang Add ID windows waiting on the channel's new ID stop their progress.
    void StopAddIdProgress(int channel, const ChannelConversation& cv);
    // The ID request steps of id_request_follow_up.cpp: the ID information window's rename
    // (tag 2) and the new sub clip's ID (tag 6).
    void SpotInfoRenameStatus(const ServerReplyContext& r, int status);
    void WriteSpotInfoAttributes(int channel, const ServerDomain& domain, const IdConversations::SpotInfoRenameRequest& rename,
                                 const std::string& id8);
    void SubClipNewId(const ServerReplyContext& r, const std::string& id);
    // Asks again 50 ms later for a pending operation's status; false (and the operator and the log
    // told) once the flow has waited longer than the bound.
    bool RepeatOperationStatus(int channel, int tag, const std::string& ref, const std::string& what,
                               std::function<void()> gave_up = {}, const std::string& subject = {});
    // The deletion of the channel a reply under tag 7 is about: the one whose reference its
    // request (C4 B3 + reference) carried, else the channel's last; nullptr when none is kept.
    FollowUpChannel::Deletion* DeletionAsked(FollowUpChannel& c, const ServerReplyContext& r);
    void ForgetDeletion(int channel, const std::string& ref);
    void StatusViews(int channel);
    // What a recording step's status wait names in its message and what it undoes when it runs
    // out (tags 3, 4, 9 and 8), the same for its first question and every one after.
    struct StatusStep {
        std::string what;
        std::function<void()> abandoned;
    };
    StatusStep RecordStatusStep(int channel, int tag);
    std::function<void()> CrashRecordGivenUp(int channel);
    // A pending operation's status asked (C4 B3 + its reference under the flow's tag), its wait
    // beginning with this first question; `what` and `gave_up` as for RepeatOperationStatus.
    void AskOperationStatus(int channel, int tag, const std::string& ref, const std::string& what,
                            std::function<void()> gave_up = {}, const std::string& subject = {});
    // What a creation's or deletion's operation wait (tags 3, 6, 7, 9) names and undoes when the
    // server never reports it done; the rename's (tag 2) is SpotInfoRenameWait's.
    StatusStep OperationStep(int channel, int tag);
    StatusStep SpotInfoRenameWait();
    // What every operation wait does when it runs out: the text shown and logged, then `gave_up`.
    std::function<void(const std::string&)> OperationEnding(std::function<void()> gave_up);
    // The record steps of a status reply; complete says whether the reply held all its status
    // bytes (a cut one is asked again wherever a flag is waited for).
    void ManualCueUp(int channel, bool complete);
    // A manual recording that will not come: the notice of the Add ID window or the gang ID dialog
    // that started it ends (the window stays). Told after a box: only while the channel's creation
    // is still the one `asked` describes, never one begun while the box was open.
    void EndAddIdNotice(int channel, const IdConversations::CreationAsked& asked);
    // The new ID of a manual recording as the operator typed it, whatever the domain's ID form.
    std::string ManualRecordId(int channel) const;
    std::string CrashRecordId(int channel) const;
    std::string IdOnServer(int channel, const std::string ChannelConversation::*long_name,
                           const std::string ChannelConversation::*id8) const;
    void ManualOutPoint(int channel, bool complete);
    void CrashCueUp(int channel, bool complete);
    void CrashRecord(int channel, bool complete);
    void WriteManualAttributes(int channel);
    void Send(int channel, std::string_view block, int tag);
    std::string Label(int channel) const;
    std::string UserText() const;
    std::string TodayPlusDays(int days) const;
    std::string CrashKillDate() const;
    VideoStandard Standard() const;

    ServerLink& link_;
    platform::EventLoop& loop_;
    ReplyDecoders& decoders_;
    IdConversations& conv_;
    std::array<FollowUpChannel, kChannelCount> channels_;
    // Per channel, the aspect the windows chose for their creation, and the ticket of its record
    // settings asked.
    std::array<RecordAspect, kChannelCount> creation_aspect_{};
    std::array<AnswerTicket, kChannelCount> creation_settings_;
    // Per channel, the recording's creation a server operation (CF C2 under tag 3) is making, as
    // it stood when the server gave the operation's reference: its status and its new ID go on
    // only while the channel still waits on that creation.
    std::array<std::optional<IdConversations::CreationAsked>, kChannelCount> operation_creation_{};
    bool OperationCreationLeft(int channel) const;
    // Whether a reply about a creation's operation under tag 3, 6 or 9 answers the operation the
    // channel (or the sub-clip variables) now waits on: the C4 B3 / C4 B4 of its reference (the
    // reference itself comes by the CF C2's ticket, IdConversations::AwaitCreationRequest). A
    // creation given up at its limit leaves its request on the wire; its answers are logged and
    // go no further.
    bool AnswersCreation(const ServerReplyContext& r, const std::string& ref);
    OperationStatusWaits operation_waits_{loop_, kStatusWaitLimitMs};
    LoopPlayback loop_playback_{link_, decoders_, loop_};
    ClipInfoFollowUp clip_info_;
    ServerReports reports_{link_, decoders_, conv_, loop_};
};

}  // namespace qvx
