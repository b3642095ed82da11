// DF 5F: the clip information of an ID that exists. The request tag says who asked: the channel's
// loaded clip, the list load, the ID information window, ID creation, loading, sub clips,
// deletion or crash recording (an automation job's are the job conversation's, in automation/).
#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_follow_up.h"

namespace qvx {

namespace {

// Reacts to the server's description of an existing clip by deciding, from the request tag, what
// the asking operation does next. The dispatcher checks channel, domain and length, drops the two
// code bytes and passes the rest on to be decoded into a ClipInfoSlot or the channel's
// PendingIdRecords. No step waits for an answer: the next request is sent under a tag, and later
// replies work with the values left in the members. The crash recording branch does not read the
// block at all; the reply itself means that the ID is taken.
const std::string kClipInformation("\xC8\x4A", 2);
const std::string kIdStatus("\xC8\x84", 2);
const std::string kExtendedId("\xC8\xC3", 2);

constexpr int kTextParent = 218;
constexpr int kTextSubclip = 219;
constexpr int kTextSubclips = 221;
constexpr int kTextReplaceId = 225;
constexpr int kTextParentContains = 229;
constexpr int kTextCannotReplace = 230;
constexpr int kTextDeleteHasChildren = 528;

}  // namespace

void IdConversations::DecodeClipInformationReply(const ServerReplyContext& r) {
    // The helpers below dereference the domain and index channels_ without checks of their own, so
    // both are settled here. A payload of exactly two bytes passes with an empty block; creation,
    // sub clip and deletion test completeness themselves.
    ChannelConversation* c = Channel(r.channel);
    const ServerDomain* d = link_.Domain(r.domain);
    if (!c || !d || r.payload.size() < 2) return;
    const std::string_view block = r.payload.substr(2);
    switch (r.tag) {
        case request_tag::kOrdinary: {
            // The channel number is the slot here, so each channel keeps its own clip's data; the
            // window, creation, sub clip and deletion use named slots instead.
            decoders_.DecodeClipInfo(r.domain, r.channel, block);
            Send(r.channel, kIdStatus + decoders_.ClipInfo(r.channel)->ClipInfoRequestedID, request_tag::kOrdinary);
            return;
        }
        case request_tag::kListLoad: ClipInfoTag1(r, block); return;
        case request_tag::kIdInformation: ClipInfoTag2(r, block); return;
        case request_tag::kManualRecord: ClipInfoReplace(r, block, false); return;
        case request_tag::kLoadId:
            // 40 41 goes out before the load itself (28 31 with the ID), and only for a clip that
            // passes the format check. The hook and TellLoadAnswered run either way, so a rejected
            // clip also ends the load request.
            if (decoders_.CheckClipFormat(r.channel, block, false)) {
                Send(r.channel, std::string("\x40\x41", 2), request_tag::kLoadId);
                Send(r.channel, std::string("\x28\x31", 2) + c->LoadIDRequestedID, request_tag::kLoadId);
            }
            if (hooks_.unload_load_id) hooks_.unload_load_id();
            TellLoadAnswered(r.channel);
            return;
        case request_tag::kSubClip: ClipInfoReplace(r, block, true); return;
        case request_tag::kDeleteId: {
            decoders_.DecodeClipInfo(r.domain, kClipInfoDeletion, block);
            const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoDeletion);
            // Completeness is tested before the sub clip count, because a truncated block cannot
            // show that the clip has no sub clips. The status query that carries the deletion on
            // goes out only when both tests pass.
            if (!ClipInfoBlockComplete(block)) {
                ShowBox(kDeleteInfoIncomplete);
                return;
            }
            if (s.ClipInfoFlags > 0) {
                ShowBox(Text(kTextDeleteHasChildren));
                return;
            }
            Send(r.channel, kIdStatus + s.ClipInfoRequestedID, request_tag::kDeleteId);
            return;
        }
        case request_tag::kCrashRecord: ClipInfoTag9(r); return;
        default: return;   // 4 and 8: nobody asks with these
    }
}

// Fills the channel's pending list record and asks for the next piece. Without long IDs that is
// the status at once; with them, a sub clip needs its parent's long ID first.
void IdConversations::ClipInfoTag1(const ServerReplyContext& r, std::string_view block) {
    ServerDomain& d = *link_.Domain(r.domain);
    PendingIdRecord& p = channels_[r.channel].PendingIdRecords;
    const VideoStandard vs = link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
    const ClipInfoBlock info = DecodeClipInfoBlock(block, vs);
    // Copied, because the block is only a view into this reply's payload and the record has to
    // outlast it.
    p.InfoBlock = std::string(block);
    p.FamilyID = info.FamilyID;
    // A clip is its own parent when both IDs are equal: ID AAAA0001 with family AAAA0001 gives
    // true, ID AAAA0002 with that family gives false.
    p.OwnParent = p.ID == p.FamilyID;
    if (!d.LongIDs) {
        Send(r.channel, kIdStatus + p.ID, request_tag::kListLoad);
        return;
    }
    if (!p.OwnParent) {
        // A sub clip: the parent's long ID is asked for first.
        Send(r.channel, kExtendedId + p.FamilyID, request_tag::kListLoad);
        if (d.VozavIvavLogging) link_.services().Log("Request Extended ID From Family " + p.FamilyID);
        return;
    }
    // The clip is the family's parent, so its own long ID is also the family's and no lookup is
    // needed.
    p.ExtFamilyID = p.ExtID;
    Send(r.channel, kIdStatus + p.ID, request_tag::kListLoad);
    if (d.VozavIvavLogging) link_.services().Log("Request Special Attributes " + p.ID);
}

void IdConversations::ClipInfoTag2(const ServerReplyContext& r, std::string_view block) {
    const ServerDomain& d = *link_.Domain(r.domain);
    decoders_.DecodeClipInfo(r.domain, kClipInfoSpotInfo, block);
    const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoSpotInfo);
    // Without a window nothing is drawn, but the decoding, the next request and the stored values
    // below still go ahead.
    const auto show = [&](SpotInfoControl control, const std::string& text) {
        if (SpotInfo) SpotInfo->SetText(control, text);
    };
    if (!d.ExtendedIDs) show(SpotInfoControl::cmbAG, s.ClipInfoAgency);
    show(SpotInfoControl::cmbTYPE, s.ClipInfoType);
    if (s.ClipInfoMatch) {
        ReplyMessageText = Text(kTextParent) + "\r" + Text(kTextSubclips) + ":" + SignedNumberText(s.ClipInfoFlags);
        Send(r.channel, kIdStatus + s.ClipInfoRequestedID, request_tag::kIdInformation);
    } else if (d.LongIDs) {
        // ReplyMessageText is not set in this branch: only the parent's ClipID8 is known, and its
        // long ID has to be asked for first.
        FollowUp().ClipInfo().Ask(r.channel, kExtendedId + s.ClipInfoID, request_tag::kIdInformation);
    } else {
        // The family ID is shown: its bytes are Windows-1252 text like every single-byte text.
        ReplyMessageText = Text(kTextSubclip) + "\r" + Text(kTextParent) + ":" + Windows1252ToUtf8(s.ClipInfoID);
        Send(r.channel, kIdStatus + s.ClipInfoRequestedID, request_tag::kIdInformation);
    }
    show(SpotInfoControl::lblED, s.ClipInfoKillDate);
    show(SpotInfoControl::lblRD, s.ClipInfoRecordDate);
    show(SpotInfoControl::lblSOM, s.ClipInfoSOM);
    show(SpotInfoControl::lblEOM, s.ClipInfoEOM);
    show(SpotInfoControl::lblDUR, s.ClipInfoDuration);
    if (!d.ExtendedIDs) show(SpotInfoControl::txtDESC, s.ClipInfoDescription);
    // Stored on every domain, although agency and description are not shown above when the domain
    // has extended IDs.
    SpotInfoDescription = s.ClipInfoDescription;
    SpotInfoAgency = s.ClipInfoAgency;
    SpotInfoType = s.ClipInfoType;
    SpotInfoKillDate = s.ClipInfoKillDate;
}

// The ID to be created (tag 3) or the sub clip's ID (tag 6) exists already: the operator decides
// whether it is replaced; a parent of sub clips never is.
void IdConversations::ClipInfoReplace(const ServerReplyContext& r, std::string_view block, bool sub_clip) {
    const ServerDomain& d = *link_.Domain(r.domain);
    ChannelConversation& c = channels_[r.channel];
    const int slot = sub_clip ? kClipInfoSubClip : kClipInfoCreation;
    // The creation slot gets its requested ID before the block is decoded into it; for a sub clip,
    // the long-ID lookup (D8 C4) fills its slot before asking.
    if (!sub_clip) decoders_.ClipInfo(slot)->ClipInfoRequestedID = c.AddIDNewID;
    decoders_.DecodeClipInfo(r.domain, slot, block);
    const ClipInfoSlot& s = *decoders_.ClipInfo(slot);
    const std::string name = d.LongIDs ? (sub_clip ? SubClipID32 : c.AddIDNewID32)
                                       : CleanIDText(sub_clip ? SubClipID : c.AddIDNewID);
    // For a new ID, received without accepted means refused. A sub clip has one flag, which
    // CreateSubClipOnServer also sets on success, so it says that the request is finished, not
    // that a clip was made.
    const auto refuse = [&] {
        if (sub_clip) {
            SubclipReplyReceived = true;
        } else {
            c.ChannelIdReplyReceived = true;
            c.ChannelIdAccepted = false;
        }
    };
    if (!ClipInfoBlockComplete(block)) {
        ShowBox(name + kReplaceInfoIncomplete);
        refuse();
        return;
    }
    if (s.ClipInfoFlags > 0) {
        ShowBox(name + " " + Text(kTextParentContains) + SignedNumberText(s.ClipInfoFlags) + " " +
                Text(kTextCannotReplace));
        refuse();
        return;
    }
    // The privilege is looked at only after a Yes; a No and a missing privilege end in the same
    // refusal.
    if (AskYesNo(name + " " + Text(kTextReplaceId)) != BoxAnswer::Yes || !Privileged(2)) {
        refuse();
        return;
    }
    // Nothing is replaced yet and no flag is set: the status is asked for first, under the tag of
    // the operation. The sub clip's query goes out on SubClipChannel, not on the channel that
    // answered.
    if (sub_clip)
        Send(SubClipChannel, kIdStatus + s.ClipInfoRequestedID, request_tag::kSubClip);
    else
        Send(r.channel, kIdStatus + c.AddIDNewID, request_tag::kManualRecord);
}

// Tries the next ID with the same question. Another DF 5F leads back here, so the search goes on
// until D0 00 reports an ID that does not exist and the recording can start.
void IdConversations::ClipInfoTag9(const ServerReplyContext& r) {
    NextCrashRecordName(r.channel, true);
    Send(r.channel, kClipInformation + channels_[r.channel].ChannelNextRecordID, request_tag::kCrashRecord);
}

// The crash recording's ID was taken: the next number, and its name. On 8-byte domains the ID is
// the padded ClipID8 (its NUL bytes are part of the name).
void IdConversations::NextCrashRecordName(int channel, bool pad) {
    ChannelConversation& c = channels_[channel];
    const ServerDomain* d = DomainOf(channel);
    const int max_length = d ? d->MaxIDLength : 8;
    // Assigned, not appended, so nothing of the rejected name is carried into the new one.
    c.CrashRecordName = Settings.crash_day_prefix ? FormatDayTwoDigits(loop_.clock().LocalNow().day) : "";
    const std::string next = IncrementID(c.ChannelNextRecordID, max_length);
    c.ChannelNextRecordID = pad ? PadID8(next) : next;
    if (Settings.crash_record_prefix) c.CrashRecordName += ChannelLabel(channel) + "_";
    // The ID must already be incremented here. With both switches off, prefix "N-", ID "A0000008"
    // and append "-X" give "N-A0000008-X".
    c.CrashRecordName += Settings.sv_crash_record_prefix + c.ChannelNextRecordID + Settings.sv_crash_record_append;
}

}  // namespace qvx
