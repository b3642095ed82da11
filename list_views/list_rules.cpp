#include "list_views/list_rules.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/number_reading.h"
#include "server_link/id_utilities.h"

namespace qvx {

std::string DigTrim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string DigTrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

int CellNumber(std::string_view text) {
    const std::string t = DigTrim(text);
    if (t.empty()) return 0;
    // A list file may hold any digits: a value that does not fit is no number, not the low bits of one.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

bool CellSelects(std::string_view text) { return Val(text) == 1.0; }

Timecode CellTimecode(VideoStandard standard, std::string_view cell) {
    const std::string t = DigTrim(cell);
    return t.empty() ? Timecode::Blank(standard) : Timecode::FromTextFields(standard, t);
}

Timecode CellOperand(VideoStandard standard, std::string_view cell) { return TimecodeOperand(standard, DigTrim(cell)); }

std::string ShortDateText(platform::Date date) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.Month() % 100, date.Day() % 100, date.Year() % 10000);
    return buf;
}

bool IdTypeable(std::string_view id) {
    // An ID typed into the list holds what the list's typing let through: refusing it here would
    // refuse a row the operator typed (an ID with ":" or "." in it) at the Digitize or Subclip pill.
    for (unsigned char ch : id)
        if (FilterDescriptionKey(ch) == 0 || ch == 8) return false;
    return true;
}

}  // namespace qvx
