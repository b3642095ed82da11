/*
 * Sorts list rows by one column through a single cell comparison that reads a cell as a number
 * where it can, and works out the time-zone bias from the process's zone.
 */
#include "segment_lists/segment_rows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace qvx {
namespace {

// A cell that is wholly a decimal number (blanks around it allowed): its value.
std::optional<double> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) digits = true;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    // A lone sign or point has no digit and so counts as text.
    if (!digits) return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace

bool GenericCellLess(std::string_view a, std::string_view b) {
    const auto na = WholeNumber(a);
    const auto nb = WholeNumber(b);
    if (na && nb) return *na < *nb;
    // With just one number, the answer is whether a is it: "10" comes before "A1".
    if (na.has_value() != nb.has_value()) return na.has_value();
    return a < b;
}

void SortRowsGeneric(std::vector<SegmentFields>& rows, int column) {
    if (column < 0 || column >= kSegmentFieldCount) return;
    std::stable_sort(rows.begin(), rows.end(), [column](const SegmentFields& x, const SegmentFields& y) {
        return GenericCellLess(x[column], y[column]);
    });
}

long SystemTimeZoneBiasMinutes() {
    tzset();
    // timezone holds seconds west of UTC without daylight saving, so 18000 gives 300.
    return static_cast<long>(timezone / 60);
}

}  // namespace qvx
