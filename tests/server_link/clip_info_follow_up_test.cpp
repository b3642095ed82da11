// The clip information replies (DF C3) against the simulator on the manual clock, block by block:
// the loaded clip's long ID and long description, the ID information window's parent and its
// attribute chain, the bounded waits of a chain's requests and the attributes a server does not
// keep. Domain 1 has 8-byte IDs (channel 1, its protect partner channel 2), domain 2 long IDs on
// an extended Unicode server (channel 3, its protect partner channel 4).
#include <gtest/gtest.h>

#include <algorithm>

#include "server_link/clip_info_follow_up.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// The clip information block the simulator sends for a clip with default fields (NTSC).
std::string ClipInfoBlock(const std::string& id8, int format = 3) {
    std::string b(94, '\0');
    b.replace(0, 8, id8);
    b[8] = static_cast<char>(format);
    return b;
}

#define EXPECT_CONVERSATION(got, ...) EXPECT_EQ(Joined(got), Joined(__VA_ARGS__))

// The lines up to and including the first that equals `last` (all of them without it).
Lines UpTo(const Lines& lines, const std::string& last) {
    auto it = std::find(lines.begin(), lines.end(), last);
    return Lines(lines.begin(), it == lines.end() ? lines.end() : it + 1);
}

struct ChangeRecorder : ChannelObserver {
    std::vector<std::pair<int, ChannelChange>> seen;
    void ChannelChanged(int channel, ChannelChange what) override { seen.emplace_back(channel, what); }
    bool Saw(int channel, ChannelChange what) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const auto& s) { return s.first == channel && Names(s.second, what); });
    }
};

struct ClipInfoStation : ConversationStation, AfdChoiceView {
    ReplyFollowUp& follow = conv.FollowUp();
    ClipInfoFollowUp& info = follow.ClipInfo();
    std::vector<std::string> afd;   // the AFD combo's fillings: "4:3 " or "16:9 " and the value
    ChangeRecorder changes;

    ClipInfoStation() {
        follow.Attach();
        link.roles().Register<AfdChoiceView>(*this);
        config.channels[1].protect_server = 2;
        config.channels[3].protect_server = 4;
        for (int ch = 0; ch <= 4; ++ch) decoders.Events().Subscribe(ch, changes);
    }
    ~ClipInfoStation() { decoders.Events().UnsubscribeAll(changes); }

    void FillAfdCombo(bool four_three, std::string_view value) override {
        afd.push_back(std::string(four_three ? "4:3 " : "16:9 ") + Hex(value));
    }

    bool LongIdDomain(int channel) const { return channel >= 3; }
    // A text as the channel's server keeps and sends it.
    std::string Wire(int channel, std::string_view text) const {
        return LongIdDomain(channel) ? Utf16(text) : std::string(text);
    }
    std::string AttributeAnswer(int channel, std::string_view text) const {
        const std::string w = Wire(channel, text);
        return Cmd(0xDF, 0xC3) + static_cast<char>(w.size()) + w;
    }
    // The ID information window opened on a clip of the channel's domain.
    void OpenSpotInfo(int channel, const std::string& id8, std::string long_id) {
        LinkRecords::ClipInfo(decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = id8;
        conv.AskSpotInfo({channel, id8, std::move(long_id)});
        (void)conv.TakeSpotInfo();   // as the window loads: its clip information request's ticket
    }
    // The requests sent under a tag, resends of the link left out.
    int Asked(int channel, int tag) const {
        return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const LinkTraceLine& l) {
            return l.channel == channel && l.sent && !l.retry && l.datagram.size() > 5 &&
                   static_cast<uint8_t>(l.datagram[1]) == tag;
        }));
    }
};

// The ID information chain's attributes, in the order the station asks for them, and the values
// the test clip keeps.
const std::pair<int, const char*> kChainValues[] = {
    {7, "Mara (QVX User)"}, {8, "News"}, {9, "Evening bulletin"}, {12, "The whole evening bulletin, with the weather"},
    {13, "AGY"}, {14, "u1"}, {15, "u2"}, {16, "u3"}, {17, "u4"},
};
const std::string kAfdValue = Bytes({3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10});   // 14 bytes

SimClip ClipWithAttributes(const ClipInfoStation& t, int channel, std::string long_id, int format) {
    SimClip c;
    c.long_id = std::move(long_id);
    c.format_byte = format;
    for (const auto& [a, text] : kChainValues) c.attributes[a] = t.Wire(channel, text);
    c.attributes[19] = kAfdValue;
    return c;
}

// --- The clip loaded on a channel -------------------------------------------------------------------

TEST(ClipInfoReplies, TheLoadedClipBringsItsLongIdAndLongDescriptionOnLongIdDomains) {
    struct Row { int channel; const char* id; };
    const Row rows[] = {{1, "SPOT"}, {2, "SPOT"}, {3, "EN000001"}, {4, "EN000001"}};
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        ClipInfoStation t;
        const int domain = t.LongIdDomain(r.channel) ? 2 : 1;
        SimClip clip;
        clip.long_id = domain == 2 ? "Evening News" : "";
        clip.attributes[12] = t.Wire(r.channel, "The whole evening bulletin, with the weather");
        t.Catalogue(domain).AddClip(Id8(r.id), clip);
        t.StartAndSettle();
        t.Sim(r.channel).LoadId(Id8(r.id));
        t.changes.seen.clear();

        Lines want = {Tx(0, Cmd(0xC0, 0x03)), Rx(0, Cmd(0xD8, 0x03) + Id8(r.id)),
                      Tx(0, Cmd(0xC8, 0x4A) + Id8(r.id)), Rx(0, Cmd(0xDF, 0x5F) + ClipInfoBlock(Id8(r.id)))};
        if (domain == 2) {
            want.push_back(Tx(0, Cmd(0xC8, 0xC3) + Id8(r.id)));
            want.push_back(Rx(0, t.AttributeAnswer(r.channel, "Evening News")));
        }
        want.push_back(Tx(0, Cmd(0xC8, 0x84) + Id8(r.id)));
        want.push_back(Rx(0, Bytes({0xD2, 0x84, 0, 0})));
        if (domain == 2) {
            want.push_back(Tx(22, Cmd(0xC9, 0xC3) + Id8(r.id) + Bytes({0x0C})));
            want.push_back(Rx(22, t.AttributeAnswer(r.channel, "The whole evening bulletin, with the weather")));
        }
        EXPECT_CONVERSATION(t.Converse(r.channel, Cmd(0xC0, 0x03), 0, 500), want);

        const ClipInfoSlot& s = *t.decoders.ClipInfo(r.channel);
        if (domain == 2) {
            EXPECT_EQ(t.Ch(r.channel).ChannelLoadedID32, "Evening News");
            EXPECT_EQ(s.ClipInfoDescription, "The whole evening bulletin, with the weather");
        } else {
            EXPECT_EQ(t.Ch(r.channel).ChannelLoadedID32, "");
            EXPECT_EQ(s.ClipInfoDescription, "");   // the block's own field, all padding
        }
        // The views of the channel hear of the ID and of the clip's information either way.
        EXPECT_TRUE(t.changes.Saw(r.channel, domain == 2 ? ChannelChange::LoadedLongId : ChannelChange::LoadedId));
        EXPECT_TRUE(t.changes.Saw(r.channel, ChannelChange::ClipInfo));
        EXPECT_FALSE(t.info.Waiting(r.channel, 22));
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_TRUE(t.log.empty()) << t.log.front();
    }
}

TEST(ClipInfoReplies, AnswersUnderTagsNoFlowUsesChangeNothing) {
    ClipInfoStation t;
    t.StartAndSettle();
    t.ClearExchanges();
    t.changes.seen.clear();
    LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoRequestedID = Id8("EN000001");
    // The QC view's attribute 11 (tags 5 and 12), tags between and above the chains.
    for (int tag : {5, 12, 20, 29, 50, 56, 60, 61, 68, 70, 110, 255}) {
        SCOPED_TRACE(tag);
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, Cmd(0xDF, 0xC3) + Bytes({3}) + "abc", tag, 2));
    }
    t.Advance(100);
    EXPECT_TRUE(t.Exchanges(3).empty());
    EXPECT_TRUE(t.spot.texts.empty());
    EXPECT_TRUE(t.changes.seen.empty());
    EXPECT_EQ(t.Ch(3).ChannelLoadedID32, "");

    // The QC playback channel's long ID is stored like any other channel's; only a payload
    // without its code is nothing.
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(0, Cmd(0xDF, 0xC3) + Bytes({4}) + "QC 1", 0, 0));
    EXPECT_EQ(t.Ch(0).ChannelLoadedID32, "QC 1");
    EXPECT_TRUE(t.changes.Saw(0, ChannelChange::LoadedLongId));
    // A count byte that does not match is not read: the data are what follows it.
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(4, Cmd(0xDF, 0xC3) + Bytes({200}) + "Late", 0, 2));
    EXPECT_EQ(t.Ch(4).ChannelLoadedID32, "Late");
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(4, Cmd(0xDF, 0xC3), 0, 2));
    EXPECT_EQ(t.Ch(4).ChannelLoadedID32, "");
}

// --- The ID information window ----------------------------------------------------------------------

// The window was opened on one clip and then, before the server answered, on another of the same
// channel: the first clip's answers (its information block, its status, a step of its attribute
// chain, its parent's long ID) show nothing of it as the second clip's, ask nothing more, and are
// written to the activity log under the clip they answer.
TEST(ClipInfoReplies, IdInformationAnswersAboutTheClipShownBeforeShowNothing) {
    struct Row { const char* what; int channel; std::string asked; int tag; const char* answered; };
    const Row rows[] = {
        {"information block", 1, Cmd(0xC8, 0x4A) + Id8("EARLY"), 2, "EARLY"},
        {"status", 3, Cmd(0xC8, 0x84) + Id8("EN000001"), 2, "EN000001"},
        {"owner attribute", 3, Cmd(0xC9, 0xC3) + Id8("EN000001") + Bytes({7}), 57, "EN000001"},
        {"parent's long ID", 3, Cmd(0xC8, 0xC3) + Id8("EN000001"), 2, "EN000001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClipInfoStation t;
        t.Catalogue(1).AddClip(Id8("EARLY")).agency = "AGENCY";
        t.Catalogue(1).AddClip(Id8("NEXT"));
        t.Catalogue(2).AddClip(Id8("EN000001"), ClipWithAttributes(t, 3, "Evening News", 3));
        t.Catalogue(2).AddClip(Id8("EN000002"), ClipWithAttributes(t, 3, "Evening News 2", 3));
        t.StartAndSettle();
        // The window now shows the second clip (its parent named by its own block).
        t.decoders.AwaitClipInfo({kClipInfoSpotInfo, Id8(row.channel == 1 ? "NEXT" : "EN000002"), row.channel});
        LinkRecords::ClipInfo(t.decoders, kClipInfoSpotInfo)->ClipInfoID = Id8("EN000009");
        t.conv.ReplyMessageText = "Subclip";
        const Lines got = t.Converse(row.channel, row.asked, row.tag);
        EXPECT_EQ(got.size(), 2u) << Joined(got);
        EXPECT_TRUE(t.spot.texts.empty());
        EXPECT_EQ(t.conv.SpotInfoAnswered().read, 0u);
        EXPECT_EQ(t.conv.ReplyMessageText, "Subclip");
        EXPECT_EQ(t.log.size(), 1u);
        if (!t.log.empty()) EXPECT_EQ(t.log[0].rfind(std::string(row.answered) + ": ", 0), 0u) << t.log[0];
    }
}

TEST(ClipInfoReplies, IdInformationWindowReadsEveryAttributeOfItsClipOnExtendedDomains) {
    struct Row { int channel; int format; const char* aspect; };
    const Row rows[] = {{1, 3, ""}, {2, 19, ""}, {3, 19, "16:9 "}, {4, 3, "4:3 "}};
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        ClipInfoStation t;
        const bool extended = t.LongIdDomain(r.channel);
        const std::string id = Id8(extended ? "EN000001" : "PROMO");
        t.Catalogue(extended ? 2 : 1).AddClip(id, ClipWithAttributes(t, r.channel, extended ? "Evening News" : "", r.format));
        t.StartAndSettle();
        t.OpenSpotInfo(r.channel, id, extended ? "Evening News" : "");

        Lines want = {Tx(2, Cmd(0xC8, 0x4A) + id), Rx(2, Cmd(0xDF, 0x5F) + ClipInfoBlock(id, r.format)),
                      Tx(2, Cmd(0xC8, 0x84) + id), Rx(2, Bytes({0xD2, 0x84, 0, 0}))};
        if (extended) {
            for (const auto& [a, text] : kChainValues) {
                want.push_back(Tx(50 + a, Cmd(0xC9, 0xC3) + id + Bytes({a})));
                want.push_back(Rx(50 + a, t.AttributeAnswer(r.channel, text)));
            }
            want.push_back(Tx(69, Cmd(0xC9, 0xC3) + id + Bytes({19})));
            want.push_back(Rx(69, Cmd(0xDF, 0xC3) + Bytes({14}) + kAfdValue));
        }
        EXPECT_CONVERSATION(t.Converse(r.channel, Cmd(0xC8, 0x4A) + id, 2, 1000), want);

        const ClipInfoSlot& s = *t.decoders.ClipInfo(kClipInfoSpotInfo);
        EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Parent\rSubclips: 0");
        if (!extended) {
            // 8-byte servers keep no attributes: the window shows the block's fields only.
            EXPECT_EQ(t.spot.Get(IdInformationField::Owner), "<unset>");
            EXPECT_TRUE(t.afd.empty());
            EXPECT_TRUE(t.conv.SpotInfoAnswered().arc.empty());
            continue;
        }
        const std::pair<IdInformationField, std::string> shown[] = {
            {IdInformationField::Owner, "Mara (QVX User)"}, {IdInformationField::Department, "News"},
            {IdInformationField::Title, "Evening bulletin"},
            {IdInformationField::Description, "The whole evening bulletin, with the weather"},
            {IdInformationField::Agency, "AGY"}, {IdInformationField::UserField1, "u1"}, {IdInformationField::UserField2, "u2"},
            {IdInformationField::UserField3, "u3"}, {IdInformationField::UserField4, "u4"}};
        for (const auto& [control, text] : shown) EXPECT_EQ(t.spot.Get(control), text);
        EXPECT_EQ(s.ClipInfoUserName, "Mara (QVX User)");
        EXPECT_EQ(s.ClipInfoDepartment, "News");
        EXPECT_EQ(s.ClipInfoTitle, "Evening bulletin");
        EXPECT_EQ(s.ClipInfoDescription, "The whole evening bulletin, with the weather");
        EXPECT_EQ(s.ClipInfoAgency, "AGY");
        EXPECT_EQ(s.ClipInfoUserField1 + s.ClipInfoUserField2 + s.ClipInfoUserField3 + s.ClipInfoUserField4, "u1u2u3u4");
        // The values as read, against which the window tells the operator's edits.
        EXPECT_EQ(t.conv.SpotInfoAnswered().department, "News");
        EXPECT_EQ(t.conv.SpotInfoAnswered().title, "Evening bulletin");
        EXPECT_EQ(t.conv.SpotInfoAnswered().description, "The whole evening bulletin, with the weather");
        EXPECT_EQ(t.conv.SpotInfoAnswered().agency, "AGY");
        EXPECT_EQ(t.conv.SpotInfoAnswered().user_fields, (std::array<std::string, 5>{"", "u1", "u2", "u3", "u4"}));
        EXPECT_EQ(t.conv.SpotInfoAnswered().arc, kAfdValue);
        // The AFD combo offers the choices of the clip's aspect (4:3 unless the clip is 16:9).
        EXPECT_EQ(t.afd, (Lines{r.aspect + Hex(kAfdValue)}));
        for (int tag = 57; tag <= 69; ++tag) EXPECT_FALSE(t.info.Waiting(r.channel, tag)) << tag;
        EXPECT_TRUE(t.boxes.empty());
        EXPECT_TRUE(t.log.empty()) << t.log.front();
    }
}

TEST(ClipInfoReplies, ASubClipInTheIdInformationWindowNamesItsParent) {
    struct Row { int channel; std::string parent_shown; };
    // The 8-byte parent ID is shown without the NULs that pad it on the wire.
    const Row rows[] = {{1, "PARENT"}, {2, "PARENT"}, {3, "Evening News"}, {4, "Evening News"}};
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        ClipInfoStation t;
        const bool long_ids = t.LongIdDomain(r.channel);
        SimCatalogue& cat = t.Catalogue(long_ids ? 2 : 1);
        SimClip parent;
        parent.long_id = long_ids ? "Evening News" : "";
        cat.AddClip(Id8("PARENT"), parent);
        SimClip sub;
        sub.long_id = long_ids ? "Evening News cut" : "";
        sub.family = Id8("PARENT");
        cat.AddClip(Id8("SUB"), sub);
        t.StartAndSettle();
        t.OpenSpotInfo(r.channel, Id8("SUB"), long_ids ? "Evening News cut" : "");

        Lines want = {Tx(2, Cmd(0xC8, 0x4A) + Id8("SUB")), Rx(2, Cmd(0xDF, 0x5F) + ClipInfoBlock(Id8("PARENT")))};
        if (long_ids) {
            want.push_back(Tx(2, Cmd(0xC8, 0xC3) + Id8("PARENT")));
            want.push_back(Rx(2, t.AttributeAnswer(r.channel, "Evening News")));
        }
        want.push_back(Tx(2, Cmd(0xC8, 0x84) + Id8("SUB")));
        want.push_back(Rx(2, Bytes({0xD2, 0x84, 0, 0})));
        const Lines got = t.Converse(r.channel, Cmd(0xC8, 0x4A) + Id8("SUB"), 2, 1000);
        EXPECT_CONVERSATION(UpTo(got, want.back()), want);

        EXPECT_EQ(t.conv.ReplyMessageText, "Subclip\rParent:" + r.parent_shown);
        EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Subclip\rParent:" + r.parent_shown);
        // On the extended domain the sub clip's own attributes follow.
        EXPECT_EQ(got.size() > want.size(), long_ids);
        EXPECT_FALSE(t.info.Waiting(r.channel, 2));
        EXPECT_TRUE(t.boxes.empty());
    }
}

// --- Requests that are not answered -----------------------------------------------------------------

TEST(ClipInfoReplies, AnAttributeRequestTheServerLostIsAskedAgain) {
    for (int channel : {3, 4}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        ClipInfoStation t;
        const std::string id = Id8("EN000001");
        t.Catalogue(2).AddClip(id, ClipWithAttributes(t, channel, "Evening News", 3));
        t.StartAndSettle();
        t.OpenSpotInfo(channel, id, "Evening News");
        // The first request for user field 1 and its four resends are lost.
        t.Sim(channel).IgnoreRequests(Cmd(0xC9, 0xC3) + id + Bytes({14}), 5);
        t.Converse(channel, Cmd(0xC8, 0x4A) + id, 2, 1000);
        EXPECT_TRUE(t.info.Waiting(channel, 64));
        EXPECT_EQ(t.spot.Get(IdInformationField::UserField1), "<unset>");

        t.Advance(kAttributeAnswerMs + 500);
        EXPECT_EQ(t.Asked(channel, 64), 2);   // the request and the one repeat
        EXPECT_EQ(t.spot.Get(IdInformationField::UserField1), "u1");
        EXPECT_EQ(t.spot.Get(IdInformationField::UserField4), "u4");
        EXPECT_EQ(t.afd.size(), 1u);
        EXPECT_FALSE(t.info.Waiting(channel, 64));
        EXPECT_FALSE(t.info.timeAttribute().Enabled());
        EXPECT_TRUE(t.boxes.empty());
    }
}

TEST(ClipInfoReplies, AnAnswerThatNeverComesIsReportedAfterThreeTries) {
    struct Row {
        int channel;
        int tag;              // the request left unanswered
        std::string request;
        std::string text;     // the message and log line
        bool box;             // the operator opened the window: a message as well
        std::string id = Id8("EN000001");       // the clip's ClipID8, the server's bytes
        std::string long_id = "Evening News";   // "": the window shows the clip by its ClipID8
    };
    const std::string id = Id8("EN000001");
    const Row rows[] = {
        {3, 65, Cmd(0xC9, 0xC3) + id + Bytes({15}),
         "SV: 3 did not answer the request for the user field 2 of ID Evening News after 3 tries.  The ID information is incomplete.",
         true},
        {4, 57, Cmd(0xC9, 0xC3) + id + Bytes({7}),
         "SV: 4 did not answer the request for the owner of ID Evening News after 3 tries.  The ID information is incomplete.",
         true},
        {4, 22, Cmd(0xC9, 0xC3) + id + Bytes({12}),
         "SV: 4 did not answer the request for the description of ID EN000001 after 3 tries.", false},
        {3, 65, Cmd(0xC9, 0xC3) + Id8("CAF\xC9") + Bytes({15}),
         "SV: 3 did not answer the request for the user field 2 of ID CAFÉ after 3 tries.  The ID information is incomplete.",
         true, Id8("CAF\xC9"), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel) + " tag " + std::to_string(r.tag));
        ClipInfoStation t;
        t.Catalogue(2).AddClip(r.id, ClipWithAttributes(t, r.channel, r.long_id, 3));
        t.StartAndSettle();
        t.Sim(r.channel).IgnoreRequests(r.request, -1);
        if (r.tag == 22) {
            t.Sim(r.channel).LoadId(r.id);
            t.Converse(r.channel, Cmd(0xC0, 0x03), 0, 500);
        } else {
            t.OpenSpotInfo(r.channel, r.id, r.long_id);
            t.Converse(r.channel, Cmd(0xC8, 0x4A) + r.id, 2, 1000);
        }
        EXPECT_TRUE(t.info.Waiting(r.channel, r.tag));
        // Other requests keep the channel on line while the chain waits.
        for (int ms = 0; ms < 3 * kAttributeAnswerMs + 500; ms += 500) {
            t.link.SendChannelCommand(r.channel, Bytes({0x61, 0x0C}), 0, false);
            t.Advance(500);
        }
        EXPECT_EQ(t.Asked(r.channel, r.tag), 3);
        EXPECT_FALSE(t.info.Waiting(r.channel, r.tag));
        EXPECT_NE(std::find(t.log.begin(), t.log.end(), r.text), t.log.end()) << Joined(t.log);
        ASSERT_EQ(t.boxes.size(), r.box ? 1u : 0u);
        if (r.box) {
            EXPECT_EQ(t.boxes[0].text, r.text);
            EXPECT_EQ(t.boxes[0].title, "Warning!");
        }
        // The chain ends there: nothing after the step is asked.
        EXPECT_EQ(t.Asked(r.channel, r.tag + 1), 0);
        EXPECT_TRUE(t.afd.empty());
    }
}

TEST(ClipInfoReplies, AnAttributeTheServerKeepsNoValueOfIsReadAsEmptyAndTheChainGoesOn) {
    struct Row { int channel; int missing; IdInformationField control; std::string log; std::vector<std::string> afd; };
    const Row rows[] = {
        {3, 9, IdInformationField::Title, "SV: 3 keeps no title for ID Evening News", {"4:3 " + Hex(kAfdValue)}},
        {4, 19, IdInformationField::Owner, "SV: 4 keeps no AFD value for ID Evening News", {"4:3 "}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.channel));
        ClipInfoStation t;
        const std::string id = Id8("EN000001");
        t.Catalogue(2).AddClip(id, ClipWithAttributes(t, r.channel, "Evening News", 3));
        t.Catalogue(2).missing_attributes = {r.missing};
        t.StartAndSettle();
        t.OpenSpotInfo(r.channel, id, "Evening News");
        const Lines got = t.Converse(r.channel, Cmd(0xC8, 0x4A) + id, 2, 1000);
        EXPECT_NE(std::find(got.begin(), got.end(), Rx(50 + r.missing, Cmd(0xD0, 0xC3))), got.end()) << Joined(got);
        EXPECT_EQ(got.back(), r.missing == 19 ? Rx(69, Cmd(0xD0, 0xC3)) : Rx(69, Cmd(0xDF, 0xC3) + Bytes({14}) + kAfdValue));
        EXPECT_EQ(t.spot.Get(r.control), r.missing == 19 ? "Mara (QVX User)" : "");
        EXPECT_EQ(t.spot.Get(IdInformationField::UserField4), "u4");
        EXPECT_EQ(t.afd, r.afd);
        EXPECT_EQ(t.log, (Lines{r.log}));
        EXPECT_TRUE(t.boxes.empty());
    }
}

}  // namespace
}  // namespace qvx
