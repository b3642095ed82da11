// Arbitrary datagrams at a processing-amplifier socket: the acknowledgement check, unstuffing,
// the reply decoder's routing of display rows, lamp blocks, fader read-backs and setting replies
// into running downloads, with the lamp-block and setting decoders on their own.
//
// Input: byte 0 picks the unit of the frame in flight (1..16), byte 1 its requester tag; bit 0 of
// byte 2 makes the datagram answer that frame (its source address goes in front of the rest),
// bit 1 puts the unit on the panel. The rest is the datagram (or what follows the start byte and
// the source address).
#include <cstddef>
#include <cstdint>
#include <string>

#include "device_link/device_frame.h"
#include "devices/procamp/procamp_link.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_replies.h"
#include "platform/clock.h"
#include "platform/event_loop.h"

namespace {

// The panel as it follows the decoder's changes, reading what the decoder keeps.
struct CountingPanel : qvx::DeviceObserver {
    const qvx::ProcDisplayCache* display = nullptr;
    uint64_t n = 0;
    void DeviceChanged(int, int unit, qvx::DeviceChange what) override {
        for (int row = 1; row <= 4; ++row)
            if (qvx::Names(what, qvx::DisplayRowChange(row)))
                n += static_cast<uint64_t>(row) + display->ProcDisplayText[static_cast<size_t>(row)].size();
        if (qvx::Names(what, qvx::DeviceChange::Lamps)) n += qvx::DecodeProcLampBlock(display->ProcLedShown).lamp[1];
        for (int fader = 1; fader <= 4; ++fader)
            if (qvx::Names(what, qvx::FaderChange(fader)))
                n += static_cast<uint64_t>(fader + unit + display->ProcFaderLeft[static_cast<size_t>(fader)]);
    }
};

struct Harness : qvx::ProcLinkSite, qvx::ProcReplySite {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ProcUnitSettings units;
    int panel_unit = 0;
    CountingPanel panel;
    qvx::ProcReplyDecoder decoder{units, *this};
    qvx::ProcLink link{loop, units, *this, decoder};
    platform::UdpSocket* wsPROC(int) override { return nullptr; }
    int ProcPanelUnit() const override { return panel_unit; }
    Harness() {
        for (int n = 1; n <= qvx::kProcUnitCount; ++n) {
            const auto i = static_cast<size_t>(n);
            units.ProcNicCard[i] = 1;
            units.ProcDcnNumber[i] = "5057201C";
            units.ProcIPAddress[i] = "127.0.0.1";
            units.ProcPort[i] = "4750";
        }
        panel.display = &decoder.display;
        decoder.Events().Subscribe(qvx::kDeviceKindProcAmp, qvx::DeviceEvents::kEveryDevice, panel);
        for (int tag : {1, 2, 11, 14, 26}) decoder.BeginDownload(tag);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 3) return 0;
    const int unit = data[0] % qvx::kProcUnitCount + 1;
    const int tag = data[1];
    const bool answer = data[2] & 1;
    h->panel_unit = data[2] & 2 ? unit : 0;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);

    // The pure decoders on their own.
    const qvx::DeviceFrameView view = qvx::ReadDeviceFrame(rest);
    (void)qvx::DecodeProcSettingReply(view);
    (void)qvx::ReadProcReplyFields(view);
    (void)qvx::DecodeProcLampBlock(rest);
    (void)qvx::StuffFrameBytes(rest);

    // A frame in flight on card 1, then the datagram from the unit's address.
    h->link.SendProcCommand(true, unit, std::string("\x21\x10", 2), tag);
    platform::Datagram d;
    d.host = platform::Ipv4Address{0x7F000001};   // 127.0.0.1
    d.port = 4750;
    if (answer) {
        d.data = std::string(1, '\x55') + qvx::StuffFrameBytes(std::string{0x32, 0x32, static_cast<char>(unit),
                                                                            static_cast<char>(tag)}) + rest;
    } else {
        d.data = rest;
    }
    h->link.wsPROC_DataArrival(1, d);
    // Clear the card for the next input whatever happened.
    for (int i = 0; i < 6; ++i) h->link.timePROCCTS_Timer(1);
    return 0;
}
