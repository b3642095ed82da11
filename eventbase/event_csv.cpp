/*
 * Turns the bytes of an import file into rows of texts, and single fields into numbers and dates.
 * ParseEventCsv finds the line ends, drops the first line and passes the others to
 * ParseEventCsvLine, which splits, trims and converts them. The number and date readers work on
 * one field of a finished row and answer bad input with 0 or the zero date, so a caller cannot
 * tell bad input from a real 0.
 */
#include "eventbase/event_csv.h"

#include <optional>

#include "core/dates.h"
#include "core/number_reading.h"
#include "text/code_page.h"

namespace qvx {

namespace {

std::string_view TrimCsvBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Digits only, 1..max_digits of them.
std::optional<int> Digits(std::string_view s, size_t max_digits) {
    // The length limit also keeps the sum below from overflowing. Signs and blanks are refused.
    if (s.empty() || s.size() > max_digits) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<platform::Date> Exact(int year, int month, int day) {
    if (year < 100 || year > 9999) return std::nullopt;
    return platform::Date::FromExact(year, month, day);
}

}  // namespace

bool ParseEventCsvLine(std::string_view line, EventCsvRow& row) {
    // ParseEventCsv reuses one row for all lines, so it is emptied first; a short line such as
    // "a,b" then leaves ten empty fields, not the previous line's.
    row = {};
    if (line.empty()) return false;
    if (line.find(',') == std::string_view::npos) return false;
    size_t field = 0;
    size_t start = 0;
    while (field < row.size()) {
        const size_t comma = line.find(',', start);
        const std::string_view piece = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        row[field++] = Windows1252ToUtf8(TrimCsvBlanks(piece));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return true;
}

std::vector<EventCsvRow> ParseEventCsv(std::string_view bytes) {
    std::vector<EventCsvRow> rows;
    size_t pos = 0;
    bool title = true;
    EventCsvRow row;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        // CR and then LF are taken as one line end. Stepping over at least one of them also keeps
        // the loop moving on empty lines.
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        if (title) {
            title = false;
            continue;
        }
        if (ParseEventCsvLine(line, row)) rows.push_back(row);
    }
    return rows;
}

int16_t EventCsvNumber(std::string_view field) { return ValInt16(field).value_or(0); }

platform::Date EventCsvDate(std::string_view field) {
    const platform::Date zero = DayOf(DateValue{});
    const std::string_view s = TrimCsvBlanks(field);
    // ISO: yyyy-mm-dd.
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
        const auto y = Digits(s.substr(0, 4), 4), m = Digits(s.substr(5, 2), 2), d = Digits(s.substr(8, 2), 2);
        if (y && m && d)
            if (const auto date = Exact(*y, *m, *d)) return *date;
        // A text in ISO shape is settled here and is not tried as a short date.
        return zero;
    }
    // The station's short date: m/d/yyyy or m/d/yy.
    const size_t a = s.find('/');
    // Without a first slash b is npos too, so one test covers either slash missing.
    const size_t b = a == std::string_view::npos ? a : s.find('/', a + 1);
    if (b == std::string_view::npos) return zero;
    const auto m = Digits(s.substr(0, a), 2), d = Digits(s.substr(a + 1, b - a - 1), 2);
    const std::string_view ys = s.substr(b + 1);
    // Two or four year digits; a plain int with its own flag, set before any use.
    int y = 0;
    bool has_year = false;
    if (ys.size() == 2 || ys.size() == 4)
        if (const auto digits = Digits(ys, 4)) {
            y = *digits;
            has_year = true;
        }
    if (!m || !d || !has_year) return zero;
    // 24 gives 2024 and 30 gives 1930. Four digits are taken as written, so "0024" stays 24 and is
    // refused by Exact.
    const int year = ys.size() == 2 ? (y < 30 ? 2000 + y : 1900 + y) : y;
    if (const auto date = Exact(year, *m, *d)) return *date;
    return zero;
}

}  // namespace qvx
