// Answer tickets: which request a server's answer belongs to.
//
// The tag plan of the wire is fixed: several askers may wait under one tag on one channel (the Add
// ID window's creation and an automation recording both ask the record settings under tag 3). A
// request that waits for an answer therefore gets a ticket, which its asker keeps (a window, a
// run, a job, a question); the book keeps, per ticket, the channel, tag and request block it went
// out with and the one route by which its answer reaches the asker. The server answers a
// channel's requests one at a time and in order, so an answer under a tag belongs to the oldest
// request of that tag whose block it answers.
//
// A new ask, a cancel, a stop, a close (the ticket dropped) or the wait's limit ends a ticket. An
// ended ticket holds no route to its asker: its route is destroyed at once, and its place stays in
// the book only as an empty seat until its request's answer comes (or its limit passes), so that
// answer is swallowed there rather than taken for the next asker's under the same tag. A late
// answer therefore cannot be delivered: there is nothing left to deliver it to.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace qvx {

struct ServerReplyContext;

// What the ticket's request waits for: one kind of answer. Two askers of one kind under one tag
// on one channel share a queue; askers of other kinds never see each other's answers.
enum class TicketKind {
    RecordSettings,   // D8 C0 / DF CF: the record settings a creation's input select draws
    Test,             // for the tests of the book itself
    // loads and ID information
    PrepareLoad,      // 81 18 / D8 C4 under tag 8: a digitizing preparation's check of its row's ID
    SpotInfo,         // under tags 2 and 57..69: the ID information window's clip, step by step

    // creations, lookups and deletions
    JobLookup,        // D8 C4 / D0 C4 under a job's tag: the ClipID8 of an automation event's long ID, or none
    CreationLookup,   // D8 C4 / D0 C4 under tag 3, 6 or 9: whether a creation's long ID is taken
    DeletionCheck,    // DF 5F / D0 00 / D2 84 under tag 7: a deletion's look at its clip (sub clips, protection)

    // the creation chain
    SubClipCheck,     // DF 5F / D0 00 / D2 84 under tag 6: a sub clip's look at its ClipID8 (taken, protected)
    CreationRequest,  // D4 C2 under tag 3, 6 or 9: the reference of the operation a CF C2 creation started

    // renames and job steps
    Rename,           // D2 84 under tag 8; D8 C4 / D0 C4 / D4 CA / D4 B3 under tag 2: the ID information window's rename
    JobStep,          // DF 5F / D0 00 / D2 84 / 81 18 / D4 C2 / D4 B3 / D8 B4 under a job's tags: its side's ID and creation
};

using AnswerRoute = std::function<void(const ServerReplyContext&)>;

class AnswerTickets;

// The asker's hold on its request. Move-only; dropping it ends it.
class AnswerTicket {
public:
    AnswerTicket() = default;
    ~AnswerTicket() { End(); }
    AnswerTicket(AnswerTicket&& other) noexcept;
    AnswerTicket& operator=(AnswerTicket&& other) noexcept;
    AnswerTicket(const AnswerTicket&) = delete;
    AnswerTicket& operator=(const AnswerTicket&) = delete;

    // Whether an answer would still reach the asker: issued, not ended, its answer not yet come
    // and its limit not passed.
    bool Live() const;
    // The asker no longer wants the answer (a cancel, a stop, a close, a new ask): the route is
    // dropped now; the request's answer, when it comes, is swallowed.
    void End();

private:
    friend class AnswerTickets;
    struct Book;
    AnswerTicket(std::weak_ptr<Book> book, uint64_t number) : book_(std::move(book)), number_(number) {}
    std::weak_ptr<Book> book_;
    uint64_t number_ = 0;
};

class AnswerTickets {
public:
    explicit AnswerTickets(const platform::Clock& clock);

    // A request of `kind` sent (or about to be queued) on `channel` under `tag` as `request` (its
    // command block as the reply side gives it back, ServerReplyContext::request), waiting at
    // most limit_ms for its answer. `route` is the one way its answer reaches the asker.
    [[nodiscard]] AnswerTicket Issue(TicketKind kind, int channel, int tag, std::string request, int64_t limit_ms,
                                     AnswerRoute route);

    enum class Delivery {
        NoTicket,    // no request of the kind waits under the reply's channel and tag, and the
                     // asker named waits for none there: the asker as it stands takes the answer
        Ended,       // the request's ticket has ended: the answer is swallowed
        Delivered,   // given to the live ticket's asker; the ticket is over
        Unseated,    // no seat of its own (its seat has gone) while the asker named waits for its
                     // own request of the kind on the reply's channel and tag: swallowed
    };
    // Hands an answer of `kind` to the ticket of the request it answers: the oldest of the
    // channel and tag whose block is the reply's request (a reply handed over without its
    // request, ServerReplyContext::request empty, is the oldest's). A ticket past its limit has
    // ended; its seat stays empty for as long again, swallowing its request's late answer, and is
    // then cleared.
    //
    // `asker` is the ticket the asker that would take an answer with no seat keeps for this kind
    // (null where it keeps none). An answer that finds no seat is the asker's as it stands only
    // where that asker asked nothing through its tickets on the reply's channel and tag; while its
    // own request waits there, such an answer is an earlier request's whose seat has gone, and is
    // Unseated. An asker waiting on another channel or tag does not keep this one's answer.
    Delivery Deliver(TicketKind kind, const ServerReplyContext& reply, const AnswerTicket* asker = nullptr);
    // Whether the answer went nowhere by the book's decision (Ended or Unseated): its asker logs it
    // and does nothing more.
    static bool Swallowed(Delivery d) { return d == Delivery::Ended || d == Delivery::Unseated; }

    // Seats (live or ended, not yet cleared) waiting for an answer of the kind under the channel
    // and tag.
    size_t Waiting(TicketKind kind, int channel, int tag) const;

private:
    std::shared_ptr<AnswerTicket::Book> book_;
};

}  // namespace qvx
