/*
 * Takes a name and password, has FindLogin turn them into a user slot, and hands the slot to the
 * main window, which carries out the login. Slot 0 means no match: the window stays open and shows
 * an error for three seconds. The same window offers the log-out to a user who is logged in.
 * Form_Load renews texts, buttons and input boxes at each load, so nothing carries over from an
 * earlier opening.
 */
#include "station/login_window.h"

#include "core/text_utils.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "platform/services.h"
#include "station/main_window.h"
#include "station/splash_window.h"
#include "station/station.h"

namespace qvx {

frmLogin::frmLogin(Station& station)
    : platform::Form(station.desktop(), "frmLogin"), timeError(station.loop(), 3000, false), st_(station) {
    SetCaption("");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetControlBox(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 5400, 3960);

    Picture1.Move(0, 0, 5400, 900);
    Picture1.SetBorderStyle(0);
    Picture1.SetBackColor(platform::kWhite);
    imgZVK.SetPicture(platform::kPicStationLogo);
    imgZVK.SetStretch(true);
    imgZVK.Move(120, 60, 780, 780);
    imgMOVRIN.SetPicture(platform::kPicMakerLogo);
    imgMOVRIN.SetStretch(true);
    imgMOVRIN.Move(3360, 120, 1800, 660);

    lbl1.Move(360, 1140, 1440, 255);
    txtName.Move(1920, 1080, 3000, 315);
    txtName.SetMaxLength(25);
    lbl2.Move(360, 1620, 1440, 255);
    txtPass.Move(1920, 1560, 3000, 315);
    txtPass.SetMaxLength(12);
    txtPass.SetPasswordChar("*");
    lblERROR.Move(360, 2040, 4560, 735);
    lblERROR.SetCaption(kLoginFailedText);
    lblERROR.SetForeColor(platform::kRed);
    lblERROR.SetVisible(false);
    cmdOK.Move(360, 2880, 1215, 375);
    cmdCancel.Move(1800, 2880, 1215, 375);
    cmdCancel.SetCancel(true);
    cmdLOGOUT.Move(3600, 2880, 1215, 375);
    cmdLOGOUT.SetVisible(false);

    OnLoad = [this] { Form_Load(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
    cmdLOGOUT.OnClick = [this] { cmdLOGOUT_Click(); };
    // Enter logs in from either box. Every other character reaches the box: names and
    // passwords may hold "-" like any other character.
    auto enter = [this](int& key) {
        if (key == 13) {
            // Clearing the key keeps the Enter itself from reaching the text box.
            key = 0;
            cmdOK_Click();
        }
    };
    txtName.OnKeyPress = enter;
    txtPass.OnKeyPress = enter;
    // Switches itself off, so it runs once for each failed login instead of every three seconds.
    timeError.OnTimer = [this] {
        lblERROR.SetVisible(false);
        timeError.SetEnabled(false);
    };
    // With no caption and no control box, the window is moved by its header picture and the two
    // logos.
    auto drag = [this](int button, int, int, int) { DragWindow(button); };
    Picture1.OnMouseDown = drag;
    imgZVK.OnMouseDown = drag;
    imgMOVRIN.OnMouseDown = drag;
}

// The timer's handler uses this window's controls, so it must not fire once they are going.
frmLogin::~frmLogin() { timeError.SetEnabled(false); }

void frmLogin::Open() {
    // Opened with the splash, the window stands below it; otherwise in the middle of the screen.
    if (const frmStart* splash = st_.splash(); splash && splash->Visible() && !Visible()) {
        // The place is worked out from the sizes of both windows. One that is already visible is
        // not moved, so it stays where the operator dragged it.
        const StartupPlaces at = StartupWindowPlaces(st_.desktop(), splash->Width(), splash->Height(), Width(), Height());
        SetStartPosition(platform::StartPosition::Manual);
        Move(at.login_left, at.login_top);
    } else if (!Visible()) {
        // Needed because an earlier opening beside the splash may have left the start position on
        // Manual.
        SetStartPosition(platform::StartPosition::CenterScreen);
    }
    Show();
    Activate();
    // Comes after Show, as a control can take the focus only once its window is visible.
    txtName.SetFocus();
}

void frmLogin::Form_Load() {
    lbl1.SetCaption(st_.Text(180));
    lbl2.SetCaption(st_.Text(181));
    cmdOK.SetCaption(st_.Text(182));
    cmdCancel.SetCaption(st_.Text(117));
    cmdLOGOUT.SetCaption(st_.Text(560));
    // Decided at load only; an index of 0 or less means that nobody is logged in and hides the
    // button.
    cmdLOGOUT.SetVisible(st_.privileges().CurrentUserIndex() > 0);
    lblERROR.SetVisible(false);
    // A window opened again starts empty, as a freshly loaded one: no typed password lingers.
    txtName.SetText("");
    txtPass.SetText("");
}

void frmLogin::DragWindow(int button) {
    if (button == platform::kLeftButton) BeginWindowDrag();
}

void frmLogin::cmdOK_Click() {
    const int16_t slot = st_.users().FindLogin(txtName.Text(), txtPass.Text());
    if (slot == 0) {
        st_.services().Beep();
        lblERROR.SetVisible(true);
        // Off and on again restarts the three seconds: after failures at 0 s and 2 s the message
        // goes at 5 s, not at 3 s.
        timeError.SetEnabled(false);
        timeError.SetEnabled(true);
        return;
    }
    st_.main_window().UserLoggedIn(slot);
    Unload();
}

void frmLogin::cmdLOGOUT_Click() {
    // The answer decides only whether special layout 0 is set and saved; the log-off follows
    // either way. The number is set before the save so that the save includes it, and both come
    // before LogOff, while the user is still logged in.
    if (st_.services().MsgBox(st_.Text(763), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                              st_.Text(206), 2) == platform::MsgAnswer::Yes) {
        st_.layouts().SetSpecialLayoutNumber(0);
        st_.SaveScreenLayout();
    }
    st_.main_window().LogOff();
    Unload();
}

}  // namespace qvx
