// The list record's clip information chain on the station's whole reply path (link, decoders, ID
// conversations, reply follow-up and the clip store) against the simulator: on an extended
// Unicode domain each listed clip's attributes are asked one by one before its row is stored and
// the next clip is asked for; an attribute or a parent's long ID the server keeps no value of
// must not stop the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/dates.h"
#include "platform/services.h"
#include "server_link/reply_follow_up.h"
#include "tests/vozavivav/store_station.h"
#include "vozavivav/clip_store_link.h"

namespace qvx {
namespace {

// The clip store with the reply follow-up attached, as in the station.
struct ChainStation : StoreStation {
    ChainStation() { conv.FollowUp().Attach(); }

    // The tags of the requests sent on the channel whose block begins with `head`.
    std::vector<int> TagsOf(int channel, const std::string& head) {
        std::vector<int> tags;
        for (const LinkTraceLine& l : trace)
            if (l.channel == channel && l.sent && !l.retry && l.datagram.substr(5, head.size()) == head)
                tags.push_back(static_cast<uint8_t>(l.datagram[1]));
        return tags;
    }
    bool Logged(std::string_view part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

std::string Utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

SimClip Clip(std::string long_id, std::string family = "") {
    SimClip c;
    c.long_id = std::move(long_id);
    c.family = std::move(family);
    c.record_date = SimServerDate(2026, 3, 15);
    c.attributes = {{7, Utf16("ann")}, {8, Utf16("News")}, {9, Utf16("Evening")}, {12, Utf16("The whole bulletin")},
                    {13, Utf16("AGY")}, {14, Utf16("u1")}, {15, Utf16("u2")}, {16, Utf16("u3")}, {17, Utf16("u4")},
                    {19, std::string(1, '\x03') + std::string(13, '\0')}};
    return c;
}

TEST(ListAttributeChain, EachListedClipIsCompletedAttributeByAttributeBeforeTheNextIsAsked) {
    ChainStation t;
    t.config.domains[2].logging = true;
    t.Catalogue(2).AddClip(Id8("X1"), Clip("Evening news"));
    t.StartAndSettle();
    t.Advance(2000);

    // The record date, the codec, the owner .. user field 4 and the AFD value, each under 30 + its
    // number on the domain's list channel.
    EXPECT_EQ(t.TagsOf(3, Bytes({0xC9, 0xC3}) + Id8("X1")),
              (std::vector<int>{30, 31, 37, 38, 39, 42, 43, 44, 45, 46, 47, 49}));
    // The record is stored at the chain's end, and only then the next ID asked for.
    const Lines lines = t.Exchanges(3);
    auto last = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("< 49:", 0) == 0; });
    ASSERT_NE(last, lines.end());
    ASSERT_NE(last + 1, lines.end());
    EXPECT_EQ(*(last + 1), Tx(request_tag::kLongFullList, Bytes({0xC0, 0x4D})));
    EXPECT_TRUE(t.Logged("VozavIvav Add 3  " + Id8("X1") + " Evening news"));

    const std::optional<VozavIvavClip> row = t.Row(2, Id8("X1"));
    ASSERT_NE(row, std::nullopt);
    EXPECT_EQ(row->CodecRecorded, "MPEG2 4:2:2");   // the simulator's codec attribute
    EXPECT_EQ(row->UserName, "ann");
    EXPECT_EQ(row->Department, "News");
    EXPECT_EQ(row->Title, "Evening");
    EXPECT_EQ(row->Description, "The whole bulletin");
    EXPECT_EQ(row->Agency, "AGY");
    EXPECT_EQ(row->UF1 + row->UF2 + row->UF3 + row->UF4, "u1u2u3u4");
    // The record date came from the file time (the day, with its time of day).
    EXPECT_EQ(row->RecordDate.StartOfDay(), DateSerial(2026, 3, 15));
    EXPECT_NE(row->RecordDate, DateSerial(2026, 3, 15));
    EXPECT_FALSE(t.clip_store.paging().ListOpen(2));
}

// The codec's name is the one attribute the server sends single-byte on every domain: a letter of
// its code page reads as that letter, as the same clip's codec reads from the bulk file.
TEST(ListAttributeChain, TheCodecsNameReadsInTheServersCodePage) {
    ChainStation t;
    SimClip c = Clip("Promo");
    c.attributes[1] = "ProRes\xAE 422 \xB5";
    t.Catalogue(2).AddClip(Id8("X1"), c);
    t.StartAndSettle();
    t.Advance(2000);
    const std::optional<VozavIvavClip> row = t.Row(2, Id8("X1"));
    ASSERT_NE(row, std::nullopt);
    EXPECT_EQ(row->CodecRecorded, "ProRes\u00ae 422 \u00b5");
}

TEST(ListAttributeChain, AValueTheServerDoesNotKeepNeverStopsTheList) {
    struct Row { const char* what; std::set<int> missing; bool parent_gone; };
    const Row rows[] = {
        {"an older server without the AFD attribute", {19}, false},
        {"a server without the title attribute", {9}, false},
        {"a sub clip whose parent is gone", {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ChainStation t;
        t.Catalogue(2).missing_attributes = r.missing;
        t.Catalogue(2).AddClip(Id8("X1"), Clip("One"));
        t.Catalogue(2).AddClip(Id8("X2"), Clip("Two", r.parent_gone ? Id8("GONE") : ""));
        t.Catalogue(2).AddClip(Id8("X3"), Clip("Three"));
        t.StartAndSettle();
        t.Advance(3000);

        // Every clip is stored within one list: no stall, no second load of the whole list.
        for (const char* id : {"X1", "X2", "X3"}) EXPECT_NE(t.Row(2, Id8(id)), std::nullopt) << id;
        EXPECT_FALSE(t.clip_store.paging().ListOpen(2));
        EXPECT_FALSE(t.Logged("stalled"));
        EXPECT_FALSE(t.Logged("VozavIvav"));   // the domain does not log its list
        EXPECT_EQ(t.TagsOf(3, Bytes({0xC1, 0x4C, 0x21})).size(), 1u);
        const std::optional<VozavIvavClip> x2 = t.Row(2, Id8("X2"));
        ASSERT_NE(x2, std::nullopt);
        EXPECT_EQ(x2->Title, r.missing.count(9) ? "" : "Evening");
        EXPECT_EQ(x2->UF4, "u4");
        if (r.parent_gone) EXPECT_EQ(x2->Family, "");   // the parent's long ID is unknown
    }
}

}  // namespace
}  // namespace qvx
