#pragma once
// The load benches' device room: the device server (brindle, in this process, on the station's
// loop) driving a tape deck on COM 1 and a serial router on COM 2, each a simulator on a
// pseudo-terminal, and the QVX.INI sections that make them the station's deck 1 and router 1.
// A pseudo-terminal hands bytes over in the kernel's own time, so after each step of the manual
// clock the bench lets the lines settle (in real time, briefly) before the next.

#include <string>

#include "device_server/router_protocols.h"
#include "platform/event_loop.h"
#include "tests/support/brindle_rig.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

namespace qvx_bench {

class LoadDevices {
public:
    explicit LoadDevices(platform::EventLoop& loop) : loop_(loop), deck(loop), router(loop, qvx::RouterWire::Sony) {
        deck.InsertTape();
        deck.SetReplyDelayMs(8);
        server.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()},
                            {2, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()}});
    }
    ~LoadDevices() { server.reset(); }
    LoadDevices(const LoadDevices&) = delete;
    LoadDevices& operator=(const LoadDevices&) = delete;

    // The station's deck 1 and router 1 on the device server.
    std::string StationIni() const {
        const std::string port = std::to_string(server.Port());
        return "[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port +
               "\r\nVTR_Number=1\r\n[RTR 1]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
               port + "\r\nRTR_Number=1\r\n";
    }
    // Waits until every byte on both lines has reached its reader.
    void Settle() { (void)server.Quiesce(loop_, {{1, &deck.line()}, {2, &router.line()}}); }

    // What the devices were told so far: the deck's command blocks and the router's takes.
    size_t DeckBlocks() const { return deck.ReceivedBlocks().size(); }
    size_t RouterTakes() const {
        size_t n = 0;
        for (const qvx::RouterSimMessage& m : router.Messages())
            if (m.kind == qvx::RouterSimMessage::Kind::Take) ++n;
        return n;
    }

private:
    platform::EventLoop& loop_;

public:
    qvx::TapeDeckSim deck;
    qvx::RouterSim router;
    qvx_test::BrindleServer server{"qvx_load_brindle"};
};

}  // namespace qvx_bench
