// D2 84: the status flags of a stored ID (byte 3: bit 3 in record; byte 4: bit 0 protected; for
// the list load both bytes form the ID status word). The request tag names the conversation:
// list load, ID information window, replacing an existing ID for a new recording or a sub clip,
// deletion, the loaded clip of a channel and the rename check (automation jobs: automation/).
#include "core/number_reading.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_follow_up.h"

namespace qvx {

namespace {

const std::string kUnicodeBlock("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10);
const std::string kDeleteId("\xA8\x10", 2);
const std::string kStatusRequest("\x61\x20\x0B", 3);

constexpr int kTextDeleteProtected = 282;
constexpr int kTextIsProtected = 283;
constexpr int kTextDeleteRefusedProtected = 529;
constexpr const char* kRenameInRecord =
    "This ID can't be renamed at this time because it is in record.  Please try again later.";

// CF C2: the record cue-up of a new long ID (ten bytes 00 and the long ID) or a sub clip (00 00,
// the parent's ClipID8 and the sub clip's long ID). The count byte counts the data.
std::string LongIdCreation(std::string_view ten_bytes, std::string_view long_id) {
    std::string data = std::string(ten_bytes) + std::string(long_id);
    if (data.size() > 255) data.resize(255);
    return std::string("\xCF\xC2", 2) + static_cast<char>(data.size()) + data;
}

}  // namespace

void IdConversations::DecodeIdStatusReply(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain)) return;
    switch (r.tag) {
        case request_tag::kOrdinary: StatusForPanels(r); return;
        case request_tag::kListLoad: StatusForList(r); return;
        case request_tag::kCrashRecordOut: {
            // The rename check of the ID information window.
            if (r.payload.size() < 3) return;
            if (static_cast<uint8_t>(r.payload[2]) & 0x08) {
                ShowBox(kRenameInRecord);
                return;
            }
            std::string block("\xCF\xCA", 2);
            block.push_back(static_cast<char>(std::min<size_t>(8 + SpotInfoRenameID.size(), 255)));
            block += PadID8(SpotInfoID) + SpotInfoRenameID;
            Send(r.channel, block, request_tag::kIdInformation);
            return;
        }
        case request_tag::kManualRecordOut:
        case request_tag::kLoadId:
        case request_tag::kCrashRecord:
        case request_tag::kJobBase: return;
        default: break;
    }
    // Tags above 10 are the automation's (its job conversation takes tags 11..110).
    if (r.tag > request_tag::kJobBase) return;
    // Tags 2, 3, 6 and 7 decide on protection; a reply too short to say makes no decision.
    const bool has_flags = r.payload.size() >= 4;
    const bool is_protected = has_flags && (static_cast<uint8_t>(r.payload[3]) & 0x01);
    const ServerDomain& d = *link_.Domain(r.domain);
    ChannelConversation& c = channels_[r.channel];
    switch (r.tag) {
        case request_tag::kIdInformation:
            if (is_protected) ReplyMessageText += "\r" + Text(kTextDeleteProtected);
            if (SpotInfo) SpotInfo->SetText(SpotInfoControl::lblAT, ReplyMessageText);
            if (d.ExtendedIDs)
                FollowUp().ClipInfo().Ask(r.channel, std::string("\xC9\xC3", 2) +
                                                         decoders_.ClipInfo(kClipInfoSpotInfo)->ClipInfoRequestedID +
                                                         std::string(1, '\x07'), 57);
            return;
        case request_tag::kManualRecord: {
            if (!has_flags) return;
            if (is_protected) {
                ShowBox((d.LongIDs ? c.AddIDNewID32 : CleanIDText(c.AddIDNewID)) + " " + Text(kTextIsProtected));
                c.ChannelIdReplyReceived = true;
                c.ChannelIdAccepted = false;
                return;
            }
            if (c.AddIDByAddIDWindow) {
                FirmwareProgressStep = 0;
                if (hooks_.start_add_id_progress) hooks_.start_add_id_progress();
            }
            if (GangAddOpen && c.AddIDByGangAdd) {
                FirmwareProgressStep = 0;
                if (hooks_.start_gang_add_progress) hooks_.start_gang_add_progress();
            }
            Send(r.channel, kDeleteId + c.AddIDNewID, request_tag::kManualRecord);
            if (!d.LongIDs) {
                SendRecordCueUp(r.channel, c.AddIDTimecodeMode, c.AddIDPresetTimecode, c.AddIDNewID, 3);
                Send(r.channel, kStatusRequest, request_tag::kManualRecord);
            } else {
                if (d.Unicode) Send(r.channel, kUnicodeBlock, request_tag::kOrdinary);
                if (c.AddIDTimecodeMode >= 1)
                    Send(r.channel, std::string("\xC1\xB7", 2) + MapTimecodeMode(c.AddIDTimecodeMode),
                         request_tag::kOrdinary);
                Send(r.channel, LongIdCreation(std::string(10, '\0'), c.AddIDNewID32), request_tag::kManualRecord);
            }
            return;
        }
        case request_tag::kSubClip: {
            if (!has_flags) return;
            if (is_protected) {
                ShowBox((d.LongIDs ? SubClipID32 : CleanIDText(SubClipID)) + " " + Text(kTextIsProtected));
                SubclipReplyReceived = true;
                return;
            }
            const int ch = SubClipChannel;
            Send(ch, kDeleteId + SubClipID, request_tag::kSubClip);
            if (!d.LongIDs) {
                CreateSubClipOnServer(ch);
            } else {
                if (d.Unicode) Send(ch, kUnicodeBlock, request_tag::kOrdinary);
                Send(ch, LongIdCreation(std::string(2, '\0') + PadID8(SubClipParentID), SubClipID32),
                     request_tag::kSubClip);
            }
            return;
        }
        case request_tag::kDeleteId: {
            if (!has_flags) return;
            if (is_protected) {
                ShowBox(Text(kTextDeleteRefusedProtected));
                return;
            }
            const std::string& id8 = decoders_.ClipInfo(kClipInfoDeletion)->ClipInfoRequestedID;
            Send(r.channel, (d.ExtendedIDs ? std::string("\xC8\x4F", 2) : kDeleteId) + id8, request_tag::kDeleteId);
            // The audit line tells what was asked; the server's confirmation is asked for at once
            // with the existence query, whose answer writes the line that the ID was deleted.
            deletion_ = PendingDeletion{r.channel, id8, DeleteClipID32, UserName()};
            link_.services().Log("DELETE ID: Operator " + deletion_->user + " requested deletion of ID " + id8 + " / " +
                                 DeleteClipID32 + " via server " + ChannelLabel(r.channel) + ".");
            Send(r.channel, std::string("\xA8\x18", 2) + id8, request_tag::kDeleteId);
            return;
        }
        default: return;
    }
}

void IdConversations::StatusForList(const ServerReplyContext& r) {
    const ServerDomain& d = *link_.Domain(r.domain);
    PendingIdRecord& p = channels_[r.channel].PendingIdRecords;
    if (r.payload.size() >= 4)
        p.IDTypeFlags = static_cast<uint8_t>(r.payload[2]) * 256.0 + static_cast<uint8_t>(r.payload[3]);
    if (!d.ExtendedIDs) {
        if (hooks_.store_listed_id) hooks_.store_listed_id(r.domain, p);
        Send(r.channel, std::string("\xC0\x4D", 2), d.ListReplyTag);
        return;
    }
    // Extended domains: the clip's attributes are read first; the record is stored at their end.
    Send(r.channel, std::string("\xC9\xC3", 2) + p.ID + std::string(1, '\0'), 30);
}

void IdConversations::StatusForPanels(const ServerReplyContext& r) {
    const ServerDomain& d = *link_.Domain(r.domain);
    ChannelConversation& c = channels_[r.channel];
    const int ch = r.channel;
    c.ChannelClipProtected = r.payload.size() >= 4 && (static_cast<uint8_t>(r.payload[3]) & 0x01);
    const ClipInfoSlot& s = *decoders_.ClipInfo(ch);
    // The channel's panels show the clip's information and protection.
    decoders_.Readings(ch)->ClipProtected = c.ChannelClipProtected;
    decoders_.Events().Raise(ch, ChannelChange::ClipInfo);
    if (d.ExtendedIDs) FollowUp().ClipInfo().Ask(ch, std::string("\xC9\xC3", 2) + s.ClipInfoRequestedID + std::string(1, '\x0C'), 22);
}

}  // namespace qvx
