// The link's clock-driven routines beside the send pump: the silence watchdog of every channel
// (timeSVONLINE: offline after 5 s of unanswered questions, its state forgotten, the list channel
// given up and the other server address tried), the slow poll (timeSVSlow: loaded ID and status
// of every channel every 15 s), the periodic requests (timeRequest: server clock, storage and
// remaining record time, then the low-time warning) and the manual-record delay countdown
// (timeRecordDelay).
//
// The reply side tells the watchdog when a channel's server is heard (ServerHeard).
#pragma once

#include <memory>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/link_roles.h"
#include "server_link/link_tables.h"
#include "server_link/send_queue.h"

namespace qvx {

class LinkTimers {
public:
    LinkTimers(platform::EventLoop& loop, LinkTables& tables, LinkViews& views, SendQueue& queue,
               const LinkServices& services, const SubsystemRoles& roles);
    ~LinkTimers();
    LinkTimers(const LinkTimers&) = delete;
    LinkTimers& operator=(const LinkTimers&) = delete;

    // Starts the slow poll and the record-delay countdown (the link's start).
    void Start();
    // The start-up splash starts every channel's silence watchdog.
    void StartWatchdogs();
    // timeStartup starts the periodic requests (first after 2 s, then every 30 s).
    void StartPeriodicRequests();
    void Stop();

    // The channel's server was heard: whatever was asked has been answered as far as silence
    // goes, and the watchdog counts a full 5 s again.
    void ServerHeard(int channel);

    // Timer ticks (the timers call them; public for tests that step a handler by hand).
    void timeSVONLINE_Timer(int channel);
    void timeSVSlow_Timer();
    void timeRequest_Timer();
    void timeRecordDelay_Timer();

    // A silent list channel gives up its domain's lists (the watchdog's step, also taken when the
    // clip store gives up a full list whose server no longer answers).
    void LoseListChannel(int channel);

    platform::Timer& timeSVSlow() { return *timeSVSlow_; }
    platform::Timer& timeRequest() { return *timeRequest_; }
    platform::Timer& timeRecordDelay() { return *timeRecordDelay_; }
    platform::Timer* timeSVONLINE(int channel) { return timeSVONLINE_.Get(channel); }

private:
    void ClearChannelOnSilence(int channel);
    void FailOver(int channel);
    double SecondsSinceMidnight() const;
    int64_t SteadyNowMs() const { return loop_.clock().NowMs(); }

    platform::EventLoop& loop_;
    LinkTables& t_;
    LinkViews& views_;
    SendQueue& queue_;
    const LinkServices& services_;
    const SubsystemRoles& roles_;
    std::unique_ptr<platform::Timer> timeSVSlow_;
    std::unique_ptr<platform::Timer> timeRequest_;
    std::unique_ptr<platform::Timer> timeRecordDelay_;
    platform::TimerArray timeSVONLINE_;
};

}  // namespace qvx
