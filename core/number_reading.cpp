/*
 * Reads numbers from text and writes them back as text. Val walks the characters through a Reader
 * that hides blanks, collects a clean decimal string and converts it once; hexadecimal and octal
 * digits are summed up directly. The whole-number conversions take such a double, round it with
 * RoundHalfEven and only then test the range, so text goes through Val first and overflow shows up
 * as an empty optional.
 */
#include "core/number_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qvx {

namespace {

bool Ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The characters of the text without the ignored ones, looked at one by one.
class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) { Skip(); }
    bool AtEnd() const { return i_ >= t_.size(); }
    // The NUL returned at the end is no digit, sign or point, so the scanning loops stop there
    // without a bounds test of their own.
    char Peek() const { return AtEnd() ? '\0' : t_[i_]; }
    void Next() { ++i_; Skip(); }
    // The character after the current one (ignoring blanks), without moving.
    char PeekSecond() const {
        // The copy holds just a view and an index, so looking ahead is cheap and leaves this
        // reader where it was.
        Reader r = *this;
        if (r.AtEnd()) return '\0';
        r.Next();
        return r.Peek();
    }

private:
    void Skip() { while (i_ < t_.size() && Ignored(t_[i_])) ++i_; }
    std::string_view t_;
    // Rests on a character that counts or at the end, because the constructor and Next both finish
    // with Skip.
    std::size_t i_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Stops at the first digit the radix lacks: "&O18" reads 1, "&H1F" reads 1 * 16 + 15 = 31. Summing
// in a double keeps long inputs from wrapping.
double ReadRadix(Reader& r, int radix) {
    double value = 0;
    for (;;) {
        const int d = HexDigit(r.Peek());
        if (d < 0 || d >= radix) break;
        value = value * radix + d;
        r.Next();
    }
    return value;
}

}  // namespace

double Val(std::string_view text) {
    Reader r(text);
    if (r.Peek() == '&') {
        const char kind = r.PeekSecond();
        if (kind == 'H' || kind == 'h' || kind == 'O' || kind == 'o') {
            r.Next();
            r.Next();
            return ReadRadix(r, (kind == 'H' || kind == 'h') ? 16 : 8);
        }
        return 0;
    }
    // Gather the number's characters without the blanks, then convert them in one step so the
    // result is the correctly rounded double of the decimal text.
    std::string digits;
    // The sign is kept apart because std::from_chars accepts no leading plus.
    bool negative = false;
    if (r.Peek() == '+' || r.Peek() == '-') {
        negative = r.Peek() == '-';
        r.Next();
    }
    bool any = false;
    while (IsDigit(r.Peek())) { digits += r.Peek(); any = true; r.Next(); }
    if (r.Peek() == '.') {
        r.Next();
        std::string fraction;
        while (IsDigit(r.Peek())) { fraction += r.Peek(); any = true; r.Next(); }
        // ".5" becomes "0.5" and "1.5" is put together again, while "1." stays "1" because an
        // empty fraction adds no point.
        if (!fraction.empty()) digits += (digits.empty() ? "0." : ".") + fraction;
    }
    if (!any) return 0;
    if (r.Peek() == 'E' || r.Peek() == 'e') {
        Reader save = r;
        std::string exp = "e";
        r.Next();
        if (r.Peek() == '+' || r.Peek() == '-') { exp += r.Peek(); r.Next(); }
        bool exp_digits = false;
        while (IsDigit(r.Peek())) { exp += r.Peek(); exp_digits = true; r.Next(); }
        // An "E" without digits after it is no exponent: "12E+" reads 12.
        if (exp_digits) digits += exp;
        else r = save;
    }
    double value = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars leaves value untouched when the result is out of range, so it is set here:
    // "1E400" gives infinity, "1E-400" gives 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, by the size of the exponent.
        const auto e = digits.find('e');
        const bool tiny = e != std::string::npos && digits.compare(e + 1, 1, "-") == 0;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    // Reached only for an exact half. The test also holds below zero: -2.5 has the floor -3, whose
    // remainder is -1, so the result is -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

namespace {
template <typename T>
std::optional<T> Whole(double value) {
    const double r = RoundHalfEven(value);
    // The rounded value is compared, so for 16 bits 32767.4 fits as 32767 but 32767.5 becomes
    // 32768 and is refused. The test must precede the cast, which is undefined for a value outside
    // the type.
    if (std::isnan(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}
}  // namespace

std::optional<int16_t> CInt16(double value) { return Whole<int16_t>(value); }
std::optional<int32_t> CInt32(double value) { return Whole<int32_t>(value); }
std::optional<uint8_t> CByte(double value) { return Whole<uint8_t>(value); }

std::string NumberText(long long value) { return std::to_string(value); }

std::string NumberText(double value) {
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) return value > 0 ? "1.79769313486232E+308" : "-1.79769313486232E+308";
    // Negative zero also compares equal to 0, so it is written "0" and not "-0".
    if (value == 0) return "0";
    // Independent of the locale (a decimal point always), exponent as "E+20".
    char buf[40];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written "0.3".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string SignedNumberText(long long value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace qvx
