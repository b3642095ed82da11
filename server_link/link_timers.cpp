// The link's timers: the 1 ms send pump, the clear-to-send resends, the delayed-send one-shot,
// the silence watchdog with address failover, the slow poll, the periodic requests with the
// low-time warning, and the manual-record delay countdown.
#include <array>
#include <string>

#include "core/timecode.h"
#include "server_link/server_link.h"

namespace qvx {

namespace {

std::string Block(std::initializer_list<int> bytes) {
    std::string b;
    for (int v : bytes) b.push_back(static_cast<char>(v));
    return b;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "Retry" lines carry the channel number with the leading blank of the station's number texts.
std::string NumberText(int n) { return (n >= 0 ? " " : "") + std::to_string(n); }

}  // namespace

bool ServerLink::PumpNeeded() const {
    if (QCViewChannel >= 0) return true;
    if (hooks_.device_link_pump && (!hooks_.device_link_busy || hooks_.device_link_busy())) return true;
    if (hooks_.proc_pump && (!hooks_.proc_busy || hooks_.proc_busy())) return true;
    std::array<bool, kChannelCount> shown{};
    for (int slot = 1; slot <= 12; ++slot) {
        for (int ch : {WindowChannel[slot], SegmentingViewChannel[slot]})
            if (Valid(ch)) shown[static_cast<size_t>(ch)] = true;
    }
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (!config_.channels[ch].enabled) continue;
        const ChannelLinkRecord& c = channels_[ch];
        if (c.queued > 0 || shown[static_cast<size_t>(ch)] || c.ChannelProtectPair || c.ChannelLoopMode) return true;
    }
    return false;
}

// Back to a turn every millisecond, the rotation standing where the turns the pump rested
// through would have left it (turn_now: this call is a turn itself).
void ServerLink::WakePump(bool turn_now) {
    if (!pump_resting_ || !timeBuffer_->Enabled()) return;
    pump_resting_ = false;
    const int64_t missed = loop_.NowMs() - pump_rest_since_ - (turn_now ? 1 : 0);
    if (missed > 0) PumpStart = static_cast<int>((PumpStart - 1 + missed % kMaxChannel + kMaxChannel) % kMaxChannel) + 1;
    timeBuffer_->SetInterval(1);
}

void ServerLink::Wake() {
    if (pump_resting_ && PumpNeeded()) WakePump(false);
}

void ServerLink::timeBuffer_Timer() {
    const bool running = timeBuffer_->Enabled();   // not a turn made by hand
    if (running && pump_resting_) {
        if (!PumpNeeded()) return;
        WakePump(true);
    }
    // A rotating start gives no channel a permanent first place in a tick.
    PumpStart = PumpStart + 1 > kMaxChannel ? 1 : PumpStart + 1;
    for (int ch = PumpStart; ch <= kMaxChannel; ++ch) SendChannelCommand(ch, "", 0, false);
    for (int ch = 0; ch < PumpStart; ++ch) SendChannelCommand(ch, "", 0, false);
    for (int card = 1; card <= 4; ++card)
        if (hooks_.device_link_pump) hooks_.device_link_pump(card);
    for (int card = 1; card <= 4; ++card)
        if (hooks_.proc_pump) hooks_.proc_pump(card);
    if (running && timeBuffer_->Enabled() && !PumpNeeded()) {
        pump_resting_ = true;
        pump_rest_since_ = loop_.NowMs();
        timeBuffer_->SetInterval(kPumpRestMs);
    }
}

void ServerLink::timeSVCTS_Timer(int channel) {
    if (!Valid(channel)) return;
    ChannelLinkRecord& c = channels_[channel];
    platform::Timer& own = timeSVCTS_(channel);
    if (c.ChannelClearToSend == 0) {
        own.SetEnabled(false);
        return;
    }
    // A server answers one request at a time, so the channels of one server address resend one
    // at a time: this 50 ms turn goes to the channel of the address that has waited longest
    // since its last transmission (this one, unless another was held back). The turns rotate, so
    // a dead channel never starves a live one on the same server.
    const std::string_view address = TrimBlanks(c.ChannelActiveAddress);
    int turn = channel;
    for (int other = 0; other <= kMaxChannel; ++other) {
        if (other == channel) continue;
        const ChannelLinkRecord& o = channels_[other];
        const platform::Timer* t = timeSVCTS_.Get(other);
        if (!t || !t->Enabled() || o.ChannelClearToSend == 0) continue;
        if (TrimBlanks(o.ChannelActiveAddress) != address) continue;
        if (o.ChannelLastTransmitMs < channels_[turn].ChannelLastTransmitMs) turn = other;
    }
    Resend(turn);
    // Every pending resend of the address (this channel's included, when it gave its turn away)
    // comes a full 50 ms after this one.
    for (int other = 0; other <= kMaxChannel; ++other) {
        platform::Timer* t = timeSVCTS_.Get(other);
        if (t && t->Enabled() && TrimBlanks(channels_[other].ChannelActiveAddress) == address)
            t->Restart();
    }
    if (turn != channel) own.Restart();
}

// One resend of the channel's datagram in flight, where its last send went.
void ServerLink::Resend(int channel) {
    ChannelLinkRecord& c = channels_[channel];
    --c.ChannelClearToSend;
    if (platform::UdpSocket* s = sockets_[channel].get()) (void)s->Send(c.ChannelLastSent);
    c.ChannelLastTransmitMs = SteadyNowMs();
    const int d = config_.channels[channel].domain;
    if (d >= 1 && d <= 8 && domains_[d].VozavIvavLogging) services_.Log("Retry " + NumberText(channel));
    Trace(channel, true, c.ChannelLastSent, true);
}

void ServerLink::time50ms_Timer(int channel) {
    if (!Valid(channel)) return;
    ChannelLinkRecord& c = channels_[channel];
    std::vector<std::pair<std::string, int>> due;
    due.swap(c.ChannelDelayedCommands);
    for (const auto& [block, tag] : due) SendChannelCommand(channel, block, tag, false);
    time50ms_(channel).SetEnabled(false);
}

void ServerLink::timeSVONLINE_Timer(int channel) {
    if (!Valid(channel) || ServerSettingsOpen) return;
    platform::Timer& own = timeSVONLINE_(channel);
    ChannelLinkRecord& c = channels_[channel];
    // Offline means that the server stopped answering, not that the station stopped asking: a
    // channel nobody asked since its server was last heard stays as it is, and a question asked
    // less than 5 s ago is given its full 5 s.
    if (c.ChannelUnansweredSinceMs < 0) {
        if (own.Interval() != kSilenceWatchdogMs) own.SetInterval(kSilenceWatchdogMs);
        return;
    }
    const int64_t waited = SteadyNowMs() - c.ChannelUnansweredSinceMs;
    if (waited < kSilenceWatchdogMs) {
        own.SetInterval(static_cast<int>(kSilenceWatchdogMs - waited));
        return;
    }
    if (own.Interval() != kSilenceWatchdogMs) own.SetInterval(kSilenceWatchdogMs);
    // The next question, to the address taken below, starts a new count.
    c.ChannelUnansweredSinceMs = -1;
    ClearChannelOnSilence(channel);

    const LinkChannelConfig& cc = config_.channels[channel];
    const int d = cc.domain;
    // Only channels 1..96 page lists: a list channel of 0 means none, and the QC channel's silence
    // must not take the clip store of a domain that has no list channel.
    if (channel >= 1 && d >= 1 && d <= 8 && domains_[d].ListChannel == channel &&
        !domains_[d].ListInProgress) {
        ServerDomain& dom = domains_[d];
        dom.ListChannel = 0;
        dom.ListElectionCount = 0;
        if (dom.ReloadOnComError) {
            if (hooks_.clear_vozavivav_domain) hooks_.clear_vozavivav_domain(d);
            if (hooks_.refresh_spotbase_grid) hooks_.refresh_spotbase_grid(d, false);
        } else {
            dom.ListKept = true;
        }
    }

    // Failover: a silent channel alternates between its two server addresses every 5 s until
    // one answers; an answer keeps it where it is.
    if (c.ChannelActiveAddress == cc.address) {
        if (!cc.address2.empty()) {
            c.ChannelActiveAddress = cc.address2;
            c.ChannelActiveNic = cc.nic2;
        }
    } else if (c.ChannelActiveAddress == cc.address2) {
        if (!cc.address.empty()) {
            c.ChannelActiveAddress = cc.address;
            c.ChannelActiveNic = cc.nic;
        }
    }
    if (hooks_.channel_offline) hooks_.channel_offline(channel);
}

// The channel is offline: forget everything it reported, so that nothing on screen or in the
// automation acts on a stale state, and decode its next status reply in full.
void ServerLink::ClearChannelOnSilence(int channel) {
    ChannelLinkRecord& c = channels_[channel];
    c.ChannelOnline = false;
    c.ChannelTimecode = std::string(kEmptyTimecode);
    states_[channel] = ChannelState{};
    c.ChannelLoadedID.clear();
    c.ChannelCachedID.clear();
    c.ChannelLoadedID32.clear();
    c.ChannelLastReplyHeader.clear();
    c.ChannelMarkIn = std::string(kEmptyTimecode);
    c.ChannelMarkOut = std::string(kEmptyTimecode);
    status_bytes_[channel] = ChannelStatusBytes{};
}

void ServerLink::timeSVSlow_Timer() {
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        SendChannelCommand(ch, Block({0xC0, 0x03}), 0, false);
        channels_[ch].ChannelIDPollCount = 0;
        channels_[ch].ChannelCachedID.clear();
        SendChannelCommand(ch, Block({0x61, 0x20, 0x0B}), 0, false);
    }
}

void ServerLink::timeRequest_Timer() {
    const double now = SecondsSinceMidnight();
    // The server clock is not asked for around midnight, when its answer could set the wrong day.
    if (static_cast<float>(now) > 240.0f && now < 86000.0) {
        const int list_channel = domains_[1].ListChannel;
        SendChannelCommand(list_channel, Block({0xC0, 0xA4}), 0, false);
    }
    for (int ch = 0; ch <= kMaxChannel; ++ch) SendChannelCommand(ch, Block({0xC1, 0xC7, 0x05}), 0, false);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        SendChannelCommand(ch, Block({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x40}), 0, false);
        SendChannelCommand(ch, Block({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x80}), 1, false);
    }

    bool warning = false;
    const int hours = config_.station.sv_low_time_warning;
    if (hours > 0) {
        const bool pal = config_.station.video_standard_pal;
        const long limit = static_cast<long>(hours) * (pal ? 90000L : 108000L);
        for (int ch = 0; ch <= kMaxChannel && !warning; ++ch) {
            const ChannelLinkRecord& c = channels_[ch];
            const std::string_view left = TrimBlanks(c.ChannelRecordTimeLeft);
            if (!c.ChannelOnline || left.size() != 11) continue;
            if (TimecodeToFrames(StandardOf(pal ? kTrue : kFalse), left) < limit) warning = true;
        }
    }
    LowTimeWarningActive = warning;
    if (hooks_.low_time_warning) hooks_.low_time_warning(warning);
    timeRequest_->SetInterval(30000);
}

void ServerLink::timeRecordDelay_Timer() {
    for (ChannelState& s : states_)
        if (!s.Recording && s.RecordDelaySeconds > 0) --s.RecordDelaySeconds;
}

}  // namespace qvx
