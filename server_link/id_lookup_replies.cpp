// The answers about whether an ID exists: D0 00 (the ID asked for with C8 4A is not on the
// server, which is the go-ahead for a new recording or sub clip), 81 18 (the answer to the
// existence query A8 18, which loads a clip) and D8 C4 (the ClipID8 the server keeps for a long
// ID asked for with CF C4).
#include "core/number_reading.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"

namespace qvx {

namespace {

// Carries recordings, loads, sub clips and deletions on from the server's word on whether an ID
// exists. Each decoder checks the channel and picks the next request by the tag, which is passed
// along so that the following reply finds its operation again. A long ID is first turned into its
// ClipID8, which is stored and used to ask for the clip information. If the clip exists, DF 5F
// answers and the operator may be asked about replacing it; if not, D0 00 starts the recording or
// makes the sub clip. Crash recording runs the other way round: a name that is found is passed
// over for the next one.
const std::string kClipInformation("\xC8\x4A", 2);
const std::string kStatusRequest("\x61\x20\x0B", 3);
const std::string kPrepareLoad("\x40\x41", 2);
const std::string kLoadId("\x28\x31", 2);

constexpr int kTextNotInVozavIvav = 235;
constexpr int kTextRenameTaken = 287;

// The explicit length of 7 is needed because the block contains zero bytes; built from the bare
// literal, the string would end after C5 CF.
std::string InputRequest(bool auto_input) {
    return auto_input ? std::string("\xC5\xCF\x00\x00\x03\xFF\xFF", 7) : std::string("\xC0\xC0", 2);
}

}  // namespace

// --- D0 00 --------------------------------------------------------------------------------------

// The sub clip of the sub-clip window made on the server (CF 85: ID, parent, mark in and out)
// with its attributes, then the window closes.
void IdConversations::CreateSubClipOnServer(int ch) {
    // Reached from D0 00 and from the follow-up that receives a new ClipID8; SubClipID must hold
    // the final ID by then, since the create, attribute and re-stripe blocks all carry it.
    const TimecodeBcd som = TimecodeToBcd(SubClipSOM, false);
    const TimecodeBcd eom = TimecodeToBcd(SubClipEOM, false);
    Send(ch, std::string("\xCF\x85", 2) + SubClipID + SubClipParentID + std::string(som.begin(), som.end()) +
                 std::string(eom.begin(), eom.end()), 6);
    ClipAttributes a;
    a.id = SubClipID;
    a.kill_date = SubClipKillDate;
    a.description = SubClipDescription;
    a.agency = SubClipAgency;
    a.type = SubClipType;
    a.source = std::string(kKeepAttribute);
    a.user = UserName() + Text(709);
    a.department = SubClipDepartment;
    a.title = SubClipTitle;
    // SubClipUserFields is used from index 1: k = 0 takes field 1 and k = 3 takes field 4, while
    // element 0 is not read.
    for (int k = 0; k < 4; ++k) a.user_fields[k] = SubClipUserFields[k + 1];
    decoders_.WriteClipAttributes(ch, a);
    // Comes after the creation because the block addresses the new clip by its ID. The flag is
    // cleared so that the next sub clip is re-striped only if that is asked for again.
    if (SubClipReStripe) {
        // The sub clip's time code starts again at zero (drop-frame flag set: 40 00 00 00).
        SubClipReStripe = false;
        const TimecodeBcd zero = TimecodeToBcd("00:00:00;00", true);
        Send(ch, std::string("\xCC\xB6", 2) + std::string(zero.begin(), zero.end()) + SubClipID, 0);
    }
    // The window is closed only after its values have been sent. The flag set next is the one a
    // refused replacement also sets, so whoever watches it learns that the request is over, not
    // how it ended.
    if (hooks_.unload_sub_clip) hooks_.unload_sub_clip();
    SubclipReplyReceived = true;
}

void IdConversations::DecodeIdNotFoundReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    ServerDomain* d = link_.Domain(r.domain);
    if (!c || !d) return;
    switch (r.tag) {
        case request_tag::kListLoad:
            // Sent under the domain's ListReplyTag instead of the tag that came in, so the answer
            // belongs to the list conversation.
            Send(r.channel, std::string("\xC0\x4D", 2), d->ListReplyTag);
            return;
        case request_tag::kManualRecord:
            // The two progress displays are tested separately; if both conditions hold, both hooks
            // run, and the step counter starts from zero either way.
            if (c->AddIDByAddIDWindow) {
                FirmwareProgressStep = 0;
                if (hooks_.start_add_id_progress) hooks_.start_add_id_progress();
            }
            if (GangAddOpen && c->AddIDByGangAdd) {
                FirmwareProgressStep = 0;
                if (hooks_.start_gang_add_progress) hooks_.start_gang_add_progress();
            }
            // Cue-up goes first and the status request follows under the same tag, so the status
            // is asked for after the server has been sent the new ID.
            SendRecordCueUp(r.channel, c->AddIDTimecodeMode, c->AddIDPresetTimecode, c->AddIDNewID, 3);
            Send(r.channel, kStatusRequest, request_tag::kManualRecord);
            return;
        case request_tag::kSubClip: {
            // Uses the channel the sub clip was requested on, which r.channel need not be.
            CreateSubClipOnServer(SubClipChannel);
            return;
        }
        case request_tag::kCrashRecord:
            // The search for a free crash recording ID ends here: ChannelNextRecordID is the one
            // the server just reported as not found.
            Send(r.channel, std::string("\xA8\x02", 2) + c->ChannelNextRecordID, request_tag::kCrashRecord);
            Send(r.channel, kStatusRequest, request_tag::kCrashRecord);
            return;
        case request_tag::kLoadId:
            // The server has no clip of that ID: nothing is loaded.
            TellLoadAnswered(r.channel);
            return;
        default: break;
    }
}

// --- 81 18 --------------------------------------------------------------------------------------

void IdConversations::DecodeIdExistenceReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    if (!c || r.payload.size() < 3) return;
    // Byte 2, the first after the reply code, is the answer: zero means not there, any other value
    // means there. The length check above covers this read and the one in ExistenceForDeletion.
    const bool exists = r.payload[2] != 0;
    switch (r.tag) {
        case request_tag::kLoadId:
            if (!exists) {
                MessageBoxRequest box;
                box.text = CleanIDText(c->LoadIDRequestedID) + " " + Text(kTextNotInVozavIvav);
                box.title = Text(link_text::kWarningTitle);
                box.icon = BoxIcon::Exclamation;
                box.buttons = BoxButtons::Ok;
                box.default_button = 2;
                link_.services().Show(box);
                TellLoadAnswered(r.channel);
                return;
            }
            // The load is not sent yet: the clip information comes first, and its reply under this
            // tag checks the format before loading.
            Send(r.channel, kClipInformation + c->LoadIDRequestedID, request_tag::kLoadId);
            return;
        case request_tag::kDeleteId:
            ExistenceForDeletion(r);
            return;
        case request_tag::kCrashRecordOut:
            // A missing clip is passed over without a message here, unlike the operator's own load
            // request above.
            if (!exists) return;
            Send(r.channel, kPrepareLoad, request_tag::kLoadId);
            Send(r.channel, kLoadId + c->LoadIDRequestedID, request_tag::kLoadId);
            c->ChannelPrepareAcknowledged = true;
            return;
        default: break;
    }
}

// The existence query after a deletion: the audit line is completed by what the server says.
void IdConversations::ExistenceForDeletion(const ServerReplyContext& r) {
    // An answer with no deletion pending, or from another channel, is ignored and leaves the
    // pending entry in place.
    if (!deletion_ || deletion_->channel != r.channel) return;
    // Copied before the reset, since the log lines below still need the names; after the reset a
    // repeated answer writes no second line.
    const PendingDeletion del = *deletion_;
    deletion_.reset();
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

void IdConversations::DecodeLongIdLookupReply(const ServerReplyContext& r) {
    ChannelConversation* c = Channel(r.channel);
    const ServerDomain* d = link_.Domain(r.domain);
    const LinkChannelConfig* cc = link_.ChannelConfig(r.channel);
    if (!c || !d || !cc) return;
    // Takes up to eight bytes after the reply code, so a 10-byte payload yields bytes 2 to 9. The
    // size test matters because substr throws when the start lies beyond the end; a payload with
    // nothing after the code gives an empty ID.
    const std::string id8(r.payload.size() > 2 ? r.payload.substr(2, 8) : std::string_view());
    switch (r.tag) {
        case request_tag::kIdInformation: {
            // The new name is taken: the typed name is refused and the window shows the clip's
            // current long ID again.
            std::string_view current = SpotInfoID32;
            while (!current.empty() && current.back() == ' ') current.remove_suffix(1);
            MessageBoxRequest box;
            box.text = SpotInfoRenameID + " " + Text(kTextRenameTaken);
            box.title = Text(link_text::kWarningTitle);
            box.icon = BoxIcon::Critical;
            box.buttons = BoxButtons::Ok;
            link_.services().Show(box);
            if (SpotInfo) SpotInfo->SetText(SpotInfoControl::txtID, current);
            return;
        }
        case request_tag::kManualRecord:
            // Stored before the query because both possible answers use it: DF 5F for the replace
            // question, D0 00 for the cue-up.
            c->AddIDNewID = id8;
            Send(r.channel, InputRequest(cc->auto_input), request_tag::kManualRecord);
            Send(r.channel, kClipInformation + c->AddIDNewID, request_tag::kManualRecord);
            return;
        case request_tag::kLoadId:
            c->LoadIDRequestedID = id8;
            Send(r.channel, kClipInformation + c->LoadIDRequestedID, request_tag::kLoadId);
            return;
        case request_tag::kSubClip:
            SubClipID = id8;
            // The slot is prepared before the query goes out, as ClipInfoReplace does not set it
            // for a sub clip.
            decoders_.ClipInfo(kClipInfoSubClip)->ClipInfoRequestedID = SubClipID;
            Send(SubClipChannel, kClipInformation + SubClipID, request_tag::kSubClip);
            return;
        case request_tag::kCrashRecordOut:
            c->LoadIDRequestedID = id8;
            Send(r.channel, kPrepareLoad, request_tag::kLoadId);
            Send(r.channel, kLoadId + c->LoadIDRequestedID, request_tag::kLoadId);
            // Set as soon as both blocks are sent, without waiting for a reply to the first.
            c->ChannelPrepareAcknowledged = true;
            return;
        case request_tag::kCrashRecord: {
            // The long name is taken, so the next number is tried, unpadded because it becomes
            // part of a name with its own length. If that one is taken too, D8 C4 comes back under
            // this tag and the step repeats.
            NextCrashRecordName(r.channel, false);
            SendUnicodeBlock(r.channel);
            std::string block("\xCF\xC4", 2);
            // One count byte precedes the name and gives its length in bytes: a 12-byte name goes
            // out as CF C4 0C and then the name.
            block.push_back(static_cast<char>(std::min<size_t>(c->CrashRecordName.size(), 255)));
            Send(r.channel, block + c->CrashRecordName, request_tag::kCrashRecord);
            return;
        }
        default: break;
    }
}

}  // namespace qvx
