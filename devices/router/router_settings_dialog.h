// frmSetRTR ("Router Settings"): the settings of the 8 routers, one tab each (label, key lock, the
// network card, device-server address and port and the router's number there), and a Monitor tab
// with the test-centre monitor's destination (the automatic switching of the active device's
// source to it) and the QC server's router destination.
//
// "Apply And Save" writes every tab to QVX.INI and only then puts them in force and closes; a
// file that cannot be written is told, the station keeps its settings and the dialog its edits.
// The device link reads the addresses, cards and numbers at its next send, the active device the
// test-centre values at its next selection, and the router windows the labels when they next
// open. Cancel, or activating another window, closes without copying.
#pragma once

#include "core/station_limits.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
struct Settings;

class frmSetRTR : public platform::Form {
public:
    frmSetRTR(Station& station, Settings& settings);

    // Tabs 1..8 the routers, the ninth the monitor and QC destinations.
    static constexpr int kMonitorTab = kRouterCount;

    platform::TabStrip tab1{*this, "tab1", kRouterCount + 1};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    platform::ControlArray<platform::Frame> frame1{*this, "frame1", 1, kRouterCount};
    platform::ControlArray<platform::Frame> frame2{*this, "frame2", 1, kRouterCount};
    platform::ControlArray<platform::Label> lbl1{*this, "lbl1", 1, kRouterCount};
    platform::ControlArray<platform::Label> lbl2{*this, "lbl2", 1, kRouterCount};
    platform::ControlArray<platform::Label> lbl3{*this, "lbl3", 1, kRouterCount};
    platform::ControlArray<platform::Label> lbl4{*this, "lbl4", 1, kRouterCount};
    platform::ControlArray<platform::Label> lbl5{*this, "lbl5", 1, kRouterCount};
    platform::ControlArray<platform::TextBox> txtLB{*this, "txtLB", 1, kRouterCount};
    platform::ControlArray<platform::CheckBox> chkKL{*this, "chkKL", 1, kRouterCount};
    platform::ControlArray<platform::ComboBox> cmbNIC{*this, "cmbNIC", 1, kRouterCount};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, kRouterCount};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, kRouterCount};
    platform::ControlArray<platform::ComboBox> cmbNUM{*this, "cmbNUM", 1, kRouterCount};

    // The test-centre monitor.
    platform::Frame frameMON{*this, "frameMON"};
    platform::CheckBox chkMONEN{*this, "chkMONEN"};
    platform::Label lblRouter{*this, "lblRouter"};
    platform::ComboBox cmbDES{*this, "cmbDES", platform::ComboStyle::DropdownList};
    platform::Label lblOUTPUT{*this, "lblOUTPUT"};
    platform::TextBox txtOUT{*this, "txtOUT", "0"};
    platform::Label lblLABEL{*this, "lblLABEL"};
    platform::TextBox txtDESLB{*this, "txtDESLB"};

    // The QC server's destination.
    platform::Frame frameQC{*this, "frameQC", "QC Server Destination"};
    platform::CheckBox chkQCMONEN{*this, "chkQCMONEN", "Enable Test Center Switching"};
    platform::Label lblQCRouter{*this, "lblQCRouter", "Router"};
    platform::ComboBox cmbQCDes{*this, "cmbQCDes", platform::ComboStyle::DropdownList};
    platform::Label lblQCOutput{*this, "lblQCOutput", "Output #"};
    platform::TextBox txtQCOut{*this, "txtQCOut", "0"};
    platform::Label lblQCLabel{*this, "lblQCLabel", "Label"};
    platform::TextBox txtQCDesLB{*this, "txtQCDesLB"};

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();

    Station& st_;
    Settings& settings_;   // changed and saved here
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
};

}  // namespace qvx
