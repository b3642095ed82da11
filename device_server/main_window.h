// The device server's main window. It normally stays minimized: the device server has no
// operator work beyond its settings dialogs, the tape-deck test window and the about box, which
// its menus open. Its timers drive the pumps; every close is first confirmed in frmCLOSE.
#pragma once

#include "forms/forms.h"
#include "platform/timer.h"

namespace brindle {

class DeviceServer;

class frmMain : public platform::Form {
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

private:
    void Form_Load();
    void Form_QueryUnload(int& cancel, platform::UnloadMode mode);
    void timeMAIN_Timer();
    void timeERROR_Timer();
    void timeCLOSE_Timer();

    DeviceServer& ds_;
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
