#include "platform/event_loop.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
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
    // The kernel keeps the watched set: a wake-up costs the descriptors that are ready, not the
    // ones that are watched (a station with a hundred channel sockets wakes every millisecond).
    int epoll_fd = -1;
    std::vector<epoll_event> ready_events = std::vector<epoll_event>(256);
    // Descriptors the kernel cannot watch this way (plain files): always ready, as poll() has it.
    std::vector<int> always_ready;

    Impl() { epoll_fd = ::epoll_create1(EPOLL_CLOEXEC); }
    ~Impl() {
        if (wall_fd >= 0) wall_source->Close(wall_fd);
        if (epoll_fd >= 0) ::close(epoll_fd);
    }

    // A realtime timer far in the future that the kernel cancels whenever the clock is set.
    struct KernelSource final : EventLoop::WallClockSource {
        int Open() override { return ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }
        bool Arm(int fd) override {
            itimerspec at{};
            at.it_value.tv_sec = std::time(nullptr) + int64_t{100} * 365 * 86400;
            return ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
        }
        long Read(int fd, uint64_t& expired) override { return ::read(fd, &expired, sizeof expired); }
        void Close(int fd) override { ::close(fd); }
    };
    static EventLoop::WallClockSource& KernelWallClock() {
        static KernelSource kernel;
        return kernel;
    }

    // Activity watches: called (and dropped) before the next dispatch; idle watches: called (and
    // dropped) once the dispatch under way is done.
    using Watches = std::vector<std::pair<Timer*, std::function<void()>>>;
    Watches activity;
    Watches idle;

    static void Drop(Watches& w, const Timer* timer) {
        std::erase_if(w, [timer](const auto& e) { return e.first == timer; });
    }
    static bool Holds(const Watches& w, const Timer* timer) {
        return std::any_of(w.begin(), w.end(), [timer](const auto& e) { return e.first == timer; });
    }
    // Takes the watches of a list out to be called; a timer left with no watch is marked so.
    static Watches TakeAll(Watches& list, const Watches& other) {
        Watches batch;
        batch.swap(list);
        for (auto& [timer, fn] : batch)
            if (!Holds(other, timer)) timer->activity_watched_ = false;
        return batch;
    }

    // Something is about to run (a handler, a posted call, a tick of `firing`, or code outside
    // the loop ran): the activity watches are told, but a timer's own tick drops its watch.
    void NoteActivity(Timer* firing) {
        if (firing != nullptr && firing->activity_watched_) {
            Drop(activity, firing);
            Drop(idle, firing);
            firing->activity_watched_ = false;
        }
        if (activity.empty()) return;
        Watches batch = TakeAll(activity, idle);
        for (auto& [timer, fn] : batch) fn();
    }

    void RunIdle() {
        if (idle.empty()) return;
        Watches batch = TakeAll(idle, activity);
        for (auto& [timer, fn] : batch) fn();
    }

    void RunPosted() {
        if (posted.empty()) return;
        NoteActivity(nullptr);
        std::deque<std::function<void()>> batch;
        batch.swap(posted);
        for (auto& fn : batch) fn();
    }

    // The timers brought forward when the wall clock is set, and (on the computer's clocks) the
    // timer descriptor through which the kernel tells of it.
    std::vector<Timer*> wall_clock;
    int wall_fd = -1;
    EventLoop::WallClockSource* wall_source = &KernelWallClock();
    bool wall_source_set = false;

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

    // The event word carries the descriptor and the low half of its watch's generation, so
    // that an event for a watch replaced in the same round is recognised as stale.
    static uint64_t Tag(int fd, uint64_t generation) {
        return (generation << 32) | static_cast<uint32_t>(fd);
    }

    void Register(int fd, const Watch& w, bool known) {
        epoll_event ev{};
        if (w.events & static_cast<unsigned>(FdEvents::Read)) ev.events |= EPOLLIN;
        if (w.events & static_cast<unsigned>(FdEvents::Write)) ev.events |= EPOLLOUT;
        ev.data.u64 = Tag(fd, w.generation);
        std::erase(always_ready, fd);
        // A descriptor closed without being unwatched has left the kernel's set, and its number
        // may since have been given to another descriptor: either way the other call is right.
        int rc = ::epoll_ctl(epoll_fd, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev);
        if (rc != 0 && errno == (known ? ENOENT : EEXIST)) {
            rc = ::epoll_ctl(epoll_fd, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev);
        }
        if (rc != 0 && errno == EPERM) always_ready.push_back(fd);
    }

    void Unregister(int fd) {
        std::erase(always_ready, fd);
        (void)::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
    }

    // Waits up to wait_ms (0 = not at all, -1 = no limit) and calls the handlers of the ready
    // descriptors. Returns the number of descriptors found ready.
    int PollAndDispatch(int wait_ms) {
        if (!always_ready.empty()) wait_ms = 0;
        int n = ::epoll_wait(epoll_fd, ready_events.data(), static_cast<int>(ready_events.size()), wait_ms);
        if (n < 0) n = 0;   // interrupted: the caller comes round again
        // Handlers may add or remove watches, and a descriptor number closed by one handler may be
        // reused by the next: work on this round's copy and check each watch's generation.
        struct Ready {
            int fd;
            uint32_t generation;
            uint32_t events;
        };
        std::vector<Ready> ready;
        ready.reserve(static_cast<size_t>(n) + always_ready.size());
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = ready_events[static_cast<size_t>(i)].data.u64;
            ready.push_back({static_cast<int>(static_cast<uint32_t>(tag)), static_cast<uint32_t>(tag >> 32),
                             ready_events[static_cast<size_t>(i)].events});
        }
        for (int fd : always_ready) {
            const auto it = watches.find(fd);
            if (it != watches.end()) {
                const unsigned want = it->second.events;
                const uint32_t events = ((want & static_cast<unsigned>(FdEvents::Read)) ? EPOLLIN : 0u) |
                                        ((want & static_cast<unsigned>(FdEvents::Write)) ? EPOLLOUT : 0u);
                ready.push_back({fd, static_cast<uint32_t>(it->second.generation), events});
            }
        }
        if (ready.empty()) return 0;
        DepthGuard guard(*this);
        for (const Ready& r : ready) {
            auto it = watches.find(r.fd);
            if (it == watches.end() || static_cast<uint32_t>(it->second.generation) != r.generation) continue;
            const uint32_t re = r.events;
            const unsigned want = it->second.events;
            unsigned events = 0;
            if (re & (EPOLLIN | EPOLLHUP | EPOLLERR)) events |= want & kFdRead;
            if (re & EPOLLOUT) events |= kFdWrite;
            // A failed connect shows as an error on a socket that only waits to be writable.
            if ((re & (EPOLLHUP | EPOLLERR)) && !(want & kFdRead)) events |= kFdWrite;
            if (events == 0) continue;
            const std::shared_ptr<FdHandler> handler = it->second.handler;
            NoteActivity(nullptr);
            (*handler)(events);
        }
        return static_cast<int>(ready.size());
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
    for (auto& w : impl_->activity) w.first->activity_watched_ = false;
    for (auto& w : impl_->idle) w.first->activity_watched_ = false;
    for (Timer* t : impl_->wall_clock) t->wall_clock_watched_ = false;
}

void EventLoop::Run() {
    impl_->NoteActivity(nullptr);
    while (!quit_) Pass(-1);
}

void EventLoop::Quit() {
    quit_ = true;
    impl_->NoteDeadlineMoved();   // an outer loop should come round and see it
}

bool EventLoop::RunOnce(int max_wait_ms) {
    impl_->NoteActivity(nullptr);
    return Pass(max_wait_ms);
}

bool EventLoop::Pass(int max_wait_ms) {
    Impl& d = *impl_;
    d.RunIdle();
    int wait = -1;
    if (!d.posted.empty() || quit_) {
        wait = 0;
    } else if (!d.heap.empty()) {
        const int64_t until = d.heap.front()->deadline_ - NowMs();
        wait = static_cast<int>(std::clamp<int64_t>(until, 0, 24 * 3600 * 1000));
    }
    if (max_wait_ms >= 0 && (wait < 0 || wait > max_wait_ms)) wait = max_wait_ms;

    d.PollAndDispatch(wait);
    DispatchDueTimers();
    return !quit_;
}

bool EventLoop::Dispatching() const { return impl_->dispatch_depth > 0; }

void EventLoop::Post(std::function<void()> fn) {
    if (!fn) return;
    impl_->posted.push_back(std::move(fn));
    impl_->NoteDeadlineMoved();
}

void EventLoop::WatchFd(int fd, FdEvents events, FdHandler handler) {
    if (fd < 0) return;
    const bool known = impl_->watches.count(fd) != 0;
    Impl::Watch& w = impl_->watches[fd];
    w.events = static_cast<unsigned>(events);
    w.handler = std::make_shared<FdHandler>(std::move(handler));
    w.generation = impl_->next_generation++;
    impl_->Register(fd, w, known);
    if (impl_->observer != nullptr) impl_->observer->FdWatchChanged(fd, w.events);
}

void EventLoop::UnwatchFd(int fd) {
    if (impl_->watches.erase(fd) == 0) return;
    impl_->Unregister(fd);
    if (impl_->observer != nullptr) impl_->observer->FdWatchChanged(fd, 0);
}

std::optional<int64_t> EventLoop::NextDeadline() const {
    if (!impl_->posted.empty()) return NowMs();
    if (impl_->heap.empty()) return std::nullopt;
    return impl_->heap.front()->deadline_;
}

bool EventLoop::HasPendingCalls() const { return !impl_->posted.empty() || !impl_->always_ready.empty(); }

int EventLoop::ReadinessFd() const { return impl_->epoll_fd; }

bool EventLoop::HasWork() const {
    const Impl& d = *impl_;
    if (HasPendingCalls()) return true;
    if (d.watches.empty()) return false;
    epoll_event ev{};
    return ::epoll_wait(d.epoll_fd, &ev, 1, 0) > 0;
}

void EventLoop::DispatchDueTimers() {
    Impl& d = *impl_;
    Impl::DepthGuard guard(d);
    // Called by an outer loop: its own handlers may have run since, unless it tells of them.
    if (d.observer != nullptr && !d.observer->ReportsOwnHandlers()) d.NoteActivity(nullptr);
    d.RunPosted();
    d.RunIdle();
    // One fixed "now" per pass: a 1 ms timer whose handler takes longer than 1 ms is not fired
    // again in the same pass.
    const int64_t now = NowMs();
    while (!d.heap.empty() && d.heap.front()->deadline_ <= now) {
        Timer* t = d.heap.front();
        Disarm(t);
        d.NoteActivity(t);
        t->Fire();
        d.RunPosted();
        d.RunIdle();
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
    d.NoteActivity(nullptr);
    (*handler)(ready_events);
}

int EventLoop::DispatchReady() { return impl_->PollAndDispatch(0); }

bool EventLoop::ShowsOnReadinessFd(int fd) const {
    const Impl& d = *impl_;
    return d.epoll_fd >= 0 && d.watches.count(fd) != 0 &&
           std::find(d.always_ready.begin(), d.always_ready.end(), fd) == d.always_ready.end();
}

void EventLoop::SetObserver(Observer* observer) {
    impl_->observer = observer;
    if (observer == nullptr) return;
    // An outer loop attached after sockets were opened learns about them now.
    for (const auto& [fd, w] : impl_->watches) observer->FdWatchChanged(fd, w.events);
    observer->DeadlineChanged();
}

size_t EventLoop::ArmedTimerCount() const { return impl_->heap.size(); }

void EventLoop::WatchActivity(Timer& timer, std::function<void()> fn) {
    Impl::Drop(impl_->activity, &timer);
    if (!fn) return;
    impl_->activity.emplace_back(&timer, std::move(fn));
    timer.activity_watched_ = true;
}

void EventLoop::WhenIdle(Timer& timer, std::function<void()> fn) {
    Impl::Drop(impl_->idle, &timer);
    if (!fn) return;
    impl_->idle.emplace_back(&timer, std::move(fn));
    timer.activity_watched_ = true;
}

void EventLoop::UnwatchActivity(Timer& timer) {
    if (!timer.activity_watched_) return;
    timer.activity_watched_ = false;
    Impl::Drop(impl_->activity, &timer);
    Impl::Drop(impl_->idle, &timer);
}

bool EventLoop::ActivityWatched() const {
    return impl_->observer == nullptr || impl_->observer->ReportsOwnHandlers();
}

void EventLoop::NoteOuterActivity() {
    Impl& d = *impl_;
    if (d.activity.empty()) return;
    d.NoteActivity(nullptr);
    // Inside a dispatch (a handler's modal box runs the outer loop) the news would wait for the
    // dispatch's end, and the woken tick with it.
    OuterLoopWaits();
}

void EventLoop::OuterLoopWaits() {
    Impl& d = *impl_;
    if (d.dispatch_depth == 0 || !d.deadline_moved || d.observer == nullptr) return;
    d.deadline_moved = false;
    d.observer->DeadlineChanged();
}

void EventLoop::WatchWallClock(Timer& timer) {
    Impl& d = *impl_;
    if (!timer.wall_clock_watched_) {
        timer.wall_clock_watched_ = true;
        d.wall_clock.push_back(&timer);
    }
    // A manual clock tells the loop itself when a test sets it (unless the test stands in for the
    // kernel's descriptor).
    if ((d.manual != nullptr && !d.wall_source_set) || d.wall_fd >= 0) return;
    d.wall_fd = d.wall_source->Open();
    if (d.wall_fd < 0) return;
    if (!d.wall_source->Arm(d.wall_fd)) {
        d.wall_source->Close(d.wall_fd);
        d.wall_fd = -1;
        return;
    }
    WatchFd(d.wall_fd, FdEvents::Read, [this](unsigned) {
        Impl& i = *impl_;
        bool stepped = false;
        // A read tells of the step once (then the descriptor is drained); a few are enough.
        for (int reads = 0; reads < 4; ++reads) {
            uint64_t expired = 0;
            const long n = i.wall_source->Read(i.wall_fd, expired);
            if (n >= 0) continue;   // the far timer ran out: armed again below
            if (errno == ECANCELED) {
                stepped = true;
                continue;
            }
            if (errno != EINTR) break;
        }
        // A cancelled timer stays cancelled: armed again, it tells of the next step too.
        i.wall_source->Arm(i.wall_fd);
        if (stepped) WallClockStepped();
    });
}

void EventLoop::SetWallClockSource(WallClockSource* source) {
    Impl& d = *impl_;
    if (d.wall_fd >= 0) return;   // the watch is set up already
    d.wall_source = source != nullptr ? source : &Impl::KernelWallClock();
    d.wall_source_set = source != nullptr;
}

void EventLoop::UnwatchWallClock(Timer& timer) {
    if (!timer.wall_clock_watched_) return;
    timer.wall_clock_watched_ = false;
    std::erase(impl_->wall_clock, &timer);
}

void EventLoop::WallClockStepped() {
    Impl& d = *impl_;
    if (d.wall_clock.empty()) return;
    d.NoteActivity(nullptr);
    // A tick may destroy other watched timers: work on a copy, checking each is still watched.
    const std::vector<Timer*> watched = d.wall_clock;
    for (Timer* t : watched)
        if (std::find(d.wall_clock.begin(), d.wall_clock.end(), t) != d.wall_clock.end()) FireThisMillisecond(*t);
}

void EventLoop::FireThisMillisecond(Timer& timer) {
    if (!timer.Armed()) return;
    Arm(&timer, NowMs());
}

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
    auto pump = [&d] {
        for (int round = 0; round < kMaxFdRounds; ++round) {
            d.RunPosted();
            if (d.watches.empty()) break;
            const int n = d.PollAndDispatch(0);
            if (n <= 0 && d.posted.empty()) break;
        }
    };

    Impl::DepthGuard guard(d);
    // The test (or whoever advances the clock) may have changed anything since the last run.
    d.NoteActivity(nullptr);
    for (;;) {
        pump();
        d.RunIdle();
        // A step of the wall clock scheduled by the test comes before the timers of its moment.
        if (const std::optional<int64_t> step = clock->NextLocalStep();
            step && *step <= target_ms && (d.heap.empty() || *step <= d.heap.front()->deadline_)) {
            if (*step > clock->NowMs()) clock->SetNowMs(*step);
            clock->ApplyNextLocalStep();
            continue;
        }
        if (d.heap.empty() || d.heap.front()->deadline_ > target_ms) break;
        Timer* t = d.heap.front();
        if (t->deadline_ > clock->NowMs()) clock->SetNowMs(t->deadline_);
        Disarm(t);
        d.NoteActivity(t);
        t->Fire();
    }
    if (target_ms > clock->NowMs()) clock->SetNowMs(target_ms);
    pump();
}

}  // namespace platform
