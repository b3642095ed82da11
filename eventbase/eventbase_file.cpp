#include "eventbase/eventbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/number_reading.h"
#include "eventbase/table_memory.h"
#include "core/text_utils.h"
#include "platform/file_replace.h"
#include "text/utf8.h"
#include "vozavivav/large_pages.h"
#include "vozavivav/side_by_side.h"

namespace qvx {

namespace {

constexpr std::string_view kUnicodeMarker = "UnIcOdE ";
constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kEventLines = 13;   // the lines an event takes in a file

// --- Errors, numbered as the station's error box numbers them --------------------------------

EventBaseFileError TypeMismatch() { return {13, "Type mismatch"}; }
EventBaseFileError Overflow() { return {6, "Overflow"}; }
EventBaseFileError PastEnd() { return {62, "Input past end of file"}; }


// --- Writing ---------------------------------------------------------------------------------

// Where a file's bytes go, a buffer-full at a time: the file itself on a save (so that a save of
// tens of megabytes never holds them all in memory), or a string for the callers that want the
// bytes. False when the bytes could not be taken: the writer stops.
class ByteSink {
public:
    virtual bool Take(std::string_view bytes) = 0;

protected:
    ~ByteSink() = default;
};

// The line being written: items are formatted straight into a buffer that is handed to the sink
// whenever the next item would not fit.
class OutBuffer {
public:
    static constexpr size_t kChunk = size_t{1} << 18;

    explicit OutBuffer(ByteSink& sink) : sink_(sink), buf_(kChunk) { Rewind(); }
    // Room for n more bytes at the returned position; Commit() where the writing ended.
    char* Room(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) MakeRoom(n);
        return p_;
    }
    void Commit(char* to) { p_ = to; }
    size_t Pending() const { return static_cast<size_t>(p_ - buf_.data()); }
    bool Ok() const { return ok_; }
    bool Flush() {
        if (ok_ && Pending() > 0) ok_ = sink_.Take({buf_.data(), Pending()});
        Rewind();
        return ok_;
    }

private:
    void Rewind() {
        p_ = buf_.data();
        end_ = p_ + buf_.size();
    }
    void MakeRoom(size_t n) {
        Flush();
        if (buf_.size() < n) {
            buf_.resize(n);   // one item longer than a buffer-full: a text of megabytes
            Rewind();
        }
    }

    ByteSink& sink_;
    std::vector<char> buf_;
    char* p_ = nullptr;
    char* end_ = nullptr;
    bool ok_ = true;
};

// The decimal text of every byte value, for the byte codes: a save writes hundreds of thousands.
struct ByteCodeTexts {
    std::array<std::array<char, 3>, 256> text{};
    std::array<uint8_t, 256> size{};
    constexpr ByteCodeTexts() {
        for (int b = 0; b < 256; ++b) {
            const int digits = b >= 100 ? 3 : b >= 10 ? 2 : 1;
            size[static_cast<size_t>(b)] = static_cast<uint8_t>(digits);
            int v = b;
            for (int d = digits - 1; d >= 0; --d) {
                text[static_cast<size_t>(b)][static_cast<size_t>(d)] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        }
    }
};
constexpr ByteCodeTexts kByteCodeTexts;

class LineWriter {
public:
    explicit LineWriter(OutBuffer& out) : out_(out) {}
    void Text(std::string_view utf8) {
        // Plain ASCII (byte codes, time codes, sort keys) is the same in Windows-1252.
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '"';
        });
        if (ascii) {
            char* p = Item(utf8.size() + 2);
            *p++ = '"';
            p = std::copy(utf8.begin(), utf8.end(), p);
            *p++ = '"';
            out_.Commit(p);
            return;
        }
        // A quoted item runs to the next double quote, so a text cannot carry one: it is
        // written as an apostrophe. (The texts that must keep every character are byte codes.)
        const std::string bytes = Utf8ToWindows1252(utf8);
        char* p = Item(bytes.size() + 2);
        *p++ = '"';
        for (char c : bytes) *p++ = c == '"' ? '\'' : c;
        *p++ = '"';
        out_.Commit(p);
    }
    // The text's UTF-16LE bytes as decimal codes joined by '-' (EncodeByteCodes), each character
    // turned into its code units in place.
    void Codes(std::string_view utf8, std::string_view prefix = {}) {
        // At most "255-" twice for each byte of the text, the quotes, and two bytes that the last
        // code's copy may run over.
        char* p = Item(prefix.size() + 4 + 8 * utf8.size());
        *p++ = '"';
        p = std::copy(prefix.begin(), prefix.end(), p);
        bool first = true;
        auto code = [&](unsigned b) {
            if (!first) *p++ = '-';
            first = false;
            std::memcpy(p, kByteCodeTexts.text[b].data(), 3);
            p += kByteCodeTexts.size[b];
        };
        auto unit = [&](char32_t u) {
            code(static_cast<unsigned>(u & 0xFF));
            code(static_cast<unsigned>(u >> 8));
        };
        for (size_t i = 0; i < utf8.size();) {
            if (static_cast<unsigned char>(utf8[i]) < 0x80) {
                unit(static_cast<unsigned char>(utf8[i++]));
                continue;
            }
            const char32_t c = NextChar(utf8, i);
            if (c < 0x10000) {
                unit(c);
            } else {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        *p++ = '"';
        out_.Commit(p);
    }
    void Int(int16_t v) {
        char* p = Item(6);
        out_.Commit(std::to_chars(p, p + 6, v).ptr);
    }
    void Dbl(double v) {
        if (!std::isfinite(v)) v = 0;
        if (v == 0) v = 0;   // no "-0"
        char* p = Item(40);
        out_.Commit(std::to_chars(p, p + 40, v).ptr);
    }
    void Bool(bool b) {
        const std::string_view t = b ? "#TRUE#" : "#FALSE#";
        char* p = Item(t.size());
        std::memcpy(p, t.data(), t.size());
        out_.Commit(p + t.size());
    }
    void Date(DateValue d) {
        if (!d.IsFinite()) d = DateValue{};
        const platform::Date c = DayOf(d);
        char buf[48];
        int n = std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d", c.Year(), c.Month(), c.Day());
        const double frac = d.Serial() - std::trunc(d.Serial());
        if (frac != 0) {
            const long secs = std::lround(std::fabs(frac) * 86400.0) % 86400;
            n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " %02ld:%02ld:%02ld", secs / 3600,
                               secs / 60 % 60, secs % 60);
        }
        char* p = Item(static_cast<size_t>(n) + 1);
        std::memcpy(p, buf, static_cast<size_t>(n));
        p[n] = '#';
        out_.Commit(p + n + 1);
    }
    void Days(const DayFlags& days) {
        for (bool b : days) Bool(b);
    }
    void End() {
        char* p = out_.Room(kCrLf.size());
        std::memcpy(p, kCrLf.data(), kCrLf.size());
        out_.Commit(p + kCrLf.size());
        first_ = true;
    }

private:
    // Room for the separator and an item of at most n bytes; the separator written.
    char* Item(size_t n) {
        char* p = out_.Room(n + 1);
        if (!first_) *p++ = ',';
        first_ = false;
        return p;
    }
    OutBuffer& out_;
    bool first_ = true;
};

// --- The items of a part's line ----------------------------------------------------------------
// One list per part, in file order, for both directions: the writer writes each item, the reader
// reads into it (Part is const for the writer), so that what is written is what is read back.

template <class IO, class Head>
void HeadItems(IO& io, Head& h) {
    io.Bool(h.Enabled);
    io.Int(h.SubStatus);
    io.Text(h.StartTime);
    io.Text(h.Duration);
    io.Dbl(h.StartSeconds);
    io.Dbl(h.EndSeconds);
    io.Days(h.Days);
}

template <class IO, class Vtr>
void VtrItems(IO& io, Vtr& v) {
    HeadItems(io, v.head);
    io.Int(v.VTR);
    io.Int(v.StartCommand);
    io.Int(v.EndCommand);
    io.Text(v.StartCueTC);
    io.Text(v.EndCueTC);
}

template <class IO, class Router>
void RouterItems(IO& io, Router& r) {
    HeadItems(io, r.head);
    io.Int(r.Router);
    io.Int(r.Source);
    io.Int(r.Destination);
    io.Text(r.SourceName);
    io.Text(r.DestinationName);
    for (auto& b : r.Levels) io.Bool(b);
}

template <class IO, class Gpi>
void GpiItems(IO& io, Gpi& g) {
    HeadItems(io, g.head);
    io.Int(g.GPI);
    io.Int(g.StartOutput);
    io.Int(g.EndOutput);
}

template <class IO, class Proc>
void ProcItems(IO& io, Proc& p) {
    HeadItems(io, p.head);
    io.Int(p.Proc);
    io.Bool(p.Default);
    io.Bool(p.EndUnity);
    io.Bool(p.LockKeys);
    io.Bool(p.GimmeBars);
    for (auto* v : {&p.VideoSource, &p.Luma, &p.Black, &p.Chroma, &p.Hue}) io.Int(*v);
    io.Bool(p.KelvoLink);
    io.Bool(p.NoiseReduction);
    io.Bool(p.VideoAgc);
    for (auto* v : {&p.Audio1Source, &p.Audio2Source, &p.Gain1Right, &p.Gain1Left, &p.Gain2Right, &p.Gain2Left})
        io.Int(*v);
    io.Bool(p.BrevoSync);
    for (auto* v : {&p.Delay1A, &p.Delay1B, &p.Delay2A, &p.Delay2B}) io.Int(*v);
}

void WriteHead(LineWriter& w, const SubEventHead& h) { HeadItems(w, h); }

void WriteEvent(OutBuffer& out, const EventRecord& e) {
    LineWriter w(out);
    const OverallPart& o = e.overall;
    w.Date(o.FromDate);
    w.Date(o.ToDate);
    w.Text(o.StartTime);
    w.Text(o.EndTime);
    w.Text(o.Duration);
    w.Days(o.Days);
    w.Int(o.Active);
    w.Int(o.LastDevice);
    w.Text(o.Sort);
    w.Codes(o.Description, kUnicodeMarker);
    w.End();
    for (const ServerPart& s : e.server) {
        WriteHead(w, s.head);
        w.Codes(s.EveryDayID);
        for (const std::string& id : s.DayIDs) w.Codes(id);
        w.Int(s.Server);
        w.Int(s.Command);
        w.Codes(s.Description);
        w.Codes(s.Agency);
        w.Codes(s.Type);
        w.Int(s.ExpireDays);
        w.Bool(s.Increment);
        for (int i = 0; i < 4; ++i) w.Dbl(s.AudioLevels[static_cast<size_t>(i)]);
        w.Int(s.Aspect);
        w.Int(s.TimecodeType);
        w.Text(s.PresetTimecode);
        for (int i = 4; i < 16; ++i) w.Dbl(s.AudioLevels[static_cast<size_t>(i)]);
        w.End();
    }
    for (const VtrPart& v : e.vtr) {
        VtrItems(w, v);
        w.End();
    }
    for (const RouterPart& r : e.router) {
        RouterItems(w, r);
        w.End();
    }
    WriteHead(w, e.alarm.head);
    w.Int(e.alarm.StartAlarmType);
    w.Codes(e.alarm.StartMsg);
    w.Int(e.alarm.EndAlarmType);
    w.Codes(e.alarm.EndMsg);
    w.End();
    GpiItems(w, e.gpi);
    w.End();
    for (const ProcPart& p : e.proc) {
        ProcItems(w, p);
        w.End();
    }
}

// --- Reading ---------------------------------------------------------------------------------

// The server line's items after the head, by the header's version.
enum class ServerLayout { None, V0, Aspect, TimecodeType, Preset, Audio8, Audio16 };

ServerLayout LayoutFor(int version) {
    if (version == 0) return ServerLayout::V0;
    if (version < 233) return ServerLayout::None;
    if (version <= 339) return ServerLayout::Aspect;
    if (version == 340) return ServerLayout::TimecodeType;
    if (version <= 345) return ServerLayout::Preset;
    if (version <= 366) return ServerLayout::Audio8;
    return ServerLayout::Audio16;
}

struct ReadFailure {
    EventBaseFileError error;
};

// Trim, with the usual item (no blank at either end) answered in place.
std::string_view TrimBlanks(std::string_view t) {
    if (t.empty() || (t.front() != ' ' && t.back() != ' ')) return t;
    return Trim(t);
}

bool AllDigits(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsAscii(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Windows-1252 bytes into UTF-8 (Windows1252ToUtf8); ASCII, nearly every text of a file, as it is.
void AssignText(std::string& into, std::string_view bytes) {
    if (IsAscii(bytes)) {
        into.assign(bytes);
    } else {
        into = Windows1252ToUtf8(bytes);
    }
}

// The character c as UTF-8 from p on; past its last byte.
char* PutUtf8(char* p, char32_t c) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// UTF-16LE bytes as UTF-8 into `into`, as Utf16LeBytesToUtf8 turns them: an unpaired surrogate
// is U+FFFD, an odd last byte forms no character. `scratch` takes the characters first, so that
// the text kept gets a block of its own size; it only ever grows, so that it is not cleared for
// every text.
void AssignUtf16LeAsUtf8(std::string& into, std::string_view bytes, std::vector<char>& scratch) {
    auto unit = [&](size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    const size_t n = bytes.size() & ~size_t{1};
    // A code unit of two bytes gives at most three bytes, a pair of four bytes four.
    if (scratch.size() < n / 2 * 3) scratch.resize(n / 2 * 3);
    char* p = scratch.data();
    for (size_t i = 0; i < n; i += 2) {
        char32_t c = unit(i);
        if (c < 0x80) {   // nearly every character of a clip ID or description
            *p++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 2 < n && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        p = PutUtf8(p, c);
    }
    into.assign(scratch.data(), static_cast<size_t>(p - scratch.data()));
}

// One byte code as this station writes it, one to three digits up to 255, taken from p on with
// the byte after it left at p: a dash, or the end. False for anything else.
bool TakeWrittenCode(const char*& p, const char* end, unsigned& v) {
    const char* const first = p;
    v = 0;
    while (p < end && p - first < 3 && static_cast<unsigned>(*p - '0') < 10) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    return p > first && v <= 255 && (p == end || *p == '-');
}

// A text as this station writes it in byte codes, two codes a UTF-16 unit ("65-0-233-0-172-32"):
// its characters as UTF-8, at the front of `chars` (which grows to room for them), in one pass;
// nullopt for anything else (a surrogate, an odd last code, another form of a code), which the
// general decoding reads.
std::optional<size_t> DecodeByteCodeUnits(std::string_view codes, std::vector<char>& chars) {
    // A unit takes at least "c-h-" (the last one "c-h") and gives at most three bytes.
    if (chars.size() < (codes.size() / 4 + 1) * 3) chars.resize((codes.size() / 4 + 1) * 3);
    char* out = chars.data();
    const char* p = codes.data();
    const char* const end = p + codes.size();
    for (;;) {
        unsigned low = 0, high = 0;
        if (!TakeWrittenCode(p, end, low) || p == end) return std::nullopt;
        ++p;
        if (!TakeWrittenCode(p, end, high)) return std::nullopt;
        const char32_t c = low | high << 8;
        if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
        out = PutUtf8(out, c);
        if (p == end) return static_cast<size_t>(out - chars.data());
        ++p;
    }
}

// Byte codes as this station writes them, 0 to 255 in plain digits joined by single dashes, read
// into their bytes at the front of `bytes` (which grows to room for them): how many; nullopt for
// any other form (blanks, signs, empty codes, "&H" numbers ...), which DecodeByteCodes reads by
// the general rule.
std::optional<size_t> DecodeWrittenByteCodes(std::string_view codes, std::vector<char>& bytes) {
    // Every code has a digit and all but the last a dash: at most half the text's length, rounded up.
    if (bytes.size() < codes.size() / 2 + 1) bytes.resize(codes.size() / 2 + 1);
    char* out = bytes.data();
    const char* p = codes.data();
    const char* const end = p + codes.size();
    for (;;) {
        unsigned v = 0;
        if (!TakeWrittenCode(p, end, v)) return std::nullopt;
        *out++ = static_cast<char>(v);
        if (p == end) return static_cast<size_t>(out - bytes.data());
        ++p;
    }
}

// A number as this station writes a level or a time with a fraction ("-20.25", "27000.5"): sign,
// digits, point, digits, at most 15 digits in all. Its digits as a whole number and the power of
// ten are both exact doubles, so their quotient is the correctly rounded value, as from_chars
// gives it. nullopt for any other form.
std::optional<double> PlainDecimal(std::string_view t) {
    const bool negative = !t.empty() && t.front() == '-';
    if (negative) t.remove_prefix(1);
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const size_t point = t.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == t.size() || t.size() > 16) return std::nullopt;
    long long v = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == point) continue;
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        if (d > 9) return std::nullopt;
        v = v * 10 + static_cast<long long>(d);
    }
    const double r = static_cast<double>(v) / kPowers[t.size() - point - 1];
    return negative ? -r : r;
}

// The first byte of [p, end) that is a, b or c, or end; eight bytes at a time.
template <char a, char b, char c>
const char* FindFirstOf(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHigh = 0x8080808080808080u;
        // The lowest marked byte is the first byte equal to x (marks above it may be false).
        auto equal = [](uint64_t w, char x) {
            const uint64_t y = w ^ (kOnes * static_cast<unsigned char>(x));
            return (y - kOnes) & ~y & kHigh;
        };
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t hit = equal(w, a) | equal(w, b) | equal(w, c);
            if (hit != 0) return p + (std::countr_zero(hit) >> 3);
            p += 8;
        }
    }
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

// The first double quote, CR or LF in [p, end), or end: the quoted texts of byte codes make up
// most of a file.
const char* FindQuoteOrLineEnd(const char* p, const char* end) { return FindFirstOf<'"', '\r', '\n'>(p, end); }

// A read of the file that failed part way: the load reports the system's error.
struct ReadError {
    int err = 0;
};

// Takes items in sequence: commas and line ends both separate items, so a line with too many or
// too few items shifts what follows, as the file format has always behaved. Items are looked at
// where they stand in the bytes at hand; only a text with doubled quotes is copied.
//
// The bytes at hand are either a whole file's bytes, or a file read a buffer-full at a time into
// one buffer used over and over: a load of tens of megabytes then touches one megabyte of
// memory for them (fresh memory costs the kernel's clearing and a fault a page) and reads them
// while they are still in the cache. An item that runs over the end of the buffer is read again
// from its start once the buffer holds the rest (the buffer grows for an item longer than half
// of it), so items and line counts come out as from the whole file.
class ItemReader {
public:
    // The whole file's bytes.
    explicit ItemReader(std::string_view bytes) : b_(bytes), size_hint_(bytes.size()) {}
    // The open file fd of about size_hint bytes (its size when it was looked at), from its start,
    // read chunk bytes at a time. With `from` the file is read from that offset on, without moving
    // the file's position (readers of one file may then read side by side).
    ItemReader(int fd, size_t size_hint, size_t chunk, std::optional<off_t> from = std::nullopt)
        : fd_(fd), eof_(false), size_hint_(size_hint), chunk_(std::max<size_t>(chunk, 1)), from_(from) {}

    // The first line (without its line end) once the reader holds all of it; an empty file has
    // none. Taking the header passes the line and its line end.
    std::optional<std::string_view> FirstLine() {
        for (;;) {
            const size_t eol = b_.find_first_of("\r\n", pos_);
            // A CR with the LF that may follow it, or the whole file.
            if ((eol != std::string_view::npos && eol + 1 < b_.size()) || eof_) {
                if (b_.empty()) return std::nullopt;
                return b_.substr(pos_, eol == std::string_view::npos ? b_.size() - pos_ : eol - pos_);
            }
            Refill(pos_);
        }
    }
    void TakeHeader(size_t header_size) {
        pos_ += header_size;
        if (pos_ < b_.size() && b_[pos_] == '\r') ++pos_;
        if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
        line_ = 2;
    }
    // How many lines are left: counted where the reader holds the rest of the file, else
    // reckoned from the part at hand and the file's size.
    size_t LinesLeft() const {
        const std::string_view rest = b_.substr(pos_);
        const auto lines = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n'));
        if (eof_ || rest.empty() || size_hint_ <= b_.size()) return lines;
        const double per_byte = static_cast<double>(lines) / static_cast<double>(rest.size());
        return static_cast<size_t>(per_byte * static_cast<double>(size_hint_ - (b_.size() - rest.size())));
    }
    bool Whole() const { return eof_; }

    // Whether only blanks and line ends are left.
    bool AtEnd() {
        SkipBlankLines();
        return pos_ >= b_.size();
    }
    int Line() const { return line_; }
    // Where the reader stands in the bytes at hand, and whether the last separator ended a line
    // (as at the start): a reader of a whole file's bytes that stands at the same place in the
    // same state reads on as this one does.
    size_t Pos() const { return pos_; }
    // Where the reader stands counted from its first byte, whatever it let go of since.
    size_t Offset() const { return dropped_ + pos_; }
    bool AtLineStart() const { return at_line_start_; }
    // The bytes from here to the file's end, once the reader holds all of them.
    std::optional<std::string_view> Rest() const {
        if (!eof_) return std::nullopt;
        return b_.substr(std::min(pos_, b_.size()));
    }
    // Where a reader of an open file stands in the file (it holds the rest of the file only in
    // part): its descriptor and offset, and the bytes after it by the file's size as looked at.
    struct FilePlace {
        int fd = -1;
        off_t offset = 0;
        size_t left = 0;
    };
    std::optional<FilePlace> InFile() const {
        if (eof_ || fd_ < 0) return std::nullopt;
        const size_t at = Offset();
        return FilePlace{fd_, from_.value_or(0) + static_cast<off_t>(at), size_hint_ > at ? size_hint_ - at : 0};
    }
    size_t Chunk() const { return chunk_; }

    // The next item's bytes as they stand (valid until the next item is read).
    std::string_view RawText() { return Raw().text; }
    // A text, from the file's code page.
    void Text(std::string& into) { AssignText(into, Raw().text); }
    // A byte-coded text: its characters, or the item as it stands when it holds no byte codes.
    void CodesText(std::string& into) { CodesText(into, Raw().text); }
    void CodesText(std::string& into, std::string_view raw) {
        if (const std::optional<size_t> n = DecodeByteCodeUnits(raw, chars_)) {
            into.assign(chars_.data(), *n);
            return;
        }
        if (const std::optional<size_t> n = DecodeWrittenByteCodes(raw, bytes_)) {
            AssignUtf16LeAsUtf8(into, std::string_view(bytes_.data(), *n), chars_);
            return;
        }
        std::string codes;
        AssignText(codes, raw);
        if (std::optional<std::string> t = DecodeByteCodes(codes)) {
            into = std::move(*t);
        } else {
            into = std::move(codes);
        }
    }
    int16_t Int() {
        const Item it = Raw();
        const std::string_view t = TrimBlanks(it.text);
        // Plain digits, as this station writes a whole number, need no rounding.
        if (!t.empty() && t.size() <= 6) {
            const bool negative = t.front() == '-';
            const std::string_view digits = negative ? t.substr(1) : t;
            if (!digits.empty() && AllDigits(digits)) {
                int v = 0;
                for (char c : digits) v = v * 10 + (c - '0');
                if (negative) v = -v;
                if (v < -32768 || v > 32767) throw ReadFailure{Overflow()};
                return static_cast<int16_t>(v);
            }
        }
        const double v = Number(it);
        const double r = RoundHalfEven(v);
        if (r < -32768 || r > 32767) throw ReadFailure{Overflow()};
        return static_cast<int16_t>(r);
    }
    double Dbl() { return Number(Raw()); }
    bool Bool() {
        const Item it = Raw();
        const std::string_view t = TrimBlanks(it.text);
        if (!it.quoted) {
            if (t == "#TRUE#") return true;
            if (t == "#FALSE#") return false;
            if (EqualsNoCase(t, "#TRUE#")) return true;
            if (EqualsNoCase(t, "#FALSE#")) return false;
        }
        if (std::optional<double> v = ParseNumber(t)) return *v != 0;
        throw ReadFailure{TypeMismatch()};
    }
    DateValue Date() {
        const Item it = Raw();
        const std::string_view t = TrimBlanks(it.text);
        if (it.quoted || t.size() < 3 || t.front() != '#' || t.back() != '#') throw ReadFailure{TypeMismatch()};
        return ParseDate(t.substr(1, t.size() - 2));
    }
    void Days(DayFlags& days) {
        for (bool& b : days) b = Bool();
    }
    // Reading into an item, for the item lists the writer shares.
    void Int(int16_t& into) { into = Int(); }
    void Dbl(double& into) { into = Dbl(); }
    void Bool(bool& into) { into = Bool(); }

private:
    struct Item {
        std::string_view text;
        bool quoted = false;
    };

    static bool EqualsNoCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
            if (x != y) return false;
        }
        return true;
    }

    static std::optional<double> ParseNumber(std::string_view t) {
        // A whole number of up to 15 digits, as this station writes every number but a few
        // levels and times, is its own double.
        {
            const bool negative = !t.empty() && t.front() == '-';
            const std::string_view digits = negative ? t.substr(1) : t;
            if (!digits.empty() && digits.size() <= 15 && AllDigits(digits)) {
                long long v = 0;
                for (char c : digits) v = v * 10 + (c - '0');
                const double d = static_cast<double>(v);
                return negative ? -d : d;
            }
        }
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t.empty()) return std::nullopt;
        if (std::optional<double> v = PlainDecimal(t)) return v;
        // Only digits, one point, a sign and an exponent: no "inf" or "nan".
        for (char c : t) {
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
                return std::nullopt;
        }
        double v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    }

    double Number(const Item& it) {
        const std::string_view t = TrimBlanks(it.text);
        if (t.empty() && !it.quoted) return 0;   // an empty item reads as zero
        if (std::optional<double> v = ParseNumber(t)) return *v;
        throw ReadFailure{TypeMismatch()};
    }

    static DateValue ParseDate(std::string_view t) {
        // yyyy-mm-dd, optionally followed by a time of day hh:mm:ss.
        auto digits = [&](size_t at, size_t n) -> int {
            if (at + n > t.size()) throw ReadFailure{TypeMismatch()};
            int v = 0;
            for (size_t i = at; i < at + n; ++i) {
                if (t[i] < '0' || t[i] > '9') throw ReadFailure{TypeMismatch()};
                v = v * 10 + (t[i] - '0');
            }
            return v;
        };
        if (t.size() < 10 || t[4] != '-' || t[7] != '-') throw ReadFailure{TypeMismatch()};
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y < 100 || m < 1 || m > 12 || d < 1 || d > 31) throw ReadFailure{TypeMismatch()};
        const std::optional<platform::Date> day = platform::Date::FromExact(y, m, d);
        if (!day) throw ReadFailure{TypeMismatch()};   // 31 April
        const DateValue date = DateValueOf(*day);
        if (t.size() == 10) return date;
        if (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':') throw ReadFailure{TypeMismatch()};
        const int hh = digits(11, 2), mm = digits(14, 2), ss = digits(17, 2);
        if (hh > 23 || mm > 59 || ss > 59) throw ReadFailure{TypeMismatch()};
        const DateValue::Days time{(hh * 3600 + mm * 60 + ss) / 86400.0};
        return date >= DateValue{} ? date + time : date - time;
    }

    // More of the file after the bytes at hand, keeping those from `keep` on (they move to the
    // front of the buffer, and pos_ with them). Once the file's end was read nothing changes.
    void Refill(size_t keep) {
        if (eof_) return;
        const size_t kept = b_.size() - keep;
        if (!buf_ || kept > capacity_ / 2) {
            const size_t capacity = std::max(chunk_, capacity_ * 2);
            ReadBuffer larger(static_cast<char*>(platform::AllocateLargeBlock(capacity)), BlockFree{capacity});
            if (kept > 0) std::memcpy(larger.get(), b_.data() + keep, kept);
            buf_ = std::move(larger);
            capacity_ = capacity;
        } else if (kept > 0) {
            std::memmove(buf_.get(), b_.data() + keep, kept);
        }
        pos_ -= keep;
        dropped_ += keep;
        size_t size = kept;
        while (size < capacity_) {
            const ssize_t n = from_ ? ::pread(fd_, buf_.get() + size, capacity_ - size, *from_ + static_cast<off_t>(read_))
                                    : ::read(fd_, buf_.get() + size, capacity_ - size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ReadError{errno};
            if (n == 0) {
                eof_ = true;
                break;
            }
            size += static_cast<size_t>(n);
            read_ += static_cast<size_t>(n);
        }
        b_ = std::string_view(buf_.get(), size);
    }

    // Where the unquoted item from `at` ends: its comma or line end, or the end of the bytes at hand.
    // (ItemTextEnd: the end of its text, before any blanks at its end.)
    size_t ItemEndFrom(size_t at) const {
        const char* const data = b_.data();
        return static_cast<size_t>(FindFirstOf<',', '\r', '\n'>(data + at, data + b_.size()) - data);
    }
    size_t ItemTextEnd(size_t start, size_t end) const {
        while (end > start && (b_[end - 1] == ' ' || b_[end - 1] == '\t')) --end;
        return end;
    }
    void SkipBlanks() {
        for (;;) {
            size_t at = pos_;
            const char* const data = b_.data();
            const size_t size = b_.size();
            while (at < size && (data[at] == ' ' || data[at] == '\t')) ++at;
            pos_ = at;
            if (pos_ < b_.size() || eof_) return;
            Refill(pos_);
        }
    }
    void SkipBlankLines() {
        for (;;) {
            SkipBlanks();
            if (pos_ < b_.size() && (b_[pos_] == '\r' || b_[pos_] == '\n')) {
                if (pos_ + 1 == b_.size()) Refill(pos_);   // the LF that may follow a CR
                SkipLineEnd();
                continue;
            }
            return;
        }
    }
    void SkipLineEnd() {
        if (b_[pos_] == '\r') {
            ++pos_;
            if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
        } else {
            ++pos_;
        }
        ++line_;
    }
    // Past the separator that ends an item: a comma or a line end (or the end of the file).
    // False where that lies beyond the bytes at hand.
    bool SkipSeparator() {
        if (pos_ < b_.size() && b_[pos_] == ',') {   // nearly always
            ++pos_;
            return true;
        }
        pos_ = ItemEndFrom(pos_);
        if (pos_ >= b_.size()) return eof_;
        if (b_[pos_] == ',') {
            ++pos_;
        } else {
            if (pos_ + 1 == b_.size() && !eof_) return false;   // the LF that may follow a CR
            SkipLineEnd();
        }
        return true;
    }
    // The line ends inside a quoted text from..to: CR LF, a lone CR and a lone LF each count once.
    void CountLineEnds(size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const char c = b_[k];
            if (c == '\n' || (c == '\r' && !(k + 1 < b_.size() && b_[k + 1] == '\n'))) ++line_;
        }
    }

    // Nearly every item of a file this station wrote is one with a comma after it, inside the
    // bytes at hand, in the middle of a line and with no blank before it: a text in quotes without
    // quotes or line ends inside, or a number or mark. That one is taken here in a few steps;
    // anything else goes the whole way, which gives it the same outcome.
    Item Raw() {
        const size_t size = b_.size();
        if (!at_line_start_ && pos_ < size) {
            const char* const data = b_.data();
            const char first = data[pos_];
            if (first == '"') {
                const char* const close = FindQuoteOrLineEnd(data + pos_ + 1, data + size);
                if (close + 1 < data + size && *close == '"' && close[1] == ',') {
                    const Item it{std::string_view(data + pos_ + 1, static_cast<size_t>(close - (data + pos_ + 1))), true};
                    pos_ = static_cast<size_t>(close - data) + 2;
                    return it;
                }
            } else if (first != ' ' && first != '\t') {
                const size_t end = ItemEndFrom(pos_);
                if (end < size && data[end] == ',') {
                    const Item it{std::string_view(data + pos_, ItemTextEnd(pos_, end) - pos_), false};
                    pos_ = end + 1;
                    return it;
                }
            }
        }
        return RawTheWholeWay();
    }
    [[gnu::noinline]] Item RawTheWholeWay() {
        // An item is never taken from an empty line: the line ends before it were separators.
        if (at_line_start_) SkipBlankLines();
        SkipBlanks();
        if (pos_ >= b_.size()) throw ReadFailure{PastEnd()};
        for (;;) {
            const size_t from = pos_;
            const int line = line_;
            Item it;
            if (TakeItem(it)) return it;
            // The item or its separator runs on past the bytes at hand: again with more of them.
            pos_ = from;
            line_ = line;
            Refill(from);
        }
    }

    // The item at pos_ and the separator after it; false (pos_ and line_ moved) where they run
    // on past the bytes at hand and the file has more.
    bool TakeItem(Item& it) {
        if (b_[pos_] == '"') {
            it.quoted = true;
            ++pos_;
            bool copied = false;
            for (;;) {
                // The closing quote, and whether a line end comes before it.
                const char* const end = b_.data() + b_.size();
                const char* p = FindQuoteOrLineEnd(b_.data() + pos_, end);
                bool line_ends = false;
                while (p < end && *p != '"') {
                    line_ends = true;
                    p = FindQuoteOrLineEnd(p + 1, end);
                }
                const size_t close = p < end ? static_cast<size_t>(p - b_.data()) : std::string_view::npos;
                if (close == std::string_view::npos && !eof_) return false;
                const size_t stop = close == std::string_view::npos ? b_.size() : close;
                // Whether the quote is doubled is told by the byte after it.
                if (stop + 1 == b_.size() && !eof_) return false;
                if (line_ends) CountLineEnds(pos_, stop);
                const std::string_view piece = b_.substr(pos_, stop - pos_);
                // Earlier writers doubled a double quote inside a text; read as one.
                if (stop + 1 < b_.size() && b_[stop + 1] == '"') {
                    if (!copied) unquoted_.clear();
                    copied = true;
                    unquoted_ += piece;
                    unquoted_ += '"';
                    pos_ = stop + 2;
                    continue;
                }
                // The closing quote; an unclosed text runs to the end of the file.
                pos_ = close == std::string_view::npos ? b_.size() : close + 1;
                if (copied) {
                    unquoted_ += piece;
                    it.text = unquoted_;
                } else {
                    it.text = piece;
                }
                break;
            }
        } else {
            const size_t start = pos_;
            pos_ = ItemEndFrom(start);
            if (pos_ >= b_.size() && !eof_) return false;
            it.text = b_.substr(start, ItemTextEnd(start, pos_) - start);
        }
        const int before = line_;
        if (!SkipSeparator()) return false;
        at_line_start_ = line_ != before;
        return true;
    }

    std::string_view b_;
    size_t pos_ = 0;
    int line_ = 1;
    int fd_ = -1;
    bool eof_ = true;             // the bytes at hand run to the file's end
    size_t size_hint_ = 0;
    size_t chunk_ = 0;
    std::optional<off_t> from_;   // read with pread from here on (else with read)
    size_t read_ = 0;             // bytes read from the file so far
    size_t dropped_ = 0;          // bytes let go of before the first one at hand
    // The file's bytes at hand, when it is read a buffer-full at a time: a buffer of a megabyte is
    // a block of its own, given back whole.
    struct BlockFree {
        size_t bytes = 0;
        void operator()(char* p) const noexcept { platform::FreeLargeBlock(p, bytes); }
    };
    using ReadBuffer = std::unique_ptr<char, BlockFree>;
    ReadBuffer buf_{nullptr, BlockFree{}};
    size_t capacity_ = 0;
    bool at_line_start_ = true;
    std::string unquoted_;        // a text whose doubled quotes were made single
    std::vector<char> bytes_;     // the bytes of a byte-coded text
    std::vector<char> chars_;     // and its characters
};

void ReadHead(ItemReader& r, SubEventHead& h) { HeadItems(r, h); }

// The once-a-day guards: a start or end whose time has passed today counts as run today.
void SetSlotDates(SubEventHead& h, const LoadMoment& m) {
    h.LastStartDate = NeverDate();
    h.LastEndDate = NeverDate();
    const float now = static_cast<float>(m.now_seconds);
    if (now > static_cast<float>(h.StartSeconds)) h.LastStartDate = m.today;
    if (now > static_cast<float>(h.EndSeconds)) h.LastEndDate = m.today;
}

}  // namespace

void StampLoadMoment(EventTable& table, const LoadMoment& moment) {
    // Tens of thousands of records, each slot on a cache line of its own: shared out among the
    // threads, a stretch of records each (every stored element may change).
    EventRecords& records = table.Records();
    constexpr size_t kStretch = 512;
    const size_t count = records.size();
    RunSideBySide((count + kStretch - 1) / kStretch, SideBySideThreads(8), [&](size_t k) {
        for (size_t i = std::max<size_t>(1, k * kStretch), end = std::min(count, (k + 1) * kStretch); i < end; ++i) {
            EventRecord& e = records[i];
            for (ServerPart& s : e.server) SetSlotDates(s.head, moment);
            for (VtrPart& v : e.vtr) SetSlotDates(v.head, moment);
            for (RouterPart& rt : e.router) SetSlotDates(rt.head, moment);
            SetSlotDates(e.alarm.head, moment);
            SetSlotDates(e.gpi.head, moment);
            for (ProcPart& p : e.proc) SetSlotDates(p.head, moment);
        }
    });
}

namespace {

void ReadServer(ItemReader& r, ServerPart& s, ServerLayout layout, bool decode, const LoadMoment& m) {
    ReadHead(r, s.head);
    auto id = [&](std::string& into) {
        if (decode) {
            r.CodesText(into);
        } else {
            r.Text(into);
        }
    };
    id(s.EveryDayID);
    for (std::string& d : s.DayIDs) id(d);
    s.Server = r.Int();
    s.Command = r.Int();
    id(s.Description);
    id(s.Agency);
    id(s.Type);
    s.ExpireDays = r.Int();
    s.Increment = r.Bool();
    for (int i = 0; i < 4; ++i) s.AudioLevels[static_cast<size_t>(i)] = r.Dbl();
    if (layout >= ServerLayout::Aspect) s.Aspect = r.Int();
    if (layout >= ServerLayout::TimecodeType) s.TimecodeType = r.Int();
    if (layout >= ServerLayout::Preset) r.Text(s.PresetTimecode);
    if (layout >= ServerLayout::Audio8) {
        const int last = layout >= ServerLayout::Audio16 ? 16 : 8;
        for (int i = 4; i < last; ++i) s.AudioLevels[static_cast<size_t>(i)] = r.Dbl();
    }
    SetSlotDates(s.head, m);
    if (Trim(s.PresetTimecode).empty()) s.PresetTimecode = std::string(kEmptyTimecode);
}

void ReadEvent(ItemReader& r, EventRecord& e, ServerLayout layout, bool& decode, const LoadMoment& m) {
    OverallPart& o = e.overall;
    o.FromDate = r.Date();
    o.ToDate = r.Date();
    r.Text(o.StartTime);
    r.Text(o.EndTime);
    r.Text(o.Duration);
    r.Days(o.Days);
    o.Active = r.Int();
    o.LastDevice = r.Int();
    r.Text(o.Sort);
    // The description is read raw: its marker and byte codes are plain characters.
    std::string_view description = r.RawText();
    o.Status = kStatusWaiting;
    if (description.substr(0, kUnicodeMarker.size()) == kUnicodeMarker) {
        description.remove_prefix(kUnicodeMarker.size());
        decode = true;   // for this and every later event of the file
    }
    if (decode) {
        r.CodesText(o.Description, description);
    } else {
        AssignText(o.Description, description);
    }
    for (ServerPart& s : e.server) ReadServer(r, s, layout, decode, m);
    for (VtrPart& v : e.vtr) {
        VtrItems(r, v);
        SetSlotDates(v.head, m);
    }
    for (RouterPart& rt : e.router) {
        RouterItems(r, rt);
        SetSlotDates(rt.head, m);
    }
    AlarmPart& a = e.alarm;
    ReadHead(r, a.head);
    a.StartAlarmType = r.Int();
    if (decode) {
        r.CodesText(a.StartMsg);
    } else {
        r.Text(a.StartMsg);
    }
    a.EndAlarmType = r.Int();
    if (decode) {
        r.CodesText(a.EndMsg);
    } else {
        r.Text(a.EndMsg);
    }
    SetSlotDates(a.head, m);
    GpiItems(r, e.gpi);
    SetSlotDates(e.gpi.head, m);
    for (ProcPart& p : e.proc) {
        ProcItems(r, p);
        SetSlotDates(p.head, m);
    }
}

// Where each event of the rest of a file would begin (every 13th line), counted from the rest's
// first byte, and the rest's size. Lines are taken a stretch of bytes at a time (`take` with the
// next stretch, until it gives an empty one); a line runs to its LF or to the end.
struct EventStarts {
    std::vector<size_t> starts;
    size_t lines = 0;
    size_t size = 0;
    bool open = false;   // the last stretch ended inside a line

    void Take(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (!open) {
                if (lines % kEventLines == 0) starts.push_back(size + i);
                ++lines;
                open = true;
            }
            const void* nl = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
            if (nl == nullptr) break;
            i = static_cast<size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
            open = false;
        }
        size += bytes.size();
    }
};

// The buffer-full a thread reads at a time where a file is read in pieces side by side.
constexpr size_t kPieceBuffer = size_t{256} << 10;
// How many pieces a thread is given, about, where a file is read side by side.
constexpr size_t kPiecesPerThread = 6;

// The event starts of the rest of an open file from `offset` on (about `left` bytes, the file's
// size as looked at), as EventStarts takes them from the whole rest; nothing where the file cannot
// be read (the one pass then reads it, and reports what it meets). The rest is cut into
// stretches, one a thread: each reads its stretch a buffer-full at a time (no copy of the file is
// held; a small buffer, used over and over, stays in the cache) and notes its line ends, and the
// lines are then counted over the stretches in order. The last stretch reads to the file's end.
std::optional<EventStarts> FileEventStarts(int fd, off_t offset, size_t left, size_t chunk, unsigned threads) {
    const size_t buffer = std::min(chunk, kPieceBuffer);
    // Four stretches at most: the file's bytes are copied faster than more threads start.
    const size_t parts = std::clamp<size_t>(left / buffer, 1, std::clamp(threads, 1u, 4u));
    struct Stretch {
        size_t begin = 0, end = 0;      // in the rest; the last one's end is where the file ends
        std::vector<size_t> line_ends;  // where its LFs are, in the rest
        bool read = false;              // read whole
    };
    std::vector<Stretch> stretches(parts);
    for (size_t k = 0; k < parts; ++k) {
        stretches[k].begin = left * k / parts;
        stretches[k].end = k + 1 == parts ? static_cast<size_t>(-1) : left * (k + 1) / parts;
    }
    RunSideBySide(parts, threads, [&](size_t k) {
        Stretch& s = stretches[k];
        std::unique_ptr<char[]> buf = std::make_unique_for_overwrite<char[]>(buffer);
        for (size_t at = s.begin; at < s.end;) {
            const ssize_t n = ::pread(fd, buf.get(), std::min(buffer, s.end - at), offset + static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;
            if (n == 0) {
                // The file ended early: only the last stretch may end so.
                if (k + 1 < parts) return;
                s.end = at;
                break;
            }
            for (const char *p = buf.get(), *end = buf.get() + n;
                 (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p) {
                s.line_ends.push_back(at + static_cast<size_t>(p - buf.get()));
            }
            at += static_cast<size_t>(n);
        }
        s.read = true;
    });
    EventStarts found;
    for (const Stretch& s : stretches) {
        if (!s.read) return std::nullopt;
    }
    found.size = stretches.back().end;
    // A line begins at the first byte and after every LF but one that ends the rest.
    auto line_at = [&found](size_t at) {
        if (found.lines % kEventLines == 0) found.starts.push_back(at);
        ++found.lines;
    };
    if (found.size > 0) line_at(0);
    for (const Stretch& s : stretches) {
        for (size_t at : s.line_ends) {
            if (at + 1 < found.size) line_at(at + 1);
        }
    }
    return found;
}

// The header and every event the reader holds, into a new table.
// After the file's first event: the rest of the file, cut where its events begin and read in
// pieces side by side into a new table that takes the place of `table`. The rest is the bytes the
// reader holds where it holds the whole file; where it reads an open file a buffer-full at a time,
// each piece reads its part of the file the same way (so the file is never held whole). The
// number of pieces read, or 0 (table, reader and decode untouched) where the rest is too small,
// cannot be cut at 13 lines an event, or a piece did not end where the next begins in the same
// state, or met an error: then the one pass reads on.
int ReadPiecesSideBySide(const ItemReader& reader, EventTable& table, ServerLayout layout, bool decode,
                         const LoadMoment& m, const ParallelRead& how) {
    if (!reader.AtLineStart() || table.UBound() != 1) return 0;
    const std::optional<std::string_view> held = reader.Rest();
    const std::optional<ItemReader::FilePlace> file = held ? std::nullopt : reader.InFile();
    if (held ? !how.Cuts(held->size()) : !file || !how.Cuts(file->left)) return 0;
    EventStarts found;
    if (held) {
        found.Take(*held);
    } else if (std::optional<EventStarts> read =
                   FileEventStarts(file->fd, file->offset, file->left, reader.Chunk(), how.threads)) {
        found = std::move(*read);
    } else {
        return 0;
    }
    const std::vector<size_t>& starts = found.starts;
    if (found.lines % kEventLines != 0) return 0;
    const size_t events = starts.size();
    if (events + 1 > static_cast<size_t>(EventTable::kMaxStoredEvents)) return 0;
    const size_t rest_size = found.size;
    // Pieces of about equal bytes (events differ much in size), several a thread: a thread that
    // comes free takes the next, so none is left reading a long piece alone at the end.
    const size_t wanted = std::min({rest_size / how.piece_bytes, size_t{how.threads} * kPiecesPerThread, events});
    std::vector<size_t> cuts;   // the event each piece begins with, ascending, the first 0
    cuts.reserve(wanted);
    for (size_t j = 0; j < wanted; ++j) {
        const size_t at = rest_size * j / std::max<size_t>(wanted, 1);
        const size_t first = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
        if (first < events && (cuts.empty() || first > cuts.back())) cuts.push_back(first);
    }
    const size_t count = cuts.size();
    if (count < 2) return 0;

    struct Piece {
        size_t begin = 0, end = 0;     // in the rest of the file
        size_t first = 0, events = 0;  // the records it fills
        bool joined = false;           // read whole, and ended where the next piece begins
        bool decode = false;           // whether texts are byte-coded after it
    };
    std::vector<Piece> pieces(count);
    for (size_t j = 0; j < count; ++j) {
        const size_t first = cuts[j], next = j + 1 < count ? cuts[j + 1] : events;
        pieces[j].begin = starts[first];
        pieces[j].end = next < events ? starts[next] : rest_size;
        pieces[j].first = 2 + first;
        pieces[j].events = next - first;
    }
    EventTable read;
    read.Reserve(static_cast<int>(events + 2));
    *read.Event(read.Append()) = *table.Event(1);
    // The records are built on the threads, each piece's by the thread that fills it: their
    // memory is first written there (the kernel clears it a page at a time as it is), not all on
    // this one. A piece no thread came to (a thread failed) is built here before `read` goes.
    std::vector<char> built(count, 0);
    read.AppendUnbuilt(events);
    EventRecords& records = read.Records();
    struct BuildTheRest {
        const std::vector<Piece>& pieces;
        std::vector<char>& built;
        EventRecords& records;
        ~BuildTheRest() {
            for (size_t j = 0; j < pieces.size(); ++j) {
                if (built[j]) continue;
                for (size_t k = 0; k < pieces[j].events; ++k) EventTable::BuildBlank(records[pieces[j].first + k]);
            }
        }
    } build_the_rest{pieces, built, records};
    RunSideBySide(count, how.threads, [&](size_t j) {
        Piece& p = pieces[j];
        for (size_t k = 0; k < p.events; ++k) EventTable::BuildBlank(records[p.first + k]);
        built[j] = 1;
        std::optional<ItemReader> held_reader, file_reader;
        if (held) {
            held_reader.emplace(held->substr(p.begin));
        } else {
            // A buffer of a quarter of a megabyte each: from the heap, used again by the thread's
            // next piece, and in the cache while its items are taken.
            file_reader.emplace(file->fd, rest_size - p.begin, std::min(reader.Chunk(), kPieceBuffer),
                                file->offset + static_cast<off_t>(p.begin));
        }
        ItemReader& r = held ? *held_reader : *file_reader;
        bool coded = decode;
        try {
            for (size_t k = 0; k < p.events; ++k) {
                if (r.AtEnd()) return;
                ReadEvent(r, records[p.first + k], layout, coded, m);
            }
            p.joined = j + 1 == count ? r.AtEnd() : r.Offset() == p.end - p.begin && r.AtLineStart();
            p.decode = coded;
        } catch (const ReadFailure&) {
            // Read again in one pass, which finds the error and its line.
        } catch (const ReadError&) {
            // The file could not be read here: the one pass reads it again and reports it.
        }
    });
    for (size_t j = 0; j < count; ++j) {
        // Each piece began as if no text before it turned byte-coding on.
        if (!pieces[j].joined || (j > 0 && pieces[j - 1].decode != decode)) return 0;
    }
    table = std::move(read);
    return static_cast<int>(count);
}

EventBaseParse ReadEventBase(ItemReader& reader, const LoadMoment& moment, const ParallelRead& how) {
    EventBaseParse result;
    const std::optional<std::string_view> first = reader.FirstLine();
    if (!first) {
        result.error = PastEnd();
        result.line = 1;
        return result;
    }
    if (first->size() >= 6 && first->substr(0, 3) == "QVX") {
        // A version beyond the integer range is no version any station wrote: -1 is refused below.
        result.version = CInt32(Val(first->substr(3, 4))).value_or(-1);
    }
    if (result.version != 0) {
        if (result.version < 0 || LayoutFor(result.version) == ServerLayout::None) {
            // No station wrote such a header: reading it in any layout would misread every item.
            result.error = {13, "Unknown EventBase file version " + std::string(*first)};
            result.line = 1;
            return result;
        }
        reader.TakeHeader(first->size());
    }
    const ServerLayout layout = LayoutFor(result.version);
    EventTable table;
    // An event takes 13 lines: room for them all, so that the records are not moved while
    // growing (with an eighth more where the lines were reckoned from the first part of a file).
    auto make_room = [&] {
        size_t events = reader.LinesLeft() / kEventLines + 2;
        if (!reader.Whole()) events += events / 8;
        table.Reserve(static_cast<int>(std::min<size_t>(events, EventTable::kMaxStoredEvents + 1)));
    };
    // A file that may be read in pieces gets its room there (in a table of its own).
    const std::optional<std::string_view> held = reader.Rest();
    const std::optional<ItemReader::FilePlace> file = held ? std::nullopt : reader.InFile();
    const bool may_cut = held ? how.Cuts(held->size()) : file && how.Cuts(file->left);
    if (!may_cut) make_room();
    bool decode = false;
    try {
        // The first event alone tells whether the file's texts are byte-coded; the rest of a
        // large file held whole may then be read in pieces side by side.
        if (!reader.AtEnd()) {
            ReadEvent(reader, *table.Event(table.Append()), layout, decode, moment);
            ++result.events;
        }
        if (may_cut) {
            if (const int pieces = ReadPiecesSideBySide(reader, table, layout, decode, moment, how)) {
                result.pieces = pieces;
                result.events = table.UBound();
                result.table = std::move(table);
                return result;
            }
            make_room();
        }
        while (!reader.AtEnd()) {
            const int index = table.Append();
            if (index == 0) throw ReadFailure{{7, "Out of memory: more than 32767 events"}};
            ReadEvent(reader, *table.Event(index), layout, decode, moment);
            ++result.events;
        }
    } catch (const ReadFailure& f) {
        result.error = f.error;
        result.line = reader.Line();
        return result;
    }
    result.table = std::move(table);
    return result;
}

}  // namespace

EventBaseFileError FileErrorOf(int err) {
    switch (err) {
        case ENOENT: return {53, "File not found"};
        case ENOTDIR: return {76, "Path not found"};
        case EACCES:
        case EPERM:
        case EROFS: return {70, "Permission denied"};
        case ENOSPC:
        case EDQUOT: return {61, "Disk full"};
        case ENAMETOOLONG: return {52, "Bad file name or number"};
        case EISDIR: return {75, "Path/File access error"};
        default: return {57, std::string("Device I/O error: ") + std::strerror(err)};
    }
}

std::string ErrorBoxText(const std::string& error_word, const EventBaseFileError& error) {
    return error_word + "! ( " + error.description + " ) ( " + std::to_string(error.number) + " )";
}

namespace {

void WriteHeader(OutBuffer& out) {
    LineWriter w(out);
    const std::string header = "QVX" + std::to_string(kEventBaseFileVersion);
    char* p = out.Room(header.size());
    std::memcpy(p, header.data(), header.size());
    out.Commit(p + header.size());
    w.End();
}

// The stored events from index `from` on (free slots left out), while the sink takes them.
void WriteEvents(const EventRecords& events, size_t from, OutBuffer& out) {
    for (size_t i = from; i < events.size() && out.Ok(); ++i) {
        if (!events[i].IsFree()) WriteEvent(out, events[i]);
    }
}

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool Take(std::string_view bytes) override {
        out_ += bytes;
        return true;
    }

private:
    std::string& out_;
};

// Straight into the file, a buffer-full at a time; the first error stops the writing.
class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool Take(std::string_view bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

}  // namespace

std::string WriteEventBaseBytes(const EventTable& table) {
    std::string bytes;
    StringSink sink(bytes);
    OutBuffer out(sink);
    WriteHeader(out);
    const EventRecords& events = table.Records();
    size_t i = 1;
    while (i < events.size() && events[i].IsFree()) ++i;
    if (i < events.size()) {
        // Room for every event at the first one's size and a margin: growing a string of tens
        // of megabytes by doubling moves it over and over.
        const size_t before = out.Pending();
        WriteEvent(out, events[i]);
        const size_t per_event = out.Pending() - before;
        bytes.reserve(before + (events.size() - i) * (per_event + per_event / 4));
        AdviseLargePages(bytes.data(), bytes.capacity());
        WriteEvents(events, i + 1, out);
    }
    out.Flush();
    return bytes;
}

ParallelRead DefaultParallelRead() { return ParallelRead{SideBySideThreads(8)}; }

EventBaseParse ParseEventBaseBytes(std::string_view bytes, const LoadMoment& moment, ParallelRead how) {
    ItemReader reader(bytes);
    return ReadEventBase(reader, moment, how);
}

std::optional<EventBaseFileError> SaveEventBase(const EventTable& table, const std::string& path) {
    if (path.empty()) return EventBaseFileError{52, "Bad file name or number"};
    // Through the one safe replace: links, owner and mode kept, the old file whole on a failure.
    const int err = platform::ReplaceFileContent(path, [&table](int fd) {
        FileSink sink(fd);
        {
            OutBuffer out(sink);
            WriteHeader(out);
            WriteEvents(table.Records(), 1, out);
            out.Flush();
        }
        return sink.Error();
    });
    if (err != 0) return FileErrorOf(err == ENOENT ? ENOTDIR : err);   // the folder is missing
    return std::nullopt;
}

size_t ReckonEventBaseEvents(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st{};
    std::string head(size_t{256} << 10, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    if (got <= 0) return 0;
    const auto lines = static_cast<size_t>(std::count(head.data(), head.data() + got, '\n'));
    if (lines == 0) return 0;
    const double per_byte = static_cast<double>(lines) / static_cast<double>(got);
    return static_cast<size_t>(per_byte * static_cast<double>(st.st_size)) / kEventLines + 1;
}

EventBaseParse LoadEventBase(const std::string& path, const LoadMoment& moment, size_t chunk, ParallelRead how) {
    EventBaseParse result;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        result.error = FileErrorOf(errno);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = FileErrorOf(EISDIR);
        return result;
    }
    // Opened without waiting, and read only as the regular file it was found to be: a FIFO named
    // as the file would hold the station until something wrote to it (and its schedule would be
    // what came through it), a device would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = FileErrorOf(errno);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = FileErrorOf(EISDIR);
        return result;
    }
    const size_t size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    // Read a buffer-full at a time while the items are taken (ItemReader); a file large enough to
    // be read in pieces side by side has each piece read so too.
    try {
        ItemReader reader(fd, size, chunk);
        result = ReadEventBase(reader, moment, how);
    } catch (const ReadError& e) {
        result = EventBaseParse{};
        result.error = FileErrorOf(e.err);
    }
    return result;
}

}  // namespace qvx
