#include "automation/problem_window.h"

#include "platform/services.h"
#include "station/alarm_window.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kTitleText = 466;   // "Event Problem"
constexpr int kOkText = 182;
constexpr const char* kGangTitle = "Gang Problem";

std::string DisplayLines(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\r') c = '\n';
    return s;
}

// Entry `out` of the alarm-box requests, when the station's output lies within the table.
int16_t* AlarmBoxRequest(Station& st) {
    const int16_t out = st.settings().features.AlarmBoxChannel;
    if (out < 0 || out >= static_cast<int16_t>(st.run.AlarmBoxRequests.size())) return nullptr;
    return &st.run.AlarmBoxRequests[static_cast<size_t>(out)];
}

}  // namespace

frmPROBLEM::frmPROBLEM(Station& station, std::string text)
    : platform::Form(station.desktop(), "frmPROBLEM"),
      timePROBLEM(station.loop(), kProblemFlashMs, false),
      timeStart(station.loop(), 1, false),
      st_(station),
      text_(std::move(text)) {
    LayOutRedBox(*this, lblPROBLEM, lblHEAD, cmdOK, {7200, 3600, 1695, 2880, 2580});
    // The text blinks with the window: white on the window's colour.
    lblHEAD.SetWordWrap(true);
    lblHEAD.SetBackColor(platform::kRed);
    lblHEAD.SetForeColor(platform::kWhite);
    platform::Font f = lblHEAD.Font();
    f.bold = true;
    lblHEAD.SetFont(f);

    OnLoad = [this] {
        cmdOK.SetCaption(st_.Text(kOkText));
        // The title bar names the alert as its heading does, not the program.
        SetCaption(st_.Text(kTitleText));
        lblPROBLEM.SetCaption(st_.Text(kTitleText));
        lblHEAD.SetCaption(DisplayLines(text_));
        if (int16_t* r = AlarmBoxRequest(st_)) *r = 2;
        timePROBLEM.SetEnabled(true);
        timeStart.SetEnabled(true);
    };
    timePROBLEM.OnTimer = [this] { timePROBLEM_Timer(); };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    lblHEAD.OnMouseDown = [this](int, int, int, int) { Activate(); };
    cmdOK.OnClick = [this] { Unload(); };
    // Every close (OK, the close box, the end of the program) comes here.
    OnUnload = [this](int&) {
        timePROBLEM.SetEnabled(false);
        timeStart.SetEnabled(false);
        if (OnClosed) OnClosed(this);
        if (!AlarmOutputWindowOpen(st_.desktop(), this))
            if (int16_t* r = AlarmBoxRequest(st_)) *r = 1;
    };
}

frmPROBLEM::~frmPROBLEM() {
    timePROBLEM.SetEnabled(false);
    timeStart.SetEnabled(false);
}

void frmPROBLEM::timeStart_Timer() {
    // The gang view sets the Tag right after the show, before this first tick.
    if (GangAlert()) {
        SetCaption(kGangTitle);
        lblPROBLEM.SetCaption(kGangTitle);
    }
    timeStart.SetEnabled(false);
}

void frmPROBLEM::timePROBLEM_Timer() {
    const platform::Color next = BackColor() == platform::kRed ? platform::kBlue : platform::kRed;
    SetBackColor(next);
    lblHEAD.SetBackColor(next);
    st_.services().Beep();
}

}  // namespace qvx
