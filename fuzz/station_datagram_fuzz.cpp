// Station datagrams reach the device server from the network: any bytes must get an answer of
// the right form or none, never a crash. The first bytes of the input become the deck cache and
// router configuration the datagram meets; the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/network_link.h"
#include "device_server/router_take_builders.h"
#include "device_server/station_service.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"

namespace {

struct World {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    // No such folder: the log's lines are lost, as for a log that cannot be written.
    platform::TestServices services{"/nonexistent/brindle-fuzz", "/nonexistent/brindle-fuzz"};
    platform::Desktop desktop;
    brindle::DeviceServer ds{loop, services, desktop, "/nonexistent/brindle-fuzz"};
    // The device server's protocol table, a few builders replaced by stand-ins.
    brindle::RouterTakeTable takes = brindle::kRouterTakeTable;
    // Every router counts as served by the network and nothing is sent to one.
    struct EveryRouterServed : brindle::NetworkDevices {
        brindle::NetworkLink* link = nullptr;
        void SetUpNetworkDevices() override { link->SetUpNetworkDevices(); }
        void RunNetworkPump() override {}
        void ConnectNetworkDevices() override { link->ConnectNetworkDevices(); }
        bool NetworkDeviceServes(int, int) override { return true; }
    } every_router_served;
    World() {
        brindle::DeviceServerSettings& s = ds.settings();
        for (int n = 1; n <= brindle::kNetworkDevices; ++n) {
            s.NetworkDevices[n].Enabled = true;
            s.NetworkDevices[n].DeviceType = brindle::kDeviceTypeRouter;
            s.NetworkDevices[n].DeviceId = static_cast<int16_t>(n);
            s.NetworkDevices[n].Protocol = static_cast<int16_t>(n * 3 % 23);
        }
        every_router_served.link = &ds.network();
        ds.SetNetworkDevices(every_router_served);
        const auto with = [this](std::initializer_list<int> positions, brindle::RouterTakeBuilder build) {
            for (int p : positions) takes[static_cast<size_t>(p - 1)].build = build;
        };
        with({brindle::kProtocolTarsel}, [](std::string_view t, brindle::RouterTakeForm, int, std::string*) {
            return std::string(t.substr(0, 5));
        });
        with({brindle::kProtocolUtah, brindle::kProtocolUtahZeroBased},
             [](std::string_view t, brindle::RouterTakeForm, int, std::string*) { return std::string(t); });
        with({brindle::kProtocolProBelMatrix1, brindle::kProtocolProBelMatrix0},
             [](std::string_view, brindle::RouterTakeForm f, int l, std::string*) {
                 return std::string(1, static_cast<char>((f == brindle::RouterTakeForm::Matrix1 ? 1 : 0) + l));
             });
        with({brindle::kProtocolGvg7000, brindle::kProtocolGvgNative},
             [](std::string_view, brindle::RouterTakeForm, int, std::string*) { return std::string(); });
        ds.UseRouterTakes(takes);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The deck cache the datagram meets.
    if (!in.empty()) {
        const size_t n = std::min<size_t>(static_cast<uint8_t>(in[0]) % 16, in.size() - 1);
        brindle::VTRCache& c = w.ds.VTRCaches(1 + static_cast<uint8_t>(in[0]) % 16);
        c.StatusReply.clear();
        c.TimeReply.clear();
        for (const std::string& b : brindle::SplitVtrBlocks(in.substr(1, n))) brindle::AcceptVtrReply(c, b, 0);
        in.remove_prefix(1 + n);
    }
    const std::string answer = w.ds.service().Answer(in);
    if (!answer.empty()) {
        // Every answer echoes the request's header.
        if (in.size() < qvx::kDeviceServerHeaderSize || answer.compare(0, 6, in.substr(0, 6)) != 0) std::abort();
        const auto kind = qvx::ClassifyDeviceServerAnswer(std::string_view(answer).substr(6)).kind;
        if (kind == qvx::AnswerKind::Other && answer.size() > 6 &&
            static_cast<uint8_t>(answer[6]) != qvx::kTimeReplyCmd1)
            std::abort();
    }
    for (int id = 0; id <= brindle::kDeviceIds; ++id)
        if (w.ds.RouterQueue(id).Waiting() > 10 || w.ds.VTRQueue(id).Waiting() > 10) std::abort();
    return 0;
}
