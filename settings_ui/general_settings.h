// frmSetGen, "General Settings": the station-wide settings of section General_Settings, on six
// tabs. Until "Apply And Save" the dialog changes nothing outside itself; "Apply And Save" copies
// every control into the settings, applies the station role, the controller port, the special
// layout names and the fonts of the open windows at once, saves QVX.INI and closes. Every other
// setting takes effect where the station next reads it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "core/settings.h"
#include "station/station_parts.h"

namespace qvx {

class Station;

// Form_Load fills the controls from the settings in force and the handlers then edit only the
// controls, so the controls themselves hold the pending values. Each container is declared ahead
// of the controls built with it, because members are constructed in declaration order.
class frmSetGen : public platform::Form {
public:
    // Only lays out and wires the controls; the values come with OnLoad. The station, settings and
    // port must outlive the dialog, since the callbacks of a save still use them after it closes.
    frmSetGen(Station& station, const StationParts& parts);

    platform::TabStrip SSTab1{*this, "SSTab1", 6};

    // --- VozavIvav Colors ---
    platform::Frame fraSBColors{SSTab1, "fraSBColors"};
    // The back colour of sample n is the pending value of SpotBaseColors[n]; Apply reads it from
    // here.
    platform::ControlArray<platform::Label> lblSBCOLOR{fraSBColors, "lblSBCOLOR", 1, 9};
    platform::ControlArray<platform::CommandButton> cmdSBCOLOR{fraSBColors, "cmdSBCOLOR", 1, 9};
    // The list position is the stored value, 0 being "Disabled". A stored value outside the list
    // selects nothing, and Apply then leaves it unchanged.
    platform::ComboBox cmbCustomColor{fraSBColors, "cmbCustomColor", platform::ComboStyle::DropdownList};
    platform::Label lblCustomEquals{fraSBColors, "lblCustomEquals", "="};
    platform::TextBox txtCustomColor{fraSBColors, "txtCustomColor"};

    // --- EventBase ---
    platform::Frame fraEject{SSTab1, "fraEject", "Stop And Eject Loaded Clip Before Event Start"};
    platform::CheckBox chkEBEject{fraEject, "chkEBEject", "Enable / Disable"};
    platform::Frame fraRedundancy{SSTab1, "fraRedundancy", "EventBase Redundancy Option"};
    platform::CheckBox chkEBRedEnable{fraRedundancy, "chkEBRedEnable", "Enable Redundancy"};
    // The index is what EventBaseMaster stores: 0 redundant, 1 master, 2 client. Only a checked
    // button writes it, so a stored value above 2 survives an Apply with none chosen.
    platform::ControlArray<platform::OptionButton> optEBRedundancy{fraRedundancy, "optEBRedundancy", 0, 2};
    platform::ControlArray<platform::Label> lblEBMaster{fraRedundancy, "lblEBMaster", 1, 2};
    // Greyed out for the master role or with redundancy off, yet Apply still saves the text.
    platform::ControlArray<platform::TextBox> txtEBMaster{fraRedundancy, "txtEBMaster", 1, 2};
    platform::Frame fraWarning{SSTab1, "fraWarning", "Next EventBase Server Channel Warning Time"};
    platform::Label lblEBYellow{fraWarning, "lblEBYellow", "Turn yellow with less than :"};
    // Position equals hours: 5 selects "05:00:00;00", and 0 the entry without an hour.
    platform::ComboBox cmbEBYellow{fraWarning, "cmbEBYellow", platform::ComboStyle::DropdownList};
    platform::Label lblEBRed{fraWarning, "lblEBRed", "Turn red with less than :"};
    platform::ComboBox cmbEBRed{fraWarning, "cmbEBRed", platform::ComboStyle::DropdownList};
    platform::Frame fraEBColors{SSTab1, "fraEBColors", "EventBase Colors"};
    platform::ControlArray<platform::Label> lblEVCOLOR{fraEBColors, "lblEVCOLOR", 1, 8};
    platform::ControlArray<platform::CommandButton> cmdEVCOLOR{fraEBColors, "cmdEVCOLOR", 1, 8};

    // --- Durations ---
    platform::Frame fraPreCue{SSTab1, "fraPreCue", "Pre-Cue Duration"};
    // A blank stored pre-cue shows as the default in use, so Apply writes that default out as
    // text.
    platform::TextBox txtPC{fraPreCue, "txtPC"};
    platform::Frame fraSplit{SSTab1, "fraSplit"};
    platform::ControlArray<platform::TextBox> txtSEGDur{fraSplit, "txtSEGDur", 1, 5};
    platform::Frame fraDurations{SSTab1, "fraDurations"};
    platform::ControlArray<platform::TextBox> txtDur{fraDurations, "txtDur", 1, 16};

    // --- Other ---
    platform::Frame fraAddKill{SSTab1, "fraAddKill", "Add ID Default Kill Days"};
    platform::TextBox txtAddKillDays{fraAddKill, "txtAddKillDays"};
    platform::Frame fraOpenEnded{SSTab1, "fraOpenEnded", "Add ID Form Open Ended"};
    platform::CheckBox chkOpenEnded{fraOpenEnded, "chkOpenEnded", "Open Ended"};
    platform::Frame fraQC{SSTab1, "fraQC", "QC View"};
    platform::CheckBox chkQCVer{fraQC, "chkQCVer", "Vertical"};
    platform::CheckBox chkQCHor{fraQC, "chkQCHor", "Horizontal"};
    platform::Label lblQCCount{fraQC, "lblQCCount", "# of Ch."};
    // Selected by text, not position. "32+" is saved as 32, and loading turns 32 back into "32+".
    platform::ComboBox cmbQCCount{fraQC, "cmbQCCount", platform::ComboStyle::DropdownList};
    platform::Label lblQCRotate{fraQC, "lblQCRotate", "Auto Rotate"};
    // Stores the position, not the seconds: "15" is the third entry, so QCRotate becomes 2.
    platform::ComboBox cmbQCRotate{fraQC, "cmbQCRotate", platform::ComboStyle::DropdownList};
    platform::Frame fraCrash{SSTab1, "fraCrash", "Crash Record Prefix / Append"};
    platform::CheckBox chkCrashOn{fraCrash, "chkCrashOn", "Prefix Channel Name "};
    platform::CheckBox chkCrashDay{fraCrash, "chkCrashDay", "Prefix Day of the Month"};
    platform::CheckBox chkCrashEject{fraCrash, "chkCrashEject", "Force Operator To Eject"};
    platform::Label lblCrashPrefix{fraCrash, "lblCrashPrefix", "Prefix"};
    platform::TextBox txtCrashPrefix{fraCrash, "txtCrashPrefix"};
    platform::Label lblCrashAppend{fraCrash, "lblCrashAppend", "Append"};
    platform::TextBox txtCrashAppend{fraCrash, "txtCrashAppend"};
    platform::Frame fraSVMax{SSTab1, "fraSVMax"};
    // There is no zero entry, so positions are one below the hours: 8 hours sits at position 7 and
    // Apply adds the 1 back.
    platform::ComboBox cmbSVMAX{fraSVMax, "cmbSVMAX", platform::ComboStyle::DropdownList};
    platform::Frame fraUDP{SSTab1, "fraUDP"};
    // Only a single-character stored code can select an entry: "3" gives position 2, while "12"
    // selects nothing and is kept.
    platform::ComboBox cmbUDP{fraUDP, "cmbUDP", platform::ComboStyle::DropdownList};
    platform::Frame fraSearch{SSTab1, "fraSearch"};
    platform::CheckBox chkSEARCH{fraSearch, "chkSEARCH", "Enable"};
    platform::ComboBox cmbSEARCH{fraSearch, "cmbSEARCH", platform::ComboStyle::DropdownList};
    platform::ComboBox cmbSearchType{fraSearch, "cmbSearchType", platform::ComboStyle::DropdownList};
    platform::Frame fraVideo{SSTab1, "fraVideo"};
    // This box alone decides the saved standard. Timecode typing follows the standard in force, so
    // a change here affects it only after a successful save.
    platform::CheckBox chkNTSC{fraVideo, "chkNTSC"};
    platform::CheckBox chkPAL{fraVideo, "chkPAL"};
    platform::Frame fraCrashDur{SSTab1, "fraCrashDur"};
    platform::TextBox txtCrashDur{fraCrashDur, "txtCrashDur"};
    platform::Frame fraKillDays{SSTab1, "fraKillDays", "EventBase Kill Days"};
    platform::TextBox txtKillDays{fraKillDays, "txtKillDays"};
    platform::Frame fraLowTime{SSTab1, "fraLowTime"};
    platform::ComboBox cmbLowTime{fraLowTime, "cmbLowTime", platform::ComboStyle::DropdownList};
    platform::Frame fraRecTerm{SSTab1, "fraRecTerm", "Server Record Termination Warning"};
    platform::CheckBox chkRecTerm{fraRecTerm, "chkRecTerm", "Enable / Disable"};
    platform::Frame fraLayoutNames{SSTab1, "fraLayoutNames", "Special Screen Layout Names"};
    platform::ControlArray<platform::Label> lblSLN{fraLayoutNames, "lblSLN", 1, 4};
    platform::ControlArray<platform::TextBox> txtSLN{fraLayoutNames, "txtSLN", 1, 4};
    platform::Frame fraUpperID{SSTab1, "fraUpperID", "Force All New ID's Upper Case"};
    platform::CheckBox chkUpperID{fraUpperID, "chkUpperID", "Enable / Disable"};
    platform::Frame fraAutoLoad{SSTab1, "fraAutoLoad", "Auto Load Last EventBase At Boot"};
    platform::CheckBox chkEBAutoLoad{fraAutoLoad, "chkEBAutoLoad", "Enable / Disable"};

    // --- Fonts ---
    platform::ControlArray<platform::Frame> fraFONT{SSTab1, "fraFONT", 1, 3};
    // Built on the form and moved into the frame of the same index by the constructor. Apply saves
    // the font each label carries, including its initial one where the stored name was empty or
    // the size not positive.
    platform::ControlArray<platform::Label> lblFONT{*this, "lblFONT", 1, 3};
    platform::ControlArray<platform::CommandButton> cmdFONT{*this, "cmdFONT", 1, 3};

    // --- Gang ---
    platform::Frame fraGangProtect{SSTab1, "fraGangProtect", "Protect Completed Gang Records"};
    platform::CheckBox chkGangPro{fraGangProtect, "chkGangPro", "Enable / Disable"};
    platform::Frame fraGangPreroll{SSTab1, "fraGangPreroll", "Gang Pre-roll"};
    platform::TextBox txtGang{fraGangPreroll, "txtGang"};
    platform::Frame fraGangChannels{SSTab1, "fraGangChannels", "Viewable Gang Channels"};
    // Saved as 16 + 8 * position, giving 16, 24 or 32. A stored count other than 16 or 24 shows as
    // "32+".
    platform::ComboBox cmbGangChannels{fraGangChannels, "cmbGangChannels", platform::ComboStyle::DropdownList};

    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    // Works on a copy of the settings. The port is tried before the save, so a port failure ends
    // the Apply with nothing written; the copy replaces the settings in force only after a
    // successful write.
    void cmdOK_Click();

private:
    // Each list is filled before its position is set, because PositionIn checks against the
    // current entry count.
    void Form_Load();
    void ApplyRedundancyRule();
    // Gives the other box the opposite value, and only when it differs. That ends the exchange if
    // setting it raises its own click: checking self clears other, whose click finds self already
    // checked.
    void PairClick(platform::CheckBox& self, platform::CheckBox& other);
    void PickColor(platform::Label& sample);
    void PickFont(int n);
    // Timecode boxes change only through accepted keys; anything else puts back the text the box
    // last accepted.
    void WireTimecodeBox(platform::TextBox& box);
    // Records the text as accepted before setting it. In the reverse order OnChange would see a
    // mismatch and put the old text back.
    void FillTimecodeBox(platform::TextBox& box, const std::string& text);
    // The controller port as the new values have it; the text of the box telling why it would not
    // open, or "" when it is set.
    std::string ApplyControllerPort(GeneralSettings& g);

    Station& st_;
    Settings& settings_;
    // With the controller enabled, Apply closes and reopens this port even when its number has not
    // changed.
    platform::SerialPort& comSearch_;
    // Keyed by the box's address. OnChange restores this text when the box differs, and the change
    // that raises stops there because both then match.
    std::map<const platform::TextBox*, std::string> accepted_;
    bool picked_color_ = false;
    platform::Color last_color_ = 0;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    // Cleared when the save reports its outcome, success or failure, so a failed save can be tried
    // again from the same dialog.
    bool saving_ = false;   // an Apply's QVX.INI being written
    // Let go of with the dialog: an Apply's outcome that comes after it closed leaves it alone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qvx
