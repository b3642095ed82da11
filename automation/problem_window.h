// The problem window frmPROBLEM: the station's loud alert for an automated action that failed (a
// tape deck that did not go into record or play, a server channel that did not start, ganged
// channels that stopped recording). One window per alert; several may be open at once. It shows
// the problem text (lines broken by a carriage return) under the title "Event Problem", switches
// the network alarm box's output on, turns red and blue in turn with a beep every 500 ms, and
// stays until the operator presses OK.
//
// The gang view marks its alerts with the Tag "GANG" right after showing them: 1 ms after the
// window was created the title becomes "Gang Problem", and closing it lets the gang view raise
// its next alert.
//
// Closing a window switches the alarm box's output off only when no other problem or alarm
// window is still open: one acknowledgement must not silence an alert nobody has seen yet.
#pragma once

#include <functional>
#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

class Station;

inline constexpr int kProblemFlashMs = 500;
inline constexpr const char* kGangProblemTag = "GANG";

class frmPROBLEM : public platform::Form {
public:
    // text: ProblemText as the opener left it.
    frmPROBLEM(Station& station, std::string text);
    ~frmPROBLEM() override;

    platform::Label lblPROBLEM{*this, "lblPROBLEM"};   // the title
    platform::Label lblHEAD{*this, "lblHEAD"};         // the problem text
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::Timer timePROBLEM;                       // blink and beep, 500 ms
    platform::Timer timeStart;                         // the gang title, once, 1 ms after creation

    const std::string& ProblemText() const { return text_; }
    bool GangAlert() const { return Tag() == kGangProblemTag; }
    // Told on every close, before the window is gone (the gang view's alert is then over).
    std::function<void(frmPROBLEM*)> OnClosed;

    void timePROBLEM_Timer();
    void timeStart_Timer();

private:
    Station& st_;
    std::string text_;
};

}  // namespace qvx
