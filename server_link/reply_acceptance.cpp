/*
 * Splits a server's answer into views, judges its header against the last accepted and last sent
 * ones, and checks its sender against the channel's addresses; nothing here keeps state, so the
 * caller supplies both headers.
 */
#include "server_link/reply_acceptance.h"

#include <arpa/inet.h>

#include "server_link/server_datagram.h"

namespace qvx {

ServerReply ParseServerReply(std::string_view datagram) {
    ServerReply r;
    r.header = datagram.substr(0, 4);
    r.payload = datagram.size() > 5 ? datagram.substr(5) : std::string_view{};
    // The unsigned cast keeps high tags positive: byte 0x96 gives 150, not -106.
    r.tag = datagram.size() >= 2 ? static_cast<uint8_t>(datagram[1]) : 0;
    r.job_index = JobIndexOfTag(r.tag);
    return r;
}

int ReplyCode(std::string_view payload) {
    if (payload.size() < 2) return -1;
    return (static_cast<uint8_t>(payload[0]) << 8) | static_cast<uint8_t>(payload[1]);
}

ReplyVerdict JudgeReply(std::string_view header, std::string_view last_reply_header,
                        std::string_view last_sent) {
    // Tested first, so a new datagram must not reuse the last accepted header, or its answer
    // counts as Repeated.
    if (header == last_reply_header) return ReplyVerdict::Repeated;
    if (header != last_sent.substr(0, 4)) return ReplyVerdict::Stale;
    return ReplyVerdict::Accepted;
}

bool ReplyFromChannelPeer(const ChannelPeer& peer, uint32_t from_address, uint16_t from_port) {
    // Without the zero test, a sender address of 0 would match an unset address2 or in_use.
    if (from_address == 0 || from_port != peer.port || peer.port == 0) return false;
    return from_address == peer.address || from_address == peer.address2 || from_address == peer.in_use;
}

uint32_t ParseIpv4(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 15) return 0;
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string s(text);
    in_addr a{};
    if (inet_pton(AF_INET, s.c_str(), &a) != 1) return 0;
    return ntohl(a.s_addr);
}

}  // namespace qvx
