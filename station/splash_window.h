// The splash window frmStart: shown three seconds after the start, it shows how far the
// VozavIvav (the clip catalogue) of each server domain has loaded, and it is where the server
// link gets going: half a second after it opens it starts every channel's silence watchdog and
// asks every channel for its disk space; when the VozavIvav traffic has been quiet for three
// seconds it starts the clip-list paging of every domain and closes.
//
// The splash stands above the main window while nobody is logged in. Once an operator logs in it
// steps aside (hidden, as a click on it hides it): the views the operator works in are never
// covered, while its timers go on, so the paging still starts when the clip-list traffic has
// been quiet for three seconds. How far each domain has loaded stays in the log and the SpotBase.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"

namespace qvx {

class Station;

// Where the splash and the login window that opens with it stand: one above the other, the
// pair centred on the screen, so that the login window covers none of the splash's progress
// bars. On a screen too low for both, the login window keeps to the bottom edge.
struct StartupPlaces {
    int splash_left = 0, splash_top = 0;
    int login_left = 0, login_top = 0;
};
StartupPlaces StartupWindowPlaces(const platform::Desktop& desktop, int splash_width, int splash_height,
                                  int login_width, int login_height);

class frmStart : public platform::Form {
public:
    explicit frmStart(Station& station);
    ~frmStart() override;

    platform::Image imgTarsel{*this, "imgTarsel"};
    platform::Image imgMOVRIN{*this, "imgMOVRIN"};
    platform::Label lblTitle{*this, "lblTitle"};
    platform::ControlArray<platform::Label> lblDomain{*this, "lblDomain", 1, 8};
    platform::ControlArray<platform::ProgressBar> progBarMB{*this, "progBarMB", 1, 8};
    platform::ControlArray<platform::Label> lblCount{*this, "lblCount", 1, 8};
    platform::Timer timeVozavIvav;
    platform::Timer timeUNLOAD;

    // A VozavIvav progress report for domain 1..8: the bar's maximum raised to at least max, its
    // value set, the close postponed by three seconds.
    void Progress(int domain, int max, int value);
    // A clip file being read: the domain's bar raised by step, or back to 0 when that would pass
    // its maximum; full once the file is read.
    void StepProgress(int domain, int step);
    void FillProgress(int domain);
    // Out of the operator's way (a click on it, or a login): hidden, its timers going on; it still
    // closes by itself. Progress reports never show it again.
    void StepAside();

    void timeVozavIvav_Timer();
    void timeUNLOAD_Timer();

private:
    Station& st_;
};

}  // namespace qvx
