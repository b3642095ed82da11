// What routers send back. The device server acts on none of it: the station had its
// acknowledgement when the take was queued, and a serial router's reply timer alone paces the
// next message, so an answer (or its absence) never holds up or changes a take. What comes back
// is read and dropped, but a technician sees it in the device server's log: the ProBel
// protocols' acknowledgements, refusals and crosspoint reports by name and number (in the
// station's numbering, as the takes were asked), anything else as its text or bytes. A refusal
// (DLE NAK: the router did not take a message) is also shown in the main window.
//
// A router that keeps talking between takes cannot fill the log: a line (a COM port or a network
// device) logs at most kLinesPerMinute answers a minute; the rest are counted, and the count is
// logged with the next answer after the minute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// One read of what a router sent.
struct RouterAnswer {
    std::string text;             // for the log: "ACK; connected matrix 1 level 1 destination 12 source 5"
    int acknowledgements = 0;     // DLE ACK
    int refusals = 0;             // DLE NAK
    int reports = 0;              // crosspoint connected reports and tallies
};

// Reads the bytes a router of the protocol position sent; any bytes give a text, never longer
// than a log line should be.
RouterAnswer ReadRouterAnswer(int protocol, std::string_view bytes);

// The answers of one router line, turned into log lines.
class RouterAnswerLog {
public:
    struct Line {
        std::string text;
        bool notice = false;   // a refusal: shown in the main window as well
    };

    // Bytes read from the line (`who`: "Router 1 (Com port 2)"); `late` when they came after the
    // reply read of the message they answer. The lines to log now (none while the minute's lines
    // are spent).
    std::vector<Line> Read(const std::string& who, int protocol, std::string_view bytes, bool late, int64_t now_ms);

    // Whether bytes waiting on an idle line have stopped coming (the same count as at the last
    // look), so that an answer is read whole rather than a piece at a time.
    bool Settled(int waiting);
    // Whether the last look saw bytes waiting (the next look, finding none, forgets them).
    bool Watching() const { return last_waiting_ != 0; }

    uint64_t Answers() const { return answers_; }
    uint64_t Refusals() const { return refusals_; }

    static constexpr int kLinesPerMinute = 20;
    static constexpr int64_t kMinuteMs = 60000;

private:
    int64_t window_start_ms_ = 0;
    bool window_open_ = false;
    int lines_ = 0;
    uint64_t held_answers_ = 0;
    uint64_t held_bytes_ = 0;
    uint64_t answers_ = 0;
    uint64_t refusals_ = 0;
    int last_waiting_ = 0;
};

}  // namespace brindle
