// What the device front panels (converters, processing amplifiers) have in common: the panel's
// own title bar with its two size arrows and close box, the unit pills along the bottom, the knob
// drawing, the key-lock lamp colour and the dot-matrix display drawn from the bytes the unit
// sends. Each panel keeps its own controls and places them; these functions style, lay out,
// wire and draw them the one way every panel does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/settings.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

// The small captions on a panel's face.
platform::Font PanelFont(double size, bool bold = false, const char* name = "Arial");
// The smallest text a panel shows (points): the key and lamp captions of the processing
// amplifier, the converter and the transport panels. Smaller text is not read at a glance.
inline constexpr double kSmallestPanelText = 6;

// The colours of the dark transport panels (tape deck, server channel) and the views drawn like
// them.
namespace panel_colour {
constexpr platform::Color kPanelBack = platform::Rgb(40, 42, 47);
constexpr platform::Color kBottomBack = platform::Rgb(30, 32, 36);   // below the split
constexpr platform::Color kCaptionGrey = platform::Rgb(150, 155, 165);
constexpr platform::Color kValueText = platform::Rgb(235, 237, 240);
constexpr platform::Color kTimecodeText = platform::Rgb(255, 184, 28);
constexpr platform::Color kRingDark = platform::Rgb(22, 23, 26);      // a button's ring at rest
constexpr platform::Color kPressed = platform::Rgb(170, 172, 182);    // a button's ring held down
}  // namespace panel_colour

// A caption or value on a panel's face: transparent, one line, in the panel font.
void StylePanelText(platform::Label& l, double size, platform::Color colour, bool bold = false,
                    platform::Alignment align = platform::Alignment::Left, const char* font = "Arial");

// The time code window: amber digits (hours, minutes, seconds, frames) on black.
void StyleTimecodeWindow(platform::Shape& back, platform::ControlArray<platform::Label>& digits);

// One transport button: its dark ring at (left, top), the caption above it and the picture on it.
struct TransportButtonLook {
    const char* caption;
    int symbol;
    const char* tip;
};
void StyleTransportButton(platform::Shape& ring, platform::Label& caption, platform::Image& button, int left, int top,
                          const TransportButtonLook& look);

// The split line and the darker area below it, where the unit pills sit.
void StylePanelSplit(platform::Line& split, platform::Shape& bottom);

// The font of the clip ID and description readouts, as the station's settings set it.
platform::Font IdReadoutFont(const GeneralSettings& g);

// The controls of a panel's own title bar.
struct PanelTitleBar {
    platform::PictureBox& bar;
    platform::Image& back;       // the active / inactive title picture
    platform::Label& caption;    // the unit's name; dragged to move the window
    platform::Image& tall;       // taller / shorter
    platform::Image& wide;       // wider / narrower
    platform::Image& exit;
};

// Where a panel puts its title bar's parts (twips).
struct PanelTitleGeometry {
    int height;          // of the bar
    int right_reserve;   // the bar's right part the title picture leaves to the buttons
    int caption_top;
    int button_top;
    int wide_from_right; // left edge of the wider / narrower arrow, from the right edge
};

void StylePanelTitleBar(const PanelTitleBar& t);
// Sizes the bar for a window w x h twips and shows which way each arrow would resize it.
void LayoutPanelTitleBar(const PanelTitleBar& t, const PanelTitleGeometry& g, int w, int h);
// Dragging the caption moves the window; the arrows resize it, the close box unloads it.
void WirePanelTitleBar(platform::Form& form, const PanelTitleBar& t, std::function<void()> tall_click,
                       std::function<void()> wide_click);
// Active / inactive title picture.
void ShowPanelTitleActive(const PanelTitleBar& t, bool active);

// The window sizes a panel switches between with its arrows.
struct PanelSizes {
    int wide_width, narrow_width, short_height, tall_height;
};
void TogglePanelHeight(platform::Form& form, const PanelSizes& s);
void TogglePanelWidth(platform::Form& form, const PanelSizes& s);

// One unit pill: the pill picture and the unit's name over it, caption_drop below its top.
void StyleUnitPill(platform::Image& pill, platform::Label& name, int left, int top, int height, int caption_drop);
// A click picks the unit, a double click picks it and shortens the panel; a mouse press on the
// name (and on the picture where image_activates) brings the panel forward.
void WireUnitPill(platform::Form& form, platform::Image& pill, platform::Label& name, std::function<void()> click,
                  std::function<void()> dbl_click, bool image_activates);
// Lights the pill of the unit shown.
void ShowUnitPills(platform::ControlArray<platform::Image>& pills, platform::ControlArray<platform::Label>& names,
                   int count, int unit);

// The key-lock lamp: red while the station-side key lock is set.
platform::Color KeyLockColour(bool locked);
// The key-lock lamp (135 twips at lamp_left, lamp_top) and its "KEY LOCK" caption at (left, top,
// width, height) in the panel's caption colour.
struct PanelBox {
    int left, top, width, height;
};
void StyleKeyLockLamp(platform::Shape& lamp, platform::Label& caption, platform::Color text, int lamp_left, int lamp_top,
                      const PanelBox& caption_box);
// The knob's picture box on the panel's colour, with the hand pointer.
void StyleKnobBox(platform::PictureBox& knob, platform::Color back, const PanelBox& box);

// The knob's radii (twips): face, detent marks from / to, the two rings, pointer from / to.
struct KnobLook {
    int face, detent_in, detent_out, ring, cap, pointer_in, pointer_out;
};
// Whether the knob dragged from position `from` to `to` (1..20, apart) turned clockwise: the
// shorter way round; half a turn (ten positions) counts as anticlockwise.
bool KnobTurnedClockwise(int from, int to);
// The knob's angle (whole degrees clockwise from straight up) for a pointer at (x, y) inside a
// knob picture of width w and height h, and the knob position 1..20 of an angle (the processing
// amplifier's and the converter's knobs).
int ProcKnobAngle(int x, int y, int w, int h);
int ProcKnobPosition(int angle);

// Draws the knob turned to position 1..20.
void DrawPanelKnob(platform::PictureBox& knob, const KnobLook& look, int position);

// --- The dot-matrix display ---------------------------------------------------------------------
// A display row is 8 dot lines of `columns` byte columns; dot (c, j) is bit j of byte c. Dot is
// an enum with Blank (never painted since cleared), Unlit and Lit.

// Dot (row 1..row_count, column 1..columns, bit 0..7) of `rows`; Blank outside the display.
template <class Dot, class Rows>
Dot DotOfDisplay(const Rows& rows, int row_count, size_t columns, int row, int column, int bit) {
    if (row < 1 || row > row_count || column < 1 || column > static_cast<int>(columns) || bit < 0 || bit > 7)
        return Dot::Blank;
    return rows[static_cast<size_t>(row)][static_cast<size_t>((column - 1) * 8 + bit)];
}

// Every dot back to never painted, and the display's picture cleared.
template <class Dot, class Rows>
void ClearDotDisplay(Rows& rows, platform::PictureBox& pic) {
    for (auto& row : rows) row.fill(Dot::Blank);
    pic.Cls();
}

// Paints a row from the bytes the unit sent. A short text is drawn up to its last byte; the
// columns after it keep their dots.
template <class Dot, class Row>
void FillDotRow(Row& dots, const std::string& text, size_t columns) {
    const size_t n = std::min(text.size(), columns);
    for (size_t c = 0; c < n; ++c) {
        const auto b = static_cast<uint8_t>(text[c]);
        for (int j = 0; j < 8; ++j) dots[c * 8 + static_cast<size_t>(j)] = (b >> j) & 1 ? Dot::Lit : Dot::Unlit;
    }
}

// Draws rows 1..row_count of `rows` on `pic`: dot x of column c at dot_x(c), dot line j of row r
// at dot_y(r, j). Drawn dot by dot it would take thousands of drawing operations for every row
// that changes; it is drawn instead as one-pixel lines: per dot line the runs of painted and of lit
// dots (each run reaching into the gap after its last dot), then the gaps between the columns cut
// back to black. The same dots, a few hundred operations.
template <class Dot, class Rows, class DotX, class DotY>
void RenderDotDisplay(platform::PictureBox& pic, const Rows& rows, int row_count, int columns, DotX dot_x, DotY dot_y,
                      platform::Color lit, platform::Color unlit) {
    constexpr int kGap = 15;   // half the dot pitch: the pixel between two columns
    pic.Cls();
    for (int r = 1; r <= row_count; ++r) {
        const auto& dots = rows[static_cast<size_t>(r)];
        for (int j = 0; j < 8; ++j) {
            const int y = dot_y(r, j);
            for (Dot want : {Dot::Unlit, Dot::Lit}) {
                int run = 0;
                for (int c = 1; c <= columns + 1; ++c) {
                    const Dot d = c <= columns ? dots[static_cast<size_t>((c - 1) * 8 + j)] : Dot::Blank;
                    const bool on = want == Dot::Unlit ? d != Dot::Blank : d == Dot::Lit;
                    if (on && run == 0) run = c;
                    if (!on && run != 0) {
                        pic.DrawLine(dot_x(run), y, dot_x(c - 1) + kGap, y, want == Dot::Lit ? lit : unlit, 1);
                        run = 0;
                    }
                }
            }
        }
    }
    for (int c = 1; c <= columns; ++c)
        pic.DrawLine(dot_x(c) + kGap, dot_y(1, 0), dot_x(c) + kGap, dot_y(row_count, 7) + kGap, platform::kBlack, 1);
}

}  // namespace qvx
