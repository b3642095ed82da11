// What the ID editors, the SpotBase and the sub-clip road rely on of a video server, asked of
// the simulator one request at a time: each answer the station acts on, with the bytes it reads.
// Operations by reference (rename, new extended ID) answer their status 0 for the server's time,
// then their outcome; a rename to a name in use ends with 11; an error status comes on demand.
#include "tools/video_server_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/byte_text.h"
#include "tests/tools/server_sim_peer.h"

namespace qvx {
namespace {

using qvx_test::Bytes;
using Peer = qvx_test::SimPeer;

const std::string kNewsClip = Bytes({'N', 'E', 'W', 'S', '0', '1', 0, 0});
const std::string kPromoClip = Bytes({'S', '0', '0', '0', '0', '0', '0', '1'});
const std::string kUnknownClip = Bytes({'G', 'O', 'N', 'E', 0, 0, 0, 0});

// A server of long IDs with one clip, its operations run by reference in 200 ms.
struct LongIdPeer : Peer {
    LongIdPeer() {
        sim.options().max_id_length = 40;
        sim.options().operation_references = true;
        sim.options().operation_ms = 200;
        SimClip& promo = sim.options().AddClip(kPromoClip);
        promo.long_id = "Summer promo";
        promo.som_frames = 300;
        promo.duration_frames = 900;
        promo.attributes[9] = "Campaign";
        SimClip& other = sim.options().AddClip(Bytes({'S', '0', '0', '0', '0', '0', '0', '2'}));
        other.long_id = "Winter promo";
    }
    std::string CountedText(int c1, int c2, const std::string& kept, const std::string& text) {
        return Bytes({c1, c2, static_cast<int>(kept.size() + text.size())}) + kept + text;
    }
    // C4 B3 + reference: the 16-bit status from the answer's fifth and sixth bytes, -1 if the
    // answer is not D4 B3.
    int Status(const std::string& reference) {
        const std::string a = Ask(Bytes({0xC4, 0xB3}) + reference);
        if (a.size() < 6 || a.substr(0, 2) != Bytes({0xD4, 0xB3})) return -1;
        return static_cast<uint8_t>(a[4]) * 256 + static_cast<uint8_t>(a[5]);
    }
    void Wait(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
};

TEST(ServerAnswers, ClipInformationOrNotFound) {
    Peer p;
    SimClip& news = p.sim.options().AddClip(kNewsClip);
    news.duration_frames = 900;
    const std::string a = p.Ask(Bytes({0xC8, 0x4A}) + kNewsClip);
    ASSERT_GE(a.size(), 2u + 94u);
    EXPECT_EQ(a.substr(0, 2), Bytes({0xDF, 0x5F}));
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0x4A}) + kUnknownClip), Bytes({0xD0, 0x00}));
}

TEST(ServerAnswers, LongIdLookUpGivesTheClipId8OrD0C4) {
    LongIdPeer p;
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Summer promo")), Bytes({0xD8, 0xC4}) + kPromoClip);
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Autumn promo")), Bytes({0xD0, 0xC4}));
}

TEST(ServerAnswers, LoadLookUpThirdByteTellsWhetherTheIdExists) {
    Peer p;
    p.sim.options().AddClip(kNewsClip);
    const std::string known = p.Ask(Bytes({0xA8, 0x18}) + kNewsClip);
    const std::string unknown = p.Ask(Bytes({0xA8, 0x18}) + kUnknownClip);
    ASSERT_EQ(known.size(), 3u);
    ASSERT_EQ(unknown.size(), 3u);
    EXPECT_EQ(known.substr(0, 2), Bytes({0x81, 0x18}));
    EXPECT_NE(known[2], 0);
    EXPECT_EQ(unknown, Bytes({0x81, 0x18, 0}));
}

TEST(ServerAnswers, IdStateBitsProtectedAndRecording) {
    Peer p;
    p.sim.options().AddClip(kNewsClip);
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0x84}) + kNewsClip), Bytes({0xD2, 0x84, 0x00, 0x00}));
    p.Ask(Bytes({0xCC, 0x84}) + kNewsClip + Bytes({0, 1, 0, 1}));   // protect it
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0x84}) + kNewsClip), Bytes({0xD2, 0x84, 0x00, 0x01}));
    // Cued for recording under its ID and recording: bit 3 of the first byte.
    p.Ask(Bytes({0xA8, 0x02}) + kNewsClip);
    p.Ask(Bytes({0x20, 0x02}));
    const std::string recording = p.Ask(Bytes({0xC8, 0x84}) + kNewsClip);
    ASSERT_EQ(recording.size(), 4u);
    EXPECT_EQ(recording[2] & 0x08, 0x08);
    EXPECT_EQ(recording[3] & 0x01, 0x01);
}

TEST(ServerAnswers, ExtendedIdAndAttributeValueFromTheFourthByte) {
    LongIdPeer p;
    EXPECT_EQ(p.Ask(Bytes({0xC8, 0xC3}) + kPromoClip), Bytes({0xDF, 0xC3, 12}) + "Summer promo");
    EXPECT_EQ(p.Ask(Bytes({0xC9, 0xC3}) + kPromoClip + Bytes({9})), Bytes({0xDF, 0xC3, 8}) + "Campaign");
    EXPECT_EQ(p.Ask(Bytes({0xC9, 0xC3}) + kPromoClip + Bytes({8})), Bytes({0xDF, 0xC3, 0}));   // never written
}

TEST(ServerAnswers, RenameTokenThenStatusZeroForTheServersTimeThenDone) {
    LongIdPeer p;
    const std::string a = p.Ask(p.CountedText(0xCF, 0xCA, kPromoClip, "Spring promo"));
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(a.substr(0, 2), Bytes({0xD4, 0xCA}));
    const std::string token = a.substr(2);
    EXPECT_EQ(p.Status(token), 0);
    p.Wait(150);
    EXPECT_EQ(p.Status(token), 0);
    p.Wait(60);
    EXPECT_EQ(p.Status(token), 1);
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Spring promo")), Bytes({0xD8, 0xC4}) + kPromoClip);
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Summer promo")), Bytes({0xD0, 0xC4}));
}

TEST(ServerAnswers, RenameToANameInUseEndsWithEleven) {
    LongIdPeer p;
    const std::string a = p.Ask(p.CountedText(0xCF, 0xCA, kPromoClip, "Winter promo"));
    ASSERT_EQ(a.size(), 6u);
    p.Wait(250);
    EXPECT_EQ(p.Status(a.substr(2)), 11);
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Summer promo")), Bytes({0xD8, 0xC4}) + kPromoClip);   // kept
}

TEST(ServerAnswers, ErrorStatusesTwoToTenOnDemandForOneOperation) {
    for (int error = 2; error <= 10; ++error) {
        SCOPED_TRACE(error);
        LongIdPeer p;
        p.sim.options().next_operation_outcome = error;
        const std::string failed = p.Ask(p.CountedText(0xCF, 0xCA, kPromoClip, "Spring promo"));
        p.Wait(250);
        EXPECT_EQ(p.Status(failed.substr(2)), error);
        // Nothing was renamed; the next operation is done as usual.
        EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Spring promo")), Bytes({0xD0, 0xC4}));
        const std::string next = p.Ask(p.CountedText(0xCF, 0xCA, kPromoClip, "Spring promo"));
        p.Wait(250);
        EXPECT_EQ(p.Status(next.substr(2)), 1);
    }
}

// A server that runs no operations by reference (the simulator's default, which test stations
// use) still answers a rename with its token, as every server does; the rename is done by the
// first status asked, on an 8-byte domain (the ID itself renamed) as on a long-ID one.
TEST(ServerAnswers, RenameOnAServerOfNoOperationsAnswersItsTokenAndIsDoneAtOnce) {
    struct Row { const char* what; int max_id_length; std::string renamed_asked; std::string old_asked; };
    const Row rows[] = {
        {"8-byte domain", 8, Bytes({0xC8, 0x4A}) + Bytes({'N', 'E', 'W', 'N', 'A', 'M', 'E', 0}),
         Bytes({0xC8, 0x4A}) + kPromoClip},
        {"long-ID domain", 40, Bytes({0xCF, 0xC4, 7}) + "NEWNAME", Bytes({0xCF, 0xC4, 12}) + "Summer promo"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        LongIdPeer p;
        p.sim.options().operation_references = false;
        p.sim.options().max_id_length = r.max_id_length;
        const std::string a = p.Ask(p.CountedText(0xCF, 0xCA, kPromoClip, "NEWNAME"));
        ASSERT_EQ(a.size(), 6u);
        ASSERT_EQ(a.substr(0, 2), Bytes({0xD4, 0xCA}));
        EXPECT_EQ(p.Status(a.substr(2)), 1);
        // Found under the new name, not under the old.
        EXPECT_EQ(p.Ask(r.renamed_asked).substr(0, 1), r.max_id_length > 8 ? Bytes({0xD8}) : Bytes({0xDF}));
        EXPECT_EQ(p.Ask(r.old_asked).substr(0, 1), Bytes({0xD0}));
    }
}

TEST(ServerAnswers, NewExtendedIdHandleThenStatusThenItsClipId8) {
    LongIdPeer p;
    // A sub clip of the promo: CF C2, count, 00 00, the parent's ClipID8, the new extended ID.
    const std::string a = p.Ask(p.CountedText(0xCF, 0xC2, Bytes({0, 0}) + kPromoClip, "Promo cut"));
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(a.substr(0, 2), Bytes({0xD4, 0xC2}));
    const std::string handle = a.substr(2);
    EXPECT_EQ(p.Status(handle), 0);
    EXPECT_EQ(p.Ask(Bytes({0xC4, 0xB4}) + handle), Bytes({0xD0, 0x00}));   // not made yet
    p.Wait(250);
    EXPECT_EQ(p.Status(handle), 1);
    const std::string made = p.Ask(Bytes({0xC4, 0xB4}) + handle);
    ASSERT_EQ(made.size(), 10u);
    EXPECT_EQ(made.substr(0, 2), Bytes({0xD8, 0xB4}));
    EXPECT_EQ(p.Ask(p.CountedText(0xCF, 0xC4, "", "Promo cut")), Bytes({0xD8, 0xC4}) + made.substr(2));
    // An unknown handle is no operation of the server's: an error, never "done".
    EXPECT_EQ(p.Status(Bytes({0x7F, 0, 0, 1})), 2);
}

TEST(ServerAnswers, ChannelStatusCarriesCueCompleteOnceTheCueHasSettled) {
    Peer p;
    p.sim.options().AddClip(kNewsClip);
    p.Codec().SetSettleDelays(500, 0);
    p.Ask(Bytes({0xA8, 0x02}) + kNewsClip);   // a record cue-up
    // 7B 20, then the status bytes; cue complete is bit 0 of the answer's fifth byte.
    const auto cue_complete = [&p] {
        const std::string a = p.Ask(Bytes({0x61, 0x20, 0x0B}));
        EXPECT_GE(a.size(), 5u);
        EXPECT_EQ(a.substr(0, 2), Bytes({0x7B, 0x20}));
        return a.size() >= 5 && (a[4] & 0x01) != 0;
    };
    EXPECT_FALSE(cue_complete());
    p.clock.Advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(cue_complete());
}

}  // namespace
}  // namespace qvx
