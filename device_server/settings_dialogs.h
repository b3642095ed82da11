// The device server's three settings dialogs, opened from the main window's Settings menu without
// being modal: the 32 COM ports (frmSETCOM), the four network cards the stations reach it on
// (frmSETNIC) and the eight network devices (frmSetNetDevices). Each shows the settings as they
// stand; Save checks the input (refusals under the title "Error", the dialog stays open), stores
// it, rewrites Brindle.INI whole and ends with the restart warning. Cancel, or activating another
// window of the device server, closes without storing.
//
// A settings file that cannot be written is reported and nothing is stored: the dialog stays
// open, so the operator never believes a change was kept when it was not.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace brindle {

class DeviceServer;
struct DeviceServerSettings;

class frmSETCOM : public platform::Form {
public:
    explicit frmSETCOM(DeviceServer& server);

    // The 32 ports in four banks of eight: the bank tabs ("Com 1 - 8" ...) choose which eight
    // ports the port tabs show, so every port tab stays wide enough to read and click.
    platform::TabStrip tabBANK{*this, "tabBANK", 4};
    platform::TabStrip SSTab1{*this, "SSTab1", 8};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};
    platform::ControlArray<platform::Frame> fraCOM{*this, "fraCOM", 1, 32};
    platform::ControlArray<platform::CheckBox> chkENABLE{*this, "chkENABLE", 1, 32};
    platform::ControlArray<platform::Frame> fraPORT{*this, "fraPORT", 1, 32};
    platform::ControlArray<platform::Frame> fraEQUIP{*this, "fraEQUIP", 1, 32};
    platform::ControlArray<platform::Label> lblBR{*this, "lblBR", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbBR{*this, "cmbBR", 1, 32};
    platform::ControlArray<platform::Label> lblDATA{*this, "lblDATA", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbDATA{*this, "cmbDATA", 1, 32};
    platform::ControlArray<platform::Label> lblPARITY{*this, "lblPARITY", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbPARITY{*this, "cmbPARITY", 1, 32};
    platform::ControlArray<platform::Label> lblSB{*this, "lblSB", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbSB{*this, "cmbSB", 1, 32};
    platform::ControlArray<platform::CheckBox> chkDTR{*this, "chkDTR", 1, 32};
    platform::ControlArray<platform::CheckBox> chkRTS{*this, "chkRTS", 1, 32};
    platform::ControlArray<platform::Label> lblType{*this, "lblType", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbType{*this, "cmbType", 1, 32};
    platform::ControlArray<platform::Label> lblID{*this, "lblID", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbID{*this, "cmbID", 1, 32};
    platform::ControlArray<platform::Label> lblPro{*this, "lblPro", 1, 32};
    platform::ControlArray<platform::ComboBox> cmbPro{*this, "cmbPro", 1, 32};

    void cmdOK_Click();
    // The port whose settings are shown (1..32), and the operator's choice of one.
    int ShownPort() const { return tabBANK.Tab() * 8 + SSTab1.Tab() + 1; }
    void UserSelectPort(int n);

private:
    void Form_Load();
    void cmbType_Click(int n);
    void ShowBank();
    DeviceServer& ds_;
    int box_depth_ = 0;   // boxes of its own up: it stays open
};

class frmSETNIC : public platform::Form {
public:
    explicit frmSETNIC(DeviceServer& server);

    platform::TabStrip SSTab1{*this, "SSTab1", 4};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};
    platform::ControlArray<platform::Label> lblIP{*this, "lblIP", 1, 4};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, 4};
    platform::ControlArray<platform::Label> lblPT{*this, "lblPT", 1, 4};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, 4};

    void cmdOK_Click();

private:
    void Form_Load();
    DeviceServer& ds_;
    int box_depth_ = 0;   // boxes of its own up: it stays open
};

class frmSetNetDevices : public platform::Form {
public:
    explicit frmSetNetDevices(DeviceServer& server);

    platform::TabStrip SSTab1{*this, "SSTab1", 8};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};
    platform::ControlArray<platform::CheckBox> chkEnabled{*this, "chkEnabled", 1, 8};
    platform::ControlArray<platform::Frame> fraPORT{*this, "fraPORT", 1, 8};
    platform::ControlArray<platform::Frame> fraEQUIP{*this, "fraEQUIP", 1, 8};
    platform::ControlArray<platform::Frame> fraLOGIN{*this, "fraLOGIN", 1, 8};
    platform::ControlArray<platform::Label> lblIP{*this, "lblIP", 1, 8};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, 8};
    platform::ControlArray<platform::Label> lblPort{*this, "lblPort", 1, 8};
    platform::ControlArray<platform::TextBox> txtPort{*this, "txtPort", 1, 8};
    platform::ControlArray<platform::Label> lblTCPType{*this, "lblTCPType", 1, 8};
    platform::ControlArray<platform::ComboBox> cmbTCPType{*this, "cmbTCPType", 1, 8};
    platform::ControlArray<platform::Label> lblType{*this, "lblType", 1, 8};
    platform::ControlArray<platform::ComboBox> cmbType{*this, "cmbType", 1, 8};
    platform::ControlArray<platform::Label> lblID{*this, "lblID", 1, 8};
    platform::ControlArray<platform::ComboBox> cmbID{*this, "cmbID", 1, 8};
    platform::ControlArray<platform::Label> lblPro{*this, "lblPro", 1, 8};
    platform::ControlArray<platform::ComboBox> cmbPro{*this, "cmbPro", 1, 8};
    platform::ControlArray<platform::Label> lblUser{*this, "lblUser", 1, 8};
    platform::ControlArray<platform::TextBox> txtUser{*this, "txtUser", 1, 8};
    platform::ControlArray<platform::Label> lblPassWord{*this, "lblPassWord", 1, 8};
    platform::ControlArray<platform::TextBox> txtPassWord{*this, "txtPassWord", 1, 8};

    void cmdOK_Click();

private:
    void Form_Load();
    void cmbType_Click(int n);
    DeviceServer& ds_;
    int box_depth_ = 0;   // boxes of its own up: it stays open
};

// Writes a settings table to Brindle.INI and, only when that worked, makes it the device
// server's; then the restart warning. A failure is shown under "Error". Returns whether it saved.
bool SaveSettingsFromDialog(DeviceServer& ds, const DeviceServerSettings& edited);

}  // namespace brindle
