// The send side of the server channel link: SendChannelCommand, the channels' 20-slot queues, the
// idle polls, the one datagram in flight per channel with its resends, the delayed-send slot and
// the 1 ms send pump.
//
// One datagram per channel is in flight at a time; it is resent every 50 ms (timeSVCTS) until the
// channel answers, at most 4 times, and channels on one server address take the resend turns in
// rotation. The pump (timeBuffer) gives every channel a turn every millisecond: its next queued
// datagram or, for channels that windows show, the idle poll that is due. The pump rests while
// no queue holds a datagram for a channel that can send: its next turn is the millisecond the
// first idle poll falls due, and between it looks every kPumpRestMs for a window opened, skipping
// the looks that could find nothing new because nothing ran since the last one.
//
// The reply side tells the queue when the datagram in flight is answered (Answered) or when an
// answer to an earlier one came (PostponeResend). Tests and fuzz targets use the same seam, and
// SetInFlight/Clear to stand a channel where they need it.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/resting_ticker.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "server_link/link_roles.h"
#include "server_link/link_tables.h"

namespace qvx {

// RefuseText's words: "SV: 3 cannot store the <field> "<text>": its server keeps this text in
// Western European letters only (Windows-1252).  It was not sent."
std::string TextNotStoredText(int channel, std::string_view text, std::string_view field = "text");

class SendQueue final : private platform::RestingTicker::Owner {
public:
    SendQueue(platform::EventLoop& loop, LinkTables& tables, LinkViews& views, const LinkServices& services,
              const SubsystemRoles& roles);
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Creates the channel sockets that do not exist yet; their datagrams go to on_arrival.
    void OpenSockets(std::function<void(int channel, const platform::Datagram&)> on_arrival);
    // Sets the pump going (every millisecond) / stops the pump, the resends and the delayed sends.
    void StartPump();
    void Stop();
    // Something outside the channel queues has work for the pump: a resting pump turns now, or
    // (work falling due later, a rider's NextTurnMs) rests no later than then.
    void Wake();

    // The one road to a server channel. immediate replaces the queue head and sends it now,
    // whatever is queued or in flight. An empty block queues nothing: the head is sent when the
    // channel is clear, or else the idle poll that is due (the pump's form).
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate);
    // Sends block with tag to the channel 50 ms from now (the channel's delayed-send slot, one
    // shot); a reply handler uses it to ask again for a flag it waits for.
    void SendChannelCommandDelayed(int channel, std::string_view block, int tag);
    // Tells the operator (once the current event is over) and the activity log that a text for
    // the channel's server was not sent because the server cannot store it.
    void RefuseText(int channel, std::string_view text, std::string_view field = "text");
    // Whether SendChannelCommand sends the block to the channel: false when its text holds a
    // character the channel's server cannot store (the case RefuseText tells).
    bool TakesBlock(int channel, std::string_view block) const;
    // The local address the channel's socket is bound to, "" while it has none.
    std::string ChannelLocalAddress(int channel) const;

    // --- The reply side's seam --------------------------------------------------------------
    // The datagram in flight was answered: the channel is clear to send and its resends stop.
    void Answered(int channel);
    // An answer to an earlier datagram came: the next resend waits a full 50 ms again.
    void PostponeResend(int channel);

    // --- For tests and fuzz targets -------------------------------------------------------------
    // Makes datagram the channel's one in flight with its four resends to go, without sending it.
    void SetInFlight(int channel, std::string datagram);
    // Empties the channel's queue.
    void Clear(int channel);
    // Datagrams waiting in the channel's queue (0 for a channel out of range).
    int Queued(int channel) const;

    // Timer ticks (the timers call them; public for tests that step a handler by hand).
    void timeBuffer_Timer();
    void timeSVCTS_Timer(int channel);
    void time50ms_Timer(int channel);

    // A record or setting of the channels was written (schedules, settings, poll ages): the due
    // times kept for the pump are reckoned again.
    void RecordsChanged() {
        ++generation_;
        all_dirty_ = true;
    }

    // The reference pump, for tests: every turn calls SendChannelCommand for every channel, as
    // the 1 ms pump's form does, instead of passing over the channels with nothing to send.
    void VisitEveryChannel(bool every) { visit_every_channel_ = every; }

    platform::Timer& timeBuffer() { return *timeBuffer_; }
    platform::Timer* timeSVCTS(int channel) { return timeSVCTS_.Get(channel); }
    platform::Timer* time50ms(int channel) { return time50ms_.Get(channel); }
    platform::UdpSocket* wsSV(int channel);

private:
    enum class PollSchedule { None, Full, QcShare, Protect, Loop };
    using ScheduleChain = std::array<PollSchedule, 3>;
    struct Poll {
        double ChannelPollAges::*age;   // its accumulator
        double every;
        std::string_view block;
        bool loaded_id;
        int tag = -1;   // the tag of the call unless set
    };
    static constexpr int64_t kNoPollDue = std::numeric_limits<int64_t>::max();
    // Due at whatever moment it is asked: a queued datagram, a channel's first turn.
    static constexpr int64_t kDueNow = std::numeric_limits<int64_t>::min();

    std::string BuildDatagram(int channel, int tag, std::string_view block);
    // The datagram of an immediate command: its header is one that no datagram of the queue, the
    // one in flight and the answer last accepted hold.
    std::string BuildImmediateDatagram(int channel, int tag, std::string_view block);
    void SendHead(int channel);
    void Transmit(int channel, const std::string& datagram);
    // The channel's socket sends from the address of the card its active path names; a card
    // without an address, or one whose address is not on this computer, sends from any address.
    void BindToCard(int channel, platform::UdpSocket& socket);
    void CompactQueue(ChannelLinkRecord& c);
    void IdlePoll(int channel, int tag);
    bool IdleSchedule(int channel, PollSchedule schedule, int tag);
    ScheduleChain SchedulesOf(int channel, bool shown) const;
    int SchedulePolls(int channel, PollSchedule schedule, Poll (&polls)[6]) const;
    // The time since the channel's last idle turn that a turn at `at` credits, in seconds.
    static double PollElapsed(const ChannelLinkRecord& c, int64_t at);
    int64_t PollDueMs(int channel, bool shown) const;
    int64_t PollDueFor(int channel, const ScheduleChain& chain) const;
    int64_t SteadyNowMs() const { return loop_.clock().NowMs(); }
    void Resend(int channel);
    // The pump's turn of one channel: its queued head or its idle poll, when it has one to send.
    struct DueTimes;
    void TurnChannel(int channel, const DueTimes& due, int64_t now);
    // Whether the pump must turn this millisecond.
    bool PumpNeeded() const;
    // The millisecond of the pump's next turn that can send something, as things stand: now for
    // a queued datagram or a pump form that rides along, else the first idle poll due of a
    // channel that is clear to send; kNoPollDue when none.
    int64_t NextPumpTurnMs() const;
    // The channel's part of it, whether or not a datagram of it is in flight now.
    int64_t NextTurnMs(int channel, const std::array<bool, kChannelCount>& shown) const;
    std::array<bool, kChannelCount> ShownChannels() const;
    // A datagram sent (not yet resent) within the time a prompt answer comes in.
    bool AwaitingPromptAnswer(const ChannelLinkRecord& c) const;
    void WakePump(bool turn_now);
    // A datagram was queued for a channel that can send it.
    void WakeForQueued();
    // The channel's datagram in flight was answered or ran out of resends: a resting pump takes
    // this millisecond's turn, after the events already due.
    void CameClear(int channel);
    // The resting pump's looks, on the grid of kPumpRestMs from the start of the rest (not the
    // look made last again), and the deep rest between looks nothing could change.
    platform::TickGrid Looks() const;
    void RestDeeply();
    void RestUntil(int64_t at);
    // Woken from the deep rest by something that ran, the pump rests deeply again, before the
    // loop waits, unless the look it is armed for finds work.
    bool TickChangesNothing() const override { return !PumpNeeded(); }
    int64_t TickDueBy() const override { return NextPumpTurnMs(); }

    platform::EventLoop& loop_;
    LinkTables& t_;
    LinkViews& views_;
    const LinkServices& services_;
    const SubsystemRoles& roles_;
    std::array<std::unique_ptr<platform::UdpSocket>, kChannelCount> sockets_;
    // The card address each channel socket was bound for ("" any), and per card whether the log
    // has said that its address could not be taken.
    std::array<std::string, kChannelCount> bound_for_;
    // PollDueMs is asked on every look of the pump and of the loop for every channel: its answer,
    // a function of the channel's last turn, schedules and accumulators, is kept until they move.
    struct PollDueMemo {
        bool valid = false;
        int64_t stamp = 0;
        ScheduleChain chain{};
        ChannelPollAges ages;
        int64_t due = 0;
    };
    mutable std::array<PollDueMemo, kChannelCount> poll_due_memo_{};
    // Each channel's next turn with work, and the channels' part of the pump's next turn, as they
    // stood at the last reckoning; a channel's are kept until its queue, datagram in flight or idle
    // turn moves (dirty_), every channel's until a record is written or the views change.
    struct DueTimes {
        bool valid = false;
        int64_t expires = kNoPollDue;   // a prompt answer's wait ends: reckoned again
        int64_t next = kNoPollDue;      // the first idle poll due of a clear channel
        bool any_now = false;           // a clear channel has work whenever asked
        std::array<int64_t, kChannelCount> turn{};        // kDueNow, a millisecond, kNoPollDue
        std::array<bool, kChannelCount> counts{};         // for the pump's next turn
        std::array<int64_t, kChannelCount> prompt_until{};   // counts while its prompt answer may come
        std::array<ScheduleChain, kChannelCount> chain{};   // each channel's schedules then
        std::array<int, 13> window_channels{};
        std::array<int, 13> segmenting_channels{};
        int qc_view_channel = -1;
        std::array<bool, kChannelCount> qc_picons{};
        bool Matches(const LinkViews& v) const;
    };
    const DueTimes& CurrentDueTimes(int64_t now) const;
    void ReckonChannel(DueTimes& d, int channel, bool shown) const;
    mutable DueTimes due_times_;
    // What moved since the last reckoning: these channels, or (a record written) every one.
    mutable std::array<bool, kChannelCount> dirty_{};
    mutable bool any_dirty_ = false;
    mutable bool all_dirty_ = false;
    uint64_t generation_ = 0;
    // generation_ when each channel's queue, datagram in flight or idle turn last moved.
    std::array<uint64_t, kChannelCount> channel_moved_{};
    void Moved(int channel) {
        channel_moved_[static_cast<size_t>(channel)] = ++generation_;
        dirty_[static_cast<size_t>(channel)] = any_dirty_ = true;
    }
    // The pump's last turn: when, and generation_ as it began.
    int64_t last_turn_ms_ = -1;
    uint64_t last_turn_generation_ = 0;
    void CreditPassedOverTurn(int channel, const ScheduleChain& old) const;
    std::array<bool, 5> card_failure_told_{};
    std::unique_ptr<platform::Timer> timeBuffer_;
    // timeBuffer's deep rest between looks.
    platform::RestingTicker ticker_;
    platform::TimerArray timeSVCTS_;
    // timeSVCTS_'s elements, loaded for good: a resend looks at every channel's timer twice.
    std::array<platform::Timer*, kChannelCount> resend_timers_{};
    platform::Timer& ResendTimer(int channel) { return *resend_timers_[static_cast<size_t>(channel)]; }
    platform::TimerArray time50ms_;
    // The pump rests while no channel with a queued datagram can send and no idle poll is due:
    // each is waiting for the answer to a datagram sent before the last millisecond, or has no
    // such work. It then takes its next turn when the first idle poll falls due, and looks every
    // kPumpRestMs for one more to make (a window opened on a channel: its first poll may wait
    // that long, well inside the polls' own 0.1 .. 5 s rhythm),
    // is woken at once by a queued datagram, and takes its turn in the millisecond a waiting
    // channel comes clear (a late answer, or its last resend gone), which is the turn a pump
    // turning every millisecond would give it. A channel whose server never answers (a
    // station's default addresses) thus costs a few turns per datagram, not one a millisecond.
    static constexpr int kPumpRestMs = 250;
    // A look finds work only when something ran since the last one (a window opened, a device
    // queued a message): while the loop shows that nothing ran, the resting pump skips its looks,
    // and the first thing that runs arms it again for the look it would have made next. Without
    // anything running it still looks once in a while (that while counted again from each wake
    // that found nothing). Behind an outer loop whose handlers the loop does not see (the
    // windows), it looks every kPumpRestMs.
    static constexpr int kPumpDeepRestMs = 240 * kPumpRestMs;
    bool visit_every_channel_ = false;
    bool pump_resting_ = false;
    bool turn_deferred_ = false;    // this millisecond's turn waits for the other timers due
    int64_t pump_rest_since_ = 0;   // the clock time of the last turn before the rest
    int64_t last_look_ms_ = -1;     // the clock time of the resting pump's last look
};

}  // namespace qvx
