// frmSetOrvik, "Orvik Settings": the titles of the four user fields of a clip on the Orvik
// servers. They head the SpotBase grid's user-field columns and the search menu's entries at
// once; every other window takes them when it next opens.
#pragma once

#include "settings_ui/settings_dialogs.h"
#include "station/station_parts.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

class frmSetOrvik : public platform::Form {
public:
    frmSetOrvik(Station& station, const StationParts& parts);

    platform::Frame Frame1{*this, "Frame1"};
    platform::ControlArray<platform::Label> lblUF{Frame1, "lblUF", 1, 4};
    platform::ControlArray<platform::TextBox> txtUF{Frame1, "txtUF", 1, 4};
    platform::CommandButton cmdOK{*this, "cmdOK", "Save"};
    platform::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

    void cmdOK_Click();

private:
    void Form_Load();

    Station& st_;
    Settings& settings_;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    SettingsSaveBesideLoop save_;
};

}  // namespace qvx
