#include "server_link/id_information_conversation.h"

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

using server_command::kLongIdOf;

constexpr int kTextIdParent = 218;
constexpr int kTextIdSubclip = 219;
constexpr int kTextIdSubclips = 221;
constexpr int kTextRenameTaken = 287;
constexpr int kTextDeleteProtected = 282;
constexpr const char* kRenameInRecord =
    "This ID can't be renamed at this time because it is in record.  Please try again later.";

}  // namespace

void IdInformationConversation::Decode(int code, const ServerReplyContext& r) {
    switch (code) {
        case reply_code::kClipInformation: conv_.DeliverSpotInfo(r); return;
        case reply_code::kIdStatus:
            if (r.tag == request_tag::kCrashRecordOut)
                conv_.DeliverRename(r);
            else
                conv_.DeliverSpotInfo(r);
            return;
        case reply_code::kLongIdLookup: conv_.DeliverRename(r); return;
        default: return;
    }
}

// DF 5F under tag 2: the clip's information block. The window shows its fields; the relation
// and protection (D2 84), or on long-ID domains first the parent's long ID, come next.
void IdInformationConversation::ClipInformation(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain) || r.payload.size() < 2) return;
    const std::string_view block = r.payload.substr(2);
    const ServerDomain& d = *link_.Domain(r.domain);
    decoders_.DecodeClipInfo(r.domain, kClipInfoSpotInfo, block);
    const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoSpotInfo);
    // The window shows the block's fields; on extended domains the agency and description come
    // with the attribute chain instead.
    using F = IdInformationField;
    IdInformation& info = conv_.Information();
    F shown = F::Type | F::KillDate | F::RecordDate | F::Som | F::Eom | F::Duration;
    if (!d.ExtendedIDs) {
        info.Set(F::Agency, s.ClipInfoAgency);
        info.Set(F::Description, s.ClipInfoDescription);
        shown = shown | F::Agency | F::Description;
    }
    info.Set(F::Type, s.ClipInfoType);
    info.Set(F::KillDate, s.ClipInfoKillDate);
    info.Set(F::RecordDate, s.ClipInfoRecordDate);
    info.Set(F::Som, s.ClipInfoSOM.Text());
    info.Set(F::Eom, s.ClipInfoEOM.Text());
    info.Set(F::Duration, s.ClipInfoDuration.Text());
    if (s.ClipInfoMatch) {
        conv_.ReplyMessageText =
            Text(kTextIdParent) + "\r" + Text(kTextIdSubclips) + ":" + SignedNumberText(s.ClipInfoFlags);
        conv_.AskSpotInfoStatus(r.channel, s.ClipInfoRequestedID);
    } else if (d.LongIDs) {
        conv_.FollowUp().ClipInfo().AskSpotInfo(r.channel, kLongIdOf + s.ClipInfoID, request_tag::kIdInformation);
    } else {
        // The family ID is shown: its bytes are Windows-1252 text like every single-byte text,
        // without the NULs that pad it on the wire.
        conv_.ReplyMessageText =
            Text(kTextIdSubclip) + "\r" + Text(kTextIdParent) + ":" + ShownID8(s.ClipInfoID);
        conv_.AskSpotInfoStatus(r.channel, s.ClipInfoRequestedID);
    }
    info.Raise(shown);
    IdConversations::SpotInfoAnswers& read = conv_.spot_info_answers_;
    read.description = s.ClipInfoDescription;
    read.agency = s.ClipInfoAgency;
    read.type = s.ClipInfoType;
    read.kill_date = s.ClipInfoKillDate;
    read.read |= 1u;
}

// D2 84 under tag 8: the rename check; a clip that is recording cannot be renamed, else the
// rename goes to the server.
void IdInformationConversation::RenameCheck(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain)) return;
    if (r.payload.size() < 3) return;
    if (static_cast<uint8_t>(r.payload[2]) & 0x08) {
        conv_.EndRename();
        ShowBox(kRenameInRecord);
        return;
    }
    const std::string block = RenameBlock(conv_.Rename().id8, conv_.Rename().new_id);
    conv_.AwaitRenameAnswer(r.channel, request_tag::kIdInformation, block);
    Send(r.channel, block, request_tag::kIdInformation);
}

// D2 84 under tag 2: the clip's protection completes the relation text; on extended domains the
// attribute chain follows (owner first).
void IdInformationConversation::Status(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain)) return;
    const bool is_protected = r.payload.size() >= 4 && (static_cast<uint8_t>(r.payload[3]) & 0x01);
    const ServerDomain& d = *link_.Domain(r.domain);
    if (is_protected) conv_.ReplyMessageText += "\r" + Text(kTextDeleteProtected);
    conv_.Information().Show(IdInformationField::Relation, conv_.ReplyMessageText);
    if (d.ExtendedIDs)
        conv_.FollowUp().ClipInfo().AskSpotInfo(r.channel, server_command::kAttribute +
                                                               decoders_.ClipInfo(kClipInfoSpotInfo)->ClipInfoRequestedID +
                                                               std::string(1, '\x07'), 57);
}

// D8 C4 under tag 2: the new name is taken: the typed name is refused and the window shows the
// clip's current long ID again.
void IdInformationConversation::RenameTaken(const ServerReplyContext& r) {
    if (!Channel(r.channel) || !link_.Domain(r.domain) || !link_.ChannelConfig(r.channel)) return;
    const IdConversations::SpotInfoRenameRequest rename = conv_.Rename();
    std::string_view current = rename.id32;
    while (!current.empty() && current.back() == ' ') current.remove_suffix(1);
    const bool shown = conv_.WindowShowsRename();
    conv_.EndRename();
    link_.services().Warn(rename.new_id + " " + Text(kTextRenameTaken), BoxIcon::Critical);
    // Once the box is closed: an opener may have shown the window on another clip meanwhile.
    if (shown && conv_.WindowShowsClip(rename.channel, rename.id8)) conv_.Information().Show(IdInformationField::Id, current);
}

}  // namespace qvx
