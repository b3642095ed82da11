// Timer controls and timer arrays, with the semantics the station's windows rely on:
// - a timer ticks every Interval() ms while Enabled() and Interval() > 0;
// - enabling a stopped timer starts a fresh countdown; enabling a running one changes nothing;
// - setting the interval (even to the same value) restarts the countdown of a running timer;
// - a timer is restarted by disabling and enabling it;
// - a tick handler may disable, re-enable, change or destroy its own timer (or unload its own
//   array element) safely.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class EventLoop;

class Timer {
public:
    explicit Timer(EventLoop& loop, int interval_ms = 0, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_ms_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Disable and enable: a fresh full countdown.
    void Restart();
    // Enables a stopped timer with its first tick on the next multiple of its interval on the
    // loop's clock (then every interval, as any timer): the views' refresh timers of one interval,
    // opened at different moments, tick in one pass of the loop. A running timer is left alone.
    void EnableOnGrid();

    // The tick handler (the control's Timer event).
    std::function<void()> OnTimer;

    EventLoop& loop() const { return loop_; }
    // Whether the timer waits for a deadline (enabled with an interval above 0).
    bool Armed() const { return arm_seq_ != 0; }
    // The loop-clock millisecond of the next tick while armed, else -1.
    int64_t NextTickMs() const { return Armed() ? deadline_ : -1; }

private:
    friend class EventLoop;
    void Rearm();
    void Fire();   // called by the loop when the deadline is reached, after it disarmed the timer

    // One frame per Fire() in progress (nested when a handler runs a modal loop), so that a
    // handler destroying its own timer is noticed when the handler returns.
    struct FireFrame {
        bool alive = true;
        FireFrame* outer = nullptr;
    };

    EventLoop& loop_;
    int interval_ms_ = 0;
    bool enabled_ = false;
    uint64_t arm_seq_ = 0;    // 0 = not armed
    int64_t deadline_ = 0;
    size_t heap_index_ = 0;   // position in the loop's deadline heap while armed
    FireFrame* firing_ = nullptr;
    bool activity_watched_ = false;   // the loop holds an activity or idle watch of this timer
    bool wall_clock_watched_ = false; // the loop brings it forward when the wall clock is set
};

// A control array of timers: elements are loaded and unloaded at run time by index. The handler
// receives the index of the element that ticked.
class TimerArray {
public:
    explicit TimerArray(EventLoop& loop);
    ~TimerArray();

    // Loads element index (a stopped timer with the given interval); loading a loaded index
    // returns the existing element.
    Timer& Load(int index, int interval_ms = 0, bool enabled = false);
    // Unloads element index (stops and destroys it); safe from that element's own tick handler.
    void Unload(int index);
    bool IsLoaded(int index) const;
    // Element index; must be loaded (see IsLoaded). Returns nullptr when not loaded.
    Timer* Get(int index);
    Timer& operator()(int index);  // loaded element, or a fresh loaded one
    int UBound() const;            // highest loaded index, -1 when none
    int Count() const;

    std::function<void(int index)> OnTimer;

private:
    EventLoop& loop_;
    std::map<int, std::unique_ptr<Timer>> items_;
};

}  // namespace platform
