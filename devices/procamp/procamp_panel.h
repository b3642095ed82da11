// frmPROC: the front panel of one processing amplifier, worked from the station as if standing at
// the unit. It shows the unit's four-line dot-matrix display and its lamps as the unit reports
// them, and offers its 20 keys, its knob, four audio gain faders and 16 unit pills. The panel
// keeps no settings of its own: every key, knob step and fader move is sent to the unit shown,
// and what the unit answers is drawn back: the panel follows its unit's changes on the decoder's
// DeviceEvents (display rows, lamps, faders) and draws what the decoder keeps.
//
// A unit whose station-side key lock is set ignores key presses, knob moves and fader drags
// without a message; an operator below level 1 gets the privilege refusal and nothing is sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devices/parts/unit_panel_window.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_replies.h"
#include "panel_kit/panel_parts.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class ProcAmps;

// The pictures of the panel's own image list (imgPROC), by number: what a lamp or key shows.
enum ProcPicture : int {
    kProcGreenOff = 1, kProcGreenOn = 2, kProcYellowOff = 3, kProcYellowOn = 4, kProcRedOff = 5,
    kProcRedOn = 6, kProcKeyPressed = 7, kProcKeyUnlit = 9, kProcKeyLit = 10,
};

// How one dot of the display stands: never painted since the display was cleared, or painted
// lit or unlit.
enum class ProcDot { Blank, Unlit, Lit };

// Display geometry on picVFD (twips): column c at 30 c + 60, row r bit j at 240 r - 120 + 30 j.
inline constexpr int ProcDotX(int column) { return 30 * column + 60; }
inline constexpr int ProcDotY(int row, int bit) { return 240 * row - 120 + 30 * bit; }
inline constexpr platform::Color kProcDotLit = platform::Rgb(0, 255, 255);
inline constexpr platform::Color kProcDotUnlit = platform::Rgb(0, 24, 24);

class frmPROC : public UnitPanelWindow, private DeviceObserver, private SettingsListener {
public:
    frmPROC(Station& station, ProcAmps& procs);
    ~frmPROC() override;

    void UPPILL() override;
    void PROC_CHANGE();
    void SelectionChanged() override { PROC_CHANGE(); }

    // --- Drawing what the unit shows -----------------------------------------------------------
    // Paints row 1..4 of the decoder's ProcDisplayText.
    void DrawProcDisplayRow(int row);
    // Lights the lamps and key lights of a lamp block.
    void ShowProcLamps(const std::string& block);
    // Moves fader 1..4's knob to a left edge in twips.
    void SetFaderLeft(int fader, int left);
    void ResetProcLamps();

    // --- What the panel shows, for the tests ------------------------------------------------------
    int Unit() const override;
    ProcDot Dot(int row, int column, int bit) const;
    int LampPicture(int lamp) const;   // ProcPicture 1..6
    int KeyPicture(int key) const;     // 7, 9 or 10
    // The front-panel key held down and the knob's turn (the panels' shared state).
    int& ProcHeldKey = held_key_;
    bool& ProcKeyHoldSent = hold_sent_;
    bool& ProcKnobDirection = knob_clockwise_;   // clockwise
    int& ProcKnobLastStep = knob_step_;
    std::array<int, kProcFaders + 1> ProcFaderValue{0, 88, 88, 88, 88};
    std::array<bool, kProcFaders + 1> ProcFaderLinked{};
    int ProcFaderMoved = 0;
    int ProcFaderPollStep = 0;

    // --- Controls ----------------------------------------------------------------------------------
    platform::PictureBox picVFD{*this, "picVFD"};
    platform::ControlArray<platform::Label> lblTBX{*this, "lblTBX", 1, 2};
    platform::Label lblKEY{*this, "lblKEY", "KEY LOCK"};
    platform::Shape shKey{*this, "shKey", platform::ShapeKind::Circle};
    platform::PictureBox KNOB{*this, "KNOB"};
    platform::PictureBox Picture1{*this, "Picture1"};
    // A key is drawn by its shape and pressed on its (transparent) image above it.
    platform::ControlArray<platform::Shape> shBUT{Picture1, "shBUT", 1, kProcKeys};
    platform::ControlArray<platform::Image> imgBUT{Picture1, "imgBUT", 1, kProcKeys};
    platform::ControlArray<platform::Label> lblBUT{Picture1, "lblBUT", 1, kProcKeys};
    platform::ControlArray<platform::Shape> picLED{Picture1, "picLED", 1, kProcLamps};
    platform::ControlArray<platform::Label> lblLED{Picture1, "lblLED", 1, 18};
    platform::Line lineSplit{*this, "lineSplit"};
    platform::Label lblAUDIO{*this, "lblAUDIO", "A U D I O"};
    platform::ControlArray<platform::Label> lblFADER{*this, "lblFADER", 1, kProcFaders};
    platform::ControlArray<platform::Shape> shTRACK{*this, "shTRACK", 1, kProcFaders};
    platform::ControlArray<platform::Line> lineZERO{*this, "lineZERO", 1, kProcFaders};
    platform::ControlArray<platform::Image> imgFADER{*this, "imgFADER", 1, kProcFaders};
    platform::ControlArray<platform::CheckBox> chkFADER{*this, "chkFADER", 1, kProcFaders};
    platform::ControlArray<platform::Image> imgPROCPill{*this, "imgPROCPill", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblPROCPill{*this, "lblPROCPill", 1, kProcUnitCount};

    platform::Timer timeFaders;
    platform::Timer timeGETFADERS;

    // Handlers (public so that tests can drive them as the operator would).
    void imgBUT_MouseDown(int key);
    void KNOB_MouseMove(int button, int x, int y);
    void imgFADER_MouseDown(int fader, int x);
    void imgFADER_MouseMove(int fader, int button, int x);
    void chkFADER_Click(int fader);

private:
    // A change of the unit on the panel (the decoder raises only those).
    void DeviceChanged(int kind, int unit, DeviceChange what) override;
    void Form_Load() override;
    void Form_Unload() override;
    // SettingsListener: the device settings were saved: the pills and the title name the units
    // anew and the lamp shows the unit's key lock.
    void DeviceSettingsChanged() override;
    void timeFaders_Timer();
    void timeGETFADERS_Timer();
    void Send(const std::string& payload) override;
    std::string KeyPayload(int key, KeyHold hold) const override;
    bool KeyLocked() const override;
    platform::PictureBox& Knob() override { return KNOB; }
    void ClearDisplay();
    void RenderDisplay();
    void SetKeyPicture(int key, int picture);
    void SetLampPicture(int lamp, int picture);
    void ParkFaders();
    void Layout() override;

    ProcAmps& procs_;
    std::array<std::array<ProcDot, proc::kDisplayColumns * 8>, proc::kDisplayRows + 1> dots_{};
    std::array<int, kProcLamps + 1> lamp_picture_{};
    std::array<int, kProcKeys + 1> key_picture_{};
    int fader_x0_ = 0;
    int fader_unit_ = 0;   // the unit the faders were last dragged on
    // Per fader: a read-back was asked since its last drag had its gains sent. Until then an answered
    // gain is one the unit held before the drag (or the drag's own, overtaken), and would put the
    // knob back under the operator's hand.
    std::array<bool, kProcFaders + 1> fader_read_since_drag_{false, true, true, true, true};
};

}  // namespace qvx
