// frmSetKV2 ("KV1 / KV2 / KV3 Settings"): the settings of the 16 converters, one tab each: label,
// station-side key lock, model, network card, address, port, DCN address, unity preset and the
// router inputs and outputs wired to the unit. The network card and the port are kept for the
// settings file only: the link reaches every unit on ports 4750 and 4751 from no chosen card.
//
// "Apply And Save" refuses while any unit is set to "KV 1" (the station cannot drive that model
// yet); otherwise it writes every tab to QVX.INI and only then puts them in force and closes (a file
// that cannot be written is told, the station keeps its settings and the dialog its edits). Cancel, or
// activating another window, closes without copying. The command link and the display stream
// read the stored values the next time they use them.
#pragma once

#include <array>

#include "core/station_limits.h"
#include "devices/parts/device_settings_parts.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
struct Settings;

class frmSetKV2 : public platform::Form {
public:
    frmSetKV2(Station& station, Settings& settings);

    platform::TabStrip tab1{*this, "tab1", kKv2UnitCount};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};

    platform::ControlArray<platform::Frame> frame1{*this, "frame1", 1, kKv2UnitCount};
    platform::ControlArray<platform::Frame> frame2{*this, "frame2", 1, kKv2UnitCount};
    platform::ControlArray<platform::Frame> frame3{*this, "frame3", 1, kKv2UnitCount};
    platform::ControlArray<platform::Frame> frame4{*this, "frame4", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblLABEL{*this, "lblLABEL", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtLBL{*this, "txtLBL", 1, kKv2UnitCount};
    platform::ControlArray<platform::CheckBox> chkKL{*this, "chkKL", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblTYPE{*this, "lblTYPE", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbType{*this, "cmbType", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblNIC{*this, "lblNIC", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbNIC{*this, "cmbNIC", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblIP{*this, "lblIP", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblPT{*this, "lblPT", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblDCN{*this, "lblDCN", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtDCN{*this, "txtDCN", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblPRESET{*this, "lblPRESET", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbPreset{*this, "cmbPreset", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblSDISRC{*this, "lblSDISRC", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblSDIDES{*this, "lblSDIDES", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblCMPSRC{*this, "lblCMPSRC", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblCMPDES{*this, "lblCMPDES", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbSDIINRTR{*this, "cmbSDIINRTR", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtSDIIN{*this, "txtSDIIN", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtLBSDIIN{*this, "txtLBSDIIN", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbSDIOUTRTR{*this, "cmbSDIOUTRTR", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtSDIOUT{*this, "txtSDIOUT", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtLBSDIOUT{*this, "txtLBSDIOUT", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbCMPINRTR{*this, "cmbCMPINRTR", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtCMPIN{*this, "txtCMPIN", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtLBCMPIN{*this, "txtLBCMPIN", 1, kKv2UnitCount};
    platform::ControlArray<platform::ComboBox> cmbCMPOUTRTR{*this, "cmbCMPOUTRTR", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtCMPOUT{*this, "txtCMPOUT", 1, kKv2UnitCount};
    platform::ControlArray<platform::TextBox> txtLBCMPOUT{*this, "txtLBCMPOUT", 1, kKv2UnitCount};
    platform::ControlArray<platform::Label> lblRTR{*this, "lblRTR", 1, 4 * kKv2UnitCount};
    platform::ControlArray<platform::Label> lblLBL{*this, "lblLBL", 1, 4 * kKv2UnitCount};
    platform::ControlArray<platform::Label> lblIN{*this, "lblIN", 1, 2 * kKv2UnitCount};
    platform::ControlArray<platform::Label> lblOUT{*this, "lblOUT", 1, 2 * kKv2UnitCount};

    void cmdOK_Click();
    void cmdCANCEL_Click();

private:
    void Form_Load();
    // The four route rows of unit n's tab.
    std::array<RouteRow, 4> Routes(int n);

    Station& st_;
    Settings& settings_;   // changed and saved here
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
};

}  // namespace qvx
