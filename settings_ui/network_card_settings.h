// frmSetNic, "Network Card Settings": the local addresses of the station's four network cards.
// The station binds its device-link, processing-amplifier and redundancy sockets to them at
// start-up, so a new address takes effect at the next start, which the dialog says after a save
// that changed one; an empty box means the card is not in use.
#pragma once

#include <string_view>

#include "settings_ui/settings_dialogs.h"
#include "station/station_parts.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

// What "Save" tells the operator when it stored a changed card address ("Restart QVX").
inline constexpr std::string_view kCardsTakeEffectAtRestart =
    "The network card addresses are saved.  QVX binds its network connections to them when it starts: "
    "please restart QVX for the new addresses to take effect.";

class frmSetNic : public platform::Form {
public:
    frmSetNic(Station& station, const StationParts& parts);

    platform::Frame Frame1{*this, "Frame1"};
    platform::ControlArray<platform::Label> lbl{Frame1, "lbl", 1, 4};
    platform::ControlArray<platform::TextBox> txtIP{Frame1, "txtIP", 1, 4};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    void cmdOK_Click();

private:
    void Form_Load();

    Station& st_;
    Settings& settings_;
    bool opened_at_startup_ = false;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    SettingsSaveBesideLoop save_;
};

}  // namespace qvx
