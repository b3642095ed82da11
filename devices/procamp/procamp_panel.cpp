/*
 * Draws the front panel of one processing amplifier and turns presses, knob turns and fader drags
 * on it into payloads for the unit shown. What the unit reports comes back by another path:
 * DeviceChanged hears that something changed and redraws that part from the decoder's display
 * cache. Faders work both ways, since timeFaders sends dragged gains while timeGETFADERS keeps
 * asking the unit for its own, and a flag per fader stops an older reading from undoing a drag.
 * Choosing another unit empties the display, lamps and cache records and starts the gain polling
 * again from the first fader.
 */
#include "devices/procamp/procamp_panel.h"

#include <algorithm>
#include <cmath>

#include "core/number_reading.h"
#include "core/users.h"
#include "device_link/device_roles.h"
#include "devices/procamp/procamp_subsystem.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kFullWidth = 15360;
constexpr int kNarrowWidth = 4900;
constexpr int kShortHeight = 1860;
constexpr int kTallHeight = 3195;
constexpr int kTitleHeight = 315;
constexpr PanelSizes kSizes{kFullWidth, kNarrowWidth, kShortHeight, kTallHeight};
constexpr PanelTitleGeometry kTitleGeometry{kTitleHeight, 1845, 45, 30, 750};
// A push on the knob presses key 1, the unit's Enter.
constexpr UnitPanelKind kUnitKind{kProcUnitCount, kProcKeys, kActiveDeviceProcAmp, 1, {585, 530, 575, 480, 420, 120, 400}};
constexpr int kFaderMin = 1200;   // fader knob's left edge at gain step 88 (-20 dB)
constexpr int kFaderMax = 3600;   // at 168 (+20 dB)
// Entry 0 is a filler here and in the captions, because faders are counted from 1.
constexpr int kFaderTops[kProcFaders + 1] = {0, 1995, 2250, 2520, 2760};
constexpr const char* kFaderCaptions[kProcFaders + 1] = {"", "1R", "1L", "2R", "2L"};
// Key columns inside Picture1: each holds an odd key above the next even key.
constexpr int kKeyColumns[10] = {30, 540, 2790, 4590, 5220, 5730, 6330, 6840, 7350, 7860};
constexpr int kLampColumns[5] = {0, 1110, 2040, 3360, 4230};
constexpr int kLampTops[7] = {0, 60, 240, 420, 600, 780, 960};
constexpr const char* kAudioRowCaptions[7] = {"", "1 Analog 2", "AES", "SDI", "DV", "Option", "AFV"};

constexpr platform::Color kPanelBack = Rgb(54, 56, 61);
constexpr platform::Color kKeyAreaBack = Rgb(38, 40, 44);
constexpr platform::Color kCaptionText = Rgb(222, 224, 228);

// Lamp looks: a lamp stands dark in its own colour, lit bright.
platform::Color LampLook(int picture) {
    // A picture number without a case of its own, the green dark one included, gets the dark green
    // look.
    switch (picture) {
        case kProcGreenOn: return Rgb(40, 255, 60);
        case kProcYellowOn: return Rgb(255, 220, 30);
        case kProcRedOn: return Rgb(255, 40, 30);
        case kProcYellowOff: return Rgb(72, 62, 10);
        case kProcRedOff: return Rgb(72, 14, 12);
        default: return Rgb(12, 64, 18);
    }
}
int LampOff(const ProcLamp& l) {
    return l.colour == LampColour::Red ? kProcRedOff : l.colour == LampColour::Yellow ? kProcYellowOff : kProcGreenOff;
}
// Relies on the lit picture of each colour being numbered one above its dark picture; renumbering
// those constants separately would light lamps in the wrong look.
int LampOn(const ProcLamp& l) { return LampOff(l) + 1; }

}  // namespace

// --- The window -----------------------------------------------------------------------------------

frmPROC::frmPROC(Station& station, ProcAmps& procs)
    : UnitPanelWindow(station, ViewKindId::ProcPanel, "frmPROC", kPanelBack, kSizes, kTitleGeometry, kUnitKind),
      timeFaders(station.loop(), 100, false),
      timeGETFADERS(station.loop(), 250, false),
      procs_(procs) {
    // The display.
    picVFD.SetBorderStyle(0);
    picVFD.SetBackColor(platform::kBlack);
    picVFD.Move(390, 450, 4095, 1245);
    const char* tbx[] = {"", "TBX", "RCP"};
    for (int i = 1; i <= 2; ++i) {
        platform::Label& l = lblTBX(i);
        l.SetCaption(tbx[i]);
        l.SetTransparent(true);
        l.SetForeColor(kCaptionText);
        l.SetFont(PanelFont(i == 1 ? 12 : 9, true));
        l.SetAlignment(platform::Alignment::Center);
        l.Move(4545, i == 1 ? 450 : 795, 600, i == 1 ? 345 : 255);
    }
    StyleKeyLockLamp(shKey, lblKEY, kCaptionText, 4740, 1320, {4500, 1110, 690, 195});

    // The knob.
    StyleKnobBox(KNOB, kPanelBack, {5190, 450, 1305, 1245});

    // Keys and lamps.
    Picture1.SetBorderStyle(0);
    Picture1.SetBackColor(kKeyAreaBack);
    Picture1.Move(6510, 450, 8415, 1245);
    for (int n = 1; n <= kProcKeys; ++n) {
        // Two keys share a column, the odd one on top: keys 7 and 8 both give index 3, so left is
        // 4590, with key 7 at top 240 and key 8 at top 780.
        const int left = kKeyColumns[(n - 1) / 2];
        const bool top_row = n % 2 == 1;
        platform::Shape& s = shBUT(n);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetBorderColor(Rgb(12, 12, 14));
        s.Move(left, top_row ? 240 : 780, 465, 285);
        // The image covers exactly the shape's rectangle: the shape carries the key's colour, the
        // image takes the mouse. Both must move together, or presses would land beside the drawn
        // key.
        platform::Image& i = imgBUT(n);
        i.Move(left, top_row ? 240 : 780, 465, 285);
        i.SetMousePointer(platform::kPointerHand);
        platform::Label& c = lblBUT(n);
        c.SetCaption(ProcKeys()[static_cast<size_t>(n)].caption);
        c.SetTransparent(true);
        c.SetForeColor(kCaptionText);
        c.SetFont(PanelFont(kSmallestPanelText));
        c.SetAlignment(platform::Alignment::Center);
        c.SetWordWrap(false);
        // The caption reaches 60 beyond the key on both sides (465 + 120 = 585), so it stays
        // centred over the key with room for longer words.
        c.Move(left - 60, top_row ? 30 : 570, 585, 195);
    }
    for (int n = 1; n <= kProcLamps; ++n) {
        const ProcLamp& l = ProcLamps()[static_cast<size_t>(n)];
        platform::Shape& s = picLED(n);
        s.SetShape(platform::ShapeKind::Circle);
        s.SetFilled(true);
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(kLampColumns[l.column], kLampTops[l.row], 165, 165);
        // Only the first 12 lamps have a caption of their own. Labels 13 to 18 name the audio rows
        // instead and are filled in the next loop.
        if (n <= 12) {
            platform::Label& c = lblLED(n);
            c.SetCaption(l.caption);
            c.Move(kLampColumns[l.column] + 225, kLampTops[l.row] - 15, 690, 195);
        }
    }
    for (int row = 1; row <= 6; ++row) {
        platform::Label& c = lblLED(12 + row);
        c.SetCaption(kAudioRowCaptions[row]);
        c.SetAlignment(platform::Alignment::Center);
        // The caption starts at 3450, between the lamp columns at 3360 and 4230, so that one
        // centred text serves the whole row.
        c.Move(3450, kLampTops[row] - 15, 855, 195);
    }
    for (int n = 1; n <= 18; ++n) {
        platform::Label& c = lblLED(n);
        c.SetTransparent(true);
        c.SetForeColor(kCaptionText);
        c.SetFont(PanelFont(kSmallestPanelText));
        c.SetWordWrap(false);
    }

    // Faders and pills below the split.
    lineSplit.SetBorderColor(Rgb(20, 20, 22));
    lineSplit.SetBorderWidth(2);
    lblAUDIO.SetTransparent(true);
    lblAUDIO.SetForeColor(kCaptionText);
    lblAUDIO.SetFont(PanelFont(7, true));
    lblAUDIO.SetAlignment(platform::Alignment::Center);
    lblAUDIO.Move(150, 1980, 270, 990);
    for (int i = 1; i <= kProcFaders; ++i) {
        const int top = kFaderTops[i];
        platform::Label& c = lblFADER(i);
        c.SetCaption(kFaderCaptions[i]);
        c.SetTransparent(true);
        c.SetForeColor(kCaptionText);
        c.SetFont(PanelFont(7, true));
        c.Move(540, top, 300, 195);
        chkFADER(i).Move(870, top, 255, 195);
        chkFADER(i).SetBackColor(kPanelBack);
        chkFADER(i).SetToolTipText("Link this fader");
        platform::Shape& t = shTRACK(i);
        t.SetFilled(true);
        t.SetFillColor(Rgb(12, 12, 14));
        t.SetBorderWidth(0);
        // The knob is 120 wide, so its centre travels from 1260 to 3660. The track runs from 1230
        // to 3690, which leaves 30 to spare at either end.
        t.Move(kFaderMin + 30, top + 82, kFaderMax - kFaderMin + 60, 30);
        platform::Line& z = lineZERO(i);   // 0 dB
        z.SetBorderColor(Rgb(150, 150, 156));
        // Gain step 128 is 40 steps above 88, at 30 units a step: the knob's left edge is then at
        // 2400 and its centre at 2460, where this mark stands.
        z.SetPoints(2460, top + 15, 2460, top + 180);
        platform::Image& k = imgFADER(i);
        k.SetStretch(true);
        k.SetPicture(platform::kPicFaderKnob);
        k.SetMousePointer(platform::kPointerSizeWE);
        k.Move(kFaderMin, top, 120, 195);
    }
    for (int n = 1; n <= kProcUnitCount; ++n) {
        // Eight pills to a row: unit 8 ends the upper row at 3930 + 7 * 1373 = 13541, and unit 9
        // starts the lower one at 3930 again.
        const int left = 3930 + ((n - 1) % 8) * 1373;
        const int top = n <= 8 ? 1980 : 2460;
        StyleUnitPill(imgPROCPill(n), lblPROCPill(n), left, top, 495, 150);
    }

    // Events.
    for (int n = 1; n <= kProcKeys; ++n) WireKeyPresses(imgBUT(n), n, [this, n] { imgBUT_MouseDown(n); });
    WireKnobPresses();
    KNOB.OnMouseMove = [this](int button, int, int x, int y) { KNOB_MouseMove(button, x, y); };
    for (int i = 1; i <= kProcFaders; ++i) {
        imgFADER(i).OnMouseDown = [this, i](int, int, int x, int) { imgFADER_MouseDown(i, x); };
        imgFADER(i).OnMouseMove = [this, i](int button, int, int x, int) { imgFADER_MouseMove(i, button, x); };
        chkFADER(i).OnClick = [this, i] { chkFADER_Click(i); };
    }
    for (int n = 1; n <= kProcUnitCount; ++n)
        WireUnitPill(*this, imgPROCPill(n), lblPROCPill(n), [this, n] { Pill_Click(n); }, [this, n] { Pill_DblClick(n); }, false);
    timeFaders.OnTimer = [this] { timeFaders_Timer(); };
    timeGETFADERS.OnTimer = [this] { timeGETFADERS_Timer(); };

    // Lamps and keys get their dark pictures already here, so that the remembered picture numbers
    // and the colours on the shapes agree before any lamp block arrives.
    for (int n = 1; n <= kProcLamps; ++n) SetLampPicture(n, LampOff(ProcLamps()[static_cast<size_t>(n)]));
    for (int n = 1; n <= kProcKeys; ++n) SetKeyPicture(n, kProcKeyUnlit);
    DrawKnob();
    Layout();
}

frmPROC::~frmPROC() {
    // Form_Unload makes the same two calls; they are repeated for a window destroyed without being
    // unloaded, which would otherwise leave a subscription and a panel pointer to a dead object.
    procs_.Events().UnsubscribeAll(*this);
    procs_.PanelUnloaded(this);
}

void frmPROC::DeviceChanged(int kind, int, DeviceChange what) {
    // The device number is ignored: what gets drawn is the decoder's display cache, not anything
    // carried by the notice. One notice may name several changes, so each is tested on its own
    // rather than as alternatives.
    if (kind != kDeviceKindProcAmp) return;
    const ProcDisplayCache& shown = procs_.decoder().display;
    for (int row = 1; row <= proc::kDisplayRows; ++row)
        if (Names(what, DisplayRowChange(row))) DrawProcDisplayRow(row);
    if (Names(what, DeviceChange::Lamps)) ShowProcLamps(shown.ProcLedShown);
    // A fader dragged here ignores readings until its gain has been asked for again after the
    // drag. Without that test an answer to an earlier request would pull the knob back to the old
    // gain.
    for (int fader = 1; fader <= kProcFaders; ++fader)
        if (Names(what, FaderChange(fader)) && fader_read_since_drag_[static_cast<size_t>(fader)])
            SetFaderLeft(fader, shown.ProcFaderLeft[static_cast<size_t>(fader)]);
}

int frmPROC::Unit() const { return procs_.ProcPanelUnit(); }

bool frmPROC::KeyLocked() const {
    const int u = Unit();
    // The range test comes first because the panel unit can be 0, and the lock table is indexed by
    // unit.
    return u >= 1 && u <= kProcUnitCount && procs_.settings().procs.ProcKeyLock[static_cast<size_t>(u)];
}

// The unit is looked up at the moment of sending, not when the user acted. Delayed senders must
// therefore check for themselves that the unit has not changed, as timeFaders_Timer does.
void frmPROC::Send(const std::string& payload) { procs_.SendProcCommand(true, Unit(), payload, kProcTagPanel); }

std::string frmPROC::KeyPayload(int key, KeyHold hold) const { return ProcKeyPayload(key, hold); }

// --- Load, unload, activation, size -----------------------------------------------------------------

void frmPROC::Form_Load() {
    procs_.PanelLoaded(this);
    procs_.Events().Subscribe(kDeviceKindProcAmp, DeviceEvents::kEveryDevice, *this);
    st_.dialogs().AddSettingsListener(this);
    NameUnitPills(lblPROCPill, procs_.settings().procs.ProcLabel);
    UPPILL();
    shKey.SetFillColor(KeyLockColour(KeyLocked()));
    // Opens wide and short.
    Move(Left(), Top(), Width(), kShortHeight);
    Layout();
    // The drawn display and lamps are emptied together with the cache's records of what is shown,
    // so that neither side goes on holding content the other has lost.
    ClearDisplay();
    procs_.decoder().display.ProcDisplayShown = {};
    ResetProcLamps();
    procs_.decoder().display.ProcLedShown.clear();
    // Step 0 makes the first tick, 250 ms from now, ask for fader 1.
    ProcFaderPollStep = 0;
    timeGETFADERS.SetInterval(250);
    timeGETFADERS.Restart();
}

void frmPROC::DeviceSettingsChanged() {
    NameUnitPills(lblPROCPill, procs_.settings().procs.ProcLabel);
    UPPILL();
    shKey.SetFillColor(KeyLockColour(KeyLocked()));
}

void frmPROC::Form_Unload() {
    st_.dialogs().RemoveSettingsListener(this);
    // Stopped before the panel is signed off, so that no later tick sends for, or draws on, an
    // unloaded window.
    for (platform::Timer* t : {&timeBUT1, &timeBUT2, &timeKNOB, &timeFaders, &timeGETFADERS}) t->SetEnabled(false);
    procs_.Events().UnsubscribeAll(*this);
    procs_.PanelUnloaded(this);
    ReleaseSearchKnob();
}

void frmPROC::Layout() {
    const int w = Width();
    // The limit lies between the narrow width of 4900 and the full 15360. The TBX, RCP and key
    // lock items reach past 4900, so the narrow panel would cut through them; they are hidden
    // instead.
    const bool wide = w >= 6000;
    for (platform::Label* l : {&lblTBX(1), &lblTBX(2), &lblKEY}) l->SetVisible(wide);
    shKey.SetVisible(wide);
    // The limit of 3000 separates the short height (1860) from the tall one (3195): the line shows
    // only when the fader and pill area below it is open.
    lineSplit.SetVisible(Height() >= 3000);
    lineSplit.SetPoints(0, 1800, w, 1800);
    LayoutTitleBar();
}

// --- Units ----------------------------------------------------------------------------------------

void frmPROC::UPPILL() { ShowUnitShown(imgPROCPill, lblPROCPill, procs_.settings().procs.ProcLabel); }

void frmPROC::PROC_CHANGE() {
    // The unit may change while the panel is not loaded; Form_Load then does this set-up itself.
    if (!Loaded()) return;
    UPPILL();
    shKey.SetFillColor(KeyLockColour(KeyLocked()));
    ClearDisplay();
    procs_.decoder().display.ProcDisplayShown = {};
    ResetProcLamps();
    procs_.decoder().display.ProcLedShown.clear();
    // The old unit's gains mean nothing for the new one, so the knobs wait at the left end until
    // readings arrive. Only the positions change: links and stored values stay as they were.
    ParkFaders();
    ProcFaderPollStep = 0;
    // The poll may be in its 2000 ms rest; going back to 250 ms brings the new unit's gains in
    // soon after the change.
    timeGETFADERS.SetInterval(250);
    timeGETFADERS.Restart();
    SelectActiveDevice();
}

void frmPROC::ParkFaders() {
    for (int i = 1; i <= kProcFaders; ++i) imgFADER(i).SetLeft(kFaderMin);
}

// --- Keys -------------------------------------------------------------------------------------------

void frmPROC::imgBUT_MouseDown(int key) {
    // The key shows pressed until the unit's lamp block redraws the keys.
    if (HoldPanelKey(key)) SetKeyPicture(key, kProcKeyPressed);
}

// --- Knob -------------------------------------------------------------------------------------------

void frmPROC::KNOB_MouseMove(int button, int x, int y) {
    if (!(button & platform::kLeftButton)) return;
    if (!MaySend()) return;
    DragKnob(x, y);
}

// --- Faders -------------------------------------------------------------------------------------------

void frmPROC::imgFADER_MouseDown(int, int x) { fader_x0_ = x; }

void frmPROC::imgFADER_MouseMove(int fader, int button, int x) {
    if (fader < 1 || fader > kProcFaders || !(button & platform::kLeftButton)) return;
    if (!MaySend()) return;
    // x is measured from the knob image, which moves along with the drag. Adding only the distance
    // from the grabbed point keeps that point under the mouse.
    const int left = imgFADER(fader).Left() + x - fader_x0_;
    if (left < kFaderMin || left > kFaderMax) return;   // beyond an end: the knob stays
    imgFADER(fader).SetLeft(left);
    // 30 units of travel make one gain step, which is half a decibel. A left edge of 3000 gives
    // 1800 / 30 = 60, plus 88 = 148, or +10 dB.
    const int value = static_cast<int>(RoundHalfEven((left - kFaderMin) / 30.0)) + 88;
    ProcFaderValue[static_cast<size_t>(fader)] = value;
    fader_read_since_drag_[static_cast<size_t>(fader)] = false;
    // Linked faders take the dragged fader's gain and position outright; differences between them
    // are not kept. Dragging an unlinked fader leaves the linked ones alone.
    if (ProcFaderLinked[static_cast<size_t>(fader)]) {
        for (int j = 1; j <= kProcFaders; ++j) {
            if (j == fader || !ProcFaderLinked[static_cast<size_t>(j)]) continue;
            ProcFaderValue[static_cast<size_t>(j)] = value;
            imgFADER(j).SetLeft(left);
            fader_read_since_drag_[static_cast<size_t>(j)] = false;
        }
    }
    ProcFaderMoved = fader;
    // Remembered because the gains go out up to 100 ms later, when another unit may be on the
    // panel.
    fader_unit_ = Unit();
    timeFaders.SetEnabled(true);   // a running timer is left running: one set per 100 ms
}

void frmPROC::chkFADER_Click(int fader) {
    if (fader < 1 || fader > kProcFaders) return;
    // Linking neither moves a knob nor sends a gain; it takes effect with the next drag or the
    // next send of dragged gains.
    ProcFaderLinked[static_cast<size_t>(fader)] = chkFADER(fader).Value() == 1;
}

void frmPROC::timeFaders_Timer() {
    // Runs once per start: the next drag movement switches the timer on again. Movements in
    // between only overwrite the stored values, so the unit gets the latest gain instead of every
    // position passed through.
    timeFaders.SetEnabled(false);
    const int moved = ProcFaderMoved;
    if (moved < 1 || moved > kProcFaders) return;
    // The gains were set on the unit shown at the drag: a unit chosen since never had them.
    if (Unit() != fader_unit_) return;
    const auto send = [this](int j) {
        // A drag stores 88 to 168, so the value fits the single byte it is sent as.
        Send(ProcWriteBytePayload(ProcFaderParameter(j), static_cast<uint8_t>(ProcFaderValue[static_cast<size_t>(j)])));
    };
    if (ProcFaderLinked[static_cast<size_t>(moved)]) {
        for (int j = 1; j <= kProcFaders; ++j)
            if (ProcFaderLinked[static_cast<size_t>(j)]) send(j);
    } else {
        send(moved);
    }
}

void frmPROC::timeGETFADERS_Timer() {
    // Puts the short interval back after the long rest. One round asks for faders 1 to 4 at 250 ms
    // spacing; the fifth tick asks nothing, returns the step to 0 and sets a 2000 ms pause before
    // fader 1 is asked again.
    timeGETFADERS.SetInterval(250);
    ++ProcFaderPollStep;
    if (ProcFaderPollStep >= 1 && ProcFaderPollStep <= kProcFaders) {
        Send(ProcReadPayload(ProcFaderParameter(ProcFaderPollStep)));
        // Asked after the dragged gains went (they wait for timeFaders otherwise): its answer is
        // what the unit holds since the drag.
        if (!timeFaders.Enabled()) fader_read_since_drag_[static_cast<size_t>(ProcFaderPollStep)] = true;
        return;
    }
    ProcFaderPollStep = 0;
    timeGETFADERS.SetInterval(2000);
}

void frmPROC::SetFaderLeft(int fader, int left) {
    if (fader < 1 || fader > kProcFaders) return;
    // Gains above +20 dB sit at the track's end rather than off it.
    imgFADER(fader).SetLeft(std::clamp(left, kFaderMin, kFaderMax));
}

// --- Display and lamps -------------------------------------------------------------------------------

ProcDot frmPROC::Dot(int row, int column, int bit) const {
    return DotOfDisplay<ProcDot>(dots_, proc::kDisplayRows, proc::kDisplayColumns, row, column, bit);
}

void frmPROC::ClearDisplay() { ClearDotDisplay<ProcDot>(dots_, picVFD); }

void frmPROC::DrawProcDisplayRow(int row) {
    if (row < 1 || row > proc::kDisplayRows) return;
    const std::string& text = procs_.decoder().display.ProcDisplayText[static_cast<size_t>(row)];
    // Only this row's dots are rebuilt from the text, but the picture is then rendered from all
    // rows, so the other rows must still hold their dots.
    FillDotRow<ProcDot>(dots_[static_cast<size_t>(row)], text, proc::kDisplayColumns);
    RenderDisplay();
}

void frmPROC::RenderDisplay() {
    // 512 x 32 dots one pixel apart.
    RenderDotDisplay<ProcDot>(picVFD, dots_, proc::kDisplayRows, static_cast<int>(proc::kDisplayColumns), ProcDotX, ProcDotY,
                              kProcDotLit, kProcDotUnlit);
}

int frmPROC::LampPicture(int lamp) const {
    return lamp >= 1 && lamp <= kProcLamps ? lamp_picture_[static_cast<size_t>(lamp)] : 0;
}

int frmPROC::KeyPicture(int key) const { return key >= 1 && key <= kProcKeys ? key_picture_[static_cast<size_t>(key)] : 0; }

void frmPROC::SetLampPicture(int lamp, int picture) {
    // The number is kept beside the colour so that LampPicture can report it. The index is not
    // checked here: callers pass 1 to kProcLamps.
    lamp_picture_[static_cast<size_t>(lamp)] = picture;
    picLED(lamp).SetFillColor(LampLook(picture));
}

void frmPROC::SetKeyPicture(int key, int picture) {
    key_picture_[static_cast<size_t>(key)] = picture;
    platform::Shape& s = shBUT(key);
    // Each case sets both fill and border, since the shape keeps its last look: a key leaving the
    // pressed state would otherwise retain the light border.
    switch (picture) {
        case kProcKeyPressed:
            s.SetFillColor(Rgb(24, 24, 26));
            s.SetBorderColor(Rgb(150, 150, 156));
            break;
        case kProcKeyLit:
            s.SetFillColor(Rgb(250, 190, 40));
            s.SetBorderColor(Rgb(12, 12, 14));
            break;
        default:
            s.SetFillColor(Rgb(92, 94, 100));
            s.SetBorderColor(Rgb(12, 12, 14));
            break;
    }
}

void frmPROC::ResetProcLamps() {
    for (int n = 1; n <= kProcLamps; ++n) SetLampPicture(n, LampOff(ProcLamps()[static_cast<size_t>(n)]));
    for (int n = 1; n <= kProcKeys; ++n)
        if (n != ProcHeldKey) SetKeyPicture(n, kProcKeyUnlit);
}

void frmPROC::ShowProcLamps(const std::string& block) {
    // The block only switches things on below, so everything is darkened first; a lamp that went
    // out since the last block would otherwise stay lit.
    ResetProcLamps();
    const ProcLampState s = DecodeProcLampBlock(block);
    for (int n = 1; n <= kProcLamps; ++n)
        if (s.lamp[static_cast<size_t>(n)]) SetLampPicture(n, LampOn(ProcLamps()[static_cast<size_t>(n)]));
    // Unlike the reset, this loop does not spare the held key: if the block reports it lit, it
    // changes from pressed to lit.
    for (int n = 1; n <= kProcKeys; ++n)
        if (s.key[static_cast<size_t>(n)]) SetKeyPicture(n, kProcKeyLit);
}

}  // namespace qvx
