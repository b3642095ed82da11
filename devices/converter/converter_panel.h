// frmKV2: the remote control panel of one converter at a time, worked from the station as if
// standing at the unit: its four-line dot display and lamps as the unit's display stream shows
// them, its 24 keys, its knob (turned by dragging, pushed with any other mouse button), the
// key-lock lamp, the model caption, and 16 unit pills. The panel keeps no device state of its
// own: every key, hold, knob step and knob push is sent to the unit shown, and what the unit
// shows comes back on the converters' display stream, whose changes the panel follows.
//
// A unit whose station-side key lock is set ignores key presses, knob turns and the knob's push
// without a message; an operator below level 1 gets the privilege refusal and nothing is sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devices/converter/converter_protocol.h"
#include "devices/converter/converter_stream.h"
#include "devices/parts/unit_panel_window.h"
#include "panel_kit/panel_parts.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class Converters;

// The pictures of the panel's image list (imgKV2), by number.
enum Kv2Picture : int {
    kKv2LampGrey = 1, kKv2LampGreen = 2, kKv2LampGreyY = 3, kKv2LampYellow = 4, kKv2LampGreyR = 5,
    kKv2LampRed = 6, kKv2KeyFlashGrey = 7, kKv2KeyFlashGreen = 8, kKv2KeyGrey = 9, kKv2KeyGreen = 10,
};

enum class Kv2Dot { Blank, Unlit, Lit };

// Display geometry on picVFD (twips): column c (1..128) at x = 30 c, line n bit b at
// y = 240 n - 30 (7 - b).
inline constexpr int Kv2DotX(int column) { return 30 * column; }
inline constexpr int Kv2DotY(int line, int bit) { return 240 * line - 30 * (7 - bit); }
inline constexpr platform::Color kKv2DotLit = platform::Rgb(0, 255, 255);
inline constexpr platform::Color kKv2DotUnlit = platform::Rgb(0, 24, 24);

// Window sizes (twips).
inline constexpr int kKv2WideWidth = 15360;
inline constexpr int kKv2NarrowWidth = 4125;
inline constexpr int kKv2ShortHeight = 2040;
inline constexpr int kKv2TallHeight = 3720;

class frmKV2 : public UnitPanelWindow, private DeviceObserver, private SettingsListener {
public:
    frmKV2(Station& station, Converters& converters);
    ~frmKV2() override;

    void UPPILL() override;
    void KV2_CHANGE();
    void SelectionChanged() override { KV2_CHANGE(); }
    void LabelKV2Panel(int unit);

    // --- Lamps (a block from the display stream) ---------------------------------------------------
    void ResetKV2Lamps();
    void ShowKV2Lamps(const std::string& block);
    void FlashKV2Lamps();
    // --- Display --------------------------------------------------------------------------------------
    void DrawKV2DisplayLine(int line);

    // --- What the panel shows, for the tests ------------------------------------------------------
    int Unit() const override;
    Kv2Dot Dot(int line, int column, int bit) const;
    int LampPicture(int lamp) const;
    int KeyPicture(int key) const;
    int LinesDrawn(int line) const { return line >= 1 && line <= 4 ? lines_drawn_[static_cast<size_t>(line)] : 0; }
    int LampBlocksShown() const { return lamp_blocks_shown_; }
    Kv2DisplayStream& stream();
    const Kv2DisplayState& display() const;

    // The key held down and the knob's sector (the panels' shared state).
    int& KV2PressedKey = held_key_;
    bool& KV2KeyHeld = hold_sent_;
    int& KV2KnobSector = knob_step_;
    bool& KV2KnobDirection = knob_clockwise_;   // clockwise
    bool KV2FlashPhase = false;     // lit phase
    std::array<int, kv2::kLamps + 1> KV2LampState{};
    std::array<int, kv2::kKeys + 1> KV2KeyFlashState{};

    // --- Controls ----------------------------------------------------------------------------------
    platform::Label lblMainLabel{*this, "lblMainLabel", "KV1 / KV2 / KV3 RCP"};
    platform::PictureBox picVFD{*this, "picVFD"};
    platform::Shape shPlate{*this, "shPlate", platform::ShapeKind::RoundedRectangle};
    platform::PictureBox KNOB{*this, "KNOB"};
    platform::Shape shKey{*this, "shKey", platform::ShapeKind::Circle};
    platform::Label lblKEY{*this, "lblKEY", "KEY LOCK"};
    platform::ControlArray<platform::Shape> shBUT{*this, "shBUT", 1, kv2::kKeys};
    platform::ControlArray<platform::Label> lblBUT{*this, "lblBUT", 0, kv2::kKeys};
    platform::ControlArray<platform::Label> lblRedBUT{*this, "lblRedBUT", 1, kv2::kKeys};
    platform::ControlArray<platform::Label> lblBlueBUT{*this, "lblBlueBUT", 1, kv2::kKeys};
    platform::ControlArray<platform::Image> imgBUT{*this, "imgBUT", 1, kv2::kKeys};
    platform::ControlArray<platform::Shape> picLED{*this, "picLED", 1, kv2::kLamps};
    platform::ControlArray<platform::Label> lblLED{*this, "lblLED", 0, kv2::kLabelCount - 1};
    platform::ControlArray<platform::Line> Line1{*this, "Line1", 0, 10};
    platform::ControlArray<platform::Image> imgKV2Pill{*this, "imgKV2Pill", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblKV2Pill{*this, "lblKV2Pill", 1, kKv2UnitCount};

    platform::Timer timeFlash;

    // Handlers (public so that tests can drive them as the operator would).
    void imgBUT_MouseDown(int key);
    void KNOB_MouseMove(int button, int x, int y);
    void timeFlash_Timer();

private:
    // A frame of the stream changed lines or lamps: the changed lines are redrawn, a changed lamp
    // block is shown.
    void DeviceChanged(int kind, int unit, DeviceChange what) override;
    void Form_Load() override;
    void Form_Unload() override;
    // SettingsListener: the device settings were saved: the pills and the title name the units
    // anew and the lamp shows the unit's key lock.
    void DeviceSettingsChanged() override;
    void Send(const std::string& payload) override;
    std::string KeyPayload(int key, KeyHold hold) const override;
    bool KeyLocked() const override;
    platform::PictureBox& Knob() override { return KNOB; }
    void ShowKeyLock();
    void ClearDisplay();
    void ConnectDisplay();
    void RenderDisplay();
    void SetLampPicture(int lamp, int picture);
    void SetKeyPicture(int key, int picture);
    void Layout() override;

    Converters& kv2s_;
    std::array<std::array<Kv2Dot, kv2::kLineBytes * 8>, kv2::kDisplayLines + 1> dots_{};
    std::array<int, kv2::kLamps + 1> lamp_picture_{};
    std::array<int, kv2::kKeys + 1> key_picture_{};
    std::array<int, kv2::kDisplayLines + 1> lines_drawn_{};
    int lamp_blocks_shown_ = 0;
};

}  // namespace qvx
