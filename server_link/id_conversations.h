// The ID conversations: the server replies that carry the station's longer exchanges about clips
// and their IDs, each one step of a conversation named by the request tag it came back with. Three
// conversations share the replies, and the ID route table (kIdRoutes, id_conversations.cpp) says
// which one takes each reply code under each tag:
//
//   list load        ListLoadConversation (list_load_conversation.h): D8 4C, D0 4C, D8 4D, D0 4D,
//                    DF 4C, DF 4D, D1 C3, DF B1, and the listed clip's DF 5F, D0 00, D2 84, D0 84
//                    (tag 1)
//   ID information   IdInformationConversation (id_information_conversation.h): DF 5F and D2 84
//                    under tag 2, the rename's checks D2 84 (tag 8) and D8 C4 (tag 2)
//   creation         IdCreationConversation (id_creation_conversation.h): new IDs, loads, sub
//                    clips, deletion, crash records and the loaded clip's status: DF 5F, D0 00,
//                    D2 84, 81 18, D8 C4 under their other tags
//
// D0 84 (the status of an ID the server does not know) is accepted and changes nothing, but under
// tag 1, where the list load goes on with its next ID.
//
// The windows that start these conversations (ID information, Add ID, gang Add ID, Load ID,
// sub-clip, segmenting, the SpotBase view's delete key, the crash-record key) fill the shared
// variables held here and send the first request; the replies then carry the conversation on,
// asking the next question with the tag of the reply they handle. What the conversations ask of
// other subsystems are the roles of id_conversation_roles.h. The automation's jobs have a
// conversation of their own (automation/server_job_conversation.h), which uses the record cue-up
// and the bounded status waits held here.
//
// IdConversations sits beside ReplyDecoders (ClipInfo slots, clip information decoding, attribute
// writer, numbered IDs), owns the three conversations and plugs the table's routes into the link's
// dispatcher.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/timecode.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/id_conversation_part.h"
#include "server_link/id_conversation_roles.h"
#include "server_link/id_information.h"
#include "server_link/operation_status_waits.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_link.h"
#include "server_link/sub_clip_road.h"
#include "server_link/unicode_folding.h"

namespace qvx {

// The clip record a list channel assembles during a domain's list load: what the list and status
// replies learn of it, and the clip information block the clip store reads the rest from.
struct PendingIdRecord {
    std::string ID;             // ClipID8, wire bytes
    std::string ExtID;          // long ID (display text)
    int ExtIDLength = 0;
    std::string FamilyID;       // ClipID8 of the parent clip
    bool OwnParent = false;     // the clip is its own parent
    std::string ExtFamilyID;    // long ID of the parent clip
    double IDTypeFlags = 0;     // the ID status word
    std::string InfoBlock;      // the clip information block as the server sent it
};

// One ID of a domain's clip list as a list reply carries it, and one entry of the clip store's
// added-ID and removed-ID queues (a default entry is a free one).
struct VozavIvavListEntry {
    bool InUse = false;
    std::string ID;             // ClipID8, wire bytes
    int ExtIDLength = 0;
    std::string ExtID;          // empty for removed IDs and 8-character lists
};

// The per-channel variables of the conversations.
struct ChannelConversation {
    // The preparation of a manual recording (Add ID window, gang Add ID window, digitizing row).
    std::string AddIDNewID;                  // ClipID8 (the server's, on long-ID domains)
    std::string AddIDNewID32;                // long ID, right-trimmed, at most 32 characters
    TimecodeText AddIDDuration{kEmptyTimecode};
    int AddIDTimecodeMode = 0;               // 0 Disabled, 1 Preset, 2 Time Of Day, 3 VITC 1, 4 VITC 2, 5 LTC
    TimecodeText AddIDPresetTimecode{kEmptyTimecode};
    std::string AddIDStartTimecode;
    std::string AddIDKillDate;
    std::string AddIDDescription, AddIDAgency, AddIDType, AddIDDepartment, AddIDTitle;
    std::array<std::string, 5> AddIDUserFields;   // 1..4
    bool AddIDOpenEndedRecord = false;
    bool AddIDLoopRecord = false;
    bool AddIDByAddIDWindow = false;
    bool AddIDByGangAdd = false;
    bool AddIDAspect169 = false;
    // The answer flags of an ID creation that the digitizing engine waits for.
    bool ChannelIdReplyReceived = false;
    bool ChannelIdAccepted = false;
    // Loading an ID.
    std::string LoadIDRequestedID;
    // The name the operator knows the clip by, when the load asks for another form of its ID
    // (the 8-byte ID of a long-ID clip): the refusal names both.
    std::string LoadIDAskedName;
    uint32_t LoadAnswerCount = 0;            // loads answered so far (a waiting window compares)
    uint32_t LoadAskCount = 0;               // loads asked so far (a window that asked the operator compares)
    bool ChannelPrepareAcknowledged = false;
    // Crash recording.
    std::string ChannelNextRecordID;
    std::string CrashRecordName;
    // Whether the clip loaded on the channel is protected on its server.
    bool ChannelClipProtected = false;
    // The list load.
    PendingIdRecord PendingIdRecords;
    long ListedIdCount = 0;
};

// Settings the conversations read, as the station loads them.
struct IdConversationSettings {
    bool eight_byte_mode_only = false;          // 8_Byte_Mode_Only (SpotBase_Settings)
    bool preset_drop_frame = true;              // Preset_Drop_Frame
    std::string sv_crash_record_prefix = "Crash-";   // SV_Crash_Record_Prefix
    std::string sv_crash_record_append;         // SV_Crash_Record_Append
    bool crash_record_prefix = false;           // Crash_Record_Prefix: the label and "_" first
    bool crash_day_prefix = false;              // Crash_Day_Prefix: the day of the month first
};

// Told when the server has answered a load the operator asked for (request tag 5: a clip dropped
// on a channel panel or on the QC view, the Load ID window), with the ID the load carries: the load itself is now
// queued on the channel (40 41, then 28 31 + the ID), or the clip will not be loaded (the server
// does not have it, or the channel cannot play its video format). A clip dropped on a panel's or
// the QC view's play button is played only then: a play sent earlier reaches the server before the load, which
// stops it.
class LoadAnswers {
public:
    virtual void LoadAnswered(int channel, const std::string& id) = 0;
    // A load asked by the clip's long ID (CF C4) has been named by the server's lookup: it goes on
    // by the clip's ClipID8, and its answer is told with that ID.
    virtual void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) = 0;
    // The answer to the load of id has come, told before any box it opens (a waiting window stops
    // counting its time); LoadAnswered follows once the box is closed.
    virtual void LoadWaitEnded(int /*channel*/, const std::string& /*id*/) {}

protected:
    ~LoadAnswers() = default;
};

// The splash progress bar of one domain's list load.
struct ListProgressBar {
    int Maximum = 0;
    int Value = 0;
};

class ReplyFollowUp;
class ListLoadConversation;
class IdInformationConversation;
class IdCreationConversation;

class IdConversations {
public:
    IdConversations(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop);
    ~IdConversations();
    IdConversations(const IdConversations&) = delete;
    IdConversations& operator=(const IdConversations&) = delete;

    // Plugs the routes of the list, ID-size, version, clip information, ID-not-found, ID status,
    // existence and long-ID lookup replies into the link's dispatcher; each reply goes on to the
    // conversation the ID route table names for its code and tag.
    void Attach();

    // Who hears of the answers to the operator's loads: every listener added and not yet removed
    // (the channel panels, the QC view), each once, in the order they were added.
    void AddLoadAnswers(LoadAnswers& listener);
    void RemoveLoadAnswers(LoadAnswers& listener);
    // The server answered the load of id asked on a channel (AnsweredLoadId).
    void TellLoadAnswered(int channel, const std::string& id);
    // The long-ID lookup of a load named the clip's ClipID8, by which the load goes on.
    void TellLoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8);
    // The server does not know the ID of that load, or the channel cannot play the clip's video
    // format: the answer ends every wait for it before the operator is warned, so that nothing
    // goes on waiting (and warns again) while the box is open; the listener hears of the answer
    // once the box is closed.
    void TellLoadRefused(int channel, const std::string& id, const std::string& warning);
    // The ID that the request a load's reply answers carried after its command (kIdExistence or
    // kClipInformation: the ClipID8; kLongIdLookup: the long ID as display text). A second load
    // asked on the channel before the first is answered has put its own ID in LoadIDRequestedID
    // meanwhile: the first answer still names, checks and loads the first clip. A reply handed
    // over without its request (or with another command's) gives the channel's LoadIDRequestedID.
    std::string AnsweredLoadId(const ServerReplyContext& r, std::string_view command) const;
    // A creation's long-ID lookup about to be sent on the channel as `block` (CF C4 under tag 3
    // for an Add ID, gang member or digitizing row, 6 for a sub clip, 9 for a crash record's
    // name): its answer (D8 C4 the name taken, D0 C4 free) carries the creation on by its ticket,
    // only while this is its asker's last lookup (the channel's creation, the station's sub clip,
    // the channel's crash record) and within kCreationLookupLimitMs. The asker's next lookup ends
    // it; its answer, when it comes, is left alone with a line in the activity log.
    void AwaitCreationLookup(int channel, int tag, std::string_view block);
    // A server answers a lookup at once; the bound of the link's own waits is ample.
    static constexpr int64_t kCreationLookupLimitMs = kStatusWaitLimitMs;
    // Such an answer to its asker by the lookup's ticket: true when taken or dropped there (an
    // ended lookup's, or one whose seat has gone while its asker waits for its own on the
    // answer's channel and tag); false where its asker waits for no lookup there (one sent
    // outside AwaitCreationLookup), which the creation as it stands takes.
    bool DeliverCreationLookup(const ServerReplyContext& r);
    // A sub clip's check of its ClipID8 about to be sent on the channel as `block` under tag 6:
    // C8 4A, whether the ID is taken (DF 5F) or free (D0 00), or C8 84, its protection once the
    // operator agreed to replace it (D2 84). Its answer carries the sub clip on by its ticket, only
    // while this is the station's last sub-clip check and within kSubClipCheckLimitMs; the next
    // check and a sub clip taking the variables (SetSubClip) end it, and its answer, when it comes,
    // is left alone with a line in the activity log. Other blocks take no ticket.
    void AwaitSubClipCheck(int channel, std::string_view block);
    static constexpr int64_t kSubClipCheckLimitMs = SubClipRoad::kAnswerLimitMs;
    // Such an answer to the sub clip by the check's ticket: true when taken or dropped there;
    // false where the sub clip waits for no check on the answer's channel (one sent outside
    // AwaitSubClipCheck), which the sub clip as it stands takes.
    bool DeliverSubClipCheck(const ServerReplyContext& r);
    // A creation's request under a long ID (CF C2 under tag 3, 6 or 9) about to be sent on the
    // channel as `block`: the reference of the operation it starts carries the creation on by
    // its ticket, only while this is its asker's last request and within kCreationRequestLimitMs.
    // The asker's next request or lookup (a sub clip: the variables taken, SetSubClip) ends it;
    // the reference, when it comes, is left alone with a line in the activity log.
    void AwaitCreationRequest(int channel, int tag, std::string_view block);
    static constexpr int64_t kCreationRequestLimitMs = kStatusWaitLimitMs;
    // Such a reference to its asker by the request's ticket: true when taken or dropped there;
    // false where its asker waits for no request on the answer's channel and tag (one sent
    // outside AwaitCreationRequest), which the creation as it stands takes.
    bool DeliverCreationRequest(const ServerReplyContext& r);
    // The status follow-ups and the second dispatcher that carry these conversations on; the
    // station attaches them (FollowUp().Attach()) once the conversations are attached.
    ReplyFollowUp& FollowUp();
    IdConversationSettings Settings;

    // --- Shared variables ---------------------------------------------------------------------
    // A channel's conversation variables, to read (nullptr outside 0..96). Only the conversations
    // write them (IdConversationRecords, id_conversation_records.h); a window hands its values in
    // by a named request below, taken at the conversation's start and read at its end.
    const ChannelConversation* Channel(int channel) const;
    // A channel's preparation of a manual recording (its AddID variables) as one value: a window
    // takes it as it stands, sets what it sets and hands it back in one call, so that what it
    // leaves alone stays as it was. await_answer clears the answer flags of the creation
    // (ChannelIdReplyReceived, ChannelIdAccepted) for the answer to come. A channel outside
    // 0..96 gives the default value and takes nothing.
    struct AddIdVariables {
        std::string new_id, new_id32;
        TimecodeText duration{kEmptyTimecode};
        int timecode_mode = 0;
        TimecodeText preset_timecode{kEmptyTimecode};
        std::string start_timecode, kill_date, description, agency, type, department, title;
        std::array<std::string, 5> user_fields;   // 1..4
        bool open_ended = false, loop = false, by_add_id_window = false, by_gang_add = false, aspect169 = false;
        bool await_answer = false;
    };
    AddIdVariables AddId(int channel) const;
    // The ID a load on the channel asks the server for (its LoadIDRequestedID), which the load's
    // answers carry on; a channel outside 0..96 takes nothing.
    void AskLoad(int channel, const std::string& id, const std::string& known_as = "");
    // How many loads of id asked on the channel (AskLoad) within the last kLoadAnswerLimitMs have
    // not been answered yet, the one just asked included. A window that waits for the answer to
    // its own load lets the answers to the earlier ones pass: they name the same clip on the same
    // channel. A load whose answer never came is forgotten after that time.
    int LoadsUnanswered(int channel, const std::string& id) const;
    static constexpr int64_t kLoadAnswerLimitMs = 4 * (1 + kChannelResends) * kClearToSendMs;
    // The form of the ID a load asked the server for: its ClipID8 (the server's Windows-1252
    // bytes) or the long ID looked up (display text).
    enum class LoadAskedBy { Id8, LongId };
    // "ID does not exist ..." as the operator reads it: the ID asked for, and the name the
    // operator knows the clip by where that differs (known while the ID is still the channel's
    // LoadIDRequestedID).
    static std::string LoadRefusalText(const ChannelConversation& c, const std::string& id, LoadAskedBy asked_by,
                                       const std::string& not_there);
    void SetAddId(int channel, const AddIdVariables& v);
    // A creation handed over with await_answer on the channel that has not been answered (its
    // ChannelIdReplyReceived), has not finished (EndCreation) and has not run past
    // kCreationAnswerLimitMs: its answers still read the channel's AddID variables, so no window,
    // row or dialog prepares another on the channel until it is over.
    static constexpr int64_t kCreationAnswerLimitMs = 60000;
    bool CreationUnderWay(int channel) const;
    // The ID of the creation under way on the channel as the operator knows it (the long ID on a
    // domain of long IDs, else the 8-byte ID as shown): a recording job's while its record
    // settings are awaited, else the channel's AddID variables'.
    std::string RunningCreationId(int channel, bool long_ids) const;
    // A recording job sends its input select under the creations' tag (3), as the windows do,
    // right after this call: the record settings the server answers to it are written back in the
    // aspect of the job's clip (`wide`), by the ticket taken here for that request
    // (ReplyFollowUp::RecordSettingsTicket), whatever a window's creation asked on the channel
    // before it. Until that answer comes (or the link's resends of the request are over, or the
    // job stops) the channel's creation is the job's: a window that would prepare another waits
    // (CreationUnderWay). `id` is the job's ID as the operator knows it; `job` the number of the
    // job that asks (0: none), whose stop ends its waits (EndJobRecordSettings).
    void AwaitJobRecordSettings(int channel, bool wide, const std::string& id, int job = 0);
    // The job (its number as given to AwaitJobRecordSettings, not 0) has stopped: its waits for
    // record settings end now, on every channel, and their answers, when they come, are swallowed
    // as those of any ended ask; a wait a later job took on the channel is left alone.
    void EndJobRecordSettings(int job);
    static constexpr int64_t kJobRecordSettingsLimitMs = 4 * (1 + kChannelResends) * kClearToSendMs;
    // The creation on the channel has written its last step.
    void EndCreation(int channel);
    // The creation asked on the channel is over without an acceptance (ChannelIdReplyReceived
    // set, ChannelIdAccepted cleared): nothing waits for its answer any more.
    void EndIdWait(int channel);
    // The creation on a channel as it stands when its answer is shown to the operator. The box
    // lets other events run: the one that handed the creation over may give it up meanwhile (a
    // digitize row's answer limit) and the channel go on to another ID.
    struct CreationAsked {
        std::string id, id32;
        std::optional<int64_t> started;
        bool waiting = false;
    };
    CreationAsked AskedCreation(int channel) const;
    // The channel's creation is still the one `asked` describes (answered or not).
    bool SameCreation(int channel, const CreationAsked& asked) const;
    // The channel still waits on the creation `asked` describes: no answer, give-up or other ID
    // since.
    bool StillAsked(int channel, const CreationAsked& asked) const;
    // The creation `asked` describes is over without an acceptance, as EndIdWait, unless the
    // channel has gone on since: a later creation's wait is never ended by another's answer.
    void RefuseAskedCreation(int channel, const CreationAsked& asked);
    // The recording's status answers under tags 3 and 4 (cued, out point set) belong to the
    // creation whose record cue-up was sent last on the channel: false once the channel has gone
    // on to another creation (a digitizing row given up at its limit, the next row asked) or that
    // creation has ended, so a late "cued" never carries the next one's values to the server.
    bool CuedCreationCurrent(int channel) const;
    // A digitizing preparation of `id` on the channel (its ClipID8, or its long ID as cut for the
    // wire) about to send `request` under tag 8: the existence check (81 18) or the long-ID lookup
    // (CF C4) of the row's ID. The channel's load asks for the ID (AskLoad) and its
    // acknowledgement (ChannelPrepareAcknowledged) is awaited afresh. The answer to that request
    // loads the clip and acknowledges the preparation only through the ticket returned, which the
    // asking run keeps: its next row's preparation, its stop, its close or limit_ms end it, and an
    // answer to an ended preparation (a row given up) loads nothing and acknowledges nothing.
    [[nodiscard]] AnswerTicket AskPrepareLoad(int channel, const std::string& id, std::string_view request,
                                              int64_t limit_ms);
    ListProgressBar* ListProgress(int domain);
    // The crash recording asked on a channel (the crash-record key): the ID its search for a free
    // one starts from (ChannelNextRecordID) and the name it is created under (CrashRecordName);
    // the answers go on from there. One crash recording a channel at a time, whichever panel
    // asks: false, and nothing kept, while the channel's last one has not started recording
    // (EndCrashRecord) and has not run past kCrashRecordAnswerLimitMs (its two status waits and
    // the search; one that has not started by then never will). A channel outside 0..96 takes
    // nothing (false).
    static constexpr int64_t kCrashRecordAnswerLimitMs = 3 * kStatusWaitLimitMs;
    bool AskCrashRecord(int channel, const std::string& first_id, const std::string& name);
    bool CrashRecordUnderWay(int channel) const;
    // The crash recording on the channel has started: its answers read nothing more.
    void EndCrashRecord(int channel);
    // When the channel's crash record under way was asked (nullopt: none), and its end by a step
    // given up: true when that crash record is still the channel's and was ended.
    std::optional<int64_t> CrashRecordStarted(int channel) const;
    bool EndCrashRecordStartedAt(int channel, std::optional<int64_t> started);
    // The long ID of the listed clip's parent, as the list load's attribute answer names it: the
    // clip record the channel assembles keeps it (PendingIdRecords.ExtFamilyID).
    void TakeListedFamilyLongId(int channel, const std::string& ext_family_id);
    // The ID information window.
    // The clip an opener asks the window to show (the SpotBase view's double click, a channel's
    // Info entry or key, the QC menu's): the channel its server is asked through, its ClipID8 and
    // its long ID. It is one value handed over in one call, so no opener leaves half of another's
    // clip behind; the window takes it as it loads (TakeSpotInfo), and the rename's end renames it.
    struct SpotInfoRequest {
        int channel = 0;
        std::string id8, id32;
        // The clip loaded on a channel, as the channel's record names it.
        static SpotInfoRequest LoadedOn(int channel, const ChannelLinkRecord& record);
    };
    void AskSpotInfo(const SpotInfoRequest& request) { spot_info_ = request; }
    const SpotInfoRequest& SpotInfoAsked() const { return spot_info_; }
    // The window loads on the clip asked: its ClipID8 padded to the server's eight bytes, and
    // nothing read of the clip shown before stands in for a value of this one. The window sends
    // the clip's information request next (C8 4A + the ClipID8 under tag 2); its answer, and each
    // answer of the chain that follows it (the status, the parent's long ID, the text
    // attributes), reaches the window's conversation only by the chain's ticket, which each step
    // takes in turn (AskSpotInfoStep). The window's next clip, its close (EndSpotInfo) and a
    // step's limit end it: an answer about a clip the window has gone on from, or to a request
    // it stopped waiting for, shows and asks nothing and is written to the activity log.
    SpotInfoRequest TakeSpotInfo();
    // A step of the window's chain about to be sent: `block` under `tag` on the channel, its
    // answer handed to `step` (the step before has been answered).
    void AskSpotInfoStep(int channel, std::string_view block, int tag, AnswerRoute step);
    // The window's chain goes on with its clip's status (C8 84 + the ClipID8 under tag 2).
    void AskSpotInfoStatus(int channel, const std::string& id8);
    void EndSpotInfo() { spot_info_step_.End(); }
    // An answer under the window's tags (DF 5F, D2 84 under tag 2; DF C3, D0 C3 under 2 and the
    // chain's) to the chain's live step, else only written to the activity log.
    void DeliverSpotInfo(const ServerReplyContext& r);
    // How long a step waits: longer than the attribute chain's tries (clip_info_follow_up.h).
    static constexpr int64_t kSpotInfoAnswerLimitMs = 10000;
    // What the window's chain has read of its clip since the window loaded on it, for the
    // window's OK: the block's description, agency, type and kill date; the text attributes as
    // the server gave them (long-ID domains), so that OK can tell what the operator changed; and
    // what has been read: bit 0 the clip information block, bit n text attribute n (OK writes no
    // field whose value has not been read). Only the chain's steps write it, each handed its
    // answer by the chain's live ticket; TakeSpotInfo empties it.
    struct SpotInfoAnswers {
        std::string description, agency, type, kill_date;
        std::string department, title, arc;
        std::array<std::string, 5> user_fields;   // 1..4
        uint32_t read = 0;
    };
    const SpotInfoAnswers& SpotInfoAnswered() const { return spot_info_answers_; }
    std::string ReplyMessageText;
    // What the window shows of its clip: the replies fill it and tell the window's presenter.
    IdInformation& Information() { return information_; }
    // A rename the window's OK asks for, with all that its end writes: the clip as the window
    // showed it then (channel, ClipID8, long ID), the name asked for, the body of the CF 44 block
    // (ClipID8, field mask, the changed fixed fields) sent once the rename has finished, or empty,
    // the texts written as attributes on extended domains as the operator left them (trimmed), and
    // what of the clip had been read (SpotInfoAnswers::read). The rename's steps read this value, never the
    // window's variables, which may show another clip by the time the server has finished.
    struct SpotInfoRenameRequest {
        int channel = 0;
        std::string id8, id32, new_id;
        std::string pending_fields;
        std::string description, agency, department, title;
        std::array<std::string, 5> user_fields;   // 1..4
        uint32_t read = 0;
    };
    // One clip's rename at a time: false, and nothing kept, while the rename of another clip has
    // not ended and has not run past kRenameAnswerLimitMs; the same clip asked again takes the
    // newer values.
    static constexpr int64_t kRenameAnswerLimitMs = 30000;
    bool AskRename(const SpotInfoRenameRequest& rename);
    const SpotInfoRenameRequest& Rename() const { return rename_; }
    bool RenameRunning() const;
    // The rename has ended: done, refused or failed (its wait given up too); its step waits no more.
    void EndRename();
    // The rename's next request, about to be sent on `channel` under `tag` as `block`: the check
    // the window's OK sends (C8 84 + the ClipID8 under tag 8, or the new name's lookup CF C4 under
    // tag 2), the rename itself (CF CA) and its status questions (C4 B3 + its reference). Its
    // answer carries the rename on only by the rename's ticket, which each step takes in turn: a
    // rename asked again (AskRename: an OK pressed again, another clip's rename), the rename's end
    // (EndRename) and the step's limit (kRenameAnswerLimitMs) end it, and an answer that finds no
    // live step is only written to the activity log.
    void AwaitRenameAnswer(int channel, int tag, std::string_view block);
    // An answer of the rename's kinds (D2 84 under tag 8; D8 C4, D0 C4, D4 CA, D4 B3 under tag 2)
    // to the rename's live step. An ended step's answer, or one whose seat has gone while the
    // rename waits for its own step, is logged and dropped; where the rename holds no step (a
    // request sent outside AwaitRenameAnswer) the rename as it stands takes it.
    void DeliverRename(const ServerReplyContext& r);
    // The window still shows the clip of the rename (the rename's end may close it or name it).
    bool WindowShowsRename() const { return WindowShowsClip(rename_.channel, rename_.id8); }
    bool WindowShowsClip(int channel, const std::string& id8) const { return spot_info_.channel == channel && spot_info_.id8 == id8; }
    // Who may write the sub-clip variables now (sub_clip_road.h): one creation at a time.
    SubClipRoad& SubClipBusy() { return sub_clip_road_; }
    // The sub-clip variables as one value: a window, panel or view that asks for a sub clip takes
    // them as they stand, changes what it sets and hands them back in one call, so that what it
    // leaves alone stays as it was.
    struct SubClipVariables {
        int channel = 0;
        std::string id, id32, parent_id;
        Timecode som, eom;
        std::string kill_date, description, agency, type, department, title;
        std::array<std::string, 5> user_fields;   // 1..4
        bool restripe = false;
    };
    SubClipVariables SubClip() const;
    // The values of a creation that takes the road (its kill date becomes the remembered one).
    void SetSubClip(const SubClipVariables& v);
    // The Create Subclip window's opening: the channel, its loaded clip (the parent) and the marks
    // shown, left for the window to take as it shows. These are the variables a creation under
    // way reads: while one holds the road nothing is written and the result is false (the opener
    // tells the operator the road's BusyText()).
    bool OfferSubClipOpening(int channel, const std::string& parent_id, const Timecode& som, const Timecode& eom);
    // The kill date last used for a sub clip on the station, the default of the next one. A
    // panel's press remembers its date at once, even while its request waits for the road.
    const std::string& RememberedSubClipKillDate() const { return remembered_kill_date_; }
    void RememberSubClipKillDate(const std::string& kill_date) { remembered_kill_date_ = kill_date; }
    // A deletion the SpotBase view's delete key asks for, with all that its steps read: the list
    // channel it goes to, the clip's ClipID8 and its ID as the view showed it (for the log lines).
    // The steps read this value, never the view's rows or the clip information slot, which a
    // second press may have changed by the time the server answers. One deletion at a time: false,
    // and nothing kept, while another has not ended and has not run past kDeletionAnswerLimitMs.
    struct DeletionRequest {
        int channel = 0;
        std::string id8, id32;
    };
    static constexpr int64_t kDeletionAnswerLimitMs = 30000;
    bool AskDeletion(const DeletionRequest& deletion);
    const DeletionRequest& Deletion() const { return deletion_request_; }
    bool DeletionRunning() const;
    // The deletion has ended: refused, confirmed or failed.
    void EndDeletion() {
        deletion_running_ = false;
        deletion_check_.End();
    }
    // A check of the deletion asked (C8 4A or C8 84 with its ClipID8 under tag 7) about to be sent
    // on the channel as `block`: its answer carries the deletion on by its ticket, only while the
    // deletion runs and this is its last check. A second deletion, the deletion's end and its
    // kDeletionAnswerLimitMs end the check; its answer, when it comes, is left alone with a line
    // in the activity log.
    void AwaitDeletionCheck(int channel, std::string_view block);
    // Such an answer to the deletion by the check's ticket: true when taken or dropped there (an
    // ended check's, or one whose seat has gone while the deletion waits for its own on the
    // answer's channel), and for an answer on another channel than a running deletion's; false
    // where the deletion waits for no check there (one sent outside AwaitDeletionCheck), which
    // the deletion as it stands takes.
    bool DeliverDeletionCheck(const ServerReplyContext& r);
    // Queues the delete of a clip on a channel under request tag 7, as the SpotBase view's
    // deletion and a gang abort send it: A8 10, or C8 4F where the domain keeps extended IDs,
    // with the clip's ClipID8. The channel keeps `name`, the ID as the operator knows it: the
    // server's answers on the channel under tag 7 (a refusal, a status wait given up) name the
    // clip whose operation they answer, whichever window queued it, also while the server still
    // works at an earlier deletion on the channel.
    void QueueDeletion(int channel, const std::string& id8, const std::string& name, bool extended_form);
    // The creation's end has been answered (made or refused): nothing reads the sub-clip values
    // any more.
    bool SubClipEnded() const { return SubclipReplyReceived; }
    // The progress display of the Add ID and gang Add ID windows: the step shown, whether the
    // gang Add ID window is open (its opening and closing say so), and whether this opening sent
    // its set-up (its OK says so; every opening starts with nothing sent). The answers of a gang
    // creation start and stop the dialog's progress and close it only when both hold: a dialog
    // opened afresh while the earlier opening's set-up still runs shows none of its progress and
    // is not closed by its end.
    int FirmwareProgress() const { return FirmwareProgressStep; }
    void GangAddWindowShown(bool open) {
        GangAddOpen = open;
        if (open) GangAddSent = false;
    }
    bool GangAddWindowOpen() const { return GangAddOpen; }
    void GangAddSetUpSent() { GangAddSent = true; }
    // The gang Add ID window open is the opening whose set-up was sent.
    bool GangAddAwaitsItsSetUp() const { return GangAddOpen && GangAddSent; }

    // --- The replies, each to the conversation the ID route table names -------------------------
    void DecodeListReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeIdSizesReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeServerInformationReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeClipInformationReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeIdNotFoundReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeIdStatusReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeIdExistenceReply(const ServerReplyContext& reply) { Route(reply); }
    void DecodeLongIdLookupReply(const ServerReplyContext& reply) { Route(reply); }

    // SendVozavIvavListCommand(domain, channel, mode) of the clip store's paging (the link's
    // send_vozavivav_list_command); nothing is sent while no clip store is wired.
    void SendVozavIvavListCommand(int domain, int channel, int mode);

    // --- Bounded status waits ---------------------------------------------------------------
    // A reply step that needs a status flag the channel does not show yet asks again: 61 20 0B
    // with the same tag goes into the channel's delayed-send slot. A wait is bounded from its first
    // ask, whatever comes back: once it has run for kStatusWaitLimitMs the step is abandoned, the
    // operator is told and the activity log gets the same line, and `abandoned` (the step's own
    // ending, as its last ask gave it) runs. Asked at or past the limit the result is false and
    // nothing is sent; a status reply that never comes (a silent server, a refusal, an answer
    // under another tag) ends the wait the same way at its limit, and a reply that comes after
    // that asks nothing more (false, no second message) until the wait is ended. `what` names the
    // step in that message.
    bool RepeatStatusRequest(int channel, int tag, std::string_view what, std::function<void()> abandoned = {});
    // A step's first status question: 61 20 0B under its tag, queued. Its wait begins with it
    // (afresh, whatever ran under the channel and tag before), so a status reply that never comes
    // ends the step at the limit with the same message and `abandoned`, as a "not yet" would.
    void AskStatus(int channel, int tag, std::string_view what, std::function<void()> abandoned = {});
    // The step saw its flag, or a new step begins under the channel and tag: the wait is over.
    void EndStatusWait(int channel, int tag);
    // The record cue-up of an ID: the time-code mode (C1 B7) when there is one, then A8 02 + ID,
    // or AC 02 + preset time code + ID in the preset mode, under the flow's tag. A new cue-up
    // starts its status wait afresh.
    void SendRecordCueUp(int channel, int timecode_mode, std::string_view preset, std::string_view id, int tag);
    // The same with the preset in point as a value: its fields go out as BCD.
    void SendRecordCueUp(int channel, int timecode_mode, const Timecode& preset, std::string_view id, int tag);

    // The delete audit: set while a deletion waits for the server's confirmation.
    struct PendingDeletion {
        int channel = 0;
        std::string id8, id32, user;
    };
    const std::optional<PendingDeletion>& DeletionPending() const;

    // The sub clip SubClipID (its ClipID8 known) made on channel ch from its parent: CF 85 with
    // its marks, its attributes, the re-stripe when asked, the window closed and the segmenting
    // view told.
    void CreateSubClipOnServer(int ch);

    // The conversation the ID route table names for a reply code under a tag; nullptr where no
    // conversation takes it.
    IdConversationPart* ConversationOf(int code, int tag);

private:
    // The writable variables, for the conversations that own them only.
    friend class IdConversationRecords;
    friend class IdConversationPart;
    friend class ListLoadConversation;
    friend class IdInformationConversation;
    friend class IdCreationConversation;
    friend class ReplyFollowUp;
    friend class ClipInfoFollowUp;
    friend class ServerReports;
    ChannelConversation* WritableChannel(int channel);

    // The sub clip being created (SetSubClip, OfferSubClipOpening; read by SubClip()).
    int SubClipChannel = 0;
    std::string SubClipID, SubClipID32, SubClipParentID;
    Timecode SubClipSOM, SubClipEOM;   // as the panel showed them (00:00:00;00 until then)
    std::string SubClipKillDate, SubClipDescription, SubClipAgency, SubClipType, SubClipDepartment,
        SubClipTitle;
    std::array<std::string, 5> SubClipUserFields;   // 1..4
    bool SubclipReplyReceived = false;
    bool SubClipReStripe = false;   // re-stripe the new sub clip's time code from 00:00:00;00
    int FirmwareProgressStep = 0;
    bool GangAddOpen = false;
    bool GangAddSent = false;   // the open gang Add ID window's OK sent its set-up

    bool ValidChannel(int channel) const { return channel >= 0 && channel <= kMaxChannel; }
    void Send(int channel, std::string_view block, int tag);
    // The reply to its conversation.
    void Route(const ServerReplyContext& reply);

    // What a status wait that runs out does: the message shown and logged, then `abandoned`.
    std::function<void()> StatusWaitEnding(int channel, std::string_view what, std::function<void()> abandoned);

    ServerLink& link_;
    ReplyDecoders& decoders_;
    platform::EventLoop& loop_;
    std::array<ChannelConversation, kChannelCount> channels_;
    std::unique_ptr<ListLoadConversation> list_load_;
    std::unique_ptr<IdInformationConversation> information_conversation_;
    std::unique_ptr<IdCreationConversation> creation_;
    BoundedReplyWaits waits_{loop_, kStatusWaitLimitMs};
    IdInformation information_;
    std::unique_ptr<ReplyFollowUp> follow_up_;
    std::vector<LoadAnswers*> load_answers_;
    // The loads asked on each channel and not answered yet: the ID each load now goes on by (the
    // ClipID8 once a long ID was looked up), and when it was asked.
    struct UnansweredLoad {
        std::string id;
        int64_t asked_ms = 0;
    };
    std::array<std::vector<UnansweredLoad>, kChannelCount> unanswered_loads_{};
    void NoteLoadAnswered(int channel, const std::string& id);
    SubClipRoad sub_clip_road_{loop_.clock(), SubclipReplyReceived};
    std::string remembered_kill_date_;
    std::array<std::optional<int64_t>, kChannelCount> creation_started_ms_{};
    // A recording job's wait for its record settings per channel: its answer's ticket, its ID and
    // the job's number.
    struct JobRecordSettingsWait {
        AnswerTicket ticket;
        std::string id;
        int job = 0;
    };
    std::array<JobRecordSettingsWait, kChannelCount> job_settings_wait_{};
    // The tickets of the creations' lookups (AwaitCreationLookup): per channel for its creation
    // and its crash record, one for the station's sub clip.
    std::array<AnswerTicket, kChannelCount> creation_lookup_, crash_record_lookup_;
    AnswerTicket sub_clip_lookup_;
    AnswerTicket sub_clip_check_;   // the station's sub clip's last check (AwaitSubClipCheck)
    AnswerTicket* CreationLookupTicket(int channel, int tag);
    // The tickets of the creations' requests (AwaitCreationRequest), kept as the lookups' are.
    std::array<AnswerTicket, kChannelCount> creation_request_, crash_record_request_;
    AnswerTicket sub_clip_request_;
    AnswerTicket* CreationRequestTicket(int channel, int tag);
    // A tag-6 answer no ticket waits for, on another channel than the sub clip under way's: the
    // station's one sub clip does not take it as it stands; it is nobody's.
    bool SubClipAnswerElsewhere(const ServerReplyContext& r) const;
    bool JobRecordSettingsAwaited(int channel) const;
    std::array<std::optional<CreationAsked>, kChannelCount> cued_creation_{};
    std::array<std::optional<int64_t>, kChannelCount> crash_record_started_ms_{};
    // The clip the ID information window was asked to show (AskSpotInfo), renamed by the rename's end.
    SpotInfoRequest spot_info_;
    // The ticket of the step of the window's chain that waits for its answer, and what the
    // chain's answers have read of its clip.
    AnswerTicket spot_info_step_;
    SpotInfoAnswers spot_info_answers_;
    SpotInfoRenameRequest rename_;
    bool rename_running_ = false;
    int64_t rename_asked_ms_ = 0;
    // The ticket of the rename's step that waits for its answer, and the step that reads it.
    AnswerTicket rename_step_;
    void RenameAnswered(const ServerReplyContext& r);
    DeletionRequest deletion_request_;
    bool deletion_running_ = false;
    int64_t deletion_asked_ms_ = 0;
    AnswerTicket deletion_check_;   // the deletion's last check (AwaitDeletionCheck)
};

// A channel conversation's AddID variables as one value, and the value written back (what
// IdConversations::AddId and SetAddId do for the station's channels).
IdConversations::AddIdVariables AddIdOf(const ChannelConversation& c);
// The refusal of a creation on a channel where another (of the named ID) is still under way.
inline std::string CreationUnderWayText(const std::string& channel_label, const std::string& running_id) {
    return "The ID creation on " + channel_label + " (" + running_id +
           ") has not ended yet.  Please wait for it before starting another.";
}
void ApplyAddId(ChannelConversation& c, const IdConversations::AddIdVariables& v);

// Whether a reply answers the request `command` + `id8` (the ClipID8, compared padded); a reply
// handed over without its request, or with a request of another command, is taken for it. A
// conversation given up at its limit leaves its request on the wire: its late answer must not act
// on the next conversation, whose ID the shared variables hold by then.
bool AnswersAboutId8(const ServerReplyContext& r, std::string_view command, const std::string& id8);
// The ID the request a reply answers carried after `command`, as the activity log shows it.
std::string AnsweredId8Text(const ServerReplyContext& r, std::string_view command);

// The ClipID8 of a new clip that a D8 B4 carries: its eight data bytes. A reply with more or
// fewer is damaged: it is written to the activity log and gives nothing, so that no cue-up or
// sub-clip block is built from an ID that would shift the fields after it.
std::optional<std::string> NewClipId8(const ServerReplyContext& r, LinkServices& services);

}  // namespace qvx
