// The skeleton the two unit front panels (processing amplifier, converter) share on the station's
// panel window (panel_kit/panel_window.h): two size arrows (taller / shorter, wider / narrower)
// between fixed sizes, activation that lights the unit's pill and makes the unit the active
// device, and the search knob let go when the panel is left. It also works what the two panels'
// faces have alike: the unit pills, the key lock and privilege check before anything is sent, a
// front-panel key's press and hold (the release sends the short press unless a hold message went
// out 2 s or 5 s after the press), and the knob, dragged by the mouse or turned by the external
// controller, whose 25 ms timer sends one step after its last turn. Each kind keeps its own
// controls, its own names for the state below, and what it sends.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "device_link/device_frame.h"
#include "panel_kit/panel_parts.h"
#include "panel_kit/panel_window.h"
#include "platform/timer.h"

namespace qvx {

// What tells one kind's unit panel from the other's in the parts they share.
struct UnitPanelKind {
    int unit_count;      // units 1..unit_count, one pill each
    int key_count;       // front-panel keys 1..key_count
    int active_device;   // the station's active-device kind of the unit shown
    int knob_push_key;   // the key a push on the knob presses (the unit's Enter)
    KnobLook knob;
};

class UnitPanelWindow : public PanelWindow {
public:
    // --- Controls: the title bar's size arrows and close box -----------------------------------------
    platform::Image imgSIZE{picFORM, "imgSIZE"};
    platform::Image imgSize2{picFORM, "imgSize2"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    // A held key's 2 s and 5 s hold messages; the knob's step, 25 ms after its last turn.
    platform::Timer timeBUT1;
    platform::Timer timeBUT2;
    platform::Timer timeKNOB;

    // Taller / shorter, and wider / narrower (a narrow panel is also short).
    void imgSIZE_Click();
    void imgSize2_Click();

    // The unit the panel shows (0: none).
    virtual int Unit() const = 0;
    // Lights the pill of the unit shown and names it in the title.
    virtual void UPPILL() = 0;

    // A click on unit n's pill shows that unit; a double click also shortens the panel.
    void Pill_Click(int unit);
    void Pill_DblClick(int unit);

    // The release of a front-panel key (any button): the short press, unless a hold message went
    // out already. The key keeps its picture until the unit's lamps redraw it.
    void imgBUT_MouseUp(int key);

    // A press on the knob starts a turn; a release with the left button lets it spring back, with
    // any other button it pushes the knob (the unit's Enter, refused as every other action).
    void KNOB_MouseDown();
    void KNOB_MouseUp(int button);
    int KnobPicture() const { return knob_picture_; }
    // The knob drawn turned to position 1..20 (the external controller's jog turns it too).
    void ShowKnobPicture(int position);
    // The external controller turns the knob one position, past 20 to 1 and below 1 to 20 (the
    // step leaves 25 ms after its last turn); from 0, after a press on the knob, it starts at the
    // top.
    void ControllerKnobStep(bool clockwise);

protected:
    // Opens wide and short.
    UnitPanelWindow(Station& station, ViewKindId kind, std::string name, platform::Color back, const PanelSizes& sizes,
                    const PanelTitleGeometry& title, const UnitPanelKind& unit_kind);

    PanelTitleBar TitleBar() final;
    // The title bar placed for the panel's size.
    void LayoutTitleBar();
    // The unit shown becomes the station's active device.
    void SelectActiveDevice();
    // Names pill 1..unit_count after labels[1..unit_count] (the units' labels of the settings).
    void NameUnitPills(platform::ControlArray<platform::Label>& names, std::span<const std::string> labels);
    // Lights the pill of the unit shown and names the unit in the title (UPPILL).
    void ShowUnitShown(platform::ControlArray<platform::Image>& pills, platform::ControlArray<platform::Label>& names,
                       std::span<const std::string> labels);
    void Form_Activate() override;
    void Form_Deactivate() override;

    // The station-side key lock of the unit shown.
    virtual bool KeyLocked() const = 0;
    // The key lock and the privilege check every operator action passes before anything is sent.
    bool MaySend();
    // Sends a front-panel message to the unit shown.
    virtual void Send(const std::string& payload) = 0;
    // The message of front-panel key 1..key_count, held as long as `hold` says.
    virtual std::string KeyPayload(int key, KeyHold hold) const = 0;

    // A press on key 1..key_count that passes MaySend is held from now on (true); else nothing
    // happens (false).
    bool HoldPanelKey(int key);
    // A drag on the knob with the mouse (the kind has checked its button) to (x, y): the knob
    // shows the position; a position other than the last one of this turn turns it that way.
    void DragKnob(int x, int y);
    // The knob picture box.
    virtual platform::PictureBox& Knob() = 0;
    void DrawKnob();
    // A control of front-panel key `key` wired: its press, and a second press soon after the
    // first (which the front end raises as a double click instead of a mouse down), go to `press`,
    // so that two quick presses reach the unit as two; its release releases the key.
    void WireKeyPresses(platform::Control& control, int key, std::function<void()> press);
    // The knob's press (a quick second one too: a new turn starts where it is pressed) and release
    // wired; its drag is the kind's.
    void WireKnobPresses();

    // The shared state, which each kind names as its own.
    int held_key_ = 0;           // the front-panel key held down, 0 when none
    bool hold_sent_ = false;     // a hold message went out for the key held
    int knob_step_ = 0;          // the knob position seen last, 0 at the start of a turn
    bool knob_clockwise_ = true; // the direction of the next knob step
    int knob_picture_ = 1;
    // The unit each pending send was made on: a key held, and the knob step waiting for its tick,
    // belong to the unit shown when they began, not to the one the panel shows by the time they go.
    int key_unit_ = 0;
    int knob_unit_ = 0;

private:
    void timeBUT_Timer(KeyHold hold, platform::Timer& timer);
    void timeKNOB_Timer();

    PanelSizes sizes_;
    PanelTitleGeometry title_;
    UnitPanelKind unit_kind_;
};

}  // namespace qvx
