// Router takes as the station builds them: the 8-character label rule, the take text from the
// label lists (level flags from the source's levels), and the last take of the router take
// panel, which survives the panel's closing.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

class RouterLabelTables;

// ExtractRouterLabel: a bare label, or the label between the parentheses of a router item text
// " ( LABEL )  description", written over 8 blanks (cut after 8 characters).
std::string ExtractRouterLabel(std::string_view text);

// Whether a router input or output number is four decimal digits (0..9999): a wider one would
// move every later field of the take, so that the device server read other numbers (input 12345
// to output 7 read as input 1234 to output 5000), and a negative one ("-005") names no input or
// output at all.
bool FitsRouterTakeNumber(long long number);

// The 34-character take: "C ", the 8 level flags as given ("1" take the level), the source and
// the destination number as 4 digits, and the two labels through ExtractRouterLabel. Empty when a
// number does not fit its four places: no take is better than a take of other numbers.
std::string BuildRouterTakeText(std::string_view level_flags, int source_number, int destination_number,
                                std::string_view source_label, std::string_view destination_label);

// The take of source record `source` to destination record `destination` (1-based records of the
// router's lists): flags "1" for every level the source exists on, "0" for the others. Empty
// when the router or a record is outside the lists or was never filled by them.
std::string BuildRouterTakeFromLists(const RouterLabelTables& tables, int router, int source, int destination);

// The router take panel's last take (LastTakeRouter, LastTakeSource, LastTakeDestination): router
// 0 = none yet; the positions are those of the selected items in the panel's lists.
struct LastRouterTake {
    int router = 0;
    int source = 0;
    int destination = 0;
};

}  // namespace qvx
