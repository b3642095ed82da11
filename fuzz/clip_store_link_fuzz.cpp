// Fuzz target for the list replies on their whole way into the clip store: the list pages, ID
// sizes, server version, clip information, ID not found and ID status replies through the link's
// decoders into the paging and the store, and the DF C3 answers the clip store takes itself (the
// family clip's long ID under tag 1, the list record's attribute chain under tags 30..49), with
// any tag on 8-byte, long-ID and extended Unicode domains. Input: byte 0 the channel, byte 1 the
// tag, byte 2 the reply code's index (the rest of the input is the data after the code), or with
// index 255 a raw payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/link_harness.h"
#include "fuzz/reply_payload.h"

#include "core/settings.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "server_link/unicode_folding.h"
#include "vozavivav/clip_store_link.h"
#include "server_link/link_records.h"

namespace {

constexpr uint16_t kCodes[] = {0xD84C, 0xD04C, 0xD84D, 0xD04D, 0xDF4C, 0xDF4D, 0xD1C3,
                               0xDFB1, 0xDF5F, 0xD000, 0xD284, 0xDFC3, 0xDFC3, 0xDFC3};

qvx::Settings SettingsOf() {
    qvx::Settings s;
    for (int ch = 1; ch < qvx::kServerChannelCount; ++ch) s.channels.ChannelDomain[static_cast<size_t>(ch)] = static_cast<int16_t>(ch % 4);
    return s;
}

qvx::ClipStoreLinkConfig ConfigOf() {
    qvx::ClipStoreLinkConfig c;
    c.base_port = 0;
    c.program_folder = "/tmp";
    return c;
}

struct Harness {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    qvx::Settings settings = SettingsOf();
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    qvx::ReplyDecoders decoders{link, loop};
    qvx::IdConversations conv{link, decoders, loop};
    qvx::ClipStoreLink clip_store{link, conv, settings, loop, services, ConfigOf()};
    Harness() {
        qvx::LinkConfig config = fuzz_input::FuzzLinkConfig();
        config.domains[2].logging = true;
        fuzz_input::StartFuzzLink(link, config);
        qvx::LinkRecords::Domain(link, 1)->ListChannel = 1;
        qvx::LinkRecords::Domain(link, 2)->ListMode = 21;
        qvx::LinkRecords::Domain(link, 2)->ListChannel = 2;
        decoders.Attach();
        conv.Attach();
        clip_store.Start();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 3) return 0;
    fuzz_input::Reply in = fuzz_input::ReadReply(data, size, kCodes);
    const int channel = in.channel_byte % qvx::kChannelCount;
    const int tag = in.tag;
    std::string payload = std::move(in.payload);
    fuzz_input::DeliverReply(h->link, channel, tag, payload);
    fuzz_input::ClearQueues(h->link);
    return 0;
}
