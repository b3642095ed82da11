#include "server_link/id_creation_conversation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/clip_attributes.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

using server_command::kClipInformation;
using server_command::kDeleteId;
using server_command::kIdExistence;
using server_command::kIdStatus;
using server_command::kLoadId;
using server_command::kPrepareLoad;

constexpr int kTextReplaceId = 225;
constexpr int kTextParentContains = 229;
constexpr int kTextCannotReplace = 230;
constexpr int kTextNotInVozavIvav = 235;
constexpr int kTextIsProtected = 283;
constexpr int kTextUnsupportedFormat = 786;
constexpr int kTextDeleteHasChildren = 528;
constexpr int kTextDeleteRefusedProtected = 529;
constexpr const char* kReplaceAnsweredTooLate = " was not replaced: its creation had been given up before the answer.";

}  // namespace

void IdCreationConversation::Decode(int code, const ServerReplyContext& r) {
    switch (code) {
        case reply_code::kClipInformation: DecodeClipInformationReply(r); return;
        case reply_code::kIdNotFound: DecodeIdNotFoundReply(r); return;
        case reply_code::kIdStatus: DecodeIdStatusReply(r); return;
        case reply_code::kIdExistence: DecodeIdExistenceReply(r); return;
        case reply_code::kLongIdLookup: DecodeLongIdLookupReply(r); return;
        default: return;
    }
}

void IdCreationConversation::DecodeClipInformationReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    const ServerDomain* d = link_.Domain(r.domain);
    if (!c || !d || r.payload.size() < 2) return;
    const std::string_view block = r.payload.substr(2);
    switch (r.tag) {
        case request_tag::kOrdinary: {
            decoders_.DecodeClipInfo(r.domain, r.channel, block);
            Send(r.channel, kIdStatus + decoders_.ClipInfo(r.channel)->ClipInfoRequestedID, request_tag::kOrdinary);
            return;
        }
        case request_tag::kManualRecord: ClipInfoReplace(r, block, false); return;
        case request_tag::kLoadId: {
            // The clip whose information this is: a second load on the channel may have been
            // asked since. The Load ID window closes on this answer whatever it says. A clip the
            // channel cannot play is refused as an unknown ID is: the answer ends every wait for it
            // before its box, so that no bound running while the operator reads the box reports
            // the server silent.
            const std::string id = conv_.AnsweredLoadId(r, kClipInformation);
            if (LoadIdWindowClosing* w = link_.roles().Find<LoadIdWindowClosing>()) w->UnloadLoadId(r.channel, id);
            if (!decoders_.CheckClipFormat(r.channel, block, true)) {
                conv_.TellLoadRefused(r.channel, id, Text(kTextUnsupportedFormat));
                return;
            }
            Send(r.channel, server_command::kPrepareLoad, request_tag::kLoadId);
            Send(r.channel, server_command::kLoadId + id, request_tag::kLoadId);
            conv_.TellLoadAnswered(r.channel, id);
            return;
        }
        case request_tag::kSubClip:
            // The sub clip whose check this answers takes it by its ticket.
            if (!conv_.DeliverSubClipCheck(r)) ClipInfoReplace(r, block, true);
            return;
        case request_tag::kDeleteId:
            // The deletion whose check this answers takes it by its ticket.
            if (!conv_.DeliverDeletionCheck(r)) DeletionClipInformation(r);
            return;
        case request_tag::kCrashRecord: ClipInfoTag9(r); return;
        default: return;   // 4 and 8: nobody asks with these
    }
}

// The ID to be created (tag 3) or the sub clip's ID (tag 6) exists already: the operator decides
// whether it is replaced; a parent of sub clips never is.
void IdCreationConversation::ClipInfoReplace(const ServerReplyContext& r, std::string_view block, bool sub_clip) {
    const ServerDomain& d = *link_.Domain(r.domain);
    ChannelConversation& c = (*Channel(r.channel));
    // The answer about an ID given up at its limit (a digitizing row), after the channel went on
    // to another ID: the question is that ID's own answer to raise, and a parent this ID is not
    // must not refuse its creation. A sub clip's answer comes by its check's ticket.
    if (!sub_clip && !AnswersAboutId8(r, kClipInformation, c.AddIDNewID)) {
        link_.services().Log(AnsweredId8Text(r, kClipInformation) + ": the server's answer that the ID exists came " +
                             "after the channel went on to another ID; nothing was asked or changed.");
        return;
    }
    const int slot = sub_clip ? kClipInfoSubClip : kClipInfoCreation;
    if (!sub_clip) LinkRecords::ClipInfo(decoders_, slot)->ClipInfoRequestedID = c.AddIDNewID;
    decoders_.DecodeClipInfo(r.domain, slot, block);
    const ClipInfoSlot& s = *decoders_.ClipInfo(slot);
    const std::string name = d.LongIDs ? (sub_clip ? conv_.SubClipID32 : c.AddIDNewID32)
                                       : ShownID8(sub_clip ? conv_.SubClipID : c.AddIDNewID);
    // The server has answered: the sub clip's creation now waits for the operator alone.
    std::optional<SubClipRoad::Question> asking;
    if (sub_clip) asking.emplace(conv_.SubClipBusy());
    // The creation answered, as it stands before any box: a refusal told after the box ends only
    // that creation, never one the channel went on to while the operator read it.
    const IdConversations::CreationAsked answered = conv_.AskedCreation(r.channel);
    const auto refuse = [&] {
        if (sub_clip) conv_.SubclipReplyReceived = true;
        else conv_.RefuseAskedCreation(r.channel, answered);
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
    // The answer acts only on the creation asked about: the one that handed it over may give it up
    // while the operator decides (a digitize row's answer limit) and the channel go on to another
    // ID, whose clip the answer must not touch.
    const BoxAnswer answer = AskYesNo(name + " " + Text(kTextReplaceId));
    if (!sub_clip && !conv_.StillAsked(r.channel, answered)) {
        link_.services().Log(name + ": the answer to the replace question came after its creation was given up; " +
                             "nothing was changed.");
        if (answer == BoxAnswer::Yes) ShowBox(name + kReplaceAnsweredTooLate);
        return;
    }
    if (answer != BoxAnswer::Yes || !Privileged(2)) {
        refuse();
        return;
    }
    if (sub_clip) {
        conv_.AwaitSubClipCheck(conv_.SubClipChannel, kIdStatus + s.ClipInfoRequestedID);
        Send(conv_.SubClipChannel, kIdStatus + s.ClipInfoRequestedID, request_tag::kSubClip);
    } else {
        replace_asked_[static_cast<size_t>(r.channel)] = answered;
        Send(r.channel, kIdStatus + c.AddIDNewID, request_tag::kManualRecord);
    }
}

void IdCreationConversation::ClipInfoTag9(const ServerReplyContext& r) {
    // The answer about a number of a crash recording given up at its bound, after the crash-record
    // key asked again: the present search's own answers move its number on.
    if (!AnswersAboutId8(r, kClipInformation, (*Channel(r.channel)).ChannelNextRecordID)) {
        link_.services().Log("Crash record " + AnsweredId8Text(r, kClipInformation) +
                             ": the server's answer came after the crash record was given up; nothing was cued.");
        return;
    }
    NextCrashRecordName(r.channel, true);
    Send(r.channel, kClipInformation + (*Channel(r.channel)).ChannelNextRecordID, request_tag::kCrashRecord);
}

// The crash recording's ID was taken: the next number, and its name. On 8-byte domains the ID is
// the padded ClipID8 (its NUL bytes are part of the name).
void IdCreationConversation::NextCrashRecordName(int channel, bool pad) {
    ChannelConversation& c = (*Channel(channel));
    const ServerDomain* d = DomainOf(channel);
    const int max_length = d ? d->MaxIDLength : 8;
    c.CrashRecordName = conv_.Settings.crash_day_prefix ? FormatDayTwoDigits(loop_.clock().LocalNow().day) : "";
    const std::string next = IncrementID(c.ChannelNextRecordID, max_length);
    c.ChannelNextRecordID = pad ? PadID8(next) : next;
    if (conv_.Settings.crash_record_prefix) c.CrashRecordName += ChannelLabel(channel) + "_";
    c.CrashRecordName += conv_.Settings.sv_crash_record_prefix + c.ChannelNextRecordID + conv_.Settings.sv_crash_record_append;
}

// --- D0 00 --------------------------------------------------------------------------------------

// The sub clip of the sub-clip window made on the server (CF 85: ID, parent, mark in and out)
// with its attributes, then the window closes.
void IdCreationConversation::CreateSubClipOnServer(int ch) {
    const TimecodeBcd som = TimecodeToBcd(conv_.SubClipSOM, false);
    const TimecodeBcd eom = TimecodeToBcd(conv_.SubClipEOM, false);
    Send(ch, server_command::kSubClip + conv_.SubClipID + conv_.SubClipParentID + std::string(som.begin(), som.end()) +
                 std::string(eom.begin(), eom.end()), 6);
    ClipAttributes a;
    a.id = conv_.SubClipID;
    a.kill_date = conv_.SubClipKillDate;
    a.description = conv_.SubClipDescription;
    a.agency = conv_.SubClipAgency;
    a.type = conv_.SubClipType;
    a.source = std::string(kKeepAttribute);
    a.user = UserName() + Text(709);
    a.department = conv_.SubClipDepartment;
    a.title = conv_.SubClipTitle;
    for (int k = 0; k < 4; ++k) a.user_fields[k] = conv_.SubClipUserFields[k + 1];
    decoders_.WriteClipAttributes(ch, a);
    if (conv_.SubClipReStripe) {
        // The sub clip's time code starts again at zero (drop-frame flag set: 40 00 00 00).
        conv_.SubClipReStripe = false;
        const TimecodeBcd zero = TimecodeToBcd("00:00:00;00", true);
        Send(ch, server_command::kReStripe + std::string(zero.begin(), zero.end()) + conv_.SubClipID, 0);
    }
    if (SubClipWindowClosing* w = link_.roles().Find<SubClipWindowClosing>()) w->UnloadSubClip();
    conv_.SubclipReplyReceived = true;
}

void IdCreationConversation::DecodeIdNotFoundReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    ServerDomain* d = LinkRecords::Domain(link_, r.domain);
    if (!c || !d) return;
    switch (r.tag) {
        case request_tag::kManualRecord:
            // The answer about an ID the channel no longer creates (a digitizing row given up at
            // its limit, the next row's ID asked since): the present creation's own answer follows
            // and decides; this one must not cue the present ID's recording unchecked.
            if (!AnswersAboutId8(r, kClipInformation, c->AddIDNewID)) {
                link_.services().Log(AnsweredId8Text(r, kClipInformation) +
                                     ": the server's answer that the ID is free came after the channel went on to " +
                                     "another ID; nothing was recorded.");
                return;
            }
            if (c->AddIDByAddIDWindow) {
                conv_.FirmwareProgressStep = 0;
                if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartAddIdProgress(r.channel);
            }
            if (conv_.GangAddOpen && conv_.GangAddSent && c->AddIDByGangAdd) {
                conv_.FirmwareProgressStep = 0;
                if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartGangAddProgress();
            }
            conv_.SendRecordCueUp(r.channel, c->AddIDTimecodeMode, c->AddIDPresetTimecode, c->AddIDNewID, 3);
            conv_.FollowUp().AskRecordStatus(r.channel, request_tag::kManualRecord);
            return;
        case request_tag::kSubClip:
            // The sub clip whose check this answers takes it by its ticket.
            if (!conv_.DeliverSubClipCheck(r)) CreateSubClipOnServer(conv_.SubClipChannel);
            return;
        case request_tag::kCrashRecord:
            // The answer about a number of a crash recording given up at its bound, after the
            // crash-record key asked again: the present search's own answers pick its free number.
            if (!AnswersAboutId8(r, kClipInformation, c->ChannelNextRecordID)) {
                link_.services().Log("Crash record " + AnsweredId8Text(r, kClipInformation) +
                                     ": the server's answer came after the crash record was given up; nothing was cued.");
                return;
            }
            Send(r.channel, server_command::kRecordCueUp + c->ChannelNextRecordID, request_tag::kCrashRecord);
            conv_.FollowUp().AskRecordStatus(r.channel, request_tag::kCrashRecord);
            return;
        case request_tag::kDeleteId:
            // No clip of the deletion's ID: its check is answered, and nothing more is done.
            conv_.DeliverDeletionCheck(r);
            return;
        case request_tag::kLoadId:
            // The server has no clip of that ID: nothing is loaded.
            conv_.TellLoadAnswered(r.channel, conv_.AnsweredLoadId(r, kClipInformation));
            return;
        default: break;
    }
}

// --- 81 18 --------------------------------------------------------------------------------------

void IdCreationConversation::DecodeIdExistenceReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    if (!c || r.payload.size() < 3) return;
    const bool exists = r.payload[2] != 0;
    switch (r.tag) {
        case request_tag::kLoadId: {
            const std::string id = conv_.AnsweredLoadId(r, kIdExistence);
            if (!exists) {
                conv_.TellLoadRefused(r.channel, id,
                                      IdConversations::LoadRefusalText(*c, id, IdConversations::LoadAskedBy::Id8,
                                                                       Text(kTextNotInVozavIvav)));
                return;
            }
            Send(r.channel, kClipInformation + id, request_tag::kLoadId);
            return;
        }
        case request_tag::kDeleteId:
            ExistenceForDeletion(r);
            return;
        case request_tag::kCrashRecordOut:
            // A digitizing preparation's: its ticket's (PrepareAnswered).
            link_.tickets().Deliver(TicketKind::PrepareLoad, r);
            return;
        default: break;
    }
}

// The answer to a digitizing preparation's check of `asked` (81 18, or D8 C4 with the long ID's
// ClipID8), handed over by its live ticket: the clip is loaded and the preparation acknowledged.
// The ticket ends with the run's next row, stop or close and at its limit, so an answer about a
// row already given up never gets here to load that row's clip or pass for the next row's
// acknowledgement.
void IdCreationConversation::PrepareAnswered(const ServerReplyContext& r, const std::string& asked) {
    ChannelConversation* c = Channel(r.channel);
    if (!c || r.payload.size() < 3) return;
    std::string id = asked;
    if (ReplyCode(r.payload) == reply_code::kIdExistence) {
        if (r.payload[2] == 0) return;
    } else {
        id = r.payload.substr(2, 8);
        // The load goes on by the ClipID8 named, unless the operator has asked another load on
        // the channel since.
        if (c->LoadIDRequestedID == asked) c->LoadIDRequestedID = id;
    }
    Send(r.channel, kPrepareLoad, request_tag::kLoadId);
    Send(r.channel, kLoadId + id, request_tag::kLoadId);
    c->ChannelPrepareAcknowledged = true;
}

// The existence query after a deletion: the audit line is completed by what the server says.
void IdCreationConversation::ExistenceForDeletion(const ServerReplyContext& r) {
    if (!deletion_ || deletion_->channel != r.channel) return;
    const IdConversations::PendingDeletion del = *deletion_;
    deletion_.reset();
    conv_.EndDeletion();
    if (r.payload[2] == 0) {
        link_.services().Log("DELETE ID: Operator " + del.user + " deleted ID " + del.id8 + " / " + del.id32 +
                             " via server " + ChannelLabel(r.channel) + ".");
    } else {
        link_.services().Log("DELETE ID: ID " + del.id8 + " / " + del.id32 + " is still on server " +
                             ChannelLabel(r.channel) + "; the deletion requested by operator " + del.user +
                             " did not take place.");
    }
}

// --- D8 C4 --------------------------------------------------------------------------------------

void IdCreationConversation::DecodeLongIdLookupReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    const ServerDomain* d = link_.Domain(r.domain);
    const LinkChannelConfig* cc = link_.ChannelConfig(r.channel);
    if (!c || !d || !cc) return;
    const std::string id8(r.payload.size() > 2 ? r.payload.substr(2, 8) : std::string_view());
    switch (r.tag) {
        case request_tag::kManualRecord:
        case request_tag::kSubClip:
        case request_tag::kCrashRecord:
            // A creation's lookup: the creation whose lookup it answers takes it by its ticket.
            if (!conv_.DeliverCreationLookup(r)) CreationNameTaken(r);
            return;
        case request_tag::kLoadId: {
            // The long ID this lookup asked: the channel's own load goes on by the ClipID8 named,
            // an earlier load answered after a second was asked only by its answer.
            const std::string long_id = conv_.AnsweredLoadId(r, server_command::kLongIdLookup);
            if (long_id == c->LoadIDRequestedID) {
                c->LoadIDRequestedID = id8;
                if (c->LoadIDAskedName.empty()) c->LoadIDAskedName = long_id;
            }
            conv_.TellLoadIdLookedUp(r.channel, long_id, id8);
            Send(r.channel, kClipInformation + id8, request_tag::kLoadId);
            return;
        }
        case request_tag::kCrashRecordOut:
            // A digitizing preparation's: its ticket's (PrepareAnswered).
            link_.tickets().Deliver(TicketKind::PrepareLoad, r);
            return;
        default: break;
    }
}

void IdCreationConversation::CreationNameTaken(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    if (!c || !link_.Domain(r.domain) || !link_.ChannelConfig(r.channel)) return;
    const std::string id8(r.payload.size() > 2 ? r.payload.substr(2, 8) : std::string_view());
    switch (r.tag) {
        case request_tag::kManualRecord:
            c->AddIDNewID = id8;
            conv_.FollowUp().AskCreationRecordSettings(r.channel);
            Send(r.channel, kClipInformation + c->AddIDNewID, request_tag::kManualRecord);
            return;
        case request_tag::kSubClip:
            conv_.SubClipID = id8;
            LinkRecords::ClipInfo(decoders_, kClipInfoSubClip)->ClipInfoRequestedID = conv_.SubClipID;
            conv_.AwaitSubClipCheck(conv_.SubClipChannel, kClipInformation + conv_.SubClipID);
            Send(conv_.SubClipChannel, kClipInformation + conv_.SubClipID, request_tag::kSubClip);
            return;
        case request_tag::kCrashRecord: {
            NextCrashRecordName(r.channel, false);
            // A number one digit longer may make the name too long for the creation's count: the
            // search ends there rather than go on under a name cut short.
            if (const ServerDomain* d = DomainOf(r.channel); d && !CreationFits(c->CrashRecordName, d->Unicode)) {
                const std::string text = CrashRecordNameTooLongText(r.channel, c->CrashRecordName);
                conv_.EndCrashRecord(r.channel);
                if (CrashRecordNotices* notices = link_.roles().Find<CrashRecordNotices>()) notices->HideCrashNotice(r.channel);
                link_.services().Log(text);
                link_.services().Warn(text);
                return;
            }
            SendUnicodeBlock(r.channel);
            conv_.AwaitCreationLookup(r.channel, request_tag::kCrashRecord, LongIdLookupBlock(c->CrashRecordName));
            Send(r.channel, LongIdLookupBlock(c->CrashRecordName), request_tag::kCrashRecord);
            return;
        }
        default: return;
    }
}

void IdCreationConversation::DecodeIdStatusReply(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain)) return;
    switch (r.tag) {
        case request_tag::kOrdinary: StatusForPanels(r); return;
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
    ChannelConversation& c = (*Channel(r.channel));
    switch (r.tag) {
        case request_tag::kManualRecord: {
            if (!has_flags) return;
            // The replacement agreed to is of a creation given up since (a digitizing row's
            // limit): its clip is neither deleted nor cued for a recording that will not come.
            const std::optional<IdConversations::CreationAsked> agreed =
                std::exchange(replace_asked_[static_cast<size_t>(r.channel)], std::nullopt);
            if (agreed && !conv_.StillAsked(r.channel, *agreed)) {
                link_.services().Log((d.LongIDs ? agreed->id32 : CleanIDText(agreed->id)) +
                                     ": the server's answer to its replacement came after its creation was given up; "
                                     "nothing was deleted.");
                return;
            }
            if (is_protected) {
                const IdConversations::CreationAsked answered = conv_.AskedCreation(r.channel);
                ShowBox((d.LongIDs ? c.AddIDNewID32 : ShownID8(c.AddIDNewID)) + " " + Text(kTextIsProtected));
                conv_.RefuseAskedCreation(r.channel, answered);
                return;
            }
            if (c.AddIDByAddIDWindow) {
                conv_.FirmwareProgressStep = 0;
                if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartAddIdProgress(r.channel);
            }
            if (conv_.GangAddOpen && conv_.GangAddSent && c.AddIDByGangAdd) {
                conv_.FirmwareProgressStep = 0;
                if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartGangAddProgress();
            }
            Send(r.channel, kDeleteId + c.AddIDNewID, request_tag::kManualRecord);
            if (!d.LongIDs) {
                conv_.SendRecordCueUp(r.channel, c.AddIDTimecodeMode, c.AddIDPresetTimecode, c.AddIDNewID, 3);
                conv_.FollowUp().AskRecordStatus(r.channel, request_tag::kManualRecord);
            } else {
                if (d.Unicode) Send(r.channel, server_command::kUnicodeMode, request_tag::kOrdinary);
                if (c.AddIDTimecodeMode >= 1)
                    Send(r.channel, TimecodeModeBlock(c.AddIDTimecodeMode), request_tag::kOrdinary);
                conv_.AwaitCreationRequest(r.channel, request_tag::kManualRecord, LongIdCreationBlock(kNoParent, c.AddIDNewID32));
                Send(r.channel, LongIdCreationBlock(kNoParent, c.AddIDNewID32), request_tag::kManualRecord);
            }
            return;
        }
        case request_tag::kSubClip:
            // The sub clip whose check this answers takes it by its ticket.
            if (!conv_.DeliverSubClipCheck(r) && has_flags) SubClipStatus(r);
            return;
        case request_tag::kDeleteId:
            // The deletion whose check this answers takes it by its ticket.
            if (!conv_.DeliverDeletionCheck(r)) DeletionStatus(r);
            return;
        default: return;
    }
}

void IdCreationConversation::StatusForPanels(const ServerReplyContext& r) {
    const ServerDomain& d = *link_.Domain(r.domain);
    ChannelConversation& c = (*Channel(r.channel));
    const int ch = r.channel;
    c.ChannelClipProtected = r.payload.size() >= 4 && (static_cast<uint8_t>(r.payload[3]) & 0x01);
    const ClipInfoSlot& s = *decoders_.ClipInfo(ch);
    // The channel's panels show the clip's information and protection.
    LinkRecords::Readings(decoders_, ch)->ClipProtected = c.ChannelClipProtected;
    decoders_.Events().Raise(ch, ChannelChange::ClipInfo);
    if (d.ExtendedIDs)
        conv_.FollowUp().ClipInfo().Ask(ch, server_command::kAttribute + s.ClipInfoRequestedID + std::string(1, '\x0C'), 22);
}

void IdCreationConversation::SubClipCheckAnswered(const ServerReplyContext& r) {
    const ServerDomain* d = link_.Domain(r.domain);
    if (!Channel(r.channel) || !d || r.payload.size() < 2) return;
    switch (ReplyCode(r.payload)) {
        case reply_code::kClipInformation: ClipInfoReplace(r, r.payload.substr(2), true); return;
        case reply_code::kIdNotFound: CreateSubClipOnServer(conv_.SubClipChannel); return;
        case reply_code::kIdStatus:
            if (r.payload.size() >= 4) SubClipStatus(r);
            return;
        default: return;
    }
}

// The sub clip's protection, asked once the operator agreed to replace its ID: a protected clip
// is not replaced; another is deleted and the sub clip made in its place.
void IdCreationConversation::SubClipStatus(const ServerReplyContext& r) {
    const ServerDomain& d = *link_.Domain(r.domain);
    const bool is_protected = static_cast<uint8_t>(r.payload[3]) & 0x01;
    if (is_protected) {
        const SubClipRoad::Question asking(conv_.SubClipBusy());
        ShowBox((d.LongIDs ? conv_.SubClipID32 : ShownID8(conv_.SubClipID)) + " " + Text(kTextIsProtected));
        conv_.SubclipReplyReceived = true;
        return;
    }
    const int ch = conv_.SubClipChannel;
    Send(ch, kDeleteId + conv_.SubClipID, request_tag::kSubClip);
    if (!d.LongIDs) {
        CreateSubClipOnServer(ch);
    } else {
        if (d.Unicode) Send(ch, server_command::kUnicodeMode, request_tag::kOrdinary);
        const std::string block = LongIdCreationBlock(std::string(2, '\0') + PadID8(conv_.SubClipParentID), conv_.SubClipID32);
        conv_.AwaitCreationRequest(ch, request_tag::kSubClip, block);
        Send(ch, block, request_tag::kSubClip);
    }
}

void IdCreationConversation::DeletionCheckAnswered(const ServerReplyContext& r) {
    switch (ReplyCode(r.payload)) {
        case reply_code::kClipInformation: DeletionClipInformation(r); return;
        case reply_code::kIdStatus: DeletionStatus(r); return;
        default: return;   // D0 00: no such clip; the deletion waits no more for its check
    }
}

void IdCreationConversation::DeletionClipInformation(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain) || r.payload.size() < 2) return;
    const std::string_view block = r.payload.substr(2);
    decoders_.DecodeClipInfo(r.domain, kClipInfoDeletion, block);
    const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoDeletion);
    if (!ClipInfoBlockComplete(block)) {
        conv_.EndDeletion();
        ShowBox(kDeleteInfoIncomplete);
        return;
    }
    if (s.ClipInfoFlags > 0) {
        conv_.EndDeletion();
        ShowBox(Text(kTextDeleteHasChildren));
        return;
    }
    // The clip the operator asked to delete, whose answer this is: a second press may have put
    // another clip in the slot since.
    conv_.AwaitDeletionCheck(r.channel, kIdStatus + conv_.Deletion().id8);
    Send(r.channel, kIdStatus + conv_.Deletion().id8, request_tag::kDeleteId);
}

void IdCreationConversation::DeletionStatus(const ServerReplyContext& r) {
    const ServerDomain* d = link_.Domain(r.domain);
    // A reply too short to say whether the clip is protected makes no decision.
    if (!Channel(r.channel) || !d || r.payload.size() < 4) return;
    const bool is_protected = static_cast<uint8_t>(r.payload[3]) & 0x01;
    const IdConversations::DeletionRequest& asked = conv_.Deletion();
    if (is_protected) {
        conv_.EndDeletion();
        ShowBox(Text(kTextDeleteRefusedProtected));
        return;
    }
    const std::string id8 = asked.id8;
    conv_.QueueDeletion(r.channel, id8, asked.id32, d->ExtendedIDs);
    // The audit line tells what was asked; the server's confirmation is asked for at once with
    // the existence query, whose answer writes the line that the ID was deleted.
    deletion_ = IdConversations::PendingDeletion{r.channel, id8, asked.id32, UserName()};
    link_.services().Log("DELETE ID: Operator " + deletion_->user + " requested deletion of ID " + id8 + " / " +
                         asked.id32 + " via server " + ChannelLabel(r.channel) + ".");
    Send(r.channel, server_command::kIdExistence + id8, request_tag::kDeleteId);
}

}  // namespace qvx
