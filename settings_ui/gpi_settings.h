// frmSetGPI, "GPI Settings": the four GPI units that automation events address. Per unit its
// label, key lock, network card, address, port and device number, and the descriptions of its 36
// outputs, one tab per unit.
#pragma once

#include <array>
#include <memory>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "settings_ui/settings_dialogs.h"
#include "station/station_parts.h"

namespace qvx {

class Station;

// Holds the station and its settings by reference, so both must outlive the form. The arrays count
// from 1, like the entries of the settings they show.
class frmSetGPI : public platform::Form {
public:
    frmSetGPI(Station& station, const StationParts& parts);

    // Its tabs count from 0, so unit n is on tab n - 1.
    platform::TabStrip Tab1{*this, "Tab1", 4};
    platform::ControlArray<platform::Frame> frame1{*this, "frame1", 1, 4};
    platform::ControlArray<platform::Label> lbl1{*this, "lbl1", 1, 4};
    platform::ControlArray<platform::TextBox> txtLB{*this, "txtLB", 1, 4};
    platform::ControlArray<platform::CheckBox> chkKL{*this, "chkKL", 1, 4};
    platform::ControlArray<platform::Frame> frame2{*this, "frame2", 1, 4};
    platform::ControlArray<platform::Label> lbl2{*this, "lbl2", 1, 4};
    // Entry position + 1 is the card number that gets stored; no selection means that the stored
    // number is kept.
    platform::ControlArray<platform::ComboBox> cmbNIC{*this, "cmbNIC", 1, 4};
    platform::ControlArray<platform::Label> lbl3{*this, "lbl3", 1, 4};
    platform::ControlArray<platform::TextBox> txtIP{*this, "txtIP", 1, 4};
    platform::ControlArray<platform::Label> lbl4{*this, "lbl4", 1, 4};
    platform::ControlArray<platform::TextBox> txtPT{*this, "txtPT", 1, 4};
    platform::ControlArray<platform::Label> lbl5{*this, "lbl5", 1, 4};
    // Follows the same rule as cmbNIC, with device numbers 1 to 8.
    platform::ControlArray<platform::ComboBox> cmbNUM{*this, "cmbNUM", 1, 4};
    platform::ControlArray<platform::Frame> Frame3{*this, "Frame3", 1, 4};
    platform::ControlArray<platform::TabStrip> SSTab2{*this, "SSTab2", 1, 4};
    // One array for each unit, as an array has a single index; txtOUT(unit, output) picks the
    // right one.
    platform::ControlArray<platform::TextBox> txtOUT1{*this, "txtOUT1", 1, 36};
    platform::ControlArray<platform::TextBox> txtOUT2{*this, "txtOUT2", 1, 36};
    platform::ControlArray<platform::TextBox> txtOUT3{*this, "txtOUT3", 1, 36};
    platform::ControlArray<platform::TextBox> txtOUT4{*this, "txtOUT4", 1, 36};
    platform::ControlArray<platform::Label> lblOUT1{*this, "lblOUT1", 1, 36};
    platform::ControlArray<platform::Label> lblOUT2{*this, "lblOUT2", 1, 36};
    platform::ControlArray<platform::Label> lblOUT3{*this, "lblOUT3", 1, 36};
    platform::ControlArray<platform::Label> lblOUT4{*this, "lblOUT4", 1, 36};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL"};

    // The output description box k (1..36) of unit n (1..4).
    platform::TextBox& txtOUT(int unit, int output);

    // Returns without closing the form: a refused value leaves it open with its edits, and after a
    // save the callback closes it.
    void cmdOK_Click();

private:
    void Form_Load();
    // Gives the whole label array of a unit, which the constructor then indexes by output.
    platform::ControlArray<platform::Label>& lblOUT(int unit);

    Station& st_;
    // Read directly, but changed only through the function handed to save_.
    Settings& settings_;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    // Its Running() state keeps a second OK from starting another save.
    SettingsSaveBesideLoop save_;
};

}  // namespace qvx
