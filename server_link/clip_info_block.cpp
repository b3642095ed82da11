/*
 * Decodes the fixed-position clip information block and copies the result into a ClipInfo slot,
 * with the date, codec and format helpers that go with it. DecodeClipInfoBlock reads whatever a
 * possibly short block holds: numbers whose bytes are missing stay absent, texts come out shorter
 * or empty. ApplyClipInfoBlock then copies in a fixed order and stops at the first absent number.
 * Positions are 1-based as in the layout, and are turned into indexes in the small readers At and
 * Field.
 */
#include "server_link/clip_info_block.h"

#include <cstdio>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/id_utilities.h"

namespace qvx {

namespace {

// Does not check the length: a caller first asks Has for the highest position it will read.
uint8_t At(std::string_view b, size_t pos1) { return static_cast<uint8_t>(b[pos1 - 1]); }
bool Has(std::string_view b, size_t last_pos1) { return b.size() >= last_pos1; }

// Bytes first..last (1-based) of what the block has.
std::string Field(std::string_view b, size_t first, size_t last) {
    // Without this test substr would throw on a block that ends well before the field. A field cut
    // by the end gives what is there: 48 to 72 of a 60-byte block is 13 bytes.
    if (b.size() < first) return {};
    return std::string(b.substr(first - 1, std::min(last, b.size()) - first + 1));
}

// Splits a frame count at whole-number frame rates (three bytes: the hours stay within int).
TimecodeFields SplitFrames(long long n, long long per_hour, long long per_minute, long long per_second) {
    // At 25 frames per second, 100000 frames are 1 hour (90000), 6 minutes (9000) and 40 seconds
    // (1000), with frame 0 left: 01:06:40:00.
    const long long h = n / per_hour;
    n %= per_hour;
    const long long m = n / per_minute;
    n %= per_minute;
    return {static_cast<int>(h), static_cast<int>(m), static_cast<int>(n / per_second),
            static_cast<int>(n % per_second)};
}

// At most four plain digits, so signs, inner blanks and numbers too long for a date part are
// turned away before Val reads them.
bool Digits(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

TimecodeFields ClipDurationFields(int rate_code, std::string_view bytes) {
    const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    const long long n = byte(0) + 256LL * byte(1) + 65536LL * byte(2);
    switch (rate_code) {
        case 0: return SplitFrames(n, 108000, 1800, 30);
        case 2: return SplitFrames(n, 90000, 1500, 25);
        case 3:
        case 4: return SplitFrames(n, 86400, 1440, 24);
        case 1: {
            // 29.97 frames per second: the hour, minute and second are taken off as real
            // amounts, and the remainder becomes the frame number.
            double r = static_cast<double>(n);
            long long h = 0, m = 0, s = 0;
            // The steps are 29.97 x 3600, 29.97 x 60 and 29.97. For 1800 frames one minute takes
            // 1798.2 and the remaining 1.8 rounds to 2, giving 00:01:00;02. Three bytes hold at
            // most 16777215 frames, so the hour loop ends after 155 turns at the latest.
            while (r >= 107892.0) { r -= 107892.0; ++h; }
            while (r >= 1798.2) { r -= 1798.2; ++m; }
            while (r >= 29.97) { r -= 29.97; ++s; }
            // A remainder above 29.5 would round to 30, a frame number that does not exist, so it
            // is held at 29.
            const long long f = r > 29.5 ? 29 : static_cast<long long>(RoundHalfEven(r));
            return {static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f)};
        }
        default: return {};
    }
}

TimecodeText DecodeClipDuration(int rate_code, std::string_view bytes) {
    const TimecodeFields f = ClipDurationFields(rate_code, bytes);
    return FormatTimecode(f.hours, f.minutes, f.seconds, f.frames);
}

DateValue DecodeServerDate(uint8_t low, uint8_t high) {
    // Bytes 7C 7B make hex 7B7C: year bits 124, month 6, day 15, which is 15 June 2024. With year
    // bits 0 the month and day bits are not looked at.
    const int w = low | (high << 8);
    const int year_bits = w & 127;
    if (year_bits == 0) return DateSerial(2027, 12, 31);
    return DateSerial(1900 + year_bits, (w >> 7) & 15, w >> 11);
}

std::string ShortDateText(DateValue date) {
    // Written for every row of a list of thousands: the digits by hand where they fit the form.
    const std::chrono::year_month_day c = DayOf(date).Civil();
    const int year = static_cast<int>(c.year());
    const unsigned month = static_cast<unsigned>(c.month()), day = static_cast<unsigned>(c.day());
    if (year >= 0 && year <= 9999 && month <= 99 && day <= 99) {
        const auto digit = [](unsigned v) { return static_cast<char>('0' + v % 10); };
        const auto y = static_cast<unsigned>(year);
        const char text[10] = {digit(month / 10), digit(month), '/', digit(day / 10), digit(day), '/',
                               digit(y / 1000), digit(y / 100), digit(y / 10), digit(y)};
        // The array has no closing NUL, so the length must be given.
        return std::string(text, sizeof text);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", month, day, year);
    return text;
}

std::optional<DateValue> ParseShortDate(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string_view parts[3];
    char sep = text.find('/') != std::string_view::npos ? '/' : '-';
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part takes all that is left, so a surplus separator, as in 6/15/2024/1, ends
        // up inside it and fails the digit test below.
        const size_t end = i < 2 ? text.find(sep, start) : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        parts[i] = text.substr(start, end - start);
        start = end + 1;
    }
    for (const auto& p : parts)
        if (!Digits(p)) return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (sep == '-') {
        // With dashes the year must come first in four digits: 06-15-2024 is refused rather than
        // read in another order.
        if (parts[0].size() != 4) return std::nullopt;
        y = static_cast<int>(Val(parts[0]));
        m = static_cast<int>(Val(parts[1]));
        d = static_cast<int>(Val(parts[2]));
    } else {
        m = static_cast<int>(Val(parts[0]));
        d = static_cast<int>(Val(parts[1]));
        y = static_cast<int>(Val(parts[2]));
        // 29 becomes 2029 and 30 becomes 1930; a single digit counts as a short year too, while
        // three digits are refused.
        if (parts[2].size() <= 2) y += y < 30 ? 2000 : 1900;
        else if (parts[2].size() != 4) return std::nullopt;
    }
    // Reached by four-digit texts such as 0024, which are not taken as short years.
    if (y < 100) return std::nullopt;
    const std::optional<platform::Date> day = platform::Date::FromExact(y, m, d);
    if (!day) return std::nullopt;   // 31 April, 29 February
    return DateValueOf(*day);
}

std::string CodecName(int code, bool wide) {
    static const char* const kNames[16] = {
        "JPEG",        "MPEG1",        "MPEG2 4:2:0", "MPEG2 4:2:2",     "DV25",
        "DV25",        "DV50",         "KRGB 8 bits", "KRGB 16 bits",    "IMX CBG",
        "H.264 4:2:0", "H.264 4:2:2",  "H.264 4:2:0 CBG", "H.264 4:2:0 CBG", "Reserved",
        "Audio Only"};
    if (code < 0 || code > 15) return {};
    // Code 6 is the one code whose name depends on the aspect: format byte 6 shows as "4:3 DV50",
    // 22 as "16:9 ProRes".
    if (code == 6 && wide) return "ProRes";
    return kNames[code];
}

std::string VideoFormatText(int format_byte) {
    const bool wide = format_byte >= 16;
    const std::string aspect = wide ? "16:9 " : "4:3 ";
    const int code = wide ? format_byte - 16 : format_byte;
    if (code < 0 || code > 15) return aspect + std::to_string(format_byte);
    return aspect + CodecName(code, wide);
}

bool ClipFormatAllowed(int v, int format_class) {
    bool allowed = false;
    switch (format_class) {
        case 0: allowed = true; break;
        case 1: allowed = v == 0 || v == 1 || v == 2 || v == 3 || v == 9 || v == 15; break;
        case 2: allowed = v == 4 || v == 5 || v == 6 || v == 15; break;
        default: allowed = false; break;
    }
    // Comes last so that it overrides the class lists: 15 is in both of them and is still refused,
    // as it is for class 0.
    if (v == 7 || v == 8 || v == 15) allowed = false;
    return allowed;
}

ClipInfoBlock DecodeClipInfoBlock(std::string_view b, VideoStandard standard) {
    ClipInfoBlock r;
    r.FamilyID = Field(b, 1, 8);
    if (Has(b, 9)) r.FormatByte = At(b, 9);
    if (Has(b, 16)) {
        const uint8_t tc[4] = {At(b, 13), At(b, 14), At(b, 15), At(b, 16)};
        r.SOM = TimecodeFromBcd(standard, tc);
    }
    // The fixed text fields are single-byte (Windows-1252) on every domain; inside the station
    // they are display text, converted here once for the reply decoders and the clip store. Their
    // padding (NULs or blanks, as the server filled the field) goes here too, on the reply's path
    // and the bulk file's alike: a search, a list, a box or a file sees one text per clip.
    r.Description = CleanIDText(Windows1252ToUtf8(Field(b, 48, 72)));
    r.Agency = CleanIDText(Windows1252ToUtf8(Field(b, 74, 88)));
    r.ClipType = CleanIDText(Windows1252ToUtf8(Field(b, 90, 94)));
    // High byte first, unlike the date words below.
    if (Has(b, 30)) r.StatusWord = static_cast<uint16_t>(At(b, 29) << 8 | At(b, 30));
    if (Has(b, 35)) r.BlockByte35 = At(b, 35);
    if (Has(b, 42)) r.RecordDate = DecodeServerDate(At(b, 41), At(b, 42));
    if (Has(b, 44)) r.KillDate = DecodeServerDate(At(b, 43), At(b, 44));
    if (Has(b, 45)) {
        r.RateCode = At(b, 45);
        // Byte 45 being there means that the start and duration bytes before it are too, so substr
        // cannot throw. The end needs both values set first: a start of 23:59:00:00 and two
        // minutes at 25 frames per second end at 00:01:00:00.
        r.Duration = Timecode::FromFields(standard, ClipDurationFields(*r.RateCode, b.substr(16, 4)));
        r.EOM = CalcTimecodeWrap(standard, r.SOM, r.Duration, TimecodeOp::Add, true);
    }
    return r;
}

bool ApplyClipInfoBlock(ClipInfoSlot& s, const ClipInfoBlock& b) {
    s.ClipInfoID = b.FamilyID;
    if (!b.FormatByte) return false;
    s.ClipInfoAspect = b.Aspect();
    // Compares with the ID stored just above, so that assignment has to stay first.
    s.ClipInfoMatch = s.ClipInfoRequestedID == s.ClipInfoID;
    s.ClipInfoSOM = b.SOM;
    s.ClipInfoDescription = b.Description;
    s.ClipInfoAgency = b.Agency;
    s.ClipInfoType = b.ClipType;
    // The texts are already written here, although their bytes lie behind the status word: a block
    // that ends between bytes 9 and 29 empties the slot's texts and keeps its old flags, dates and
    // duration.
    if (!b.StatusWord) return false;
    s.ClipInfoFlags = *b.StatusWord;
    if (!b.RecordDate) return false;
    s.ClipInfoRecordDate = ShortDateText(*b.RecordDate);
    if (!b.KillDate) return false;
    s.ClipInfoKillDate = ShortDateText(*b.KillDate);
    if (!b.RateCode) return false;
    s.ClipInfoRateCode = *b.RateCode;
    s.ClipInfoDuration = b.Duration;
    s.ClipInfoEOM = b.EOM;
    // Means that the block reached byte 45, not that its texts were whole; ClipInfoBlockComplete
    // tests for all 94 bytes.
    return true;
}

}  // namespace qvx
