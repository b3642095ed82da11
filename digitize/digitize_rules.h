// The pure rules of tape digitizing: the row check before a run, the storage check, the blocks a
// run sends to the server channels and the tape deck, the cue count-down and the texts the
// operator reads (the list's columns and cells, which the segmenting views share, are
// list_views/list_rules.h). No window, timer or socket here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/timecode.h"
#include "list_views/list_rules.h"

namespace qvx {

// DigitizeState, the number in a row's Status column.
namespace dig_state {
inline constexpr int kIdle = 0, kReady = 1, kPrepared = 2, kLastLook = 6, kCue = 7, kOutPoint = 8, kWaitCue = 9,
                     kPollFirst = 10, kHandshake = 14, kRecordStart = 15, kRecording = 16, kDeckStop = 17,
                     kStandbyOff = 18, kDone = 25, kFailed = 99;
}

// Texts the digitizing view writes (the station's own; the list's failure reasons go into the
// row's Description and so into a list saved afterwards).
namespace dig_text {
inline constexpr const char* kCueTimeOut = "VTR CUE TIME OUT!";
inline constexpr const char* kServoProblem = "SERVO PROBLEM!";
// The waits a server may leave open, each with a reason of its own.
inline constexpr const char* kIdPrepareTimeOut = "ID PREPARE TIME OUT!";
inline constexpr const char* kIdCreateTimeOut = "ID CREATE TIME OUT!";
inline constexpr const char* kServerCueTimeOut = "SERVER CUE TIME OUT!";
inline constexpr const char* kRecordCueTimeOut = "SERVER RECORD CUE TIME OUT!";
inline constexpr const char* kRecordStartTimeOut = "RECORD START TIME OUT!";
inline constexpr const char* kProtectIdClash = "PROTECT ID SAME AS RECORD ID!";
// Another window added an ID on the channel before the run had read its row's answer.
inline constexpr const char* kIdAnswerLost = "ID ANSWER LOST TO ANOTHER ADD ID!";
}  // namespace dig_text

// How long a run waits for what the server may never say, in ms (the row then fails and the run
// goes on with the next row).
inline constexpr int kIdAnswerLimitMs = 30000;        // ID creation's answer
inline constexpr int kChannelCueLimitMs = 30000;      // server channel cued after the deck
inline constexpr int kHandshakeLimitMs = 10000;       // answer to the record cue (C1 A4 01)
inline constexpr int kRecordStartLimitMs = 10000;     // recording flag after the record command
// The record command follows the deck's PLAY by this much, whatever the pre-roll.
inline constexpr int kRecordDelayMs = 4833;

// A row of the digitize list as a run reckons with it: the choice, the ID and the texts as they
// stand, the time codes as values and the row's state (the Status column). The list's grid keeps
// what the operator typed or a file brought; a run reads its rows as these values and hands back
// a row it changed (its state, and on a failure the reason in its description) for the grid to
// draw.
struct DigitizeRow {
    bool selected = false;   // the Selected column holds 1: the row is digitized
    std::string id;          // as it stands: an 8-byte ID keeps its trailing blanks
    std::string description;
    // The start as an operand of the time-code arithmetic: blank unless the cell holds a whole
    // (eleven-character) time code.
    Timecode som;
    // The end and the duration with their fields as they stand; blank for an empty cell.
    Timecode eom;
    Timecode duration;
    std::string kill_date, agency, type;
    int state = 0;           // DigitizeState (dig_state)
};
// The row of a digitize list's cells (columns seg_col; a missing column reads empty).
DigitizeRow DigitizeRowFromCells(VideoStandard standard, const std::vector<std::string>& cells);
// The Status cell that shows a row's state.
std::string DigitizeStateText(int state);

// Outcome of CheckDigitizeRow.
enum class RowCheck { Good, NoId, ZeroDuration, SomAfterEom, SomBelowPreroll, UntypeableId, DescriptionNotKept };

struct RowCells {
    std::string id, som, eom, duration;
    std::string description;
};
// The row check before a run. `typed_only` (a domain that is not Unicode): the ID must hold only
// what typing could enter (the key filter of the list's cells), and the description only what the
// server keeps of a description there (its code page, Windows-1252); a list imported from a file may
// hold anything. A description is the clip's text, not its name: commas, quotes or accented letters
// pass.
RowCheck CheckDigitizeRowCells(const RowCells& row, const Timecode& preroll, VideoStandard standard,
                               bool typed_only);
// Whether a server of a domain that is not Unicode keeps the description as it stands.
bool DescriptionKeptByServer(std::string_view description);
// The message the check shows (empty for Good): the Part's texts with the ID in parentheses.
std::string RowCheckMessage(RowCheck check, std::string_view id_cell);

// True when the remaining record time (as the server reported it: fields that show as an
// 11-character time code) is less than `total`; anything else (no report yet) skips the check.
bool StorageShort(const Timecode& remaining, const Timecode& total, VideoStandard standard);

// --- Server blocks --------------------------------------------------------------------------------
// Every block is a command of the server catalogue (server_link/server_command.h) with its data.
// ID preparation for the record cue (tag 8): kIdExistence + ClipID8 on 8-byte domains; on long-ID
// domains kUnicodeMode (tag 0, Unicode only) and kLongIdLookup + length + ID cut to 32 characters.
// A long ID as the servers take it: its first 32 characters (not bytes: a Cyrillic or Japanese ID
// keeps whole characters, and as many of them as an ASCII one).
inline constexpr size_t kLongIdChars = 32;
std::string CutLongId(std::string_view id);

std::vector<TaggedBlock> PrepareIdBlocks(std::string_view id, bool long_ids, bool unicode);
// ID creation (tag 3): kClipInformation + ClipID8, or [kUnicodeMode] + kLongIdLookup + length + ID
// cut to 32 characters.
std::vector<TaggedBlock> CreateIdBlocks(std::string_view id, bool long_ids, bool unicode);
// kReStripe + BCD of the SOM with the drop-frame flag + the loaded ClipID8.
std::string StripeBlock(const Timecode& som, bool drop_frame, std::string_view loaded_id);

// --- Tape-deck blocks ------------------------------------------------------------------------------
// 24 31 + BCD of the cue point + checksum.
std::string DeckCueBlock(const Timecode& cue_point);

// Blocks of a time code as a list's cell shows it (its fields as they stand); the out point's block
// is server_command::OutPointBlock of the cell's fields.
std::string OutPointBlock(std::string_view out_point);
std::string DeckCueBlock(std::string_view cue_point);

// "VTR Cue Time:" + " hh:mm:ss;00" after `count` 15 s ticks of the count-down (1..16); nothing for
// any other count.
std::optional<std::string> CueTimeText(int count);
inline constexpr const char* kCueTimeStart = "VTR Cue Time: 00:04:00;00";

}  // namespace qvx
