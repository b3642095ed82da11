/*
 * Turns mouse presses, timer ticks and controller turns into messages that the derived panel
 * builds and sends. A key press records the key and the unit shown and starts two timers; the
 * release and the ticks decide from that record what goes out. Knob turns, from the mouse or the
 * controller, leave a direction and a unit in shared fields and restart one timer, whose tick
 * sends a single step. A derived panel must pass a key press through HoldPanelKey, or its release
 * and hold ticks find no key to send.
 */
#include "devices/parts/unit_panel_window.h"

#include <utility>

#include "core/users.h"
#include "device_link/device_roles.h"
#include "station/station.h"

namespace qvx {

UnitPanelWindow::UnitPanelWindow(Station& station, ViewKindId kind, std::string name, platform::Color back,
                                 const PanelSizes& sizes, const PanelTitleGeometry& title, const UnitPanelKind& unit_kind)
    : PanelWindow(station, kind, std::move(name), sizes.wide_width, sizes.short_height, back),
      timeBUT1(station.loop(), 2000, false),
      timeBUT2(station.loop(), 5000, false),
      timeKNOB(station.loop(), 25, false),
      sizes_(sizes),
      title_(title),
      unit_kind_(unit_kind) {
    StylePanelTitleBar(TitleBar());
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSize2_Click(); });
    timeBUT1.OnTimer = [this] { timeBUT_Timer(KeyHold::Held2s, timeBUT1); };
    timeBUT2.OnTimer = [this] { timeBUT_Timer(KeyHold::Held5s, timeBUT2); };
    timeKNOB.OnTimer = [this] { timeKNOB_Timer(); };
}

PanelTitleBar UnitPanelWindow::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSize2, imgEXIT}; }

void UnitPanelWindow::LayoutTitleBar() { LayoutPanelTitleBar(TitleBar(), title_, Width(), Height()); }

void UnitPanelWindow::imgSIZE_Click() { TogglePanelHeight(*this, sizes_); }

void UnitPanelWindow::imgSize2_Click() { TogglePanelWidth(*this, sizes_); }

void UnitPanelWindow::Form_Activate() {
    ShowTitleActive(true);
    UPPILL();
    if (Unit() > 0) SelectActiveDevice();
}

void UnitPanelWindow::Form_Deactivate() {
    ShowTitleActive(false);
    ReleaseSearchKnob();
}

void UnitPanelWindow::SelectActiveDevice() {
    st_.views().handover().SearchKnobPanel = 0;
    if (auto* active = st_.roles().Find<ActiveDeviceSelection>()) active->SelectActiveDevice(unit_kind_.active_device, Unit());
}

bool UnitPanelWindow::MaySend() {
    if (KeyLocked()) return false;
    return st_.privileges().CheckPrivilege(1) == kPrivilegeGo;
}

// --- Units ----------------------------------------------------------------------------------------

void UnitPanelWindow::NameUnitPills(platform::ControlArray<platform::Label>& names, std::span<const std::string> labels) {
    // Entry 0 of labels is skipped, so the span must hold at least unit_count + 1 entries.
    for (int n = 1; n <= unit_kind_.unit_count; ++n) names(n).SetCaption(labels[static_cast<size_t>(n)]);
}

void UnitPanelWindow::ShowUnitShown(platform::ControlArray<platform::Image>& pills,
                                    platform::ControlArray<platform::Label>& names, std::span<const std::string> labels) {
    const int unit = Unit();
    ShowUnitPills(pills, names, unit_kind_.unit_count, unit);
    // With unit 0, or one out of range, the title keeps its last caption.
    if (unit >= 1 && unit <= unit_kind_.unit_count) lblFORM.SetCaption(labels[static_cast<size_t>(unit)]);
}

void UnitPanelWindow::Pill_Click(int unit) {
    if (unit < 1 || unit > unit_kind_.unit_count) return;
    st_.views().SetSelection(kind(), 0, static_cast<int16_t>(unit));
    SelectionChanged();
}

void UnitPanelWindow::Pill_DblClick(int unit) {
    Pill_Click(unit);
    Move(Left(), Top(), Width(), sizes_.short_height);
}

// --- Keys -------------------------------------------------------------------------------------------

bool UnitPanelWindow::HoldPanelKey(int key) {
    // The tests run left to right, so a key number out of range never reaches the lock and
    // privilege check. A refused press starts no timer and leaves held_key_ as it was.
    if (key < 1 || key > unit_kind_.key_count || !MaySend()) return false;
    hold_sent_ = false;
    held_key_ = key;
    key_unit_ = Unit();
    timeBUT1.Restart();
    timeBUT2.Restart();
    return true;
}

void UnitPanelWindow::imgBUT_MouseUp(int) {
    // A key pressed on one unit and released after the panel moved to another is pressed on neither.
    if (!hold_sent_ && held_key_ >= 1 && held_key_ <= unit_kind_.key_count && Unit() == key_unit_)
        Send(KeyPayload(held_key_, KeyHold::Press));
    // A key released at 3 s has sent only its 2 s message; stopping the timers and clearing
    // held_key_ keeps the 5 s one from following.
    timeBUT1.SetEnabled(false);
    timeBUT2.SetEnabled(false);
    held_key_ = 0;
}

void UnitPanelWindow::timeBUT_Timer(KeyHold hold, platform::Timer& timer) {
    // The timer would tick again after another interval, so it is switched off to send its hold
    // message once per press.
    timer.SetEnabled(false);
    if (held_key_ < 1 || held_key_ > unit_kind_.key_count) return;
    if (Unit() != key_unit_) {
        // The panel moved to another unit while the key was held: the hold is the old unit's.
        timeBUT1.SetEnabled(false);
        timeBUT2.SetEnabled(false);
        held_key_ = 0;
        return;
    }
    // Held for 6 s, a key sends the 2 s message and then the 5 s one; this flag keeps the release
    // from adding a short press.
    hold_sent_ = true;
    Send(KeyPayload(held_key_, hold));
}

// --- Knob -------------------------------------------------------------------------------------------

void UnitPanelWindow::KNOB_MouseDown() { knob_step_ = 0; }

void UnitPanelWindow::WireKeyPresses(platform::Control& control, int key, std::function<void()> press) {
    // This handler takes a copy of press before the next line moves it away, so the order matters.
    control.OnMouseDown = [press](int, int, int, int) { press(); };
    control.OnDblClick = std::move(press);
    control.OnMouseUp = [this, key](int, int, int, int) { imgBUT_MouseUp(key); };
}

void UnitPanelWindow::WireKnobPresses() {
    platform::PictureBox& knob = Knob();
    knob.OnMouseDown = [this](int, int, int, int) { KNOB_MouseDown(); };
    knob.OnDblClick = [this] { KNOB_MouseDown(); };
    knob.OnMouseUp = [this](int button, int, int, int) { KNOB_MouseUp(button); };
}

void UnitPanelWindow::DragKnob(int x, int y) {
    platform::PictureBox& knob = Knob();
    const int p = ProcKnobPosition(ProcKnobAngle(x, y, knob.Width(), knob.Height()));
    ShowKnobPicture(p);
    // The first position after a press has nothing to be compared with and is only recorded: from
    // 0, a drag to 5 starts no step, then 6 counts as a turn.
    if (knob_step_ > 0 && p != knob_step_) {
        knob_clockwise_ = KnobTurnedClockwise(knob_step_, p);
        knob_unit_ = Unit();
        timeKNOB.Restart();
    }
    knob_step_ = p;
}

void UnitPanelWindow::KNOB_MouseUp(int button) {
    if (button == platform::kLeftButton) {
        // Only the picture springs back: a step still waiting on timeKNOB goes out, since nothing
        // here stops that timer.
        ShowKnobPicture(1);
        return;
    }
    if (!MaySend()) return;
    Send(KeyPayload(unit_kind_.knob_push_key, KeyHold::Press));
}

void UnitPanelWindow::ShowKnobPicture(int position) {
    if (position < 1 || position > 20) return;
    knob_picture_ = position;
    DrawKnob();
}

void UnitPanelWindow::ControllerKnobStep(bool clockwise) {
    int p = knob_step_ + (clockwise ? 1 : -1);
    // Turned back from 0, the sum is -1 and becomes 20; turned on from 20, it is 21 and becomes 1.
    if (p > 20) p = 1;
    if (p < 1) p = 20;
    knob_step_ = p;
    knob_clockwise_ = clockwise;
    ShowKnobPicture(p);
    knob_unit_ = Unit();
    timeKNOB.Restart();
}

void UnitPanelWindow::timeKNOB_Timer() {
    timeKNOB.SetEnabled(false);
    if (Unit() != knob_unit_) return;   // the step was turned on a unit the panel no longer shows
    Send(FrontPanelKnobPayload(knob_clockwise_ ? 1 : -1));
}

void UnitPanelWindow::DrawKnob() { DrawPanelKnob(Knob(), unit_kind_.knob, knob_picture_); }

}  // namespace qvx
