// The device server's main window. It normally stays minimized: the device server has no
// operator work beyond its settings dialogs, the tape-deck test window and the about box, which
// its menus open. Its timers drive the pumps; every close is first confirmed in frmCLOSE.
//
// The pump timer ticks every millisecond while a pass has something to do. A pass that finds
// every port busy (each deck's poll or command waiting out its reply interval) and no take
// waiting changes nothing, and nothing it looks at changes until something runs in the loop: a
// reply timer that frees its port, a station's datagram, bytes from a device, a connection. So,
// where the loop sees all that runs, the timer rests on the loop's activity watch and, woken,
// takes the millisecond's tick it would have taken: every device gets the same bytes on the same
// millisecond as from a timer that never rests, and an idle deck costs a wake-up a poll instead
// of one a millisecond.
#pragma once

#include "forms/forms.h"
#include "platform/resting_ticker.h"
#include "platform/timer.h"

namespace brindle {

class DeviceServer;

class frmMain : public platform::Form, private platform::RestingTicker::Owner {
public:
    explicit frmMain(DeviceServer& server);
    DeviceServer& server() const { return ds_; }

    static constexpr int kWidth = 4965;    // twips
    static constexpr int kHeight = 2685;

    platform::Menu menuSet{*this, "menuSet", "Settings"};
    platform::Menu menuSetComm{menuSet, "menuSetComm", "Communication Ports"};
    platform::Menu menuSetNetDevices{menuSet, "menuSetNetDevices", "Network Devices"};
    platform::Menu menuSetNic{menuSet, "menuSetNic", "Network Settings"};
    platform::Menu menuTest{*this, "menuTest", "Test"};
    platform::Menu menuTestVTR{menuTest, "menuTestVTR", "VTR"};
    platform::Menu menuABOUT{*this, "menuABOUT", "About"};

    platform::Image imgLogo{*this, "imgLogo"};
    platform::Label lblPorts{*this, "lblPorts"};
    platform::Label lblStatus{*this, "lblStatus"};

    platform::Timer timeMAIN;    // 1 ms: the serial pump, then the network pump
    platform::Timer timeWS;      // 1000 ms: network device connects
    platform::Timer timeCLOSE;   // 250 ms after "Exit Brindle"
    platform::Timer timeERROR;   // 1000 ms after a start-up failure

    // Shows what the device server serves and the latest notice.
    void ShowState();
    // Whether the pump timer rests on the loop's activity watch.
    bool PumpResting() const { return pump_rest_.Resting(); }

private:
    void Form_Load();
    void Form_QueryUnload(int& cancel, platform::UnloadMode mode);
    void timeMAIN_Timer();
    void timeERROR_Timer();
    void timeCLOSE_Timer();
    bool TickChangesNothing() const override;
    int64_t TickDueBy() const override;

    DeviceServer& ds_;
    platform::RestingTicker pump_rest_;   // timeMAIN's ticks and rests
};

// The confirmation every close of the main window asks for: the stations lose their tape decks
// and routers when the device server goes.
class frmCLOSE : public platform::Form {
public:
    explicit frmCLOSE(DeviceServer& server);

    platform::Label lblWARNING{*this, "lblWARNING"};
    platform::CommandButton cmdSTAY{*this, "cmdSTAY"};
    platform::CommandButton cmdClOSE{*this, "cmdClOSE"};

private:
    DeviceServer& ds_;
};

}  // namespace brindle
