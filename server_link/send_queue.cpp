// SendChannelCommand, the channel queues, the idle polls, the resends and the send pump.
#include "server_link/send_queue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "server_link/handler_guard.h"
#include "server_link/link_texts.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

bool BlankText(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// "Retry" lines carry the channel number with the leading blank of the station's number texts.
std::string QueueNumberText(int n) { return (n >= 0 ? " " : "") + std::to_string(n); }

// A datagram counts as awaiting a prompt answer through the millisecond after it was sent: an
// answer in that time is taken by the pump's next regular turn, as by a pump that never rests
// (a later one is taken by the turn of the millisecond it comes in, CameClear).
constexpr int64_t kPromptAnswerMs = 2;

// The idle polls: the thresholds in seconds and the blocks they send.
constexpr double kInputEvery = 5.0;
constexpr double kMetersSlowEvery = 1.5;
constexpr double kLoadedIdEvery = 1.0;
constexpr double kStatusEvery = 0.3;
constexpr double kTimecodeEvery = 0.2;
constexpr double kMetersFastEvery = 0.1;
// A poll is due once the time since it was last sent has reached its threshold to the millisecond
// (the pump's clock reads whole milliseconds): whether the thousandths the turns add up come out
// a hair above or below the threshold must not move the poll a millisecond.
constexpr double kDueSlack = 0.0005;
bool PollOver(double age, double every) { return age > every - kDueSlack; }
// The first turn of a channel finds every poll of its schedule due.
constexpr double kFirstTurnCredit = 60.0;
// While the QC view is open, the channels nobody shows are polled for their picons this many
// times less often than a shown channel.
constexpr double kQcShareSlower = 3.0;

}  // namespace

SendQueue::SendQueue(platform::EventLoop& loop, LinkTables& tables, LinkViews& views,
                     const LinkServices& services, const SubsystemRoles& roles)
    : loop_(loop),
      t_(tables),
      views_(views),
      services_(services),
      roles_(roles),
      timeBuffer_(std::make_unique<platform::Timer>(loop, 1, false)),
      ticker_(*timeBuffer_, *this),
      timeSVCTS_(loop),
      time50ms_(loop) {
    timeBuffer_->OnTimer = [this] { RunGuarded(services_, "timeBuffer", [&] { timeBuffer_Timer(); }); };
    timeSVCTS_.OnTimer = [this](int ch) { RunGuarded(services_, "timeSVCTS", [&] { timeSVCTS_Timer(ch); }); };
    time50ms_.OnTimer = [this](int ch) { RunGuarded(services_, "time50ms", [&] { time50ms_Timer(ch); }); };
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        resend_timers_[static_cast<size_t>(ch)] = &timeSVCTS_.Load(ch, kClearToSendMs, false);
        time50ms_.Load(ch, kDelayedSendMs, false);
    }
}

SendQueue::~SendQueue() { Stop(); }

void SendQueue::OpenSockets(std::function<void(int channel, const platform::Datagram&)> on_arrival) {
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (sockets_[ch]) continue;
        sockets_[ch] = std::make_unique<platform::UdpSocket>(loop_);
        sockets_[ch]->OnDataArrival = [on_arrival, ch](const platform::Datagram& d) { on_arrival(ch, d); };
    }
}

void SendQueue::StartPump() {
    pump_resting_ = false;
    ticker_.StopResting();
    timeBuffer_->SetInterval(1);
    timeBuffer_->SetEnabled(true);
}

void SendQueue::Stop() {
    timeBuffer_->SetEnabled(false);
    pump_resting_ = false;
    ticker_.StopResting();
    timeBuffer_->SetInterval(1);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (auto* t = timeSVCTS_.Get(ch)) t->SetEnabled(false);
        if (auto* t = time50ms_.Get(ch)) t->SetEnabled(false);
    }
}

platform::UdpSocket* SendQueue::wsSV(int channel) {
    return LinkTables::Valid(channel) ? sockets_[channel].get() : nullptr;
}

void SendQueue::Answered(int channel) {
    if (!LinkTables::Valid(channel)) return;
    Moved(channel);
    const bool was_in_flight = t_.channels[channel].ChannelClearToSend > 0;
    t_.channels[channel].ChannelClearToSend = 0;
    ResendTimer(channel).SetEnabled(false);
    if (was_in_flight) CameClear(channel);
}

void SendQueue::PostponeResend(int channel) {
    if (LinkTables::Valid(channel)) ResendTimer(channel).Restart();
}

void SendQueue::SetInFlight(int channel, std::string datagram) {
    if (!LinkTables::Valid(channel)) return;
    Moved(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    c.ChannelLastSent = std::move(datagram);
    c.ChannelClearToSend = kChannelResends;
}

void SendQueue::Clear(int channel) {
    if (!LinkTables::Valid(channel)) return;
    Moved(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    for (std::string& slot : c.ChannelQueue) slot.clear();
    c.queued = 0;
}

int SendQueue::Queued(int channel) const {
    return LinkTables::Valid(channel) ? t_.channels[channel].queued : 0;
}

std::string SendQueue::BuildDatagram(int channel, int tag, std::string_view block) {
    ChannelLinkRecord& c = t_.channels[channel];
    const std::string header = BuildChannelHeader(t_.station_address, channel,
                                                  static_cast<uint8_t>(tag), c.ChannelSequence);
    return BuildServerDatagram(header, t_.config.channels[channel].codec, block);
}

// The queued datagrams took their headers when they were queued, and the sequence digit has ten
// values: an immediate command sent ahead of them with a header one of them holds would have its
// answer taken for that command's (or that command's answer dropped as a repeat of its own). So
// the digit rolls on past every header held; when a long queue under one tag holds all ten
// digits, a letter takes the digit's place (the server copies the header back whatever it holds).
std::string SendQueue::BuildImmediateDatagram(int channel, int tag, std::string_view block) {
    ChannelLinkRecord& c = t_.channels[channel];
    const auto held = [&c](const std::string& header) {
        const auto holds = [&header](const std::string& d) { return d.compare(0, 4, header) == 0; };
        return holds(c.ChannelLastReplyHeader) || holds(c.ChannelLastSent) ||
               std::any_of(c.ChannelQueue.begin(), c.ChannelQueue.end(), holds);
    };
    std::string header;
    for (int digits = 0; digits < 10; ++digits) {
        header = BuildChannelHeader(t_.station_address, channel, static_cast<uint8_t>(tag), c.ChannelSequence);
        if (!held(header)) return BuildServerDatagram(header, t_.config.channels[channel].codec, block);
    }
    for (char letter = 'A'; held(header) && letter <= 'Z'; ++letter) header[3] = letter;
    return BuildServerDatagram(header, t_.config.channels[channel].codec, block);
}

void SendQueue::SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) {
    if (!LinkTables::Valid(channel)) return;
    if (!t_.config.channels[channel].enabled) return;
    if (tag < 0 || tag > 255) return;   // a tag is one byte
    Moved(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    // A text the channel's server cannot store is refused here, where the request is made,
    // rather than sent with its letters changed.
    if (!block.empty() && !BlockForWire(block, t_.DomainUnicode(channel))) {
        RefuseText(channel, BlockText(block));
        return;
    }

    if (immediate) {
        if (c.ChannelQueue[0].empty()) ++c.queued;
        c.ChannelQueue[0] = BuildImmediateDatagram(channel, tag, block);
        SendHead(channel);
        return;
    }
    if (!block.empty()) {
        int slot = kChannelQueueSlots - 1;   // all of 1..18 taken: the newest overwrites slot 19
        for (int i = 1; i < kChannelQueueSlots - 1; ++i) {
            if (c.ChannelQueue[i].empty()) {
                slot = i;
                break;
            }
        }
        if (c.ChannelQueue[slot].empty()) ++c.queued;
        c.ChannelQueue[slot] = BuildDatagram(channel, tag, block);
        // Behind a datagram long unanswered the head waits for the channel to come clear
        // (CameClear) instead.
        if (c.ChannelClearToSend == 0 || AwaitingPromptAnswer(c)) WakeForQueued();
    }
    CompactQueue(c);
    if (c.ChannelClearToSend > 0) return;   // a datagram is in flight: the head waits
    if (BlankText(c.ChannelQueue[0])) {
        IdlePoll(channel, tag);
        return;
    }
    SendHead(channel);
}

// Moves the queue down until slot 0 holds a datagram (at most 19 moves). An empty queue is left
// as it is, which is what the moves would leave too.
void SendQueue::CompactQueue(ChannelLinkRecord& c) {
    if (c.queued == 0) return;
    for (int moves = 0; moves < kChannelQueueSlots - 1 && BlankText(c.ChannelQueue[0]); ++moves) {
        if (!c.ChannelQueue[0].empty()) --c.queued;   // a blank-only slot is dropped
        for (int i = 0; i < kChannelQueueSlots - 1; ++i)
            c.ChannelQueue[i] = std::move(c.ChannelQueue[i + 1]);
        c.ChannelQueue[kChannelQueueSlots - 1].clear();
    }
}

void SendQueue::SendHead(int channel) {
    ChannelLinkRecord& c = t_.channels[channel];
    std::string datagram = std::move(c.ChannelQueue[0]);
    c.ChannelQueue[0].clear();
    if (!datagram.empty()) --c.queued;
    if (datagram.size() > 5) {
        const std::optional<std::string> wire = BlockForWire(std::string_view(datagram).substr(5), t_.DomainUnicode(channel));
        if (!wire) {
            // Refused when it was queued unless the domain changed since: never sent as it stands.
            RefuseText(channel, BlockText(std::string_view(datagram).substr(5)));
            return;
        }
        datagram = datagram.substr(0, 5) + *wire;
    }
    Transmit(channel, datagram);
}

std::string TextNotStoredText(int channel, std::string_view text, std::string_view field) {
    return "SV:" + std::string(channel >= 0 ? " " : "") + std::to_string(channel) + kTextNotStoredStart +
           std::string(field) + " \"" + std::string(text) + kTextNotStoredEnd;
}

bool SendQueue::TakesBlock(int channel, std::string_view block) const {
    if (!LinkTables::Valid(channel) || block.empty()) return true;
    return BlockForWire(block, t_.DomainUnicode(channel)).has_value();
}

// The operator is told (after the event that made the request, so that no box opens inside the
// sender) and the activity log keeps the same line.
void SendQueue::RefuseText(int channel, std::string_view text, std::string_view field) {
    const std::string line = TextNotStoredText(channel, text, field);
    services_.Log(line);
    loop_.Post([this, line] { services_.Warn(line); });
}

// Sends a datagram as the channel's one in flight: to the active address and port, traced,
// remembered for resends and for matching the answer, with four resends to go.
void SendQueue::Transmit(int channel, const std::string& datagram) {
    Moved(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    if (platform::UdpSocket* s = sockets_[channel].get()) {
        BindToCard(channel, *s);
        s->SetRemote(c.ChannelActiveAddress, ParsePortNumber(t_.config.channels[channel].port));
        // A failing send is bookkept as sent: the clear-to-send timer resends it.
        (void)s->Send(datagram);
    }
    t_.Trace(services_, channel, true, datagram, false);
    // The sequence digit has ten values: when a server left the datagrams since its last answer
    // unanswered, the digit comes round to that answer's header again. From now on the header
    // names this datagram, and the answer it brings is this datagram's, not a late copy.
    if (c.ChannelLastReplyHeader.size() == 4 && datagram.compare(0, 4, c.ChannelLastReplyHeader) == 0)
        c.ChannelLastReplyHeader.clear();
    c.ChannelLastSent = datagram;
    c.ChannelClearToSend = kChannelResends;
    c.ChannelLastTransmitMs = SteadyNowMs();
    // The server owes an answer from now on, unless it already owes one to an earlier question.
    if (c.ChannelUnansweredSinceMs < 0) c.ChannelUnansweredSinceMs = c.ChannelLastTransmitMs;
    ResendTimer(channel).Restart();
}

void SendQueue::BindToCard(int channel, platform::UdpSocket& socket) {
    const int nic = t_.channels[channel].ChannelActiveNic;
    const auto& cards = t_.config.station.card_addresses;
    std::string want = nic >= 1 && nic < static_cast<int>(cards.size()) ? cards[static_cast<size_t>(nic)] : "";
    const size_t first = want.find_first_not_of(" \t");
    want = first == std::string::npos ? "" : want.substr(first, want.find_last_not_of(" \t") - first + 1);
    // Where the card cannot be had (none named, or its address not on this computer): a station
    // kept to this computer listens on the loopback only; otherwise the socket binds itself at its
    // first send on the card the route to the server leaves by (never on every card).
    // (Looked up only where it is needed: this runs before every send.)
    const auto fallback_address = [] { return std::string(platform::LoopbackOnly() ? "127.0.0.1" : ""); };
    if (want.empty()) want = fallback_address();
    std::string& bound = bound_for_[static_cast<size_t>(channel)];
    if (socket.IsOpen() && bound == want) return;
    const std::string fallback = fallback_address();
    // A new path on another card: the socket moves there (an answer still owed on the old one is
    // met by the resends).
    socket.Close();
    bound = want;
    if (want.empty()) return;
    if (socket.Bind(want, 0).ok()) return;
    // Said once per card: the start-up has told the operator of a card that is not there.
    // (A card number outside 1..4, as a hand-edited file may hold, is told as card 0.)
    const size_t told = nic >= 1 && nic < static_cast<int>(card_failure_told_.size()) ? static_cast<size_t>(nic) : 0;
    if (!card_failure_told_[told]) {
        card_failure_told_[told] = true;
        services_.Log("Network card " + std::to_string(nic) + " (" + want + ") cannot be used by the server channels; " +
                      (fallback.empty() ? "they send from the card the route to their server leaves by"
                                        : "they send from " + fallback));
    }
    if (!fallback.empty()) (void)socket.Bind(fallback, 0);
}

std::string SendQueue::ChannelLocalAddress(int channel) const {
    if (!LinkTables::Valid(channel)) return "";
    const platform::UdpSocket* s = sockets_[static_cast<size_t>(channel)].get();
    return s && s->IsOpen() ? s->LocalAddress() : "";
}

// The schedules a channel's idle turn runs, in order; the first that sends ends the turn, and
// those after it find no time to credit. Empty: no idle poll.
SendQueue::ScheduleChain SendQueue::SchedulesOf(int channel, bool shown) const {
    const ChannelLinkRecord& c = t_.channels[channel];
    ScheduleChain chain{};
    int n = 0;
    if (shown) {
        chain[n++] = PollSchedule::Full;
        return chain;
    }
    // While the QC view is open a channel nobody shows keeps its picon current.
    if (views_.QCViewChannel >= 0 && views_.QCPiconShown[static_cast<size_t>(channel)]) chain[n++] = PollSchedule::QcShare;
    if (c.ChannelProtectPair) chain[n++] = PollSchedule::Protect;
    if (c.ChannelLoopMode) chain[n++] = PollSchedule::Loop;
    return chain;
}

void SendQueue::IdlePoll(int channel, int tag) {
    for (PollSchedule schedule : SchedulesOf(channel, views_.IsShown(channel))) {
        if (schedule == PollSchedule::None) return;
        if (IdleSchedule(channel, schedule, tag)) return;
    }
}

// The polls of a schedule, in the order they are tested.
int SendQueue::SchedulePolls(int channel, PollSchedule schedule, Poll (&polls)[6]) const {
    using A = ChannelPollAges;
    const bool ee = t_.states[channel].EE;
    const std::string_view fast = ee ? server_command::kLevelsFastInput : server_command::kLevelsFast;
    int n = 0;
    switch (schedule) {
        case PollSchedule::Full:
            polls[n++] = {&A::Input, kInputEvery,
                          t_.config.channels[channel].auto_input ? server_command::kAutoInput
                                                                 : server_command::kInputSelect,
                          false};
            polls[n++] = {&A::MetersSlow, kMetersSlowEvery,
                          ee ? server_command::kLevelsSlowInput : server_command::kLevelsSlow, false};
            polls[n++] = {&A::LoadedID, kLoadedIdEvery, server_command::kLoadedIdRequest, true};
            polls[n++] = {&A::Status, kStatusEvery, server_command::kStatusSense, false};
            polls[n++] = {&A::Timecode, kTimecodeEvery, server_command::kTimecodeSense, false};
            // The fast level poll carries tag 1: its answers drive the meters, while the answers
            // of tag 0 (the slow poll) set the fader knobs.
            polls[n++] = {&A::MetersFast, kMetersFastEvery, fast, false, 1};
            break;
        case PollSchedule::QcShare:
            // What a picon shows (loaded ID, status, time code, meter), each a third as often as
            // for a shown channel; the input and the fader knobs only a panel shows.
            polls[n++] = {&A::LoadedID, kLoadedIdEvery * kQcShareSlower, server_command::kLoadedIdRequest, true};
            polls[n++] = {&A::Status, kStatusEvery * kQcShareSlower, server_command::kStatusSense, false};
            polls[n++] = {&A::Timecode, kTimecodeEvery * kQcShareSlower, server_command::kTimecodeSense, false};
            polls[n++] = {&A::MetersFast, kMetersFastEvery * kQcShareSlower, fast, false, 1};
            break;
        case PollSchedule::Protect:
            polls[n++] = {&A::LoadedID, kLoadedIdEvery, server_command::kLoadedIdRequest, true};
            polls[n++] = {&A::Status, kStatusEvery, server_command::kStatusSense, false};
            polls[n++] = {&A::Timecode, kTimecodeEvery, server_command::kTimecodeSense, false};
            break;
        case PollSchedule::Loop:
            polls[n++] = {&A::Status, kStatusEvery, server_command::kStatusSense, false};
            break;
        case PollSchedule::None: break;
    }
    return n;
}

// One idle turn on a schedule: credits the time since the channel's last turn to the schedule's
// accumulators and sends the first poll that is over its threshold. True when one was sent.
bool SendQueue::IdleSchedule(int channel, PollSchedule schedule, int tag) {
    ChannelLinkRecord& c = t_.channels[channel];
    // Steady time: a step of the computer's clock (midnight, or the station setting it from a
    // server) neither fires every poll at once nor stalls them.
    const int64_t now = SteadyNowMs();
    const double elapsed = PollElapsed(c, now);
    c.ChannelPollStampMs = now;

    Poll polls[6];
    const int n = SchedulePolls(channel, schedule, polls);
    for (int i = 0; i < n; ++i) c.ChannelPollAge.*polls[i].age += elapsed;
    for (int i = 0; i < n; ++i) {
        if (!PollOver(c.ChannelPollAge.*polls[i].age, polls[i].every)) continue;
        c.ChannelPollAge.*polls[i].age = 0;
        // A poll goes out at once, never queued, and is never converted (it carries no text).
        Transmit(channel, BuildDatagram(channel, polls[i].tag >= 0 ? polls[i].tag : tag, polls[i].block));
        if (polls[i].loaded_id && ++c.ChannelIDPollCount >= 3) {
            c.ChannelIDPollCount = 0;
            c.ChannelCachedID.clear();
        }
        return true;
    }
    return false;
}

double SendQueue::PollElapsed(const ChannelLinkRecord& c, int64_t at) {
    return c.ChannelPollStampMs < 0 ? kFirstTurnCredit : static_cast<double>(at - c.ChannelPollStampMs) / 1000.0;
}

// The first millisecond whose turn finds one of the channel's idle polls due, as the turn reckons
// it (the time since the last turn added to each accumulator, PollOver its threshold), with
// no turn in between; kNoPollDue when the channel has no idle poll.
int64_t SendQueue::PollDueMs(int channel, bool shown) const { return PollDueFor(channel, SchedulesOf(channel, shown)); }

int64_t SendQueue::PollDueFor(int channel, const ScheduleChain& chain) const {
    const ChannelLinkRecord& c = t_.channels[channel];
    if (c.ChannelPollStampMs < 0) {
        // The first turn finds every poll due.
        return chain[0] == PollSchedule::None ? kNoPollDue : kDueNow;
    }
    const int64_t stamp = c.ChannelPollStampMs;
    PollDueMemo& memo = poll_due_memo_[static_cast<size_t>(channel)];
    if (memo.valid && memo.stamp == stamp && memo.chain == chain && memo.ages == c.ChannelPollAge) return memo.due;
    int64_t due = kNoPollDue;
    for (PollSchedule schedule : chain) {
        if (schedule == PollSchedule::None) break;
        Poll polls[6];
        const int n = SchedulePolls(channel, schedule, polls);
        for (int i = 0; i < n; ++i) {
            const double age = c.ChannelPollAge.*polls[i].age, every = polls[i].every;
            const auto over = [&](int64_t at) { return PollOver(age + PollElapsed(c, at), every); };
            int64_t at = stamp + std::max<int64_t>(0, static_cast<int64_t>(std::ceil((every - age) * 1000.0)));
            while (at > stamp && over(at - 1)) --at;
            while (!over(at)) ++at;
            due = std::min(due, at);
        }
    }
    memo = {true, stamp, chain, c.ChannelPollAge, due};
    return due;
}

void SendQueue::SendChannelCommandDelayed(int channel, std::string_view block, int tag) {
    if (!LinkTables::Valid(channel)) return;
    ChannelLinkRecord& c = t_.channels[channel];
    c.ChannelDelayedCommand = std::string(block);
    c.ChannelDelayedTag = tag;
    bool replaced = false;
    // A tag names a conversation only with the question asked: a digitizing view's record-cue
    // question carries the view's number, the tag a window's flow of that number asks its status
    // under, so only the same question under the same tag is the one asked again. A channel's
    // deletions run side by side on the server: the status of each is asked by its own reference.
    const bool by_reference = tag == request_tag::kDeleteId && block.substr(0, 2) == server_command::kOperationStatus.Bytes();
    const auto command = [by_reference](std::string_view b) { return by_reference ? b : b.substr(0, 2); };
    for (auto& [pending, pending_tag] : c.ChannelDelayedCommands) {
        if (pending_tag != tag || command(pending) != command(block)) continue;
        pending = std::string(block);
        replaced = true;
    }
    if (!replaced) c.ChannelDelayedCommands.emplace_back(std::string(block), tag);
    time50ms_(channel).SetEnabled(true);
}

// --- The send pump and the resends ---------------------------------------------------------

std::array<bool, kChannelCount> SendQueue::ShownChannels() const {
    // As the idle poll reads them (IsShown): a free slot (0) shows no channel, the QC channel
    // is shown by the QC view alone.
    std::array<bool, kChannelCount> shown{};
    for (int slot = 1; slot <= 12; ++slot) {
        for (int ch : {views_.WindowChannel[slot], views_.SegmentingViewChannel[slot]})
            if (ch >= 1 && LinkTables::Valid(ch)) shown[static_cast<size_t>(ch)] = true;
    }
    if (views_.QCViewChannel == 0) shown[0] = true;
    return shown;
}

int64_t SendQueue::NextTurnMs(int channel, const std::array<bool, kChannelCount>& shown) const {
    if (!t_.config.channels[channel].enabled) return kNoPollDue;
    const ChannelLinkRecord& c = t_.channels[channel];
    if (c.queued > 0) return SteadyNowMs();
    const int64_t due = PollDueMs(channel, shown[static_cast<size_t>(channel)]);
    return due == kDueNow ? SteadyNowMs() : due;
}

int64_t SendQueue::NextPumpTurnMs() const {
    const int64_t now = SteadyNowMs();
    int64_t next = kNoPollDue;
    for (const PumpRider* rider : {static_cast<const PumpRider*>(roles_.Find<DeviceLinkPumping>()),
                                   static_cast<const PumpRider*>(roles_.Find<ProcAmpPumping>())}) {
        if (rider) next = std::min(next, rider->NextTurnMs(now));
        if (next <= now) return now;
    }
    const DueTimes& due = CurrentDueTimes(now);
    return std::min(next, due.any_now ? std::min(now, due.next) : due.next);
}

// The schedule of a channel the pump passed over changed (a window opened on it, the QC view's
// page turned, loop play set): the last turn it was passed over credits the time until then to the
// schedule it had, as that turn would have; the time since goes to the new one.
void SendQueue::CreditPassedOverTurn(int channel, const ScheduleChain& old) const {
    if (visit_every_channel_ || old[0] == PollSchedule::None) return;
    ChannelLinkRecord& c = t_.channels[channel];
    if (c.ChannelPollStampMs < 0 || c.ChannelPollStampMs >= last_turn_ms_) return;
    // Passed over: nothing queued or in flight, and nothing moved on the channel since that turn.
    if (!t_.config.channels[channel].enabled || c.queued > 0 || c.ChannelClearToSend > 0) return;
    if (channel_moved_[static_cast<size_t>(channel)] >= last_turn_generation_) return;
    const double elapsed = PollElapsed(c, last_turn_ms_);
    c.ChannelPollStampMs = last_turn_ms_;
    Poll polls[6];
    const int n = SchedulePolls(channel, old[0], polls);
    for (int i = 0; i < n; ++i) c.ChannelPollAge.*polls[i].age += elapsed;
}

bool SendQueue::DueTimes::Matches(const LinkViews& v) const {
    return window_channels == v.WindowChannel && segmenting_channels == v.SegmentingViewChannel &&
           qc_view_channel == v.QCViewChannel && qc_picons == v.QCPiconShown;
}

// Reckoned again only for what has moved: a channel's send, answer, resend, queue or turn (that
// channel), a record or setting of the link written, the views changed or a prompt answer's wait
// ended (every channel). Between, the pump's looks and the loop's questions (many for each
// datagram) cost a pass over the kept times, not a reckoning of every channel.
const SendQueue::DueTimes& SendQueue::CurrentDueTimes(int64_t now) const {
    DueTimes& d = due_times_;
    const bool views_moved = !d.Matches(views_);
    const bool all = visit_every_channel_ || !d.valid || all_dirty_ || views_moved || now >= d.expires;
    if (!all && !any_dirty_) return d;
    if (views_moved) {
        d.window_channels = views_.WindowChannel;
        d.segmenting_channels = views_.SegmentingViewChannel;
        d.qc_view_channel = views_.QCViewChannel;
        d.qc_picons = views_.QCPiconShown;
    }
    const std::array<bool, kChannelCount> shown = ShownChannels();
    d.expires = kNoPollDue;
    d.next = kNoPollDue;
    d.any_now = false;
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        const size_t i = static_cast<size_t>(ch);
        if (all || dirty_[i]) ReckonChannel(d, ch, shown[i]);
        dirty_[i] = false;
        if (!d.counts[i]) continue;
        d.expires = std::min(d.expires, d.prompt_until[i]);
        if (d.turn[i] == kDueNow) {
            d.any_now = true;
        } else {
            d.next = std::min(d.next, d.turn[i]);
        }
    }
    d.valid = true;
    all_dirty_ = any_dirty_ = false;
    return d;
}

void SendQueue::ReckonChannel(DueTimes& d, int channel, bool shown) const {
    const size_t i = static_cast<size_t>(channel);
    d.turn[i] = kNoPollDue;
    d.counts[i] = false;
    d.prompt_until[i] = kNoPollDue;
    const ScheduleChain chain = SchedulesOf(channel, shown);
    if (chain != d.chain[i]) {
        CreditPassedOverTurn(channel, d.chain[i]);
        d.chain[i] = chain;
    }
    if (!t_.config.channels[channel].enabled) return;
    const ChannelLinkRecord& c = t_.channels[channel];
    d.turn[i] = c.queued > 0 ? kDueNow : PollDueFor(channel, chain);
    // A channel with a datagram in flight sends nothing on a turn. While a prompt answer may
    // still come to a channel with datagrams queued the pump keeps turning (the turn after the
    // answer is then the same millisecond's or the next, as the answer fell); otherwise the
    // channel needs the pump again only when it comes clear (CameClear).
    if (c.ChannelClearToSend != 0) {
        if (!(c.queued > 0 && AwaitingPromptAnswer(c))) return;
        d.prompt_until[i] = c.ChannelLastTransmitMs + kPromptAnswerMs;
    }
    d.counts[i] = true;
}

bool SendQueue::PumpNeeded() const { return NextPumpTurnMs() <= SteadyNowMs(); }

bool SendQueue::AwaitingPromptAnswer(const ChannelLinkRecord& c) const {
    return c.ChannelClearToSend == kChannelResends && SteadyNowMs() - c.ChannelLastTransmitMs < kPromptAnswerMs;
}

void SendQueue::CameClear(int channel) {
    if (!pump_resting_ || !timeBuffer_->Enabled()) return;
    const int64_t next = NextTurnMs(channel, ShownChannels());
    if (next == kNoPollDue) return;
    if (next > loop_.NowMs()) {
        // Its next poll is due later: the rest ends no later than that.
        if (next < ticker_.ArmedFor()) RestUntil(next);
        return;
    }
    if (pump_rest_since_ == loop_.NowMs()) {
        // This millisecond's turn was taken already: the next is the next millisecond's.
        WakePump(false);
        return;
    }
    // A pump turning every millisecond takes this millisecond's turn after the events already
    // due (the answers and resends of this millisecond): so does the woken pump.
    WakePump(true);
    loop_.FireThisMillisecond(*timeBuffer_);
}

// A datagram queued by a handler of the loop goes in this millisecond's turn, after the timers
// already due, as a pump turning every millisecond takes it; one queued from outside the loop (a
// window's event, between the loop's passes) in the next millisecond's.
void SendQueue::WakeForQueued() {
    if (!pump_resting_ || !timeBuffer_->Enabled()) return;
    if (!loop_.Dispatching() || pump_rest_since_ == loop_.NowMs()) {
        WakePump(false);
        return;
    }
    WakePump(true);
    loop_.FireThisMillisecond(*timeBuffer_);
}

// Back to a turn every millisecond, the rotation standing where the turns the pump rested
// through would have left it (turn_now: this call is a turn itself).
void SendQueue::Wake() {
    if (!pump_resting_ || !timeBuffer_->Enabled()) return;
    const int64_t next = NextPumpTurnMs();
    if (next <= SteadyNowMs()) {
        WakePump(false);
        return;
    }
    // Work that falls due later (a deck's next poll): the rest ends no later than that.
    if (next < ticker_.ArmedFor()) RestUntil(next);
}

void SendQueue::WakePump(bool turn_now) {
    if (!pump_resting_ || !timeBuffer_->Enabled()) return;
    pump_resting_ = false;
    ticker_.StopResting();
    const int64_t missed = loop_.NowMs() - pump_rest_since_ - (turn_now ? 1 : 0);
    if (missed > 0) views_.PumpStart = static_cast<int>((views_.PumpStart - 1 + missed % kMaxChannel + kMaxChannel) % kMaxChannel) + 1;
    timeBuffer_->SetInterval(1);
}

platform::TickGrid SendQueue::Looks() const {
    return {pump_rest_since_, kPumpRestMs, std::max(pump_rest_since_, last_look_ms_)};
}

// Armed for the look that ends the deep rest, the pump waits for anything to run in the loop: it
// is then armed for the look it would have made next (this millisecond's, when it has not been
// made yet), and rests deeply again before the loop waits if that look could find nothing. An
// idle poll that falls due ends the rest on its millisecond. Behind an outer loop that does not
// tell of its handlers the pump looks on its grid, and takes the polls' turns between.
void SendQueue::RestDeeply() {
    const platform::TickGrid looks = Looks();
    const int64_t due = NextPumpTurnMs();
    const int64_t now = loop_.NowMs();
    if (ticker_.Rest(looks, std::min(looks.StepFrom(now + kPumpDeepRestMs), due), kPumpDeepRestMs)) return;
    ticker_.ArmFor(std::min(looks.StepFrom(now + 1), due));
}

// A resting pump's next turn comes no later than `at`. Resting deeply, it is told by what runs
// (TickDueBy) and rests again before the loop waits.
void SendQueue::RestUntil(int64_t at) {
    if (!ticker_.Resting()) ticker_.ArmFor(std::min(at, Looks().StepFrom(loop_.NowMs() + 1)));
}

void SendQueue::timeBuffer_Timer() {
    const bool running = timeBuffer_->Enabled();   // not a turn made by hand
    if (running && pump_resting_) {
        last_look_ms_ = loop_.NowMs();
        ticker_.StopResting();
        if (!PumpNeeded()) {
            RestDeeply();
            return;
        }
        // A turn taken for a poll falling due comes after the rest of this millisecond's timers
        // (an answer among what they bring), as the turn of a pump armed in the millisecond before.
        if (!turn_deferred_) {
            if (const auto next = loop_.NextDeadline(); next && *next <= loop_.NowMs()) {
                turn_deferred_ = true;
                loop_.FireThisMillisecond(*timeBuffer_);
                return;
            }
        }
        WakePump(true);
    }
    turn_deferred_ = false;
    // A rotating start gives no channel a permanent first place in a tick.
    views_.PumpStart = views_.PumpStart + 1 > kMaxChannel ? 1 : views_.PumpStart + 1;
    const int64_t now = SteadyNowMs();
    // A copy: the channels' sends in the turn reckon the due times again.
    const DueTimes due = CurrentDueTimes(now);
    last_turn_ms_ = now;
    last_turn_generation_ = generation_;
    for (int ch = views_.PumpStart; ch <= kMaxChannel; ++ch) TurnChannel(ch, due, now);
    for (int ch = 0; ch < views_.PumpStart; ++ch) TurnChannel(ch, due, now);
    // A rider's cards are pumped when it has work this millisecond (its NextTurnMs, which a
    // resting pump trusts as well): a card with nothing queued or due sends nothing on a turn.
    for (PumpRider* rider : {static_cast<PumpRider*>(roles_.Find<DeviceLinkPumping>()),
                             static_cast<PumpRider*>(roles_.Find<ProcAmpPumping>())}) {
        if (rider == nullptr) continue;
        if (!visit_every_channel_) {
            const int64_t at = SteadyNowMs();
            if (rider->NextTurnMs(at) > at) continue;
        }
        for (int card = 1; card <= 4; ++card) rider->PumpCard(card);
    }
    if (running && timeBuffer_->Enabled()) {
        const int64_t next = NextPumpTurnMs();
        if (next <= loop_.NowMs()) return;
        // Nothing to send before `next` (an idle poll falling due) unless something comes: the
        // pump rests, and looks now and then for a window opened meanwhile.
        pump_resting_ = true;
        pump_rest_since_ = loop_.NowMs();
        ticker_.ArmFor(std::min(next, pump_rest_since_ + kPumpRestMs));
    }
}

// A channel with nothing to send on this turn (a datagram in flight, or nothing queued and no
// idle poll due) is passed over: its turn would only credit its polls the time since its last
// turn, which the turn that finds one due credits as well, and its due time stays as it was
// reckoned (PollDueMs) instead of being reckoned again for every channel at every turn. (A
// channel whose schedule changed since its last turn, a window opened on it, is reckoned on the
// new schedule from that turn, as the next turn would credit it.)
void SendQueue::TurnChannel(int channel, const DueTimes& due, int64_t now) {
    if (visit_every_channel_) {
        SendChannelCommand(channel, "", request_tag::kOrdinary, false);
        return;
    }
    const int64_t turn = due.turn[static_cast<size_t>(channel)];
    // The clock read again as the turn reaches the channel, as its idle turn reads it: a poll
    // falling due while the turn sends goes in this turn, not in one more.
    if (turn != kDueNow && turn > now && turn > SteadyNowMs()) return;
    // In flight, the head waits; the queue is compacted before it is sent.
    if (t_.channels[channel].ChannelClearToSend > 0) return;
    SendChannelCommand(channel, "", request_tag::kOrdinary, false);
}

void SendQueue::timeSVCTS_Timer(int channel) {
    if (!LinkTables::Valid(channel)) return;
    ChannelLinkRecord& c = t_.channels[channel];
    platform::Timer& own = ResendTimer(channel);
    if (c.ChannelClearToSend == 0) {
        own.SetEnabled(false);
        return;
    }
    // A server answers one request at a time, so the channels of one server address resend one
    // at a time: this 50 ms turn goes to the channel of the address that has waited longest
    // since its last transmission (this one, unless another was held back). The turns rotate, so
    // a dead channel never starves a live one on the same server.
    const std::string_view address = TrimBlankEnds(c.ChannelActiveAddress);
    int turn = channel;
    for (int other = 0; other <= kMaxChannel; ++other) {
        if (other == channel) continue;
        const ChannelLinkRecord& o = t_.channels[other];
        const platform::Timer* t = resend_timers_[static_cast<size_t>(other)];
        if (!t->Enabled() || o.ChannelClearToSend == 0) continue;
        if (TrimBlankEnds(o.ChannelActiveAddress) != address) continue;
        if (o.ChannelLastTransmitMs < t_.channels[turn].ChannelLastTransmitMs) turn = other;
    }
    Resend(turn);
    // Every pending resend of the address (this channel's included, when it gave its turn away)
    // comes a full 50 ms after this one.
    for (int other = 0; other <= kMaxChannel; ++other) {
        platform::Timer* t = resend_timers_[static_cast<size_t>(other)];
        if (t->Enabled() && TrimBlankEnds(t_.channels[other].ChannelActiveAddress) == address)
            t->Restart();
    }
    if (turn != channel) own.Restart();
}

// One resend of the channel's datagram in flight, where its last send went.
void SendQueue::Resend(int channel) {
    Moved(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    --c.ChannelClearToSend;
    if (platform::UdpSocket* s = sockets_[channel].get()) (void)s->Send(c.ChannelLastSent);
    c.ChannelLastTransmitMs = SteadyNowMs();
    const int d = t_.config.channels[channel].domain;
    if (LinkTables::ValidDomain(d) && t_.domains[d].VozavIvavLogging)
        services_.Log("Retry " + QueueNumberText(channel));
    t_.Trace(services_, channel, true, c.ChannelLastSent, true);
    if (c.ChannelClearToSend == 0) CameClear(channel);
}

void SendQueue::time50ms_Timer(int channel) {
    if (!LinkTables::Valid(channel)) return;
    ChannelLinkRecord& c = t_.channels[channel];
    std::vector<std::pair<std::string, int>> due;
    due.swap(c.ChannelDelayedCommands);
    for (const auto& [block, tag] : due) SendChannelCommand(channel, block, tag, false);
    time50ms_(channel).SetEnabled(false);
}

}  // namespace qvx
