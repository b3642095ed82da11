// frmSetProc ("TBX 410/510 Settings"): the settings of the 16 processing amplifiers, one tab each
// (label, station-side key lock, network card, address, port, DCN address, and the router inputs
// and outputs wired to the unit), and per unit Store As Default, which reads the unit's current
// 17 settings into its stored defaults (what the automation sends when an event asks for them).
//
// "Apply And Save" writes every tab to QVX.INI and only then puts them in force (a file that
// cannot be written is told, the station keeps its settings and the dialog its edits). Cancel, or activating
// another window, closes the dialog without copying, and puts back the stored defaults a Store As
// Default changed meanwhile: nothing the dialog did outlives a Cancel.
#pragma once

#include <array>

#include "core/station_limits.h"
#include "devices/parts/device_settings_parts.h"
#include "devices/procamp/procamp_download.h"
#include "devices/procamp/procamp_protocol.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
class ProcAmps;
struct Settings;

class frmSetProc : public platform::Form {
public:
    frmSetProc(Station& station, ProcAmps& procs);
    ~frmSetProc() override;

    platform::TabStrip tab1{*this, "tab1", kProcUnitCount};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};

    platform::ControlArray<platform::Frame> frame1{*this, "frame1", 1, kProcUnitCount};
    platform::ControlArray<platform::Frame> frame2{*this, "frame2", 1, kProcUnitCount};
    platform::ControlArray<platform::Frame> frame3{*this, "frame3", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblLABEL{*this, "lblLABEL", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtLBL{*this, "txtLBL", 1, kProcUnitCount};
    platform::ControlArray<platform::CheckBox> chkKL{*this, "chkKL", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblNIC{*this, "lblNIC", 1, kProcUnitCount};
    platform::ControlArray<platform::ComboBox> cmbNIC{*this, "cmbNIC", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblIP{*this, "lblIP", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblPT{*this, "lblPT", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblDCN{*this, "lblDCN", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtDCN{*this, "txtDCN", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblSDISRC{*this, "lblSDISRC", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblSDIDES{*this, "lblSDIDES", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblCMPSRC{*this, "lblCMPSRC", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblCMPDES{*this, "lblCMPDES", 1, kProcUnitCount};
    platform::ControlArray<platform::ComboBox> cmbSDIINRTR{*this, "cmbSDIINRTR", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtSDIIN{*this, "txtSDIIN", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtLBSDIIN{*this, "txtLBSDIIN", 1, kProcUnitCount};
    platform::ControlArray<platform::ComboBox> cmbSDIOUTRTR{*this, "cmbSDIOUTRTR", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtSDIOUT{*this, "txtSDIOUT", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtLBSDIOUT{*this, "txtLBSDIOUT", 1, kProcUnitCount};
    platform::ControlArray<platform::ComboBox> cmbCMPINRTR{*this, "cmbCMPINRTR", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtCMPIN{*this, "txtCMPIN", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtLBCMPIN{*this, "txtLBCMPIN", 1, kProcUnitCount};
    platform::ControlArray<platform::ComboBox> cmbCMPOUTRTR{*this, "cmbCMPOUTRTR", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtCMPOUT{*this, "txtCMPOUT", 1, kProcUnitCount};
    platform::ControlArray<platform::TextBox> txtLBCMPOUT{*this, "txtLBCMPOUT", 1, kProcUnitCount};
    platform::ControlArray<platform::Label> lblRTR{*this, "lblRTR", 1, 4 * kProcUnitCount};
    platform::ControlArray<platform::Label> lblLBL{*this, "lblLBL", 1, 4 * kProcUnitCount};
    platform::ControlArray<platform::Label> lblIN{*this, "lblIN", 1, 2 * kProcUnitCount};
    platform::ControlArray<platform::Label> lblOUT{*this, "lblOUT", 1, 2 * kProcUnitCount};
    platform::ControlArray<platform::CommandButton> cmdUNITY{*this, "cmdUNITY", 1, kProcUnitCount};
    platform::ControlArray<platform::ProgressBar> prgUNITY{*this, "prgUNITY", 1, kProcUnitCount};

    void cmdOK_Click();
    void cmdCANCEL_Click();
    void cmdUNITY_Click(int unit);
    ProcDownload& download() { return download_; }
    int ProcStoreUnit() const { return download_.Unit(); }

private:
    void Form_Load();
    // The four route rows of unit n's tab.
    std::array<RouteRow, 4> Routes(int n);
    void Form_Unload();
    void RestoreDefaults();

    Station& st_;
    Settings& settings_;   // the processing amplifiers', changed and saved here
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    ProcDownload download_;
    std::array<ProcSettingValues, kProcUnitCount + 1> defaults_before_{};
    bool keep_defaults_ = false;
};

}  // namespace qvx
