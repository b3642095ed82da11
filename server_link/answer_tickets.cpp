#include "server_link/answer_tickets.h"

#include <algorithm>
#include <utility>

#include "server_link/reply_dispatcher.h"

namespace qvx {

struct AnswerTicket::Book {
    struct Seat {
        uint64_t number = 0;
        TicketKind kind = TicketKind::Test;
        int channel = 0;
        int tag = 0;
        std::string request;
        int64_t since = 0;
        int64_t limit_ms = 0;
        AnswerRoute route;   // empty once the ticket has ended: an empty seat
    };

    explicit Book(const platform::Clock& c) : clock(c) {}

    const platform::Clock& clock;
    uint64_t next = 1;
    std::deque<Seat> seats;   // in the order the requests were asked

    // The wait's limit ends the ticket: its route goes, and its seat stays empty for as long again,
    // so that an answer to it that comes after the limit is still swallowed there rather than
    // taken for the next request's under the tag; then the seat is cleared, so that a request
    // never answered (the channel fell silent) does not keep the next asker from its answer.
    bool Expired(const Seat& s) const { return clock.NowMs() - s.since >= s.limit_ms; }
    bool Gone(const Seat& s) const { return clock.NowMs() - s.since >= 2 * s.limit_ms; }
    Seat* Find(uint64_t number) {
        auto it = std::find_if(seats.begin(), seats.end(), [&](const Seat& s) { return s.number == number; });
        return it == seats.end() ? nullptr : &*it;
    }
    void ClearExpired() {
        for (auto it = seats.begin(); it != seats.end();) {
            AnswerRoute dropped;
            if (Expired(*it)) dropped = std::move(it->route), it->route = nullptr;
            it = Gone(*it) ? seats.erase(it) : std::next(it);
        }
    }
};

AnswerTicket::AnswerTicket(AnswerTicket&& other) noexcept
    : book_(std::move(other.book_)), number_(std::exchange(other.number_, 0)) {}

AnswerTicket& AnswerTicket::operator=(AnswerTicket&& other) noexcept {
    if (this != &other) {
        End();
        book_ = std::move(other.book_);
        number_ = std::exchange(other.number_, 0);
    }
    return *this;
}

bool AnswerTicket::Live() const {
    const std::shared_ptr<Book> book = book_.lock();
    if (!book || number_ == 0) return false;
    const Book::Seat* s = book->Find(number_);
    return s && s->route && !book->Expired(*s);
}

void AnswerTicket::End() {
    const std::shared_ptr<Book> book = book_.lock();
    const uint64_t number = std::exchange(number_, 0);
    book_.reset();
    if (!book || number == 0) return;
    if (Book::Seat* s = book->Find(number)) {
        // The route (and whatever of the asker it holds) goes now, outside the seat.
        AnswerRoute dropped = std::move(s->route);
        s->route = nullptr;
    }
}

AnswerTickets::AnswerTickets(const platform::Clock& clock) : book_(std::make_shared<AnswerTicket::Book>(clock)) {}

AnswerTicket AnswerTickets::Issue(TicketKind kind, int channel, int tag, std::string request, int64_t limit_ms,
                                  AnswerRoute route) {
    book_->ClearExpired();
    const uint64_t number = book_->next++;
    AnswerTicket::Book::Seat seat;
    seat.number = number;
    seat.kind = kind;
    seat.channel = channel;
    seat.tag = tag;
    seat.request = std::move(request);
    seat.since = book_->clock.NowMs();
    seat.limit_ms = limit_ms;
    seat.route = route ? std::move(route) : AnswerRoute([](const ServerReplyContext&) {});
    book_->seats.push_back(std::move(seat));
    return AnswerTicket(book_, number);
}

AnswerTickets::Delivery AnswerTickets::Deliver(TicketKind kind, const ServerReplyContext& reply,
                                               const AnswerTicket* asker) {
    book_->ClearExpired();
    auto& seats = book_->seats;
    const auto answers = [&](const AnswerTicket::Book::Seat& s) {
        return s.kind == kind && s.channel == reply.channel && s.tag == reply.tag;
    };
    const auto it = std::find_if(seats.begin(), seats.end(), [&](const AnswerTicket::Book::Seat& s) {
        return answers(s) && (reply.request.empty() || s.request == reply.request);
    });
    if (it == seats.end()) {
        // The asker's own request waits where this answer came: the answer is an earlier one's.
        const AnswerTicket::Book::Seat* own =
            asker && asker->book_.lock() == book_ ? book_->Find(asker->number_) : nullptr;
        const bool waits_here = own && own->route && !book_->Expired(*own) && answers(*own);
        return !reply.request.empty() && waits_here ? Delivery::Unseated : Delivery::NoTicket;
    }
    // The seat is left before the asker hears: what the asker does then (a new ask) finds the
    // book as it stands after this answer.
    AnswerRoute route = std::move(it->route);
    seats.erase(it);
    if (!route) return Delivery::Ended;
    route(reply);
    return Delivery::Delivered;
}

size_t AnswerTickets::Waiting(TicketKind kind, int channel, int tag) const {
    return static_cast<size_t>(std::count_if(book_->seats.begin(), book_->seats.end(), [&](const AnswerTicket::Book::Seat& s) {
        return s.kind == kind && s.channel == channel && s.tag == tag && !book_->Gone(s);
    }));
}

}  // namespace qvx
