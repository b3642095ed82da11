#include "server_link/id_utilities.h"

#include <cmath>
#include <cstdint>

#include "core/number_reading.h"
#include "server_link/link_tables.h"
#include "server_link/server_datagram.h"
#include "text/code_page.h"
#include "text/text_cut.h"
#include "text/utf8.h"

namespace qvx {

namespace {

std::string_view TrimRightBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The ClipID8 is eight bytes on the wire: whole characters within them, then NULs. A character
// that does not fit whole is left out, never sent in half.
std::string PadWithNuls(std::string_view s) {
    std::string out = CutToBytes(s, 8);
    out.append(8 - out.size(), '\0');
    return out;
}

// Adds one to a decimal digit string, exactly, whatever its length.
std::string AddOneDecimal(std::string digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] < '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

std::string PadID8(std::string_view id) {
    if (id.size() <= 8) return PadWithNuls(id);
    const std::string_view right_trimmed = TrimRightBlanks(id);
    if (right_trimmed.size() < 9) return PadWithNuls(right_trimmed);
    return PadWithNuls(TrimBlankEnds(id));
}

std::string CleanIDText(std::string_view text) {
    std::string t(text);
    for (char& c : t)
        if (c == '\0') c = ' ';
    return std::string(TrimBlankEnds(t));
}

std::string ShownID8(std::string_view id8) { return Windows1252ToUtf8(CleanIDText(id8)); }

std::string PadShownID8(std::string_view shown) { return PadID8(Utf8ToWindows1252KeepingStrayBytes(shown)); }

std::string IncrementID(std::string_view id, int max_length) {
    // Lengths count characters: a domain's longest ID is so many characters, and cutting a
    // character in two would send the server a broken ID. The number is ASCII digits, so the
    // tail is found byte by byte; a byte of no UTF-8 character (a single-byte server's letter in
    // a ClipID8) stays as it came, one character.
    std::string t = CleanIDText(id);
    if (t.empty()) return "";
    const size_t max_len = max_length > 0 ? static_cast<size_t>(max_length) : 0;
    // The number is the whole run of digits at the end, zeros included, and keeps its width as a
    // series counts on: NEWS09 -> NEWS10, A109 -> A110, REC0 -> REC1, A99 -> A100.
    size_t tail_start = t.size();
    while (tail_start > 0 && t[tail_start - 1] >= '0' && t[tail_start - 1] <= '9') --tail_start;
    const bool has_tail = tail_start < t.size();
    if (has_tail) {
        t = t.substr(0, tail_start) + AddOneDecimal(t.substr(tail_start));
    } else if (CharCount(t) < max_len) {
        t += '1';
    } else {
        t = CutToChars(t, max_len > 0 ? max_len - 1 : 0) + '1';
    }
    // A grown number pushes out the character before it, so that a series keeps its prefix
    // as long as it can (SPOTNEW9 -> SPOTNE10).
    if (CharCount(t) > max_len && has_tail && tail_start > 0) {
        const std::string_view head = std::string_view(t).substr(0, tail_start);
        t = CutToChars(head, CharCount(head) - 1) + std::string(std::string_view(t).substr(tail_start));
    }
    return CutToChars(t, max_len);
}

std::string PackServerDate(int year, int month, int day) {
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 2027) return "";
    const unsigned word = static_cast<unsigned>(day) * 2048u + static_cast<unsigned>(month) * 128u +
                          static_cast<unsigned>(year - 1900);
    std::string out(2, '\0');
    out[0] = static_cast<char>(word & 0xFF);
    out[1] = static_cast<char>((word >> 8) & 0xFF);
    return out;
}

std::string FormatDayTwoDigits(int day_of_month) {
    std::string s = std::to_string(day_of_month);
    if (day_of_month >= 0 && day_of_month < 10) s = "0" + s;
    return s;
}

int UpperCaseIDKey(int key, bool id_upper_case) {
    if (id_upper_case && key >= 'a' && key <= 'z') return key - 32;
    return key;
}

int FilterIDKey(int key) {
    const bool kept = key == 8 || key == ' ' || key == '-' || (key >= '0' && key <= '9') ||
                      (key >= 'A' && key <= 'Z') || key == '_' || (key >= 'a' && key <= 'z');
    return kept ? key : 0;
}

int FilterDescriptionKey(int key) {
    const bool kept = key == 8 || key == ' ' || key == 33 || (key >= 35 && key <= 43) ||
                      (key >= 45 && key <= 90) || key == '_' || (key >= 'a' && key <= 'z');
    return kept ? key : 0;
}

}  // namespace qvx

namespace qvx {

std::string BuildNumberedID(bool long_ids, std::string_view id_text, double count) {
    // A long ID is 32 characters; a ClipID8 eight bytes. Every cut keeps whole characters, so
    // that the server is never asked for an ID with half a character in it.
    const IdMeasure measure = long_ids ? IdMeasure::Characters : IdMeasure::Bytes;
    const size_t limit = long_ids ? 32 : 8;
    std::string id = CutId(CleanIDText(id_text), limit, measure);
    const std::string n = NumberText(count);
    // From the second number on the ID ends in the previous number, which the new one replaces;
    // only then is the ID cut to make room (PROMO10 and 11 give PROMO11, not PROMO111). The number
    // is digits, one byte and one character each.
    if (count > 1) {
        const size_t previous = NumberText(count - 1).size();
        const size_t length = IdLength(id, measure);
        id = CutId(id, length > previous ? length - previous : 0, measure);
    }
    if (IdLength(id, measure) + n.size() > limit) id = CutId(id, limit > n.size() ? limit - n.size() : 0, measure);
    const std::string numbered = id + n;
    return long_ids ? numbered : PadID8(numbered);
}

std::string ShownLoadedID8(const ChannelLinkRecord& record) {
    const std::string name = CleanIDText(record.ChannelLoadAskedName);
    if (!name.empty() && !record.ChannelLoadedID.empty() && PadID8(record.ChannelLoadAskedID8) == PadID8(record.ChannelLoadedID))
        return name;
    return ShownID8(record.ChannelLoadedID);
}

}  // namespace qvx
