#include "server_link/server_link.h"

#include <arpa/inet.h>

#include <algorithm>

#include "platform/net_address.h"

namespace qvx {

namespace {

// Runs an event handler so that no exception leaves it: the station's handlers go on after a
// failing statement, and a fault in one channel's handling must not stop the loop.
template <typename Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (...) {
    }
}

// A configured server address as a number for the sender check; 0 when it is none.
uint32_t PeerAddress(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const size_t last = text.find_last_not_of(' ');
    const auto a = platform::MakeIpv4Address(text.substr(first, last - first + 1), 0, false);
    return a ? ntohl(a->sin_addr.s_addr) : 0;
}

}  // namespace

int ParsePortNumber(std::string_view text);   // send_queue.cpp

ServerLink::ServerLink(platform::EventLoop& loop, LinkServices services)
    : loop_(loop),
      services_(std::move(services)),
      timeSVCTS_(loop),
      time50ms_(loop),
      timeSVONLINE_(loop) {
    timeBuffer_ = std::make_unique<platform::Timer>(loop, 1, false);
    timeSVSlow_ = std::make_unique<platform::Timer>(loop, 15000, false);
    timeRequest_ = std::make_unique<platform::Timer>(loop, 2000, false);
    timeRecordDelay_ = std::make_unique<platform::Timer>(loop, 1000, false);
    timeBuffer_->OnTimer = [this] { Guarded([&] { timeBuffer_Timer(); }); };
    timeSVSlow_->OnTimer = [this] { Guarded([&] { timeSVSlow_Timer(); }); };
    timeRequest_->OnTimer = [this] { Guarded([&] { timeRequest_Timer(); }); };
    timeRecordDelay_->OnTimer = [this] { Guarded([&] { timeRecordDelay_Timer(); }); };
    timeSVCTS_.OnTimer = [this](int ch) { Guarded([&] { timeSVCTS_Timer(ch); }); };
    time50ms_.OnTimer = [this](int ch) { Guarded([&] { time50ms_Timer(ch); }); };
    timeSVONLINE_.OnTimer = [this](int ch) { Guarded([&] { timeSVONLINE_Timer(ch); }); };
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        timeSVCTS_.Load(ch, kClearToSendMs, false);
        time50ms_.Load(ch, 50, false);
        timeSVONLINE_.Load(ch, kSilenceWatchdogMs, false);
    }
    for (int d = 1; d <= 8; ++d) domains_[d].Name = "Domain " + std::to_string(d);
}

ServerLink::~ServerLink() { Stop(); }

void ServerLink::Start(const LinkConfig& config) {
    config_ = config;
    station_address_ = NormaliseStationAddress(config_.station.sv_udp_address);
    if (config_.station.protect_append.size() > 5) config_.station.protect_append.resize(5);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        const LinkChannelConfig& cc = config_.channels[ch];
        ChannelLinkRecord& c = channels_[ch];
        c.ChannelActiveAddress = cc.address;
        c.ChannelActiveNic = cc.nic;
        const int port = ParsePortNumber(cc.port);
        peers_[ch] = ChannelPeer{PeerAddress(cc.address), PeerAddress(cc.address2),
                                 static_cast<uint16_t>(port > 0 && port < 65536 ? port : 0)};
    }
    // Both channels of a pair whose main channel's protect partner chases its recordings are
    // polled while idle, shown or not.
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        const LinkChannelConfig& cc = config_.channels[ch];
        const int partner = cc.protect_server;
        if (cc.protect_play == 2 && partner >= 1 && partner <= kMaxChannel && partner != ch) {
            channels_[ch].ChannelProtectPair = true;
            channels_[partner].ChannelProtectPair = true;
        }
    }
    for (int d = 1; d <= 8; ++d) {
        domains_[d].Unicode = config_.domains[d].unicode;
        domains_[d].ReloadOnComError = config_.domains[d].reload_on_com_error;
        domains_[d].VozavIvavLogging = config_.domains[d].logging;
        domains_[d].BulkDownload = config_.domains[d].bulk_download;
    }
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (sockets_[ch]) continue;
        sockets_[ch] = std::make_unique<platform::UdpSocket>(loop_);
        sockets_[ch]->OnDataArrival = [this, ch](const platform::Datagram& d) {
            Guarded([&] { wsSV_DataArrival(ch, d); });
        };
    }
    pump_resting_ = false;
    timeBuffer_->SetInterval(1);
    timeBuffer_->SetEnabled(true);
    timeSVSlow_->SetEnabled(true);
    timeRecordDelay_->SetEnabled(true);
}

void ServerLink::StartWatchdogs() {
    for (int ch = 0; ch <= kMaxChannel; ++ch) timeSVONLINE_(ch).SetEnabled(true);
}

void ServerLink::StartPeriodicRequests() {
    timeRequest_->SetInterval(2000);
    timeRequest_->SetEnabled(true);
}

void ServerLink::Stop() {
    timeBuffer_->SetEnabled(false);
    pump_resting_ = false;
    timeBuffer_->SetInterval(1);
    timeSVSlow_->SetEnabled(false);
    timeRequest_->SetEnabled(false);
    timeRecordDelay_->SetEnabled(false);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        if (auto* t = timeSVCTS_.Get(ch)) t->SetEnabled(false);
        if (auto* t = time50ms_.Get(ch)) t->SetEnabled(false);
        if (auto* t = timeSVONLINE_.Get(ch)) t->SetEnabled(false);
    }
}

ChannelLinkRecord* ServerLink::Channel(int channel) {
    return Valid(channel) ? &channels_[channel] : nullptr;
}
const ChannelLinkRecord* ServerLink::Channel(int channel) const {
    return Valid(channel) ? &channels_[channel] : nullptr;
}
ChannelState* ServerLink::ChannelStates(int channel) {
    return Valid(channel) ? &states_[channel] : nullptr;
}
ChannelStatusBytes* ServerLink::ChannelStatusBytesOf(int channel) {
    return Valid(channel) ? &status_bytes_[channel] : nullptr;
}
ServerDomain* ServerLink::Domain(int domain) {
    return domain >= 1 && domain <= 8 ? &domains_[domain] : nullptr;
}
LinkChannelConfig* ServerLink::ChannelConfig(int channel) {
    return Valid(channel) ? &config_.channels[channel] : nullptr;
}
bool ServerLink::Online(int channel) const {
    return Valid(channel) && channels_[channel].ChannelOnline;
}
void ServerLink::SetChannelTrace(int channel, bool on) {
    if (Valid(channel)) channels_[channel].ChannelTrace = on;
}
platform::UdpSocket* ServerLink::wsSV(int channel) {
    return Valid(channel) ? sockets_[channel].get() : nullptr;
}
platform::Timer* ServerLink::timeSVCTS(int channel) { return timeSVCTS_.Get(channel); }
platform::Timer* ServerLink::time50ms(int channel) { return time50ms_.Get(channel); }
platform::Timer* ServerLink::timeSVONLINE(int channel) { return timeSVONLINE_.Get(channel); }

bool ServerLink::DomainUnicode(int channel) const {
    const int d = config_.channels[channel].domain;
    return d >= 1 && d <= 8 && domains_[d].Unicode;
}

void ServerLink::Trace(int channel, bool sent, std::string_view datagram, bool retry) {
    if (channels_[channel].ChannelTrace && services_.write_trace)
        services_.write_trace(channel, sent, datagram, retry);
}

// --- Guards ------------------------------------------------------------------------------------

GuardChannel ServerLink::GuardOf(int channel) const {
    GuardChannel g;
    const LinkChannelConfig& cc = config_.channels[channel];
    g.online = channels_[channel].ChannelOnline;
    g.key_lock = cc.key_lock;
    g.function = cc.function;
    g.recording = states_[channel].Recording;
    g.playing = states_[channel].Playing;
    g.record_delay_seconds = states_[channel].RecordDelaySeconds;
    return g;
}

bool ServerLink::CheckChannelCommand(int channel, bool play, bool record, bool limited,
                                     bool quiet, bool ends_recording) {
    if (!Valid(channel)) return true;   // a bad index leaves the answer true
    GuardRequest rq;
    rq.play = play;
    rq.record = record;
    rq.limited = limited;
    rq.quiet = quiet;
    rq.ends_recording = ends_recording;
    return qvx::CheckChannelCommand(GuardOf(channel), rq, config_.station.record_termination,
                                    services_);
}

bool ServerLink::CheckRecordDelay(int channel) {
    if (!Valid(channel)) return true;
    return qvx::CheckRecordDelay(GuardOf(channel), config_.station.manual_record_delay_time,
                                 services_);
}

bool ServerLink::ConfirmInterruptChannel(int channel) {
    if (!Valid(channel)) return true;
    return qvx::ConfirmInterruptChannel(GuardOf(channel), services_);
}

void ServerLink::SendWithProtect(int channel, std::string_view block, int tag, bool play,
                                 bool record, bool from_server_view, bool from_digitize_view,
                                 bool from_eventbase, bool immediate) {
    if (!Valid(channel)) return;
    const LinkChannelConfig& cc = config_.channels[channel];
    const int partner = cc.protect_server;
    if (partner == 0 || partner == channel || !Valid(partner)) return;
    // A partner with the key lock on, or a play-only partner for a record, is skipped silently.
    if (!CheckChannelCommand(partner, play, record, true, true, true)) return;
    if (!ProtectPartnerTakes(play, record, cc.protect_play, cc.protect_record,
                             {from_server_view, from_digitize_view, from_eventbase}))
        return;
    SendChannelCommand(partner, block, tag, immediate);
}

std::string ServerLink::ProtectChannelID(int main_domain, int protect_domain,
                                         std::string_view id) const {
    const int max_len = main_domain >= 1 && main_domain <= 8 ? domains_[main_domain].MaxIDLength : 8;
    return qvx::ProtectChannelID(main_domain, protect_domain, id, max_len,
                                 config_.station.protect_append);
}

}  // namespace qvx
