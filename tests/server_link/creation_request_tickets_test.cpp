// A creation's request under a long ID (CF C2 under tag 3 for an Add ID, gang member or digitizing
// row, 6 for a sub clip, 9 for a crash record) by its ticket: the reference the server answers
// (D4 C2) starts the operation's status questions only while the request is its asker's last and
// within its limit. A reference to an ended request reaches nobody: nothing is asked, and the
// activity log says so. The requests go to the simulated server, which answers each with the
// reference of its operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server_link/id_blocks.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

struct CreationRequestStation : ConversationStation {
    CreationRequestStation() {
        conv.FollowUp().Attach();
        sim.options().operation_references = true;
        sim.options().operation_ms = 300;
        Catalogue(2).AddClip("PARENT01");
    }
    // The askers' present names on the channel: its creation's, its crash record's and the
    // station's sub clip's.
    void PresentNames(int channel) {
        Conv(channel).AddIDNewID32 = "Later";
        Conv(channel).CrashRecordName = "Later";
        ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = channel;
            sub.parent_id = "PARENT01";
            sub.id32 = "Later";
        });
    }
    static std::string Request(int tag, std::string_view name) {
        const std::string head = tag == 6 ? std::string(2, '\0') + "PARENT01" : std::string(kNoParent);
        return LongIdCreationBlock(head, std::string(name));
    }
    // The request's ticket, as a creation takes it before it sends; the request as it sends it
    // (the link puts its text on the wire as the domain writes it).
    void Ask(int channel, int tag, std::string_view name) { conv.AwaitCreationRequest(channel, tag, Request(tag, name)); }
    void Send(int channel, int tag, std::string_view name) {
        link.SendChannelCommand(channel, Request(tag, name), tag, false);
    }
    // Whether the station asked the status of an operation under the tag on the channel.
    bool StatusAsked(int channel, int tag) {
        const std::string head = "> " + std::to_string(tag) + ": " + Hex(Cmd(0xC4, 0xB3));
        for (const std::string& l : Exchanges(channel))
            if (l.rfind(head, 0) == 0) return true;
        return false;
    }
};

TEST(CreationRequestTickets, AReferenceToAnEndedRequestReachesNobody) {
    struct Row {
        const char* what;
        int tag;
        std::function<void(CreationRequestStation&, int)> end;   // what ends the earlier request
        bool own_asked;   // the asker's present request waits for its own reference
    };
    const auto again = [](CreationRequestStation& t, int tag) { t.Ask(3, tag, "Later"); };
    const auto lookup = [](CreationRequestStation& t, int tag) {
        t.conv.AwaitCreationLookup(3, tag, LongIdLookupBlock("Later"));
    };
    const auto limit = [](CreationRequestStation& t, int) { t.Advance(IdConversations::kCreationRequestLimitMs); };
    const Row rows[] = {
        {"creation, asked again", 3, again, true},
        {"creation, its next lookup", 3, lookup, false},
        {"creation, past the limit", 3, limit, false},
        {"sub clip, asked again", 6, again, true},
        {"sub clip, the variables taken by the next", 6, [](CreationRequestStation& t, int) { t.PresentNames(3); }, false},
        {"sub clip, past the limit", 6, limit, false},
        {"crash record, asked again", 9, again, true},
        {"crash record, its next lookup", 9, lookup, false},
        {"crash record, past the limit", 9, limit, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CreationRequestStation t;
        t.StartAndSettle();
        t.PresentNames(3);
        t.Ask(3, row.tag, "Earlier");
        row.end(t, row.tag);
        t.ClearExchanges();
        t.Send(3, row.tag, "Earlier");
        t.Advance(2000);
        const Lines lines = t.Exchanges(3);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);   // the request and its reference, nothing after
        EXPECT_FALSE(t.StatusAsked(3, row.tag));
        EXPECT_EQ(t.log, (Lines{"SV: 3 the server's answer about a creation given up came after the channel went on "
                                "to another; nothing was done."}));
        if (!row.own_asked) continue;
        // The present request's own reference: its operation's status is asked.
        t.ClearExchanges();
        t.Send(3, row.tag, "Later");
        t.Advance(200);
        EXPECT_TRUE(t.StatusAsked(3, row.tag)) << Joined(t.Exchanges(3));
    }
}

// Askers under one tag on two channels (two gang members' creations under tag 3) and under three
// tags on one channel (a creation, a sub clip and a crash record on channel 3): one's request ends
// no other's, and each reference starts only its own operation's questions.
TEST(CreationRequestTickets, AskersOnOneTagOrOneChannelEachGetTheirOwnReference) {
    CreationRequestStation t;
    t.StartAndSettle();
    t.PresentNames(3);
    t.Conv(4).AddIDNewID32 = "Member";
    for (const int tag : {3, 6, 9}) t.Ask(3, tag, "Later");
    t.Ask(4, 3, "Member");
    t.ClearExchanges();
    for (const int tag : {3, 6, 9}) t.Send(3, tag, "Later");
    t.Send(4, 3, "Member");
    t.Advance(200);
    for (const int tag : {3, 6, 9}) EXPECT_TRUE(t.StatusAsked(3, tag)) << tag << Joined(t.Exchanges(3));
    EXPECT_TRUE(t.StatusAsked(4, 3)) << Joined(t.Exchanges(4));
    EXPECT_EQ(t.link.tickets().Waiting(TicketKind::CreationRequest, 3, 3), 0u);
    for (const std::string& line : t.log) EXPECT_EQ(line.find("given up"), std::string::npos) << line;
}

}  // namespace
}  // namespace qvx
