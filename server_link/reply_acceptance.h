// Reply acceptance: an answer belongs to the datagram in flight when it carries that datagram's
// header and differs from the last header accepted. Bytes 1..4 of an answer repeat the header,
// byte 5 is not read, bytes 6.. are the payload (reply code and data).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx {

// One datagram as the reply side sees it. Views into the datagram given to ParseServerReply.
struct ServerReply {
    std::string_view header;    // bytes 1..4 (shorter when the datagram is)
    std::string_view payload;   // bytes 6..end: reply code (2 bytes) and data
    int tag = 0;                // byte 2, the request tag
    int job_index = 0;          // tag - 10 for tags of 11 and more, else 0
};

// Splits a datagram; never reads past it. A datagram shorter than 2 bytes has tag 0.
ServerReply ParseServerReply(std::string_view datagram);

// The reply code (first two payload bytes) as one number, CMD1 high: 7B 20 -> 0x7B20; -1 when the
// payload is shorter than two bytes.
int ReplyCode(std::string_view payload);

enum class ReplyVerdict {
    Accepted,   // answers the datagram in flight
    Repeated,   // same header as the last accepted answer: the server answered a resend too
    Stale,      // answers an earlier datagram, or none
};

// header is compared as text with the last accepted header, then with the first 4 bytes of the
// last datagram sent.
ReplyVerdict JudgeReply(std::string_view header, std::string_view last_reply_header,
                        std::string_view last_sent);

// The sender check that the header alone cannot give (a header is guessable): a reply is taken
// only from the channel's server port on one of its two configured addresses, or on the address
// the channel sends to now (which a changed setting moves only at the next failover or start).
// Addresses are IPv4 in host byte order; 0 stands for "no such address".
struct ChannelPeer {
    uint32_t address = 0;    // first server address
    uint32_t address2 = 0;   // second server address (failover), 0 when not configured
    uint16_t port = 0;       // SV_Port
    uint32_t in_use = 0;     // the address in use (ChannelActiveAddress), 0 when none
};
bool ReplyFromChannelPeer(const ChannelPeer& peer, uint32_t from_address, uint16_t from_port);

// Parses a dotted IPv4 address (surrounding blanks allowed); 0 when it is not one.
uint32_t ParseIpv4(std::string_view text);

}  // namespace qvx
