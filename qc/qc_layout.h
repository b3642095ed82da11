// The QC view's fixed geometry and the small rules its timers follow, as pure functions: which
// picon shows which channel in the tall and wide layouts of 4..32 picons and how large the window
// is, where each picon sits, the three pages of 32 channels, the auto-rotation interval, the
// colour of a picon's next-event countdown and the frozen time-code watchdog of one picon.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "channel_views/channel_menu.h"
#include "platform/colors_fonts.h"

namespace qvx {

// The QC channel: station channel 0.
inline constexpr int kQc = 0;

// An ID with nothing in it but NULs and blanks loads nothing.
inline bool QcEmptyId(std::string_view id) { return id.find_first_not_of(std::string_view("\0 ", 2)) == std::string_view::npos; }

inline constexpr int kQcPiconCount = 32;
inline constexpr int kQcPages = 3;
inline constexpr int kQcPiconWidth = 1785;
inline constexpr int kQcPiconHeight = 1335;
inline constexpr int kQcPiconGap = 45;

// QC_ArrangePicons: PiconChannel(1..32) (0 = picon hidden) and the window's size in twips for a
// picon count (any count but 4, 8, ..., 32 is taken as 32).
struct QcLayout {
    std::array<int, kQcPiconCount + 1> picon_channel{};
    int width = 0;
    int height = 0;
};
QcLayout QcArrangePicons(bool vertical, int channels);
// The picon count a QC_Channels setting gives: 4, 8, ..., 32, anything else 32.
int QcPiconCount(int channels);

// QC_PlacePicons: the Left and Top of picon 1..32 in the layout (twips).
struct QcPiconPlace {
    int left = 0;
    int top = 0;
};
QcPiconPlace QcPlacePicon(bool vertical, int picon);

// The channel picon 1..32 shows on page 1..3 (channels 1..96); 0 for anything else.
int QcPageChannel(int page, int picon);
// Whether the view shows its page tabs: only with 32 picons.
inline bool QcPagesShown(int channels) { return channels == 32; }

// The auto-rotation interval of a QC_Rotate code: 5 s x (code + 1) for 0..11, else 15 s.
int QcRotateIntervalMs(int code);

// The background of a picon's next-event row for a countdown text ("hh:mm:ss;00" or "--:..."):
// red under the red hours, yellow under the yellow hours, otherwise transparent.
enum class QcCountdownBack { Transparent, Red, Yellow };
QcCountdownBack QcCountdownBackOf(std::string_view countdown, int red_hours, int yellow_hours);

// The picon colours.
inline constexpr platform::Color kQcPiconGrey = platform::Rgb(128, 128, 128);
inline constexpr platform::Color kQcPiconGreen = platform::Rgb(0, 255, 0);
inline constexpr platform::Color kQcPiconRed = platform::Rgb(255, 0, 0);
inline constexpr platform::Color kQcPiconYellow = platform::Rgb(255, 255, 0);

// A fault blinks a picon: grey turns yellow, any other colour grey.
inline platform::Color QcBlink(platform::Color shown) { return shown == kQcPiconGrey ? kQcPiconYellow : kQcPiconGrey; }

// One watchdog tick of an on-line channel: the frozen time-code count after the tick and whether
// the picon shows a fault. The count grows only while the time code stands still and the channel
// plays or records; at 26 ticks (13 s) the fault comes and stays while the time code is frozen.
struct QcWatch {
    int16_t count = 0;
    bool fault = false;
};
QcWatch QcWatchTick(int16_t count, bool timecode_moved, bool playing, bool recording);
inline constexpr int16_t kQcFrozenLimit = 25;

// The soft menu of the QC view: the title and six captions of page 1..6 (main, ID, mark,
// sub-clip, goto, trim) from the station's texts; empty texts for any other page.
ChannelMenuCaptions QcMenuPageCaptions(int page);

}  // namespace qvx
