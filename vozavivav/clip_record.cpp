/*
 * Turns raw server bytes into record fields and display texts, and some of them back: AFD choices
 * and their 14-byte values, eight-byte file times, clip dates, and the clip information block.
 * Both file-time readers take one path, in which LocalFileTime assembles the ticks and
 * FileTimeToLocalSystemTime makes a calendar date of them. The functions keep no state between
 * calls, so they need no order among themselves. Input that cannot be read gives an empty text,
 * nullopt, the earliest date or a partly filled record, depending on the function.
 */
#include "vozavivav/clip_record.h"

#include <cstdint>

#include <array>
#include <cmath>
#include <ctime>

#include "core/text_utils.h"
#include "server_link/clip_info_block.h"

namespace qvx {

namespace {

// The index is the AFD choice, so the order is fixed and the size must match the 0..10 check in
// GetAfdName. Choices 6 and 7 share a name, as do 8 and 9, so a name does not lead back to one
// choice.
constexpr std::array<const char*, 11> kAfdNames = {
    "Default", "Anamorphic", "Letter Box", "Pillar Box", "Center Cut", "Middle Cut",
    "14:9",    "14:9",       "21:9",       "21:9",       "Custom"};

std::string TwoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Digits from pos; nullopt when there are none.
std::optional<int> ReadDigits(std::string_view t, size_t& pos, size_t max_digits) {
    size_t start = pos;
    long v = 0;
    // The limit leaves surplus digits unread: with a limit of 2, "123" gives 12 and pos stays on
    // the 3, which ParseClipDate then rejects because it is neither a colon nor the end.
    while (pos < t.size() && pos - start < max_digits && t[pos] >= '0' && t[pos] <= '9') {
        v = v * 10 + (t[pos] - '0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::string BuildAfdCode(int choice) {
    if (choice < 0 || choice > 10) return "";
    std::string v(14, '\0');
    // Custom has the same first byte as choice 1 and differs only in lacking the 0x80 bytes at 3
    // and 9; AfdChoiceOfValue tells the two apart by that.
    if (choice == 10) {
        v[0] = 1;
    } else {
        v[0] = static_cast<char>(choice);
        if (choice == 1) {
            v[3] = static_cast<char>(0x80);
            v[9] = static_cast<char>(0x80);
        }
    }
    return v;
}

std::string GetAfdName(int choice) {
    if (choice < 0 || choice > 10) return "";
    return kAfdNames[static_cast<size_t>(choice)];
}

int AfdChoiceOfValue(std::string_view value) {
    if (value.empty()) return 0;
    // Going through uint8_t keeps high bytes positive, so 0xFF gives 255 and not -1. The result
    // may exceed 10, for which GetAfdName returns an empty text.
    const int c = static_cast<uint8_t>(value[0]);
    if (c == 1 && value != BuildAfdCode(1)) return 10;
    return c;
}

platform::LocalDateTime FileTimeToLocalSystemTime(uint64_t file_time, bool to_local) {
    // 100 ns ticks from 1601 to 1970.
    constexpr int64_t kEpochDiff = 116444736000000000LL;
    platform::LocalDateTime c{1601, 1, 1, 0, 0, 0, 0, 1};   // a Monday
    // A file time with the top bit set is no time at all (the system refuses to convert it): a
    // server's damaged attribute gives the earliest date instead of an overflow.
    if (file_time > static_cast<uint64_t>(INT64_MAX)) return c;
    const int64_t ticks = static_cast<int64_t>(file_time) - kEpochDiff;
    int64_t secs = ticks / 10000000;
    int64_t rem = ticks % 10000000;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. One tick
    // before 1970 gives secs 0 and rem -1, which becomes secs -1 and rem 9999999, that is 999 ms
    // into the second before.
    if (rem < 0) {
        rem += 10000000;
        --secs;
    }
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(secs);
    const bool ok = to_local ? localtime_r(&t, &tm) != nullptr : gmtime_r(&t, &tm) != nullptr;
    if (!ok) return c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.weekday = tm.tm_wday;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    c.millisecond = static_cast<int>(rem / 10000);
    return c;
}

namespace {
std::optional<platform::LocalDateTime> LocalFileTime(std::string_view value) {
    if (value.size() != 8) return std::nullopt;
    uint64_t ft = 0;
    // The lowest byte comes first on the wire, so the loop runs from the last byte down: 01 02
    // followed by zeros gives 0x0201.
    for (int i = 7; i >= 0; --i) ft = (ft << 8) | static_cast<uint8_t>(value[static_cast<size_t>(i)]);
    return FileTimeToLocalSystemTime(ft, true);
}
}  // namespace

std::optional<DateValue> FileTimeDate(std::string_view value) {
    const std::optional<platform::LocalDateTime> c = LocalFileTime(value);
    if (!c) return std::nullopt;
    // This is a present value holding no date, unlike nullopt: a caller that tests the optional
    // overwrites its old date here but keeps it for a wrong length.
    if (c->year > 9999) return DateValue{};
    return DateOf(*c) + DateValue::Days{(c->hour * 3600 + c->minute * 60 + c->second) / 86400.0};
}

std::optional<std::string> FormatFileTimeText(std::string_view value) {
    const std::optional<platform::LocalDateTime> local = LocalFileTime(value);
    if (!local) return std::nullopt;
    const platform::LocalDateTime& c = *local;
    return TwoDigits(c.month) + "/" + TwoDigits(c.day) + "/" + std::to_string(c.year) + " " +
           TwoDigits(c.hour) + ":" + TwoDigits(c.minute) + ":" + TwoDigits(c.second);
}

std::string FormatClipDate(DateValue date, bool with_time) {
    std::string s = ShortDateText(date);
    if (with_time) {
        // The time is a fraction of a day, so it is rounded to the nearest second; truncating
        // could show one second too few. A time that rounds up to 86400 is held at 23:59:59,
        // because the day is already written.
        long secs = std::lround(date.TimeOfDay().count() * 86400.0);
        if (secs >= 86400) secs = 86399;
        s += " " + TwoDigits(static_cast<int>(secs / 3600)) + ":" +
             TwoDigits(static_cast<int>(secs / 60 % 60)) + ":" + TwoDigits(static_cast<int>(secs % 60));
    }
    return s;
}

std::optional<DateValue> ParseClipDate(std::string_view text) {
    const std::string_view t = Trim(text);
    const size_t blank = t.find(' ');
    const std::optional<DateValue> date = ParseShortDate(t.substr(0, blank));
    // A text without a blank is a date alone; a failed date also ends here, whatever follows it.
    if (!date || blank == std::string_view::npos) return date;
    size_t pos = blank;
    while (pos < t.size() && t[pos] == ' ') ++pos;
    auto hh = ReadDigits(t, pos, 2);
    if (!hh || pos >= t.size() || t[pos] != ':') return std::nullopt;
    ++pos;
    auto mi = ReadDigits(t, pos, 2);
    if (!mi) return std::nullopt;
    int ss = 0;
    if (pos < t.size() && t[pos] == ':') {
        ++pos;
        auto sec = ReadDigits(t, pos, 2);
        if (!sec) return std::nullopt;
        ss = *sec;
    }
    // Anything left after the last field rejects the whole text, as does a field out of range. A
    // time of "1:2:3" passes and adds 3723 seconds as a fraction of a day.
    if (pos != t.size() || *hh > 23 || *mi > 59 || ss > 59) return std::nullopt;
    return *date + DateValue::Days{(*hh * 3600 + *mi * 60 + ss) / 86400.0};
}

ClipInfoParse ParseClipInfoBlock(VozavIvavId& r, std::string_view b, VideoStandard standard) {
    ClipInfoParse result;
    const ClipInfoBlock blk = DecodeClipInfoBlock(b, standard);
    r.FamilyID = blk.FamilyID;
    // The caller must have set ID before the parse, since it is compared here, even for a block
    // that ends before the format byte.
    r.OwnParent = r.ID == r.FamilyID;
    if (!blk.FormatByte) return result;
    r.Aspect = blk.Aspect();
    r.VideoFormat = VideoFormatText(*blk.FormatByte);
    r.SOM = blk.SOM.Text();
    r.Description = blk.Description;   // display text, padding gone (DecodeClipInfoBlock)
    r.Agency = blk.Agency;
    r.ClipType = blk.ClipType;
    if (!blk.StatusWord) return result;
    r.StatusWord = *blk.StatusWord;
    // The two dates are taken together: when either is missing, both keep their old values.
    if (!blk.RecordDate || !blk.KillDate) return result;
    r.RecordDate = *blk.RecordDate;
    r.KillDate = *blk.KillDate;
    if (!blk.RateCode) return result;
    r.RateCode = *blk.RateCode;
    r.Duration = blk.Duration.Text();
    r.EOM = blk.EOM.Text();
    if (!blk.BlockByte35) return result;
    r.BlockByte35 = *blk.BlockByte35;
    result.complete = true;
    return result;
}

}  // namespace qvx
