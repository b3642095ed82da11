// The operator-facing texts of the server channel link: the numbers of its texts in the station's
// string table (core/string_table.h), and the few texts it shows that the table does not hold.
#pragma once

namespace qvx {

namespace link_text {
inline constexpr int kWarningTitle = 206;      // "Warning!"
inline constexpr int kForward = 596;
inline constexpr int kReverse = 597;
inline constexpr int kFastForward = 598;
inline constexpr int kRewind = 599;
inline constexpr int kStill = 600;
inline constexpr int kLocal = 601;
inline constexpr int kStopped = 602;
inline constexpr int kPlaying = 603;
inline constexpr int kRecording = 604;
inline constexpr int kKeyLockOn = 778;
inline constexpr int kPlayOnly = 779;
inline constexpr int kRecordOnly = 780;
inline constexpr int kOffLine = 781;
inline constexpr int kInRecordProceed = 785;
}  // namespace link_text

// Texts the link shows that are not in the numbered table.
inline constexpr const char* kRecordDelayTitle = "Please Wait Before Starting A New Record.";
inline constexpr const char* kRecordDelayTextStart =
    "This channel has just finished recording.  Your administrator has requires you to wait ";
inline constexpr const char* kRecordDelayTextEnd = " seconds between records.";
inline constexpr const char* kInterruptRecording =
    "The selected server channel is currently recording.  Are you sure you want to continue and "
    "interrupt the current recording?";
inline constexpr const char* kInterruptPlaying =
    "The selected server channel is currently playing.  Are you sure you want to continue and "
    "interrupt the play out?";

// A clip's information came cut short, so whether it has sub clips is not known: the deletion or
// replacement it was asked for is refused. The replacement text follows the ID.
inline constexpr const char* kDeleteInfoIncomplete =
    "The ID cannot be deleted because the server's information about it is incomplete.";
inline constexpr const char* kReplaceInfoIncomplete =
    " cannot be replaced because the server's information about it is incomplete.";

// A text for a server that its server cannot store (single-byte texts hold Windows-1252 letters
// only): "SV: 3" + start + the field ("text", "description", ...) + " \"" + the text + end.
inline constexpr const char* kTextNotStoredStart = " cannot store the ";
inline constexpr const char* kTextNotStoredEnd =
    "\": its server keeps this text in Western European letters only (Windows-1252).  It was not "
    "sent.";

}  // namespace qvx
