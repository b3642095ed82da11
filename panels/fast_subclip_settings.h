// frmSetFastSubClip, "Fast SubClip Tool Settings": the channel panels' fast sub-clip tool. For each
// button Sub A..H the time its mark in lies before the channel's position and the time its mark
// out lies after it, the two Alt + Goto offsets, and the four text files whose lines fill the
// panels' user-field drop-downs. "Apply And Save" stores them, writes QVX.INI and reads the four
// user-field lists again; the Sub buttons and Alt + Goto of open panels use the new offsets at
// once, their tool tips and drop-downs change in panels opened afterwards.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/dialog_parts.h"
#include "panels/panel_link.h"

namespace qvx {

class Station;

class frmSetFastSubClip : public platform::Form {
public:
    frmSetFastSubClip(Station& station, const PanelLink& server);

    platform::Frame Frame1{*this, "Frame1", "Sub A-H Mark In / Mark Out Settings"};
    platform::ControlArray<platform::Label> lblHead{Frame1, "lblHead", 1, 3};   // Button, -SOM, +EOM
    platform::ControlArray<platform::Label> lblSub{Frame1, "lblSub", 1, 8};
    platform::ControlArray<platform::TextBox> txtSOM{Frame1, "txtSOM", 1, 8};
    platform::ControlArray<platform::TextBox> txtEOM{Frame1, "txtEOM", 1, 8};
    platform::Frame Frame2{*this, "Frame2", "Alt Goto In / Out Settings"};
    platform::Label lblAltIn{Frame2, "lblAltIn"};
    platform::TextBox txtAltIn{Frame2, "txtAltIn"};
    platform::Label lblAltOut{Frame2, "lblAltOut"};
    platform::TextBox txtAltOut{Frame2, "txtAltOut"};
    platform::Frame Frame3{*this, "Frame3", "User Field Text Files For Drop Downs"};
    platform::ControlArray<platform::Label> lblUDF{Frame3, "lblUDF", 1, 4};
    platform::ControlArray<platform::Label> lblUDFFile{Frame3, "lblUDFFile", 1, 4};
    platform::ControlArray<platform::CommandButton> cmdUDFFile{Frame3, "cmdUDFFile", 1, 4};
    platform::CommandButton cmdOK{*this, "cmdOK", "Apply And Save"};
    platform::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

    void cmdUDFFile_Click(int file);
    void cmdOK_Click();

private:
    void Build();
    void Form_Load();

    Station& st_;
    const PanelLink& server_;
    // The station's time-code box rules for the 18 boxes: 1..8 txtSOM, 9..16 txtEOM, 17 txtAltIn,
    // 18 txtAltOut.
    std::array<std::unique_ptr<TimecodeField>, 19> fields_;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
};

}  // namespace qvx
