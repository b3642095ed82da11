// frmSetVSC, "Virtual Subclip / Digitizing Text File Import Settings": where the fields of a
// fixed-column text segment file stand (a start position, or "Disabled") and how long they are,
// and the layouts of its start and end (or duration) time codes. The digitizing and segmenting
// views' text imports read these settings at their next import.
#pragma once

#include <string>
#include <vector>

#include "settings_ui/settings_dialogs.h"
#include "station/station_parts.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

// The names of the time-code layouts of the import, by layout number: 0..7 for a start
// (`cmbFormat`(1)), 0..15 for an end or duration (`cmbFormat`(2), "EOM ..." then "DUR ...").
// Layout 3 gives frames, seconds, minutes, hours: it is called "FFSSMMHH".
std::vector<std::string> ImportFormatNames(bool end_or_duration);

class frmSetVSC : public platform::Form {
public:
    frmSetVSC(Station& station, const StationParts& parts);

    // Rows of the frames by field: 1 ID, 2 Description (frame 1); 3 SOM, 4 EOM or Duration
    // (frame 2); 5 Agency, 6 Type, 7 Tape #, 8 Store Room, 9 Bin (frame 3).
    platform::ControlArray<platform::Frame> fraField{*this, "fraField", 1, 3};
    platform::ControlArray<platform::Label> lblHead{*this, "lblHead", 1, 9};   // 3 a frame
    platform::ControlArray<platform::Label> lblField{*this, "lblField", 1, 9};
    platform::ControlArray<platform::ComboBox> cmbBP{*this, "cmbBP", 1, 9};
    // Lengths of the fields 1, 2 and 5..9 (3 and 4 are the time codes: no length).
    platform::ControlArray<platform::ComboBox> cmbLen{*this, "cmbLen", 1, 9};
    platform::ControlArray<platform::ComboBox> cmbFormat{*this, "cmbFormat", 1, 2};
    platform::CommandButton cmdOK{*this, "cmdOK", "Apply And Save"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL", "Cancel"};

    void cmdOK_Click();

private:
    void Form_Load();
    void Build();

    Station& st_;
    Settings& settings_;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    SettingsSaveBesideLoop save_;
};

}  // namespace qvx
