/*
 * Shows the last reported time of 16 tape decks and sends them play and stop. The constructor lays
 * out the rows and wires the events; loading the window fills in the texts and starts the timer,
 * and unloading stops it. Each tick reads the device server's cache and asks no deck anything,
 * while the buttons put their commands in the same queue that station commands use.
 */
#include "device_server/vtr_test_window.h"

#include "core/device_link_protocol.h"
#include "core/string_table.h"
#include "core/timecode.h"
#include "device_server/device_server.h"

namespace brindle {

namespace {

constexpr int kRowTop = 120;
constexpr int kRowHeight = 345;
constexpr platform::Color kDarkGrey = platform::Rgb(64, 64, 64);

}  // namespace

frmVTRSTAT::frmVTRSTAT(DeviceServer& server)
    : platform::Form(server.desktop(), "frmVTRSTAT"), timeVTR(server.loop(), 100, false), ds_(server) {
    SetCaption("VTR Status");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetBackColor(kDarkGrey);
    // The height is 120 + 16 * 345 + 600 = 6240: the top margin, the rows, and a strip for the OK
    // button.
    SetClientSize(4680, kRowTop + 16 * kRowHeight + 600);

    platform::Font bold = lblTC(1).Font();
    bold.bold = true;
    for (int n = 1; n <= 16; ++n) {
        // Row 1 starts at 120 and row 16 at 120 + 15 * 345 = 5295.
        const int top = kRowTop + (n - 1) * kRowHeight;
        lblVTR(n).SetCaption(std::to_string(n));
        lblVTR(n).SetBackColor(kDarkGrey);
        lblVTR(n).SetForeColor(platform::kWhite);
        lblVTR(n).SetAlignment(platform::Alignment::Right);
        lblVTR(n).Move(120, top + 30, 420, 255);
        lblTC(n).SetBackColor(platform::kBlack);
        lblTC(n).SetForeColor(platform::kCyan);
        lblTC(n).SetFont(bold);
        lblTC(n).SetAlignment(platform::Alignment::Center);
        lblTC(n).Move(660, top + 15, 1740, 285);
        cmdPLAY(n).Move(2520, top, 960, 315);
        cmdSTOP(n).Move(3600, top, 960, 315);
    }
    cmdOK.Move(4680 - 1215 - 120, kRowTop + 16 * kRowHeight + 120, 1215, 375);
    cmdOK.SetCancel(true);

    OnLoad = [this] {
        SetCaption(Res(129));
        for (int n = 1; n <= 16; ++n) {
            cmdPLAY(n).SetCaption(Res(130));
            cmdSTOP(n).SetCaption(Res(131));
        }
        cmdOK.SetCaption(Res(159));
        timeVTR.SetEnabled(true);
        // Called once directly, so the labels are filled at loading and not a timer interval
        // later.
        timeVTR_Timer();
    };
    OnUnload = [this](int&) { timeVTR.SetEnabled(false); };
    cmdPLAY.WireEach([this](int n, platform::CommandButton& b) {
        // n is captured by value, so each button keeps its own deck number after the wiring is
        // done.
        b.OnClick = [this, n] { ds_.QueueVTRCommand(n, std::string(qvx::vtr_block::kPlay)); };
    });
    cmdSTOP.WireEach([this](int n, platform::CommandButton& b) {
        b.OnClick = [this, n] { ds_.QueueVTRCommand(n, std::string(qvx::vtr_block::kStop)); };
    });
    cmdOK.OnClick = [this] { Unload(); };
    OnDeactivate = [this] { Unload(); };
    timeVTR.OnTimer = [this] { timeVTR_Timer(); };
}

void frmVTRSTAT::timeVTR_Timer() {
    for (int n = 1; n <= 16; ++n) {
        const std::string& reply = ds_.VTRCaches(n).TimeReply;
        // The time is the four bytes after the two command bytes, at index 2 to 5. The size test
        // keeps an empty reply, which a silent deck has, from making substr throw; the decoder
        // then gets an empty span.
        const std::string bcd = reply.size() > 2 ? reply.substr(2, 4) : std::string();
        const std::string text = qvx::BcdToTimecode(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bcd.data()), bcd.size()));
        // The caption is set just when the text differs, which spares the labels needless updates
        // ten times a second.
        if (lblTC(n).Caption() != text) lblTC(n).SetCaption(text);
    }
}

}  // namespace brindle
