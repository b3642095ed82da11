#include "server_link/reply_dispatcher.h"

#include "server_link/server_datagram.h"

namespace qvx {

namespace {

using R = ReplyRoute;
using F = FollowUpRoute;
namespace rc = reply_code;

// A job's first requests carry tags 11..110 (job n: n + 10); status replies above that range are
// a job's record start (tag - 110).
constexpr int kFirstJobTag = request_tag::kJobBase + 1;
constexpr int kLastJobTag = request_tag::kJobRecordStartBase;
// Clip information for the windows uses tags 0..9; the automation jobs' tags start at 10.
constexpr int kLastWindowTag = request_tag::kJobBase - 1;
// The list record's attribute chain on extended servers: attribute n is asked under tag 30 + n.
constexpr int kFirstAttributeChainTag = 30;
constexpr int kLastAttributeChainTag = 49;

// Every reply route. Rows are read top down; the first whose code and tag range match wins.
//   code                       tags                                     first dispatcher entry       second dispatcher entry
constexpr ReplyRouteRow kReplyRoutes[] = {
    // Domain lists, ID sizes and server information: IdConversations.
    {rc::kListFirstId,          kAnyTag, kLastTag,                       R::ListFirstId,              F::None},
    {rc::kListEmpty,            kAnyTag, kLastTag,                       R::ListEmpty,                F::None},
    {rc::kListNextId,           kAnyTag, kLastTag,                       R::ListNextId,               F::None},
    {rc::kListEnd,              kAnyTag, kLastTag,                       R::ListEnd,                  F::None},
    {rc::kListFirstLongId,      kAnyTag, kLastTag,                       R::ListFirstLongId,          F::None},
    {rc::kListNextLongId,       kAnyTag, kLastTag,                       R::ListNextLongId,           F::None},
    {rc::kIdSizes,              kAnyTag, kLastTag,                       R::IdSizes,                  F::None},
    // Status: decoded into the channel state by the link, then the follow-up (ReplyFollowUp).
    // The automation's jobs: the cue-up and out point (tags 11..110), the record start (above).
    {rc::kStatus,               kAnyTag, kFirstJobTag - 1,               R::StatusFollowUp,           F::None},
    {rc::kStatus,               kFirstJobTag, kLastJobTag,               R::AutomationOutPoint,       F::None},
    {rc::kStatus,               kLastJobTag + 1, kLastTag,               R::AutomationRecordStart,    F::None},
    // Time code, loaded ID, nothing loaded: ReplyDecoders.
    {rc::kTimecode,             kAnyTag, kLastTag,                       R::Timecode,                 F::None},
    {rc::kLoadedId,             kAnyTag, kLastTag,                       R::LoadedId,                 F::None},
    {rc::kNothingLoaded,        kAnyTag, kLastTag,                       R::NothingLoaded,            F::None},
    // Clip information, ID status, existence, long-ID lookup: IdConversations for the windows'
    // tags, the automation's job conversation for the jobs' tags.
    {rc::kClipInformation,      kAnyTag, kLastWindowTag,                 R::ClipInformation,          F::None},
    {rc::kClipInformation,      kLastWindowTag + 1, kLastTag,            R::AutomationClipInformation, F::None},
    {rc::kIdNotFound,           kFirstJobTag, kLastJobTag,               R::AutomationIdNotFound,     F::None},
    {rc::kIdNotFound,           kAnyTag, kLastTag,                       R::IdNotFound,               F::None},
    {rc::kIdStatus,             request_tag::kListLoad, request_tag::kDeleteId, R::IdStatusForLists,  F::None},
    {rc::kIdStatus,             request_tag::kOrdinary, request_tag::kOrdinary, R::IdStatusForPanels, F::None},
    {rc::kIdStatus,             request_tag::kCrashRecordOut, request_tag::kCrashRecordOut, R::IdStatusForPanels, F::None},
    {rc::kIdStatus,             kFirstJobTag, kLastJobTag,               R::AutomationIdStatus,       F::None},
    {rc::kIdStatus,             kLastJobTag + 1, kLastTag,               R::IdStatusForPanels,        F::None},
    {rc::kIdStatus,             kAnyTag, kLastTag,                       R::NoDecoder,                F::None},
    {rc::kIdStatusUnknownId,    kAnyTag, kLastTag,                       R::IdStatusUnknownId,        F::None},
    {rc::kServerInformation,    kAnyTag, kLastTag,                       R::ServerInformation,        F::None},
    {rc::kIdExistence,          kFirstJobTag, kLastJobTag,               R::AutomationIdExistence,    F::None},
    {rc::kIdExistence,          kAnyTag, kLastTag,                       R::IdExistence,              F::None},
    {rc::kLongIdLookup,         kFirstJobTag, kLastJobTag,               R::AutomationLongIdLookup,   F::None},
    {rc::kLongIdLookup,         kAnyTag, kLastTag,                       R::LongIdLookup,             F::None},
    // The creation of an automation job's clip: the job conversation's, ahead of the second
    // dispatcher, which keeps these codes for the windows' tags.
    {rc::kLongIdNotFound,       kFirstJobTag, kLastJobTag,               R::AutomationLongIdNotFound, F::None},
    {rc::kCreationReference,    kFirstJobTag, kLastJobTag,               R::AutomationCreationReference, F::None},
    {rc::kOperationStatus,      kFirstJobTag, kLastJobTag,               R::AutomationOperationStatus, F::None},
    {rc::kNewId,                kFirstJobTag, kLastJobTag,               R::AutomationNewId,          F::None},
    // The clip store's list record: the family clip's long ID and the attribute chain (ClipStoreLink).
    {rc::kAttribute,            request_tag::kListLoad, request_tag::kListLoad, R::ListAttribute,     F::Attribute},
    {rc::kAttribute,            kFirstAttributeChainTag, kLastAttributeChainTag, R::ListAttribute,    F::Attribute},
    // The second dispatcher (ReplyFollowUp::DecodeMoreServerReplies), in the order it tests them.
    // Levels, audio count, server clock and storage go on to ReplyDecoders::DecodeGeneralReply.
    {rc::kLevels2,              kAnyTag, kLastTag,                       R::MoreServerReplies,        F::Levels2},
    {rc::kLevels4,              kAnyTag, kLastTag,                       R::MoreServerReplies,        F::Levels4},
    {rc::kLevelsCounted,        kAnyTag, kLastTag,                       R::MoreServerReplies,        F::LevelsCounted},
    {rc::kAudioCount,           kAnyTag, kLastTag,                       R::MoreServerReplies,        F::AudioCount},
    {rc::kNoExtendedId,         kAnyTag, kLastTag,                       R::MoreServerReplies,        F::NoExtendedId},
    {rc::kLongIdNotFound,       kAnyTag, kLastTag,                       R::MoreServerReplies,        F::LongIdNotFound},
    {rc::kAttribute,            kAnyTag, kLastTag,                       R::MoreServerReplies,        F::Attribute},
    {rc::kReversePlay,          kAnyTag, kLastTag,                       R::MoreServerReplies,        F::ReversePlay},
    {rc::kCreationReference,    kAnyTag, kLastTag,                       R::MoreServerReplies,        F::CreationReference},
    {rc::kRenameReference,      kAnyTag, kLastTag,                       R::MoreServerReplies,        F::RenameReference},
    {rc::kDeletionReference,    kAnyTag, kLastTag,                       R::MoreServerReplies,        F::DeletionReference},
    {rc::kNewId,                kAnyTag, kLastTag,                       R::MoreServerReplies,        F::NewId},
    {rc::kOperationStatus,      kAnyTag, kLastTag,                       R::MoreServerReplies,        F::OperationStatus},
    {rc::kServerClock,          kAnyTag, kLastTag,                       R::MoreServerReplies,        F::ServerClock},
    {rc::kDigitizingStatus,     kAnyTag, kLastTag,                       R::MoreServerReplies,        F::DigitizingStatus},
    {rc::kRemainingTime,        kAnyTag, kLastTag,                       R::MoreServerReplies,        F::RemainingTime},
    {rc::kRemainingTimeLong,    kAnyTag, kLastTag,                       R::MoreServerReplies,        F::RemainingTimeLong},
    {rc::kStorageCounts,        kAnyTag, kLastTag,                       R::MoreServerReplies,        F::StorageCounts},
    {rc::kAccepted,             kAnyTag, kLastTag,                       R::MoreServerReplies,        F::Accepted},
    {rc::kFormatClass,          kAnyTag, kLastTag,                       R::MoreServerReplies,        F::FormatClass},
    {rc::kRecordSettings,       kAnyTag, kLastTag,                       R::MoreServerReplies,        F::RecordSettings},
    {rc::kRecordSettingsCounted, kAnyTag, kLastTag,                      R::MoreServerReplies,        F::RecordSettingsCounted},
};

}  // namespace

std::span<const ReplyRouteRow> ReplyRouteTable() { return kReplyRoutes; }

ReplyRoute RouteReply(int code, int tag) {
    for (const ReplyRouteRow& row : kReplyRoutes)
        if (row.code == code && tag >= row.first_tag && tag <= row.last_tag) return row.route;
    return ReplyRoute::MoreServerReplies;
}

FollowUpRoute RouteFollowUpCode(int code) {
    for (const ReplyRouteRow& row : kReplyRoutes)
        if (row.code == code && row.follow_up != FollowUpRoute::None) return row.follow_up;
    return FollowUpRoute::None;
}

ReplyRoute FallbackRoute(ReplyRoute route) {
    return route == ReplyRoute::ListAttribute ? ReplyRoute::MoreServerReplies : route;
}

void ReplyDispatcher::SetDecoder(ReplyRoute route, ReplyDecoder decoder) {
    const auto i = static_cast<size_t>(route);
    if (i < decoders_.size()) decoders_[i] = std::move(decoder);
}

const ReplyDecoder& ReplyDispatcher::Decoder(ReplyRoute route) const {
    static const ReplyDecoder kNone;
    const auto i = static_cast<size_t>(route);
    return i < decoders_.size() ? decoders_[i] : kNone;
}

bool ReplyDispatcher::Run(ReplyRoute route, const ServerReplyContext& reply) const {
    const ReplyDecoder* d = &Decoder(route);
    if (!*d) d = &Decoder(FallbackRoute(route));
    if (!*d) return false;
    (*d)(reply);
    return true;
}

}  // namespace qvx
