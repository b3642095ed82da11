// What the device server knows of each tape deck (VTR ID 1..16), fed by its own polling and
// read by the station datagram service: a station's status and time requests are answered from
// here at once, never by waiting for the deck.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct VTRCache {
    std::string StatusReply;       // the deck's last status reply (7B 20, 11 bytes, checksum); ""
    std::string TimeReply;         // the deck's last time reply (74 xx ...); "" when none or stale
    int64_t LastReplyAtMs = 0;     // when its last status or time reply was read (monotonic)
    int64_t TimeRequestAtMs = 0;   // when its last idle time poll was written
    bool TimePollNext = false;     // the next idle poll asks for the time (else the status)
    int16_t PollHoldOff = 0;       // idle pump passes left in which the deck is not polled
    bool NotResponding = false;    // the deck went away: no status or time is held, commands are refused
};

// Idle passes a hold-off request (tag 5) keeps the deck's polls away.
inline constexpr int16_t kPollHoldOffPasses = 150;
// A deck whose last reply is further than this from the previous time poll has fallen silent:
// its cached time is dropped. A deck that leaves what was written to it unanswered this long is
// not responding.
inline constexpr int64_t kStaleTimeMs = 3000;

// What a read of a deck's reply does to its cache.
enum class VtrReplyEffect {
    Status,        // stored as the status reply
    Time,          // stored as the time reply
    KeepReading,   // 74 20: the port stays busy and is read again after the reply interval
    Dropped,       // an acknowledgement, an error reply or anything else
};

// Splits what was read from a deck's port into the blocks the deck sent, each as long as its
// CMD-1 announces (a last block shorter than announced is taken as it came), so that a reply
// that came late and the next reply, read together, are each taken for what they are.
std::vector<std::string> SplitVtrBlocks(std::string_view bytes);

// Takes one reply block read from a deck's port into its cache. A deck that sends 10 status bytes
// (7A 20 ...) is stored as an 11-byte reply: 7B and a 00 inserted before the checksum (the
// checksum is kept as received).
VtrReplyEffect AcceptVtrReply(VTRCache& cache, std::string_view reply, int64_t now_ms);

}  // namespace brindle
