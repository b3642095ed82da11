/*
 * Gives the controls that panels share their look, place and handlers, and works out the geometry
 * of a round knob. The functions act on controls passed by reference and keep no state between
 * calls. For a title bar, StylePanelTitleBar sets what stays fixed, LayoutPanelTitleBar sets what
 * depends on the window size and so has to run again after a resize, and WirePanelTitleBar
 * attaches the handlers. For a knob, ProcKnobAngle turns a pointer place into degrees,
 * ProcKnobPosition turns degrees into one of 20 positions, and DrawPanelKnob draws that position,
 * 18 degrees apart.
 */
#include "panel_kit/panel_parts.h"

#include <algorithm>
#include <cmath>

#include "forms/forms_pictures.h"

namespace qvx {

using platform::Rgb;

platform::Font PanelFont(double size, bool bold, const char* name) {
    platform::Font f;
    f.name = name;
    f.size = size;
    f.bold = bold;
    return f;
}

void StylePanelText(platform::Label& l, double size, platform::Color colour, bool bold, platform::Alignment align,
                    const char* font) {
    l.SetTransparent(true);
    l.SetForeColor(colour);
    l.SetFont(PanelFont(size, bold, font));
    l.SetAlignment(align);
    l.SetWordWrap(false);
}

void StyleTimecodeWindow(platform::Shape& back, platform::ControlArray<platform::Label>& digits) {
    back.SetFilled(true);
    back.SetFillColor(platform::kBlack);
    back.SetBorderColor(Rgb(70, 72, 78));
    back.Move(90, 390, 3540, 690);
    for (int i = 1; i <= 4; ++i) {
        StylePanelText(digits(i), 20, panel_colour::kTimecodeText, true, platform::Alignment::Left, "Courier New");
        // The cells start at 180, 1020, 1860 and 2700, so each of the first three ends where the
        // next begins. The last is cut to 660 and ends at 3360, inside the backing's right edge at
        // 3630.
        digits(i).Move(180 + (i - 1) * 840, 420, i == 4 ? 660 : 840, 630);
    }
}

void StyleTransportButton(platform::Shape& ring, platform::Label& caption, platform::Image& button, int left, int top,
                          const TransportButtonLook& look) {
    ring.SetShape(platform::ShapeKind::RoundedRectangle);
    ring.SetFilled(true);
    ring.SetFillColor(panel_colour::kRingDark);
    ring.SetBorderColor(Rgb(10, 10, 10));
    ring.Move(left, top, 630, 405);
    StylePanelText(caption, 6, panel_colour::kCaptionGrey, true, platform::Alignment::Center);
    caption.SetCaption(look.caption);
    caption.Move(left - 30, top - 195, 690, 195);
    button.SetStretch(true);
    button.SetPicture(look.symbol);
    button.SetMousePointer(platform::kPointerHand);
    button.SetToolTipText(look.tip);
    // Inset by 45 at the sides and 30 above and below, so the 630 by 405 ring shows evenly around
    // the picture.
    button.Move(left + 45, top + 30, 540, 345);
}

// Sets colours and widths only; the caller still has to place both controls.
void StylePanelSplit(platform::Line& split, platform::Shape& bottom) {
    split.SetBorderColor(Rgb(12, 12, 14));
    split.SetBorderWidth(2);
    bottom.SetFilled(true);
    bottom.SetFillColor(panel_colour::kBottomBack);
    bottom.SetBorderWidth(0);
}

// An empty name or a size of zero or less falls back to Arial 9, each on its own; bold and italic
// are taken as stored.
platform::Font IdReadoutFont(const GeneralSettings& g) {
    platform::Font f;
    f.name = g.FontNames[1].empty() ? "Arial" : g.FontNames[1];
    f.size = g.FontSizes[1] > 0 ? g.FontSizes[1] : 9;
    f.bold = g.FontBold[1];
    f.italic = g.FontItalic[1];
    return f;
}

void StylePanelTitleBar(const PanelTitleBar& t) {
    t.bar.SetBorderStyle(0);
    t.bar.SetBackColor(platform::kTitleBarBack);
    t.back.SetStretch(true);
    t.back.SetPicture(platform::kPicTitleInactive);
    t.caption.SetTransparent(true);
    t.caption.SetForeColor(platform::kWhite);
    t.caption.SetFont(PanelFont(9, true));
    t.caption.SetWordWrap(false);
    t.exit.SetStretch(true);
    t.exit.SetPicture(platform::kPicExit);
    // The arrows get no picture here, as theirs depends on the window size; LayoutPanelTitleBar
    // sets it.
    t.tall.SetStretch(true);
    t.wide.SetStretch(true);
    for (platform::Image* i : {&t.exit, &t.tall, &t.wide}) i->SetMousePointer(platform::kPointerHand);
}

void LayoutPanelTitleBar(const PanelTitleBar& t, const PanelTitleGeometry& g, int w, int h) {
    // These limits have to stay in step with those in TogglePanelWidth and TogglePanelHeight, or
    // an arrow would point against what its click does. A window 6090 wide, for example, shows the
    // left arrow and a click narrows it.
    const bool wide = w >= 6000;
    const bool tall = h >= 3000;
    t.bar.Move(0, 0, w + 15, g.height);
    // A window narrower than the reserve would give a negative width, hence the floor at 0 here
    // and for the caption.
    t.back.Move(0, 0, std::max(0, w - g.right_reserve), g.height);
    t.caption.Move(120, g.caption_top, std::max(0, w - g.right_reserve - 240), 270);
    t.tall.Move(w - 1080, g.button_top, 255, 255);
    t.wide.Move(w - g.wide_from_right, g.button_top, 255, 255);
    t.exit.Move(w - 360, g.button_top, 255, 255);
    t.wide.SetPicture(wide ? platform::kPicArrowLeft : platform::kPicArrowRight);
    t.tall.SetPicture(tall ? platform::kPicArrowUp : platform::kPicArrowDown);
    t.caption.Refresh();
}

// The handlers capture the form by reference, so it must outlive them. They don't hold the title
// bar struct, which may be a temporary.
void WirePanelTitleBar(platform::Form& form, const PanelTitleBar& t, std::function<void()> tall_click,
                       std::function<void()> wide_click) {
    t.caption.OnMouseDown = [&form](int button, int, int, int) {
        form.Activate();
        if (button == platform::kLeftButton) form.BeginWindowDrag();
    };
    t.exit.OnClick = [&form] { form.Unload(); };
    t.tall.OnClick = std::move(tall_click);
    t.wide.OnClick = std::move(wide_click);
}

void ShowPanelTitleActive(const PanelTitleBar& t, bool active) {
    t.back.SetPicture(active ? platform::kPicTitleActive : platform::kPicTitleInactive);
    if (!active) t.caption.Refresh();
}

void TogglePanelHeight(platform::Form& form, const PanelSizes& s) {
    form.Move(form.Left(), form.Top(), form.Width(), form.Height() > 3000 ? s.short_height : s.tall_height);
}

void TogglePanelWidth(platform::Form& form, const PanelSizes& s) {
    // Narrowing also drops the panel to its short height, while widening keeps the height it has.
    if (form.Width() > 6000) form.Move(form.Left(), form.Top(), s.narrow_width, s.short_height);
    else form.Move(form.Left(), form.Top(), s.wide_width, form.Height());
}

void StyleUnitPill(platform::Image& pill, platform::Label& name, int left, int top, int height, int caption_drop) {
    pill.SetStretch(true);
    pill.SetPicture(platform::kPicPillOff);
    pill.Move(left, top, 1305, height);
    pill.SetMousePointer(platform::kPointerHand);
    name.SetTransparent(true);
    name.SetForeColor(platform::kWhite);
    name.SetFont(PanelFont(7, true));
    name.SetAlignment(platform::Alignment::Center);
    name.SetWordWrap(false);
    name.Move(left, top + caption_drop, 1305, 210);
    name.SetMousePointer(platform::kPointerHand);
}

void WireUnitPill(platform::Form& form, platform::Image& pill, platform::Label& name, std::function<void()> click,
                  std::function<void()> dbl_click, bool image_activates) {
    // The click is copied to the picture first and only then moved to the name; the other way
    // round, the picture would get an emptied function.
    pill.OnClick = click;
    name.OnClick = std::move(click);
    pill.OnDblClick = dbl_click;
    name.OnDblClick = std::move(dbl_click);
    if (image_activates) pill.OnMouseDown = [&form](int, int, int, int) { form.Activate(); };
    name.OnMouseDown = [&form](int, int, int, int) { form.Activate(); };
}

// Both arrays count from 1. A unit outside 1 to count leaves the pills all unlit.
void ShowUnitPills(platform::ControlArray<platform::Image>& pills, platform::ControlArray<platform::Label>& names,
                   int count, int unit) {
    for (int n = 1; n <= count; ++n) {
        pills(n).SetPicture(n == unit ? platform::kPicPillGreen : platform::kPicPillOff);
        names(n).Refresh();
    }
}

platform::Color KeyLockColour(bool locked) { return locked ? Rgb(255, 0, 0) : Rgb(192, 192, 192); }

// The lamp's fill colour is not set here; KeyLockColour supplies it for the lock's state.
void StyleKeyLockLamp(platform::Shape& lamp, platform::Label& caption, platform::Color text, int lamp_left, int lamp_top,
                      const PanelBox& caption_box) {
    StylePanelText(caption, kSmallestPanelText, text, false, platform::Alignment::Center);
    caption.Move(caption_box.left, caption_box.top, caption_box.width, caption_box.height);
    lamp.SetFilled(true);
    lamp.SetBorderColor(Rgb(20, 20, 20));
    lamp.Move(lamp_left, lamp_top, 135, 135);
}

void StyleKnobBox(platform::PictureBox& knob, platform::Color back, const PanelBox& box) {
    knob.SetBorderStyle(0);
    knob.SetBackColor(back);
    knob.Move(box.left, box.top, box.width, box.height);
    knob.SetMousePointer(platform::kPointerHand);
}

int ProcKnobAngle(int x, int y, int w, int h) {
    const double dx = std::nearbyint(w / 2.0 - x);   // above 0: left of the centre
    const double dy = std::nearbyint(h / 2.0 - y);   // above 0: above the centre
    // The centre and both axes are answered first, which also keeps dy from being zero in the
    // division below.
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy > 0 ? 0 : 180;
    if (dy == 0) return dx < 0 ? 90 : 270;
    // With w and h 100, the point (75, 25) gives dx -25, dy 25 and t -45, so 45 degrees; (75, 75)
    // gives t 45, so 135.
    const double t = std::atan(dx / dy) * 180.0 / 3.141592;
    double a;
    if (dx < 0 && dy > 0) a = -t;            // upper right
    else if (dy < 0) a = 180 - t;            // lower half
    else a = 359 - t;                        // upper left
    return static_cast<int>(std::nearbyint(a));
}

int ProcKnobPosition(int angle) {
    // Position 1 straddles straight up, so its range wraps past 359 and needs its own test.
    if (angle <= 8 || angle > 350) return 1;
    // Each position takes the 18 degrees around its mark: 9 to 26 give 2, 27 gives 3, and 333 to
    // 350 give 20.
    return std::clamp((angle + 27) / 18, 2, 20);
}

bool KnobTurnedClockwise(int from, int to) {
    // The remainder of a negative number is negative in C++, so 20 is added before the second one.
    // From 19 to 2 is -17, which becomes 3: clockwise. Equal positions give 0 and so false, the
    // same answer as anticlockwise.
    const int d = ((to - from) % 20 + 20) % 20;
    return d >= 1 && d <= 9;
}

void DrawPanelKnob(platform::PictureBox& knob, const KnobLook& k, int position) {
    knob.Cls();
    const int cx = knob.Width() / 2, cy = knob.Height() / 2;
    knob.DrawEllipse(cx - k.face, cy - k.face, cx + k.face, cy + k.face, Rgb(22, 22, 25), true);
    for (int n = 0; n < 20; ++n) {   // the 20 detents
        const double a = n * 18 * 3.141592 / 180;
        // Angles run clockwise from straight up, so sine gives x and cosine y, subtracted because
        // y grows downwards.
        knob.DrawLine(cx + static_cast<int>(k.detent_in * std::sin(a)), cy - static_cast<int>(k.detent_in * std::cos(a)),
                      cx + static_cast<int>(k.detent_out * std::sin(a)), cy - static_cast<int>(k.detent_out * std::cos(a)),
                      Rgb(120, 122, 128), 1);
    }
    // The order matters: the filled ring and cap cover what lies under them, and the pointer goes
    // on last to stay visible.
    knob.DrawEllipse(cx - k.ring, cy - k.ring, cx + k.ring, cy + k.ring, Rgb(88, 90, 97), true);
    knob.DrawEllipse(cx - k.cap, cy - k.cap, cx + k.cap, cy + k.cap, Rgb(70, 72, 78), true);
    // Position 1 points straight up and position 6 is 90 degrees, to the right, matching the
    // ranges of ProcKnobPosition.
    const double a = (position - 1) * 18 * 3.141592 / 180;
    knob.DrawLine(cx + static_cast<int>(k.pointer_in * std::sin(a)), cy - static_cast<int>(k.pointer_in * std::cos(a)),
                  cx + static_cast<int>(k.pointer_out * std::sin(a)), cy - static_cast<int>(k.pointer_out * std::cos(a)),
                  Rgb(240, 240, 240), 3);
}

}  // namespace qvx
