/*
 * Decides whether entries typed in the Add ID and sub-clip windows may go ahead, and words the
 * refusal of texts a server cannot store. Nothing is kept between calls: the caller passes the
 * entry in and acts on the returned verdict or text. Time texts become frame counts before they
 * are compared, and the first failed check ends the run, so the order decides which refusal the
 * operator sees.
 */
#include "id_editors/id_editor_rules.h"

#include "server_link/clip_attributes.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/server_domain.h"
#include "server_link/server_link.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// A box's or caption's text read as the time it shows: its fields at their fixed positions.
FrameCount Frames(VideoStandard standard, std::string_view text) {
    return Timecode::FromTextFields(standard, Trim(text)).Frames();
}

}  // namespace

AddIdVerdict CheckAddId(const AddIdEntry& e) {
    AddIdVerdict v;
    if (Trim(e.id).empty()) {
        v.refusal = AddIdRefusal::EmptyId;
        return v;
    }
    const FrameCount duration = Frames(e.standard, e.duration);
    // Runs only when the remaining time has the 11 characters of a full time code such as
    // 01:00:00;00; any other text, even an empty one, skips the space check.
    if (CharCount(Trim(e.remaining)) == 11 && duration > Frames(e.standard, e.remaining)) {
        v.refusal = AddIdRefusal::NoSpace;
        return v;
    }
    bool open_ended = e.open_ended;
    if (duration == 0 && !e.loop && !open_ended) {
        v.becomes_open_ended = true;
        open_ended = true;
    }
    // A loop of zero length was not made open ended above, so it is refused here; exactly 30
    // seconds passes.
    if (e.loop && duration < Frames(e.standard, "00:00:30;00")) {
        v.refusal = AddIdRefusal::LoopTooShort;
        return v;
    }
    // 25 or 30 frames times 3600 seconds: a 5-hour maximum allows 540000 NTSC frames, that length
    // included.
    const FrameCount hour = e.standard == VideoStandard::Pal ? 90000 : 108000;
    if (duration > static_cast<FrameCount>(e.max_record_hours) * hour) {
        v.refusal = AddIdRefusal::TooLong;
        return v;
    }
    return v;
}

SubClipRefusal CheckSubClip(VideoStandard standard, std::string_view id, std::string_view parent,
                            std::string_view som, std::string_view eom, std::string_view duration) {
    if (Trim(id).empty()) return SubClipRefusal::EmptyId;
    if (Trim(parent) == Trim(id)) return SubClipRefusal::SameAsParent;
    if (Frames(standard, duration) == 0 || Frames(standard, eom) < Frames(standard, som))
        return SubClipRefusal::BadTimecode;
    return SubClipRefusal::None;
}

std::string LongIdNotStoredText(const ServerLink& link, int channel, const std::string& long_id) {
    if (link.TakesBlock(channel, LongIdLookupBlock(long_id))) return {};
    return TextNotStoredText(channel, long_id, "ID");
}

std::string UnkeptTextOf(const ServerDomain* domain, const ClipAttributes& attributes) {
    ClipAttributes texts = attributes;
    texts.kill_date.clear();
    texts.source = std::string(kKeepAttribute);
    texts.user = std::string(kKeepAttribute);
    // A trial build on the copy: the blocks are dropped, and only the first refused field is
    // reported.
    const ClipAttributeBlocks out = BuildClipAttributeBlocks(texts, domain && domain->ExtendedIDs, domain && domain->Unicode, "");
    if (out.refused.empty()) return {};
    std::string field = out.refused.front().field;
    if (!field.empty() && field[0] >= 'a' && field[0] <= 'z') field[0] = static_cast<char>(field[0] - 'a' + 'A');
    return field + " \"" + out.refused.front().text + "\" has characters the server cannot keep in that field.";
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string ProposeNextId(std::string_view last_id, int max_id_length) {
    // The cleaned text only decides whether there is an ID; the increment works on the text as
    // given.
    if (Trim(CleanIDText(last_id)).empty()) return {};
    return IncrementID(last_id, max_id_length);
}

}  // namespace qvx
