/*
 * Holds the segmenting rules that need no window: checking a row against its parent, building the
 * blocks for lookup, cue, play and pause, and splitting a parent into pieces. The functions work
 * from their arguments and keep no state between calls. SentSubclipId ties the check to the
 * lookup: both use it for long IDs, so an ID is compared in the form in which it is sent.
 */
#include "segmenting/segmenting_rules.h"

#include <algorithm>

#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "text/text_cut.h"

namespace qvx {
namespace {

std::string WithoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string SentSubclipId(std::string_view id, bool long_ids) {
    if (long_ids) return CutToChars(WithoutTrailingBlanks(id), 32);
    return CleanIDText(PadShownID8(id));
}

// The first test that fails gives the answer, so the order decides which message the operator sees
// when a row has several faults.
SegmentCheck CheckSegmentRowCells(const SegmentRowCells& row, const SegmentParentClip& parent, VideoStandard standard) {
    const std::string id = DigTrim(row.id);
    if (id.empty()) return SegmentCheck::NoId;
    const std::string parent_id = DigTrim(parent.id);
    if (id == parent_id) return SegmentCheck::SameAsParent;
    // IDs that differ as typed can still be one ID once sent: two long IDs alike in their first 32
    // characters clash here. Without a parent ID there is nothing to clash with.
    if (!parent_id.empty() && SentSubclipId(row.id, parent.long_ids) == SentSubclipId(parent_id, parent.long_ids))
        return SegmentCheck::SameAsParent;
    if (!parent.unicode && !IdTypeable(row.id)) return SegmentCheck::UntypeableId;
    // Cells are compared as frame counts in one standard, never as text.
    const auto frames = [standard](std::string_view cell) { return CellTimecode(standard, cell).Frames(); };
    if (frames(row.duration) == 0) return SegmentCheck::ZeroDuration;
    if (frames(row.eom) < frames(row.som)) return SegmentCheck::SomAfterEom;
    // Both bounds are inclusive: a segment may start on the parent's SOM and end on its EOM.
    if (parent.som.FramesAt(standard) > frames(row.som)) return SegmentCheck::SomBeforeParent;
    if (parent.eom.FramesAt(standard) < frames(row.eom)) return SegmentCheck::EomAfterParent;
    return SegmentCheck::Good;
}

std::string SegmentCheckMessage(SegmentCheck check, std::string_view id_cell) {
    const std::string id(id_cell);
    const auto with = [&](const char* text) { return std::string(text) + " (" + id + ")"; };
    switch (check) {
        case SegmentCheck::Good: return {};
        case SegmentCheck::NoId: return with("Please enter a valid ID!");
        case SegmentCheck::SameAsParent:
            return with("ID name cannot be the same as the parent.  Please enter a different name.");
        case SegmentCheck::UntypeableId: return with("The ID holds characters that cannot be used in an ID.");
        case SegmentCheck::ZeroDuration: return with("The duration must be greater than 00:00:00;00.");
        case SegmentCheck::SomAfterEom: return with("The SOM cannot be greater than the EOM.");
        case SegmentCheck::SomBeforeParent: return with("The SOM is invalid.  It starts before the parents SOM.");
        case SegmentCheck::EomAfterParent: return with("The EOM is invalid.  It ends after the parents EOM.");
    }
    return {};
}

SubclipQuery MakeSubclipQuery(std::string_view id_cell, bool long_ids, bool unicode) {
    SubclipQuery q;
    if (long_ids) {
        q.id32 = SentSubclipId(id_cell, true);
        // The mode block goes ahead of the lookup under the ordinary tag; only the lookup itself
        // carries kSubClip.
        if (unicode) q.blocks.push_back({server_command::kUnicodeMode.Block(), request_tag::kOrdinary});
        q.blocks.push_back({LongIdLookupBlock(q.id32), request_tag::kSubClip});
    } else {
        q.id8 = PadShownID8(id_cell);   // the server's code page, one byte a letter
        q.blocks.push_back({server_command::kClipInformation + q.id8, request_tag::kSubClip});
    }
    return q;
}

std::string SegmentCueBlock(std::string_view timecode) {
    return server_command::CueAtBlock(Timecode::FromTextFields(VideoStandard::Ntsc, timecode));
}

// A column at or left of the SOM cues the SOM; one to its right cues the EOM.
int CueColumnFor(int grid_column) { return grid_column <= seg_col::kSom ? seg_col::kSom : seg_col::kEom; }

std::vector<std::string> SegmentPlayBlocks() {
    return {server_command::kEeOff.Block(), server_command::kPlay.Block()};
}

std::string SegmentPauseBlock(int knob_mode) {
    switch (knob_mode) {
        case 1: return server_command::kJogStill.Block();
        case 3: return server_command::kVarStill.Block();
        default: return server_command::kShuttleStill.Block();
    }
}

// Walks from the parent's SOM in frame counts, each piece starting where the last one stopped. A
// parent of frames 0 to 250 with a step of 100 gives 0-100, 100-200 and a short 200-250. With a
// limit of 2 it stops at 200, which becomes next_som, and reached_limit is set.
SplitResult SplitClip(const Timecode& parent_som, const Timecode& parent_eom, const Timecode& duration,
                      VideoStandard standard, int limit) {
    SplitResult r;
    const FrameCount end = parent_eom.FramesAt(standard);
    const FrameCount step = duration.FramesAt(standard);
    FrameCount at = parent_som.FramesAt(standard);
    r.next_som = Timecode(standard, at);
    // A zero duration makes pieces of no length until the limit, as the operator's setting asks.
    const FrameCount length = std::max<FrameCount>(step, 0);
    // With a step of zero the position never moves, so the limit alone ends the loop. A limit of
    // zero or less makes no pieces.
    for (int i = 0; i < limit; ++i) {
        // A parent used up, or one whose EOM is not after its SOM, leaves here before
        // reached_limit is worked out.
        if (end <= at) return r;
        const FrameCount stop = std::min(at + length, end);
        // The rows' cells show each piece's points and length.
        r.pieces.push_back({Timecode(standard, at).Text(), Timecode(standard, stop).Text(),
                            Timecode(standard, stop - at).Text()});
        at = stop;
        r.next_som = Timecode(standard, at);
    }
    // The limit is reached only when some of the parent is left over: a parent used up by the
    // last piece allowed is a whole split.
    r.reached_limit = at < end;
    return r;
}


}  // namespace qvx
