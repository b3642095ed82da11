// The ID conversations: the server replies that carry the station's longer exchanges about clips
// and their IDs, each one step of a conversation named by the request tag it came back with.
//
//   domain lists     D8 4C, D0 4C, D8 4D, D0 4D, DF 4C, DF 4D (clip-list paging), D1 C3 (ID sizes),
//                    DF B1 (server version: bulk file or paging); UTF-16 folding on Unicode domains
//   ID information   DF 5F (clip information of an existing ID) for tags 0..9
//   ID not found     D0 00
//   ID status        D2 84 (protection, in-record flag, list status word)
//   ID existence     81 18, and D0 84 (accepted, nothing to do)
//   long-ID lookup   D8 C4 (the ClipID8 the server keeps for a long ID)
//
// The windows that start these conversations (ID information, Add ID, gang Add ID, Load ID,
// sub-clip, segmenting, the SpotBase view's delete key, the crash-record key) fill the shared
// variables held here and send the first request; the replies then carry the conversation on,
// asking the next question with the tag of the reply they handle. The automation's jobs have a
// conversation of their own (automation/server_job_conversation.h), which uses the record cue-up
// and the bounded status waits held here.
//
// IdConversations sits beside ReplyDecoders (ClipInfo slots, clip information decoding, attribute
// writer, numbered IDs) and plugs its decoders into the link's dispatcher.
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

#include "core/timecode.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/operation_status_waits.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_link.h"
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

// The ID information window's controls that the replies write.
enum class SpotInfoControl {
    cmbAG, cmbTYPE, txtDESC, lblED, lblRD, lblSOM, lblEOM, lblDUR, lblAT, txtID, lblOWNER,
    // The attribute fields the ID information chain fills on extended domains.
    txtDepartment, txtTitle, txtFIELD1, txtFIELD2, txtFIELD3, txtFIELD4
};

class SpotInfoControls {
public:
    virtual ~SpotInfoControls() = default;
    virtual void SetText(SpotInfoControl control, std::string_view text) = 0;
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

// What the conversations ask of the subsystems that are not theirs. Each is optional.
struct IdConversationHooks {
    // The clip store's paging, which owns the queues, the paging timer timeMB(domain) and the
    // watch over lists that stop answering. The decoders follow the tag rules themselves (the
    // information and next-ID requests, the splash count, ListReplyTag) and tell the paging:
    // list_id: every ID reply (D8/DF 4C/4D) with the ID it carries, before its follow-up request;
    //   the paging queues the added (2, 22) and removed (3, 23) IDs.
    // list_empty: D0 4C.
    // list_end: D0 4D with tags 1..3, 11..13, 21..23, before the grid is refreshed: the paging
    //   closes the list, enables timeMB(domain) after a full or added-ID list and works the
    //   removed-ID queue off after a removed-ID list.
    std::function<void(int domain, int tag, const VozavIvavListEntry& entry)> list_id;
    std::function<void(int domain, int tag)> list_empty;
    std::function<void(int domain, int tag)> list_end;
    // AddOrUpdateVozavIvavId(domain, record): the clip store reads the block fields from
    // record.InfoBlock and takes the ID fields from the record.
    std::function<void(int domain, const PendingIdRecord& record)> store_listed_id;
    // The server information reply DF B1 with tag 2 and the version text: the clip store chooses
    // between the bulk clip file and the full list. Without it the full list is asked.
    std::function<void(int domain, int channel, std::string_view version)> server_information;
    // The start-up splash: the domain's progress bar and the splash's close timer timeUNLOAD
    // (restarted so that the splash closes 3 s after the last counted ID).
    std::function<void(int domain, int maximum, int value)> show_list_progress;
    std::function<void()> restart_splash_close;
    // The main window's menu item "Orvik Settings".
    std::function<void()> enable_orvik_settings;
    // CheckPrivilege(level): true for "GO"; the check shows its own refusal.
    std::function<bool(int level)> check_privilege;
    // The windows: the Add ID and gang Add ID windows' progress display (timeFirm started),
    // closing the Load ID and sub-clip windows.
    std::function<void()> start_add_id_progress;
    std::function<void()> start_gang_add_progress;
    std::function<void()> unload_load_id;
    std::function<void()> unload_sub_clip;
    // Closing the ID information window once its rename and attributes are on the server.
    std::function<void()> unload_spot_info;
};

// Told when the server has answered a load the operator asked for (request tag 5: a clip dropped
// on a channel panel, the Load ID window), with the ID the load carries: the load itself is now
// queued on the channel (40 41, then 28 31 + the ID), or the clip will not be loaded (the server
// does not have it, or the channel cannot play its video format). A clip dropped on a panel's play
// button is played only then: a play sent earlier reaches the server before the load, which
// stops it.
class LoadAnswers {
public:
    virtual void LoadAnswered(int channel, const std::string& id) = 0;

protected:
    ~LoadAnswers() = default;
};

// The splash progress bar of one domain's list load.
struct ListProgressBar {
    int Maximum = 0;
    int Value = 0;
};

class ReplyFollowUp;

class IdConversations {
public:
    IdConversations(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop);
    ~IdConversations();
    IdConversations(const IdConversations&) = delete;
    IdConversations& operator=(const IdConversations&) = delete;

    // Plugs the decoders of the list, ID-size, version, ID information, ID-not-found, ID status,
    // existence and long-ID replies into the link's dispatcher.
    void Attach();

    IdConversationHooks& hooks() { return hooks_; }
    // Who hears of the answers to the operator's loads (one at a time; nullptr for nobody).
    void SetLoadAnswers(LoadAnswers* listener) { load_answers_ = listener; }
    // The server answered the load asked on a channel (its LoadIDRequestedID).
    void TellLoadAnswered(int channel);
    // The status follow-ups and the second dispatcher that carry these conversations on; the
    // station attaches them (FollowUp().Attach()) once the conversations are attached.
    ReplyFollowUp& FollowUp();
    IdConversationSettings Settings;

    // --- Shared variables ---------------------------------------------------------------------
    ChannelConversation* Channel(int channel);
    ListProgressBar* ListProgress(int domain);
    // The ID information window.
    int SpotInfoChannel = 0;
    std::string SpotInfoID, SpotInfoID32, SpotInfoRenameID;
    std::string SpotInfoDescription, SpotInfoAgency, SpotInfoType, SpotInfoKillDate;
    std::string ReplyMessageText;
    SpotInfoControls* SpotInfo = nullptr;   // while the window is open
    // What the window's OK leaves for the end of its rename: the body of the CF 44 block (ClipID8,
    // field mask, the changed fixed fields) sent once the rename has finished, or empty; and the
    // texts written as attributes on extended domains, as the operator left them (trimmed).
    std::string SpotInfoPendingAttributes;
    std::string SpotInfoNewDescription, SpotInfoNewAgency, SpotInfoNewDepartment, SpotInfoNewTitle;
    std::array<std::string, 5> SpotInfoNewUserFields;   // 1..4
    // The text attributes as the server gave them (long-ID domains), so that OK can tell what
    // the operator changed.
    std::string SpotInfoDepartment, SpotInfoTitle, SpotInfoARC;
    std::array<std::string, 5> SpotInfoUserFields;      // 1..4
    // The sub clip being created.
    int SubClipChannel = 0;
    std::string SubClipID, SubClipID32, SubClipParentID;
    TimecodeText SubClipSOM{kEmptyTimecode}, SubClipEOM{kEmptyTimecode};
    std::string SubClipKillDate, SubClipDescription, SubClipAgency, SubClipType, SubClipDepartment,
        SubClipTitle;
    std::array<std::string, 5> SubClipUserFields;   // 1..4
    bool SubclipReplyReceived = false;
    bool SubClipReStripe = false;   // re-stripe the new sub clip's time code from 00:00:00;00
    // Deletion from the SpotBase view (ClipInfoRequestedID(101) holds the ClipID8).
    std::string DeleteClipID32;
    // The progress display of the Add ID and gang Add ID windows.
    int FirmwareProgressStep = 0;
    bool GangAddOpen = false;

    // --- Reply decoders -------------------------------------------------------------------------
    void DecodeListReply(const ServerReplyContext& reply);
    void DecodeIdSizesReply(const ServerReplyContext& reply);
    void DecodeServerInformationReply(const ServerReplyContext& reply);
    void DecodeClipInformationReply(const ServerReplyContext& reply);
    void DecodeIdNotFoundReply(const ServerReplyContext& reply);
    void DecodeIdStatusReply(const ServerReplyContext& reply);
    void DecodeIdExistenceReply(const ServerReplyContext& reply);
    void DecodeLongIdLookupReply(const ServerReplyContext& reply);

    // SendVozavIvavListCommand(domain, channel, mode) of the clip store's paging (the link's
    // send_vozavivav_list_command); nothing is sent while no clip store is wired.
    void SendVozavIvavListCommand(int domain, int channel, int mode);

    // --- Bounded status waits ---------------------------------------------------------------
    // A reply step that needs a status flag the channel does not show yet asks again: 61 20 0B
    // with the same tag goes into the channel's delayed-send slot. A wait is bounded: once it has
    // run for kStatusWaitLimitMs the step is abandoned, the operator is told and the activity log
    // gets the same line; the result is then false and nothing is sent. `what` names the step in
    // that message. A wait that is not asked again for 2 s is over.
    bool RepeatStatusRequest(int channel, int tag, std::string_view what);
    // The step saw its flag: the wait is over.
    void EndStatusWait(int channel, int tag);
    // The record cue-up of an ID: the time-code mode (C1 B7) when there is one, then A8 02 + ID,
    // or AC 02 + preset time code + ID in the preset mode, under the flow's tag.
    void SendRecordCueUp(int channel, int timecode_mode, std::string_view preset, std::string_view id, int tag);

    // The delete audit: set while a deletion waits for the server's confirmation.
    struct PendingDeletion {
        int channel = 0;
        std::string id8, id32, user;
    };
    const std::optional<PendingDeletion>& DeletionPending() const { return deletion_; }

    // The sub clip SubClipID (its ClipID8 known) made on channel ch from its parent: CF 85 with
    // its marks, its attributes, the re-stripe when asked, the window closed and the segmenting
    // view told.
    void CreateSubClipOnServer(int ch);

private:
    bool ValidChannel(int channel) const { return channel >= 0 && channel <= kMaxChannel; }
    ServerDomain* DomainOf(int channel);
    void Send(int channel, std::string_view block, int tag);
    void SendUnicodeBlock(int channel);   // C8 B1 00 00 00 02 00 00 00 02 with tag 0 on Unicode domains
    std::string Text(int number) const { return link_.services().Text(number); }
    void ShowBox(const std::string& text, BoxIcon icon = BoxIcon::Exclamation);
    BoxAnswer AskYesNo(const std::string& text);
    bool Privileged(int level);
    std::string UserName() const;
    std::string ChannelLabel(int channel);
    void NextCrashRecordName(int channel, bool pad);
    std::string CrashNameOf(int channel);

    // Parts of the decoders.
    void ListIdReply(const ServerReplyContext& r, int code);
    void ListEndReply(const ServerReplyContext& r);
    void CountListedId(const ServerReplyContext& r, ServerDomain& d);
    void ClipInfoTag1(const ServerReplyContext& r, std::string_view block);
    void ClipInfoTag2(const ServerReplyContext& r, std::string_view block);
    void ClipInfoReplace(const ServerReplyContext& r, std::string_view block, bool sub_clip);
    void ClipInfoTag9(const ServerReplyContext& r);
    void StatusForList(const ServerReplyContext& r);
    void StatusForPanels(const ServerReplyContext& r);
    void ExistenceForDeletion(const ServerReplyContext& r);

    ServerLink& link_;
    ReplyDecoders& decoders_;
    platform::EventLoop& loop_;
    IdConversationHooks hooks_;
    std::array<ChannelConversation, kChannelCount> channels_;
    std::array<ListProgressBar, 9> progress_;
    struct StatusWait {
        int64_t first_ms = 0;
        int64_t last_ms = 0;
    };
    std::map<std::pair<int, int>, StatusWait> waits_;
    std::unique_ptr<ReplyFollowUp> follow_up_;
    std::optional<PendingDeletion> deletion_;
    LoadAnswers* load_answers_ = nullptr;
};

}  // namespace qvx
