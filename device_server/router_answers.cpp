/*
 * Turns the bytes of one read from a router into text for the log, then limits how many such texts
 * are logged. ReadRouterAnswer picks a reader by protocol; the two ProBel readers split the bytes
 * into messages and leftover runs, which Items joins with "; " in arrival order. Each read is
 * parsed on its own, so a message split over two reads is not put together again. RouterAnswerLog
 * wraps that text in log lines and keeps the running totals and the current minute's allowance
 * between reads.
 */
#include "device_server/router_answers.h"

#include <cstdio>

#include "device_server/router_protocols.h"

namespace brindle {

namespace {

constexpr uint8_t kDle = 0x10, kStx = 0x02, kEtx = 0x03, kAck = 0x06, kNak = 0x15;
constexpr size_t kShownBytes = 32;   // of one run of bytes
constexpr size_t kShownItems = 16;   // of one read

// Plain char may be signed, so a byte such as FF has to pass through here before it is compared,
// summed or printed.
uint8_t U(char c) { return static_cast<uint8_t>(c); }

int Sum(std::string_view s) {
    int sum = 0;
    for (char c : s) sum += U(c);
    return sum;
}

std::string Hex(std::string_view bytes) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(U(bytes[i])));
        if (!s.empty()) s += ' ';
        s += buf;
    }
    if (bytes.size() > kShownBytes) s += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return s;
}

// Text a router answers in (prompts, "OK"), quoted with its control characters written out;
// anything else as bytes.
std::string Shown(std::string_view bytes) {
    // The whole run is checked, even past the shown limit: one control or non-ASCII byte anywhere
    // turns all of it into hex.
    for (char c : bytes)
        if ((U(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') || U(c) > 0x7e) return Hex(bytes);
    std::string s = "\"";
    for (size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
        const char c = bytes[i];
        if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c == '\t') s += "\\t";
        else s += c;
    }
    s += "\"";
    if (bytes.size() > kShownBytes) s += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return s;
}

// The crosspoint of a ProBel report: multiplier, destination and source modulo 128; the numbers
// count from 0 on the wire and from 1 for the station.
std::string Crosspoint(uint8_t multiplier, uint8_t destination, uint8_t source) {
    // With multiplier 12 hex, destination 05 and source 0A: 1 * 128 + 5 + 1 = destination 134, and
    // 2 * 128 + 10 + 1 = source 267.
    const int d = ((multiplier >> 4) & 7) * 128 + (destination & 0x7f) + 1;
    const int s = (multiplier & 7) * 128 + (source & 0x7f) + 1;
    return "destination " + std::to_string(d) + " source " + std::to_string(s);
}

std::string ReportName(uint8_t command) { return command == 0x03 ? "tally" : "connected"; }

// Collects the items of one read. Stray bytes gather into one run, which Add writes out first to
// keep the arrival order; Finish must come last, or a trailing run is lost.
class Items {
public:
    explicit Items(RouterAnswer& a) : a_(a) {}
    void Add(std::string item) {
        Flush();
        Push(std::move(item));
    }
    void Stray(char c) { stray_ += c; }
    void Flush() {
        if (stray_.empty()) return;
        Push(Shown(stray_));
        stray_.clear();
    }
    void Finish() {
        Flush();
        if (count_ > kShownItems) a_.text += "; and " + std::to_string(count_ - kShownItems) + " more";
    }

private:
    void Push(std::string item) {
        // Items past the limit are still counted, so 18 items show 16 and then "; and 2 more".
        if (++count_ > kShownItems) return;
        a_.text += (a_.text.empty() ? "" : "; ") + item;
    }
    RouterAnswer& a_;
    std::string stray_;
    size_t count_ = 0;
};

// DLE ACK, DLE NAK and DLE-framed messages (count and two's complement checksum inside).
void ReadProBel(std::string_view b, RouterAnswer& a) {
    Items items(a);
    size_t i = 0;
    while (i < b.size()) {
        if (U(b[i]) != kDle || i + 1 >= b.size()) {
            items.Stray(b[i++]);
            continue;
        }
        const uint8_t next = U(b[i + 1]);
        if (next == kAck || next == kNak) {
            items.Add(next == kAck ? "ACK" : "NAK");
            // Counted apart from the text, so a refusal beyond the shown items still marks the
            // line as a notice.
            ++(next == kAck ? a.acknowledgements : a.refusals);
            i += 2;
            continue;
        }
        if (next != kStx) {
            items.Stray(b[i++]);
            continue;
        }
        // A frame: up to the DLE ETX whose DLE is not doubled.
        std::string data;
        size_t j = i + 2;
        bool closed = false;
        while (j + 1 < b.size()) {
            if (U(b[j]) != kDle) {
                data += b[j++];
            } else if (U(b[j + 1]) == kDle) {
                // A doubled DLE stands for one data byte 10; the count and checksum below are
                // tested on the undoubled data.
                data += b[j];
                j += 2;
            } else {
                closed = U(b[j + 1]) == kEtx;
                break;
            }
        }
        if (!closed) {   // broken off or cut short: shown as the bytes it is
            // Stopped by a DLE with another byte after it, the scan resumes at that DLE, which may
            // begin the next message. Otherwise the input ran out and the rest is all stray.
            const size_t end = j + 1 < b.size() ? j : b.size();
            for (size_t k = i; k < end; ++k) items.Stray(b[k]);
            i = end;
            continue;
        }
        const std::string_view frame = b.substr(i, j + 2 - i);
        i = j + 2;
        const size_t count = data.size() >= 2 ? data.size() - 2 : 0;
        // The size test comes first, so data[count] is never read from empty data. Data 04 00 00
        // 0B 04 05 E8 passes: the count byte 05 matches the five bytes before it and the sum is
        // 256. It reads as connected, matrix 0, level 1, destination 12, source 5.
        if (data.size() < 3 || static_cast<size_t>(U(data[count])) != count || Sum(data) % 256 != 0) {
            items.Add("damaged message " + Hex(frame));
            continue;
        }
        const uint8_t command = U(data[0]);
        if ((command == 0x03 || command == 0x04) && count == 5) {
            const uint8_t ml = U(data[1]);
            items.Add(ReportName(command) + " matrix " + std::to_string(ml >> 4) + " level " + std::to_string((ml & 0x0f) + 1) +
                      " " + Crosspoint(U(data[2]), U(data[3]), U(data[4])));
            ++a.reports;
        } else {
            items.Add("message " + Hex(frame));
        }
    }
    items.Finish();
}

// FF, command, data, a checksum that brings the bytes after the FF to a multiple of 128.
void ReadProBel02(std::string_view b, RouterAnswer& a) {
    Items items(a);
    size_t i = 0;
    while (i < b.size()) {
        const uint8_t command = i + 1 < b.size() ? U(b[i + 1]) : 0;
        if (U(b[i]) != 0xff || i + 6 > b.size() || (command != 0x03 && command != 0x04)) {
            items.Stray(b[i++]);
            continue;
        }
        const std::string_view m = b.substr(i, 6);
        bool seven_bit = true;
        for (size_t k = 1; k < m.size(); ++k) seven_bit = seven_bit && U(m[k]) < 0x80;
        // A byte of 80 or more cannot belong to a message, so only the FF is given up and the
        // search goes on at the next byte.
        if (!seven_bit) {
            items.Stray(b[i++]);
            continue;
        }
        i += 6;
        // FF 04 00 0B 04 6D passes: 4 + 0 + 11 + 4 + 109 = 128. A failed sum uses up all six
        // bytes.
        if (Sum(m.substr(1)) % 128 != 0) {
            items.Add("damaged message " + Hex(m));
            continue;
        }
        items.Add(ReportName(command) + " " + Crosspoint(U(m[2]), U(m[3]), U(m[4])));
        ++a.reports;
    }
    items.Finish();
}

}  // namespace

RouterAnswer ReadRouterAnswer(int protocol, std::string_view bytes) {
    RouterAnswer a;
    if (bytes.empty()) return a;
    switch (protocol) {
        case kProtocolProBelMatrix1:
        case kProtocolProBelMatrix0: ReadProBel(bytes, a); break;
        case kProtocolProBel02: ReadProBel02(bytes, a); break;
        // Other protocols are only shown; their acknowledgement and refusal counts stay zero.
        default: a.text = Shown(bytes); break;
    }
    return a;
}

std::vector<RouterAnswerLog::Line> RouterAnswerLog::Read(const std::string& who, int protocol, std::string_view bytes,
                                                         bool late, int64_t now_ms) {
    std::vector<Line> lines;
    // The waiting bytes have now been read, so Settled must see a fresh count twice before it
    // reports true again.
    last_waiting_ = 0;
    if (bytes.empty()) return lines;
    const RouterAnswer a = ReadRouterAnswer(protocol, bytes);
    ++answers_;
    refusals_ += static_cast<uint64_t>(a.refusals);
    // The minute starts at an answer, not on the clock's minute, and a clock set back also starts
    // a new one. The line for held answers comes first and does not use up the new allowance.
    if (!window_open_ || now_ms - window_start_ms_ >= kMinuteMs || now_ms < window_start_ms_) {
        if (held_answers_ > 0)
            lines.push_back({who + ": " + std::to_string(held_answers_) + (held_answers_ == 1 ? " more answer (" : " more answers (") +
                             std::to_string(held_bytes_) + " bytes) not logged."});
        window_open_ = true;
        window_start_ms_ = now_ms;
        lines_ = 0;
        held_answers_ = 0;
        held_bytes_ = 0;
    }
    if (lines_ >= kLinesPerMinute) {
        ++held_answers_;
        held_bytes_ += bytes.size();
        return lines;
    }
    ++lines_;
    Line line{who + (late ? " answered late: " : " answered: ") + a.text, a.refusals > 0};
    if (lines_ == kLinesPerMinute) line.text += " (more answers this minute are counted, not logged)";
    lines.push_back(std::move(line));
    return lines;
}

bool RouterAnswerLog::Settled(int waiting) {
    // Looks that find 3, 7 and 7 bytes give false, false, true; zero is never settled and clears
    // the memory.
    const bool settled = waiting > 0 && waiting == last_waiting_;
    last_waiting_ = waiting;
    return settled;
}

}  // namespace brindle
