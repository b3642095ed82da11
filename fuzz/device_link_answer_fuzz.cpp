// Arbitrary datagrams at the station's device-link socket: the sender check, the acknowledgement
// by the first four header bytes, and the decoding of deck status and time replies.
//
// Input: byte 0 picks the deck a VTR panel shows (1..16, polled by the idle poll); bit 0 of byte 1
// makes the datagram answer the message in flight (its first 4 bytes go in front of the rest),
// bit 1 queues a scheduled command first, bit 2 sends it from another port. The rest is the
// datagram (or what follows the 4 bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "device_link/device_link.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"

namespace {

struct Harness;

// A window on the decks that reads what each change names.
struct Window : qvx::DeviceObserver {
    Harness* h = nullptr;
    void DeviceChanged(int, int vtr, qvx::DeviceChange what) override;
};

struct Harness : qvx::DeviceLinkSite {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::VTRSettings vtrs;
    qvx::RouterSettings routers;
    int shown = 1;
    uint64_t n = 0;
    std::unique_ptr<qvx::DeviceLink> link;
    Window window;
    int VTRViewSelection(int w) const override { return w == 1 ? shown : 0; }
    Harness() {
        for (int v = 1; v <= qvx::kVtrCount; ++v) {
            vtrs.VTRNicCard[v] = 1;
            vtrs.VTRIPAddress[v] = "127.0.0.1";
            vtrs.VTRPort[v] = "890";
            vtrs.VTRNumber[v] = static_cast<int16_t>(v);
        }
        // No sockets: the link keeps its books without sending anything.
        link = std::make_unique<qvx::DeviceLink>(loop, vtrs, routers, *this, nullptr);
        window.h = this;
        link->Events().Subscribe(qvx::kDeviceKindVtr, qvx::DeviceEvents::kEveryDevice, window);
    }
};

void Window::DeviceChanged(int, int vtr, qvx::DeviceChange what) {
    if (qvx::Names(what, qvx::DeviceChange::Status)) h->n += static_cast<uint64_t>(vtr);
    if (qvx::Names(what, qvx::DeviceChange::Timecode)) h->n += h->link->VTRTimecode(vtr).Text().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 2) return 0;
    h->shown = data[0] % qvx::kVtrCount + 1;
    const uint8_t mode = data[1];
    if (mode & 2) h->link->SendDeviceServerCommand(1, h->shown, std::string("\x61\x20\x06\x87", 4), 1);
    h->link->SendDeviceServerCommand(0, 1, "", 0);
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    platform::Datagram d;
    d.host = platform::Ipv4Address{0x7F000001};   // 127.0.0.1
    d.port = (mode & 4) ? 891 : 890;
    d.data = (mode & 1) ? h->link->LastSent(1).substr(0, 4) + body : body;
    h->link->wsDS_DataArrival(1, d);
    // Let the card come clear again now and then, so the queue and the poll keep turning.
    h->clock.Advance(std::chrono::milliseconds(60));
    for (int v = 1; v <= qvx::kVtrCount; ++v) h->n += h->link->VTRTimecode(v).Text().size() + h->link->Status(v).StatusText.size();
    return 0;
}
