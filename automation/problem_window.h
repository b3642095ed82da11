// The problem alert window frmPROBLEM: opened by an automation action that finds its channel not
// recording or not playing. It shows the problem text under the heading "Event Problem" ("Gang
// Problem" with the Tag "GANG"), switches the network alarm box's output on, flips its background
// between red and blue with a beep every 500 ms, and stays until the operator presses OK.
#pragma once

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

class Station;

inline constexpr int kProblemFlashMs = 500;

class frmPROBLEM : public platform::Form {
public:
    // text: ProblemText as the creator left it; lines are broken by a carriage return.
    frmPROBLEM(Station& station, std::string text, std::string tag = "");
    ~frmPROBLEM() override;

    platform::Label lblTITLE{*this, "lblTITLE"};
    platform::Label lblMSG{*this, "lblMSG"};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::Timer timeFlash;

    const std::string& ProblemText() const { return text_; }
    // Told when the window has been closed (the alarm box output is then the owner's to switch off).
    std::function<void(frmPROBLEM*)> OnClosed;

private:
    void Flash();

    Station& st_;
    std::string text_;
    bool red_ = true;
};

}  // namespace qvx
