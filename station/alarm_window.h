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

// The look the alarm and problem windows share: a fixed red box in the middle of the screen, a
// white bold heading, the message on white and an OK button. Sizes in twips.
struct RedBoxLayout {
    int width = 0, height = 0;
    int message_height = 0;
    int ok_left = 0, ok_top = 0;
};
void LayOutRedBox(platform::Form& form, platform::Label& title, platform::Label& message,
                  platform::CommandButton& ok, const RedBoxLayout& layout);

// Whether an alarm window or a problem window other than `closing` is still open on the desktop.
// They all switch the same output of the network alarm box: a window that closes switches it off
// only when none of the others needs it any more.
bool AlarmOutputWindowOpen(const platform::Desktop& desktop, const platform::Form* closing);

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
