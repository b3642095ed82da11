/*
 * Converts timecodes between text, BCD bytes, frame counts and Timecode values, adds and subtracts
 * them, and filters the keys typed into a timecode box. Texts and bytes are first read into
 * TimecodeFields; FieldsFrames turns fields into a count, and CountFields or FramesToTimecode
 * splits a count again. The text and value versions of the arithmetic, the BCD writers and the
 * seconds share their helpers (Calc, FieldsToBcd, FieldsSeconds), so a change of a rule there
 * reaches both. The key filter reports through the references its caller passes.
 */
#include "core/timecode.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text_utils.h"

namespace qvx {

// Timecode::Rate in the header holds the same two numbers for the constexpr members; the two must
// change together, or values and texts would count differently.
int FramesPerSecond(VideoStandard s) { return s == VideoStandard::Pal ? 25 : 30; }
FrameCount FramesPerMinute(VideoStandard s) { return 60LL * FramesPerSecond(s); }
FrameCount FramesPerHour(VideoStandard s) { return 3600LL * FramesPerSecond(s); }
FrameCount FramesPerDay(VideoStandard s) { return 24 * FramesPerHour(s); }
int HighestFrame(VideoStandard s) { return FramesPerSecond(s) - 1; }

namespace {

// A field of two characters read by the number-reading rule as a whole number; two characters
// cannot hold a value outside 16 bits.
int ReadField(std::string_view text, std::size_t position) {
    return CInt16(Val(Mid(text, position, 2))).value_or(0);
}

std::string TwoDigits(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

// Decimal digits of v read as hexadecimal digits: 59 becomes 0x59. A negative value gives 0, a
// value of 100 or more keeps its last two digits (the byte holds two).
uint8_t ToBcd(int v) {
    if (v < 0) return 0;
    v %= 100;
    return static_cast<uint8_t>((v / 10) * 16 + v % 10);
}

bool ElevenChars(std::string_view t) { return CharCount(t) == 11; }

}  // namespace

TimecodeFields ReadTimecodeFields(std::string_view timecode) {
    return {ReadField(timecode, 1), ReadField(timecode, 4), ReadField(timecode, 7),
            ReadField(timecode, 10)};
}

TimecodeText FormatTimecode(long long h, long long m, long long s, long long f) {
    const auto two = [](long long v) { return v >= 0 && v <= 99; };
    if (two(h) && two(m) && two(s) && two(f)) {
        // Every field of two digits: the common case, written in place.
        TimecodeText out("00:00:00;00");
        const long long fields[4] = {h, m, s, f};
        for (int i = 0; i < 4; ++i) {
            out[static_cast<std::size_t>(3 * i)] = static_cast<char>('0' + fields[i] / 10);
            out[static_cast<std::size_t>(3 * i + 1)] = static_cast<char>('0' + fields[i] % 10);
        }
        return out;
    }
    // Negative fields and fields of 100 or more come here and may widen the text: 100 hours give
    // "100:00:00;00", twelve characters, which the arithmetic below then refuses as an operand.
    return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s) + ";" + TwoDigits(f);
}

// Takes off the largest unit first and carries the remainder down. At 25 frames per second, 93784
// frames are 1 hour (90000), 2 minutes (3000), 31 seconds (775) and 9 frames: "01:02:31;09".
TimecodeText FramesToTimecode(VideoStandard standard, FrameCount t) {
    if (t < 0) return TimecodeText(kEmptyTimecode);
    const FrameCount h = t / FramesPerHour(standard);
    t %= FramesPerHour(standard);
    const FrameCount m = t / FramesPerMinute(standard);
    t %= FramesPerMinute(standard);
    const FrameCount s = t / FramesPerSecond(standard);
    t %= FramesPerSecond(standard);
    return FormatTimecode(h, m, s, t);
}

namespace {

// The fields are not checked against their usual ranges; an excess simply counts on. At 25 frames
// per second "00:00:01;27" makes 52 frames, the same count as "00:00:02;02".
FrameCount FieldsFrames(VideoStandard standard, const TimecodeFields& f) {
    return f.hours * FramesPerHour(standard) + f.minutes * FramesPerMinute(standard) +
           static_cast<FrameCount>(f.seconds) * FramesPerSecond(standard) + f.frames;
}

// The fields of a frame count as FramesToTimecode writes them (all 0 for a negative count).
TimecodeFields CountFields(VideoStandard standard, FrameCount t) {
    if (t < 0) return {};
    TimecodeFields f;
    f.hours = static_cast<int>(t / FramesPerHour(standard));
    t %= FramesPerHour(standard);
    f.minutes = static_cast<int>(t / FramesPerMinute(standard));
    t %= FramesPerMinute(standard);
    f.seconds = static_cast<int>(t / FramesPerSecond(standard));
    f.frames = static_cast<int>(t % FramesPerSecond(standard));
    return f;
}

std::size_t DigitsOf(long long v) {   // as "%02lld" writes it
    // Negating in unsigned arithmetic also works for the lowest long long. The count for a
    // negative value starts at 2 because the minus sign takes up one place of the printed width.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::size_t d = v < 0 ? 2 : 1;
    while (u >= 10) { u /= 10; ++d; }
    return std::max<std::size_t>(d, 2);
}

}  // namespace

FrameCount TimecodeToFrames(VideoStandard standard, std::string_view timecode) {
    return FieldsFrames(standard, ReadTimecodeFields(timecode));
}

Timecode Timecode::FromText(VideoStandard standard, std::string_view text) {
    return {standard, TimecodeToFrames(standard, text)};
}

Timecode Timecode::FromTextFields(VideoStandard standard, std::string_view text) {
    return FromFields(standard, ReadTimecodeFields(text));
}

// Stores the count and the fields side by side: arithmetic and comparison use the count, text and
// BCD output use the fields. Any change to one after this point would have to change the other
// too.
Timecode Timecode::FromFields(VideoStandard standard, TimecodeFields fields) {
    Timecode t(standard, FieldsFrames(standard, fields));
    t.form_ = Form::Fields;
    t.hours_ = fields.hours;
    t.minutes_ = static_cast<int16_t>(fields.minutes);
    t.seconds_ = static_cast<int16_t>(fields.seconds);
    t.field_frames_ = static_cast<int16_t>(fields.frames);
    return t;
}

TimecodeFields Timecode::Fields() const {
    switch (form_) {
        case Form::Blank: return {};
        case Form::Fields: return {hours_, minutes_, seconds_, field_frames_};
        case Form::Count: break;
    }
    return CountFields(standard_, frames_);
}

TimecodeText Timecode::Text() const {
    if (form_ == Form::Blank) return {};
    const TimecodeFields f = Fields();
    return FormatTimecode(f.hours, f.minutes, f.seconds, f.frames);
}

// Must agree with FormatTimecode, because CalcValue uses it for the eleven-character test that
// CalcText makes on a real text. The 3 stands for the two colons and the semicolon.
std::size_t Timecode::TextLength() const {
    if (form_ == Form::Blank) return 0;
    const TimecodeFields f = Fields();
    return DigitsOf(f.hours) + DigitsOf(f.minutes) + DigitsOf(f.seconds) + DigitsOf(f.frames) + 3;
}

bool Timecode::SameText(const Timecode& other) const {
    // A blank value matches only another blank one, so it differs from a value showing
    // "00:00:00;00" although both count 0 frames.
    if (IsBlank() || other.IsBlank()) return IsBlank() == other.IsBlank();
    const TimecodeFields a = Fields(), b = other.Fields();
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
}

// Rereads the shown fields at the other rate instead of keeping the time, which is what At does. A
// count of 40 at 30 frames per second shows "00:00:01;10"; at 25 this gives 35 frames, while At
// gives 33.
FrameCount Timecode::FramesAt(VideoStandard standard) const {
    if (form_ == Form::Count && frames_ < 0) return 0;   // shown as "00:00:00;00"
    if (standard == standard_) return frames_;
    return FieldsFrames(standard, Fields());
}

// At the same rate the value comes back whole, with its fields or blank form. At another rate the
// result is a plain count, so fields kept from a reply are no longer shown.
Timecode Timecode::At(VideoStandard standard) const {
    if (standard == standard_) return *this;
    const FrameCount scaled = frames_ * Rate(standard);
    const FrameCount from = Rate(standard_);
    // Division in C++ rounds toward zero, so a negative value with a remainder needs one more
    // taken off to round down. For -1 frame going from 25 to 30, -30 / 25 is -1 with a remainder,
    // and the result is -2.
    return {standard, scaled / from - ((scaled % from != 0) && (scaled < 0))};
}

Timecode Timecode::WithinDay() const {
    const FrameCount day = Day(standard_).frames_;
    // The first remainder may be negative, so a day is added before the second one. At 30 frames
    // per second, -1 becomes 2591999, shown as "23:59:59;29".
    return {standard_, ((frames_ % day) + day) % day};
}

std::optional<TimecodeOp> TimecodeOpFromText(std::string_view op) {
    if (op == "+") return TimecodeOp::Add;
    if (op == "-") return TimecodeOp::Subtract;
    return std::nullopt;
}

namespace {

// The common part of every addition on frame counts at one rate; `wrap` empty means
// CalcTimecode's rules. Empty when the result is "00:00:00;00" by rule.
std::optional<Timecode> Calc(VideoStandard standard, FrameCount ta, FrameCount tb, TimecodeOp op,
                             std::optional<bool> wrap) {
    FrameCount t = 0;
    if (op == TimecodeOp::Subtract) {
        if (ta < tb) {
            if (!wrap || !*wrap) return std::nullopt;
            // Borrows a single day: 01:00:00;00 minus 23:00:00;00 gives 02:00:00;00. When b is
            // more than a day ahead of a, the result is still negative and the check below refuses
            // it.
            t = ta + FramesPerDay(standard) - tb;
        } else {
            t = ta - tb;
        }
    } else {
        t = ta + tb;
    }
    // Fields read from text may be negative ("-1:00:00;00"), so a sum may be too.
    if (t < 0) return std::nullopt;
    const FrameCount hours = t / FramesPerHour(standard);
    // The three states of wrap part here. Empty refuses 24 hours or more, false lets the hours
    // grow, and true takes off one day, so 23 hours plus 2 hours give 01:00:00;00. Since only one
    // day comes off, 50 hours plus 10 hours still leave 36.
    if (!wrap) {
        if (hours > 23) return std::nullopt;
    } else if (*wrap && hours > 23) {
        t -= FramesPerDay(standard);
    }
    return Timecode(standard, t);
}

TimecodeText CalcText(VideoStandard standard, std::string_view a, std::string_view b, TimecodeOp op,
                      std::optional<bool> wrap) {
    if (!ElevenChars(a) || !ElevenChars(b)) return TimecodeText(kEmptyTimecode);
    const std::optional<Timecode> t =
        Calc(standard, TimecodeToFrames(standard, a), TimecodeToFrames(standard, b), op, wrap);
    return t ? t->Text() : TimecodeText(kEmptyTimecode);
}

Timecode CalcValue(VideoStandard standard, const Timecode& a, const Timecode& b, TimecodeOp op,
                   std::optional<bool> wrap) {
    // Repeats the length rule of CalcText, so a blank value (length 0) or one with three-digit
    // hours gives zero here as well. FramesAt rather than At then counts each operand as its text
    // would be read, which keeps both versions of the arithmetic in step.
    if (a.TextLength() != 11 || b.TextLength() != 11) return Timecode(standard, 0);
    return Calc(standard, a.FramesAt(standard), b.FramesAt(standard), op, wrap)
        .value_or(Timecode(standard, 0));
}

}  // namespace

TimecodeText CalcTimecode(VideoStandard standard, std::string_view a, std::string_view b,
                          TimecodeOp op) {
    return CalcText(standard, a, b, op, std::nullopt);
}

TimecodeText CalcTimecodeWrap(VideoStandard standard, std::string_view a, std::string_view b,
                              TimecodeOp op, bool wrap) {
    return CalcText(standard, a, b, op, wrap);
}

Timecode CalcTimecode(VideoStandard standard, const Timecode& a, const Timecode& b, TimecodeOp op) {
    return CalcValue(standard, a, b, op, std::nullopt);
}

Timecode CalcTimecodeWrap(VideoStandard standard, const Timecode& a, const Timecode& b, TimecodeOp op,
                          bool wrap) {
    return CalcValue(standard, a, b, op, wrap);
}

Timecode TimecodeOperand(VideoStandard standard, std::string_view text) {
    return ElevenChars(text) ? Timecode::FromTextFields(standard, text) : Timecode::Blank(standard);
}

namespace {
TimecodeBcd FieldsToBcd(const TimecodeFields& f, bool drop_frame) {
    TimecodeBcd out{ToBcd(f.frames), ToBcd(f.seconds), ToBcd(f.minutes), ToBcd(f.hours)};
    // Frame numbers below 40 leave this bit clear, so adding the flag equals setting it: frame 29
    // is 0x29 and becomes 0x69.
    if (drop_frame) out[0] = static_cast<uint8_t>(out[0] + 0x40);
    return out;
}
}  // namespace

TimecodeBcd TimecodeToBcd(std::string_view timecode, bool drop_frame) {
    return FieldsToBcd(ReadTimecodeFields(timecode), drop_frame);
}

TimecodeBcd TimecodeToBcd(const Timecode& timecode, bool drop_frame) {
    return FieldsToBcd(timecode.Fields(), drop_frame);
}

namespace {
// Works on the fields rather than a frame count, and midnight borrows round to the last frame of
// the day. At 25 frames per second 01:00:00;00 becomes 00:59:59;24, sent as 0x24, 0x59, 0x59,
// 0x00. The drop-frame flag is not set in this form.
TimecodeBcd FieldsToBcdLessOneFrame(VideoStandard standard, TimecodeFields f) {
    // One frame back with borrow; a field of 0 or less borrows from the next.
    bool borrow = true;
    if (f.frames > 0) { --f.frames; borrow = false; }
    else f.frames = HighestFrame(standard);
    if (borrow) {
        if (f.seconds > 0) { --f.seconds; borrow = false; }
        else f.seconds = 59;
    }
    if (borrow) {
        if (f.minutes > 0) { --f.minutes; borrow = false; }
        else f.minutes = 59;
    }
    if (borrow) {
        if (f.hours > 0) --f.hours;
        else f.hours = 23;
    }
    return {ToBcd(f.frames), ToBcd(f.seconds), ToBcd(f.minutes), ToBcd(f.hours)};
}
}  // namespace

TimecodeBcd TimecodeToBcdLessOneFrame(VideoStandard standard, std::string_view timecode) {
    return FieldsToBcdLessOneFrame(standard, ReadTimecodeFields(timecode));
}

TimecodeBcd TimecodeToBcdLessOneFrame(VideoStandard standard, const Timecode& timecode) {
    return FieldsToBcdLessOneFrame(standard, timecode.Fields());
}

int BcdByteValue(uint8_t byte) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%X", byte);
    return CInt16(Val(hex)).value_or(0);
}

namespace {
TimecodeFields FourBytesFields(std::span<const uint8_t> b, bool keep_hour_flags) {
    // The masks remove flag bits before the digits are read: a frames byte of 0x69 becomes 0x29
    // and reads 29. For hours the same mask would also cut real digits, turning 0x45 from 45 into
    // 5, which is why the caller can ask for the whole byte.
    return {BcdByteValue(keep_hour_flags ? b[3] : static_cast<uint8_t>(b[3] & 0x3F)),
            BcdByteValue(b[2] & 0x7F), BcdByteValue(b[1] & 0x7F), BcdByteValue(b[0] & 0x3F)};
}
Timecode FourBytes(VideoStandard standard, std::span<const uint8_t> b, bool keep_hour_flags) {
    // The length is tested before any byte is indexed, so FourBytesFields may rely on having four.
    if (b.size() != 4) return Timecode::Blank(standard);
    return Timecode::FromFields(standard, FourBytesFields(b, keep_hour_flags));
}
}  // namespace

Timecode TimecodeFromBcd(VideoStandard standard, std::span<const uint8_t> bytes) {
    return FourBytes(standard, bytes, false);
}

Timecode TimecodeFromBcdKeepHourFlags(VideoStandard standard, std::span<const uint8_t> bytes) {
    return FourBytes(standard, bytes, true);
}

Timecode TimecodeFromLongBcd(VideoStandard standard, std::span<const uint8_t> b) {
    if (b.size() != 10) return Timecode::Blank(standard);
    // Hours span two bytes: 0x23 in b[3] and 0x01 in b[4] give 123 hours. The bytes after b[4]
    // count toward the required length but are not read.
    return Timecode::FromFields(standard, {100 * BcdByteValue(b[4]) + BcdByteValue(b[3]),
                                           BcdByteValue(b[2] & 0x7F), BcdByteValue(b[1] & 0x7F),
                                           BcdByteValue(b[0] & 0x3F)});
}

// The texts of the same bytes; the fields do not depend on the rate.
std::string BcdToTimecode(std::span<const uint8_t> bytes) {
    return TimecodeFromBcd(VideoStandard::Ntsc, bytes).Text();
}

std::string BcdToTimecodeKeepHourFlags(std::span<const uint8_t> bytes) {
    return TimecodeFromBcdKeepHourFlags(VideoStandard::Ntsc, bytes).Text();
}

std::string LongBcdToTimecode(std::span<const uint8_t> b) {
    return TimecodeFromLongBcd(VideoStandard::Ntsc, b).Text();
}

namespace {

double FieldsSeconds(VideoStandard standard, const TimecodeFields& f) {
    const double per_frame = standard == VideoStandard::Pal ? 0.04 : 0.033;
    const double seconds = f.hours * 3600.0 + f.minutes * 60.0 + f.seconds + f.frames * per_frame;
    // The value as a decimal number of at most 15 significant digits, so 10.48 is 10.48 and not
    // the nearest sum of binary fractions.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::general, 15);
    double out = seconds;
    std::from_chars(buf, res.ptr, out);
    return out;
}

}  // namespace

double TimecodeToSeconds(VideoStandard standard, std::string_view text) {
    const std::string_view t = Trim(text);
    const std::size_t n = CharCount(t);
    TimecodeFields f;
    // For any other length the fields stay 0, and so does the result; with eight characters only
    // the frames do.
    if (n == 8 || n == 11) {
        f.hours = ReadField(t, 1);
        f.minutes = ReadField(t, 4);
        f.seconds = ReadField(t, 7);
        if (n == 11) f.frames = ReadField(t, 10);
    }
    return FieldsSeconds(standard, f);
}

double TimecodeSeconds(VideoStandard standard, const Timecode& value) {
    return FieldsSeconds(standard, value.Fields());
}

TimecodeText SecondsToTimecode(double value) {
    // NaN has to leave here because it cannot be converted to a whole number below. A value of
    // exactly 1 gives zero, as the text stays strictly below the value.
    if (std::isnan(value) || value <= 1) return TimecodeText(kEmptyTimecode);
    // Beyond any duration a caller passes; keeps the counts within range.
    if (value > 1e12) value = 1e12;
    // Whole units are taken off while the value is strictly greater than the unit, so the text
    // shows the largest whole number of seconds strictly below the value.
    const auto count = [&value](double unit) {
        long long n = value > unit ? static_cast<long long>(std::ceil(value / unit)) - 1 : 0;
        // Works on the shared value, so the calls must run from hours to seconds, each taking what
        // the last one left. For 3600 the hours give 0, the minutes 59 with 60 left, and the
        // seconds 59: "00:59:59;00".
        value -= static_cast<double>(n) * unit;
        // These two loops correct a quotient that floating-point rounding put one unit off, so
        // that the remainder ends above 0 and not above the unit.
        while (value > unit) { value -= unit; ++n; }
        while (n > 0 && value <= 0) { value += unit; --n; }
        return n;
    };
    const long long h = count(3600);
    const long long m = count(60);
    const long long s = count(1);
    return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s) + ";00";
}

std::string FilterTimecodeKey(VideoStandard standard, std::string_view text, int16_t& key_ascii,
                              int16_t& caret, int16_t selection_length,
                              std::string& TimecodeEditText) {
    const int key = key_ascii;
    // Cleared before any decision, so refused keys are swallowed as well; the code below works on
    // the copy in key.
    key_ascii = 0;
    std::u32string chars = ToChars(text);
    const auto digit_at = [&chars](int p) {   // the digit at a 1-based position, 0 when none
        if (p < 1 || static_cast<std::size_t>(p) > chars.size()) return 0;
        const char32_t c = chars[p - 1];
        return (c >= U'0' && c <= U'9') ? static_cast<int>(c - U'0') : 0;
    };
    const auto put = [&chars](int p, int d) {   // writing past the end of a short text does nothing
        if (p >= 1 && static_cast<std::size_t>(p) <= chars.size())
            chars[p - 1] = static_cast<char32_t>(U'0' + d);
    };
    // Caret positions count the characters to the left, so 2, 5 and 8 lie just before a separator,
    // and the caret steps over it to the next digit.
    const auto past_separator = [](int c) { return (c == 2 || c == 5 || c == 8) ? c + 1 : c; };

    if (selection_length > 0 && key >= '0' && key <= '2') {
        // Overwrites only the digit positions of the selection and leaves the separators standing:
        // "1" over the whole text gives "11:11:11;11". The caret stays at the start of the
        // selection. Other keys ignore the selection and act on one position.
        for (int p = caret + 1; p <= caret + selection_length; ++p)
            if (p >= 1 && p <= 11 && p != 3 && p != 6 && p != 9) put(p, key - '0');
        caret = static_cast<int16_t>(past_separator(caret));
    } else {
        const bool backspace = key == 8;
        // A digit overwrites the character right of the caret, Backspace the one to its left. With
        // the caret at 2 a digit would fall on the separator at 3, so it goes to 4 instead.
        int p = backspace ? caret : caret + 1;
        if (p < 1) p = 1;
        if (p > 11) p = 11;
        if (p == 3 || p == 6 || p == 9) ++p;
        const int d = backspace ? 0 : key - '0';
        bool ok = backspace || (key >= '0' && key <= '9');
        if (ok) {
            const bool pal = standard == VideoStandard::Pal;
            switch (p) {
                // The tens and units of the hours are checked against each other, whichever is
                // typed second: a "2" in front of "14" is refused because 24 is too high, and
                // after a leading 2 only 0 to 3 pass.
                case 1: ok = d <= 2 && (d < 2 || digit_at(2) <= 3); break;
                case 2: ok = digit_at(1) != 2 || d <= 3; break;
                case 4:
                case 7: ok = d <= 5; break;
                // The frames follow the same pairing: at 25 frames per second a leading 2 allows
                // units up to 4, while at 30 every unit fits, up to 29.
                case 10: ok = d <= 2 && (!pal || d < 2 || digit_at(11) <= 4); break;
                case 11: ok = !pal || digit_at(10) != 2 || d <= 4; break;
                default: break;
            }
        }
        if (ok) {
            put(p, d);
            if (backspace) {
                int c = p - 1;
                // Steps back in front of the separator, so that the next Backspace reaches the
                // digit before it: clearing position 4 leaves the caret at 2, and the next one
                // clears position 2.
                if (c == 3 || c == 6 || c == 9) --c;
                caret = static_cast<int16_t>(c);
            } else {
                caret = static_cast<int16_t>(past_separator(p));
            }
        }
    }
    std::string result = FromChars(chars);
    // A refused key arrives here too, with the digits unchanged, so the shared text is set to this
    // box's text after every key.
    TimecodeEditText = result;
    return result;
}

}  // namespace qvx
