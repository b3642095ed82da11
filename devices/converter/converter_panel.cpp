/*
 * Draws one converter's front panel and keeps it in step with the converters' display stream.
 * Form_Load and KV2_CHANGE blank the dots and lamps and then connect the stream to the selected
 * unit; from then on DeviceChanged redraws changed lines and decodes changed lamp blocks. Presses
 * go the other way: controls wired in the constructor lead to the base window's key and knob
 * handling, which reaches the unit through the Send and KeyPayload overrides. A timer flips one
 * shared flash phase for the lamps and keys marked as flashing.
 */
#include "devices/converter/converter_panel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/users.h"
#include "devices/converter/converter_subsystem.h"
#include "device_link/device_roles.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kTitleHeight = 345;
constexpr PanelSizes kSizes{kKv2WideWidth, kKv2NarrowWidth, kKv2ShortHeight, kKv2TallHeight};
constexpr PanelTitleGeometry kTitleGeometry{kTitleHeight, 2300, 60, 45, 720};
constexpr UnitPanelKind kUnitKind{kKv2UnitCount, kv2::kKeys, kActiveDeviceConverter, kKv2KeyEnter,
                                  {405, 360, 400, 330, 285, 90, 270}};
constexpr platform::Color kPanelBack = Rgb(50, 53, 58);
constexpr platform::Color kCaptionText = Rgb(222, 224, 228);
constexpr platform::Color kRuleColour = Rgb(150, 152, 158);

// Keys: 480 twips wide and 510 high (three lines of the smallest panel text); the block of six
// right of the knob, Video/Audio In, then the eight numeric columns (upper key over lower key).
constexpr int kKeySize = 480;
constexpr int kKeyHeight = 510;
constexpr int kKeyLine = 180;    // one line of a key's text, the font's whole height
constexpr int kKeyLineStep = 165;  // the lines' distance: the descent of one may overlap the next
constexpr int kKeyTop = 600;
constexpr int kKeyBottom = 1140;
constexpr int kNumericLeft = 7440;
constexpr int kKeyPitch = 540;
struct KeyPlace {
    int left, top;
};
// Video In and Audio In carry the longest captions.
int KeyWidth(int key) { return key == 5 || key == 6 ? 570 : kKeySize; }
// Returns the key's top left corner. Key 12 is the lower key of column 2 counted from 0, so it
// lands at 7440 + 2 * 540 = 8520 and top 1140. The wider Video In and Audio In at 6810 end at
// 7380, 60 short of the numeric block, so widening them means moving the block too.
KeyPlace KeyPlaceOf(int key) {
    switch (key) {
        case 1: return {5160, kKeyTop};
        case 3: return {5700, kKeyTop};
        case 21: return {6240, kKeyTop};
        case 2: return {5160, kKeyBottom};
        case 4: return {5700, kKeyBottom};
        case 22: return {6240, kKeyBottom};
        case 5: return {6810, kKeyTop};
        case 6: return {6810, kKeyBottom};
        default: break;
    }
    // Numeric columns 1..8: 7/8, 9/10, 11/12, 23/24, 13/14, 15/16, 17/18, 19/20.
    constexpr int kUpper[8] = {7, 9, 11, 23, 13, 15, 17, 19};
    for (int col = 0; col < 8; ++col) {
        if (key == kUpper[col]) return {kNumericLeft + col * kKeyPitch, kKeyTop};
        if (key == kUpper[col] + 1) return {kNumericLeft + col * kKeyPitch, kKeyBottom};
    }
    return {0, 0};
}

// Lamps: four columns of rows 180 twips apart; the caption to the right of each lamp.
constexpr int kLampColumns[4] = {11880, 12780, 13620, 14520};
constexpr int kLampRowTop = 405;
constexpr int kLampRow = 180;
constexpr int kLampSize = 120;
int RowTop(int row) { return kLampRowTop + (row - 1) * kLampRow; }
struct LampPlace {
    int left, top;
};
LampPlace LampPlaceOf(int lamp) {
    if (lamp >= 1 && lamp <= 6) return {kLampColumns[0], RowTop(lamp)};
    if (lamp >= 7 && lamp <= 12) return {kLampColumns[1], RowTop(lamp - 6)};
    if (lamp >= 13 && lamp <= 18) return {kLampColumns[2], RowTop(lamp - 12)};
    if (lamp == 19 || lamp == 20) return {kLampColumns[0], RowTop(lamp - 11)};        // rows 8, 9
    if (lamp >= 21 && lamp <= 23) return {kLampColumns[1], RowTop(lamp - 14)};        // rows 7..9
    // Eight lamps without captions in two rows of four, 210 apart: lamp 29 has (29 - 24) % 4 = 1,
    // so it stands at 13620 + 210 = 13830 in row 9.
    if (lamp >= 24 && lamp <= 31) return {kLampColumns[2] + ((lamp - 24) % 4) * 210, RowTop(lamp <= 27 ? 8 : 9)};
    if (lamp >= 32 && lamp <= 34) return {kLampColumns[3], RowTop(lamp - 31)};
    if (lamp >= 35 && lamp <= 38) return {kLampColumns[3], RowTop(lamp - 30)};       // rows 5..8
    return {0, 0};
}
// The lamp each caption element stands beside (0: a title).
constexpr int kLabelLamp[kv2::kLabelCount] = {11, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 32, 13, 14, 15, 16,
                                              17, 18, 21, 22, 23, 0,  19, 20, 0,  33, 34, 35, 36, 37, 38, 0,  0};

platform::Color LampLook(int picture) {
    switch (picture) {
        case kKv2LampGreen: return Rgb(40, 255, 60);
        case kKv2LampYellow: return Rgb(255, 220, 30);
        case kKv2LampRed: return Rgb(255, 40, 30);
        default: return Rgb(96, 98, 102);
    }
}
int LampOff(int lamp) {
    switch (Kv2LampColourOf(lamp)) {
        case Kv2LampColour::Red: return kKv2LampGreyR;
        case Kv2LampColour::Yellow: return kKv2LampGreyY;
        default: return kKv2LampGrey;
    }
}
// Works because the Kv2Picture enum puts each lit lamp picture directly after its grey one: red
// lamp 19 goes from 5 to 6. Keep the pairs adjacent when adding pictures.
int LampOn(int lamp) { return LampOff(lamp) + 1; }
// These are the two keys for which kLampBits has a flash bit; FlashKV2Lamps names the same pair,
// so the two places change together.
bool Flashable(int key) { return key == 3 || key == 8; }
int KeyOff(int key) { return Flashable(key) ? kKv2KeyFlashGrey : kKv2KeyGrey; }
int KeyOn(int key) { return Flashable(key) ? kKv2KeyFlashGreen : kKv2KeyGreen; }

}  // namespace

// Builds the controls, wires their events and subscribes to the converters' changes, leaving the
// panel dark. Form_Load then starts the flash timer and connects the display.
frmKV2::frmKV2(Station& station, Converters& converters)
    : UnitPanelWindow(station, ViewKindId::Kv2Panel, "frmKV2", kPanelBack, kSizes, kTitleGeometry, kUnitKind),
      timeFlash(station.loop(), 500, false),
      kv2s_(converters) {
    // Model caption and display.
    lblMainLabel.SetTransparent(true);
    lblMainLabel.SetForeColor(kCaptionText);
    lblMainLabel.SetFont(PanelFont(9, true));
    lblMainLabel.SetWordWrap(false);
    lblMainLabel.Move(120, 405, 3945, 255);
    picVFD.SetBorderStyle(0);
    picVFD.SetBackColor(platform::kBlack);
    picVFD.Move(120, 660, 3945, 1065);
    shPlate.SetFilled(true);
    shPlate.SetFillColor(Rgb(34, 36, 40));
    shPlate.SetBorderColor(Rgb(20, 20, 22));
    shPlate.Move(120, 2115, 3945, 1455);

    // Knob and key lock.
    StyleKnobBox(KNOB, kPanelBack, {4230, 600, 855, 855});
    StyleKeyLockLamp(shKey, lblKEY, kCaptionText, 4590, 1545, {4230, 1725, 855, 180});

    // Keys: the shape draws the key, the captions lie on it, the image above takes the mouse.
    for (int n = 1; n <= kv2::kKeys; ++n) {
        const Kv2Key& k = Kv2Keys()[static_cast<size_t>(n)];
        const KeyPlace p = KeyPlaceOf(n);
        platform::Shape& s = shBUT(n);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetBorderColor(Rgb(12, 12, 14));
        const int kw = KeyWidth(n);
        s.Move(p.left, p.top, kw, kKeyHeight);
        const bool upper = k.upper[0] != '\0';
        const bool lower = k.lower[0] != '\0';
        // One line of the key's text each: the legend above (red), the key's name, the legend
        // below (blue); a key with fewer lines sets them lower, about its middle.
        const int lines = 1 + (upper ? 1 : 0) + (lower ? 1 : 0);
        // Centres the text block in the key. One line starts at (510 - 180) / 2 = 165, two lines
        // take 345 and start at 82, three take 510 and start at 0, filling the key exactly.
        const int first = (kKeyHeight - ((lines - 1) * kKeyLineStep + kKeyLine)) / 2;
        platform::Label& main = lblBUT(n);
        main.SetCaption(k.caption);
        main.SetFont(PanelFont(kSmallestPanelText, true));
        main.Move(p.left, p.top + first + (upper ? kKeyLineStep : 0), kw, kKeyLine);
        platform::Label& red = lblRedBUT(n);
        red.SetCaption(k.upper);
        red.SetFont(PanelFont(kSmallestPanelText));
        red.SetForeColor(Rgb(255, 150, 140));
        red.Move(p.left, p.top + first, kw, kKeyLine);
        red.SetVisible(upper);
        platform::Label& blue = lblBlueBUT(n);
        blue.SetCaption(k.lower);
        blue.SetFont(PanelFont(kSmallestPanelText));
        blue.SetForeColor(Rgb(150, 200, 255));
        blue.Move(p.left, p.top + first + (lines - 1) * kKeyLineStep, kw, kKeyLine);
        blue.SetVisible(lower);
        for (platform::Label* l : {&main, &red, &blue}) {
            l->SetTransparent(true);
            if (l == &main) l->SetForeColor(platform::kWhite);
            l->SetAlignment(platform::Alignment::Center);
            l->SetWordWrap(false);
            l->SetMousePointer(platform::kPointerHand);
        }
        platform::Image& i = imgBUT(n);
        i.Move(p.left, p.top, kw, kKeyHeight);
        i.SetMousePointer(platform::kPointerHand);
    }
    // The number strip over the numeric columns.
    platform::Label& strip = lblBUT(0);
    std::string numbers;
    for (int col = 1; col <= 8; ++col) numbers += std::to_string(col) + (col < 8 ? "       " : "");
    strip.SetCaption(numbers);
    strip.SetTransparent(true);
    strip.SetForeColor(kCaptionText);
    strip.SetFont(PanelFont(6, true, "Courier New"));
    strip.SetWordWrap(false);
    strip.Move(kNumericLeft + 195, 390, 8 * kKeyPitch, 195);

    // Lamps and their captions.
    for (int n = 1; n <= kv2::kLamps; ++n) {
        const LampPlace p = LampPlaceOf(n);
        platform::Shape& s = picLED(n);
        s.SetShape(platform::ShapeKind::Circle);
        s.SetFilled(true);
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(p.left, p.top + 30, kLampSize, kLampSize);
    }
    for (int e = 0; e < kv2::kLabelCount; ++e) {
        platform::Label& c = lblLED(e);
        c.SetTransparent(true);
        c.SetForeColor(kCaptionText);
        c.SetFont(PanelFont(kSmallestPanelText));
        c.SetWordWrap(false);
        c.SetCaption(Kv2DesignLabels()[static_cast<size_t>(e)]);
        // Element and lamp numbers are not the same: element 0 belongs to lamp 11 and element 19
        // to lamp 21. Zero marks a title, which the lines after this loop place by hand.
        const int lamp = kLabelLamp[e];
        if (lamp > 0) {
            const LampPlace p = LampPlaceOf(lamp);
            c.Move(p.left + 165, p.top, 750, 180);
        }
    }
    lblLED(22).Move(kLampColumns[0], RowTop(7), 750, 180);    // Alarms
    lblLED(25).Move(kLampColumns[2], RowTop(7), 750, 180);    // Channels
    lblLED(32).Move(kLampColumns[3], RowTop(4), 750, 180);    // Proc
    lblLED(33).Move(kLampColumns[1] + 360, RowTop(7), 330, 180);   // Fiber
    for (int e : {22, 25, 32}) lblLED(e).SetFont(PanelFont(kSmallestPanelText, true));
    lblLED(33).SetFont(PanelFont(kSmallestPanelText, true));
    lblLED(33).SetVisible(false);

    for (int i = 0; i <= 10; ++i) {
        Line1(i).SetBorderColor(kRuleColour);
        Line1(i).SetVisible(false);
    }
    Line1(0).SetPoints(11760, 420, 11760, 1980);   // keys | lamps
    Line1(1).SetPoints(14430, 420, 14430, 1980);   // the Proc column
    Line1(2).SetPoints(kLampColumns[0], RowTop(7) + 15, kLampColumns[0] + 750, RowTop(7) + 15);   // over Alarms
    Line1(3).SetPoints(kLampColumns[2], RowTop(7) + 15, kLampColumns[2] + 780, RowTop(7) + 15);   // over Channels
    for (int i : {0, 1, 2, 3}) Line1(i).SetVisible(true);
    Line1(6).SetPoints(kLampColumns[1], RowTop(7) + 15, kLampColumns[1] + 780, RowTop(7) + 15);   // over 21..23
    Line1(6).SetVisible(true);
    // The bracket beside lamp 21 that "Fiber" names.
    const int bx = kLampColumns[1] + 315, by = RowTop(7);
    // With bx = 12780 + 315 = 13095 and by = 1485, the three lines form a bracket open to the
    // left, 60 wide and 120 high.
    Line1(8).SetPoints(bx - 60, by + 30, bx, by + 30);
    Line1(9).SetPoints(bx, by + 30, bx, by + 150);
    Line1(10).SetPoints(bx - 60, by + 150, bx, by + 150);

    // Unit pills.
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        // Two rows of eight: pill 10 has (10 - 1) % 8 = 1, so it stands at 4230 + 1380 = 5610 in
        // the row at 2850.
        const int left = 4230 + ((n - 1) % 8) * 1380;
        const int top = n <= 8 ? 2130 : 2850;
        StyleUnitPill(imgKV2Pill(n), lblKV2Pill(n), left, top, 600, 195);
    }

    // Events.
    for (int n = 1; n <= kv2::kKeys; ++n) {
        for (platform::Control* c : std::initializer_list<platform::Control*>{&imgBUT(n), &lblBUT(n), &lblRedBUT(n), &lblBlueBUT(n)})
            WireKeyPresses(*c, n, [this, n] { imgBUT_MouseDown(n); });
    }
    WireKnobPresses();
    KNOB.OnMouseMove = [this](int button, int, int x, int y) { KNOB_MouseMove(button, x, y); };
    for (int n = 1; n <= kKv2UnitCount; ++n)
        WireUnitPill(*this, imgKV2Pill(n), lblKV2Pill(n), [this, n] { Pill_Click(n); }, [this, n] { Pill_DblClick(n); }, true);
    timeFlash.OnTimer = [this] { timeFlash_Timer(); };
    // Changes are taken for any converter. The destructor drops the subscription, since the event
    // source would otherwise go on calling a dead window.
    kv2s_.Events().Subscribe(kDeviceKindConverter, DeviceEvents::kEveryDevice, *this);

    for (int n = 1; n <= kv2::kLamps; ++n) SetLampPicture(n, LampOff(n));
    for (int n = 1; n <= kv2::kKeys; ++n) SetKeyPicture(n, KeyOff(n));
    DrawKnob();
    Layout();
}

// Closing the stream and PanelUnloaded are also done by Form_Unload, so after a normal unload both
// run a second time and have to accept that. Unsubscribing happens only here, so an unloaded but
// living panel can still receive DeviceChanged.
frmKV2::~frmKV2() {
    kv2s_.Events().UnsubscribeAll(*this);
    stream().Close();
    kv2s_.PanelUnloaded(this);
}

Kv2DisplayStream& frmKV2::stream() { return kv2s_.display_stream(); }

const Kv2DisplayState& frmKV2::display() const { return kv2s_.display_stream().display(); }

int frmKV2::Unit() const { return kv2s_.KV2PanelUnit(); }

// False for a unit outside 1..16, which also keeps the array index in range.
bool frmKV2::KeyLocked() const {
    const int u = Unit();
    return u >= 1 && u <= kKv2UnitCount && kv2s_.settings().kv2s.KV2KeyLock[static_cast<size_t>(u)];
}

void frmKV2::Send(const std::string& payload) { kv2s_.SendKV2Command(Unit(), payload); }

std::string frmKV2::KeyPayload(int key, KeyHold hold) const { return Kv2KeyPayload(key, hold); }

void frmKV2::ShowKeyLock() { shKey.SetFillColor(KeyLockColour(KeyLocked())); }

// --- Load, unload, activation, size -----------------------------------------------------------------

void frmKV2::Form_Load() {
    kv2s_.PanelLoaded(this);
    // A selection below 1 means none yet, and Form_Unload leaves it at 0, so the panel opens on
    // unit 1; a unit chosen beforehand is kept.
    if (st_.views().Selection(ViewKindId::Kv2Panel, 0) < 1) st_.views().SetSelection(ViewKindId::Kv2Panel, 0, 1);
    st_.dialogs().AddSettingsListener(this);
    NameUnitPills(lblKV2Pill, kv2s_.settings().kv2s.KV2Label);
    UPPILL();
    LabelKV2Panel(Unit());
    ShowKeyLock();
    Move(Left(), Top(), Width(), kKv2ShortHeight);
    Layout();
    ClearDisplay();
    stream().ClearDisplay();
    ResetKV2Lamps();
    timeFlash.SetEnabled(true);
    // Connects last, once the old picture is gone, so that nothing the stream delivers is wiped by
    // the resets above.
    ConnectDisplay();
}

// Refreshes names and lock only; the model captions and the stream's address are read on load and
// on a change of unit.
void frmKV2::DeviceSettingsChanged() {
    NameUnitPills(lblKV2Pill, kv2s_.settings().kv2s.KV2Label);
    UPPILL();
    ShowKeyLock();
}

void frmKV2::Form_Unload() {
    st_.dialogs().RemoveSettingsListener(this);
    for (platform::Timer* t : {&timeBUT1, &timeBUT2, &timeKNOB, &timeFlash}) t->SetEnabled(false);
    stream().Close();
    kv2s_.PanelUnloaded(this);
    // The next opening from the menu starts on the first unit again.
    st_.views().SetSelection(ViewKindId::Kv2Panel, 0, 0);
    ReleaseSearchKnob();
}

void frmKV2::Layout() {
    // The taller / shorter arrow only on the wide panel.
    imgSIZE.SetVisible(Width() >= 6000);
    LayoutTitleBar();
}

// --- Units ----------------------------------------------------------------------------------------

void frmKV2::UPPILL() { ShowUnitShown(imgKV2Pill, lblKV2Pill, kv2s_.settings().kv2s.KV2Label); }

// Shows another unit. Old dots, lamps and flash marks go first, so that they are not taken for the
// new unit's while its first frame is awaited. Before loading it does nothing, as Form_Load does
// the same work.
void frmKV2::KV2_CHANGE() {
    if (!Loaded()) return;
    UPPILL();
    ShowKeyLock();
    ClearDisplay();
    // The stream's stored display is cleared with the dots: Kv2DisplayState::Apply reports only
    // lines that differ from the stored ones, so a line identical on both units would otherwise
    // stay blank here.
    stream().ClearDisplay();
    ResetKV2Lamps();
    SelectActiveDevice();
    LabelKV2Panel(Unit());
    ConnectDisplay();
}

// Sets the model caption and, where the model has its own set, the lamp captions, the rule over
// lamps 21 to 23 and the fiber bracket. KV 1 brings only a model caption, so the rest stays as the
// unit shown before left it.
void frmKV2::LabelKV2Panel(int unit) {
    if (unit < 1 || unit > kKv2UnitCount) return;
    const auto set = Kv2LabelsForModel(kv2s_.settings().kv2s.KV2Type[static_cast<size_t>(unit)]);
    if (!set) return;   // a model the panel does not know: as it was
    lblMainLabel.SetCaption(set->model_caption);
    if (!set->captions) return;
    // The last element, 33, is skipped: its text is Fiber in both sets and only its visibility
    // changes.
    for (int e = 0; e < kv2::kLabelCount - 1; ++e) lblLED(e).SetCaption(set->label[static_cast<size_t>(e)]);
    Line1(6).SetVisible(set->rule_above_hd);
    for (int i : {8, 9, 10}) Line1(i).SetVisible(set->fiber_bracket);
    lblLED(33).SetVisible(set->fiber_bracket);
}

void frmKV2::ConnectDisplay() {
    const int unit = Unit();
    if (unit < 1 || unit > kKv2UnitCount) return;
    const KV2UnitSettings& k = kv2s_.settings().kv2s;
    stream().Connect(unit, k.KV2IPAddress[static_cast<size_t>(unit)], kv2::kDisplayPort);
}

// --- Keys -------------------------------------------------------------------------------------------

void frmKV2::imgBUT_MouseDown(int key) { HoldPanelKey(key); }

// --- Knob -------------------------------------------------------------------------------------------

void frmKV2::KNOB_MouseMove(int button, int x, int y) {
    if (button != platform::kLeftButton) return;
    // Asked on every move of a drag, not only when the button goes down.
    if (!MaySend()) return;
    DragKnob(x, y);
}

// --- Display ------------------------------------------------------------------------------------------

void frmKV2::DeviceChanged(int kind, int, DeviceChange what) {
    // The unit argument is not compared: the panel reads the one display stream, which follows the
    // unit shown.
    if (kind != kDeviceKindConverter) return;
    for (int n = 1; n <= kv2::kDisplayLines; ++n)
        if (Names(what, DisplayRowChange(n))) DrawKV2DisplayLine(n);
    if (Names(what, DeviceChange::Lamps)) ShowKV2Lamps(display().lamps);
}

Kv2Dot frmKV2::Dot(int line, int column, int bit) const {
    return DotOfDisplay<Kv2Dot>(dots_, kv2::kDisplayLines, kv2::kLineBytes, line, column, bit);
}

void frmKV2::ClearDisplay() { ClearDotDisplay<Kv2Dot>(dots_, picVFD); }

// Decodes one line of the stream's state into dots and then renders all the lines, so a frame with
// four changed lines renders four times.
void frmKV2::DrawKV2DisplayLine(int line) {
    if (line < 1 || line > kv2::kDisplayLines) return;
    const std::string& text = display().lines[static_cast<size_t>(line)];
    FillDotRow<Kv2Dot>(dots_[static_cast<size_t>(line)], text, kv2::kLineBytes);
    ++lines_drawn_[static_cast<size_t>(line)];
    RenderDisplay();
}

void frmKV2::RenderDisplay() {
    // 128 x 32 dots two pixels apart.
    RenderDotDisplay<Kv2Dot>(picVFD, dots_, kv2::kDisplayLines, static_cast<int>(kv2::kLineBytes), Kv2DotX, Kv2DotY,
                             kKv2DotLit, kKv2DotUnlit);
}

// --- Lamps ----------------------------------------------------------------------------------------------

int frmKV2::LampPicture(int lamp) const {
    return lamp >= 1 && lamp <= kv2::kLamps ? lamp_picture_[static_cast<size_t>(lamp)] : 0;
}

int frmKV2::KeyPicture(int key) const { return key >= 1 && key <= kv2::kKeys ? key_picture_[static_cast<size_t>(key)] : 0; }

// Keeps the picture number beside the colour: LampPicture reads it back, and the colour alone
// could not tell the three greys apart. The lamp must be 1..kLamps, as the index is not checked.
void frmKV2::SetLampPicture(int lamp, int picture) {
    lamp_picture_[static_cast<size_t>(lamp)] = picture;
    picLED(lamp).SetFillColor(LampLook(picture));
}

void frmKV2::SetKeyPicture(int key, int picture) {
    key_picture_[static_cast<size_t>(key)] = picture;
    const bool lit = picture == kKv2KeyGreen || picture == kKv2KeyFlashGreen;
    shBUT(key).SetFillColor(lit ? Rgb(40, 190, 70) : Rgb(92, 94, 100));
}

// Clears the flash marks along with the pictures; otherwise the next tick could light a lamp the
// unit has dropped. The flash phase itself is left running.
void frmKV2::ResetKV2Lamps() {
    KV2LampState.fill(0);
    KV2KeyFlashState.fill(0);
    for (int n = 1; n <= kv2::kLamps; ++n) SetLampPicture(n, LampOff(n));
    // The key held down keeps its picture.
    for (int n = 1; n <= kv2::kKeys; ++n)
        if (n != KV2PressedKey) SetKeyPicture(n, KeyOff(n));
}

// Each block is the complete lamp state, so the panel is reset and built up afresh. With byte 1
// bit 7 and byte 9 bit 7 both set, lamp 14 decodes as 1 from the first eight bytes and as 2 from
// the whole block: it gets its lit picture now and flashes with the following ticks.
void frmKV2::ShowKV2Lamps(const std::string& block) {
    ++lamp_blocks_shown_;
    ResetKV2Lamps();
    // The lit bytes light their lamps and keys at once; the flash bytes come after them and only
    // mark what flashes, the next flash tick showing it (a lamp both lit and flashing is lit now
    // and flashes from then on).
    const Kv2LampStates lit = DecodeKv2LampBlock(std::string_view(block).substr(0, 8));
    const Kv2LampStates s = DecodeKv2LampBlock(block);
    for (int n = 1; n <= kv2::kLamps; ++n) {
        KV2LampState[static_cast<size_t>(n)] = s.lamp[static_cast<size_t>(n)];
        if (lit.lamp[static_cast<size_t>(n)] == 1) SetLampPicture(n, LampOn(n));
    }
    for (int n = 1; n <= kv2::kKeys; ++n) {
        if (Flashable(n)) KV2KeyFlashState[static_cast<size_t>(n)] = s.key[static_cast<size_t>(n)];
        if (lit.key[static_cast<size_t>(n)] == 1) SetKeyPicture(n, KeyOn(n));
    }
}

// Touches only entries in state 2, so steadily lit and dark ones keep what ShowKV2Lamps gave them.
// A lamp with nothing but a flash bit stays dark until the next lit phase.
void frmKV2::FlashKV2Lamps() {
    for (int n = 1; n <= kv2::kLamps; ++n)
        if (KV2LampState[static_cast<size_t>(n)] == 2) SetLampPicture(n, KV2FlashPhase ? LampOn(n) : LampOff(n));
    for (int n : {3, 8})
        if (KV2KeyFlashState[static_cast<size_t>(n)] == 2) SetKeyPicture(n, KV2FlashPhase ? KeyOn(n) : KeyOff(n));
}

// The phase flips before drawing and is shared, so everything that flashes is lit and dark
// together.
void frmKV2::timeFlash_Timer() {
    KV2FlashPhase = !KV2FlashPhase;
    FlashKV2Lamps();
}

}  // namespace qvx
