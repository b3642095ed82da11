// Whether a command handed to a channel reached its server: the automation, which never waits
// for answers, asks afterwards whether the datagram of a command it sent was answered, is still
// queued or in flight, or was given up (its resends ran out unanswered, or it never left the
// station: a disabled channel, a full queue that lost it, an immediate command that took its
// place). A server that never answered the command may never have received it, so a scheduled
// Stop that meets a silent server is reported rather than taken as done.
//
// A watched datagram is known by its whole bytes: its 4-byte header (station address, tag,
// channel, sequence digit) alone comes back every ten datagrams of a channel, within a second on
// a polled channel. A watch is still meant to be judged within a few seconds and then forgotten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct LinkTables;

enum class CommandFate {
    Waiting,      // still queued, or in flight with resends to go
    Answered,     // the server answered the datagram
    Unanswered,   // given up: resends ran out without an answer, or it never went out
};

const char* CommandFateName(CommandFate fate);

class CommandDeliveries {
public:
    // Before a command is handed to the channel: the channel's sequence digit now.
    static int SequenceBefore(const LinkTables& t, int channel);
    // After it was handed over with tag: watches the datagram built for it (nothing was built
    // when the digit did not move; the watch is then Unanswered from the start). Returns the
    // watch's ticket (above 0).
    int Watch(const LinkTables& t, int channel, int tag, int sequence_before);
    // The reply side accepted an answer to the channel's datagram in flight (last_sent).
    void Accepted(int channel, std::string_view last_sent);
    CommandFate Fate(const LinkTables& t, int ticket) const;
    // The ticket is judged: its watch goes. An unknown ticket (0, forgotten) is ignored.
    void Forget(int ticket);
    size_t Watched() const { return watched_.size(); }

private:
    struct Watch_ {
        int ticket = 0;
        int channel = 0;
        std::string header;   // empty when nothing was built
        std::string datagram;   // the datagram built for the command, empty when none was found
        bool answered = false;
    };
    // Watches nobody forgot (an action that ended another way) go after this many.
    static constexpr size_t kMaxWatched = 512;
    std::vector<Watch_> watched_;
    int next_ticket_ = 1;
};

}  // namespace qvx
