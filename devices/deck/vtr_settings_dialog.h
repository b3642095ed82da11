// frmSetVTR ("VTR Settings"): the settings of the 16 tape decks, one tab each: label, key lock,
// the network card, device-server address and port and the deck's number there, the pre-roll,
// and where the deck sits on the routers (the input that carries its output, the output that
// feeds its input).
//
// "Apply And Save" writes every tab to QVX.INI and only then puts them in force, tells the open
// VTR panels to show the new labels and key locks, and closes; a file that cannot be written is
// told, the station keeps its settings and the dialog its edits. The device link reads the addresses, cards and
// numbers at its next send, the active device the routes at its next selection. Cancel, or
// activating another window, closes without copying.
#pragma once

#include <array>
#include <memory>

#include "core/station_limits.h"
#include "devices/parts/device_settings_fields.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
class DeviceWindowSite;
struct Settings;

class frmSetVTR : public platform::Form {
public:
    frmSetVTR(Station& station, DeviceWindowSite& devices);
    ~frmSetVTR() override;

    platform::TabStrip tab1{*this, "tab1", kVtrCount};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    platform::ControlArray<platform::Frame> frame1{*this, "frame1", 1, kVtrCount};
    platform::ControlArray<platform::Frame> frame2{*this, "frame2", 1, kVtrCount};
    platform::ControlArray<platform::Frame> frame3{*this, "frame3", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl1{*this, "lbl1", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl2{*this, "lbl2", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl3{*this, "lbl3", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl4{*this, "lbl4", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl5{*this, "lbl5", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl6{*this, "lbl6", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl7{*this, "lbl7", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl8{*this, "lbl8", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl9{*this, "lbl9", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl10{*this, "lbl10", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl11{*this, "lbl11", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl12{*this, "lbl12", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl13{*this, "lbl13", 1, kVtrCount};
    platform::ControlArray<platform::Label> lbl14{*this, "lbl14", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtLB{*this, "txtLB", 1, kVtrCount};
    platform::ControlArray<platform::CheckBox> chkKL{*this, "chkKL", 1, kVtrCount};
    platform::ControlArray<platform::ComboBox> cmbNIC{*this, "cmbNIC", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, kVtrCount};
    platform::ControlArray<platform::ComboBox> cmbNUM{*this, "cmbNUM", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtTC{*this, "txtTC", 1, kVtrCount};
    platform::ControlArray<platform::ComboBox> cmbSRC{*this, "cmbSRC", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtIN{*this, "txtIN", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtSRCLB{*this, "txtSRCLB", 1, kVtrCount};
    platform::ControlArray<platform::ComboBox> cmbDES{*this, "cmbDES", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtOUT{*this, "txtOUT", 1, kVtrCount};
    platform::ControlArray<platform::TextBox> txtDESLB{*this, "txtDESLB", 1, kVtrCount};

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();

    Station& st_;
    Settings& settings_;   // the device link's, changed and saved here
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    // The pre-roll boxes' accepted texts, one per deck.
    std::array<std::unique_ptr<TimecodeBox>, kVtrCount + 1> pre_roll_;
};

}  // namespace qvx
