/*
 * Places the controls of the main window and turns its menu, toolbar and timer events into calls
 * on the objects the Station owns. Choices live in the Station, not in the window: a handler first
 * writes the sort choice, layout number or current user there, then brings menus and labels into
 * line. Loading a layout only sets its number and starts timeLogin, whose ticks then do the
 * restoring. Start-up and closing meet in ProgramClosing and startup_deferred_: a start-up tick
 * that falls among the closing questions is put off, and CloseCancelled makes up for it.
 */
#include "station/main_window.h"

#include <cstdio>
#include <string>

#include "core/users.h"
#include "forms/forms_pictures.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "server_link/server_link.h"
#include "station/about_box.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/station.h"
#include "station/user_editor.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

// A button stands 60 from the top and is 540 high, so it ends at 600 and leaves 60 free below it
// in the 660 high bar. Change the two sizes together.
constexpr int kToolbarHeight = 660;
constexpr int kButtonSize = 540;

// The pictures of the toolbar buttons 0..10.
constexpr int kToolbarPictures[kToolbarButtons] = {
    platform::kPicToolQC,        platform::kPicToolServer,    platform::kPicToolSegment,
    platform::kPicToolTapeDeck,  platform::kPicToolDigitize,  platform::kPicToolRouter,
    platform::kPicToolProcAmp,   platform::kPicToolClipStore, platform::kPicToolEventBase,
    platform::kPicToolLogin,     platform::kPicToolConverter,
};

}  // namespace

// The remainders keep a field to two digits, so the text of eight characters and its end mark fit
// the buffer even if a field is out of range. 9 minutes past 7 and 5 seconds gives "07:09:05".
std::string ClockText(const platform::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

// Month first with fixed slashes, whatever the system's own date format is: 7 March 2024 gives
// "03/07/2024". The remainders bound the length for the buffer as in ClockText.
std::string ShortDateText(const platform::LocalDateTime& t) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.month % 100, t.day % 100, t.year % 10000);
    return buf;
}

// The timers take the loop from the parameter, not from st_: st_ is declared after them in the
// class, so it is not yet set while they are built. Layout and Wire run in the body, where all
// members exist.
MDIMain::MDIMain(Station& station)
    : platform::Form(station.desktop(), "MDIMain"),
      timeStartup(station.loop(), 3000, false),
      timeTime(station.loop(), 250, true),
      timeLowTime(station.loop(), 1000, false),
      timeLogin(station.loop(), 1, false),
      timeDBounce(station.loop(), 1000, false),
      st_(station) {
    SetMdiParent(true);
    SetCaption("QVX");
    SetIcon(platform::kPicStationLogo);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 15360, 11520);
    Layout();
    Wire();
}

// The OnTimer handlers hold this window's pointer, so the timers are stopped before the members
// they use are destroyed. A timer added to the class belongs in this list too.
MDIMain::~MDIMain() {
    timeStartup.SetEnabled(false);
    timeTime.SetEnabled(false);
    timeLowTime.SetEnabled(false);
    timeLogin.SetEnabled(false);
    timeDBounce.SetEnabled(false);
}

void MDIMain::Layout() {
    // The Settings menu is for Administrators only: hidden until one logs on.
    menuSettings.SetVisible(false);
    // These marks are only the starting state, sort by column 0 ascending; UpdateSpotBaseSortMenu
    // replaces them with the Station's choice.
    menuSORTSB(0).SetChecked(true);
    menuSBASC.SetChecked(true);
    menuSBSearchItem.ForEach([](int, platform::Menu& m) { m.SetChecked(true); });
    // The save and load menus share the numbers 1 to 16. SetSpecialLayoutCaptions later puts names
    // on 1 to 4 of the load menu; entry 17 is in the load menu alone, as a blank layout can be
    // loaded but not saved.
    for (int n = 1; n <= 16; ++n) {
        menuSetSpecial(n).SetCaption(std::to_string(n));
        menuUserLoadSpecial(n).SetCaption(std::to_string(n));
    }
    menuUserLoadSpecial(17).SetCaption("Blank");
    menuSVPop.SetVisible(false);
    menuVTRPop.SetVisible(false);

    Picture1.SetAlign(platform::Align::Top);
    Picture1.SetBorderStyle(0);
    Picture1.Move(0, 0, 15240, kToolbarHeight);
    // The index picks the picture as well as the place, so kToolbarPictures and the cases of
    // cmdTB_Click must keep the same order. Buttons stand 570 apart: button 0 at 60, button 10 at
    // 5760, ending at 6300.
    cmdTB.ForEach([](int i, platform::CommandButton& b) {
        b.SetGraphical(true);
        b.SetPicture(kToolbarPictures[i]);
        b.SetTabStop(false);
        b.Move(60 + i * (kButtonSize + 30), 60, kButtonSize, kButtonSize);
    });
    cmdTB(0).SetToolTipText("Open Quality Control View");

    // The left edge of all that stands right of the buttons: 60 + 11 * 570 + 240 = 6570. The last
    // logo then ends at 6570 + 7920 + 540 = 15030, within the bar's 15240; one more button would
    // push it to 15600, past the edge.
    const int x = 60 + kToolbarButtons * (kButtonSize + 30) + 240;
    lblUSER(0).Move(x, 60, 900, 255);
    lblUSER(1).Move(x + 960, 60, 2400, 255);
    lblPRIV(0).Move(x, 330, 900, 255);
    lblPRIV(1).Move(x + 960, 330, 2400, 255);
    for (platform::Label* l : {&lblUSER(0), &lblUSER(1), &lblPRIV(0), &lblPRIV(1)}) l->SetTransparent(true);
    lblUSER(1).SetFontBold(true);
    lblPRIV(1).SetFontBold(true);

    lblLowTime.Move(x + 3480, 60, 1500, 255);
    lblLowTime.SetForeColor(platform::kRed);
    lblLowTime.SetFontBold(true);
    lblLowTime.SetAlignment(platform::Alignment::Center);
    // Hidden until the first tick of timeLowTime shows it.
    lblLowTime.SetVisible(false);
    lblTime.Move(x + 5100, 60, 1200, 255);
    lblDate.Move(x + 5100, 330, 1200, 255);
    lblTime.SetAlignment(platform::Alignment::Right);
    lblDate.SetAlignment(platform::Alignment::Right);
    lblTime.SetFontBold(true);
    lblTime.SetTransparent(true);
    lblDate.SetTransparent(true);

    imgMOVRIN.SetPicture(platform::kPicMakerLogo);
    imgMOVRIN.SetStretch(true);
    imgMOVRIN.Move(x + 6420, 60, 1440, kButtonSize);
    imgZVK.SetPicture(platform::kPicStationLogo);
    imgZVK.SetStretch(true);
    imgZVK.Move(x + 7920, 60, kButtonSize, kButtonSize);
}

// Handlers hold this window's pointer, and those of control arrays also copy their index, since
// the index parameter is gone by the time of a click.
void MDIMain::Wire() {
    OnLoad = [this] { MDIForm_Load(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode) { MDIForm_QueryUnload(cancel); };
    // Reached when the close fails after the exit question was answered Yes, for example because a
    // view stays open. Without it ProgramClosing would stay set while the station runs on.
    OnUnloadRefused = [this] { CloseCancelled(); };

    timeStartup.OnTimer = [this] { timeStartup_Timer(); };
    timeTime.OnTimer = [this] { timeTime_Timer(); };
    timeLowTime.OnTimer = [this] { timeLowTime_Timer(); };
    timeLogin.OnTimer = [this] { timeLogin_Timer(); };
    timeDBounce.OnTimer = [this] { timeDBounce_Timer(); };

    // File
    menuFileNewEB.OnClick = [this] {
        // The EventBase commands that change or load data ask for the operator level first and do
        // nothing without it. Just viewing, as in menuEBVIEW, asks for no level here.
        if (!PrivilegeGo(kOperator)) return;
        if (auto* eb = st_.roles().Find<EventBaseCommands>()) eb->FileNew();
    };
    menuFileOpenEB.OnClick = [this] {
        if (!PrivilegeGo(kOperator)) return;
        if (auto* eb = st_.roles().Find<EventBaseCommands>()) eb->FileOpen();
        // Stands outside the test for the role, so the view opens even if no EventBaseCommands was
        // found.
        OpenSingle(ViewKindId::EventView, true);
    };
    menuFileSaveEB.OnClick = [this] {
        if (!PrivilegeGo(kOperator)) return;
        if (auto* eb = st_.roles().Find<EventBaseCommands>()) eb->FileSaveAs();
    };
    menuFileExit.OnClick = [this] { menuFileExit_Click(); };

    // EventBase
    menuEBAdd.OnClick = [this] {
        if (!PrivilegeGo(kOperator)) return;
        OpenSingle(ViewKindId::EventView, true);
        // The editor loads a new event afresh, whatever it showed.
        if (auto* eb = st_.roles().Find<EventEditorHandOver>()) eb->HandEventToEditor(0);
        st_.dialogs().Open(DialogId::AddEvent);
    };
    menuEBVIEW.OnClick = [this] { OpenSingle(ViewKindId::EventView, true); };

    // View
    menuViewGang.OnClick = [this] { OpenSingle(ViewKindId::GangView, false); };
    menuViewRS.OnClick = [this] { OpenSingle(ViewKindId::RemSpaceView, false); };
    menuViewRS2.OnClick = [this] { OpenSingle(ViewKindId::RemSpaceTwoView, false); };
    menuViewOA.OnClick = [this] { OpenSingle(ViewKindId::OverallServerView, false); };
    menuViewOAVTR.OnClick = [this] { OpenSingle(ViewKindId::OverallVtrView, false); };
    // The entries that have a toolbar button go through cmdTB_Click, so menu and button cannot
    // drift apart: 6 opens the ProcPanel here and there.
    menuViewPROC.OnClick = [this] { cmdTB_Click(6); };
    menuViewRTR.OnClick = [this] { cmdTB_Click(5); };
    menuViewSV.OnClick = [this] { cmdTB_Click(1); };
    menuViewSeg.OnClick = [this] { cmdTB_Click(2); };
    menuViewVTR.OnClick = [this] { cmdTB_Click(3); };
    menuViewDig.OnClick = [this] { cmdTB_Click(4); };
    menuViewKV2.OnClick = [this] { cmdTB_Click(10); };

    // Settings
    menuSetProc.OnClick = [this] { OpenDialog(DialogId::SetProc); };
    menuSetKnob.OnClick = [this] { OpenDialog(DialogId::SetJLC); };
    menuSetFastSubClip.OnClick = [this] { OpenDialog(DialogId::SetFastSubClip); };
    menuSetGen.OnClick = [this] { OpenDialog(DialogId::SetGen); };
    menuSetGPI.OnClick = [this] { OpenDialog(DialogId::SetGPI); };
    menuSetOrvik.OnClick = [this] { OpenDialog(DialogId::SetOrvik); };
    menuSetFil.OnClick = [this] { OpenDialog(DialogId::SetSBFilter); };
    menuSetNic.OnClick = [this] { OpenDialog(DialogId::SetNic); };
    menuSetRTR.OnClick = [this] { OpenDialog(DialogId::SetRTR); };
    menuSetSV.OnClick = [this] { OpenDialog(DialogId::SetServers); };
    menuSetVSC.OnClick = [this] { OpenDialog(DialogId::SetVSC); };
    menuSetVTR.OnClick = [this] { OpenDialog(DialogId::SetVTR); };
    menuSetKV2.OnClick = [this] { OpenDialog(DialogId::SetKV2); };
    menuSetUsers.OnClick = [this] { st_.user_editor().Open(); };
    menuSetSpecial.WireEach([this](int i, platform::Menu& m) {
        m.OnClick = [this, i] { menuSetSpecial_Click(i); };
    });

    // VozavIvav
    menuSORTSB.WireEach([this](int i, platform::Menu& m) {
        m.OnClick = [this, i] { menuSORTSB_Click(i); };
    });
    menuSBASC.OnClick = [this] {
        // The Station's flag is written first because UpdateSpotBaseSortMenu sets the marks from
        // it; in the other order the menu would show the choice before.
        st_.spotbase.SpotBaseSortAscending = true;
        UpdateSpotBaseSortMenu();
        RefreshSpotBaseGrid();
    };
    menuSBDESC.OnClick = [this] {
        st_.spotbase.SpotBaseSortAscending = false;
        UpdateSpotBaseSortMenu();
        RefreshSpotBaseGrid();
    };
    menuSBVIEW.OnClick = [this] { cmdTB_Click(7); };
    menuSBSearchItem.WireEach([this](int i, platform::Menu& m) {
        m.OnClick = [this, i] { menuSBSearchItem_Click(i); };
    });

    // Users
    menuUserIn.OnClick = [this] { ShowLoginWindow(); };
    menuUserOut.OnClick = [this] { LogOff(); };
    menuUserLoadSpecial.WireEach([this](int i, platform::Menu& m) {
        m.OnClick = [this, i] { menuUserLoadSpecial_Click(i); };
    });
    menuUserLoad.OnClick = [this] { LoadLayout(0); };
    menuUserSave.OnClick = [this] { menuUserSave_Click(); };

    menuAbout.OnClick = [this] { st_.about().Open(); };

    cmdTB.WireEach([this](int i, platform::CommandButton& b) {
        b.OnClick = [this, i] { cmdTB_Click(i); };
    });
}

// Any answer other than kPrivilegeGo counts as a refusal.
bool MDIMain::PrivilegeGo(int16_t level) {
    return st_.privileges().CheckPrivilege(level) == kPrivilegeGo;
}

void MDIMain::OpenSingle(ViewKindId kind, bool focus) { st_.views().ShowView(kind, focus); }

void MDIMain::OpenDialog(DialogId id) { st_.dialogs().Open(id); }

void MDIMain::ShowLoginWindow() { st_.login().Open(); }

// --- Captions ---------------------------------------------------------------------------------

void MDIMain::LoadMenuCaptions() {
    auto set = [this](platform::Menu& m, int id) { m.SetCaption(st_.Text(id)); };
    set(menuFile, 615);
    set(menuFileNewEB, 616);
    set(menuFileOpenEB, 617);
    set(menuFileSaveEB, 618);
    set(menuFileExit, 619);
    set(menuEvent, 620);
    set(menuEBAdd, 621);
    set(menuEBVIEW, 623);
    set(menuView, 623);
    set(menuViewRS, 624);
    set(menuViewOA, 625);
    set(menuViewOAVTR, 626);
    set(menuViewSV, 627);
    set(menuViewSeg, 628);
    set(menuViewVTR, 629);
    set(menuViewDig, 630);
    set(menuViewRTR, 631);
    set(menuViewPROC, 632);
    set(menuSettings, 633);
    set(menuSetGen, 634);
    set(menuSetGPI, 635);
    set(menuSetNic, 636);
    set(menuSetProc, 637);
    set(menuSetRTR, 638);
    set(menuSetFil, 639);
    set(menuSetSV, 640);
    set(menuSetVTR, 641);
    set(menuSetUsers, 642);
    set(menuSB, 643);
    set(menuSBSORT, 646);
    // Sort entries 0 to 10 have the consecutive ids 647 to 657. Id 658 is already the ascending
    // entry, so entry 11 takes its text from 689, outside the run.
    for (int k = 0; k <= 10; ++k) set(menuSORTSB(k), 647 + k);
    set(menuSORTSB(11), 689);
    set(menuSBASC, 658);
    set(menuSBDESC, 659);
    set(menuSBVIEW, 660);
    set(menuUserS, 661);
    set(menuUserIn, 662);
    set(menuUserOut, 663);
    set(menuAbout, 664);
    set(menuSVPopPlay, 665);
    set(menuSVPopEdit, 666);
    set(menuSVPopMarkIn, 667);
    set(menuSVPopMarkOut, 668);
    set(menuSVPopDelete, 669);
    set(menuSVPopSC, 670);
    set(menuVTRPopPlay, 665);
    set(menuVTRPopEdit, 666);
    set(menuVTRPopGotoIn, 671);
    set(menuVTRPopGotoOut, 672);
    set(menuVTRPopMarkIn, 667);
    set(menuVTRPopMarkOut, 668);
    set(menuVTRPopDelete, 673);
}

void MDIMain::LoadToolbarTexts() {
    lblUSER(0).SetCaption(st_.Text(561));
    lblPRIV(0).SetCaption(st_.Text(562));
    // Buttons 1 to 9 use the ids 692 to 700. Button 0 keeps the fixed tip given in Layout, and
    // button 10 has a fixed one too.
    for (int i = 1; i <= 9; ++i) cmdTB(i).SetToolTipText(st_.Text(691 + i));
    cmdTB(10).SetToolTipText("KV1 / KV2 / KV3 View");
}

void MDIMain::SetSearchItemCaptions() {
    const auto& titles = st_.settings().general.UserFieldTitles;
    // The order is that of the menu items, one place lower: captions[0] goes to item 1, and the
    // user titles 1 to 4 land on items 6 to 9. The titles are read from index 1, not 0.
    const std::string captions[11] = {"ID", "Description", "Family", "Agency", "Type",
                                      titles[1], titles[2], titles[3], titles[4],
                                      "Department", "Title"};
    for (int i = 1; i <= 11; ++i) menuSBSearchItem(i).SetCaption(captions[i - 1]);
}

void MDIMain::SetSpecialLayoutCaptions() {
    const auto& names = st_.settings().general.SpecialLayoutNames;
    // Only the first four layouts have names; 5 to 16 keep the numbers given in Layout.
    for (int n = 1; n <= 4; ++n) menuUserLoadSpecial(n).SetCaption(names[static_cast<size_t>(n)]);
}

void MDIMain::UpdateSpotBaseSortMenu() {
    // Each entry is compared with the key, so the old mark goes as the new one comes and at most
    // one is set.
    menuSORTSB.ForEach([this](int i, platform::Menu& m) { m.SetChecked(i == st_.spotbase.SpotBaseSortKey); });
    menuSBASC.SetChecked(st_.spotbase.SpotBaseSortAscending);
    menuSBDESC.SetChecked(!st_.spotbase.SpotBaseSortAscending);
    if (auto* sb = st_.roles().Find<SpotBaseCommands>()) sb->ShowSpotBaseSortKey(st_.spotbase.SpotBaseSortKey);
}

// --- Menu and toolbar actions -------------------------------------------------------------------

void MDIMain::cmdTB_Click(int index) {
    ViewWindows& v = st_.views();
    // Buttons 1 to 4 go through OpenNewView, the other views through ShowView with the focus.
    // Button 9 opens the login window instead of a view, and an unknown index does nothing.
    switch (index) {
        case 0: v.ShowView(ViewKindId::QcView, true); break;
        case 1: v.OpenNewView(ViewKindId::ServerView); break;
        case 2: v.OpenNewView(ViewKindId::SegmentingView); break;
        case 3: v.OpenNewView(ViewKindId::VtrView); break;
        case 4: v.OpenNewView(ViewKindId::DigitizingView); break;
        case 5: v.ShowView(ViewKindId::RouterView, true); break;
        case 6: v.ShowView(ViewKindId::ProcPanel, true); break;
        case 7: v.ShowView(ViewKindId::SpotBaseView, true); break;
        case 8: v.ShowView(ViewKindId::EventView, true); break;
        case 9: ShowLoginWindow(); break;
        case 10: v.ShowView(ViewKindId::Kv2Panel, true); break;
        default: break;
    }
}

void MDIMain::menuSORTSB_Click(int index) {
    // Each entry names its column ("Sort by ID" .. "Sort by VIDEO FORMAT", the columns 0..11 of the
    // SpotBase's table) whatever grid position the column profile gives it: the compact profile
    // shows the columns one place to the right, where a position would sort by the column before.
    if (index >= 0 && index <= 11) st_.spotbase.SpotBaseSortKey = static_cast<int16_t>(index);
    // An index outside 0 to 11 leaves the sort key as it was; menu and grid are then refreshed
    // with the old choice.
    UpdateSpotBaseSortMenu();
    RefreshSpotBaseGrid();
}

void MDIMain::RefreshSpotBaseGrid() {
    if (auto* sb = st_.roles().Find<SpotBaseCommands>()) sb->RefreshSpotBaseGrid(true, st_.spotbase.SpotBaseDomain);
}

void MDIMain::menuSBSearchItem_Click(int index) {
    // Get gives null for an index the array lacks, and the click is then dropped.
    platform::Menu* m = menuSBSearchItem.Get(index);
    if (!m) return;
    m->SetChecked(!m->Checked());
    // The last search text is applied again at once, so the list follows the changed options
    // without the operator typing anew.
    if (auto* sb = st_.roles().Find<SpotBaseCommands>()) sb->ApplySpotBaseSearch(st_.spotbase.SpotBaseSearchText);
}

void MDIMain::menuFileExit_Click() {
    // The station's files close with the main window, once the exit is confirmed: a No to the
    // exit question leaves the automation's running protocol traces open and written.
    Unload(platform::UnloadMode::Code);
}

// --- Users --------------------------------------------------------------------------------------

void MDIMain::UserLoggedIn(int16_t slot) {
    UserTable& users = st_.users();
    // Must come before LoadLayout: the restore ticks read the layout entries of whoever is the
    // current user at that time.
    users.SetCurrentUserIndex(slot);
    lblUSER(1).SetCaption(users.User(slot).Name);
    // The operator's views open now: the splash must not stand over them.
    if (frmStart* splash = st_.splash()) splash->StepAside();
    LoadLayout(0);
    const PrivilegeLevel level = users.User(slot).Privilege;
    if (level >= kOperator && level <= kAdministrator) {
        // The level names lie in the string table at 555 plus the level. The range test above
        // keeps other levels from picking a foreign text, such as 561, the caption of lblUSER(0).
        lblPRIV(1).SetCaption(st_.Text(555 + level));
        menuSettings.SetVisible(level == kAdministrator);
    } else {
        // A level the user editor never gives: no rights, and no Settings menu left over from
        // the user before.
        lblPRIV(1).SetCaption("");
        menuSettings.SetVisible(false);
    }
}

void MDIMain::LogOff() {
    // Slot 0 means that nobody is logged on; UsersChanged relies on it.
    st_.users().SetCurrentUserIndex(0);
    menuSettings.SetVisible(false);
    lblUSER(1).SetCaption("");
    lblPRIV(1).SetCaption("");
}

void MDIMain::UsersChanged() {
    UserTable& users = st_.users();
    const int16_t slot = users.CurrentUserIndex();
    // With nobody logged on the labels stay empty, as LogOff left them.
    if (slot == 0) return;
    const PrivilegeLevel level = users.CurrentPrivilege();
    // The menu is only taken away here, never shown: a user raised to Administrator gets it in
    // UserLoggedIn, at the next login.
    if (level != kAdministrator) menuSettings.SetVisible(false);
    lblUSER(1).SetCaption(users.User(slot).Name);
    lblPRIV(1).SetCaption(level >= kOperator && level <= kAdministrator ? st_.Text(555 + level) : "");
}

// --- Layouts --------------------------------------------------------------------------------------

void MDIMain::LoadLayout(int16_t special_layout_number) {
    // The number is set before the timer starts, since the ticks read their entries from the
    // layout it selects. The method returns before any view has been restored.
    st_.layouts().SetSpecialLayoutNumber(special_layout_number);
    timeLogin.SetEnabled(true);
}

void MDIMain::menuUserLoadSpecial_Click(int index) {
    // Index 0 is refused because layout 0 is the user's own, which menuUserLoad loads.
    if (index < 1 || index > kBlankLayout) return;
    LoadLayout(static_cast<int16_t>(index));
}

// The layout is written first and said saved only once it is: a layout that could not be written
// is told instead.
void MDIMain::menuUserSave_Click() {
    // SaveScreenLayout takes no number, so the target is chosen first. Otherwise the last choice
    // would still stand, for example 3 after loading special layout 3.
    st_.layouts().SetSpecialLayoutNumber(0);
    if (!st_.SaveScreenLayout()) return;
    st_.services().MsgBox("Your screen layout has been saved.", platform::MsgButtons::OK,
                          platform::MsgIcon::Information, "Screen Saved");
}

void MDIMain::menuSetSpecial_Click(int index) {
    if (index < 1 || index > kSpecialLayoutCount) return;
    st_.layouts().SetSpecialLayoutNumber(static_cast<int16_t>(index));
    if (!st_.SaveScreenLayout()) return;
    st_.services().MsgBox("Special screen layout " + std::to_string(index) + " has been saved.",
                          platform::MsgButtons::OK, platform::MsgIcon::Information, "Screen Saved");
}

// Does one step of the restore per tick, so the loop can serve other events between two views. The
// count goes up before the look-up, so steps start at 1; with 51 steps, tick 52 finds no view,
// sets the count back to 0 and stops the timer.
void MDIMain::timeLogin_Timer() {
    ++LayoutRestoreStep;
    const LayoutView* view = st_.view_registry().RestoreStep(LayoutRestoreStep);
    if (!view) {
        LayoutRestoreStep = 0;
        timeLogin.SetEnabled(false);
        return;
    }
    const int16_t user = st_.privileges().CurrentUserIndex();
    const ScreenLayoutEntry entry = st_.layouts().ReadEntry(user, *view);
    // A view the step closes may ask the operator first (a list not saved), in a box under which
    // the station's timers run on: the next view waits for the answer, or it would be closed
    // behind the box and its question stacked over this one.
    timeLogin.SetEnabled(false);
    st_.view_registry().Restore(*view, entry);
    // The count can be 0 here: if LoadLayout ran while a question was open, it started the timer
    // again and the ticks may have finished the restore. Starting the timer then would run the
    // whole restore once more.
    if (LayoutRestoreStep != 0) timeLogin.SetEnabled(true);
}

// --- Timers ---------------------------------------------------------------------------------------

void MDIMain::timeStartup_Timer() {
    // Stopped before anything else, so that the start-up work is done once and not every three
    // seconds.
    timeStartup.SetEnabled(false);
    // With a network problem the splash, the login window and the periodic requests are all left
    // out, and nothing is deferred for later.
    if (st_.run.NetworkProblem) return;
    if (st_.run.ProgramClosing) {
        // The shut-down questions are open: the link's work starts once they are answered No.
        startup_deferred_ = true;
        return;
    }
    ContinueStartup();
}

void MDIMain::ContinueStartup() {
    // Cleared before the windows open, so a close cancelled from then on does not run the start-up
    // a second time.
    startup_deferred_ = false;
    st_.ShowSplash();
    ShowLoginWindow();
    st_.link().StartPeriodicRequests();
}

void MDIMain::timeTime_Timer() {
    // The clock is read once for both labels, so time and date belong to the same moment even at
    // midnight. At four ticks a second the label trails the clock by about a quarter of a second
    // at most.
    const platform::LocalDateTime now = st_.loop().clock().LocalNow();
    lblTime.SetCaption(ClockText(now));
    lblDate.SetCaption(ShortDateText(now));
}

void MDIMain::LowTimeWarning(bool active) {
    if (active) {
        // The label is not shown here but by the first tick, a second later. Switching off hides
        // it at once.
        timeLowTime.SetEnabled(true);
    } else {
        lblLowTime.SetVisible(false);
        timeLowTime.SetEnabled(false);
    }
}

void MDIMain::timeLowTime_Timer() {
    lblLowTime.SetVisible(true);
    // The label stays visible and its words alternate. It is created with "Low Time", so the first
    // tick of the first warning shows "Warning" and the second "Low Time"; a later warning goes on
    // from the word last shown.
    lblLowTime.SetCaption(lblLowTime.Caption() == "Low Time" ? "Warning" : "Low Time");
}

// The tick does nothing but end the window, so the timer being enabled is the sign that the window
// is still open.
void MDIMain::timeDBounce_Timer() { timeDBounce.SetEnabled(false); }

// --- Start-up and shut-down -------------------------------------------------------------------------

void MDIMain::MDIForm_Load() { RunStartup(st_); }

void MDIMain::MDIForm_QueryUnload(int& cancel) {
    platform::Services& services = st_.services();
    const std::string title = st_.Text(206);
    // Set before the first question, because timers run on under a message box: timeStartup_Timer
    // sees the flag and defers its work instead of opening the splash and login windows over the
    // questions.
    st_.run.ProgramClosing = true;
    // Answering No here only skips the saving; the exit question follows in either case.
    if (st_.eventbase.EventBaseModified) {
        if (services.MsgBox(st_.Text(473), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                            title, 1) == platform::MsgAnswer::Yes) {
            if (auto* eb = st_.roles().Find<EventBaseCommands>()) eb->FileSaveAs();
        }
    }
    // Any answer but Yes keeps the station running: cancel refuses the unload, and CloseCancelled
    // takes ProgramClosing back. After a Yes the flag stays set for the rest of the close.
    if (services.MsgBox(st_.Text(393), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                        title, 2) != platform::MsgAnswer::Yes) {
        cancel = 1;
        CloseCancelled();
        return;
    }
    st_.WriteLog("Program Closing");
    if (services.MsgBox(st_.Text(763), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                        title, 2) == platform::MsgAnswer::Yes) {
        // Selects the user's own layout, so that a special layout loaded earlier is not the target
        // of this save.
        st_.layouts().SetSpecialLayoutNumber(0);
        st_.SaveScreenLayout();
    }
}

void MDIMain::CloseCancelled() {
    // The flag falls before the deferred start-up runs, as that is normal work of a station that
    // stays open. A second call does no harm, since ContinueStartup has cleared startup_deferred_
    // by then.
    st_.run.ProgramClosing = false;
    // A start-up continuation that fell due while the questions were open runs now: the
    // station keeps running and needs its watchdogs, periodic requests and clip paging.
    if (startup_deferred_) ContinueStartup();
}

}  // namespace qvx
