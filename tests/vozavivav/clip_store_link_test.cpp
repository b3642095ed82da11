// The clip store on the station's whole reply path, against the video-server simulator on
// loopback: the link, its reply decoders and ID conversations, and ClipStoreLink, on three
// domains at once (8-byte IDs; long IDs on an extended Unicode server; long IDs of up to 20
// characters). What the catalogue holds must arrive in the clip store, row by row, with the
// attributes only extended servers give and the family clips' long IDs.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services.h"
#include "tests/server_link/conversation_station.h"
#include "vozavivav/clip_store_link.h"

namespace qvx {
namespace {

struct StoreStation : ConversationStation {
    platform::TestServices box_services;
    Settings settings = SettingsOf();
    ClipStoreLink clip_store{link, decoders, conv, settings, loop, box_services, Config()};

    StoreStation() { clip_store.Start(); }

    static Settings SettingsOf() {
        Settings s;
        const int domain_of[] = {0, 1, 1, 2, 2, 3};
        for (int ch = 1; ch <= 5; ++ch) s.channels.ChannelDomain[static_cast<size_t>(ch)] = static_cast<int16_t>(domain_of[ch]);
        return s;
    }
    static ClipStoreLinkConfig Config() {
        ClipStoreLinkConfig c;
        c.base_port = 0;
        return c;
    }
    const VozavIvavRow* Row(int domain, const std::string& id8) {
        const int32_t r = clip_store.store().FindRow(domain, id8);
        return r ? clip_store.store().Table(domain)->Row(r) : nullptr;
    }
    int32_t Rows(int domain) { return clip_store.store().Table(domain)->RowCount; }
};

std::string Utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

SimClip Clip(std::string long_id, std::string family = "", std::map<int, std::string> attributes = {}) {
    SimClip c;
    c.long_id = std::move(long_id);
    c.family = std::move(family);
    c.attributes = std::move(attributes);
    c.duration_frames = 900;
    return c;
}

TEST(ClipStoreLink, EveryDomainLoadsItsCatalogueThroughTheLinksDecoders) {
    StoreStation t;
    t.config.domains[2].logging = true;
    t.Catalogue(1).AddClip(Id8("AAA"), Clip(""));
    t.Catalogue(1).AddClip(Id8("AA1"), Clip("", Id8("AAA")));
    // The Unicode server keeps its text attributes as UTF-16, as the station writes them there.
    t.Catalogue(2).AddClip(Id8("X1"), Clip("Évening news", "", {{7, Utf16("ann")}, {8, Utf16("News")},
                                                                 {12, Utf16("The whole evening bulletin")},
                                                                 {13, Utf16("AGY")}, {14, Utf16("u1")}, {17, Utf16("u4")}}));
    t.Catalogue(2).AddClip(Id8("X2"), Clip("Évening news part 2", Id8("X1")));
    t.Catalogue(3).AddClip(Id8("P1"), Clip("Promo one"));
    t.Catalogue(3).AddClip(Id8("P2"), Clip("Promo one cut", Id8("P1")));
    t.StartAndSettle();
    t.Advance(2000);

    // 8-byte domain: rows named by their ClipID8.
    ASSERT_EQ(t.Rows(1), 2);
    ASSERT_NE(t.Row(1, Id8("AA1")), nullptr);
    EXPECT_EQ(t.Row(1, Id8("AA1"))->Family, Id8("AAA"));   // the ClipID8 as the server has it
    EXPECT_FALSE(t.link.Domain(1)->ListInProgress);
    EXPECT_TRUE(t.clip_store.paging().timeMB(1)->Enabled());

    // Extended Unicode domain: long IDs folded from UTF-16, attributes read one by one.
    ASSERT_EQ(t.Rows(2), 2);
    const VozavIvavRow* x1 = t.Row(2, Id8("X1"));
    ASSERT_NE(x1, nullptr);
    EXPECT_EQ(x1->Code, "Évening news");
    EXPECT_EQ(x1->UserName, "ann");
    EXPECT_EQ(x1->Department, "News");
    EXPECT_EQ(x1->Description, "The whole evening bulletin");
    EXPECT_EQ(x1->Agency, "AGY");
    EXPECT_EQ(x1->UF1, "u1");
    EXPECT_EQ(x1->UF4, "u4");
    ASSERT_NE(t.Row(2, Id8("X2")), nullptr);
    EXPECT_EQ(t.Row(2, Id8("X2"))->Family, "Évening news");   // the family clip's long ID
    EXPECT_NE(std::find(t.log.begin(), t.log.end(), "VozavIvav Add 3  " + Id8("X1") + " Évening news"), t.log.end());

    // Long IDs without Unicode: a sub clip's family is asked for by its ClipID8.
    ASSERT_EQ(t.Rows(3), 2);
    ASSERT_NE(t.Row(3, Id8("P2")), nullptr);
    EXPECT_EQ(t.Row(3, Id8("P2"))->Code, "Promo one cut");
    EXPECT_EQ(t.Row(3, Id8("P2"))->Family, "Promo one");
    for (int d = 1; d <= 3; ++d) EXPECT_FALSE(t.clip_store.paging().ListOpen(d)) << d;
}

TEST(ClipStoreLink, AddedAndRemovedClipsReachTheStoreOnEveryKindOfDomain) {
    StoreStation t;
    t.Catalogue(1).AddClip(Id8("AAA"), Clip(""));
    t.Catalogue(2).AddClip(Id8("X1"), Clip("One", "", {{12, "first"}}));
    t.Catalogue(3).AddClip(Id8("P1"), Clip("Promo one"));
    t.StartAndSettle();
    for (int d = 1; d <= 3; ++d) t.clip_store.paging().timeMB(d)->SetEnabled(true);   // the splash closed
    t.Advance(2000);

    t.Catalogue(1).AddClip(Id8("BBB"), Clip(""));
    t.Catalogue(1).RemoveClip(Id8("AAA"));
    t.Catalogue(2).AddClip(Id8("X2"), Clip("Two", "", {{12, Utf16("second")}}));
    t.Catalogue(2).RemoveClip(Id8("X1"));
    t.Catalogue(3).AddClip(Id8("P2"), Clip("Promo two"));
    t.Advance(6000);

    struct Row { int domain; const char* gone; const char* there; const char* code; };
    const Row rows[] = {{1, "AAA", "BBB", ""}, {2, "X1", "X2", "Two"}, {3, "", "P2", "Promo two"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.domain);
        if (*r.gone) EXPECT_EQ(t.Row(r.domain, Id8(r.gone)), nullptr);
        ASSERT_NE(t.Row(r.domain, Id8(r.there)), nullptr);
        EXPECT_EQ(t.Row(r.domain, Id8(r.there))->Code, r.domain == 1 ? Id8(r.there) : std::string(r.code));
        EXPECT_TRUE(t.clip_store.paging().IsRemovedQueueEmpty(r.domain));
    }
    EXPECT_EQ(t.Row(2, Id8("X2"))->Description, "second");
    EXPECT_EQ(t.Rows(3), 2);
    // Unicode mode is asked of the Unicode domain's own channels only, before each removed list.
    EXPECT_FALSE(t.Sim(1).UnicodeMode());
    EXPECT_FALSE(t.Sim(5).UnicodeMode());
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

TEST(ClipStoreLink, TheStoreTakesTheVideoStandardOfTheSettingsReadBeforeStart) {
    // The station builds the clip store before it reads QVX.INI.
    ConversationStation t;
    platform::TestServices box_services;
    Settings settings;
    ClipStoreLink clip_store{t.link, t.decoders, t.conv, settings, t.loop, box_services};
    settings.general.VideoStandardPal = kTrue;
    clip_store.config().base_port = 0;
    clip_store.Start();
    EXPECT_EQ(clip_store.store().standard(), VideoStandard::Pal);
}

}  // namespace
}  // namespace qvx
