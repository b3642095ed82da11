// The two text orders of the clip catalogue's indexes and the text tests of its filters.
//
// - Ignoring case: texts compared character by character after folding capitals to small letters
//   (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic), so "ABC" and "abc" are equal and
//   "abc" comes before "ABD". The same folding serves every case-free index and filter test.
// - By UTF-16 code units: case counts and a prefix comes first; for time codes this is the order
//   of time.
// Texts are UTF-8; malformed bytes count as U+FFFD, one per byte.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// Capitals to small letters; every other character as it is.
constexpr char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x178) return 0xFF;
        if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c != 0x130) return c | 1;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The folded text, at most max_bytes of it (whole characters; max_bytes 0 = all).
std::string FoldForOrder(std::string_view text, size_t max_bytes = 0);
// The same folded text written over out (whose memory is reused: a filter testing many rows
// folds every row into one buffer).
void FoldInto(std::string& out, std::string_view text, size_t max_bytes = 0);
// Tests of a text against a pattern folded once beforehand (FoldForOrder); scratch is working
// memory. The results are those of StartsWithIgnoringCase and ContainsIgnoringCase.
bool StartsWithFolded(std::string_view text, std::string_view folded_prefix, std::string& scratch);
bool ContainsFolded(std::string_view text, std::string_view folded_part, std::string& scratch);
// The code-unit form: UTF-8 bytes whose byte order is the UTF-16 code-unit order.
std::string CodeUnitForm(std::string_view text, size_t max_bytes = 0);

int CompareIgnoringCase(std::string_view a, std::string_view b);
int CompareCodeUnits(std::string_view a, std::string_view b);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
// Position of part in text ignoring case, searching the folded forms; npos when absent.
size_t FindIgnoringCase(std::string_view text, std::string_view part);

}  // namespace qvx
