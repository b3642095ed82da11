// The reply side's front: a datagram from a channel's server is traced, keeps the channel online,
// is accepted when it answers the datagram in flight, elects the domain's list channel and goes
// to the decoder of its reply code.
#include <arpa/inet.h>

#include <string>

#include "platform/net_address.h"
#include "server_link/server_link.h"
#include "server_link/unicode_folding.h"

namespace qvx {

namespace {

std::string Block(std::initializer_list<int> bytes) {
    std::string b;
    for (int v : bytes) b.push_back(static_cast<char>(v));
    return b;
}

std::string TrimmedText(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

uint32_t SenderAddress(const std::string& host) {
    const auto a = platform::MakeIpv4Address(host, 0, false);
    return a ? ntohl(a->sin_addr.s_addr) : 0;
}

}  // namespace

int ParsePortNumber(std::string_view text);   // send_queue.cpp

void ServerLink::wsSV_DataArrival(int channel, const platform::Datagram& datagram) {
    if (!Valid(channel)) return;
    ChannelLinkRecord& c = channels_[channel];
    // The header alone is guessable: only the channel's own server, on its port, may speak for
    // the channel. Anything else is dropped unread and counted.
    const int port = datagram.port;
    if (port < 0 || port > 65535 ||
        !ReplyFromChannelPeer(peers_[channel], SenderAddress(datagram.host),
                              static_cast<uint16_t>(port))) {
        NoteForeignDatagram(channel, datagram);
        return;
    }
    const std::string& d = datagram.data;
    Trace(channel, false, d, false);
    const ServerReply reply = ParseServerReply(d);
    c.ChannelReplySeen = true;

    if (!d.empty()) {
        // The server is heard: whatever was asked has been answered as far as silence goes.
        c.ChannelUnansweredSinceMs = -1;
        platform::Timer& watchdog = timeSVONLINE_(channel);
        if (watchdog.Interval() != kSilenceWatchdogMs) watchdog.SetInterval(kSilenceWatchdogMs);
        watchdog.Restart();
        if (!c.ChannelOnline) {
            // A channel coming online is asked for its format class and, on a Unicode domain,
            // put into Unicode mode.
            SendChannelCommand(channel, Block({0xC0, 0xC2}), 1, false);
            if (DomainUnicode(channel))
                SendChannelCommand(channel,
                                   Block({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}),
                                   0, false);
            c.ChannelOnline = true;
        }
    }

    switch (JudgeReply(reply.header, c.ChannelLastReplyHeader, c.ChannelLastSent)) {
        case ReplyVerdict::Repeated:
        case ReplyVerdict::Stale:
            // Not ours to decode; it still postpones the next resend of the datagram in flight.
            timeSVCTS_(channel).Restart();
            return;
        case ReplyVerdict::Accepted:
            break;
    }
    c.ChannelClearToSend = 0;
    timeSVCTS_(channel).SetEnabled(false);
    c.ChannelLastReplyHeader = std::string(reply.header);

    if (channel >= 1) ElectListChannel(channel);
    Dispatch(channel, reply);
}

// A datagram from anyone but the channel's server is dropped unread. The first from a sender, and
// then at most one a minute per sender, is logged with how many were dropped in between, so that
// a server answering from an unexpected address or port can be found without flooding the log.
void ServerLink::NoteForeignDatagram(int channel, const platform::Datagram& datagram) {
    ChannelLinkRecord& c = channels_[channel];
    ++c.ForeignDatagrams;
    const int64_t now = SteadyNowMs();
    const std::string sender = datagram.host + ":" + std::to_string(datagram.port);
    auto it = foreign_senders_.find(sender);
    if (it != foreign_senders_.end() && now - it->second.logged_ms < kForeignLogEveryMs) {
        ++it->second.dropped_since;
        return;
    }
    // Senders not heard for a minute are forgotten, so that the table stays small.
    if (foreign_senders_.size() >= 256) {
        for (auto f = foreign_senders_.begin(); f != foreign_senders_.end();)
            f = now - f->second.logged_ms >= kForeignLogEveryMs ? foreign_senders_.erase(f) : std::next(f);
    }
    const uint64_t before = it != foreign_senders_.end() ? it->second.dropped_since : 0;
    const LinkChannelConfig& cc = config_.channels[channel];
    std::string line = "SV: " + std::to_string(channel) + " dropped a datagram from " + sender +
                       ", which is not its server (" + TrimmedText(c.ChannelActiveAddress) + ":" +
                       std::to_string(ParsePortNumber(cc.port)) + ")";
    if (before > 0) line += "; " + std::to_string(before) + " more from there in the last minute";
    services_.Log(line + ".");
    if (foreign_senders_.size() < 256 || it != foreign_senders_.end())
        foreign_senders_[sender] = ForeignSender{now, 0};
}

void ServerLink::ElectListChannel(int channel) {
    const int d = config_.channels[channel].domain;
    if (d < 1 || d > 8) return;
    ServerDomain& dom = domains_[d];
    if (dom.ListElectionCount >= 1 && dom.ListElectionCount <= 99) {
        ++dom.ListElectionCount;
    } else if (dom.ListElectionCount == 100) {
        // The list preparation went unanswered: the next accepted reply elects again.
        dom.ListElectionCount = 0;
        dom.ListChannel = 0;
    } else if (dom.ListElectionCount == 0 && dom.ListChannel == 0) {
        dom.ListChannel = channel;
        if (dom.ListKept) {
            // The clip store kept after an earlier loss is not reloaded; the new list channel
            // only continues the added- and removed-ID paging.
            dom.ListElectionCount = 200;
            return;
        }
        if (hooks_.send_vozavivav_list_command) {
            hooks_.send_vozavivav_list_command(d, channel, 1);
        } else {
            for (int i = 0; i < 3; ++i) SendChannelCommand(channel, Block({0xC1, 0xC7, 0x05}), 0, false);
            SendChannelCommand(channel, Block({0xC0, 0xC3}), 0, false);
            SendChannelCommand(channel, Block({0xC1, 0xC7, 0x00}), 0, false);
        }
        if (hooks_.stop_list_paging) hooks_.stop_list_paging(d);
        dom.ListElectionCount = 1;
    }
}

void ServerLink::Dispatch(int channel, const ServerReply& reply) {
    std::string folded;
    std::string_view payload = reply.payload;
    const int d = config_.channels[channel].domain;
    if (d >= 1 && d <= 8) {
        // Long IDs and attribute texts travel as UTF-16 on Unicode domains and as Windows-1252 on
        // the others; the decoders read them as display text.
        folded = DomainUnicode(channel) ? FoldUnicodeReply(payload, reply.tag, domains_[d].ListMode)
                                        : FoldSingleByteReply(payload, reply.tag, domains_[d].ListMode);
        payload = folded;
    }
    ServerReplyContext ctx;
    ctx.channel = channel;
    ctx.payload = payload;
    ctx.tag = reply.tag;
    ctx.job_index = reply.job_index;
    ctx.domain = config_.channels[channel].domain;

    const ReplyRoute route = RouteReply(ReplyCode(payload), reply.tag);
    if (route == ReplyRoute::StatusFollowUp || route == ReplyRoute::AutomationRecordStart) {
        // The channel state is decoded for every status reply, whatever its tag, before the
        // follow-up the tag asks for.
        DecodeChannelStatus(channel, payload.substr(2));
    }
    dispatcher_.Run(route, ctx);
}

void ServerLink::DecodeChannelStatus(int channel, std::string_view data) {
    if (!Valid(channel)) return;
    qvx::DecodeChannelStatus(states_[channel], status_bytes_[channel], data,
                             config_.station.manual_record_delay_time,
                             services_.strings ? *services_.strings : StringTable::Station());
}

}  // namespace qvx
