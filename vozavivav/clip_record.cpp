#include "vozavivav/clip_record.h"

#include <array>
#include <cmath>
#include <ctime>

#include "core/text_utils.h"
#include "platform/forms_controls.h"

namespace qvx {

namespace {

constexpr std::array<const char*, 16> kCodecNames = {
    "JPEG",         "MPEG1",        "MPEG2 4:2:0",     "MPEG2 4:2:2",     "DV25",        "DV25",
    "DV50",         "KRGB 8 bits",  "KRGB 16 bits",    "IMX CBG",         "H.264 4:2:0", "H.264 4:2:2",
    "H.264 4:2:0 CBG", "H.264 4:2:0 CBG", "Reserved", "Audio Only"};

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
    while (pos < t.size() && pos - start < max_digits && t[pos] >= '0' && t[pos] <= '9') {
        v = v * 10 + (t[pos] - '0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return static_cast<int>(v);
}

bool DayExists(int y, int m, int d) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

std::string CodecName(int code, int aspect) {
    if (code < 0 || code > 15) return "";
    if (code == 6 && aspect == 2) return "ProRes";
    return kCodecNames[static_cast<size_t>(code)];
}

VideoFormatInfo VideoFormatOf(uint8_t b) {
    VideoFormatInfo f;
    int code = b;
    if (b >= 16) {
        f.aspect = 2;
        code = b - 16;
    }
    std::string name = code <= 15 ? CodecName(code, f.aspect) : std::to_string(b);
    f.text = (f.aspect == 2 ? "16:9 " : "4:3 ") + name;
    return f;
}

std::string BuildAfdCode(int choice) {
    if (choice < 0 || choice > 10) return "";
    std::string v(14, '\0');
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
    const int c = static_cast<uint8_t>(value[0]);
    if (c == 1 && value != BuildAfdCode(1)) return 10;
    return c;
}

void FillAfdCombo(platform::ComboBox& combo, bool four_three, std::string_view value) {
    static constexpr int k43[] = {0, 3, 1, 5, 6, 8, 10};
    static constexpr int k169[] = {0, 2, 1, 4, 7, 9, 10};
    for (int choice : four_three ? k43 : k169) {
        const int index = combo.AddItem(GetAfdName(choice));
        combo.SetItemData(index, choice);
    }
    combo.SetText(GetAfdName(AfdChoiceOfValue(value)));
}

CalendarTime FileTimeToLocalSystemTime(uint64_t file_time, bool to_local) {
    // 100 ns ticks from 1601 to 1970.
    constexpr int64_t kEpochDiff = 116444736000000000LL;
    const int64_t ticks = static_cast<int64_t>(file_time) - kEpochDiff;
    int64_t secs = ticks / 10000000;
    int64_t rem = ticks % 10000000;
    if (rem < 0) {
        rem += 10000000;
        --secs;
    }
    CalendarTime c;
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(secs);
    const bool ok = to_local ? localtime_r(&t, &tm) != nullptr : gmtime_r(&t, &tm) != nullptr;
    if (!ok) return c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day_of_week = tm.tm_wday;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    c.millisecond = static_cast<int>(rem / 10000);
    return c;
}

std::optional<std::string> FormatFileTimeText(std::string_view value) {
    if (value.size() != 8) return std::nullopt;
    uint64_t ft = 0;
    for (int i = 7; i >= 0; --i) ft = (ft << 8) | static_cast<uint8_t>(value[static_cast<size_t>(i)]);
    const CalendarTime c = FileTimeToLocalSystemTime(ft, true);
    return TwoDigits(c.month) + "/" + TwoDigits(c.day) + "/" + std::to_string(c.year) + " " +
           TwoDigits(c.hour) + ":" + TwoDigits(c.minute) + ":" + TwoDigits(c.second);
}

std::string FormatClipDate(DateValue date, bool with_time) {
    const CivilDate c = ToCivil(date);
    std::string s = TwoDigits(c.month) + "/" + TwoDigits(c.day) + "/" + std::to_string(c.year);
    if (with_time) {
        double frac = date - std::floor(date);
        long secs = std::lround(frac * 86400.0);
        if (secs >= 86400) secs = 86399;
        s += " " + TwoDigits(static_cast<int>(secs / 3600)) + ":" +
             TwoDigits(static_cast<int>(secs / 60 % 60)) + ":" + TwoDigits(static_cast<int>(secs % 60));
    }
    return s;
}

std::optional<DateValue> ParseClipDate(std::string_view text) {
    const std::string_view t = Trim(text);
    size_t pos = 0;
    int y = 0, m = 0, d = 0;
    auto a = ReadDigits(t, pos, 4);
    if (!a) return std::nullopt;
    if (pos < t.size() && t[pos] == '-' && pos == 4) {
        y = *a;
        ++pos;
        auto mm = ReadDigits(t, pos, 2);
        if (!mm || pos >= t.size() || t[pos] != '-') return std::nullopt;
        ++pos;
        auto dd = ReadDigits(t, pos, 2);
        if (!dd) return std::nullopt;
        m = *mm;
        d = *dd;
    } else if (pos < t.size() && t[pos] == '/') {
        m = *a;
        ++pos;
        auto dd = ReadDigits(t, pos, 2);
        if (!dd || pos >= t.size() || t[pos] != '/') return std::nullopt;
        ++pos;
        auto yy = ReadDigits(t, pos, 4);
        if (!yy) return std::nullopt;
        d = *dd;
        y = *yy;
    } else {
        return std::nullopt;
    }
    if (!DayExists(y, m, d)) return std::nullopt;
    DateValue date = DateSerial(y, m, d);
    if (pos == t.size()) return date;
    if (t[pos] != ' ' && t[pos] != 'T') return std::nullopt;
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == 'T')) ++pos;
    auto hh = ReadDigits(t, pos, 2);
    if (!hh || pos >= t.size() || t[pos] != ':') return std::nullopt;
    ++pos;
    auto mi = ReadDigits(t, pos, 2);
    if (!mi) return std::nullopt;
    int ss = 0;
    if (pos < t.size() && t[pos] == ':') {
        ++pos;
        auto s = ReadDigits(t, pos, 2);
        if (!s) return std::nullopt;
        ss = *s;
    }
    if (pos != t.size() || *hh > 23 || *mi > 59 || ss > 59) return std::nullopt;
    return date + (*hh * 3600 + *mi * 60 + ss) / 86400.0;
}

DateValue ServerDateOfWord(uint8_t low, uint8_t high) {
    const unsigned w = low | (static_cast<unsigned>(high) << 8);
    const unsigned year = w & 0x7F;
    if (year == 0) return DateSerial(2027, 12, 31);
    return DateSerial(1900 + year, (w >> 7) & 0x0F, (w >> 11) & 0x1F);
}

TimecodeText ClipDurationOfBlock(int rate_code, uint8_t b1, uint8_t b2, uint8_t b3) {
    const int64_t frames = b1 + 256LL * b2 + 65536LL * b3;
    if (rate_code == 1) {
        // 29.97: 107892 frames an hour, 1798.2 a minute, 29.97 a second.
        const int64_t hours = frames / 107892;
        double rest = static_cast<double>(frames - hours * 107892);
        const int64_t minutes = static_cast<int64_t>(rest / 1798.2);
        rest -= static_cast<double>(minutes) * 1798.2;
        const int64_t seconds = static_cast<int64_t>(rest / 29.97);
        rest -= static_cast<double>(seconds) * 29.97;
        int64_t f = static_cast<int64_t>(rest);
        if (rest > 29.5) f = 29;
        return FormatTimecode(hours, minutes, seconds, f);
    }
    int fps = 0;
    if (rate_code == 0) fps = 30;
    if (rate_code == 2) fps = 25;
    if (rate_code == 3 || rate_code == 4) fps = 24;
    if (fps == 0) return std::string(kEmptyTimecode);
    const int64_t per_hour = fps * 3600LL, per_minute = fps * 60LL;
    return FormatTimecode(frames / per_hour, frames % per_hour / per_minute,
                          frames % per_minute / fps, frames % fps);
}

ClipInfoParse ParseClipInfoBlock(VozavIvavId& r, std::string_view b, VideoStandard standard) {
    ClipInfoParse result;
    auto byte = [&](size_t pos) { return static_cast<uint8_t>(b[pos - 1]); };
    auto has = [&](size_t pos) { return pos <= b.size(); };
    auto text = [&](size_t pos, size_t len) {
        if (pos > b.size()) return std::string();
        return Windows1252ToUtf8(b.substr(pos - 1, len));
    };
    auto bytes = [&](size_t pos, size_t len) {
        if (pos > b.size()) return std::string();
        return std::string(b.substr(pos - 1, len));
    };

    r.FamilyID = bytes(1, 8);
    r.OwnParent = r.ID == r.FamilyID;
    if (!has(9)) return result;
    const VideoFormatInfo vf = VideoFormatOf(byte(9));
    r.Aspect = vf.aspect;
    r.VideoFormat = vf.text;
    const std::string som = bytes(13, 4);
    r.SOM = BcdToTimecode(std::span(reinterpret_cast<const uint8_t*>(som.data()), som.size()));
    r.Description = text(48, 25);
    r.Agency = text(74, 15);
    r.ClipType = text(90, 5);
    if (!has(30)) return result;
    r.StatusWord = static_cast<uint16_t>(byte(29) << 8 | byte(30));
    if (!has(44)) return result;
    r.RecordDate = FormatClipDate(ServerDateOfWord(byte(41), byte(42)), false);
    r.KillDate = FormatClipDate(ServerDateOfWord(byte(43), byte(44)), false);
    if (!has(45)) return result;
    r.RateCode = byte(45);
    r.Duration = ClipDurationOfBlock(r.RateCode, byte(17), byte(18), byte(19));
    r.EOM = CalcTimecodeWrap(standard, r.SOM, r.Duration, "+", true);
    r.BlockByte35 = byte(35);
    result.complete = true;
    return result;
}

}  // namespace qvx
