// The answer tickets: an answer reaches only the live ticket of the request it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server_link/answer_tickets.h"
#include "server_link/reply_dispatcher.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;
using Delivery = AnswerTickets::Delivery;

constexpr TicketKind kKind = TicketKind::Test;
constexpr int64_t kLimitMs = 1000;

// An asker that writes down every answer it is handed.
struct Asker {
    std::string name;
    std::vector<std::string>* heard;
    AnswerRoute Route() {
        return [n = name, h = heard](const ServerReplyContext& r) { h->push_back(n + " " + std::string(r.payload)); };
    }
};

ServerReplyContext Answer(int channel, int tag, std::string_view payload, std::string_view request = {}) {
    ServerReplyContext r;
    r.channel = channel;
    r.tag = tag;
    r.payload = payload;
    r.request = request;
    return r;
}

// Each way a ticket ends, then the answer its request draws: nobody hears it, the ticket is not
// live, and the next asker under the same channel and tag hears only its own answer.
TEST(AnswerTickets, AnAnswerToAnEndedTicketReachesNobodyAndTheNextAskerOnlyItsOwn) {
    enum class Ending { ReAsk, Close, Stop, Limit };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {
        {"a new ask", Ending::ReAsk},
        {"a close: the ticket dropped", Ending::Close},
        {"a stop: the ticket ended", Ending::Stop},
        {"the wait's limit", Ending::Limit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ManualClock clock;
        AnswerTickets book(clock);
        std::vector<std::string> heard;
        Asker window{"window", &heard};
        std::optional<AnswerTicket> first = book.Issue(kKind, 3, 3, "ask", kLimitMs, window.Route());
        EXPECT_TRUE(first->Live());
        AnswerTicket second;
        switch (row.ending) {
            case Ending::ReAsk: *first = book.Issue(kKind, 3, 3, "ask", kLimitMs, window.Route()); break;
            case Ending::Close: first.reset(); break;
            case Ending::Stop: first->End(); break;
            case Ending::Limit: clock.Advance(std::chrono::milliseconds(kLimitMs)); break;
        }
        if (row.ending != Ending::ReAsk) {
            if (first) EXPECT_FALSE(first->Live());
            Asker other{"other", &heard};
            second = book.Issue(kKind, 3, 3, "ask", kLimitMs, other.Route());
        }
        // The first request's answer, then the second's.
        const Delivery late = book.Deliver(kKind, Answer(3, 3, "first"));
        const Delivery own = book.Deliver(kKind, Answer(3, 3, "second"));
        EXPECT_EQ(late, Delivery::Ended);
        EXPECT_EQ(own, Delivery::Delivered);
        EXPECT_EQ(heard, (std::vector<std::string>{row.ending == Ending::ReAsk ? "window second" : "other second"}));
        EXPECT_EQ(book.Waiting(kKind, 3, 3), 0u);
    }
}

// Two askers under one tag on one channel (a window and a job): each answer reaches the asker of
// the request it answers, by order and by request; another channel, tag or kind is nobody's.
TEST(AnswerTickets, AskersSharingATagAreToldApartByTheirTickets) {
    platform::ManualClock clock;
    AnswerTickets book(clock);
    std::vector<std::string> heard;
    Asker window{"window", &heard}, job{"job", &heard};
    AnswerTicket w = book.Issue(kKind, 5, 3, "input", kLimitMs, window.Route());
    AnswerTicket j = book.Issue(kKind, 5, 3, "input", kLimitMs, job.Route());
    AnswerTicket w2 = book.Issue(kKind, 5, 3, "other", kLimitMs, window.Route());
    EXPECT_EQ(book.Deliver(kKind, Answer(6, 3, "x", "input")), Delivery::NoTicket);
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 4, "x", "input")), Delivery::NoTicket);
    EXPECT_EQ(book.Deliver(TicketKind::RecordSettings, Answer(5, 3, "x", "input")), Delivery::NoTicket);
    // The answer to "other" first: it is the window's second request's, whatever came before.
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 3, "a", "other")), Delivery::Delivered);
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 3, "b", "input")), Delivery::Delivered);
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 3, "c", "input")), Delivery::Delivered);
    EXPECT_EQ(heard, (std::vector<std::string>{"window a", "window b", "job c"}));
    EXPECT_FALSE(w.Live());
    EXPECT_FALSE(j.Live());
    EXPECT_FALSE(w2.Live());
    // The window's ticket ended while the job still waits: the window's answer goes nowhere,
    // the job's to the job.
    heard.clear();
    w = book.Issue(kKind, 5, 3, "input", kLimitMs, window.Route());
    j = book.Issue(kKind, 5, 3, "input", kLimitMs, job.Route());
    w.End();
    EXPECT_TRUE(j.Live());
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 3, "d", "input")), Delivery::Ended);
    EXPECT_EQ(book.Deliver(kKind, Answer(5, 3, "e", "input")), Delivery::Delivered);
    EXPECT_EQ(heard, (std::vector<std::string>{"job e"}));
}

// An answer whose seat has gone (an earlier request's, past twice its limit) is swallowed only
// while the asker named waits for its own request of the kind on the answer's channel and tag;
// otherwise it is the asker's as it stands (NoTicket). The asker's own answer still reaches it.
TEST(AnswerTickets, AnAnswerWithNoSeatIsSwallowedOnlyWhereItsAskerWaits) {
    enum class Own { Here, OtherChannel, OtherTag, OtherKind, Ended, PastLimit, None };
    struct Row { const char* what; Own own; Delivery want; };
    const Row rows[] = {
        {"the asker waits here", Own::Here, Delivery::Unseated},
        {"the asker waits on another channel", Own::OtherChannel, Delivery::NoTicket},
        {"the asker waits under another tag", Own::OtherTag, Delivery::NoTicket},
        {"the asker waits for another kind", Own::OtherKind, Delivery::NoTicket},
        {"the asker's ticket has ended", Own::Ended, Delivery::NoTicket},
        {"the asker's ticket is past its limit", Own::PastLimit, Delivery::NoTicket},
        {"no asker named", Own::None, Delivery::NoTicket},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ManualClock clock;
        AnswerTickets book(clock);
        std::vector<std::string> heard;
        Asker window{"window", &heard};
        const int channel = row.own == Own::OtherChannel ? 4 : 3;
        const int tag = row.own == Own::OtherTag ? 6 : 3;
        const TicketKind kind = row.own == Own::OtherKind ? TicketKind::RecordSettings : kKind;
        AnswerTicket own = book.Issue(kind, channel, tag, "mine", kLimitMs, window.Route());
        if (row.own == Own::Ended) own.End();
        if (row.own == Own::PastLimit) clock.Advance(std::chrono::milliseconds(kLimitMs));
        const AnswerTicket* asker = row.own == Own::None ? nullptr : &own;
        EXPECT_EQ(book.Deliver(kKind, Answer(3, 3, "late", "earlier"), asker), row.want);
        EXPECT_TRUE(heard.empty());
        if (row.own != Own::Here) continue;
        EXPECT_EQ(book.Deliver(kKind, Answer(3, 3, "own", "mine"), asker), Delivery::Delivered);
        EXPECT_EQ(heard, (std::vector<std::string>{"window own"}));
        // Answered, the asker waits for nothing more: a stray answer now is its as it stands.
        EXPECT_EQ(book.Deliver(kKind, Answer(3, 3, "late", "earlier"), asker), Delivery::NoTicket);
    }
    // A ticket of another book names no asker here.
    platform::ManualClock clock;
    AnswerTickets book(clock), other(clock);
    AnswerTicket elsewhere = other.Issue(kKind, 3, 3, "mine", kLimitMs, {});
    EXPECT_EQ(book.Deliver(kKind, Answer(3, 3, "late", "earlier"), &elsewhere), Delivery::NoTicket);
}

// A request never answered (its channel fell silent) keeps its empty seat for one more limit
// only: the next asker under the tag then hears its own answer.
TEST(AnswerTickets, AnUnansweredRequestsSeatIsClearedAfterTwiceItsLimit) {
    platform::ManualClock clock;
    AnswerTickets book(clock);
    std::vector<std::string> heard;
    Asker window{"window", &heard};
    AnswerTicket lost = book.Issue(kKind, 2, 3, "ask", kLimitMs, window.Route());
    clock.Advance(std::chrono::milliseconds(2 * kLimitMs));
    AnswerTicket next = book.Issue(kKind, 2, 3, "ask", kLimitMs, window.Route());
    EXPECT_EQ(book.Waiting(kKind, 2, 3), 1u);
    EXPECT_EQ(book.Deliver(kKind, Answer(2, 3, "own")), Delivery::Delivered);
    EXPECT_EQ(heard, (std::vector<std::string>{"window own"}));
}

// An ended ticket holds no route to its asker: what the route held of the asker is let go at the
// end, before any answer comes, so a late answer has nothing to reach. A book that kept the route
// of an ended ticket (and so could deliver to it) fails here.
TEST(AnswerTickets, AnEndedTicketLetsGoOfItsAsker) {
    platform::ManualClock clock;
    AnswerTickets book(clock);
    auto asker = std::make_shared<int>(0);
    const std::weak_ptr<int> held = asker;
    int delivered = 0;
    AnswerTicket t = book.Issue(kKind, 1, 2, "ask", kLimitMs, [asker, &delivered](const ServerReplyContext&) { ++*asker, ++delivered; });
    asker.reset();
    EXPECT_FALSE(held.expired());   // the live ticket's route keeps its asker
    t.End();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(book.Deliver(kKind, Answer(1, 2, "late")), Delivery::Ended);
    EXPECT_EQ(delivered, 0);
    // Ending twice, a moved-from ticket and a default one do nothing.
    t.End();
    AnswerTicket moved = book.Issue(kKind, 1, 2, "ask", kLimitMs, {});
    AnswerTicket into = std::move(moved);
    EXPECT_FALSE(moved.Live());
    EXPECT_TRUE(into.Live());
    AnswerTicket none;
    EXPECT_FALSE(none.Live());
}

// A ticket outliving its book (a window closed after the link) is simply over.
TEST(AnswerTickets, ATicketOutlivingItsBookIsOver) {
    platform::ManualClock clock;
    AnswerTicket t;
    {
        AnswerTickets book(clock);
        t = book.Issue(kKind, 1, 2, "ask", kLimitMs, {});
        EXPECT_TRUE(t.Live());
    }
    EXPECT_FALSE(t.Live());
    t.End();
}

}  // namespace
}  // namespace qvx
