// Arbitrary clip information blocks, as servers send them in DF 5F replies and as the bulk clip
// file carries them: the block decoding, its spreading over a ClipInfo slot, the duration and
// date decoders, the format check, and the kill-date reading of the attribute writer.
//
// Input: byte 0 picks the video standard (bit 0), the rate code for the duration decoder (bits
// 1-3), the format class (bits 4-5) and the domain flags (bits 6-7); the rest is the block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "server_link/link_records.h"

namespace {

// The clip store's agency and type lists take whatever the blocks name.
struct AnyLists : qvx::DomainListOffers {
    void AddDomainAgency(int, std::string_view a) override { (void)a.size(); }
    void AddDomainType(int, std::string_view t) override { (void)t.size(); }
};

struct Harness {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    qvx::ReplyDecoders decoders{link, loop};
    AnyLists lists;
    Harness() {
        link.Start(qvx::LinkConfig{});
        link.Stop();
        decoders.Attach();
        link.roles().Register<qvx::DomainListOffers>(lists);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::string_view block(reinterpret_cast<const char*>(data + 1), size - 1);
    const qvx::VideoStandard standard = control & 1 ? qvx::VideoStandard::Pal : qvx::VideoStandard::Ntsc;

    const qvx::ClipInfoBlock b = qvx::DecodeClipInfoBlock(block, standard);
    qvx::ClipInfoSlot slot;
    (void)qvx::ApplyClipInfoBlock(slot, b);
    if (b.FormatByte) (void)qvx::VideoFormatText(*b.FormatByte);
    (void)qvx::DecodeClipDuration((control >> 1) & 7, block);
    if (block.size() >= 2) (void)qvx::ShortDateText(qvx::DecodeServerDate(data[1], data[2]));
    if (block.size() >= 9) (void)qvx::ClipFormatAllowed(static_cast<uint8_t>(block[8]), (control >> 4) & 3);

    // Through the decoders, on a slot and a domain chosen by the input.
    qvx::LinkRecords::Domain(h->link, 2)->ExtendedIDs = control & 0x40;
    qvx::LinkRecords::Domain(h->link, 2)->LongIDs = control & 0x80;
    qvx::LinkRecords::Channel(h->link, 5)->ChannelFormatClass = (control >> 4) & 3;
    h->decoders.DecodeClipInfo(2, control % qvx::kClipInfoSlots, block);
    (void)h->decoders.CheckClipFormat(5, block, true);
    (void)h->decoders.BuildNumberedID(2, block.substr(0, 40), (control & 15) + 1);

    // The same bytes as the texts of an attribute write (a kill date typed by an operator).
    qvx::ClipAttributes a;
    a.id = std::string(block.substr(0, 8));
    a.kill_date = std::string(block.substr(0, 12));
    a.start_timecode = std::string(block.substr(0, 11));
    a.description = std::string(block);
    a.source = std::string(block.substr(block.size() / 2));
    (void)qvx::ParseShortDate(block);
    (void)qvx::BuildClipAttributeBlocks(a, control & 0x40, control & 0x80, block.substr(0, 40));
    return 0;
}
