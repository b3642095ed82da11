// The label editor's one window, frmMain: one router at a time, a source record and a destination
// record of it on two tabs, the record arrows (which repeat while held), Save with its duplicate
// check, Done with the exit questions, and About.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "forms/forms.h"
#include "label_editor/label_editor.h"
#include "platform/timer.h"

namespace tessary {

class frmMain : public platform::Form {
public:
    explicit frmMain(LabelEditor& editor);

    // The router and records shown.
    int CurrentRouter = 1;
    int CurrentSourceRecord = 1;
    int CurrentDestinationRecord = 1;
    // The record arrow last pressed: 1 source back, 2 source forward, 3 destination back,
    // 4 destination forward.
    int ArrowRepeatDirection = 0;

    void ShowSourceRecord();
    void ShowDestinationRecord();
    // The duplicate check of Save: the first conflict is reported in a message box and sets
    // DuplicateFound.
    void CheckDuplicateRouterRecords();

    // Controls, top to bottom.
    platform::Frame fraRouter{*this, "fraRouter", "Router # (1-8)"};
    platform::CommandButton cmdRTRLeft{fraRouter, "cmdRTRLeft"};
    platform::Label lblRTR{fraRouter, "lblRTR", "1"};
    platform::CommandButton cmdRTRRight{fraRouter, "cmdRTRRight"};

    platform::TabStrip tabLists{*this, "tabLists", 2};

    // Source tab (page 0).
    platform::Label lblSRCHeading{tabLists, "lblSRCHeading", "Sources (Inputs)"};
    platform::CommandButton cmdSRCLEFT{tabLists, "cmdSRCLEFT"};
    platform::Label lblSRC{tabLists, "lblSRC", "1"};
    platform::CommandButton cmdSRCRight{tabLists, "cmdSRCRight"};
    platform::Frame fraSRCDetails{tabLists, "fraSRCDetails", "Details"};
    platform::Frame fraSRCShow{fraSRCDetails, "fraSRCShow", "Visable"};
    platform::CheckBox chkSRC{fraSRCShow, "chkSRC", "Show This Source "};
    platform::Frame fraSRCNumber{fraSRCDetails, "fraSRCNumber", "Physical Router Input #"};
    platform::ComboBox cmbSRC{fraSRCNumber, "cmbSRC", platform::ComboStyle::DropdownList};
    platform::Frame fraSRCIcon{fraSRCDetails, "fraSRCIcon", "Icon"};
    platform::ImageCombo imgSRC{fraSRCIcon, "imgSRC"};
    platform::Frame fraSRCLabel{fraSRCDetails, "fraSRCLabel", "Physical Router Input Label"};
    platform::TextBox txtSRCLBL{fraSRCLabel, "txtSRCLBL"};
    platform::Frame fraSRCDescription{fraSRCDetails, "fraSRCDescription", "Source Description"};
    platform::TextBox txtSRCDESC{fraSRCDescription, "txtSRCDESC"};
    platform::Frame fraLevels{fraSRCDetails, "fraLevels", "Active Levels"};
    // The level numbers, one over each box.
    platform::ControlArray<platform::Label> lblLevel{fraLevels, "lblLevel", 1, 8};
    platform::CheckBox chkL1{fraLevels, "chkL1"};
    platform::CheckBox chkL2{fraLevels, "chkL2"};
    platform::CheckBox chkL3{fraLevels, "chkL3"};
    platform::CheckBox chkL4{fraLevels, "chkL4"};
    platform::CheckBox chkL5{fraLevels, "chkL5"};
    platform::CheckBox chkL6{fraLevels, "chkL6"};
    platform::CheckBox chkL7{fraLevels, "chkL7"};
    platform::CheckBox chkL8{fraLevels, "chkL8"};

    // Destination tab (page 1).
    platform::Label lblDESHeading{tabLists, "lblDESHeading", "Destinations (Outputs)"};
    platform::CommandButton cmdDESLeft{tabLists, "cmdDESLeft"};
    platform::Label lblDES{tabLists, "lblDES", "1"};
    platform::CommandButton cmdDESRight{tabLists, "cmdDESRight"};
    platform::Frame fraDESDetails{tabLists, "fraDESDetails", "Details"};
    platform::Frame fraDESShow{fraDESDetails, "fraDESShow", "Visable"};
    platform::CheckBox chkDES{fraDESShow, "chkDES", "Show This Destination "};
    platform::Frame fraDESNumber{fraDESDetails, "fraDESNumber", "Physical Router Output #"};
    platform::ComboBox cmbDES{fraDESNumber, "cmbDES", platform::ComboStyle::DropdownList};
    platform::Frame fraDESIcon{fraDESDetails, "fraDESIcon", "Icon"};
    platform::ImageCombo imgDES{fraDESIcon, "imgDES"};
    platform::Frame fraDESLabel{fraDESDetails, "fraDESLabel", "Physical Router Ouput Label"};
    platform::TextBox txtDESLBL{fraDESLabel, "txtDESLBL"};
    platform::Frame fraDESDescription{fraDESDetails, "fraDESDescription", "Destination Description"};
    platform::TextBox txtDESDESC{fraDESDescription, "txtDESDESC"};

    platform::ProgressBar progBAR{*this, "progBAR", 0, 10240};
    platform::CommandButton cmdSAVE{*this, "cmdSAVE", "Save"};
    platform::CommandButton cmdDone{*this, "cmdDone", "Done"};
    platform::CommandButton cmdABOUT{*this, "cmdABOUT", "About"};

    // The icons both icon lists draw from.
    platform::ImageList imglstIcons{*this, "imglstIcons"};

    // Record arrows held: timeBUT waits out the first half second, timeBUTSPIN then steps.
    platform::Timer timeBUT;
    platform::Timer timeBUTSPIN;

    // chkL1..chkL8 as a table, level 1 first.
    const std::array<platform::CheckBox*, 8>& LevelBoxes() const { return levels_; }

private:
    LabelEditor& ed;
    std::array<platform::CheckBox*, 8> levels_{&chkL1, &chkL2, &chkL3, &chkL4,
                                               &chkL5, &chkL6, &chkL7, &chkL8};
    // Set while ShowSourceRecord / ShowDestinationRecord fill the controls: the controls' own
    // events must not write back into the record nor count as an edit.
    bool showing_ = false;
    std::map<const platform::TextBox*, std::string> box_texts_;   // each text box's text after its last change

    void Layout();
    void Wire();

    void Form_Load();
    void Form_QueryUnload(int& cancel, platform::UnloadMode mode);

    void cmdRTRLeft_Click();
    void cmdRTRRight_Click();
    void RouterChanged();
    // One step of a record arrow (the click, and each repeat tick).
    void StepRecord(int direction);
    void RecordArrow_MouseDown(int direction);
    void RecordArrow_MouseUp();
    void timeBUT_Timer();
    void timeBUTSPIN_Timer();

    void cmdSAVE_Click();
    void cmdDone_Click();
    void cmdABOUT_Click();

    qvx::RouterInputRecord* SourceRecord();
    qvx::RouterOutputRecord* DestinationRecord();
    void Edited() { ed.ListsChanged = true; }
    // Change of one of the four text boxes: the pasted characters the key filter would refuse
    // are taken out again, then the trimmed text goes into the record.
    void LabelText_Change(platform::TextBox& box, std::string& field);
    // Saving from the exit question: the same duplicate check as Save, then the writing.
    bool SaveChecked();
};

}  // namespace tessary
