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

char32_t FoldCase(char32_t c);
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
