// The ID request steps of the reply follow-up that finish a window's work once the server has
// done its part:
//
//  - the ID information window's rename (tag 2): when the server reports the rename finished,
//    the fixed fields the operator changed (CF 44) and, on extended domains, the eight text
//    attributes (CF CC, after C8 B1 ... 02 on Unicode domains) are written and the window closes;
//    a name that already exists is refused with a message and the window gets the clip's current
//    name back;
//  - the new sub clip's ClipID8 (D8 B4 under tag 6): the sub clip is cut from its parent, its
//    attributes written, its time code re-striped when asked, and the sub-clip window closed.
#include <string>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_clock.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

namespace tag = request_tag;

constexpr int kTextIdExists = 287;   // "ID already exists and cannot be replaced!  Please try ..."

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

ReplyFollowUp::StatusStep ReplyFollowUp::SpotInfoRenameWait() {
    const IdConversations::SpotInfoRenameRequest& rename = conv_.Rename();
    return {"rename of ID " + ShownID8(rename.id8) + " to " + rename.new_id, [this] { conv_.EndRename(); }};
}

void ReplyFollowUp::SpotInfoRenameStatus(const ServerReplyContext& r, int status) {
    // The rename's own values: the window may have been closed and opened on another clip since.
    const IdConversations::SpotInfoRenameRequest& rename = conv_.Rename();
    StatusStep step = SpotInfoRenameWait();
    const std::string about = step.what;
    if (status == 0) {
        conv_.AwaitRenameAnswer(r.channel, r.tag, server_command::kOperationStatus + SpotInfoRenameRef);
        RepeatOperationStatus(r.channel, r.tag, SpotInfoRenameRef, about, std::move(step.abandoned));
        return;
    }
    operation_waits_.End(r.channel, r.tag);
    const bool shown = conv_.WindowShowsRename();
    conv_.EndRename();
    if (status == 1) {
        const ServerDomain* d = link_.Domain(r.domain);
        const std::string old_id = ShownID8(rename.id8);
        // Where IDs are at most eight characters the rename gave the clip a new ClipID8: what the
        // window changed goes to the clip under its new name, not to the name it no longer has.
        // The rename went out in the server's code page (CF CA), and so is its new ClipID8.
        const std::string id8 = d && d->LongIDs ? rename.id8 : PadShownID8(rename.new_id);
        std::string pending = rename.pending_fields;
        if (!pending.empty()) {
            if (pending.size() >= 8) pending.replace(0, 8, id8);
            Send(r.channel, server_command::kClipFields + pending, tag::kIdInformation);
        }
        if (d && d->ExtendedIDs) WriteSpotInfoAttributes(r.channel, *d, rename, id8);
        link_.services().Log("SV:" + SignedNumberText(r.channel) + " renamed ID " + old_id + " to " + rename.new_id);
        // A window showing another clip by now is left as it is.
        if (!shown) return;
        conv_.spot_info_.id8 = id8;
        if (d && d->LongIDs) conv_.spot_info_.id32 = rename.new_id;
        if (SpotInfoWindowClosing* w = link_.roles().Find<SpotInfoWindowClosing>()) w->UnloadSpotInfo();
        return;
    }
    if (status == 11) {
        // The box names the name the operator asked for, not whatever another window loaded. The
        // old name goes back into a window that shows the clip once the box is closed: an opener
        // may have shown it on another clip meanwhile.
        const std::string text = rename.new_id + " " + link_.services().Text(kTextIdExists);
        const int channel = rename.channel;
        const std::string id8 = rename.id8;
        const std::string old_name = WithoutTrailingBlanks(rename.id32);
        link_.services().Log("SV:" + SignedNumberText(r.channel) + " " + about + ": " + text);
        link_.services().Warn(text, BoxIcon::Critical);
        if (shown && conv_.WindowShowsClip(channel, id8)) conv_.Information().Show(IdInformationField::Id, old_name);
        return;
    }
    // Any other failure leaves the clip under its old name: the operator is told rather than left
    // with an open window that looks as if the rename were still running.
    const std::string text =
        GetServerErrorText(status, link_.services().strings ? *link_.services().strings : StringTable::Station());
    link_.services().Log("SV:" + SignedNumberText(r.channel) + " " + about + ": " + text);
    link_.services().Warn(about + ": " + text);
}

void ReplyFollowUp::WriteSpotInfoAttributes(int channel, const ServerDomain& domain,
                                            const IdConversations::SpotInfoRenameRequest& rename, const std::string& id8) {
    if (domain.Unicode)
        Send(channel, server_command::kUnicodeMode, tag::kOrdinary);
    const std::pair<int, const std::string*> texts[] = {
        {12, &rename.description}, {13, &rename.agency},
        {8, &rename.department},   {9, &rename.title},
        {14, &rename.user_fields[1]}, {15, &rename.user_fields[2]},
        {16, &rename.user_fields[3]}, {17, &rename.user_fields[4]},
    };
    for (const auto& [number, text] : texts) {
        // A value the window never received from the server shows empty there: writing it would
        // wipe what the clip has, so only the attributes read before the rename was asked go back.
        if ((rename.read & (1u << number)) == 0) continue;
        // The count byte holds the text and the nine bytes of ID and number; a longer text cannot
        // be counted, so that attribute is left as the server has it and the others still go. The
        // text is measured as the link sends it (one byte a character on a single-byte domain, its
        // UTF-16 form on a Unicode domain), not in the bytes it takes here: sent, a text the count
        // cannot hold would reach the server cut.
        if (!TextAttributeFits(*text, domain.Unicode)) {
            link_.services().Log("SV:" + SignedNumberText(channel) + " attribute " + std::to_string(number) +
                                 " of ID " + CleanIDText(id8) + " is too long to write; left unchanged");
            continue;
        }
        Send(channel, TextAttributeBlock(id8, number, *text), tag::kOrdinary);
    }
}

void ReplyFollowUp::SubClipNewId(const ServerReplyContext& r, const std::string& id) {
    // The sub clip is made on the channel it was asked on, whichever codec answered.
    if (!conv_.WritableChannel(conv_.SubClipChannel)) return;
    conv_.SubClipID = id;
    conv_.CreateSubClipOnServer(conv_.SubClipChannel);
    (void)r;
}

}  // namespace qvx
