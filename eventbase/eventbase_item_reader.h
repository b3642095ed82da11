// Reading an EventBase file's items: the reader the load (eventbase_file.cpp) takes events with,
// over a whole file's bytes or an open file a buffer-full at a time. Internal to the EventBase
// file's code.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_file_items.h"
#include "platform/large_pages.h"
#include "text/utf8.h"

namespace qvx {

// --- Errors, numbered as the station's error box numbers them --------------------------------

EventBaseFileError TypeMismatch() { return {13, "Type mismatch"}; }
EventBaseFileError Overflow() { return {6, "Overflow"}; }
EventBaseFileError PastEnd() { return {62, "Input past end of file"}; }

// --- Reading ---------------------------------------------------------------------------------

// The server line's items after the head, by the header's version.
enum class ServerLayout { None, V0, Aspect, TimecodeType, Preset, Audio8, Audio16 };

inline ServerLayout LayoutFor(int version) {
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
inline std::string_view TrimBlanks(std::string_view t) {
    if (t.empty() || (t.front() != ' ' && t.back() != ' ')) return t;
    return Trim(t);
}

inline bool AllDigits(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

inline bool IsAscii(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Windows-1252 bytes into UTF-8 (Windows1252ToUtf8); ASCII, nearly every text of a file, as it is.
inline void AssignText(std::string& into, std::string_view bytes) {
    if (IsAscii(bytes)) {
        into.assign(bytes);
    } else {
        into = Windows1252ToUtf8(bytes);
    }
}

// The character c as UTF-8 from p on; past its last byte.
inline char* PutUtf8(char* p, char32_t c) {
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
inline void AssignUtf16LeAsUtf8(std::string& into, std::string_view bytes, std::vector<char>& scratch) {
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
inline bool TakeWrittenCode(const char*& p, const char* end, unsigned& v) {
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
inline std::optional<size_t> DecodeByteCodeUnits(std::string_view codes, std::vector<char>& chars) {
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
inline std::optional<size_t> DecodeWrittenByteCodes(std::string_view codes, std::vector<char>& bytes) {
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
inline std::optional<double> PlainDecimal(std::string_view t) {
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
inline const char* FindFirstOf(const char* p, const char* end) {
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

}  // namespace qvx
