#include "station/user_editor.h"

#include <array>

#include "core/text_utils.h"
#include "platform/services.h"
#include "station/main_window.h"
#include "station/station.h"

namespace qvx {

frmSetUsers::frmSetUsers(Station& station) : platform::Form(station.desktop(), "frmSetUsers"), st_(station) {
    SetCaption("User Management");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 5520, 3900);

    Frame1.Move(120, 120, 5160, 2520);
    lbl1.Move(240, 360, 1560, 255);
    cmbNum.Move(1920, 300, 1200, 315);
    lbl2.Move(240, 840, 1560, 255);
    txtName.Move(1920, 780, 3000, 315);
    txtName.SetMaxLength(25);
    lbl3.Move(240, 1320, 1560, 255);
    txtPW.Move(1920, 1260, 3000, 315);
    txtPW.SetMaxLength(12);
    txtPW.SetPasswordChar("*");
    lbl4.Move(240, 1800, 1560, 255);
    cmbPriv.Move(1920, 1740, 3000, 315);
    cmdOK.Move(2280, 2880, 1455, 375);
    cmdCancel.Move(3840, 2880, 1215, 375);
    cmdCancel.SetCancel(true);

    OnLoad = [this] { Form_Load(); };
    cmbNum.OnClick = [this] { cmbNum_Click(); };
    txtName.OnChange = [this] {
        if (showing_ || Shown() == 0) return;
        work_[static_cast<size_t>(Shown())].Name = std::string(Trim(txtName.Text()));
    };
    // A typed password replaces the user's; an empty box keeps the stored one.
    txtPW.OnChange = [this] {
        if (showing_ || Shown() == 0) return;
        const std::string typed(Trim(txtPW.Text()));
        UserRecord& u = work_[static_cast<size_t>(Shown())];
        if (!typed.empty()) {
            u.SetPassword(typed);
        } else {
            const UserRecord& stored = st_.users().User(Shown());
            u.PasswordHash = stored.PasswordHash;
            u.ClearPassword = stored.ClearPassword;
        }
    };
    cmbPriv.OnClick = [this] {
        if (showing_ || Shown() == 0 || cmbPriv.ListIndex() < 0) return;
        work_[static_cast<size_t>(Shown())].Privilege = static_cast<PrivilegeLevel>(cmbPriv.ListIndex() + 1);
    };
    auto focus = [this](int, int, int, int) { Activate(); };
    txtName.OnMouseDown = focus;
    txtPW.OnMouseDown = focus;
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

bool frmSetUsers::Open() {
    // The user table decides who may do what on the station: only an Administrator logged in
    // now may change it, whichever way the editor was reached.
    if (st_.privileges().CheckPrivilege(kAdministrator) != kPrivilegeGo) return false;
    Show();
    Activate();
    return true;
}

const UserRecord& frmSetUsers::Working(int n) const {
    static const UserRecord kEmpty;
    return n >= 1 && n <= kUserCount ? work_[static_cast<size_t>(n)] : kEmpty;
}

int frmSetUsers::Shown() const {
    const int i = cmbNum.ListIndex();
    return i >= 0 && i < kUserCount ? i + 1 : 0;
}

void frmSetUsers::Form_Load() {
    SetCaption(st_.Text(549));
    Frame1.SetCaption(st_.Text(555));
    lbl1.SetCaption(st_.Text(550));
    lbl2.SetCaption(st_.Text(551));
    lbl3.SetCaption(st_.Text(552));
    lbl4.SetCaption(st_.Text(554));
    cmdOK.SetCaption(st_.Text(116));
    cmdCancel.SetCaption(st_.Text(117));
    for (int n = 1; n <= kUserCount; ++n) work_[static_cast<size_t>(n)] = st_.users().User(n);
    showing_ = true;
    cmbNum.Clear();
    for (int n = 1; n <= kUserCount; ++n) cmbNum.AddItem(std::to_string(n));
    cmbPriv.Clear();
    for (int id : {556, 557, 558}) cmbPriv.AddItem(st_.Text(id));
    showing_ = false;
    cmbNum.SetListIndex(0);
}

void frmSetUsers::cmbNum_Click() {
    const int n = Shown();
    if (n == 0) return;
    UserRecord& u = work_[static_cast<size_t>(n)];
    showing_ = true;
    txtName.SetText(std::string(Trim(u.Name)));
    txtPW.SetText("");
    showing_ = false;
    // What the box shows is what is stored back (the name trimmed).
    u.Name = std::string(Trim(u.Name));
    // A level outside 1..3 gives no rights; the editor offers it as an Operator, like an empty slot.
    if (EffectivePrivilege(u.Privilege) == kNoRights) u.Privilege = kOperator;
    showing_ = true;
    cmbPriv.SetListIndex(u.Privilege - 1);
    showing_ = false;
}

void frmSetUsers::cmdOK_Click() {
    // A logoff while the editor was open takes the right to save with it.
    if (st_.privileges().CheckPrivilege(kAdministrator) != kPrivilegeGo) return;
    UserTable& users = st_.users();
    // The table takes the edits for the save (it hashes what it holds) and gives them back when
    // USER.INI cannot be written: the window stays open with them, the users in force unchanged.
    std::array<UserRecord, kUserCount + 1> before;
    for (int n = 1; n <= kUserCount; ++n) {
        before[static_cast<size_t>(n)] = users.User(n);
        users.SetUser(n, work_[static_cast<size_t>(n)]);
    }
    const platform::IniStatus status = users.Save(st_.settings().paths.UserIniPath);
    if (!status.ok()) {
        for (int n = 1; n <= kUserCount; ++n) users.SetUser(n, std::move(before[static_cast<size_t>(n)]));
        st_.WriteLog("User Management: USER.INI could not be written (" + status.message + ")");
        st_.services().MsgBox("The users could not be saved to USER.INI (" + status.message +
                                  ").  Please check the program folder and try again.",
                              platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
        return;
    }
    st_.main_window().UsersChanged();
    Unload();
}

}  // namespace qvx
