// The pure rules of server segmenting: the check of a virtual sub-clip against the clip it is cut
// from, the ID query that asks the server for a sub-clip's new ID, the blocks a segmenting view
// sends to its channel (cue to a row's point, play, pause), the split of the loaded clip into
// equal pieces, and the texts the operator reads. No window, timer or socket here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/timecode.h"
#include "list_views/list_rules.h"

namespace qvx {

inline constexpr int kSegmentingSlots = 12;

// Outcome of CheckSegmentRow, in the order the rules are tried.
enum class SegmentCheck { Good, NoId, SameAsParent, UntypeableId, ZeroDuration, SomAfterEom, SomBeforeParent, EomAfterParent };

struct SegmentRowCells {
    std::string id, som, eom, duration;
};
// What a row is checked against: the parent's ID as the view shows it, the clip's start and end
// as the server reported them, and the domain's ID form.
struct SegmentParentClip {
    std::string id;
    Timecode som, eom;
    bool long_ids = false;
    bool unicode = false;
};

// The ID as the server will get it: 8-byte domains the ClipID8 without its padding, long-ID
// domains the ID without trailing blanks cut to 32 characters.
std::string SentSubclipId(std::string_view id, bool long_ids);

// CheckSegmentRow's rules. Besides the parent's ID as typed, an ID that the server would get as
// the parent's own (cut to its 8 bytes or 32 characters) is refused: the server would answer that
// it exists and offer to replace the parent. On a domain that is not Unicode, an ID holding
// characters typing could not enter is refused too (list files and imports skip the key filter).
SegmentCheck CheckSegmentRowCells(const SegmentRowCells& row, const SegmentParentClip& parent, VideoStandard standard);
// The refusal's text with the row's ID cell in parentheses; empty for Good.
std::string SegmentCheckMessage(SegmentCheck check, std::string_view id_cell);

// MakeSubclip's ID query for the ID cell: on long-ID domains [C8 B1 ... (tag 0) when Unicode]
// and CF C4 + count + ID cut to 32 (tag 6); on 8-byte domains C8 4A + ClipID8 (tag 6).
struct SubclipQuery {
    std::vector<TaggedBlock> blocks;
    std::string id8;    // the ClipID8 (8-byte domains)
    std::string id32;   // the long ID (long-ID domains)
};
SubclipQuery MakeSubclipQuery(std::string_view id_cell, bool long_ids, bool unicode);

// server_command::CueAtBlock of a row's cell, its fields as they stand: the channel cues its clip
// there.
std::string SegmentCueBlock(std::string_view timecode);
// A click's cue point: the Start TC from columns 0..3, the End TC from 4 on.
int CueColumnFor(int grid_column);

// Play: 20 60 then 20 01. Pause at speed 0 in the knob mode (1 jog, 2 shuttle, 3 variable); any
// other mode pauses in shuttle.
std::vector<std::string> SegmentPlayBlocks();
std::string SegmentPauseBlock(int knob_mode);

// SplitSegmentClip: consecutive pieces of `duration` from `parent_som`, the last cut at
// `parent_eom`, at most `limit`; `reached_limit` when `limit` pieces were made and the parent is not
// used up (the operator is then told): a parent that makes exactly `limit` pieces is split whole.
// The pieces are the rows' cells; `next_som` is where the next split of the parent starts (the
// last piece's end, or `parent_som` when nothing was made).
struct SplitPiece {
    std::string som, eom, duration;
};
struct SplitResult {
    std::vector<SplitPiece> pieces;
    bool reached_limit = false;
    Timecode next_som;
};
inline constexpr int kSplitLimit = 100;
SplitResult SplitClip(const Timecode& parent_som, const Timecode& parent_eom, const Timecode& duration,
                      VideoStandard standard, int limit = kSplitLimit);

// Texts of the segmenting view (the string table's).
namespace seg_text {
inline constexpr const char* kBadTimecode = "Bad timecode.  Please check your Mark In and Out points.";
inline constexpr const char* kNoValidSelected = "There are no valid virtual ID's selected.";
inline constexpr const char* kAllValid =
    "All virtual subclips are valid.  Would you like to create them as real subclips now?";
inline constexpr const char* kLoadFirst = "A valid ID must be loaded before opening a virtual subclip file.";
inline constexpr const char* kSplitLimitText = "The split command is limited to 100 subclips.  100 subclips have been made.";
inline constexpr const char* kSaveOnExit = "Would you like to save these virtual subclips before exiting?";
inline constexpr const char* kNoCommunication = "NO COMMUNICATION";
inline constexpr const char* kServerLocked = "SERVER LOCKED";
inline constexpr const char* kFileTip = "Open text file or ZTA Clip Tracker file.";
}  // namespace seg_text


}  // namespace qvx
