// The ID information window's rename against the simulator on the manual clock: the server renames
// by reference and takes its time; once it reports the rename done the window's changed fields and,
// on an extended domain, its eight text attributes are written and the window closes. A name the
// server already has is refused with a message naming it, and the window gets the old name back.
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/id_blocks.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_datagram.h"
#include "tests/server_link/conversation_station.h"
#include "text/utf8.h"

namespace qvx {
namespace {

std::vector<std::string> SentWith(const Lines& lines, std::string_view head) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(head, 0) == 0) out.push_back(l);
    return out;
}

struct RenameStation : ConversationStation, SpotInfoWindowClosing {
    ReplyFollowUp& follow = conv.FollowUp();
    void UnloadSpotInfo() override { events.push_back("unload frmSpotInfo"); }
    RenameStation() {
        follow.Attach();
        link.roles().Register<SpotInfoWindowClosing>(*this);
        sim.options().operation_references = true;
        sim.options().operation_ms = 150;
    }
};

// The window shows Evening News of channel 3; the rename to "Evening News HD" it asks for.
IdConversations::SpotInfoRenameRequest ShowAndRename(IdConversations& conv) {
    conv.AskSpotInfo({3, Id8("EN000001"), "Evening News"});
    IdConversations::SpotInfoRenameRequest rename;
    rename.channel = 3;
    rename.id8 = conv.SpotInfoAsked().id8;
    rename.id32 = conv.SpotInfoAsked().id32;
    rename.new_id = "Evening News HD";
    return rename;
}

// The window read its clip's information block and every text attribute.
constexpr uint32_t kAllRead = 1u | 1u << 8 | 1u << 9 | 1u << 12 | 1u << 13 | 1u << 14 | 1u << 15 | 1u << 16 | 1u << 17;

struct Row {
    const char* name;
    int channel;
    bool long_ids;
    int outcome;   // what the server reports of the rename
    const char* id = "EN000001";      // the clip's ClipID8, as the server's bytes
    const char* shown = "EN000001";   // that ID as a box shows it
};

TEST(IdInformationRename, FinishesWithTheAttributesOrRefusesAnExistingName) {
    const Row rows[] = {
        {"long-ID Unicode domain, renamed", 3, true, 1},
        {"long-ID Unicode domain, name exists", 3, true, 11},
        {"8-byte domain, renamed", 1, false, 1},
        {"8-byte domain, name exists", 1, false, 11},
        {"long-ID Unicode domain, disk error", 3, true, 5},
        {"long-ID Unicode domain, disk error, accented ClipID8", 3, true, 5, "CAF\xC9", "CAFÉ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenameStation t;
        const int domain = row.long_ids ? 2 : 1;
        SimClip clip;
        clip.long_id = row.long_ids ? "Evening News" : "";
        t.Catalogue(domain).AddClip(Id8(row.id), clip);
        t.StartAndSettle();
        t.sim.options().next_operation_outcome = row.outcome == 1 ? -1 : row.outcome;

        // The window shows the clip and its OK asks for the rename: the type changed (a fixed
        // field) and the texts as the operator left them.
        t.conv.AskSpotInfo({row.channel, Id8(row.id), row.long_ids ? "Evening News   " : ""});
        IdConversations::SpotInfoRenameRequest c;
        c.channel = row.channel;
        c.id8 = t.conv.SpotInfoAsked().id8;
        c.id32 = t.conv.SpotInfoAsked().id32;
        c.new_id = row.long_ids ? "Evening News HD" : "EN000002";
        std::string fields(59, '\0');
        fields.replace(54, 5, "PROMO");
        c.pending_fields = Id8(row.id) + std::string(1, '\x40') + fields;
        c.description = "Nachrichten – spät";
        c.agency = "Agence";
        c.title = "Late";
        c.user_fields[2] = "two";
        c.read = kAllRead;
        ASSERT_TRUE(t.conv.AskRename(c));
        // Long-ID domains look the new name up first; 8-byte domains check that the clip is not
        // recording.
        const std::string first = row.long_ids ? Bytes({0xCF, 0xC4, 15}) + c.new_id
                                               : Bytes({0xC8, 0x84}) + c.id8;
        const Lines lines = t.Converse(row.channel, first, row.long_ids ? 2 : 8, 1500);
        SCOPED_TRACE(Joined(lines));
        const Lines renames = SentWith(lines, "> 2: CF CA");
        ASSERT_EQ(renames.size(), 1u);
        EXPECT_GE(SentWith(lines, "> 2: C4 B3").size(), 2u);   // asked until the server is done
        if (row.outcome == 1) {
            // The fixed fields go to the clip under the ClipID8 it has now.
            std::string pending = c.pending_fields;
            if (!row.long_ids) pending.replace(0, 8, Id8("EN000002"));
            EXPECT_EQ(SentWith(lines, "> 2: " + Hex(Bytes({0xCF, 0x44}) + pending)).size(), 1u);
            const Lines texts = SentWith(lines, "> 0: CF CC");
            if (row.long_ids) {
                // Description, agency, department, title, user fields 1..4, empty ones included,
                // as UTF-16 after the server was told so.
                ASSERT_EQ(texts.size(), 8u);
                const int numbers[] = {12, 13, 8, 9, 14, 15, 16, 17};
                for (size_t k = 0; k < 8; ++k)
                    EXPECT_NE(texts[k].find(Hex(Id8(row.id) + std::string(1, static_cast<char>(numbers[k])))),
                              std::string::npos)
                        << texts[k];
                EXPECT_EQ(texts[0], "> 0: " + Hex(Bytes({0xCF, 0xCC, 9 + 36}) + Id8(row.id) + "\x0C" +
                                                  Utf16le("Nachrichten – spät")));
                EXPECT_EQ(texts[4], "> 0: " + Hex(Bytes({0xCF, 0xCC, 9}) + Id8(row.id) + "\x0E"));
                EXPECT_FALSE(SentWith(lines, "> 0: C8 B1").empty());
                const SimClip& renamed = t.Catalogue(domain).clips[Id8(row.id)];
                EXPECT_EQ(renamed.long_id, "Evening News HD");
                EXPECT_EQ(renamed.attributes.at(12), Utf16le("Nachrichten – spät"));
                EXPECT_EQ(renamed.type.substr(0, 5), "PROMO");
            } else {
                EXPECT_TRUE(texts.empty());   // an 8-byte domain has no text attributes
                ASSERT_EQ(t.Catalogue(domain).clips.count(Id8("EN000002")), 1u);
                EXPECT_EQ(t.Catalogue(domain).clips[Id8("EN000002")].type.substr(0, 5), "PROMO");
            }
            EXPECT_EQ(t.events, Lines{"unload frmSpotInfo"});
            EXPECT_TRUE(t.boxes.empty());
            EXPECT_FALSE(t.conv.RenameRunning());
        } else {
            EXPECT_TRUE(SentWith(lines, "> 2: CF 44").empty());
            EXPECT_TRUE(SentWith(lines, "> 0: CF CC").empty());
            EXPECT_TRUE(t.events.empty());   // the window stays open for another name
            ASSERT_EQ(t.boxes.size(), 1u);
            ASSERT_FALSE(t.log.empty());
            if (row.outcome == 11) {
                EXPECT_EQ(t.boxes[0].text, c.new_id +
                                               " ID already exists and cannot be replaced!  Please try a different name.");
                EXPECT_EQ(t.boxes[0].icon, BoxIcon::Critical);
                EXPECT_EQ(t.spot.Get(IdInformationField::Id), row.long_ids ? "Evening News" : "");
            } else {
                EXPECT_EQ(t.boxes[0].text, std::string("rename of ID ") + row.shown +
                                               " to Evening News HD: Operation aborted. Disk Error.");
            }
            EXPECT_NE(t.log.back().find(c.new_id), std::string::npos) << t.log.back();
        }
    }
}

// A text attribute is measured as it goes on the wire: one that the count byte can hold on the
// domain goes out whole whatever its UTF-8 length, and one it cannot hold (more than 246 characters
// on a single-byte domain, more than 246 bytes of UTF-16 on a Unicode domain) is left as the server
// has it while the other attributes still go, never sent cut.
// A rename given up at its limit is answered after the operator asked to rename another clip:
// its reference is not taken for the present rename's, and its "done" neither writes the present
// rename's fields and attributes, nor logs it as renamed, nor closes the window nor ends it.
TEST(IdInformationRename, AnAnswerAboutARenameGivenUpLeavesThePresentOneAlone) {
    const std::string earlier = RenameBlock(Id8("EN000001"), "Earlier");
    const std::string ref = Bytes({0, 1, 0, 1});   // the simulator's first reference
    for (const bool status : {false, true}) {
        SCOPED_TRACE(status ? "status" : "reference");
        RenameStation t;
        SimClip one, two;
        one.long_id = "Evening News";
        two.long_id = "Morning News";
        t.Catalogue(2).AddClip(Id8("EN000001"), one);
        t.Catalogue(2).AddClip(Id8("EN000002"), two);
        t.StartAndSettle();
        if (status) {
            t.link.SendChannelCommand(3, earlier, 0, false);
            t.Advance(400);
        }
        IdConversations::SpotInfoRenameRequest rename = ShowAndRename(t.conv);
        rename.id8 = Id8("EN000002");
        rename.id32 = "Morning News";
        rename.pending_fields = Id8("EN000002") + std::string(1, '\x40') + std::string(59, '\0');
        ASSERT_TRUE(t.conv.AskRename(rename));
        t.conv.AwaitRenameAnswer(3, 2, LongIdLookupBlock(rename.new_id));   // as the window's OK asks it
        t.ClearExchanges();
        t.link.SendChannelCommand(3, status ? Bytes({0xC4, 0xB3}) + ref : earlier, 2, false);
        t.Advance(1000);
        const Lines lines = t.Exchanges(3);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);
        EXPECT_TRUE(t.events.empty()) << Joined(t.events);
        EXPECT_TRUE(t.conv.RenameRunning());
        EXPECT_EQ(t.log, (Lines{"SV: 3 the server's answer about a rename given up came after another rename was asked; "
                                "nothing was done."}));
    }
}

TEST(IdInformationRename, TextAttributesAreMeasuredInCharacters) {
    struct Case {
        const char* name;
        bool unicode;
        std::string description;
        int count;   // of the description's CF CC block; 0: not sent
    };
    std::string cjk;
    for (int k = 0; k < 83; ++k) cjk += "\u65B0";   // three UTF-8 bytes, one UTF-16 unit
    std::string accents;
    for (int k = 0; k < 130; ++k) accents += "\u00E9";
    std::string too_long;
    for (int k = 0; k < 247; ++k) too_long += "\u00E9";
    std::string faces;   // each beyond the basic plane: a surrogate pair, four bytes of UTF-16
    for (int k = 0; k < 62; ++k) faces += "\U0001F600";
    const Case cases[] = {
        {"single-byte domain, 130 accented letters", false, accents, 9 + 130},
        {"single-byte domain, 246 ASCII letters", false, std::string(246, 'a'), 9 + 246},
        {"single-byte domain, 247 accented letters", false, too_long, 0},
        {"Unicode domain, 83 ideographs", true, cjk, 9 + 2 * 83},
        {"Unicode domain, 123 ASCII letters", true, std::string(123, 'a'), 9 + 2 * 123},
        {"Unicode domain, 124 ASCII letters", true, std::string(124, 'a'), 0},
        {"Unicode domain, 130 accented letters", true, accents, 0},
        {"Unicode domain, 62 characters beyond the basic plane", true, faces, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenameStation t;
        t.config.domains[2].unicode = c.unicode;
        t.StartAndSettle();
        IdConversations::SpotInfoRenameRequest rename = ShowAndRename(t.conv);
        rename.description = c.description;
        rename.agency = "Agence";
        rename.read = kAllRead;
        ASSERT_TRUE(t.conv.AskRename(rename));
        t.ClearExchanges();
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, Bytes({0xD4, 0xB3, 0, 0, 0, 1}), 2, 2));
        t.Advance(300);
        const Lines lines = t.Exchanges(3);
        SCOPED_TRACE(Joined(lines));
        const Lines texts = SentWith(lines, "> 0: CF CC");
        const std::string description = "> 0: " + Hex(Bytes({0xCF, 0xCC, c.count}) + Id8("EN000001") + "\x0C");
        const std::string agency = "> 0: " + Hex(Bytes({0xCF, 0xCC, 9 + (c.unicode ? 12 : 6)}) + Id8("EN000001") + "\x0D");
        const bool withheld = c.count == 0;
        EXPECT_EQ(texts.size(), withheld ? 7u : 8u);
        // The description goes first, then the agency; a withheld description leaves the agency first.
        const size_t agency_at = withheld ? 0 : 1;
        if (!withheld) EXPECT_TRUE(!texts.empty() && texts[0].rfind(description, 0) == 0);
        EXPECT_TRUE(texts.size() > agency_at && texts[agency_at].rfind(agency, 0) == 0);
        EXPECT_EQ(std::count_if(t.log.begin(), t.log.end(),
                                [](const std::string& l) { return l.find("attribute 12 ") != std::string::npos; }),
                  withheld ? 1 : 0);
        EXPECT_EQ(t.events, Lines{"unload frmSpotInfo"});
    }
}

// The count rule that both writers of text attributes (a rename's end, the window's own OK) keep
// is the link's: a text said to fit reaches the wire whole, and every text the link would have to
// cut is said not to fit, on a single-byte and on a Unicode domain alike.
TEST(IdInformationRename, ATextAttributeFitsExactlyWhenTheLinkSendsItWhole) {
    struct Case {
        const char* name;
        bool unicode;
        std::string text;
        bool fits;
    };
    std::string faces61, faces62;
    for (int k = 0; k < 61; ++k) faces61 += "\U0001F600";
    faces62 = faces61 + "\U0001F600";
    const Case cases[] = {
        {"single-byte, 246 letters", false, std::string(246, 'a'), true},
        {"single-byte, 247 letters", false, std::string(247, 'a'), false},
        {"single-byte, empty", false, "", true},
        {"Unicode, 123 letters", true, std::string(123, 'a'), true},
        {"Unicode, 124 letters", true, std::string(124, 'a'), false},
        {"Unicode, 61 characters beyond the basic plane and a letter", true, faces61 + "a", true},
        {"Unicode, 62 characters beyond the basic plane", true, faces62, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextAttributeFits(c.text, c.unicode), c.fits);
        const std::optional<std::string> wire = BlockForWire(TextAttributeBlock(Id8("EN000001"), 13, c.text), c.unicode);
        ASSERT_TRUE(wire.has_value());
        const std::string sent = wire->substr(12);
        const std::string whole = c.unicode ? Utf8ToUtf16LeBytes(c.text) : c.text;
        EXPECT_EQ(sent == whole, c.fits);
    }
}

// A rename's end writes back only the text attributes the window read from the server: one whose
// reading never came shows empty in the window, and writing that would wipe the clip's value.
TEST(IdInformationRename, OnlyTheAttributesReadAreWrittenBack) {
    struct Case {
        const char* name;
        uint32_t read;
        std::vector<int> written;   // attribute numbers, in the order they go
    };
    const Case cases[] = {
        {"everything read", kAllRead, {12, 13, 8, 9, 14, 15, 16, 17}},
        {"reading stopped after the title", 1u | 1u << 8 | 1u << 9 | 1u << 12 | 1u << 13, {12, 13, 8, 9}},
        {"only the information block read", 1u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenameStation t;
        t.StartAndSettle();
        IdConversations::SpotInfoRenameRequest rename = ShowAndRename(t.conv);
        rename.description = "News";
        rename.read = c.read;
        ASSERT_TRUE(t.conv.AskRename(rename));
        t.ClearExchanges();
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, Bytes({0xD4, 0xB3, 0, 0, 0, 1}), 2, 2));
        t.Advance(300);
        const Lines lines = t.Exchanges(3);
        SCOPED_TRACE(Joined(lines));
        const Lines texts = SentWith(lines, "> 0: CF CC");
        ASSERT_EQ(texts.size(), c.written.size());
        for (size_t k = 0; k < texts.size(); ++k)
            EXPECT_NE(texts[k].find(Hex(Id8("EN000001") + std::string(1, static_cast<char>(c.written[k])))),
                      std::string::npos)
                << texts[k];
        EXPECT_EQ(t.events, Lines{"unload frmSpotInfo"});
    }
}

}  // namespace
}  // namespace qvx
