// The user editor frmSetUsers ("User Management"): an Administrator sets the names, passwords and
// levels of the 12 users and saves them to USER.INI. The editor works on its own copy of the user
// table; the station's table changes only on "Apply And Save".
//
// Passwords are stored as hashes, so the editor cannot show one: the password box starts empty
// for every user, and a user's password changes only when something is typed into the box.
#pragma once

#include <array>

#include "core/users.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

class frmSetUsers : public platform::Form {
public:
    explicit frmSetUsers(Station& station);

    // Opens the editor when an Administrator is logged in (the privilege check's refusal
    // otherwise). Returns whether it opened.
    bool Open();

    platform::Frame Frame1{*this, "Frame1"};
    platform::Label lbl1{Frame1, "lbl1"};
    platform::ComboBox cmbNum{Frame1, "cmbNum", platform::ComboStyle::DropdownList};
    platform::Label lbl2{Frame1, "lbl2"};
    platform::TextBox txtName{Frame1, "txtName"};
    platform::Label lbl3{Frame1, "lbl3"};
    platform::TextBox txtPW{Frame1, "txtPW"};
    platform::Label lbl4{Frame1, "lbl4"};
    platform::ComboBox cmbPriv{Frame1, "cmbPriv", platform::ComboStyle::DropdownList};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    // The working copy, users 1..12 (element 0 unused).
    const UserRecord& Working(int n) const;

    void cmdOK_Click();

private:
    void Form_Load();
    void cmbNum_Click();
    int Shown() const;   // the user shown, 1..12 (0 before the first is chosen)

    Station& st_;
    std::array<UserRecord, kUserCount + 1> work_;
    bool showing_ = false;   // the boxes are being filled: their change events store nothing
};

}  // namespace qvx
