// Fuzz target for the replies of the ID conversations: the list pages (D8 4C, D0 4C, D8 4D, D0 4D,
// DF 4C, DF 4D), ID sizes (D1 C3), server version (DF B1), clip information (DF 5F, also for
// jobs), ID not found (D0 00), ID status (D2 84, D0 84), ID existence (81 18) and the long-ID
// lookup (D8 C4), each with any tag, on 8-byte, long-ID and Unicode domains, plus the UTF-16
// folding. Input: byte 0 the channel, byte 1 the tag, byte 2 the reply code's index (the rest of
// the input is the data after the code), or with index 255 a raw payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/job_harness.h"
#include "fuzz/link_harness.h"
#include "fuzz/reply_payload.h"

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"

namespace {

constexpr uint16_t kCodes[] = {0xD84C, 0xD04C, 0xD84D, 0xD04D, 0xDF4C, 0xDF4D, 0xD1C3, 0xDFB1,
                               0xDF5F, 0xD000, 0xD284, 0xD084, 0x8118, 0xD8C4};

struct Harness {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    qvx::ReplyDecoders decoders{link, loop};
    qvx::IdConversations conv{link, decoders, loop};
    qvx::ServerJobConversation jobs{link, decoders, conv, loop};
    fuzz_input::FuzzConversationRoles roles{link, conv};
    Harness() {
        fuzz_input::StartFuzzLink(link, fuzz_input::FuzzLinkConfig());
        decoders.Attach();
        conv.Attach();
        fuzz_input::WireFuzzConversations(link, roles);
        fuzz_input::WireFuzzJobs(jobs);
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
    for (int list_mode : {1, 21}) {
        (void)qvx::FoldUnicodeReply(payload, tag, list_mode);
        (void)qvx::FoldSingleByteReply(payload, tag, list_mode);
    }

    fuzz_input::DeliverReply(h->link, channel, tag, payload);
    fuzz_input::ClearQueues(h->link);
    return 0;
}
