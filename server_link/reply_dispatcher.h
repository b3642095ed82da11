// The reply route table and the first reply dispatcher.
//
// Every accepted reply goes to exactly one decoder entry, chosen by its reply code (and, for a
// few codes, its request tag). The whole routing is one table, kReplyRoutes in
// reply_dispatcher.cpp: each row names the code, the tags it covers, the first dispatcher's entry
// and, for the replies the first dispatcher hands on (MoreServerReplies), the second
// dispatcher's entry (DecodeMoreServerReplies of the reply follow-up). A code without a row goes
// to MoreServerReplies and is dropped there.
//
// The decoders plug into the entries: ReplyDecoders (time code, loaded ID, nothing loaded, the
// MoreServerReplies entry), IdConversations (lists, ID sizes, server information, clip
// information, ID status, existence, long-ID lookup; its own table, kIdRoutes in
// id_conversations.cpp, names the conversation that takes each code under each tag), ReplyFollowUp (the status follow-ups and,
// behind the MoreServerReplies entry, the second dispatcher), the clip store (ListAttribute) and
// the automation's job conversation (the Automation* entries: every reply under a job's tag).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace qvx {

// Reply codes: CMD1 << 8 | CMD2, as ReplyCode gives them.
namespace reply_code {
inline constexpr int kStatus = 0x7B20;
inline constexpr int kTimecode = 0x7404;
inline constexpr int kReversePlay = 0x722E;
inline constexpr int kIdExistence = 0x8118;
inline constexpr int kRemainingTime = 0x841C;
inline constexpr int kIdNotFound = 0xD000;
inline constexpr int kNothingLoaded = 0xD003;
inline constexpr int kListEmpty = 0xD04C;
inline constexpr int kListEnd = 0xD04D;
inline constexpr int kIdStatusUnknownId = 0xD084;
inline constexpr int kNoExtendedId = 0xD0C3;
inline constexpr int kLongIdNotFound = 0xD0C4;
inline constexpr int kFormatClass = 0xD1C2;
inline constexpr int kIdSizes = 0xD1C3;
inline constexpr int kIdStatus = 0xD284;
inline constexpr int kDeletionReference = 0xD44F;
inline constexpr int kAudioCount = 0xD450;
inline constexpr int kLevels2 = 0xD451;
inline constexpr int kServerClock = 0xD4A4;
inline constexpr int kOperationStatus = 0xD4B3;
inline constexpr int kCreationReference = 0xD4C2;
inline constexpr int kRenameReference = 0xD4CA;
inline constexpr int kDigitizingStatus = 0xD5A4;
inline constexpr int kLoadedId = 0xD803;
inline constexpr int kListFirstId = 0xD84C;
inline constexpr int kListNextId = 0xD84D;
inline constexpr int kLevels4 = 0xD851;
inline constexpr int kNewId = 0xD8B4;
inline constexpr int kRecordSettings = 0xD8C0;
inline constexpr int kLongIdLookup = 0xD8C4;
inline constexpr int kStorageCounts = 0xD8C7;
inline constexpr int kRemainingTimeLong = 0xDAC7;
inline constexpr int kAccepted = 0xDC81;
inline constexpr int kListFirstLongId = 0xDF4C;
inline constexpr int kListNextLongId = 0xDF4D;
inline constexpr int kLevelsCounted = 0xDF51;
inline constexpr int kClipInformation = 0xDF5F;
inline constexpr int kServerInformation = 0xDFB1;
inline constexpr int kAttribute = 0xDFC3;
inline constexpr int kRecordSettingsCounted = 0xDFCF;
}  // namespace reply_code

enum class ReplyRoute {
    ListFirstId,                // D8 4C: first ID of a list (8-character ID)
    ListEmpty,                  // D0 4C: empty list
    ListNextId,                 // D8 4D: next ID
    ListEnd,                    // D0 4D: end of the list
    ListFirstLongId,            // DF 4C: first ID with its long ID
    ListNextLongId,             // DF 4D: next ID with its long ID
    IdSizes,                    // D1 C3: ID sizes of the domain's server
    StatusFollowUp,             // 7B 20 with tags 0..10, after the status is decoded
    AutomationRecordStart,      // 7B 20 with tags above 110, after the status is decoded
    Timecode,                   // 74 04
    LoadedId,                   // D8 03
    NothingLoaded,              // D0 03
    ClipInformation,            // DF 5F with tags 0..9
    AutomationClipInformation,  // DF 5F with tags 10 and above
    IdNotFound,                 // D0 00
    IdStatusForLists,           // D2 84 with tags 1..7
    IdStatusForPanels,          // D2 84 with tags 0, 8 and above 110
    IdStatusUnknownId,          // D0 84
    ServerInformation,          // DF B1
    IdExistence,                // 81 18
    LongIdLookup,               // D8 C4
    // DF C3 with tag 1 (the family clip's long ID of a list record) and tags 30..49 (a list
    // record's attribute chain): the clip store's. While no clip store takes the entry, these
    // replies go on to MoreServerReplies like every other DF C3.
    ListAttribute,
    MoreServerReplies,          // any other code: the second dispatcher
    NoDecoder,                  // D2 84 with tags 9 and 10: taken by the table, decoded by none
    // The automation's server jobs (tags 11..110, a job's first range): the job conversation's
    // (automation/server_job_conversation.h). AutomationRecordStart and AutomationClipInformation
    // above are its entries too.
    AutomationOutPoint,         // 7B 20 with tags 11..110, after the status is decoded
    AutomationIdNotFound,       // D0 00
    AutomationIdStatus,         // D2 84
    AutomationIdExistence,      // 81 18
    AutomationLongIdLookup,     // D8 C4
    AutomationLongIdNotFound,   // D0 C4
    AutomationCreationReference,  // D4 C2
    AutomationOperationStatus,  // D4 B3
    AutomationNewId,            // D8 B4
    Count
};

inline constexpr size_t kReplyRouteCount = static_cast<size_t>(ReplyRoute::Count);

// The second dispatcher's entries (DecodeMoreServerReplies): the 22 reply codes it handles.
enum class FollowUpRoute {
    Levels2, Levels4, LevelsCounted, AudioCount, NoExtendedId, LongIdNotFound, Attribute,
    ReversePlay, CreationReference, RenameReference, DeletionReference, NewId, OperationStatus,
    ServerClock, DigitizingStatus, RemainingTime, RemainingTimeLong, StorageCounts, Accepted,
    FormatClass, RecordSettings, RecordSettingsCounted,
    None
};

// One row of the reply route table.
struct ReplyRouteRow {
    int code;                   // CMD1 << 8 | CMD2
    int first_tag, last_tag;    // the request tags the row covers
    ReplyRoute route;           // the first dispatcher's entry
    FollowUpRoute follow_up;    // the second dispatcher's entry, for codes it handles
};

// The whole table, in the order it is read: the first row that matches a reply's code and tag
// gives its route.
std::span<const ReplyRouteRow> ReplyRouteTable();

// The route of a reply code (CMD1 << 8 | CMD2, as ReplyCode gives it; -1 for a payload without a
// code) and tag: the first row of the table that matches; MoreServerReplies without one.
ReplyRoute RouteReply(int reply_code, int tag);
// The second dispatcher's entry of a reply code (whatever its tag); None for a code it does not
// handle.
FollowUpRoute RouteFollowUpCode(int reply_code);
// Where an entry left empty hands its replies on: MoreServerReplies for ListAttribute, else
// the route itself (an empty entry drops its replies).
ReplyRoute FallbackRoute(ReplyRoute route);

// One accepted reply as the decoders receive it.
struct ServerReplyContext {
    int channel = 0;              // 0..96, the socket that received it
    std::string_view payload;     // reply code and data (folded on Unicode domains)
    int tag = 0;                  // request tag
    int job_index = 0;            // tag - 10 for tags of 11 and more, else 0
    int domain = 0;               // the channel's domain
    // The command block of the datagram the reply answers, as it went on the wire (empty where
    // the reply comes without it): an answer is paired with its own request by it.
    std::string_view request;
};

using ReplyDecoder = std::function<void(const ServerReplyContext&)>;

// The decoder entries, one per route. An entry left empty drops its replies without harm, or
// hands them to its fallback route (FallbackRoute).
class ReplyDispatcher {
public:
    void SetDecoder(ReplyRoute route, ReplyDecoder decoder);
    const ReplyDecoder& Decoder(ReplyRoute route) const;
    // Runs the decoder of the route (or of its fallback while the entry is empty); false when
    // neither has one.
    bool Run(ReplyRoute route, const ServerReplyContext& reply) const;

private:
    std::array<ReplyDecoder, kReplyRouteCount> decoders_;
};

}  // namespace qvx
