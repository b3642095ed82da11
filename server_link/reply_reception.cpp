// The reply side's front: a datagram from a channel's server is traced, keeps the channel online,
// is accepted when it answers the datagram in flight, elects the domain's list channel and goes
// to the decoder of its reply code.
#include "server_link/reply_reception.h"

#include <arpa/inet.h>

#include <string>

#include "platform/net_address.h"
#include "server_link/server_command.h"
#include "server_link/unicode_folding.h"

namespace qvx {

namespace {

// A datagram's command block follows its 4-byte header and its codec byte.
constexpr size_t kAnsweredBlockStart = 5;

}  // namespace

ReplyReception::ReplyReception(platform::EventLoop& loop, LinkTables& tables, SendQueue& queue,
                               LinkTimers& timers, const ReplyDispatcher& dispatcher,
                               const LinkServices& services, const SubsystemRoles& roles)
    : loop_(loop),
      t_(tables),
      queue_(queue),
      timers_(timers),
      dispatcher_(dispatcher),
      services_(services),
      roles_(roles) {}

void ReplyReception::wsSV_DataArrival(int channel, const platform::Datagram& datagram) {
    if (!LinkTables::Valid(channel)) return;
    ChannelLinkRecord& c = t_.channels[channel];
    // The header alone is guessable: only the channel's own server, on its port, may speak for
    // the channel. Anything else is dropped unread and counted.
    // The server it sends to stays its server when the settings have named another address since:
    // the channel moves there only at its next failover or start.
    const int port = datagram.port;
    ChannelPeer peer = t_.peers[channel];
    peer.in_use = ParseIpv4(c.ChannelActiveAddress);
    if (port < 0 || port > 65535 || !ReplyFromChannelPeer(peer, datagram.host.value, static_cast<uint16_t>(port))) {
        NoteForeignDatagram(channel, datagram);
        return;
    }
    const std::string& d = datagram.data;
    t_.Trace(services_, channel, false, d, false);
    const ServerReply reply = ParseServerReply(d);
    c.ChannelReplySeen = true;

    if (!d.empty()) {
        // The server is heard: whatever was asked has been answered as far as silence goes.
        timers_.ServerHeard(channel);
        if (!c.ChannelOnline) {
            // A channel coming online is asked for its format class and, on a Unicode domain,
            // put into Unicode mode.
            queue_.SendChannelCommand(channel, server_command::kFormatClass, request_tag::kListLoad, false);
            if (t_.DomainUnicode(channel))
                queue_.SendChannelCommand(channel, server_command::kUnicodeMode, request_tag::kOrdinary, false);
            c.ChannelOnline = true;
            if (ChannelOnlineNotice* n = roles_.Find<ChannelOnlineNotice>()) n->ChannelOnlineChanged(channel);
        }
    }

    switch (JudgeReply(reply.header, c.ChannelLastReplyHeader, c.ChannelLastSent)) {
        case ReplyVerdict::Repeated:
        case ReplyVerdict::Stale:
            // Not ours to decode; it still postpones the next resend of the datagram in flight.
            queue_.PostponeResend(channel);
            return;
        case ReplyVerdict::Accepted:
            break;
    }
    t_.deliveries.Accepted(channel, c.ChannelLastSent);
    queue_.Answered(channel);
    c.ChannelLastReplyHeader = std::string(reply.header);
    // The request answered, kept before anything is sent on the channel again (the list-channel
    // election, the decoders' follow-ups): its command block past the header and codec byte.
    const std::string answered = c.ChannelLastSent.size() > kAnsweredBlockStart ? c.ChannelLastSent.substr(kAnsweredBlockStart) : "";

    if (channel >= 1) ElectListChannel(channel);
    Dispatch(channel, reply, answered);
}

// A datagram from anyone but the channel's server is dropped unread. The first from a sender, and
// then at most one a minute per sender, is logged with how many were dropped in between, so that
// a server answering from an unexpected address or port can be found without flooding the log.
void ReplyReception::NoteForeignDatagram(int channel, const platform::Datagram& datagram) {
    ChannelLinkRecord& c = t_.channels[channel];
    ++c.ForeignDatagrams;
    const int64_t now = SteadyNowMs();
    const ForeignKey sender{datagram.host.value, datagram.port};
    auto it = foreign_senders_.find(sender);
    if (it != foreign_senders_.end() && now - it->second.logged_ms < kForeignLogEveryMs) {
        ++it->second.dropped_since;
        return;
    }
    // Read before the table is pruned: the pruning may forget this very sender.
    const uint64_t before = it != foreign_senders_.end() ? it->second.dropped_since : 0;
    // Senders not heard for a minute are forgotten, so that the table stays small.
    if (foreign_senders_.size() >= 256) {
        for (auto f = foreign_senders_.begin(); f != foreign_senders_.end();)
            f = now - f->second.logged_ms >= kForeignLogEveryMs ? foreign_senders_.erase(f) : std::next(f);
        it = foreign_senders_.find(sender);
    }
    const LinkChannelConfig& cc = t_.config.channels[channel];
    std::string line = "SV: " + std::to_string(channel) + " dropped a datagram from " + datagram.host.Text() + ":" + std::to_string(datagram.port) +
                       ", which is not its server (" + std::string(TrimBlankEnds(c.ChannelActiveAddress)) + ":" +
                       std::to_string(ParsePortNumber(cc.port)) + ")";
    if (before > 0) line += "; " + std::to_string(before) + " more from there in the last minute";
    services_.Log(line + ".");
    if (foreign_senders_.size() < 256 || it != foreign_senders_.end())
        foreign_senders_[sender] = ForeignSender{now, 0};
}

void ReplyReception::ElectListChannel(int channel) {
    const int d = t_.config.channels[channel].domain;
    if (!LinkTables::ValidDomain(d)) return;
    ServerDomain& dom = t_.domains[d];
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
        ClipListLoading* lists = roles_.Find<ClipListLoading>();
        if (lists) {
            lists->SendVozavIvavListCommand(d, channel, 1);
        } else {
            for (int i = 0; i < 3; ++i)
                queue_.SendChannelCommand(channel, server_command::kRemainingTime, request_tag::kOrdinary, false);
            queue_.SendChannelCommand(channel, server_command::kIdSizes, request_tag::kOrdinary, false);
            queue_.SendChannelCommand(channel, server_command::kStorageCounts, request_tag::kOrdinary, false);
        }
        if (lists) lists->StopListPaging(d);
        dom.ListElectionCount = 1;
    }
}

void ReplyReception::Dispatch(int channel, const ServerReply& reply, std::string_view request) {
    if (!LinkTables::Valid(channel)) return;
    std::string folded;
    std::string_view payload = reply.payload;
    if (const ServerDomain* dom = t_.DomainOf(channel)) {
        // Long IDs and attribute texts travel as UTF-16 on Unicode domains and as Windows-1252 on
        // the others; the decoders read them as display text.
        folded = dom->Unicode ? FoldUnicodeReply(payload, reply.tag, dom->ListMode)
                              : FoldSingleByteReply(payload, reply.tag, dom->ListMode);
        payload = folded;
    }
    ServerReplyContext ctx;
    ctx.channel = channel;
    ctx.payload = payload;
    ctx.tag = reply.tag;
    ctx.job_index = reply.job_index;
    ctx.domain = t_.config.channels[channel].domain;
    ctx.request = request;

    const ReplyRoute route = RouteReply(ReplyCode(payload), reply.tag);
    if (route == ReplyRoute::StatusFollowUp || route == ReplyRoute::AutomationOutPoint ||
        route == ReplyRoute::AutomationRecordStart) {
        // The channel state is decoded for every status reply, whatever its tag, before the
        // follow-up the tag asks for.
        DecodeChannelStatus(channel, payload.substr(2));
    }
    dispatcher_.Run(route, ctx);
}

void ReplyReception::DecodeChannelStatus(int channel, std::string_view data) {
    if (!LinkTables::Valid(channel)) return;
    qvx::DecodeChannelStatus(t_.states[channel], t_.status_bytes[channel], data,
                             t_.config.station.manual_record_delay_time,
                             services_.strings ? *services_.strings : StringTable::Station());
}

}  // namespace qvx
