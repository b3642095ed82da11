// Arbitrary datagrams at a server channel's socket: reply parsing, acceptance, the dispatcher's
// routing, status decoding and the whole reception path of the link (with channels that send
// nothing, so no datagram leaves the process).
//
// Input: byte 0 picks the channel (mod 97); bit 0 of byte 1 makes the datagram the answer to the
// one in flight (its header becomes the last sent); the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/channel_state.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"

namespace {

struct Harness {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    Harness() {
        qvx::LinkConfig config;
        for (int ch = 0; ch <= qvx::kMaxChannel; ++ch) {
            config.channels[ch].enabled = false;   // nothing is sent
            config.channels[ch].address = "127.0.0.1";
            config.channels[ch].port = "331";
            config.channels[ch].domain = ch % 10;   // domains 0..9: out of range ones included
        }
        config.domains[3].unicode = true;
        link.Start(config);
        link.Stop();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 2) return 0;
    const int channel = data[0] % qvx::kChannelCount;
    const bool answer_in_flight = data[1] & 1;
    const std::string datagram(reinterpret_cast<const char*>(data + 2), size - 2);

    // The pure pieces, on their own.
    const qvx::ServerReply reply = qvx::ParseServerReply(datagram);
    (void)qvx::RouteReply(qvx::ReplyCode(reply.payload), reply.tag);
    qvx::ChannelState state;
    qvx::ChannelStatusBytes stored{};
    if (reply.payload.size() >= 2) qvx::DecodeChannelStatus(state, stored, reply.payload.substr(2), 30);
    (void)qvx::ConvertBlockForUnicode(datagram);
    for (bool unicode : {false, true}) (void)qvx::BlockForWire(datagram, unicode);

    // The reception path, from the channel's own server.
    h->link.queue().SetInFlight(channel, answer_in_flight ? std::string(reply.header) + std::string(2, '\0')
                                                          : std::string("1\0\0" "0", 4));
    h->link.wsSV_DataArrival(channel, platform::Datagram{datagram, platform::Ipv4Address{0x7F000001}, 331});
    h->link.wsSV_DataArrival(channel, platform::Datagram{datagram, platform::Ipv4Address{0x7F000002}, 331});   // foreign
    return 0;
}
