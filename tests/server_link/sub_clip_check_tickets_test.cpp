// A sub clip's checks of its ClipID8 under tag 6 (C8 4A: is the ID taken, DF 5F, or free, D0 00;
// C8 84: its protection once the operator agreed to replace it, D2 84) by their ticket: an answer
// carries the sub clip on only while the check is the station's last and within its limit. A next
// sub clip taking the variables, its own check and the limit each end the check, whose answer then
// reaches nobody: no question, nothing deleted or created, a line in the activity log. The answers
// come from the simulated server through the link, with the request they answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "server_link/id_blocks.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

void SubClipOf(ConversationStation& t, const std::string& id, const std::string& id32 = {}) {
    ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
        sub.channel = 1;
        sub.id = Id8(id);
        sub.id32 = id32;
        sub.parent_id = Id8("PARENT");
        sub.som = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:10;00");
        sub.eom = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:20;15");
    });
}

TEST(SubClipCheckTickets, AnAnswerToAnEndedCheckReachesNobody) {
    struct Ending {
        const char* what;
        std::function<void(ConversationStation&)> end;   // what ends the earlier sub clip's check
        bool own_asked;   // the next sub clip has asked its own check
    };
    const auto next = [](ConversationStation& t) {
        SubClipOf(t, "NEXT");
        t.conv.AwaitSubClipCheck(1, Cmd(0xC8, 0x4A) + Id8("NEXT"));
    };
    const Ending endings[] = {
        {"a next sub clip took the variables and asked its own", next, true},
        {"a next sub clip took the variables", [](ConversationStation& t) { SubClipOf(t, "NEXT"); }, false},
        {"past the limit", [](ConversationStation& t) { t.Advance(IdConversations::kSubClipCheckLimitMs); }, false},
        {"a next sub clip asked its own after the earlier seat was cleared",
         [next](ConversationStation& t) {
             t.Advance(2 * IdConversations::kSubClipCheckLimitMs);
             next(t);
         },
         true},
    };
    struct Check { const char* what; std::string block; };
    const Check checks[] = {
        {"the ID taken (DF 5F)", Cmd(0xC8, 0x4A) + Id8("EARLY")},
        {"the ID free (D0 00)", Cmd(0xC8, 0x4A) + Id8("GONE")},
        {"its protection (D2 84)", Cmd(0xC8, 0x84) + Id8("EARLY")},
    };
    for (const Check& check : checks) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(ending.what) + ", " + check.what);
            ConversationStation t;
            t.Catalogue(1).AddClip(Id8("PARENT"));
            t.Catalogue(1).AddClip(Id8("EARLY"));
            t.StartAndSettle();
            t.answer = BoxAnswer::Yes;
            SubClipOf(t, check.block.substr(2) == Id8("GONE") ? "GONE" : "EARLY");
            t.conv.AwaitSubClipCheck(1, check.block);
            ending.end(t);
            const Lines got = t.Converse(1, check.block, 6);
            EXPECT_EQ(got.size(), 2u) << Joined(got);   // the check and its answer, nothing after
            EXPECT_TRUE(t.boxes.empty()) << t.boxes.size();
            EXPECT_FALSE(t.conv.SubClipEnded());
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("EARLY")), 1u);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("GONE")), 0u);
            ASSERT_EQ(t.log.size(), 1u) << Joined(t.log);
            EXPECT_EQ(t.log[0].rfind("Sub clip ", 0), 0u) << t.log[0];
            EXPECT_NE(t.log[0].find("given up"), std::string::npos) << t.log[0];
            if (!ending.own_asked) continue;
            // The next sub clip's own answer: its ID is free, and the sub clip is made.
            const Lines own = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("NEXT"), 6);
            EXPECT_NE(Joined(own).find(Hex(Cmd(0xCF, 0x85) + Id8("NEXT"))), std::string::npos) << Joined(own);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEXT")), 1u);
            EXPECT_TRUE(t.conv.SubClipEnded());
        }
    }
}

// While a sub clip is under way on channel 1 (the road taken, its check awaited or not yet), a
// tag-6 check of another clip on channel 2, asked outside the tickets, is not the sub clip's: it
// asks no question and is not logged as the sub clip's late answer; the sub clip's own check goes on.
TEST(SubClipCheckTickets, AnAnswerOnAnotherChannelIsNotTheSubClips) {
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "the sub clip's check awaited" : "the sub clip's check not yet awaited");
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("PARENT"));
        t.Catalogue(1).AddClip(Id8("EARLY"));
        t.StartAndSettle();
        t.answer = BoxAnswer::Yes;
        ASSERT_TRUE(t.conv.SubClipBusy().Take("the sub-clip window", "NEXT"));
        SubClipOf(t, "NEXT");
        const std::string check = Cmd(0xC8, 0x4A) + Id8("NEXT");
        if (awaited) t.conv.AwaitSubClipCheck(1, check);
        const Lines other = t.Converse(2, Cmd(0xC8, 0x4A) + Id8("EARLY"), 6);
        EXPECT_EQ(other.size(), 2u) << Joined(other);   // the check and its answer, nothing after
        EXPECT_TRUE(t.boxes.empty()) << t.boxes.size();
        EXPECT_TRUE(t.log.empty()) << Joined(t.log);
        const Lines own = t.Converse(1, check, 6);
        EXPECT_NE(Joined(own).find(Hex(Cmd(0xCF, 0x85) + Id8("NEXT"))), std::string::npos) << Joined(own);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("EARLY")), 1u);
    }
}

// The sub clip's check and its long-ID lookup wait under tag 6 on one channel (a window's
// creation asks its name, a segmenting row its 8-byte ID): each answer reaches its own asker only,
// and neither ends the other's wait. A lookup that names another ClipID8 takes the sub clip on to
// a check of that ID, which ends the check before it: that one's answer, coming after, is only
// logged.
TEST(SubClipCheckTickets, TheCheckAndTheLookupUnderTheTagEachGetTheirOwnAnswer) {
    for (const bool lookup_first : {false, true}) {
        SCOPED_TRACE(lookup_first ? "the lookup answered first" : "the check answered first");
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("PARENT"));
        t.StartAndSettle();
        SubClipOf(t, "NEXT", "Next Part");
        const std::string lookup = LongIdLookupBlock("Next Part");
        const std::string check = Cmd(0xC8, 0x4A) + Id8("NEXT");
        t.conv.AwaitCreationLookup(1, 6, lookup);
        t.conv.AwaitSubClipCheck(1, check);
        t.ClearExchanges();
        const auto answer = [&](const std::string& payload, const std::string& request) {
            ServerReplyContext r = DecoderStation::Reply(1, payload, 6, 1);
            r.request = request;
            t.link.dispatcher().Run(RouteReply(ReplyCode(payload), 6), r);
        };
        const auto check_answered = [&] { answer(Cmd(0xD0, 0x00), check); };
        const auto lookup_answered = [&] { answer(Cmd(0xD8, 0xC4) + Id8("PART0001"), lookup); };
        if (lookup_first) {
            lookup_answered();
            check_answered();
        } else {
            check_answered();
            // The check's answer made the sub clip and left the lookup waiting.
            EXPECT_EQ(t.link.tickets().Waiting(TicketKind::CreationLookup, 1, 6), 1u);
            lookup_answered();
        }
        // The lookup's: the sub clip asks about the clip of the name, by a check of its own.
        EXPECT_EQ(t.conv.SubClip().id, Id8("PART0001"));
        EXPECT_EQ(t.link.tickets().Waiting(TicketKind::SubClipCheck, 1, 6), 1u);
        t.Advance(300);
        const std::string sent = Joined(t.Exchanges(1));
        EXPECT_NE(sent.find(Hex(Cmd(0xC8, 0x4A) + Id8("PART0001"))), std::string::npos) << sent;
        // The check's: the sub clip made as NEXT, or (its check ended by the lookup's) nothing.
        EXPECT_EQ(sent.find(Hex(Cmd(0xCF, 0x85) + Id8("NEXT"))) != std::string::npos, !lookup_first) << sent;
        const auto late = std::count_if(t.log.begin(), t.log.end(),
                                        [](const std::string& l) { return l.find("given up") != std::string::npos; });
        EXPECT_EQ(late, lookup_first ? 1 : 0) << Joined(t.log);
    }
}

}  // namespace
}  // namespace qvx
