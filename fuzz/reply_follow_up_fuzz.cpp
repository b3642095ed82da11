// Fuzz target for the reply follow-up: the second dispatcher under every tag with every one of its
// codes (levels, extended-ID and attribute replies, reverse play, operation references, new IDs,
// operation status, clock, storage, formats and record settings), and the status follow-ups
// (7B 20) of idle polls, manual, crash and automation recordings on main and protect channels,
// the gang's timed start and the digitizing pre-roll's status.
// Input: byte 0 the channel, byte 1 the tag, byte 2 the reply code's index (the rest of the input
// is the data after the code), or with index 255 a raw payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/job_harness.h"
#include "fuzz/link_harness.h"
#include "fuzz/reply_payload.h"

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/id_conversation_records.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_link.h"

namespace {

constexpr uint16_t kCodes[] = {0xD451, 0xD851, 0xDF51, 0xD450, 0xD0C3, 0xD0C4, 0xDFC3, 0x722E,
                               0xD4C2, 0xD4CA, 0xD44F, 0xD8B4, 0xD4B3, 0xD4A4, 0xD5A4, 0x841C,
                               0xDAC7, 0xD8C7, 0xDC81, 0xD1C2, 0xD8C0, 0xDFCF, 0x7B20};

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
        conv.FollowUp().Attach();
        conv.FollowUp().Settings.add_id_kill_days = 3;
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
    // Half of the inputs drive a record sequence's channel variables.
    if (qvx::ChannelConversation* cv = qvx::IdConversationRecords::Channel(h->conv, channel)) {
        cv->AddIDNewID = std::string("NEW\0\0\0\0\0", 8);
        cv->AddIDLoopRecord = (tag & 1) != 0;
        cv->AddIDOpenEndedRecord = (tag & 2) != 0;
        cv->AddIDTimecodeMode = tag % 6;
        cv->ChannelNextRecordID = std::string("CRASH\0\0\0", 8);
    }
    if (qvx::FollowUpChannel* fc = h->conv.FollowUp().Channel(channel)) fc->ChannelNewIDWide = (tag & 4) != 0;
    // A gang waits for its start on a few channels around this one (players and recorders), with
    // an offset that the input chooses.
    qvx::ServerReports& reports = h->conv.FollowUp().Reports();
    for (int k = 0; k < 3; ++k) {
        const int member = (channel + k * 31) % qvx::kChannelCount;
        reports.GangStartPending[static_cast<size_t>(member)] = static_cast<uint8_t>((tag + k) % 4);
    }
    reports.GangOffset = (tag & 8) ? "00:00:00;10" : "23:59:59;29";

    fuzz_input::DeliverReply(h->link, channel, tag, payload);
    // Let the delayed status requests and bounded waits run.
    h->clock.Advance(std::chrono::milliseconds(60));
    fuzz_input::ClearQueues(h->link);
    return 0;
}
