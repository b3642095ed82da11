// frmSetNic, "Network Card Settings": the local addresses of the station's four network cards.
// The station binds its device-link, processing-amplifier and redundancy sockets to them at
// start-up, so a new address takes effect at the next start; an empty box means the card is not
// in use.
#pragma once

#include "station/station_parts.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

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
};

}  // namespace qvx
