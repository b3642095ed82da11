// The operator-facing texts of the server channel link, by their string-table numbers. The station
// has one string table (numbered texts plus LanguageOffset 0); the link reads its texts through a
// StringTable function so that the station can hand it its own table, and falls back to
// LinkText() when none is given.
#pragma once

#include <functional>
#include <string>

namespace qvx {

// Fetches a numbered text (string number + LanguageOffset).
using StringTable = std::function<std::string(int number)>;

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

// The link's own numbered texts; "" for a number it does not use.
std::string LinkText(int number);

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

}  // namespace qvx
