#include "server_link/list_load_conversation.h"

#include "core/number_reading.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_command.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

using server_command::kClipInformation;
using server_command::kNextListId;

}  // namespace

void ListLoadConversation::Decode(int code, const ServerReplyContext& r) {
    switch (code) {
        case reply_code::kIdSizes: DecodeIdSizesReply(r); return;
        case reply_code::kServerInformation: DecodeServerInformationReply(r); return;
        case reply_code::kClipInformation: RecordInformation(r); return;
        case reply_code::kIdNotFound: RecordNotFound(r); return;
        case reply_code::kIdStatus: RecordStatus(r); return;
        case reply_code::kIdStatusUnknownId: RecordNotFound(r); return;
        default: DecodeListReply(r); return;
    }
}

ListProgressBar* ListLoadConversation::ListProgress(int domain) {
    return domain >= 1 && domain <= 8 ? &progress_[domain] : nullptr;
}

void ListLoadConversation::DecodeListReply(const ServerReplyContext& r) {
    ServerDomain* d = LinkRecords::Domain(link_, r.domain);
    ChannelConversation* c = Channel(r.channel);
    if (!d || !c) return;
    d->ListReplyTag = r.tag;
    const int code = ReplyCode(r.payload);
    switch (code) {
        case reply_code::kListFirstId:
        case reply_code::kListFirstLongId:
            ListIdReply(r, code);
            return;
        case reply_code::kListNextId:
        case reply_code::kListNextLongId:
            ListIdReply(r, code);
            if ((code == reply_code::kListNextId && r.tag == request_tag::kFullList) ||
                (code == reply_code::kListNextLongId && r.tag == request_tag::kLongFullList))
                CountListedId(r, *d);
            return;
        case reply_code::kListEnd:
            ListEndReply(r);
            return;
        default:   // D0 4C: an empty list records its tag; the paging decides what it ends
            if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->ListEmpty(r.domain, r.tag);
            return;
    }
}

void ListLoadConversation::ListIdReply(const ServerReplyContext& r, int code) {
    ChannelConversation& c = *Channel(r.channel);
    const ServerDomain& d = *link_.Domain(r.domain);
    PendingIdRecord& pending = c.PendingIdRecords;
    VozavIvavListEntry entry;
    entry.InUse = true;
    const auto tell_paging = [&] {
        if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->ListId(r.domain, r.tag, entry);
    };
    if (code == reply_code::kListFirstId || code == reply_code::kListNextId) {
        entry.ID = std::string(r.payload.substr(2));
        switch (r.tag) {
            case request_tag::kFullList:
            case request_tag::kAddedList:
                tell_paging();
                pending = PendingIdRecord{};
                pending.ID = entry.ID;
                Send(r.channel, kClipInformation + pending.ID, request_tag::kListLoad);
                return;
            case request_tag::kRemovedList:
                tell_paging();
                Send(r.channel, kNextListId, d.ListReplyTag);
                return;
            default: return;
        }
    }
    // DF 4C / DF 4D: count (8 + long ID length), the ClipID8, the long ID.
    if (r.payload.size() < 3) return;
    const int count = static_cast<uint8_t>(r.payload[2]);
    entry.ID = std::string(r.payload.substr(3, 8));
    const auto take_long_id = [&] {
        entry.ExtIDLength = count - 8;
        entry.ExtID = r.payload.size() > 11 ? std::string(r.payload.substr(11)) : std::string();
        tell_paging();
        // A fresh record for each listed clip: nothing of the clip listed before it is stored
        // with this one.
        pending = PendingIdRecord{};
        pending.ID = entry.ID;
        pending.ExtIDLength = entry.ExtIDLength;
        pending.ExtID = entry.ExtID;
    };
    switch (r.tag) {
        case request_tag::kLongFullList:
        case request_tag::kLongAddedList:
            take_long_id();
            Send(r.channel, kClipInformation + pending.ID, request_tag::kListLoad);
            return;
        case request_tag::kLongRemovedList: {
            // Removed-ID entries carry the ClipID8 only.
            tell_paging();
            Send(r.channel, kNextListId, d.ListReplyTag);
            return;
        }
        default: return;
    }
}

void ListLoadConversation::CountListedId(const ServerReplyContext& r, ServerDomain& d) {
    ChannelConversation& c = *Channel(r.channel);
    if (ReplyCode(r.payload) == reply_code::kListNextLongId && d.VozavIvavLogging)
        link_.services().Log("ID From KRT " + std::string(r.payload.size() > 3 ? r.payload.substr(3) : "") +
                             " " + c.PendingIdRecords.ID);
    ++c.ListedIdCount;
    ListProgressBar& bar = progress_[r.domain];
    const int count = static_cast<int>(std::min<long>(c.ListedIdCount, 0x7FFFFFFF));
    if (count > bar.Maximum) bar.Maximum = count;
    bar.Value = count;
    if (ListLoadProgress* splash = link_.roles().Find<ListLoadProgress>()) {
        splash->ShowListProgress(r.domain, bar.Maximum, bar.Value);
        splash->RestartSplashClose();
    }
}

void ListLoadConversation::ListEndReply(const ServerReplyContext& r) {
    ServerDomain& d = *LinkRecords::Domain(link_, r.domain);
    switch (r.tag) {
        case request_tag::kFullList:
        case 11:
        case request_tag::kLongFullList: {
            // The clip store first closes the load (rows the list no longer holds go), so the
            // refreshed grid shows the domain as the server has it.
            if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->ListEnd(r.domain, r.tag);
            if (SpotBaseGridRefresh* grid = link_.roles().Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(r.domain);
            ListProgressBar& bar = progress_[r.domain];
            if (d.VozavIvavLogging)
                link_.services().Log("Loaded ID's on domain " + NumberText(static_cast<long long>(r.domain)) + " = " +
                                     NumberText(static_cast<long long>(bar.Value)));
            bar.Value = bar.Maximum;
            if (ListLoadProgress* splash = link_.roles().Find<ListLoadProgress>())
                splash->ShowListProgress(r.domain, bar.Maximum, bar.Value);
            d.ListInProgress = false;
            d.ListLoaded = true;
            return;
        }
        case request_tag::kAddedList:
        case 12:
        case request_tag::kLongAddedList:
            if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->ListEnd(r.domain, r.tag);
            if (SpotBaseGridRefresh* grid = link_.roles().Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(r.domain);
            return;
        case request_tag::kRemovedList:
        case 13:
        case request_tag::kLongRemovedList:
            // The paging works the removed IDs off and refreshes the grid at once.
            if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->ListEnd(r.domain, r.tag);
            return;
        default: return;
    }
}

// --- ID sizes -----------------------------------------------------------------------------------

void ListLoadConversation::DecodeIdSizesReply(const ServerReplyContext& r) {
    ServerDomain* d = LinkRecords::Domain(link_, r.domain);
    if (!d || r.payload.size() < 3) return;
    d->MaxIDLength = conv_.Settings.eight_byte_mode_only ? 8 : static_cast<uint8_t>(r.payload[2]);
    d->MaxDescriptionLength = 25;
    d->MaxAgencyLength = 15;
    if (d->MaxIDLength >= 9) d->LongIDs = true;
    if (d->MaxIDLength < 33) {
        d->Unicode = false;
    } else {
        // Unicode mode is asked of the domain's own channels only: a server of another domain
        // put into it would send its long IDs as UTF-16, which the station reads as bytes there.
        if (d->Unicode)
            for (int ch = 0; ch <= kMaxChannel; ++ch)
                if (link_.ChannelConfig(ch)->domain == r.domain)
                    Send(ch, server_command::kUnicodeMode, 0);
        d->ExtendedIDs = true;
        d->MaxIDLength = 32;
        if (OrvikSettingsMenu* menu = link_.roles().Find<OrvikSettingsMenu>()) menu->EnableOrvikSettings();
        d->MaxDescriptionLength = 120;
        d->MaxAgencyLength = 15;
    }
    // The preparation goes on on the list channel only. A channel that lost the role while its
    // preparation was answered late would otherwise end the election (its count at 200) for a
    // list that its new list channel may never be answered for.
    if (r.channel != d->ListChannel) return;
    conv_.SendVozavIvavListCommand(r.domain, r.channel, 2);
    d->ListElectionCount = 200;
}

// --- Server version -----------------------------------------------------------------------------

void ListLoadConversation::DecodeServerInformationReply(const ServerReplyContext& r) {
    if (r.tag != request_tag::kIdInformation) return;
    ServerDomain* d = LinkRecords::Domain(link_, r.domain);
    // Only the list channel's answer loads the list: a channel that lost the role while its list
    // preparation was answered late would start a second full list beside the new list channel's.
    if (!d || r.channel != d->ListChannel) return;
    if (!d->BulkDownload) {
        conv_.SendVozavIvavListCommand(r.domain, r.channel, 3);
        return;
    }
    const std::string_view version = r.payload.size() > 3 ? r.payload.substr(3, 10) : std::string_view();
    // The clip store checks the version, asks for the file on this channel and watches for it;
    // it falls back to the full list when the file cannot come.
    if (BulkClipFileOffer* store = link_.roles().Find<BulkClipFileOffer>()) {
        store->ServerInformation(r.domain, r.channel, version);
        return;
    }
    d->BulkDownloadSupported = false;
    conv_.SendVozavIvavListCommand(r.domain, r.channel, 3);
}

// --- The listed clip's record -------------------------------------------------------------------

// DF 5F under tag 1: the clip's information block; on long-ID domains the parent's long ID is asked
// first for a sub clip, then the status word.
void ListLoadConversation::RecordInformation(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    const ServerDomain* dp = link_.Domain(r.domain);
    if (!c || !dp || r.payload.size() < 2) return;
    const std::string_view block = r.payload.substr(2);
    const ServerDomain& d = *dp;
    PendingIdRecord& p = c->PendingIdRecords;
    const VideoStandard vs = link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
    const ClipInfoBlock info = DecodeClipInfoBlock(block, vs);
    p.InfoBlock = std::string(block);
    p.FamilyID = info.FamilyID;
    p.OwnParent = p.ID == p.FamilyID;
    if (!d.LongIDs) {
        Send(r.channel, server_command::kIdStatus + p.ID, request_tag::kListLoad);
        return;
    }
    if (!p.OwnParent) {
        // A sub clip: the parent's long ID is asked for first.
        Send(r.channel, server_command::kLongIdOf + p.FamilyID, request_tag::kListLoad);
        if (d.VozavIvavLogging) link_.services().Log("Request Extended ID From Family " + p.FamilyID);
        return;
    }
    p.ExtFamilyID = p.ExtID;
    Send(r.channel, server_command::kIdStatus + p.ID, request_tag::kListLoad);
    if (d.VozavIvavLogging) link_.services().Log("Request Special Attributes " + p.ID);
}

// D0 00 under tag 1, or D0 84 (no status: the clip went between its information and its status):
// the list goes on with its next ID.
void ListLoadConversation::RecordNotFound(const ServerReplyContext& r) {
    ServerDomain* d = LinkRecords::Domain(link_, r.domain);
    if (!Channel(r.channel) || !d) return;
    Send(r.channel, kNextListId, d->ListReplyTag);
}

// D2 84 under tag 1: the status word; the record is stored (after its attributes on extended
// domains) and the list goes on.
void ListLoadConversation::RecordStatus(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain)) return;
    const ServerDomain& d = *link_.Domain(r.domain);
    PendingIdRecord& p = Channel(r.channel)->PendingIdRecords;
    if (r.payload.size() >= 4)
        p.IDTypeFlags = static_cast<uint8_t>(r.payload[2]) * 256.0 + static_cast<uint8_t>(r.payload[3]);
    if (!d.ExtendedIDs) {
        if (ClipListReplies* paging = link_.roles().Find<ClipListReplies>()) paging->StoreListedId(r.domain, p);
        Send(r.channel, kNextListId, d.ListReplyTag);
        return;
    }
    // Extended domains: the clip's attributes are read first; the record is stored at their end.
    Send(r.channel, server_command::kAttribute + p.ID + std::string(1, '\0'), 30);
}

}  // namespace qvx
