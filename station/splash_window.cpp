/*
 * Places the start-up splash, shows the load progress of the domains on it and sets the server
 * traffic going from two timers that each switch themselves off when they fire. The form's load
 * fills the captions and enables both timers. The first starts the watchdogs and queries the
 * channels; the second starts the list paging and unloads the form. Progress restarts the second
 * timer, so reports that keep coming hold the form open.
 */
#include "station/splash_window.h"

#include <algorithm>

#include "forms/forms_pictures.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/login_window.h"
#include "station/main_window.h"
#include "station/station.h"

namespace qvx {

namespace {
// The space between the splash and the login window below it.
constexpr int kStartupGap = 120;
}  // namespace

// On a screen 1000 high, a splash of 300 and a login of 200 need 620 with the gap: the splash goes
// to 190 and the login to 610. On one 500 high the splash is held at 0 and the login at 300, so
// the gap is given up first.
StartupPlaces StartupWindowPlaces(const platform::Desktop& desktop, int splash_width, int splash_height,
                                  int login_width, int login_height) {
    const int screen_w = desktop.ScreenWidth(), screen_h = desktop.ScreenHeight();
    StartupPlaces p;
    p.splash_left = std::max(0, (screen_w - splash_width) / 2);
    p.splash_top = std::max(0, (screen_h - (splash_height + kStartupGap + login_height)) / 2);
    p.login_left = std::max(0, (screen_w - login_width) / 2);
    p.login_top = std::max(0, std::min(screen_h - login_height, p.splash_top + splash_height + kStartupGap));
    return p;
}

frmStart::frmStart(Station& station)
    : platform::Form(station.desktop(), "frmStart"),
      timeVozavIvav(station.loop(), 500, false),
      timeUNLOAD(station.loop(), 3000, false),
      st_(station) {
    SetCaption("");
    SetBorderStyle(platform::BorderStyle::None);
    SetControlBox(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::Manual);
    Move(0, 0, 7200, 5280);
    SetBackColor(platform::kWhite);

    imgTarsel.SetPicture(platform::kPicStationLogo);
    imgTarsel.SetStretch(true);
    imgTarsel.Move(240, 240, 960, 960);
    lblTitle.Move(1440, 300, 3600, 900);
    lblTitle.SetTransparent(true);
    platform::Font f = lblTitle.Font();
    f.size = 14;
    f.bold = true;
    lblTitle.SetFont(f);
    imgMOVRIN.SetPicture(platform::kPicMakerLogo);
    imgMOVRIN.SetStretch(true);
    imgMOVRIN.Move(5160, 240, 1800, 960);
    for (int d = 1; d <= 8; ++d) {
        // Row 1 stands at 1440 and row 8 at 1440 + 7 * 450 = 4590, which still fits the form's
        // height of 5280.
        const int top = 1440 + (d - 1) * 450;
        lblDomain(d).Move(240, top, 2160, 255);
        lblDomain(d).SetTransparent(true);
        progBarMB(d).Move(2520, top, 3240, 255);
        lblCount(d).Move(5880, top, 1080, 255);
        lblCount(d).SetTransparent(true);
        lblCount(d).SetAlignment(platform::Alignment::Right);
    }

    timeVozavIvav.OnTimer = [this] { timeVozavIvav_Timer(); };
    timeUNLOAD.OnTimer = [this] { timeUNLOAD_Timer(); };
    OnLoad = [this] {
        // Station builds the login window in its constructor, so its size can be read here before
        // it is shown.
        const frmLogin& login = st_.login();
        const StartupPlaces at = StartupWindowPlaces(st_.desktop(), Width(), Height(), login.Width(), login.Height());
        Move(at.splash_left, at.splash_top);
        lblTitle.SetCaption(st_.main_window().Caption());
        for (int d = 1; d <= 8; ++d) {
            const ServerDomain* dom = st_.link().Domain(d);
            lblDomain(d).SetCaption(dom ? dom->Name : "");
        }
        timeVozavIvav.SetEnabled(true);
        timeUNLOAD.SetEnabled(true);
    };
    // A click on the splash or its logos, or a press on a bar, gets it out of the way; it
    // still closes by itself.
    OnClick = [this] { StepAside(); };
    imgTarsel.OnClick = [this] { StepAside(); };
    imgMOVRIN.OnClick = [this] { StepAside(); };
    progBarMB.WireEach([this](int, platform::ProgressBar& bar) {
        bar.OnMouseDown = [this](int, int, int, int) { StepAside(); };
    });
}

frmStart::~frmStart() {
    // The timer callbacks capture this, so both timers stop before any member is destroyed.
    timeVozavIvav.SetEnabled(false);
    timeUNLOAD.SetEnabled(false);
}

void frmStart::StepAside() {
    if (Visible()) Hide();
}

void frmStart::timeVozavIvav_Timer() {
    timeVozavIvav.SetEnabled(false);
    ServerLink& link = st_.link();
    link.StartWatchdogs();
    for (int pass = 0; pass < 2; ++pass) {
        // A full round over the channels comes before the second one, so the two requests to a
        // channel are spread apart instead of sent back to back.
        for (int ch = 0; ch < kServerChannelCount; ++ch) {
            link.SendChannelCommand(ch, server_command::kRemainingTime, 0, false);
        }
    }
}

void frmStart::timeUNLOAD_Timer() {
    timeUNLOAD.SetEnabled(false);
    // Without a registered paging role no paging starts, but the in-progress marks are still
    // cleared and the form still closes.
    ListPaging* paging = st_.roles().Find<ListPaging>();
    for (int d = 1; d <= 8; ++d) {
        if (paging) paging->StartListPaging(d);
        st_.link().SetListInProgress(d, false);
    }
    // Station's AfterUnload hook parks this form and posts its destruction, so the object outlives
    // this handler.
    Unload();
}

void frmStart::Progress(int domain, int max, int value) {
    platform::ProgressBar* bar = progBarMB.Get(domain);
    if (!bar) return;
    // The domain's bar follows the list's own size: the count a list start announces may be
    // smaller than the bar's last maximum (or its first, 100).
    bar->SetMax(std::max(max, 1));
    // The maximum is set first because the clamp reads it back: 500 of 400 shows 400. With a
    // maximum of at least 1, the clamp's bounds stay in order.
    bar->SetValue(std::clamp(value, 0, bar->Max()));
    timeUNLOAD.Restart();
}

void frmStart::StepProgress(int domain, int step) {
    platform::ProgressBar* bar = progBarMB.Get(domain);
    if (!bar) return;
    // The sum is made in 64 bits so that a large step cannot overflow. With a maximum of 100, 90 +
    // 20 goes back to 0, while 90 + 10 stays at 100.
    const long long next = static_cast<long long>(bar->Value()) + step;
    bar->SetValue(next > bar->Max() ? 0 : static_cast<int>(next));
}

void frmStart::FillProgress(int domain) {
    if (platform::ProgressBar* bar = progBarMB.Get(domain)) bar->SetValue(bar->Max());
}

}  // namespace qvx
