// The clip store on the station's whole reply path, against the video-server simulator on
// loopback: the link, its reply decoders and ID conversations, and ClipStoreLink, on three
// domains at once (8-byte IDs; long IDs on an extended Unicode server; long IDs of up to 20
// characters). What the catalogue holds must arrive in the clip store, row by row, with the
// attributes only extended servers give and the family clips' long IDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/text_utils.h"
#include "platform/services.h"
#include "server_link/id_utilities.h"
#include "tests/vozavivav/store_station.h"
#include "vozavivav/clip_store_link.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {


std::string LinkUtf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

SimClip LinkClip(std::string long_id, std::string family = "", std::map<int, std::string> attributes = {}) {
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
    t.Catalogue(1).AddClip(Id8("AAA"), LinkClip(""));
    t.Catalogue(1).AddClip(Id8("AA1"), LinkClip("", Id8("AAA")));
    // The Unicode server keeps its text attributes as UTF-16, as the station writes them there.
    t.Catalogue(2).AddClip(Id8("X1"), LinkClip("Évening news", "", {{7, LinkUtf16("ann")}, {8, LinkUtf16("News")},
                                                                 {12, LinkUtf16("The whole evening bulletin")},
                                                                 {13, LinkUtf16("AGY")}, {14, LinkUtf16("u1")}, {17, LinkUtf16("u4")}}));
    t.Catalogue(2).AddClip(Id8("X2"), LinkClip("Évening news part 2", Id8("X1")));
    t.Catalogue(3).AddClip(Id8("P1"), LinkClip("Promo one"));
    t.Catalogue(3).AddClip(Id8("P2"), LinkClip("Promo one cut", Id8("P1")));
    t.StartAndSettle();
    t.Advance(2000);

    // 8-byte domain: rows named by their ClipID8.
    ASSERT_EQ(t.Rows(1), 2);
    ASSERT_NE(t.Row(1, Id8("AA1")), std::nullopt);
    EXPECT_EQ(t.Row(1, Id8("AA1"))->Family, Id8("AAA"));   // the ClipID8 as the server has it
    EXPECT_FALSE(t.link.Domain(1)->ListInProgress);
    EXPECT_TRUE(t.clip_store.paging().timeMB(1)->Enabled());

    // Extended Unicode domain: long IDs folded from UTF-16, attributes read one by one.
    ASSERT_EQ(t.Rows(2), 2);
    const std::optional<VozavIvavClip> x1 = t.Row(2, Id8("X1"));
    ASSERT_NE(x1, std::nullopt);
    EXPECT_EQ(x1->Code, "Évening news");
    EXPECT_EQ(x1->UserName, "ann");
    EXPECT_EQ(x1->Department, "News");
    EXPECT_EQ(x1->Description, "The whole evening bulletin");
    EXPECT_EQ(x1->Agency, "AGY");
    EXPECT_EQ(x1->UF1, "u1");
    EXPECT_EQ(x1->UF4, "u4");
    ASSERT_NE(t.Row(2, Id8("X2")), std::nullopt);
    EXPECT_EQ(t.Row(2, Id8("X2"))->Family, "Évening news");   // the family clip's long ID
    EXPECT_NE(std::find(t.log.begin(), t.log.end(), "VozavIvav Add 3  " + Id8("X1") + " Évening news"), t.log.end());

    // Long IDs without Unicode: a sub clip's family is asked for by its ClipID8.
    ASSERT_EQ(t.Rows(3), 2);
    ASSERT_NE(t.Row(3, Id8("P2")), std::nullopt);
    EXPECT_EQ(t.Row(3, Id8("P2"))->Code, "Promo one cut");
    EXPECT_EQ(t.Row(3, Id8("P2"))->Family, "Promo one");
    for (int d = 1; d <= 3; ++d) EXPECT_FALSE(t.clip_store.paging().ListOpen(d)) << d;
}

TEST(ClipStoreLink, AddedAndRemovedClipsReachTheStoreOnEveryKindOfDomain) {
    StoreStation t;
    t.Catalogue(1).AddClip(Id8("AAA"), LinkClip(""));
    t.Catalogue(2).AddClip(Id8("X1"), LinkClip("One", "", {{12, "first"}}));
    t.Catalogue(3).AddClip(Id8("P1"), LinkClip("Promo one"));
    t.StartAndSettle();
    for (int d = 1; d <= 3; ++d) t.clip_store.paging().timeMB(d)->SetEnabled(true);   // the splash closed
    t.Advance(2000);

    t.Catalogue(1).AddClip(Id8("BBB"), LinkClip(""));
    t.Catalogue(1).RemoveClip(Id8("AAA"));
    t.Catalogue(2).AddClip(Id8("X2"), LinkClip("Two", "", {{12, LinkUtf16("second")}}));
    t.Catalogue(2).RemoveClip(Id8("X1"));
    t.Catalogue(3).AddClip(Id8("P2"), LinkClip("Promo two"));
    t.Advance(6000);

    struct Row { int domain; const char* gone; const char* there; const char* code; };
    const Row rows[] = {{1, "AAA", "BBB", ""}, {2, "X1", "X2", "Two"}, {3, "", "P2", "Promo two"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.domain);
        if (*r.gone) EXPECT_EQ(t.Row(r.domain, Id8(r.gone)), std::nullopt);
        ASSERT_NE(t.Row(r.domain, Id8(r.there)), std::nullopt);
        EXPECT_EQ(t.Row(r.domain, Id8(r.there))->Code, r.domain == 1 ? Id8(r.there) : std::string(r.code));
        EXPECT_TRUE(t.clip_store.paging().IsRemovedQueueEmpty(r.domain));
    }
    EXPECT_EQ(t.Row(2, Id8("X2"))->Description, "second");
    EXPECT_EQ(t.Rows(3), 2);
    // Unicode mode is asked of the Unicode domain's own channels only, before each removed list.
    EXPECT_FALSE(t.Sim(1).UnicodeMode());
    EXPECT_FALSE(t.Sim(5).UnicodeMode());
}

// One server fills a clip's type and agency fields with NULs, another with blanks: on every kind of
// domain, the Unicode one included (whose lists keep a text as it comes), the domain's lists hold
// each text once and a "By Type" or "By Agency" search finds both clips.
TEST(ClipStoreLink, TypesAndAgenciesPaddedWithNulsOrBlanksAreOneText) {
    StoreStation t;
    struct Row { const char* kind; int domain; };
    const Row rows[] = {{"8-byte IDs", 1}, {"extended Unicode IDs", 2}, {"long IDs of 9-32", 3}};
    for (const Row& r : rows) {
        SimClip nuls = LinkClip(r.domain == 1 ? "" : "Padded with NULs");
        nuls.type = "AD";   // the simulator fills the rest of each field with NULs
        nuls.agency = "ACME";
        SimClip blanks = LinkClip(r.domain == 1 ? "" : "Padded with blanks");
        blanks.type = "AD   ";
        blanks.agency = "ACME" + std::string(11, ' ');
        t.Catalogue(r.domain).AddClip(Id8("NULS"), nuls);
        t.Catalogue(r.domain).AddClip(Id8("BLANKS"), blanks);
    }
    t.StartAndSettle();
    t.Advance(2000);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        ASSERT_EQ(t.Rows(r.domain), 2);
        const VozavIvavTable& table = *t.clip_store.store().Table(r.domain);
        EXPECT_EQ(std::vector<std::string>(table.Types.begin() + 1, table.Types.begin() + 1 + table.TypeCount),
                  std::vector<std::string>{"AD"});
        const auto found = [&](const char* filter) {
            t.clip_store.store().BuildVozavIvavView(r.domain, filter, 0, true);
            return t.clip_store.store().ViewRows(r.domain).size();
        };
        EXPECT_EQ(found("TYPE = 'AD'"), 2u);
        EXPECT_EQ(t.Row(r.domain, Id8("NULS"))->ClipType, "AD");
        // Extended-ID domains keep their agency as a text attribute, which this clip has none of.
        if (r.domain == 2) continue;
        EXPECT_EQ(found("AGENCY = 'ACME'"), 2u);
        EXPECT_EQ(std::vector<std::string>(table.Agencies.begin() + 1, table.Agencies.begin() + 1 + table.AgencyCount),
                  std::vector<std::string>{"ACME"});
    }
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
    ClipStoreLink clip_store{t.link, t.conv, settings, t.loop, box_services};
    settings.general.VideoStandardPal = true;
    clip_store.config().base_port = 0;
    clip_store.Start();
    EXPECT_EQ(clip_store.store().standard(), VideoStandard::Pal);
}

// Texts with Latin-1 letters written to a clip as the station writes them after a recording,
// then read back by every reader: the clip information decoder, the ID information window and the
// clip store (and its agency and type lists). Inside the station they are the same UTF-8 texts;
// on the wire of a domain without Unicode they are Windows-1252, on a Unicode one UTF-16.
TEST(ClipTexts, LatinLettersRoundTripOnAByteDomain) {
    StoreStation t;
    t.Catalogue(1).AddClip(Id8("CAFE"), LinkClip(""));
    t.StartAndSettle();
    t.Advance(2000);
    ClipAttributes a;
    a.id = Id8("CAFE");
    a.description = "Café crème brûlée";
    a.agency = "Agência Ñu";
    a.type = "Séri";
    a.source = a.user = a.department = a.title = std::string(kKeepAttribute);
    for (auto& f : a.user_fields) f = std::string(kKeepAttribute);
    EXPECT_TRUE(t.decoders.WriteClipAttributes(1, a).refused.empty());
    t.Advance(500);
    // On the wire and on the server: one byte a letter, Windows-1252.
    const SimClip& clip = t.Catalogue(1).clips[Id8("CAFE")];
    EXPECT_EQ(clip.description.substr(0, 17), "Caf\xE9 cr\xE8me br\xFBl\xE9" "e");
    EXPECT_EQ(clip.agency.substr(0, 10), "Ag\xEAncia \xD1u");
    EXPECT_EQ(clip.type.substr(0, 4), "S\xE9ri");

    // The ID information window asks for the clip's information (tag 2).
    t.conv.AskSpotInfo({1, Id8("CAFE"), ""});
    (void)t.conv.TakeSpotInfo();   // as the ID information window loads
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("CAFE");
    t.link.SendChannelCommand(1, Bytes({0xC8, 0x4A}) + Id8("CAFE"), 2, false);
    t.Advance(300);
    const ClipInfoSlot& slot = *t.decoders.ClipInfo(kClipInfoSpotInfo);
    EXPECT_EQ(CleanIDText(slot.ClipInfoDescription), a.description);
    EXPECT_EQ(CleanIDText(slot.ClipInfoAgency), a.agency);
    EXPECT_EQ(CleanIDText(slot.ClipInfoType), a.type);
    EXPECT_EQ(CleanIDText(t.spot.Get(IdInformationField::Description)), a.description);
    EXPECT_EQ(CleanIDText(t.spot.Get(IdInformationField::Agency)), a.agency);
    EXPECT_EQ(CleanIDText(t.spot.Get(IdInformationField::Type)), a.type);
    EXPECT_EQ(CleanIDText(t.conv.SpotInfoAnswered().description), a.description);
    EXPECT_EQ(CleanIDText(t.conv.SpotInfoAnswered().agency), a.agency);
    EXPECT_EQ(CleanIDText(t.conv.SpotInfoAnswered().type), a.type);

    // The clip store learns of the change with the next added-ID list.
    t.Catalogue(1).added.push_back(Id8("CAFE"));
    t.clip_store.paging().timeMB(1)->SetEnabled(true);
    t.Advance(3000);
    const std::optional<VozavIvavClip> row = t.Row(1, Id8("CAFE"));
    ASSERT_NE(row, std::nullopt);
    EXPECT_EQ(CleanIDText(row->Description), a.description);
    EXPECT_EQ(CleanIDText(row->Agency), a.agency);
    EXPECT_EQ(CleanIDText(row->ClipType), a.type);
    // The lists of a byte domain hold what the store makes of a text there (every letter from
    // "{" up a blank): one blank a letter, so the texts arrived as letters, not as UTF-8 bytes.
    const VozavIvavTable& table = *t.clip_store.store().Table(1);
    EXPECT_NE(std::find(table.Agencies.begin(), table.Agencies.end(), "Ag ncia  u"), table.Agencies.end());
    EXPECT_NE(std::find(table.Types.begin(), table.Types.end(), "S ri"), table.Types.end());
}

TEST(ClipTexts, ALetterWindows1252LacksIsRefusedWithAMessageAndNeverSent) {
    StoreStation t;
    t.Catalogue(1).AddClip(Id8("OMEGA"), LinkClip(""));
    t.Catalogue(2).AddClip(Id8("X1"), LinkClip("Omega"));
    t.StartAndSettle();
    t.Advance(2000);
    t.ClearExchanges();
    struct Row { int channel; std::string field; std::string text; };
    // A byte domain stores no Greek description; a Unicode domain stores it (UTF-16) but not a
    // Greek type, which stays a single-byte field there too.
    const Row rows[] = {{1, "description", "Ωmega news"}, {3, "type", "ΩΩ"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        t.boxes.clear();
        t.log.clear();
        ClipAttributes a;
        a.id = Id8(r.channel == 1 ? "OMEGA" : "X1");
        a.description = r.channel == 1 ? r.text : "Ωmega news";
        a.type = r.channel == 1 ? "NEWS" : r.text;
        a.source = a.user = a.department = a.title = std::string(kKeepAttribute);
        for (auto& f : a.user_fields) f = std::string(kKeepAttribute);
        const ClipAttributeBlocks out = t.decoders.WriteClipAttributes(r.channel, a);
        ASSERT_EQ(out.refused.size(), 1u);
        EXPECT_EQ(out.refused[0].field, r.field);
        t.Advance(500);
        const std::string message = "SV: " + std::to_string(r.channel) + " cannot store the " + r.field + " \"" +
                                    r.text + "\": its server keeps this text in Western European letters only "
                                    "(Windows-1252).  It was not sent.";
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_EQ(t.boxes[0].text, message);
        EXPECT_EQ(t.boxes[0].title, "Warning!");
        EXPECT_NE(std::find(t.log.begin(), t.log.end(), message), t.log.end());
        // Nothing of the refused text reached the server; the rest did.
        for (const SimCodec::Received& d : t.Sim(r.channel).ReceivedDatagrams())
            EXPECT_EQ(d.datagram.find("\xCE\xA9"), std::string::npos);
        const SimClip& clip = t.Catalogue(r.channel == 1 ? 1 : 2).clips[a.id];
        if (r.channel == 1) {
            EXPECT_EQ(clip.description, std::string(25, '\0'));
            EXPECT_EQ(clip.type.substr(0, 4), "NEWS");
        } else {
            EXPECT_EQ(clip.type, std::string(5, '\0'));
            EXPECT_EQ(clip.attributes.at(12), Utf8ToUtf16LeBytes("Ωmega news"));
        }
    }
    // A request of another kind with such a text (a long-ID lookup on a byte domain) is refused
    // the same way, where it is made.
    t.boxes.clear();
    const size_t before = t.Sim(5).ReceivedCount();
    t.link.SendChannelCommand(5, Bytes({0xCF, 0xC4, 4}) + "Ωx", 3, false);
    t.Advance(100);
    const auto& got = t.Sim(5).ReceivedDatagrams();
    for (size_t i = before; i < got.size(); ++i) EXPECT_NE(got[i].datagram.substr(5, 2), "\xCF\xC4");
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text.rfind("SV: 5 cannot store the text \"Ωx\"", 0), 0u);
}

TEST(ClipTexts, LatinLettersRoundTripOnAUnicodeDomain) {
    StoreStation t;
    t.Catalogue(2).AddClip(Id8("X1"), LinkClip("Évening news"));
    t.StartAndSettle();
    t.Advance(2000);
    ASSERT_TRUE(t.link.Domain(2)->ExtendedIDs);
    ClipAttributes a;
    a.id = Id8("X1");
    a.description = "Café crème brûlée";
    a.agency = "Agência Ñu";
    a.type = "Séri";
    a.source = a.user = a.department = a.title = std::string(kKeepAttribute);
    for (auto& f : a.user_fields) f = std::string(kKeepAttribute);
    EXPECT_TRUE(t.decoders.WriteClipAttributes(3, a).refused.empty());
    t.Advance(500);
    // Description and agency are attributes there, UTF-16 on the wire; the type keeps its
    // single-byte field.
    const SimClip& clip = t.Catalogue(2).clips[Id8("X1")];
    EXPECT_EQ(clip.attributes.at(12), Utf8ToUtf16LeBytes(a.description));
    EXPECT_EQ(clip.attributes.at(13), Utf8ToUtf16LeBytes(a.agency));
    EXPECT_EQ(clip.type.substr(0, 4), "S\xE9ri");

    // The clip information decoder reads the type back ...
    t.conv.AskSpotInfo({3, Id8("X1"), ""});
    (void)t.conv.TakeSpotInfo();   // as the ID information window loads
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("X1");
    t.link.SendChannelCommand(3, Bytes({0xC8, 0x4A}) + Id8("X1"), 2, false);
    t.Advance(300);
    EXPECT_EQ(CleanIDText(t.decoders.ClipInfo(kClipInfoSpotInfo)->ClipInfoType), a.type);
    EXPECT_EQ(CleanIDText(t.spot.Get(IdInformationField::Type)), a.type);
    EXPECT_EQ(CleanIDText(t.conv.SpotInfoAnswered().type), a.type);
    // ... and the clip store all three, with the next added-ID list.
    t.Catalogue(2).added.push_back(Id8("X1"));
    t.clip_store.paging().timeMB(2)->SetEnabled(true);
    t.Advance(3000);
    const std::optional<VozavIvavClip> row = t.Row(2, Id8("X1"));
    ASSERT_NE(row, std::nullopt);
    EXPECT_EQ(row->Description, a.description);
    EXPECT_EQ(row->Agency, a.agency);
    EXPECT_EQ(CleanIDText(row->ClipType), a.type);
    // A Unicode domain's lists take the texts as they come (the type with its field's padding).
    const VozavIvavTable& table = *t.clip_store.store().Table(2);
    EXPECT_NE(std::find(table.Agencies.begin(), table.Agencies.end(), a.agency), table.Agencies.end());
    const auto type = std::find_if(table.Types.begin(), table.Types.end(),
                                   [&](const std::string& s) { return CleanIDText(s) == a.type; });
    EXPECT_NE(type, table.Types.end());
}

}  // namespace
}  // namespace qvx
