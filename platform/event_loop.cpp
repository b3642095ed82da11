#include "platform/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_map>

#include "platform/timer.h"

namespace platform {

namespace {
// Readiness chains (a datagram answered from its own arrival handler, and that answer's answer)
// are followed this many rounds per pass, so a conversation between loopback peers on one loop
// completes within one ManualClock::Advance while a peer that never stops talking cannot hang it.
constexpr int kMaxFdRounds = 64;
}  // namespace

struct EventLoop::Impl {
    // Armed timers: a binary min-heap on (deadline, arming sequence), each timer knowing its own
    // position so that disarming is exact and O(log n). Restarting the watchdog of a busy channel
    // on every reply therefore leaves nothing behind.
    std::vector<Timer*> heap;
    uint64_t next_seq = 1;

    std::deque<std::function<void()>> posted;

    struct Watch {
        unsigned events = 0;
        std::shared_ptr<FdHandler> handler;
        uint64_t generation = 0;
    };
    std::unordered_map<int, Watch> watches;
    uint64_t next_generation = 1;
    std::vector<pollfd> pollfds;
    std::vector<uint64_t> pollgens;
    bool pollfds_dirty = true;

    Observer* observer = nullptr;
    int dispatch_depth = 0;
    bool deadline_moved = false;
    ManualClock* manual = nullptr;

    static bool Before(const Timer* a, const Timer* b) {
        return a->deadline_ != b->deadline_ ? a->deadline_ < b->deadline_
                                            : a->arm_seq_ < b->arm_seq_;
    }
    void Place(size_t i, Timer* t) {
        heap[i] = t;
        t->heap_index_ = i;
    }
    void SiftUp(size_t i) {
        Timer* t = heap[i];
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!Before(t, heap[parent])) break;
            Place(i, heap[parent]);
            i = parent;
        }
        Place(i, t);
    }
    void SiftDown(size_t i) {
        Timer* t = heap[i];
        const size_t n = heap.size();
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && Before(heap[child + 1], heap[child])) ++child;
            if (!Before(heap[child], t)) break;
            Place(i, heap[child]);
            i = child;
        }
        Place(i, t);
    }
    void RemoveAt(size_t i) {
        Timer* last = heap.back();
        heap.pop_back();
        if (i < heap.size()) {
            Place(i, last);
            SiftDown(i);
            SiftUp(last->heap_index_);
        }
    }

    void NoteDeadlineMoved() {
        if (observer == nullptr) return;
        if (dispatch_depth > 0) {
            deadline_moved = true;
        } else {
            observer->DeadlineChanged();
        }
    }

    void RebuildPollSet() {
        pollfds.clear();
        pollgens.clear();
        for (const auto& [fd, w] : watches) {
            short ev = 0;
            if (w.events & static_cast<unsigned>(FdEvents::Read)) ev |= POLLIN;
            if (w.events & static_cast<unsigned>(FdEvents::Write)) ev |= POLLOUT;
            pollfds.push_back(pollfd{fd, ev, 0});
            pollgens.push_back(w.generation);
        }
        pollfds_dirty = false;
    }

    // Waits up to wait_ms (0 = not at all, -1 = no limit) and calls the handlers of the ready
    // descriptors. Returns the number of descriptors poll() reported.
    int PollAndDispatch(EventLoop& loop, int wait_ms) {
        if (pollfds_dirty) RebuildPollSet();
        const int n = ::poll(pollfds.data(), pollfds.size(), wait_ms);
        if (n <= 0) return n;
        // Handlers may add or remove watches, and a descriptor number closed by one handler may be
        // reused by the next: work on this round's copy and check each watch's generation.
        std::vector<pollfd> ready;
        std::vector<uint64_t> gens;
        for (size_t i = 0; i < pollfds.size(); ++i) {
            if (pollfds[i].revents != 0) {
                ready.push_back(pollfds[i]);
                gens.push_back(pollgens[i]);
            }
        }
        DepthGuard guard(*this);
        for (size_t i = 0; i < ready.size(); ++i) {
            auto it = watches.find(ready[i].fd);
            if (it == watches.end() || it->second.generation != gens[i]) continue;
            const short re = ready[i].revents;
            if (re & POLLNVAL) {
                // Closed without being unwatched: drop the watch instead of spinning on it.
                loop.UnwatchFd(ready[i].fd);
                continue;
            }
            constexpr unsigned kRead = static_cast<unsigned>(FdEvents::Read);
            constexpr unsigned kWrite = static_cast<unsigned>(FdEvents::Write);
            const unsigned want = it->second.events;
            unsigned events = 0;
            if (re & (POLLIN | POLLHUP | POLLERR)) events |= want & kRead;
            if (re & POLLOUT) events |= kWrite;
            // A failed connect shows as an error on a socket that only waits to be writable.
            if ((re & (POLLHUP | POLLERR)) && !(want & kRead)) events |= kWrite;
            if (events == 0) continue;
            const std::shared_ptr<FdHandler> handler = it->second.handler;
            (*handler)(events);
        }
        return n;
    }

    // Counts a dispatch in progress, so the outer loop's timer is re-armed once at the end, also
    // when a handler lets an exception escape to whoever runs the loop.
    struct DepthGuard {
        Impl& d;
        explicit DepthGuard(Impl& impl) : d(impl) { ++d.dispatch_depth; }
        ~DepthGuard() {
            --d.dispatch_depth;
            d.EndDispatch();
        }
    };

    void EndDispatch() {
        if (dispatch_depth == 0 && deadline_moved) {
            deadline_moved = false;
            if (observer != nullptr) observer->DeadlineChanged();
        }
    }
};

EventLoop::EventLoop(Clock& clock) : clock_(clock), impl_(std::make_unique<Impl>()) {
    if (auto* manual = dynamic_cast<ManualClock*>(&clock)) {
        manual->loop_ = this;
        impl_->manual = manual;
    }
}

EventLoop::~EventLoop() {
    if (impl_->manual != nullptr && impl_->manual->loop_ == this) impl_->manual->loop_ = nullptr;
    // Timers outliving their loop must not be touched again through it; forget their positions.
    for (Timer* t : impl_->heap) t->arm_seq_ = 0;
}

void EventLoop::Run() {
    while (!quit_) RunOnce(-1);
}

void EventLoop::Quit() {
    quit_ = true;
    impl_->NoteDeadlineMoved();   // an outer loop should come round and see it
}

bool EventLoop::RunOnce(int max_wait_ms) {
    Impl& d = *impl_;
    int wait = -1;
    if (!d.posted.empty() || quit_) {
        wait = 0;
    } else if (!d.heap.empty()) {
        const int64_t until = d.heap.front()->deadline_ - NowMs();
        wait = static_cast<int>(std::clamp<int64_t>(until, 0, 24 * 3600 * 1000));
    }
    if (max_wait_ms >= 0 && (wait < 0 || wait > max_wait_ms)) wait = max_wait_ms;

    d.PollAndDispatch(*this, wait);
    DispatchDueTimers();
    return !quit_;
}

void EventLoop::Post(std::function<void()> fn) {
    if (!fn) return;
    impl_->posted.push_back(std::move(fn));
    impl_->NoteDeadlineMoved();
}

void EventLoop::WatchFd(int fd, FdEvents events, FdHandler handler) {
    if (fd < 0) return;
    Impl::Watch& w = impl_->watches[fd];
    w.events = static_cast<unsigned>(events);
    w.handler = std::make_shared<FdHandler>(std::move(handler));
    w.generation = impl_->next_generation++;
    impl_->pollfds_dirty = true;
    if (impl_->observer != nullptr) impl_->observer->FdWatchChanged(fd, w.events);
}

void EventLoop::UnwatchFd(int fd) {
    if (impl_->watches.erase(fd) == 0) return;
    impl_->pollfds_dirty = true;
    if (impl_->observer != nullptr) impl_->observer->FdWatchChanged(fd, 0);
}

std::optional<int64_t> EventLoop::NextDeadline() const {
    if (!impl_->posted.empty()) return NowMs();
    if (impl_->heap.empty()) return std::nullopt;
    return impl_->heap.front()->deadline_;
}

namespace {
void RunPosted(std::deque<std::function<void()>>& posted) {
    if (posted.empty()) return;
    std::deque<std::function<void()>> batch;
    batch.swap(posted);
    for (auto& fn : batch) fn();
}
}  // namespace

void EventLoop::DispatchDueTimers() {
    Impl& d = *impl_;
    Impl::DepthGuard guard(d);
    RunPosted(d.posted);
    // One fixed "now" per pass: a 1 ms timer whose handler takes longer than 1 ms is not fired
    // again in the same pass.
    const int64_t now = NowMs();
    while (!d.heap.empty() && d.heap.front()->deadline_ <= now) {
        Timer* t = d.heap.front();
        Disarm(t);
        t->Fire();
        RunPosted(d.posted);
    }
}

void EventLoop::DispatchFd(int fd, unsigned ready_events) {
    Impl& d = *impl_;
    auto it = d.watches.find(fd);
    if (it == d.watches.end()) return;
    ready_events &= it->second.events | static_cast<unsigned>(FdEvents::Write);
    if (ready_events == 0) return;
    const std::shared_ptr<FdHandler> handler = it->second.handler;
    Impl::DepthGuard guard(d);
    (*handler)(ready_events);
}

void EventLoop::SetObserver(Observer* observer) {
    impl_->observer = observer;
    if (observer == nullptr) return;
    // An outer loop attached after sockets were opened learns about them now.
    for (const auto& [fd, w] : impl_->watches) observer->FdWatchChanged(fd, w.events);
    observer->DeadlineChanged();
}

size_t EventLoop::ArmedTimerCount() const { return impl_->heap.size(); }

uint64_t EventLoop::Arm(Timer* timer, int64_t deadline) {
    Impl& d = *impl_;
    if (timer->arm_seq_ != 0) Disarm(timer);
    timer->deadline_ = deadline;
    timer->arm_seq_ = d.next_seq++;
    d.heap.push_back(timer);
    d.SiftUp(d.heap.size() - 1);
    if (timer->heap_index_ == 0) d.NoteDeadlineMoved();
    return timer->arm_seq_;
}

void EventLoop::Disarm(Timer* timer) {
    if (timer->arm_seq_ == 0) return;
    Impl& d = *impl_;
    const size_t i = timer->heap_index_;
    timer->arm_seq_ = 0;
    d.RemoveAt(i);
    if (i == 0) d.NoteDeadlineMoved();
}

void EventLoop::RunUntil(int64_t target_ms) {
    Impl& d = *impl_;
    ManualClock* clock = d.manual;
    if (clock == nullptr) return;

    // Processes descriptor readiness without blocking, following reply chains a bounded number of
    // rounds, and runs posted calls.
    auto pump = [this, &d] {
        for (int round = 0; round < kMaxFdRounds; ++round) {
            RunPosted(d.posted);
            if (d.watches.empty()) break;
            const int n = d.PollAndDispatch(*this, 0);
            if (n <= 0 && d.posted.empty()) break;
        }
    };

    Impl::DepthGuard guard(d);
    for (;;) {
        pump();
        if (d.heap.empty() || d.heap.front()->deadline_ > target_ms) break;
        Timer* t = d.heap.front();
        if (t->deadline_ > clock->NowMs()) clock->SetNowMs(t->deadline_);
        Disarm(t);
        t->Fire();
    }
    if (target_ms > clock->NowMs()) clock->SetNowMs(target_ms);
    pump();
}

}  // namespace platform
