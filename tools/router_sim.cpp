/*
 * Simulates the router end of a control line: it takes raw bytes in any of several router
 * protocols, turns them into messages, and records which source feeds which destination.
 * RouterWireDecoder gathers bytes until a cutter can mark off a message or junk at the front, then
 * a reader for that protocol checks and interprets it. RouterSimCore applies each take to its
 * crosspoint table before composing the reply, so a report shows the new state; the ProBel
 * protocols are the ones that get replies. RouterSim joins this to a serial line and keeps what
 * arrived.
 */
#include "tools/router_sim.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace qvx {

namespace {

using W = RouterWire;
using Kind = RouterSimMessage::Kind;

constexpr uint8_t kDle = 0x10, kStx = 0x02, kEtx = 0x03, kAck = 0x06, kNak = 0x15;
constexpr uint8_t kSoh = 0x01, kEot = 0x04, kSyn = 0x16, kCr = 0x0d, kLf = 0x0a;

// Goes through uint8_t because char may be signed: 0xff would otherwise be -1 and upset both the
// sums and the comparisons with protocol bytes.
uint8_t U(char c) { return static_cast<uint8_t>(c); }
char B(int v) { return static_cast<char>(static_cast<uint8_t>(v & 0xff)); }

int Sum(std::string_view s) {
    int sum = 0;
    for (char c : s) sum += U(c);
    return sum;
}

bool IsProBel(W p) { return p == W::ProBelMatrix0 || p == W::ProBelMatrix1; }

// The number a run of decimal digits makes; nothing when it is empty or holds anything else.
std::optional<int> Decimal(std::string_view s) {
    // Six digits at most keep the result well inside an int, here and in Hexadecimal. Leading
    // zeros are accepted, so "004" gives 4.
    if (s.empty() || s.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<int> Hexadecimal(std::string_view s) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// Strips spaces only, at both ends; text made entirely of spaces becomes empty.
std::string Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// --- Where messages begin and end ---------------------------------------------------------------

struct Cut {
    // NeedMore leaves the bytes waiting for the next Feed, Whole hands length bytes to a reader,
    // and Junk drops length bytes into the run that is reported as not understood.
    enum What { NeedMore, Whole, Junk } what = NeedMore;
    size_t length = 0;
};
Cut NeedMore() { return {Cut::NeedMore, 0}; }
Cut Whole(size_t n) { return {Cut::Whole, n}; }
// At least one byte goes, because Feed loops until its input is used up and a junk cut of 0 would
// keep it at the same place for ever.
Cut Junk(size_t n) { return {Cut::Junk, std::max<size_t>(n, 1)}; }

// The byte a message of the protocol begins with.
bool CanStart(W p, uint8_t b) {
    switch (p) {
        case W::Tarsel: return b == '@';
        case W::Image: return b == kSyn;
        case W::Utah:
        case W::UtahZeroBased:
        case W::UtahAvs1:
        case W::Gvg7000:
        case W::GvgNative: return b == kSoh;
        case W::ProBelMatrix1:
        case W::ProBelMatrix0: return b == kDle;
        case W::Sony:
        case W::EsBus: return b == kStx;
        case W::Bts: return b == 'Z';
        case W::Pesa4:
        case W::Pesa6: return b == 'H';
        case W::NVision:
        case W::ProBel02: return b == 0xff;
        case W::VideoQuip: return b == 0xa1;
        case W::Evertz:
        case W::Evertz16: return b == '.';
        // The union of the start bytes above. A protocol added to Classify needs its start byte
        // here too, or junk skipping in Auto would run past its messages.
        case W::Auto:
            return b == kDle || b == 0xff || b == kStx || b == 0xa1 || b == kSoh || b == 'Z' || b == 'H' ||
                   b == '@' || b == '.' || b == kSyn;
        default: return false;
    }
}

// Bytes up to where a message of the protocol could begin again.
Cut JunkUpToStart(W p, std::string_view b) {
    // Starts at 1 because the caller has already rejected the byte at 0, even when that byte is a
    // valid start byte.
    size_t i = 1;
    while (i < b.size() && !CanStart(p, U(b[i]))) ++i;
    return Junk(i);
}

// A message from its start byte to a closing byte, at most `max` bytes long.
Cut Terminated(std::string_view b, uint8_t terminator, size_t max) {
    for (size_t i = 1; i < b.size() && i < max; ++i)
        if (U(b[i]) == terminator) return Whole(i + 1);
    // Once max bytes hold no terminator, only the start byte is given up. The rest is scanned
    // again, so a real message that began inside the overlong run can still be found.
    return b.size() >= max ? Junk(1) : NeedMore();
}

Cut Fixed(std::string_view b, size_t length) { return b.size() >= length ? Whole(length) : NeedMore(); }

// DLE ACK, DLE NAK, or DLE STX ... DLE ETX with every DLE inside doubled.
Cut CutProBel(std::string_view b) {
    if (b.size() < 2) return NeedMore();
    const uint8_t second = U(b[1]);
    if (second == kAck || second == kNak) return Whole(2);
    if (second != kStx) return Junk(1);
    // Walks the frame in steps that keep DLE pairs together. A doubled DLE is skipped as a unit,
    // so 10 10 03 inside the data is a data byte 10 followed by 03 and not the end of the frame.
    size_t i = 2;
    while (i < b.size()) {
        if (U(b[i]) != kDle) {
            ++i;
            continue;
        }
        // A DLE as the last byte so far may be the first half of a pair or of the closing DLE ETX,
        // so nothing is decided until the next byte arrives.
        if (i + 1 >= b.size()) break;
        const uint8_t next = U(b[i + 1]);
        if (next == kDle) i += 2;
        else if (next == kEtx) return Whole(i + 2);
        else return Junk(i);   // a frame broken off (a new DLE STX, or a lone DLE): what came so far
    }
    // Stops an unclosed frame from growing without limit. Dropping just DLE STX lets the bytes
    // after it be searched for a new start.
    return b.size() > RouterWireDecoder::kMaxMessage ? Junk(2) : NeedMore();
}

// FF, a command, its data and the checksum, every byte after the FF below 80 hexadecimal.
Cut CutProBel02(std::string_view b) {
    if (b.size() < 2) return NeedMore();
    const uint8_t command = U(b[1]);
    // The length follows from the command alone: FF, command, multiplier, destination and checksum
    // make 5 bytes, and commands 02 to 04 add a source byte for 6. The replies built by
    // ProBel02Message with 03 and 04 have that same length of 6.
    const size_t length = command == 0x01 ? 5 : (command >= 0x02 && command <= 0x04) ? 6 : 0;
    if (length == 0) return Junk(1);
    // A byte of 80 or more cannot belong to this message and may be the FF of the next one, so the
    // cut ends just before it. The check runs on a partial message too, without waiting for the
    // full length.
    for (size_t i = 1; i < b.size() && i < length; ++i)
        if (U(b[i]) >= 0x80) return Junk(i);
    return Fixed(b, length);
}

// STX, a count, that many bytes and a checksum (Sony, ES Bus).
Cut CutCounted(std::string_view b) {
    if (b.size() < 2) return NeedMore();
    const size_t count = U(b[1]);
    if (count == 0 || count > 32) return Junk(1);
    // The 3 extra bytes are STX, the count itself and the checksum: a count of 6 makes a message
    // of 9 bytes, the size ReadCounted expects of a Sony take.
    return Fixed(b, count + 3);
}

Cut CutIn(W p, std::string_view b) {
    // Reads b[0], so b must not be empty; the loop in Feed guarantees that. Past this test each
    // cutter can rely on the start byte and begins its checks at the second.
    if (!CanStart(p, U(b[0]))) return JunkUpToStart(p, b);
    switch (p) {
        case W::Tarsel: return Terminated(b, kCr, 64);
        case W::Image: return Terminated(b, kCr, 80);
        case W::Utah:
        case W::UtahZeroBased: return Terminated(b, kCr, 12);
        case W::UtahAvs1: return Fixed(b, 10);
        case W::Gvg7000:
        case W::GvgNative: return Terminated(b, kEot, 64);
        case W::ProBelMatrix1:
        case W::ProBelMatrix0: return CutProBel(b);
        case W::Sony:
        case W::EsBus: return CutCounted(b);
        case W::Bts: return Terminated(b, kCr, 12);
        case W::Pesa4:
        case W::Pesa6: return Terminated(b, kLf, 32);
        // The second byte is checked as soon as it is there, so a stray FF costs one byte instead
        // of swallowing twelve.
        case W::NVision: return b.size() >= 2 && U(b[1]) != 0xfe ? Junk(1) : Fixed(b, 12);
        case W::ProBel02: return CutProBel02(b);
        case W::VideoQuip: return Fixed(b, 3);
        case W::Evertz:
        case W::Evertz16: return Terminated(b, kCr, 48);
        default: return Junk(b.size());
    }
}

// In Auto: the protocol a message is in, from its first bytes (nothing yet: need more bytes).
struct Classified {
    std::optional<W> protocol;
    bool junk = false;
};
// Asks for no more bytes than it needs to decide, and returns an empty result while the answer is
// open. Where variants share their first bytes one is named for all: ReadPesa and ReadEvertz
// settle theirs from the full message and Feed settles ProBel by matrix, while UtahZeroBased is
// used only when the decoder is set to it.
Classified Classify(std::string_view b) {
    const auto at = [&](size_t i) { return U(b[i]); };
    const auto in_level_range = [](uint8_t v) { return v >= 0x40 && v <= 0x4f; };
    switch (at(0)) {
        case kDle: return {W::ProBelMatrix0};
        case 0xff:
            if (b.size() < 2) return {};
            if (at(1) == 0xfe) return {W::NVision};
            if (at(1) < 0x80) return {W::ProBel02};
            return {std::nullopt, true};
        case kStx:
            if (b.size() < 2) return {};
            if (at(1) == 0x06) return {W::Sony};
            if (at(1) == 0x07) return {W::EsBus};
            return {std::nullopt, true};
        case 0xa1: return {W::VideoQuip};
        case kSoh:
            // Utah, Utah AVS-1 and GVG all begin with 01: the next bytes tell them apart.
            if (b.size() < 2) return {};
            // 'G' is 47 hexadecimal and so lies in the level range itself; this test must come
            // before the range test for AVS-1 to be reached at all.
            if (at(1) == 'G') return {W::UtahAvs1};
            if (!in_level_range(at(1))) return {std::nullopt, true};
            if (b.size() < 3) return {};
            if (in_level_range(at(2))) return {W::Utah};
            // 'N' is 4E and passes as a level byte, but '0' is 30 and does not. The third byte
            // therefore separates "N0T" from a Utah message, whose second level byte is in the
            // range.
            if (at(1) != 'N' || at(2) != '0') return {std::nullopt, true};
            if (b.size() < 5) return {};
            if (at(3) == 'T' && at(4) == 'D') return {W::Gvg7000};
            if (at(3) == 'T' && at(4) == 'I') return {W::GvgNative};
            return {std::nullopt, true};
        case 'Z': return {W::Bts};
        case 'H': return {W::Pesa4};
        case '@': return {W::Tarsel};
        case '.': return {W::Evertz};
        case kSyn: return {W::Image};
        default: return {std::nullopt, true};
    }
}

// --- What a whole message says ------------------------------------------------------------------

RouterSimMessage Message(W p, std::string_view bytes, Kind kind = Kind::NotUnderstood) {
    RouterSimMessage m;
    m.protocol = p;
    m.bytes = std::string(bytes);
    m.kind = kind;
    return m;
}

// A number of a protocol that counts from 0, in the station's numbering.
int FromZero(int wire) { return wire + 1; }

RouterSimMessage ReadProBel(W p, std::string_view b) {
    if (U(b[1]) == kAck) return Message(p, b, Kind::ControllerAck);
    if (U(b[1]) == kNak) return Message(p, b, Kind::ControllerNak);
    std::string data;
    // Runs over what lies between DLE STX and DLE ETX and keeps one DLE of each pair. Count and
    // checksum refer to these undoubled bytes, so they can be checked only afterwards.
    for (size_t i = 2; i + 2 < b.size(); ++i) {
        data += b[i];
        if (U(b[i]) == kDle) ++i;   // the doubled DLE
    }
    // Command and data, the count of those bytes, then the checksum that brings the sum to 0.
    if (data.size() < 3 || static_cast<size_t>(U(data[data.size() - 2])) != data.size() - 2 || Sum(data) % 256 != 0)
        return Message(p, b, Kind::BadChecksum);
    RouterSimMessage m = Message(p, b, Kind::Other);
    const auto d = [&](size_t i) { return static_cast<int>(U(data[i])); };
    const size_t count = data.size() - 2;
    const int command = d(0);
    if ((command == 0x01 && count == 4) || (command == 0x02 && count == 5)) {
        m.kind = command == 0x02 ? Kind::Take : Kind::Interrogate;
        m.matrix = d(1) >> 4;
        m.levels = {(d(1) & 0x0f) + 1};
        // The multiplier byte carries the part above 128: destination in bits 4 to 6, source in
        // bits 0 to 2. Destination 300 travels as 299 = 2 * 128 + 43, so the multiplier is 20
        // hexadecimal and the destination byte 43. The crosspoint lambda in Answer packs the same
        // layout.
        m.destination = FromZero(((d(2) >> 4) & 7) * 128 + d(3));
        if (command == 0x02) m.source = FromZero((d(2) & 7) * 128 + d(4));
    }
    return m;
}

RouterSimMessage ReadProBel02(std::string_view b) {
    // The sum leaves out the FF and is taken modulo 128, which keeps the checksum itself below 80
    // hexadecimal.
    if (Sum(b.substr(1)) % 128 != 0) return Message(W::ProBel02, b, Kind::BadChecksum);
    RouterSimMessage m = Message(W::ProBel02, b, Kind::Other);
    const auto d = [&](size_t i) { return static_cast<int>(U(b[i])); };
    if (d(1) == 0x01 || d(1) == 0x02) {
        m.kind = d(1) == 0x02 ? Kind::Take : Kind::Interrogate;
        m.destination = FromZero(((d(2) >> 4) & 7) * 128 + d(3));
        if (d(1) == 0x02) m.source = FromZero((d(2) & 7) * 128 + d(4));
    }
    return m;
}

// STX, count, data, checksum: the count and data bytes and the checksum add up to 0.
RouterSimMessage ReadCounted(W p, std::string_view b) {
    if (Sum(b.substr(1)) % 256 != 0) return Message(p, b, Kind::BadChecksum);
    RouterSimMessage m = Message(p, b, Kind::Other);
    const auto d = [&](size_t i) { return static_cast<int>(U(b[i])); };
    // The fixed bytes must all match, and the size test comes first so that the indexes are in
    // range. Numbers are used as sent: 02 06 31 01 01 22 0A 05 96 takes source 10 to destination
    // 5, the bytes after STX adding up to 256.
    if (p == W::Sony && b.size() == 9 && d(2) == 0x31 && d(3) == 0x01 && d(4) == 0x01 && d(5) == 0x22) {
        m.kind = Kind::Take;
        m.source = d(6);
        m.destination = d(7);
    } else if (p == W::EsBus && b.size() == 10 && d(2) == 0x42) {
        m.kind = Kind::Take;
        m.levels = {d(4)};
        m.source = d(6);
        m.destination = d(8);
    }
    return m;
}

RouterSimMessage ReadNVision(std::string_view b) {
    if (Sum(b.substr(1, 10)) % 256 != U(b[11])) return Message(W::NVision, b, Kind::BadChecksum);
    RouterSimMessage m = Message(W::NVision, b, Kind::Other);
    // The length 7 has to be given because the pattern holds zero bytes; built from the bare
    // literal, the view would end at the first of them.
    if (b.substr(0, 7) == std::string_view("\xff\xfe\x00\xf0\x00\x05\x20", 7)) {
        m.kind = Kind::Take;
        // Both numbers are two bytes with the high byte first and no shift: 01 2C is 300.
        m.source = U(b[7]) * 256 + U(b[8]);
        m.destination = U(b[9]) * 256 + U(b[10]);
    }
    return m;
}

RouterSimMessage ReadVideoQuip(std::string_view b) {
    // The source byte is sent twice and the copy serves as the checksum. The message names no
    // destination, so the take is reported but Answer records no crosspoint for it.
    if (b[1] != b[2]) return Message(W::VideoQuip, b, Kind::BadChecksum);
    RouterSimMessage m = Message(W::VideoQuip, b, Kind::Take);
    m.source = U(b[1]);
    return m;
}

// 01, level bytes A and B, source and destination as three digits each, CR.
RouterSimMessage ReadUtah(W p, std::string_view b) {
    RouterSimMessage m = Message(p, b);
    if (b.size() != 10) return m;
    const uint8_t a = U(b[1]), c = U(b[2]);
    const auto s = Decimal(b.substr(3, 3)), d = Decimal(b.substr(6, 3));
    if ((a & 0xf0) != 0x40 || (c & 0xf0) != 0x40 || !s || !d) return m;
    m.kind = Kind::Take;
    // The low four bits of the first level byte stand for levels 1 to 4, those of the second for 5
    // to 8. Bytes 43 and 41 give levels 1, 2 and 5.
    for (int level = 1; level <= 8; ++level)
        if (((level <= 4 ? a : c) >> ((level - 1) % 4)) & 1) m.levels.push_back(level);
    // The digits "004" mean 5 here, but 4 under UtahZeroBased, where they are taken as they stand.
    const int shift = p == W::UtahZeroBased ? 0 : 1;
    m.source = *s + shift;
    m.destination = *d + shift;
    return m;
}

RouterSimMessage ReadUtahAvs(std::string_view b) {
    int x = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i) x ^= U(b[i]);
    // The XOR covers the nine bytes before the checksum, and setting bit 20 hexadecimal keeps the
    // result from falling below 20. For 01 "G@004009" the XOR is 0B and the checksum 2B; the take
    // is source 5 to destination 10.
    if ((x | 0x20) != U(b[9])) return Message(W::UtahAvs1, b, Kind::BadChecksum);
    RouterSimMessage m = Message(W::UtahAvs1, b);
    const auto s = Decimal(b.substr(3, 3)), d = Decimal(b.substr(6, 3));
    if (b.substr(1, 2) != "G@" || !s || !d) return m;
    m.kind = Kind::Take;
    m.source = *s + 1;
    m.destination = *d + 1;
    return m;
}

RouterSimMessage ReadBts(std::string_view b) {
    RouterSimMessage m = Message(W::Bts, b);
    if (b.size() != 9 || b.substr(0, 2) != "ZS") return m;
    // The destination comes first here, unlike in the Utah messages: "ZS004009" and CR switches
    // source 10 to destination 5.
    const auto d = Decimal(b.substr(2, 3)), s = Decimal(b.substr(5, 3));
    if (!s || !d) return m;
    m.kind = Kind::Take;
    m.source = *s + 1;
    m.destination = *d + 1;
    return m;
}

// A PESA field: three digits, or "A" and two digits for 1000 and up.
std::optional<int> PesaField(std::string_view f) {
    if (f.size() == 3 && f[0] == 'A') {
        const auto v = Decimal(f.substr(1));
        return v ? std::optional<int>(1000 + *v) : std::nullopt;
    }
    return Decimal(f);
}

RouterSimMessage ReadPesa(std::string_view b) {
    // "H", the destination, 4 or 6 level fields, two checksum characters, CR LF.
    const size_t fields = b.size() >= 9 ? (b.size() - 1 - 2 - 2) / 3 : 0;
    const W p = fields == 7 ? W::Pesa6 : W::Pesa4;
    RouterSimMessage m = Message(p, b);
    if ((fields != 5 && fields != 7) || b.size() != 1 + 3 * fields + 4 || b.substr(b.size() - 2) != "\r\n") return m;
    const std::string_view body = b.substr(0, 1 + 3 * fields);
    const int sum = Sum(body) % 256;
    // Each checksum character is 30 hexadecimal plus half a byte, so 10 to 15 come out as ':' to
    // '?' and not as letters; Hexadecimal would not read them. "H001005000000000" sums to 1E
    // modulo 256 and is followed by "1>".
    if (U(b[body.size()]) != 0x30 + sum / 16 || U(b[body.size() + 1]) != 0x30 + sum % 16)
        return Message(p, b, Kind::BadChecksum);
    const auto d = PesaField(body.substr(1, 3));
    if (!d) return m;
    for (size_t f = 1; f < fields; ++f) {
        const std::string_view field = body.substr(1 + 3 * f, 3);
        // "000" means the level is left alone, so it adds no level. When every field is "000" the
        // message is still a take but has no source, and Answer switches nothing.
        if (field == "000") continue;
        const auto s = PesaField(field);
        if (!s) return m;
        m.levels.push_back(static_cast<int>(f));
        m.source = *s;
    }
    m.kind = Kind::Take;
    m.destination = *d;
    return m;
}

RouterSimMessage ReadTarsel(std::string_view b) {
    RouterSimMessage m = Message(W::Tarsel, b);
    if (b.substr(0, 4) != "@ X:") return m;
    const size_t slash = b.find('/'), comma = b.find(',');
    if (slash == std::string_view::npos || comma == std::string_view::npos || comma < slash) return m;
    for (size_t i = 4; i < slash; ++i) {
        if (b[i] < '0' || b[i] > '7') return m;
        m.levels.push_back(b[i] - '0' + 1);
    }
    const auto d = Hexadecimal(b.substr(slash + 1, comma - slash - 1));
    // The 2 taken off covers the comma and the closing CR. "@ X:01/4,9" and CR is source 10 to
    // destination 5 on levels 1 and 2.
    const auto s = Hexadecimal(b.substr(comma + 1, b.size() - comma - 2));
    if (!s || !d) return m;
    // Numbers less one, in hexadecimal; a take of 0 goes as FFFF.
    m.kind = Kind::Take;
    // The modulo turns FFFF back into 0, where a plain addition would give 65536.
    m.source = (*s + 1) % 0x10000;
    m.destination = (*d + 1) % 0x10000;
    return m;
}

RouterSimMessage ReadEvertz(std::string_view b) {
    // This run of letters occurs in the level list only when many levels are addressed, and
    // decides the name of the protocol whichever of the two the decoder was set to.
    const bool sixteen = b.find("HIJKLMNOPQ") != std::string_view::npos;
    RouterSimMessage m = Message(sixteen ? W::Evertz16 : W::Evertz, b);
    if (b.substr(0, 2) != ".S") return m;
    size_t i = 2;
    // 'V' is level 1 and the letters from 'A' on follow as level 2 and up, so ".SVAB5,10" and CR
    // takes source 10 to destination 5 on levels 1, 2 and 3.
    for (; i < b.size() && ((b[i] >= 'A' && b[i] <= 'Q') || b[i] == 'V'); ++i)
        m.levels.push_back(b[i] == 'V' ? 1 : b[i] - 'A' + 2);
    const size_t comma = b.find(',', i);
    if (comma == std::string_view::npos) return m;
    const auto d = Decimal(b.substr(i, comma - i));
    const auto s = Decimal(b.substr(comma + 1, b.size() - comma - 2));
    if (!s || !d) {
        // Levels were collected before the numbers proved unreadable; they are removed so that a
        // message not understood does not show any.
        m.levels.clear();
        return m;
    }
    m.kind = Kind::Take;
    m.source = *s;
    m.destination = *d;
    return m;
}

RouterSimMessage ReadGvg(std::string_view b) {
    const bool native = b.size() > 4 && b[4] == 'I';
    const W p = native ? W::GvgNative : W::Gvg7000;
    RouterSimMessage m = Message(p, b);
    // SOH, "N0T", D or I, TAB, first parameter, TAB, second parameter, two checksum digits, EOT.
    if (b.size() < 10 || b.substr(1, 3) != "N0T" || b[5] != '\t') return m;
    const size_t tab = b.find('\t', 6);
    // At least three bytes must follow the second TAB, the two checksum digits and EOT. Without
    // this test the length of the second parameter below could wrap around.
    if (tab == std::string_view::npos || tab + 3 >= b.size()) return m;
    const std::string_view checked = b.substr(1, b.size() - 4);
    const auto chk = Hexadecimal(b.substr(b.size() - 3, 2));
    // The checksum covers everything between SOH and its own two digits. The outer modulo handles
    // a sum that is already a multiple of 256, where 256 - 0 has to become 0.
    if (!chk || *chk != (256 - Sum(checked) % 256) % 256) return Message(p, b, Kind::BadChecksum);
    const std::string_view first = b.substr(6, tab - 6), second = b.substr(tab + 1, b.size() - 3 - tab - 1);
    m.kind = Kind::Take;
    if (!native) {
        m.destination_label = std::string(first);
        m.source_label = std::string(second);
        return m;
    }
    const auto d = Hexadecimal(first), s = Hexadecimal(second);
    if (!s || !d || first.size() != 4 || second.size() != 4) {
        m.kind = Kind::NotUnderstood;
        return m;
    }
    m.source = (*s + 1) % 0x10000;
    m.destination = (*d + 1) % 0x10000;
    return m;
}

RouterSimMessage ReadImage(std::string_view b) {
    RouterSimMessage m = Message(W::Image, b);
    // SYN, length (2 hex), STX, payload, ETX, sum (4 hex), CR.
    if (b.size() < 10 || U(b[3]) != kStx) return m;
    const auto length = Hexadecimal(b.substr(1, 2));
    // The 10 counts everything but the payload: SYN, two length digits, STX, ETX, four sum digits
    // and CR. The size is compared before the ETX is looked up, so that index is inside the
    // message.
    if (!length || b.size() != static_cast<size_t>(*length) + 10 || U(b[4 + *length]) != kEtx) return m;
    const auto sum = Hexadecimal(b.substr(5 + *length, 4));
    // The sum runs from the first length digit up to and including ETX.
    if (!sum || *sum != Sum(b.substr(1, 4 + *length)) % 0x10000) return Message(W::Image, b, Kind::BadChecksum);
    const std::string_view payload = b.substr(4, *length);
    if (payload.substr(0, 2) != "6,") return m;
    const size_t comma = payload.find(',', 2);
    if (comma == std::string_view::npos) return m;
    const size_t next = payload.find(',', comma + 1);
    m.kind = Kind::Take;
    m.destination_label = Trimmed(payload.substr(2, comma - 2));
    // The source ends at the next comma or, without one, at the end of the payload: "6, MON1,CAM2"
    // gives destination "MON1" and source "CAM2". Passing npos as the length takes all that is
    // left.
    m.source_label = Trimmed(payload.substr(comma + 1, next == std::string_view::npos ? next : next - comma - 1));
    return m;
}

RouterSimMessage Read(W p, std::string_view b) {
    switch (p) {
        case W::ProBelMatrix1:
        case W::ProBelMatrix0: return ReadProBel(p, b);
        case W::ProBel02: return ReadProBel02(b);
        case W::Sony:
        case W::EsBus: return ReadCounted(p, b);
        case W::NVision: return ReadNVision(b);
        case W::VideoQuip: return ReadVideoQuip(b);
        case W::Utah:
        case W::UtahZeroBased: return ReadUtah(p, b);
        case W::UtahAvs1: return ReadUtahAvs(b);
        case W::Bts: return ReadBts(b);
        case W::Pesa4:
        case W::Pesa6: return ReadPesa(b);
        case W::Tarsel: return ReadTarsel(b);
        case W::Evertz:
        case W::Evertz16: return ReadEvertz(b);
        case W::Gvg7000:
        case W::GvgNative: return ReadGvg(b);
        case W::Image: return ReadImage(b);
        default: return Message(p, b);
    }
}

}  // namespace

std::string_view RouterWireName(RouterWire protocol) {
    // The order is the numbering: entry p - 1 belongs to protocol value p, the same number
    // ParseRouterWire accepts. Inserting or moving a name shifts the others against RouterWire.
    static constexpr std::array<std::string_view, 21> kNames = {
        "Tarsel (Movrin)", "Image", "Utah", "ProBel (Matrix 1)", "Sony", "ZVK", "GVG 7000", "BTS",
        "PESA 4 Level", "PESA 6 Level", "ES Bus", "NVision", "ProBel (Matrix 0)", "VideoQuip S-103",
        "Evertz / Quartz", "ProBel 02 Protocol", "GVG Native Protocol", "Utah Zero Based",
        "Utah AVS-1", "Evertz 16 Levels", "Ross NK"};
    const int p = static_cast<int>(protocol);
    if (protocol == RouterWire::Auto) return "auto";
    if (p < 1 || p > 21) return "listen only";
    return kNames[static_cast<size_t>(p - 1)];
}

std::optional<RouterWire> ParseRouterWire(std::string_view text) {
    if (text == "auto") return RouterWire::Auto;
    if (text == "listen") return RouterWire::ListenOnly;
    const auto n = Decimal(text);
    if (!n || *n < 1 || *n > 21) return std::nullopt;
    return static_cast<RouterWire>(*n);
}

std::string RouterSimHex(std::string_view bytes) {
    std::string s;
    // Room for two digits and the closing zero. Going through U matters, since a negative char
    // widened to unsigned would print as more than two digits.
    char buf[4];
    for (char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(U(c)));
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

std::string RouterSimMessage::Describe() const {
    const std::string name =
        protocol == RouterWire::Auto || protocol == RouterWire::ListenOnly ? "" : std::string(RouterWireName(protocol)) + " ";
    std::string where;
    const auto add = [&where](const std::string& part) { where += (where.empty() ? "" : ", ") + part; };
    if (IsProBel(protocol)) add("matrix " + std::to_string(matrix));
    if (!levels.empty()) {
        std::string l = levels.size() == 1 ? "level " : "levels ";
        for (size_t i = 0; i < levels.size(); ++i) l += (i ? "," : "") + std::to_string(levels[i]);
        add(l);
    }
    const bool by_label = protocol == RouterWire::Gvg7000 || protocol == RouterWire::Image;
    if (source) add("source " + std::to_string(*source));
    if (by_label) add("source \"" + source_label + "\"");
    if (destination) add("destination " + std::to_string(*destination));
    if (by_label) add("destination \"" + destination_label + "\"");
    switch (kind) {
        case Kind::Take: return name + "take: " + where;
        case Kind::Interrogate: return name + "interrogate: " + where;
        case Kind::ControllerAck: return name + "ACK from the controller";
        case Kind::ControllerNak: return name + "NAK from the controller";
        case Kind::Other: return name + "message not acted on: " + RouterSimHex(bytes);
        case Kind::BadChecksum: return name + "message with a bad checksum: " + RouterSimHex(bytes);
        case Kind::NotUnderstood: break;
    }
    return name + "bytes not understood: " + RouterSimHex(bytes);
}

// Bytes may arrive split or joined in any way: what is not yet decidable stays in pending_ for the
// next call. Messages come out in the order of the stream, with each unbroken run of junk gathered
// into one entry. ListenOnly returns before storing anything, so Flush has nothing to report
// either.
std::vector<RouterSimMessage> RouterWireDecoder::Feed(std::string_view bytes) {
    std::vector<RouterSimMessage> out;
    if (protocol_ == RouterWire::ListenOnly) return out;
    pending_ += bytes;
    size_t at = 0;
    std::string junk;
    const auto flush_junk = [&] {
        if (junk.empty()) return;
        out.push_back(Message(protocol_, junk));
        junk.clear();
    };
    while (at < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(at);
        W p = protocol_;
        Cut cut;
        if (p == RouterWire::Auto) {
            const Classified c = Classify(rest);
            if (c.junk) cut = JunkUpToStart(RouterWire::Auto, rest);
            else if (!c.protocol) cut = NeedMore();
            else {
                p = *c.protocol;
                cut = CutIn(p, rest);
                // A message cut short in Auto starts no message of any kind: skip to the next start.
                if (cut.what == Cut::Junk) cut = Junk(std::min(cut.length, JunkUpToStart(RouterWire::Auto, rest).length));
            }
        } else if (protocol_ == RouterWire::Zvk || protocol_ == RouterWire::RossNk) {
            cut = Junk(rest.size());   // nothing is sent to these routers: anything is not understood
        } else {
            cut = CutIn(p, rest);
        }
        // Stops without consuming, so the unfinished message is looked at again from its start
        // byte when more arrives.
        if (cut.what == Cut::NeedMore) break;
        if (cut.what == Cut::Junk) {
            junk += rest.substr(0, cut.length);
            at += cut.length;
            continue;
        }
        // Junk goes out before the message that ended it, which keeps the order of the line.
        flush_junk();
        out.push_back(Read(p, rest.substr(0, cut.length)));
        // Told apart by itself, a ProBel message is named by the matrix it addresses.
        if (protocol_ == RouterWire::Auto && IsProBel(p))
            out.back().protocol = out.back().matrix == 1 ? RouterWire::ProBelMatrix1 : RouterWire::ProBelMatrix0;
        at += cut.length;
    }
    flush_junk();
    // Erased only after the loop, because rest is a view into pending_ and would be left pointing
    // at moved bytes.
    pending_.erase(0, at);
    return out;
}

// For a sender that has finished: a tail that never became a message is reported as not
// understood, and the next Feed starts with nothing pending.
std::vector<RouterSimMessage> RouterWireDecoder::Flush() {
    std::vector<RouterSimMessage> out;
    if (!pending_.empty()) out.push_back(Message(protocol_, pending_));
    pending_.clear();
    return out;
}

std::string RouterSimCore::ProBelFrame(std::string_view data) {
    std::string body(data);
    // Count and checksum are added before any DLE is doubled, the reverse of the order in
    // ReadProBel. Data 04 00 00 04 09 gets count 05 and checksum EA, bringing the sum to 256. Both
    // of these bytes can be 10 themselves, so the doubling loop covers them as well.
    body += B(static_cast<int>(data.size()));
    body += B((256 - Sum(body) % 256) % 256);
    std::string m = {B(kDle), B(kStx)};
    for (char c : body) {
        m += c;
        if (U(c) == kDle) m += c;
    }
    m += B(kDle);
    m += B(kEtx);
    return m;
}

std::string RouterSimCore::ProBel02Message(int command, std::string_view data) {
    std::string m = {B(0xff), B(command)};
    m += data;
    // The FF stays out of the sum. Command 04 with data 00 04 09 adds up to 17, so the checksum is
    // 111, or 6F.
    m += B((128 - Sum(m.substr(1)) % 128) % 128);
    return m;
}

// Looks up with find so that asking about a destination never switched does not create an entry;
// it returns nothing, and Answer decides what to report instead.
std::optional<int> RouterSimCore::Source(int destination, int level, int matrix) const {
    const auto it = crosspoints_.find({matrix, level, destination});
    if (it == crosspoints_.end()) return std::nullopt;
    return it->second;
}

std::string RouterSimCore::Take(std::string_view bytes, bool whole) {
    std::string answer;
    std::vector<RouterSimMessage> messages = decoder_.Feed(bytes);
    // With whole set, the caller vouches that no more bytes belong to this input, so a leftover is
    // reported now instead of being joined to the next call.
    if (whole)
        for (RouterSimMessage& m : decoder_.Flush()) messages.push_back(std::move(m));
    for (RouterSimMessage& m : messages) {
        // Answer also applies the take, so it runs before OnMessage: a listener that asks for
        // Source already sees the new crosspoint, but not the effect of later messages in the same
        // bytes.
        const std::string a = Answer(m);
        messages_.push_back(m);
        if (OnMessage) OnMessage(messages_.back(), a);
        answer += a;
    }
    return answer;
}

std::string RouterSimCore::Answer(const RouterSimMessage& m) {
    const int level = m.levels.empty() ? 1 : m.levels.front();
    // A take changes the table only if it has both numbers. It is stored under each of its levels,
    // or under level 1 when the protocol names none, matching the level that replies report.
    if (m.kind == Kind::Take && m.destination && m.source)
        for (int l : m.levels.empty() ? std::vector<int>{1} : m.levels) crosspoints_[{m.matrix, l, *m.destination}] = *m.source;

    // The source a destination has, as the ProBel protocols carry it (from 0; input 1 until switched).
    const auto wire_source = [&] {
        const auto s = Source(m.destination.value_or(1), level, m.matrix);
        return s ? *s - 1 : 0;
    };
    // The crosspoint bytes of a report: multiplier (destination and source beyond 128), then
    // destination and source modulo 128.
    const auto crosspoint = [&](int source) {
        // Undoes the shift from FromZero: destination 300 and wire source 9 give the bytes 20 2B
        // 09 in hexadecimal.
        const int d = m.destination.value_or(1) - 1;
        return std::string{B(((d / 128) & 7) << 4 | ((source / 128) & 7)), B(d % 128), B(source % 128)};
    };

    if (IsProBel(m.protocol)) {
        const std::string ack = {B(kDle), B(kAck)};
        switch (m.kind) {
            case Kind::Take:
                // The acknowledgement comes first, then the report frame, both in one string.
                // Matrix and level share a byte, the level counted from 0 again as on the wire.
                return ack + ProBelFrame(std::string{B(0x04), B(m.matrix << 4 | (level - 1))} + crosspoint(wire_source()));
            case Kind::Interrogate:
                return ack + ProBelFrame(std::string{B(0x03), B(m.matrix << 4 | (level - 1))} + crosspoint(wire_source()));
            case Kind::Other: return ack;
            // Only a bad checksum draws a NAK. The controller's own ACK and NAK and bytes not
            // understood fall to the default and get no reply, so acknowledgements are not
            // themselves acknowledged.
            case Kind::BadChecksum: return {B(kDle), B(kNak)};
            default: return {};
        }
    }
    if (m.protocol == RouterWire::ProBel02) {
        if (m.kind == Kind::Take) return ProBel02Message(0x04, crosspoint(wire_source()));
        if (m.kind == Kind::Interrogate) return ProBel02Message(0x03, crosspoint(wire_source()));
    }
    return {};
}

RouterSim::RouterSim(platform::EventLoop& loop, RouterWire protocol)
    : loop_(loop), line_(loop), writes_(loop, line_), core_(protocol) {
    // The handler holds this, so the object must stay at its address while line_ can still call
    // it.
    line_.OnBytes = [this](std::string_view bytes) {
        arrivals_.push_back({loop_.NowMs(), std::string(bytes)});
        std::string answer = core_.Take(bytes);
        // silent_ holds back only the protocol reply: the core has already decoded the bytes and
        // updated its table. The fixed answer_ is sent for every arrival, silent or not, and goes
        // straight to line_ instead of through writes_.
        if (!silent_ && !answer.empty()) writes_.Write(std::move(answer));
        if (!answer_.empty()) line_.Write(answer_);
    };
}

RouterSim::~RouterSim() = default;

// Joins the raw arrivals in order, including bytes the decoder did not understand or is still
// holding.
std::string RouterSim::Received() const {
    std::string all;
    for (const Arrival& a : arrivals_) all += a.bytes;
    return all;
}

}  // namespace qvx
