/*
 * Runs the main window, whose Load starts the device server and whose timers then drive it, and
 * the window that asks before closing. The fast timer runs the serial and then the network pump
 * and rests while both are idle; the one-second timer keeps the network devices connected. A close
 * passes only once ClosingAllowed is set: otherwise the confirmation window appears, and its close
 * button starts a short timer that gives the permission and unloads the main window.
 */
#include "device_server/main_window.h"

#include <algorithm>

#include "core/string_table.h"
#include "core/text_utils.h"
#include "device_server/about_box.h"
#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "device_server/settings_dialogs.h"
#include "device_server/station_service.h"
#include "device_server/vtr_test_window.h"
#include "forms/forms_pictures.h"
#include "platform/event_loop.h"
#include "platform/services.h"

namespace brindle {

namespace {

// The status line's colour: dark amber, readable on the light window.
constexpr platform::Color kStatusText = platform::Rgb(150, 80, 0);
// The longest rest of the pump timer: what the activity watch could miss is looked at once a
// minute all the same.
constexpr int64_t kPumpRestMs = 60 * 1000;

}  // namespace

// The pump and connect timers start enabled; the close and error timers wait until something arms
// them. Start-up work is left to Form_Load.
frmMain::frmMain(DeviceServer& server)
    : platform::Form(server.desktop(), "frmMain"),
      timeMAIN(server.loop(), 1, true),
      timeWS(server.loop(), 1000, true),
      timeCLOSE(server.loop(), 250, false),
      timeERROR(server.loop(), 1000, false),
      ds_(server),
      pump_rest_(timeMAIN, *this) {
    SetCaption("Device Server KRT Version " + DeviceServerVersionText());
    SetBorderStyle(platform::BorderStyle::FixedSingle);
    SetMaxButton(false);
    SetIcon(platform::kPicDeviceServerLogo);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, kWidth, kHeight);

    // The rows stack without overlap: the logo ends at 1080, the port line covers 1170 to 1425 and
    // the status text 1440 to 1920.
    const int w = ScaleWidth();
    imgLogo.SetPicture(platform::kPicDeviceServerLogo);
    imgLogo.SetStretch(true);
    imgLogo.Move((w - 2400) / 2, 120, 2400, 960);
    lblPorts.SetAlignment(platform::Alignment::Center);
    lblPorts.Move(120, 1170, w - 240, 255);
    lblStatus.SetForeColor(kStatusText);
    lblStatus.SetAlignment(platform::Alignment::Center);
    lblStatus.SetWordWrap(true);
    lblStatus.Move(120, 1440, w - 240, 480);

    OnLoad = [this] { Form_Load(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode mode) { Form_QueryUnload(cancel, mode); };
    // The dialogs are fetched at the click, so they need not exist yet when this window is built.
    menuSetComm.OnClick = [this] { ds_.com_settings().Show(); };
    menuSetNetDevices.OnClick = [this] { ds_.network_device_settings().Show(); };
    menuSetNic.OnClick = [this] { ds_.card_settings().Show(); };
    menuTestVTR.OnClick = [this] { ds_.vtr_test().Show(); };
    menuABOUT.OnClick = [this] { ds_.about().Show(); };
    timeMAIN.OnTimer = [this] { timeMAIN_Timer(); };
    timeWS.OnTimer = [this] { ds_.network_devices().ConnectNetworkDevices(); };
    timeERROR.OnTimer = [this] { timeERROR_Timer(); };
    timeCLOSE.OnTimer = [this] { timeCLOSE_Timer(); };
}

void frmMain::Form_Load() {
    SetHeight(kHeight);
    SetCaption("Device Server KRT Version " + std::to_string(DeviceServerVersion::kMajor) + "." +
               std::to_string(DeviceServerVersion::kMinor));
    // Logged before the start-up, so it precedes any line the start-up writes. The caption is part
    // of the text and must be set by now.
    ds_.WriteDeviceServerLog("Program Started.  " + Caption());
    menuSet.SetCaption(Res(102));
    menuSetComm.SetCaption(Res(103));
    menuSetNic.SetCaption(Res(104));
    menuTest.SetCaption(Res(105));
    menuTestVTR.SetCaption(Res(106));
    menuABOUT.SetCaption(Res(107));

    ds_.StartUp();
    // A text of blanks counts as success. On failure the window stays visible and the message
    // comes from a timer, after this Load has returned.
    if (!std::string(qvx::Trim(ds_.ErrorText)).empty()) {
        SetWindowState(platform::WindowState::Normal);
        timeERROR.SetEnabled(true);
    } else {
        // Nothing for an operator to do here: the window is shown minimized, in the task bar
        // from the start (minimized after it was shown, the window manager could still be
        // mapping it and leave it on the screen).
        SetWindowState(platform::WindowState::Minimized);
    }
    // Comes after the start-up, so the counts show what really opened.
    ShowState();
}

// Gives, for example, "1 COM port open, 2 network cards listening, 3 refused"; the last part
// appears only when the count is not zero.
void frmMain::ShowState() {
    int open = 0;
    for (int n = 1; n <= kComPorts; ++n) open += ds_.pump().comPORT(n).PortOpen() ? 1 : 0;
    int cards = 0;
    for (int n = 1; n <= kNetworkCards; ++n) cards += ds_.service().ws(n).IsOpen() ? 1 : 0;
    std::string ports = std::to_string(open) + (open == 1 ? " COM port" : " COM ports") + " open, " +
                        std::to_string(cards) + (cards == 1 ? " network card" : " network cards") + " listening";
    if (const uint64_t refused = ds_.service().RefusedDatagrams())
        ports += ", " + std::to_string(refused) + " refused";
    lblPorts.SetCaption(ports);
    lblStatus.SetCaption(ds_.LastNotice());
}

// The reason for the close is ignored, so each kind of close needs the permission.
void frmMain::Form_QueryUnload(int& cancel, platform::UnloadMode) {
    if (!ds_.ClosingAllowed) {
        cancel = 1;
        ds_.close_window().Show();
        return;
    }
    ds_.WriteDeviceServerLog("Program Closed.");
}

void frmMain::timeMAIN_Timer() {
    const int64_t now = ds_.NowMs();
    pump_rest_.StopResting();
    pump_rest_.ArmFor(now + 1);
    ds_.pump().RunSerialPump();
    ds_.network_devices().RunNetworkPump();
    // Asked after both pumps have run, since a pass can make or finish work. With now at 5000 the
    // rest ends by 65000 at the latest; a network take due by 5400 shortens it to 5400.
    if (timeMAIN.Enabled() && pump_rest_.CanRest() && TickChangesNothing()) {
        const platform::TickGrid grid{now, 1, now};
        pump_rest_.Rest(grid, std::min(now + kPumpRestMs, TickDueBy()));
    }
}

// One busy pump is enough to keep the timer ticking.
bool frmMain::TickChangesNothing() const {
    return ds_.pump().PassIdle() && ds_.network_devices().NetworkPumpIdle();
}

// Only the network pump gives a deadline; serial work that waits on time has to hold off the rest
// through PassIdle.
int64_t frmMain::TickDueBy() const { return ds_.network_devices().NetworkPumpDueBy(); }

void frmMain::timeERROR_Timer() {
    // Stopped first: the box waits for the operator, and the failure is shown once.
    timeERROR.SetEnabled(false);
    ds_.services().MsgBox(ds_.ErrorText, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, Res(135));
    // Set once the box is answered: after a failed start the operator can close the window without
    // the confirmation.
    ds_.ClosingAllowed = true;
}

void frmMain::timeCLOSE_Timer() {
    timeCLOSE.SetEnabled(false);
    // Must come before Unload, because Form_QueryUnload reads it and would otherwise cancel and
    // show the confirmation again.
    ds_.ClosingAllowed = true;
    Unload();
}

frmCLOSE::frmCLOSE(DeviceServer& server) : platform::Form(server.desktop(), "frmCLOSE"), ds_(server) {
    SetCaption("Brindle");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetBackColor(platform::kRed);
    // Taller than the first design's 4680 x 3735: the warning in 12-point bold needs ten lines
    // on today's screen fonts, and an operator must be able to read all of it.
    Move(0, 0, 5100, 4800);

    const int w = ScaleWidth();
    const int h = ScaleHeight();
    platform::Font big = lblWARNING.Font();
    big.bold = true;
    big.size = 12;
    lblWARNING.SetFont(big);
    lblWARNING.SetForeColor(platform::kWhite);
    lblWARNING.SetBackColor(platform::kRed);
    lblWARNING.SetAlignment(platform::Alignment::Center);
    lblWARNING.SetWordWrap(true);
    // Laid out from the bottom up with gaps of 180: the warning ends at h - 1590, the stay button
    // runs from h - 1410 to h - 615, and the close button from h - 435 to h - 120.
    lblWARNING.Move(120, 120, w - 240, h - 120 - 795 - 315 - 480);
    cmdSTAY.SetFont(big);
    cmdSTAY.Move((w - 3585) / 2, h - 795 - 315 - 300, 3585, 795);
    // Enter and Escape both choose to stay, so a stray key does not end the device server.
    cmdSTAY.SetDefault(true);
    cmdSTAY.SetCancel(true);
    cmdClOSE.Move((w - 1695) / 2, h - 315 - 120, 1695, 315);

    OnLoad = [this] {
        lblWARNING.SetCaption(Res(132));
        cmdSTAY.SetCaption(Res(133));
        cmdClOSE.SetCaption(Res(134));
    };
    cmdSTAY.OnClick = [this] { Unload(); };
    cmdClOSE.OnClick = [this] {
        // Switched off and on so that the 250 ms count from this click. The main window then
        // closes from its own timer, not from inside this handler, after this window has unloaded.
        platform::Timer& t = ds_.main_window().timeCLOSE;
        t.SetEnabled(false);
        t.SetEnabled(true);
        Unload();
    };
}

}  // namespace brindle
