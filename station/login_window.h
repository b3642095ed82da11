// The login window frmLogin: a user logs on with name and password, and the logged-in user logs
// off (with the question whether to keep the screen layout). A failed login says only that it
// failed, for three seconds, with a beep.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

class Station;

class frmLogin : public platform::Form {
public:
    explicit frmLogin(Station& station);
    ~frmLogin() override;

    // Opens the window (or brings it forward).
    void Open();

    platform::PictureBox Picture1{*this, "Picture1"};
    platform::Image imgZVK{Picture1, "imgZVK"};
    platform::Image imgMOVRIN{Picture1, "imgMOVRIN"};
    platform::Label lbl1{*this, "lbl1"};
    platform::TextBox txtName{*this, "txtName"};
    platform::Label lbl2{*this, "lbl2"};
    platform::TextBox txtPass{*this, "txtPass"};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    platform::CommandButton cmdLOGOUT{*this, "cmdLOGOUT"};
    platform::Label lblERROR{*this, "lblERROR"};
    platform::Timer timeError;

    void cmdOK_Click();
    void cmdLOGOUT_Click();

private:
    void Form_Load();
    void DragWindow(int button);
    Station& st_;
};

inline constexpr const char* kLoginFailedText =
    "The system could not log you in.  Please make sure your user name and password are correct.  "
    "If you require assistance, please contact your local administrator.";

}  // namespace qvx
