// frmVTR: the operator's window onto one tape deck. Up to eight are open at once, each in a
// slot 1..8 of the station's view windows (its Tag); every handler reads its deck afresh as
// VTRViewSelection of that slot, so a panel is switched to another deck by writing the slot's
// deck and calling VTR_CHANGE.
//
// The panel never polls its deck: the device link polls every deck a panel shows and raises each
// reply's change, which the panel draws from the link's state (transport, mode and direction
// lamps, servo, time code). The panel's own
// 500 ms timer blinks the warning ("NO-TAPE", "LOCAL", "NO COMMUNICATION", "NOT RESPONDING" for a
// deck that stopped answering, and for five seconds "COMMAND REFUSED" after a command of the deck
// its device server refused, or "COMMAND LOST" after one it never answered while the deck is not
// shown as not responding) and takes the new labels after the VTR settings were saved.
//
// The operator drives the deck with the transport buttons, the keyboard, the on-screen knob and
// the soft menu; every block goes to the deck through the device link. A key-locked deck ignores
// every gesture silently; an operator without the privilege gets the refusal and nothing is sent.
// Recording needs the left button held on the panel's Rec button while the right one (or the Q
// key) is pressed. A goto to an empty mark (one taken while the deck had no time code), and a
// frame step or pre-roll of a deck without time code, send nothing. The knob's timers, which the
// controller's wheel drives too, send to any deck that is not key-locked, whoever is logged on.
//
// Heights: compact (4010 twips) or expanded (5250), which shows the deck pills below the split.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/timecode.h"
#include "device_link/device_events.h"
#include "panel_kit/panel_parts.h"
#include "panel_kit/panel_window.h"
#include "panel_kit/timecode_label.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class VtrPanels;

// The panel's two heights and its width (twips).
inline constexpr int kVtrPanelWidth = 7785;
inline constexpr int kVtrPanelCompact = 4010;
inline constexpr int kVtrPanelExpanded = 5250;

// Three pages of eight deck pills, overlapping by four: page p offers decks 4(p-1)+1 .. 4(p-1)+8.
inline constexpr int kVtrPillPages = 3;
inline constexpr int kVtrPills = 8;
// The pill 1..8 that shows `vtr` on `page`, 0 when the page does not offer it.
int VtrPillOf(int page, int vtr);

// Pictures of the station's button list (ImageBut) the panel shows, by number.
namespace vtr_picture {
inline constexpr int kStopOn = 48, kStopOff = 47, kRewOn = 28, kRewOff = 27, kFFOn = 24, kFFOff = 23;
inline constexpr int kRecOn = 44, kRecOff = 43, kEjectOn = 8, kEjectOff = 7, kStbyOn = 4, kStbyOff = 3;
inline constexpr int kPlayOn = 36, kPlayOff = 35, kModeOn = 4, kModeOff = 3, kPauseOn = 32, kPauseOff = 31;
inline constexpr int kPlayPressed = 33, kStopPressed = 45, kFFPressed = 21, kRewPressed = 25, kEjectPressed = 5;
inline constexpr int kStbyPressedOff = 2, kStbyPressedOn = 1, kPausePressed = 29, kModePressed = 1, kRecPressed = 41;
inline constexpr int kFrFwPressed = 16, kFrFwRest = 15, kFrRevPressed = 20, kFrRevRest = 19;
inline constexpr int kPrePressed = 4, kPreRest = 3, kMarkPressed = 4, kMarkRest = 3;
inline constexpr int kLampLeftOff = 58, kLampLeftOn = 59, kLampMoving = 60, kLampHalted = 61;
inline constexpr int kLampRightOff = 62, kLampRightOn = 63;
inline constexpr int kPillOff = 70, kPillOn = 71, kSizeSmaller = 68, kSizeLarger = 69;
inline constexpr int kMenuPressed = 84, kMenuRest = 85;
}  // namespace vtr_picture

// Texts of the station's string table the panel shows.
inline constexpr int kTextNoTape = 394;
inline constexpr int kTextLocal = 395;
inline constexpr int kTextNoCommunicationVtr = 396;
// A deck whose device server no longer answers for it.
inline constexpr const char* kTextNotResponding = "NOT RESPONDING";
// A command of the deck its device server refused, or never answered: shown for
// kLostCommandShownMs after, the lost command's record as the warning's tip.
inline constexpr const char* kTextCommandRefused = "COMMAND REFUSED";
inline constexpr const char* kTextCommandLost = "COMMAND LOST";
inline constexpr int64_t kLostCommandShownMs = 5000;

class frmVTR : public PanelWindow, public SettingsListener {
public:
    frmVTR(Station& station, VtrPanels& panels);
    ~frmVTR() override;

    // The deck the slot shows now (VTRViewSelection of the slot).
    int Deck() const;

    // --- Public methods ---------------------------------------------------------------------------
    void UPPILL();
    void VTR_CHANGE();
    void SelectionChanged() override { VTR_CHANGE(); }
    // The deck the panel shows changed (the VTR panels pass on the link's change): a shown status
    // or a change of answering repaints the lamps, a shown time the time code.
    void DeckChanged(int vtr, DeviceChange what);
    // Paints the transport and mode buttons, the servo lamp and the direction lamps from the
    // status of `vtr`.
    void PaintVTRPanel(int vtr);
    // The four time-code digits; "" shows dashes (a deck that stopped answering).
    void ShowTimecode(const std::string& timecode);
    // Sets the knob picture and, for the knob mode, VTRKnobCommand (sends nothing).
    void BuildVTRKnobCommand(int position, int jog_step);

    // --- What the panel shows, for the tests ---------------------------------------------------
    enum Button {
        kBtSTBY = 1, kBtFrRev, kBtRec, kBtFrFw, kBtPRE, kBtENIN, kBtENOUT,
        kBtEject, kBtRew, kBtPause, kBtPlay, kBtFF, kBtStop, kBtSH, kBtJog, kBtVar, kButtonCount = kBtVar
    };
    int ButtonPicture(int button) const;
    enum Lamp { kLampLeft = 1, kLampMiddle, kLampRight };
    int LampPicture(int lamp) const;
    int PillPicture(int pill) const;
    int KnobPicture() const { return knob_picture_; }
    int MenuPicture(int button) const;
    int SizePicture() const { return size_picture_; }
    int Page() const;
    std::string TimecodeShown() const;
    bool Started() const { return started_; }

    // --- SettingsListener ----------------------------------------------------------------------
    void FontsChanged() override;

    // --- Controls --------------------------------------------------------------------------------
    // The title bar (picFORM, imgFORM, lblFORM: PanelWindow) ends in the size arrow and close box.
    platform::Image imgSIZE{picFORM, "imgSIZE"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    platform::Shape shTCBack{*this, "shTCBack", platform::ShapeKind::RoundedRectangle};
    platform::ControlArray<platform::Label> lblTC{*this, "lblTC", 1, 4};
    platform::Label lblMarkInCap{*this, "lblMarkInCap", "Mark In:"};
    TimecodeLabel lblMarkIn{*this, "lblMarkIn"};
    platform::Label lblMarkOutCap{*this, "lblMarkOutCap", "Mark Out:"};
    TimecodeLabel lblMarkOut{*this, "lblMarkOut"};
    platform::Shape shKey{*this, "shKey", platform::ShapeKind::Circle};
    platform::Label lblKEY{*this, "lblKEY", "KEY LOCK"};
    platform::Shape shServo{*this, "shServo", platform::ShapeKind::Circle};
    platform::Label lblSERVO{*this, "lblSERVO", "SERVO"};
    platform::Label lblIDCap{*this, "lblIDCap", "ID #:"};
    platform::Label lblID{*this, "lblID"};
    platform::Label lblDesCap{*this, "lblDesCap", "Description:"};
    platform::Label lblDes{*this, "lblDes"};
    platform::Label lblWARNING{*this, "lblWARNING"};

    // Transport: each button on its tally ring under its caption. Upper row: standby, frame back,
    // record, frame forward, pre-roll, mark in, mark out; lower row: eject, rewind, pause, play,
    // fast forward, stop.
    static constexpr int kTransportButtons = 13;
    platform::ControlArray<platform::Shape> shBT{*this, "shBT", 1, kTransportButtons};
    platform::ControlArray<platform::Label> lblBT{*this, "lblBT", 1, kTransportButtons};
    platform::Image btSTBY{*this, "btSTBY"};
    platform::Image btFrRev{*this, "btFrRev"};
    platform::Image btRec{*this, "btRec"};
    platform::Image btFrFw{*this, "btFrFw"};
    platform::Image btPRE{*this, "btPRE"};
    platform::Image btENIN{*this, "btENIN"};
    platform::Image btENOUT{*this, "btENOUT"};
    platform::Image btEject{*this, "btEject"};
    platform::Image btRew{*this, "btRew"};
    platform::Image btPause{*this, "btPause"};
    platform::Image btPlay{*this, "btPlay"};
    platform::Image btFF{*this, "btFF"};
    platform::Image btStop{*this, "btStop"};
    // Symbols drawn as text on the keys the picture list has no drawing for.
    platform::ControlArray<platform::Label> lblSym{*this, "lblSym", 1, 4};
    // Knob modes (shuttle, jog, var), direction lamps and the knob.
    platform::ControlArray<platform::Shape> shMode{*this, "shMode", 1, 3};
    platform::ControlArray<platform::Label> lblMode{*this, "lblMode", 1, 3};
    platform::Shape imgSLL{*this, "imgSLL", platform::ShapeKind::Circle};
    platform::Shape imgSLM{*this, "imgSLM", platform::ShapeKind::Circle};
    platform::Shape imgSLR{*this, "imgSLR", platform::ShapeKind::Circle};
    platform::PictureBox Knob{*this, "Knob"};

    // Soft menu: the title and six buttons.
    platform::ControlArray<platform::Shape> btMenu{*this, "btMenu", 1, 6};
    platform::ControlArray<platform::Label> lblMenu{*this, "lblMenu", 0, 6};

    // Deck choice.
    platform::Label lblCHCap{*this, "lblCHCap", "VTR"};
    platform::ComboBox cmbCH{*this, "cmbCH"};
    platform::Line lineSplit{*this, "lineSplit"};
    platform::Shape imgBottomBack{*this, "imgBottomBack", platform::ShapeKind::Rectangle};
    platform::ControlArray<platform::Image> imgVTRPill{*this, "imgVTRPill", 1, kVtrPills};
    platform::ControlArray<platform::Label> lblVTRPill{*this, "lblVTRPill", 1, kVtrPills};
    platform::UpDown udPAGE{*this, "udPAGE", 1, kVtrPillPages};

    platform::Timer timeStart;
    platform::Timer timeWARNING;
    platform::Timer timeContBut;
    platform::Timer timeJOG;
    platform::Timer timeSearch;
    platform::Timer timeMenuBut;

    // Handlers (public so that tests can drive them as the operator would).
    void cmbCH_Click();
    void Pill_Click(int pill);
    void Pill_DblClick(int pill);
    void udPAGE_Change();
    void imgSIZE_Click();
    void timeStart_Timer();
    void timeWARNING_Timer();
    // Transport.
    void btPlay_Click();
    void btStop_Click();
    void btFF_Click();
    void btRew_Click();
    void btEject_Click();
    void btSTBY_Click();
    void btPause_Click();
    void btMode_Click(int mode);   // kVtrKnobJog, kVtrKnobShuttle, kVtrKnobVar
    void btFrFw_Click();
    void btFrRev_Click();
    void btPRE_Click();
    void btRec_MouseDown(int button);
    void btRec_MouseUp(int button);
    void btENIN_MouseUp(int shift);
    void btENOUT_MouseUp(int shift);
    void timeContBut_Timer();
    // Keyboard (the panel sees every key first).
    void Form_KeyPress(int& key_ascii);
    void Form_KeyDown(int& key_code, int shift);
    // Knob.
    void Knob_MouseMove(int button, int x, int y);
    void Knob_MouseUp(int button);
    void timeJOG_Timer();
    void timeSearch_Timer();
    // Soft menu.
    void btMenu_Click(int button);
    void timeMenuBut_Timer();
    // The menu's commands 0..6 (0 writes the captions): RunVTRMenuCommand for this panel.
    void RunVTRMenuCommand(int command);

    // --- What the external controller does on the panel (its key lock and level are the
    // controller's to check) ------------------------------------------------------------------------
    // Takes the deck's time code as the mark, the mark button pressed until timeContBut.
    void TakeMark(bool mark_in);
    // Cues the deck to a mark; an empty mark sends nothing.
    void CueToMark(bool mark_in);
    // Shows a button's picture (timeContBut brings the frame, pre-roll and mark buttons back).
    void SetButtonPicture(int button, int picture);

private:
    void StopKnob();
    PanelTitleBar TitleBar() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void StyleControls();
    void Layout() override;
    void ShowKeyLock();
    void ShowPillCaptions();
    void FillDeckCombo();
    void Relabel();
    void SelectActiveDevice();
    void SetPage(int page);
    // The key lock (silent) and the privilege check (with its refusal).
    bool KeyLocked() const;
    bool MayCommand();
    void Send(std::string_view block);
    // Cues the deck `offset` from where it stands ("+" or "-"); with no time code it asks first.
    void CueFromHere(const std::string& offset, TimecodeOp op);
    void SetLampPicture(int lamp, int picture);
    void SetMenuPicture(int button, int picture);
    void DrawKnob();
    void DigitizeFromPanel();
    int16_t& KnobMode();

    VtrPanels& panels_;
    std::array<int, kButtonCount + 1> button_picture_{};
    std::array<int, 4> lamp_picture_{};
    std::array<int, kVtrPills + 1> pill_picture_{};
    std::array<int, 7> menu_picture_{};
    int size_picture_ = vtr_picture::kSizeSmaller;
    int knob_picture_ = 1;
    int VTRMenuSlot = 0;          // the menu button pressed on this panel, waiting for timeMenuBut
    int menu_deck_ = 0;           // the deck that press was checked for
    bool started_ = false;
    bool filling_combo_ = false;
    std::string shown_timecode_;
};

}  // namespace qvx
