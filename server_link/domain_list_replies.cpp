// A domain's clip list: the list pages (one ID per request and answer), the ID sizes of the
// domain's server and the server version that chooses between the bulk clip file and paging.
#include "core/number_reading.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"

namespace qvx {

namespace {

const std::string kClipInformation("\xC8\x4A", 2);
const std::string kNextId("\xC0\x4D", 2);

}  // namespace

void IdConversations::DecodeListReply(const ServerReplyContext& r) {
    ServerDomain* d = link_.Domain(r.domain);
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
            if (hooks_.list_empty) hooks_.list_empty(r.domain, r.tag);
            return;
    }
}

void IdConversations::ListIdReply(const ServerReplyContext& r, int code) {
    ChannelConversation& c = channels_[r.channel];
    const ServerDomain& d = *link_.Domain(r.domain);
    PendingIdRecord& pending = c.PendingIdRecords;
    VozavIvavListEntry entry;
    entry.InUse = true;
    const auto tell_paging = [&] {
        if (hooks_.list_id) hooks_.list_id(r.domain, r.tag, entry);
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
                Send(r.channel, kNextId, d.ListReplyTag);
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
            Send(r.channel, kNextId, d.ListReplyTag);
            return;
        }
        default: return;
    }
}

void IdConversations::CountListedId(const ServerReplyContext& r, ServerDomain& d) {
    ChannelConversation& c = channels_[r.channel];
    if (ReplyCode(r.payload) == reply_code::kListNextLongId && d.VozavIvavLogging)
        link_.services().Log("ID From KRT " + std::string(r.payload.size() > 3 ? r.payload.substr(3) : "") +
                             " " + c.PendingIdRecords.ID);
    ++c.ListedIdCount;
    ListProgressBar& bar = progress_[r.domain];
    const int count = static_cast<int>(std::min<long>(c.ListedIdCount, 0x7FFFFFFF));
    if (count > bar.Maximum) bar.Maximum = count;
    bar.Value = count;
    if (hooks_.show_list_progress) hooks_.show_list_progress(r.domain, bar.Maximum, bar.Value);
    if (hooks_.restart_splash_close) hooks_.restart_splash_close();
}

void IdConversations::ListEndReply(const ServerReplyContext& r) {
    ServerDomain& d = *link_.Domain(r.domain);
    switch (r.tag) {
        case request_tag::kFullList:
        case 11:
        case request_tag::kLongFullList: {
            // The clip store first closes the load (rows the list no longer holds go), so the
            // refreshed grid shows the domain as the server has it.
            if (hooks_.list_end) hooks_.list_end(r.domain, r.tag);
            if (SpotBaseGridRefresh* grid = link_.roles().Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(r.domain);
            ListProgressBar& bar = progress_[r.domain];
            if (d.VozavIvavLogging)
                link_.services().Log("Loaded ID's on domain " + SignedNumberText(r.domain) + " = " +
                                     SignedNumberText(bar.Value));
            bar.Value = bar.Maximum;
            if (hooks_.show_list_progress) hooks_.show_list_progress(r.domain, bar.Maximum, bar.Value);
            d.ListInProgress = false;
            return;
        }
        case request_tag::kAddedList:
        case 12:
        case request_tag::kLongAddedList:
            if (hooks_.list_end) hooks_.list_end(r.domain, r.tag);
            if (SpotBaseGridRefresh* grid = link_.roles().Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(r.domain);
            return;
        case request_tag::kRemovedList:
        case 13:
        case request_tag::kLongRemovedList:
            // The paging works the removed IDs off and refreshes the grid at once.
            if (hooks_.list_end) hooks_.list_end(r.domain, r.tag);
            return;
        default: return;
    }
}

// --- ID sizes -----------------------------------------------------------------------------------

void IdConversations::DecodeIdSizesReply(const ServerReplyContext& r) {
    ServerDomain* d = link_.Domain(r.domain);
    if (!d || r.payload.size() < 3) return;
    d->MaxIDLength = Settings.eight_byte_mode_only ? 8 : static_cast<uint8_t>(r.payload[2]);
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
                    Send(ch, std::string("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10), 0);
        d->ExtendedIDs = true;
        d->MaxIDLength = 32;
        if (hooks_.enable_orvik_settings) hooks_.enable_orvik_settings();
        d->MaxDescriptionLength = 120;
        d->MaxAgencyLength = 15;
    }
    SendVozavIvavListCommand(r.domain, r.channel, 2);
    d->ListElectionCount = 200;
}

// --- Server version -----------------------------------------------------------------------------

void IdConversations::DecodeServerInformationReply(const ServerReplyContext& r) {
    if (r.tag != request_tag::kIdInformation) return;
    ServerDomain* d = link_.Domain(r.domain);
    if (!d) return;
    if (!d->BulkDownload) {
        SendVozavIvavListCommand(r.domain, r.channel, 3);
        return;
    }
    const std::string_view version = r.payload.size() > 3 ? r.payload.substr(3, 10) : std::string_view();
    // The clip store checks the version, asks for the file on this channel and watches for it;
    // it falls back to the full list when the file cannot come.
    if (hooks_.server_information) {
        hooks_.server_information(r.domain, r.channel, version);
        return;
    }
    d->BulkDownloadSupported = false;
    SendVozavIvavListCommand(r.domain, r.channel, 3);
}

}  // namespace qvx
