// The silence watchdog with address failover, the slow poll, the periodic requests with the
// low-time warning, and the manual-record delay countdown.
#include "server_link/link_timers.h"

#include <string>

#include "core/timecode.h"
#include "server_link/handler_guard.h"
#include "server_link/server_command.h"

namespace qvx {

LinkTimers::LinkTimers(platform::EventLoop& loop, LinkTables& tables, LinkViews& views, SendQueue& queue,
                       const LinkServices& services, const SubsystemRoles& roles)
    : loop_(loop),
      t_(tables),
      views_(views),
      queue_(queue),
      services_(services),
      roles_(roles),
      timeSVSlow_(std::make_unique<platform::Timer>(loop, 15000, false)),
      timeRequest_(std::make_unique<platform::Timer>(loop, 2000, false)),
      timeRecordDelay_(std::make_unique<platform::Timer>(loop, 1000, false)),
      timeSVONLINE_(loop) {
    timeSVSlow_->OnTimer = [this] { RunGuarded(services_, "timeSVSlow", [&] { timeSVSlow_Timer(); }); };
    timeRequest_->OnTimer = [this] { RunGuarded(services_, "timeRequest", [&] { timeRequest_Timer(); }); };
    timeRecordDelay_->OnTimer = [this] {
        RunGuarded(services_, "timeRecordDelay", [&] { timeRecordDelay_Timer(); });
    };
    timeSVONLINE_.OnTimer = [this](int ch) {
        RunGuarded(services_, "timeSVONLINE", [&] { timeSVONLINE_Timer(ch); });
    };
    for (int ch = 0; ch <= kMaxChannel; ++ch) timeSVONLINE_.Load(ch, kSilenceWatchdogMs, false);
}

LinkTimers::~LinkTimers() { Stop(); }

void LinkTimers::Start() {
    timeSVSlow_->SetEnabled(true);
    timeRecordDelay_->SetEnabled(true);
}

void LinkTimers::StartWatchdogs() {
    for (int ch = 0; ch <= kMaxChannel; ++ch) timeSVONLINE_(ch).SetEnabled(true);
}

void LinkTimers::StartPeriodicRequests() {
    timeRequest_->SetInterval(2000);
    timeRequest_->SetEnabled(true);
}

void LinkTimers::Stop() {
    timeSVSlow_->SetEnabled(false);
    timeRequest_->SetEnabled(false);
    timeRecordDelay_->SetEnabled(false);
    for (int ch = 0; ch <= kMaxChannel; ++ch)
        if (auto* t = timeSVONLINE_.Get(ch)) t->SetEnabled(false);
}

void LinkTimers::ServerHeard(int channel) {
    if (!LinkTables::Valid(channel)) return;
    t_.channels[channel].ChannelUnansweredSinceMs = -1;
    platform::Timer& watchdog = timeSVONLINE_(channel);
    if (watchdog.Interval() != kSilenceWatchdogMs) watchdog.SetInterval(kSilenceWatchdogMs);
    watchdog.Restart();
}

void LinkTimers::timeSVONLINE_Timer(int channel) {
    if (!LinkTables::Valid(channel) || views_.ServerSettingsOpen) return;
    platform::Timer& own = timeSVONLINE_(channel);
    ChannelLinkRecord& c = t_.channels[channel];
    // Offline means that the server stopped answering, not that the station stopped asking: a
    // channel nobody asked since its server was last heard stays as it is, and a question asked
    // less than 5 s ago is given its full 5 s. A channel the settings have switched off is asked
    // nothing any more: it goes off line at this tick, 5 s after its server was last heard.
    const bool switched_off = !t_.config.channels[channel].enabled && c.ChannelOnline;
    if (!switched_off) {
        if (c.ChannelUnansweredSinceMs < 0) {
            if (own.Interval() != kSilenceWatchdogMs) own.SetInterval(kSilenceWatchdogMs);
            return;
        }
        const int64_t waited = SteadyNowMs() - c.ChannelUnansweredSinceMs;
        if (waited < kSilenceWatchdogMs) {
            own.SetInterval(static_cast<int>(kSilenceWatchdogMs - waited));
            return;
        }
    }
    if (own.Interval() != kSilenceWatchdogMs) own.SetInterval(kSilenceWatchdogMs);
    // The next question, to the address taken below, starts a new count.
    c.ChannelUnansweredSinceMs = -1;
    const bool was_online = c.ChannelOnline;
    ClearChannelOnSilence(channel);
    LoseListChannel(channel);
    FailOver(channel);
    if (ChannelOfflineWatch* w = roles_.Find<ChannelOfflineWatch>()) w->ChannelWentOffline(channel);
    if (was_online)
        if (ChannelOnlineNotice* n = roles_.Find<ChannelOnlineNotice>()) n->ChannelOnlineChanged(channel);
}

// The channel is offline: forget everything it reported, so that nothing on screen or in the
// automation acts on a stale state, and decode its next status reply in full.
void LinkTimers::ClearChannelOnSilence(int channel) {
    ChannelLinkRecord& c = t_.channels[channel];
    c.ChannelOnline = false;
    c.ChannelTimecode = Timecode();
    t_.states[channel] = ChannelState{};
    c.ChannelLoadedID.clear();
    c.ChannelCachedID.clear();
    c.ChannelLoadedID32.clear();
    c.ChannelLastReplyHeader.clear();
    c.ChannelMarkIn = Timecode();
    c.ChannelMarkOut = Timecode();
    t_.status_bytes[channel] = ChannelStatusBytes{};
}

// A silent list channel gives up its domain's lists: the next channel to answer is elected, and
// the clip store is cleared for a reload unless the domain keeps it over a lost connection.
void LinkTimers::LoseListChannel(int channel) {
    // Only channels 1..96 page lists: a list channel of 0 means none, and the QC channel's silence
    // must not take the clip store of a domain that has no list channel.
    const int d = t_.config.channels[channel].domain;
    if (channel < 1 || !LinkTables::ValidDomain(d)) return;
    ServerDomain& dom = t_.domains[d];
    if (dom.ListChannel != channel || dom.ListInProgress) return;
    dom.ListChannel = 0;
    dom.ListElectionCount = 0;
    if (ClipListLoading* lists = roles_.Find<ClipListLoading>()) lists->ListChannelLost(d);
    if (dom.ReloadOnComError) {
        if (ClipStoreClearing* store = roles_.Find<ClipStoreClearing>()) store->ClearVozavIvavDomain(d);
        if (SpotBaseGridRefresh* grid = roles_.Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(d);
    } else if (dom.ListLoaded) {
        // Only a clip store that was loaded is kept: a domain that lost its list channel before
        // (its list start-up unanswered, its full list not yet asked) is listed by the next one.
        dom.ListKept = true;
    }
}

// Failover: a silent channel alternates between its two server addresses every 5 s until one
// answers; an answer keeps it where it is.
void LinkTimers::FailOver(int channel) {
    ChannelLinkRecord& c = t_.channels[channel];
    const LinkChannelConfig& cc = t_.config.channels[channel];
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
}

void LinkTimers::timeSVSlow_Timer() {
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        queue_.SendChannelCommand(ch, server_command::kLoadedIdRequest, request_tag::kOrdinary, false);
        t_.channels[ch].ChannelIDPollCount = 0;
        t_.channels[ch].ChannelCachedID.clear();
        queue_.SendChannelCommand(ch, server_command::kStatusSense, request_tag::kOrdinary, false);
    }
}

double LinkTimers::SecondsSinceMidnight() const {
    const platform::LocalDateTime t = loop_.clock().LocalNow();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

void LinkTimers::timeRequest_Timer() {
    const double now = SecondsSinceMidnight();
    // The server clock is not asked for around midnight, when its answer could set the wrong day.
    if (static_cast<float>(now) > 240.0f && now < 86000.0) {
        const int list_channel = t_.domains[1].ListChannel;
        queue_.SendChannelCommand(list_channel, server_command::kServerClock, request_tag::kOrdinary, false);
    }
    for (int ch = 0; ch <= kMaxChannel; ++ch)
        queue_.SendChannelCommand(ch, server_command::kRemainingTime, request_tag::kOrdinary, false);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        queue_.SendChannelCommand(ch, server_command::kServerIdSizes, request_tag::kOrdinary, false);
        queue_.SendChannelCommand(ch, server_command::kServerUnicode, request_tag::kListLoad, false);
    }

    bool warning = false;
    const int hours = t_.config.station.sv_low_time_warning;
    if (hours > 0) {
        const bool pal = t_.config.station.video_standard_pal;
        const long limit = static_cast<long>(hours) * (pal ? 90000L : 108000L);
        for (int ch = 0; ch <= kMaxChannel && !warning; ++ch) {
            const ChannelLinkRecord& c = t_.channels[ch];
            const Timecode& left = c.ChannelRecordTimeLeft;
            if (!c.ChannelOnline || left.TextLength() != 11) continue;
            if (left.FramesAt(StandardOf(pal)) < limit) warning = true;
        }
    }
    views_.LowTimeWarningActive = warning;
    if (LowTimeWarningView* view = roles_.Find<LowTimeWarningView>()) view->LowTimeWarning(warning);
    timeRequest_->SetInterval(30000);
}

void LinkTimers::timeRecordDelay_Timer() {
    for (ChannelState& s : t_.states)
        if (!s.Recording && s.RecordDelaySeconds > 0) --s.RecordDelaySeconds;
}

}  // namespace qvx
