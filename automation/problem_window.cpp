#include "automation/problem_window.h"

#include "platform/services.h"
#include "station/alarm_window.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kHeadingText = 466;   // "Event Problem"
constexpr int kOkText = 182;

std::string DisplayLines(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\r') c = '\n';
    return s;
}

}  // namespace

frmPROBLEM::frmPROBLEM(Station& station, std::string text, std::string tag)
    : platform::Form(station.desktop(), "frmPROBLEM"),
      timeFlash(station.loop(), kProblemFlashMs, false),
      st_(station),
      text_(std::move(text)) {
    SetTag(tag);
    const std::string heading = tag == "GANG" ? "Gang Problem" : st_.Text(kHeadingText);
    SetCaption(heading);
    LayOutRedBox(*this, lblTITLE, lblMSG, cmdOK, {7200, 3600, 1695, 2880, 2580});
    lblMSG.SetWordWrap(true);

    OnLoad = [this, heading] {
        cmdOK.SetCaption(st_.Text(kOkText));
        lblTITLE.SetCaption(heading);
        lblMSG.SetCaption(DisplayLines(text_));
        const int16_t out = st_.settings().features.AlarmBoxChannel;
        if (out >= 1 && out <= 4) st_.run.AlarmBoxRequests[static_cast<size_t>(out)] = 2;
        timeFlash.SetEnabled(true);
    };
    timeFlash.OnTimer = [this] { Flash(); };
    cmdOK.OnClick = [this] { Unload(); };
    OnUnload = [this](int&) {
        timeFlash.SetEnabled(false);
        if (OnClosed) OnClosed(this);
    };
}

frmPROBLEM::~frmPROBLEM() { timeFlash.SetEnabled(false); }

void frmPROBLEM::Flash() {
    red_ = !red_;
    SetBackColor(red_ ? platform::kRed : platform::kBlue);
    st_.services().Beep();
}

}  // namespace qvx
