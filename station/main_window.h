// The station's main window MDIMain: the frame in which every view window opens, with its menu
// bar, its toolbar (view buttons, the logged-in user and level, the clock and date, the low-time
// warning) and the main window's own timers:
//   timeStartup   3000 ms, once: the splash, the login window and the periodic server requests
//   timeTime      250 ms: the clock and date labels
//   timeLowTime   1000 ms while a channel is short of record time: lblLowTime blinks
//   timeLogin     1 ms: the layout restore, one view window a tick
//   timeDBounce   1000 ms, once: the external controller's debounce window
// Its Load runs the station's start-up (startup.cpp); its QueryUnload asks the shut-down
// questions.
#pragma once

#include <cstdint>

#include "core/view_registry.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/station_roles.h"

namespace qvx {

class Station;

inline constexpr int kToolbarButtons = 11;   // cmdTB(0..10)

class MDIMain : public platform::Form, public MainMenuCaptions {
public:
    explicit MDIMain(Station& station);
    ~MDIMain() override;
    Station& station() const { return st_; }

    // --- Menus (in menu order) --------------------------------------------------------------
    platform::Menu menuFile{*this, "menuFile", "&File"};
    platform::Menu menuFileNewEB{menuFile, "menuFileNewEB", "New EventBase"};
    platform::Menu menuFileOpenEB{menuFile, "menuFileOpenEB", "Open EventBase"};
    platform::Menu menuFileSaveEB{menuFile, "menuFileSaveEB", "Save EventBase"};
    platform::Menu menuFileExit{menuFile, "menuFileExit", "Exit"};

    platform::Menu menuEvent{*this, "menuEvent", "&EventBase"};
    platform::Menu menuEBAdd{menuEvent, "menuEBAdd", "Add"};
    platform::Menu menuEBVIEW{menuEvent, "menuEBVIEW", "View"};

    platform::Menu menuView{*this, "menuView", "&View"};
    platform::Menu menuViewGang{menuView, "menuViewGang", "Gang Control View"};
    platform::Menu menuViewRS{menuView, "menuViewRS", "Remaining Space"};
    platform::Menu menuViewRS2{menuView, "menuViewRS2", "Remaining Space (Data)"};
    platform::Menu menuViewOA{menuView, "menuViewOA", "Overall Server View"};
    platform::Menu menuViewOAVTR{menuView, "menuViewOAVTR", "Overall VTR View"};
    platform::Menu menuViewPROC{menuView, "menuViewPROC", "Proc. View"};
    platform::Menu menuViewRTR{menuView, "menuViewRTR", "Router View"};
    platform::Menu menuViewSV{menuView, "menuViewSV", "Server View"};
    platform::Menu menuViewSeg{menuView, "menuViewSeg", "Server Segmenting View"};
    platform::Menu menuViewVTR{menuView, "menuViewVTR", "VTR View"};
    platform::Menu menuViewDig{menuView, "menuViewDig", "VTR Digitizing View"};
    platform::Menu menuViewKV2{menuView, "menuViewKV2", "KV1 / KV2 / KV3 View"};

    platform::Menu menuSettings{*this, "menuSettings", "&Settings"};
    platform::Menu menuSetProc{menuSettings, "menuSetProc", "TBX 410/510 Settings"};
    platform::Menu menuSetKnob{menuSettings, "menuSetKnob", "External Controller Settings"};
    platform::Menu menuSetFastSubClip{menuSettings, "menuSetFastSubClip", "Fast SubClip Tool Settings"};
    platform::Menu menuSetGen{menuSettings, "menuSetGen", "General Settings"};
    platform::Menu menuSetGPI{menuSettings, "menuSetGPI", "GPI Settings"};
    platform::Menu menuSetFil{menuSettings, "menuSetFil", "VozavIvav Filter Settings"};
    platform::Menu menuSetNic{menuSettings, "menuSetNic", "Network Card Settings"};
    platform::Menu menuSetOrvik{menuSettings, "menuSetOrvik", "Orvik Settings"};
    platform::Menu menuSetRTR{menuSettings, "menuSetRTR", "Router Settings"};
    platform::Menu menuSetSpec{menuSettings, "menuSetSpec", "Save Special Screen Layout"};
    platform::ControlArray<platform::Menu> menuSetSpecial{menuSetSpec, "menuSetSpecial", 1, 16};
    platform::Menu menuSetSV{menuSettings, "menuSetSV", "Server Settings"};
    platform::Menu menuSetUsers{menuSettings, "menuSetUsers", "User Management"};
    platform::Menu menuSetVSC{menuSettings, "menuSetVSC",
                              "Virtual Subclip / Digitizing Text File Import Settings"};
    platform::Menu menuSetVTR{menuSettings, "menuSetVTR", "VTR Settings"};
    platform::Menu menuSetKV2{menuSettings, "menuSetKV2", "KV1 / KV3 / KV2 Settings"};

    platform::Menu menuSB{*this, "menuSB", "&VozavIvav"};
    platform::Menu menuSBSORT{menuSB, "menuSBSORT", "Sort VozavIvav"};
    platform::ControlArray<platform::Menu> menuSORTSB{menuSBSORT, "menuSORTSB", 0, 11};
    platform::Menu menuSORTSEP{menuSBSORT, "menuSORTSEP", "-"};
    platform::Menu menuSBASC{menuSBSORT, "menuSBASC", "Sort Ascending"};
    platform::Menu menuSBDESC{menuSBSORT, "menuSBDESC", "Sort Descending"};
    platform::Menu menuSBVIEW{menuSB, "menuSBVIEW", "View"};
    platform::Menu menuSBSearch{menuSB, "menuSBSearch", "Search Options"};
    platform::ControlArray<platform::Menu> menuSBSearchItem{menuSBSearch, "menuSBSearchItem", 1, 11};

    platform::Menu menuUserS{*this, "menuUserS", "&Users"};
    platform::Menu menuUserIn{menuUserS, "menuUserIn", "Log On"};
    platform::Menu menuUserOut{menuUserS, "menuUserOut", "Log Off"};
    platform::Menu menuUserLoadSpec{menuUserS, "menuUserLoadSpec", "Load Special Screen Layout"};
    platform::ControlArray<platform::Menu> menuUserLoadSpecial{menuUserLoadSpec, "menuUserLoadSpecial", 1, 17};
    platform::Menu menuUserLoad{menuUserS, "menuUserLoad", "Load User Screen Layout"};
    platform::Menu menuUserSave{menuUserS, "menuUserSave", "Save User Screen Layout"};

    platform::Menu menuAbout{*this, "menuAbout", "&About"};

    // Pop-up menus of the segmenting and digitizing grids (hidden on the menu bar).
    platform::Menu menuSVPop{*this, "menuSVPop", "PopUpSV"};
    platform::Menu menuSVPopPlay{menuSVPop, "menuSVPopPlay", "Play / Pause"};
    platform::Menu menuSVPopEdit{menuSVPop, "menuSVPopEdit", "Edit"};
    platform::Menu menuSVPopMarkIn{menuSVPop, "menuSVPopMarkIn", "Mark In"};
    platform::Menu menuSVPopMarkOut{menuSVPop, "menuSVPopMarkOut", "Mark Out"};
    platform::Menu menuSVPopDelete{menuSVPop, "menuSVPopDelete", "Delete Virtual Subclip"};
    platform::Menu menuSVPopSC{menuSVPop, "menuSVPopSC", "Create Subclip"};
    platform::Menu menuVTRPop{*this, "menuVTRPop", "PopUpVTR"};
    platform::Menu menuVTRPopBlank{menuVTRPop, "menuVTRPopBlank", "Add Blank"};
    platform::Menu menuVTRPopPlay{menuVTRPop, "menuVTRPopPlay", "Play / Pause"};
    platform::Menu menuVTRPopEdit{menuVTRPop, "menuVTRPopEdit", "Edit"};
    platform::Menu menuVTRPopGotoIn{menuVTRPop, "menuVTRPopGotoIn", "Goto In"};
    platform::Menu menuVTRPopGotoOut{menuVTRPop, "menuVTRPopGotoOut", "Goto Out"};
    platform::Menu menuVTRPopMarkIn{menuVTRPop, "menuVTRPopMarkIn", "Mark In"};
    platform::Menu menuVTRPopMarkOut{menuVTRPop, "menuVTRPopMarkOut", "Mark Out"};
    platform::Menu menuVTRPopDelete{menuVTRPop, "menuVTRPopDelete", "Delete"};

    // --- Toolbar ------------------------------------------------------------------------------
    platform::PictureBox Picture1{*this, "Picture1"};
    platform::ControlArray<platform::CommandButton> cmdTB{Picture1, "cmdTB", 0, kToolbarButtons - 1};
    platform::ControlArray<platform::Label> lblUSER{Picture1, "lblUSER", 0, 1};
    platform::ControlArray<platform::Label> lblPRIV{Picture1, "lblPRIV", 0, 1};
    platform::Label lblLowTime{Picture1, "lblLowTime", "Low Time"};
    platform::Label lblTime{Picture1, "lblTime"};
    platform::Label lblDate{Picture1, "lblDate"};
    platform::Image imgZVK{Picture1, "imgZVK"};
    platform::Image imgMOVRIN{Picture1, "imgMOVRIN"};

    // --- Timers -------------------------------------------------------------------------------
    platform::Timer timeStartup;
    platform::Timer timeTime;
    platform::Timer timeLowTime;
    platform::Timer timeLogin;
    platform::Timer timeDBounce;

    // The layout restore's step (0 while no restore runs, else the step last done, 1..51).
    int LayoutRestoreStep = 0;

    // --- Procedures ---------------------------------------------------------------------------
    // Captions of the menus and pop-up items from the string table.
    void LoadMenuCaptions();
    // The toolbar's tips (buttons 1..10) and the user labels' captions.
    void LoadToolbarTexts();
    // The SpotBase search items' captions (ID, Description ... the four user-field titles).
    void SetSearchItemCaptions() override;
    // The captions of the special layouts 1..4 in the load menu (their names).
    void SetSpecialLayoutCaptions() override;
    // The check marks of the SpotBase sort items from the station's choices.
    void UpdateSpotBaseSortMenu();

    // A successful login of user slot 1..12: name, level, Settings menu, the user's layout.
    void UserLoggedIn(int16_t slot);
    // Log off: nobody logged in, the Settings menu hidden, the labels emptied.
    void LogOff();
    // The user table changed (the user editor): a logged-in user who is no longer an
    // Administrator loses the Settings menu at once.
    void UsersChanged();
    // Starts a layout restore of the given layout (0 the user's, 1..16 special, 17 blank).
    void LoadLayout(int16_t special_layout_number);
    // The low-time warning of the periodic server requests.
    void LowTimeWarning(bool active);

    // Handlers (public so that tests can call a tick by hand).
    void MDIForm_Load();
    void MDIForm_QueryUnload(int& cancel);
    void timeStartup_Timer();
    void timeTime_Timer();
    void timeLowTime_Timer();
    void timeLogin_Timer();
    void timeDBounce_Timer();
    void cmdTB_Click(int index);
    void menuSORTSB_Click(int index);
    // The SpotBase grid of the shown domain refilled after a sort choice, with the focus.
    void RefreshSpotBaseGrid();
    void menuSBSearchItem_Click(int index);
    void menuUserLoadSpecial_Click(int index);
    void menuSetSpecial_Click(int index);
    void menuUserSave_Click();
    void menuFileExit_Click();
    // The start-up continuation of timeStartup: splash, login window, periodic requests.
    void ContinueStartup();

private:
    void Layout();
    void Wire();
    void OpenSingle(ViewKindId kind, bool focus);
    void OpenDialog(DialogId id);
    void ShowLoginWindow();
    bool PrivilegeGo(int16_t level);
    // The close did not go through (No to the exit question, or a view kept itself open).
    void CloseCancelled();

    Station& st_;
    // timeStartup found the shut-down questions open: its work waits for their answer.
    bool startup_deferred_ = false;
};

// The clock label's text: "hh:mm:ss".
std::string ClockText(const platform::LocalDateTime& t);
// The date label's text in the station's short date form ("mm/dd/yyyy").
std::string ShortDateText(const platform::LocalDateTime& t);

}  // namespace qvx
