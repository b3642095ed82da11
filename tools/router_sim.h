// A router simulator on a pseudo-terminal. It records every byte a program sends it, with the
// time it arrived, so tests and the demo can see exactly what a take became on the line (and how
// a byte-by-byte protocol was paced); and, set to one of the router protocols the device server
// speaks (or to tell them apart by themselves), it reads each message as a router does:
//
// - the ProBel general switcher protocol (DLE STX ... DLE ETX with DLE doubling, a byte count
//   and a two's complement checksum) answers every well-formed message with DLE ACK (10 06) and
//   a damaged one with DLE NAK (10 15); a crosspoint connect is followed by the crosspoint
//   connected report, an interrogate by the tally, both with the matrix, level, destination and
//   source;
// - the older ProBel protocol (FF, command, data, seven-bit checksum) answers a connect with its
//   connected report and an interrogate with its tally, and ignores a damaged message, having no
//   NAK;
// - every other protocol of the list is read into its take (levels, source, destination or their
//   labels) and answers nothing.
//
// The router keeps a crosspoint table per matrix and level, so an interrogate answers the source
// last switched. Numbers are kept and shown as the station numbers them (1 = the first input),
// whatever the protocol puts on the wire.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "tools/pty_line.h"

namespace qvx {

// The protocols a simulated router speaks, numbered as the device server's list of router
// protocols (the Protocol of its COM port and network device settings), so that a simulator and
// the port that drives it are set alike.
enum class RouterWire : int {
    ListenOnly = -1,   // records what arrives; reads and answers nothing
    Auto = 0,          // tells the protocol from each message's first bytes
    Tarsel = 1,
    Image = 2,
    Utah = 3,
    ProBelMatrix1 = 4,
    Sony = 5,
    Zvk = 6,
    Gvg7000 = 7,
    Bts = 8,
    Pesa4 = 9,
    Pesa6 = 10,
    EsBus = 11,
    NVision = 12,
    ProBelMatrix0 = 13,
    VideoQuip = 14,
    Evertz = 15,
    ProBel02 = 16,
    GvgNative = 17,
    UtahZeroBased = 18,
    UtahAvs1 = 19,
    Evertz16 = 20,
    RossNk = 21,
};

// The protocol's name in the device server's list ("auto" and "listen only" for the others).
std::string_view RouterWireName(RouterWire protocol);
// "auto", "listen" or a position 1..21; nothing for anything else.
std::optional<RouterWire> ParseRouterWire(std::string_view text);
// Bytes as hexadecimal pairs separated by blanks ("10 06").
std::string RouterSimHex(std::string_view bytes);

// One message as the router read it.
struct RouterSimMessage {
    enum class Kind {
        Take,            // a crosspoint switch
        Interrogate,     // which source feeds a destination
        ControllerAck,   // the controller's DLE ACK of a message of the router's
        ControllerNak,   // the controller's DLE NAK
        Other,           // a whole, well-checked message the router does not act on
        BadChecksum,     // a whole message whose checksum or byte count is wrong
        NotUnderstood,   // bytes that make no message of the protocol
    };
    Kind kind = Kind::NotUnderstood;
    RouterWire protocol = RouterWire::ListenOnly;   // the protocol it was read in
    std::string bytes;                               // as it arrived
    int matrix = 0;                                  // the ProBel protocols' matrix
    std::vector<int> levels;                         // levels switched, 1-based; empty: not carried
    std::optional<int> source;                       // station numbering; nothing: not carried
    std::optional<int> destination;
    std::string source_label;                        // the label-addressed protocols' names
    std::string destination_label;

    // One line for a person: "ProBel (Matrix 1) take: matrix 1, level 1, source 5, destination 12".
    std::string Describe() const;
};

// Cuts a byte stream into the messages of one protocol (or of any, in Auto), across reads: a
// message split over two reads is read whole, bytes that start no message are reported as not
// understood, and nothing waits for ever (a message longer than kMaxMessage is given up).
class RouterWireDecoder {
public:
    explicit RouterWireDecoder(RouterWire protocol = RouterWire::Auto) : protocol_(protocol) {}
    std::vector<RouterSimMessage> Feed(std::string_view bytes);
    // Bytes of a message not yet whole, given up as not understood (the end of a datagram).
    std::vector<RouterSimMessage> Flush();
    const std::string& Pending() const { return pending_; }
    RouterWire protocol() const { return protocol_; }

    static constexpr size_t kMaxMessage = 256;

private:
    RouterWire protocol_;
    std::string pending_;
};

// The router's side of the conversation, whatever carries it (a serial line, a TCP connection,
// UDP datagrams): reads what arrives, switches its crosspoints and builds the answers.
class RouterSimCore {
public:
    explicit RouterSimCore(RouterWire protocol = RouterWire::ListenOnly) : decoder_(protocol) {}

    RouterWire protocol() const { return decoder_.protocol(); }
    // A new protocol starts with nothing pending; the crosspoints stay.
    void SetProtocol(RouterWire protocol) { decoder_ = RouterWireDecoder(protocol); }

    // Bytes that arrived; returns the bytes to answer with ("" for none). `whole`: the bytes
    // end where they are (one datagram), so a message left unfinished is not waited for.
    std::string Take(std::string_view bytes, bool whole = false);

    const std::vector<RouterSimMessage>& Messages() const { return messages_; }
    // Every message read, with the answer it got.
    std::function<void(const RouterSimMessage& message, const std::string& answer)> OnMessage;

    // The source a destination has on a level of a matrix (station numbering); nothing while it
    // was never switched.
    std::optional<int> Source(int destination, int level = 1, int matrix = 0) const;
    void Clear() { messages_.clear(); }

    // The answers, built as the router builds them (public for tests).
    static std::string ProBelFrame(std::string_view data);   // adds count, checksum, DLE framing
    static std::string ProBel02Message(int command, std::string_view data);   // FF, data, checksum

private:
    std::string Answer(const RouterSimMessage& m);

    RouterWireDecoder decoder_;
    std::vector<RouterSimMessage> messages_;
    std::map<std::tuple<int, int, int>, int> crosspoints_;   // (matrix, level, destination) -> source
};

class RouterSim {
public:
    explicit RouterSim(platform::EventLoop& loop, RouterWire protocol = RouterWire::ListenOnly);
    ~RouterSim();

    bool Ok() const { return line_.Ok(); }
    const std::string& DevicePath() const { return line_.DevicePath(); }
    PtyLine& line() { return line_; }

    struct Arrival {
        int64_t at_ms = 0;   // the loop's clock when the bytes were read
        std::string bytes;
    };
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    // Every byte received so far, in order.
    std::string Received() const;
    void Clear() {
        arrivals_.clear();
        core_.Clear();
        writes_.ClearSent();
    }

    // The protocol the router speaks (ListenOnly: it only records).
    void SetProtocol(RouterWire protocol) { core_.SetProtocol(protocol); }
    RouterWire protocol() const { return core_.protocol(); }
    const std::vector<RouterSimMessage>& Messages() const { return core_.Messages(); }
    std::optional<int> Source(int destination, int level = 1, int matrix = 0) const {
        return core_.Source(destination, level, matrix);
    }
    // Every message read, with the answer it got (the demo program prints them).
    std::function<void(const RouterSimMessage& message, const std::string& answer)>& OnMessage() {
        return core_.OnMessage;
    }
    // Every answer put on the line, in order.
    const std::vector<std::string>& SentAnswers() const { return writes_.Sent(); }

    // Answers leave this long after the message came (0: at once).
    void SetAnswerDelayMs(int ms) { writes_.SetDelayMs(ms); }
    // Reads what arrives but answers nothing (a router whose answers are lost).
    void SetSilent(bool on) { silent_ = on; }
    // Puts any bytes on the line.
    void SendRaw(std::string_view bytes) { line_.Write(bytes); }
    // Fixed bytes sent back after every arrival ("" = none), besides the protocol's answers.
    void SetAnswer(std::string bytes) { answer_ = std::move(bytes); }

private:
    platform::EventLoop& loop_;
    PtyLine line_;
    DelayedWrites writes_;
    RouterSimCore core_;
    std::vector<Arrival> arrivals_;
    std::string answer_;
    bool silent_ = false;
};

}  // namespace qvx
