// A digitizing preparation's check of its row's ID under tag 8 (81 18, or the long-ID lookup on
// long-ID domains): its answer loads the clip and acknowledges the preparation only by the ticket
// the run keeps (IdConversations::AskPrepareLoad), against the simulator.
#include <gtest/gtest.h>

#include <optional>

#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

constexpr int64_t kPrepareTicketMs = 2500;
const std::string kPrepareLoadBlock = Bytes({0x40, 0x41});

std::string PrepareCheck(const std::string& id8) { return Cmd(0xA8, 0x18) + id8; }

// Whether the channel's conversation loaded a clip (40 41, then 28 31 + its ClipID8).
bool PrepareLoads(const Lines& lines) {
    for (const std::string& l : lines)
        if (l.rfind(Tx(5, kPrepareLoadBlock), 0) == 0) return true;
    return false;
}

// Each way a preparation ends, then its check's answer: no clip is loaded and nothing is
// acknowledged; after a new ask, that ask's own answer loads its clip and acknowledges it.
TEST(PrepareLoadTickets, AnAnswerToAnEndedPreparationLoadsAndAcknowledgesNothing) {
    enum class Ending { ReAsk, Close, Stop, Limit };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {
        {"the next row prepared", Ending::ReAsk},
        {"the run closed: its ticket dropped", Ending::Close},
        {"the run stopped", Ending::Stop},
        {"the wait's limit", Ending::Limit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.Catalogue(1).AddClip(Id8("SPOT"));
        t.Catalogue(1).AddClip(Id8("NEXT"));
        t.StartAndSettle();
        std::optional<AnswerTicket> ticket = t.conv.AskPrepareLoad(1, Id8("SPOT"), PrepareCheck(Id8("SPOT")), kPrepareTicketMs);
        EXPECT_TRUE(ticket->Live());
        switch (row.ending) {
            case Ending::ReAsk: *ticket = t.conv.AskPrepareLoad(1, Id8("NEXT"), PrepareCheck(Id8("NEXT")), kPrepareTicketMs); break;
            case Ending::Close: ticket.reset(); break;
            case Ending::Stop: ticket->End(); break;
            case Ending::Limit: t.Advance(kPrepareTicketMs); break;
        }
        const Lines late = t.Converse(1, PrepareCheck(Id8("SPOT")), 8);
        SCOPED_TRACE(Joined(late));
        EXPECT_EQ(late, (Lines{Tx(8, PrepareCheck(Id8("SPOT"))), Rx(8, Bytes({0x81, 0x18, 1}))}));
        EXPECT_FALSE(t.Conv(1).ChannelPrepareAcknowledged);
        if (row.ending != Ending::ReAsk) {
            EXPECT_FALSE(ticket && ticket->Live());
            continue;
        }
        EXPECT_TRUE(ticket->Live());
        EXPECT_TRUE(PrepareLoads(t.Converse(1, PrepareCheck(Id8("NEXT")), 8)));
        EXPECT_TRUE(t.Conv(1).ChannelPrepareAcknowledged);
        EXPECT_EQ(t.Sim(1).LoadedId(), Id8("NEXT"));
        EXPECT_FALSE(ticket->Live());
    }
}

// Tag 8 is shared with the rename's check (the ID status, D2 84): that answer leaves the
// preparation waiting, and the preparation's own answer, after it, acknowledges it. On a long-ID
// domain the lookup's answer loads the clip by the ClipID8 it names.
TEST(PrepareLoadTickets, AnAnswerUnderTheSharedTagReachesOnlyItsAsker) {
    ConversationStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"));
    SimClip news_clip;
    news_clip.long_id = "Evening News";
    t.Catalogue(2).AddClip(Id8("EN000001"), news_clip);
    t.StartAndSettle();
    const AnswerTicket spot = t.conv.AskPrepareLoad(1, Id8("SPOT"), PrepareCheck(Id8("SPOT")), kPrepareTicketMs);
    const Lines rename = t.Converse(1, Cmd(0xC8, 0x84) + Id8("SPOT"), 8);
    EXPECT_FALSE(PrepareLoads(rename)) << Joined(rename);
    EXPECT_TRUE(spot.Live());
    EXPECT_FALSE(t.Conv(1).ChannelPrepareAcknowledged);
    EXPECT_TRUE(PrepareLoads(t.Converse(1, PrepareCheck(Id8("SPOT")), 8)));
    EXPECT_TRUE(t.Conv(1).ChannelPrepareAcknowledged);

    const std::string lookup = Cmd(0xCF, 0xC4) + static_cast<char>(12) + "Evening News";
    const AnswerTicket news = t.conv.AskPrepareLoad(3, "Evening News", lookup, kPrepareTicketMs);
    EXPECT_TRUE(PrepareLoads(t.Converse(3, lookup, 8)));
    EXPECT_TRUE(t.Conv(3).ChannelPrepareAcknowledged);
    EXPECT_EQ(t.Conv(3).LoadIDRequestedID, Id8("EN000001"));
    EXPECT_EQ(t.Sim(3).LoadedId(), Id8("EN000001"));
}

}  // namespace
}  // namespace qvx
