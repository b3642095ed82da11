// The alarm window frmALARM: one per alarm of an EventBase event, opened by the automation's
// alarm action. It shows the event's alarm message, beeps every second while open for an
// audible alarm, and switches the network alarm box's output on while it is open.
#pragma once

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

class Station;

class frmALARM : public platform::Form {
public:
    // text: AlarmText; audible: AlarmAudible (an "Audio/Visual" alarm).
    frmALARM(Station& station, std::string text, bool audible);
    ~frmALARM() override;

    platform::Label lblTITLE{*this, "lblTITLE"};
    platform::Label lblMSG{*this, "lblMSG"};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::Timer timeAlarm;

    bool Audible() const { return audible_; }

private:
    Station& st_;
    std::string text_;
    bool audible_;
};

}  // namespace qvx
