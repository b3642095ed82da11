// The rows of the EventBase list: one row per stored event that passes the view filter, its
// dates, days, active state, description, times, duration and device summary, a hidden column
// with the event's index and a hidden sort key, sorted by the column whose header the operator
// clicked last, and coloured by the event's run state. The window (event_view.h) puts them into
// its grid; building them needs no window, so tests and the benchmark call it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/settings.h"
#include "core/string_table.h"
#include "eventbase/event_record.h"
#include "platform/large_pages.h"

namespace qvx {

inline constexpr int kEventGridColumns = 11;
inline constexpr int kEventGridIndexColumn = 9;
inline constexpr int kEventGridSortColumn = 10;

// EventViewMode: 1 All Events, 2 Today Only, 3 Date >>, 4 Old Events; any other value lists all.
enum EventViewModeCode : int16_t { kViewAll = 1, kViewToday = 2, kViewDate = 3, kViewOld = 4 };

struct EventGridChoice {
    int16_t EventViewMode = 0;
    DateValue EventViewDate;
    int16_t EventSortColumn = 0;
    bool EventSortAscending = false;      // ascending, else descending
    DateValue today;
    friend bool operator==(const EventGridChoice&, const EventGridChoice&) = default;
};

struct EventGridRow {
    std::array<std::string, kEventGridColumns> cells;
    int index = 0;         // the event's index in the EventTable
    int16_t status = 0;    // its EventStatus
};

// Header texts of columns 0..10.
std::array<std::string, kEventGridColumns> EventGridHeaders(const StringTable& strings);
// The listed events, sorted (a list of thousands of rows in blocks of its own).
using EventGridRows = std::vector<EventGridRow, platform::LargeBlockAllocator<EventGridRow>>;
EventGridRows BuildEventGridRows(const EventTable& table, const Settings& settings, const StringTable& strings,
                                const EventGridChoice& choice);
// The same rows left in the events' order, with the order the list shows them in: order[r] is
// the row shown r-th (a list moves each row once, into its place in the list).
struct EventGridListing {
    EventGridRows rows;
    std::vector<uint32_t> order;
};
EventGridListing ListEventGridRows(const EventTable& table, const Settings& settings, const StringTable& strings,
                                   const EventGridChoice& choice);
// The row of one event as the list shows it (before any mark of the station's own); nothing when
// the view does not list it (a free slot, another day's event, an index out of range).
std::optional<EventGridRow> BuildEventGridRow(const EventTable& table, const Settings& settings,
                                              const StringTable& strings, const EventGridChoice& choice, int index);
// The same written into `row`, whose texts' room is used again (a caller that builds many rows one
// at a time allocates little); false, the row as it was, when the view does not list the event.
bool FillEventGridRow(EventGridRow& row, const EventTable& table, const Settings& settings, const StringTable& strings,
                      const EventGridChoice& choice, int index);
// The column whose texts order the rows (the hidden key column for From and To).
int EventGridKeyColumn(const EventGridChoice& choice);
// The order the list shows its rows in, the one ListEventGridRows sorts by and a list that puts a
// single row in finds its place by: the key column's text (the event's index when that column is
// the hidden index), ascending or descending as chosen; rows of equal keys in the events' order.
class EventGridOrder {
public:
    explicit EventGridOrder(const EventGridChoice& choice)
        : key_(EventGridKeyColumn(choice)), ascending_(choice.EventSortAscending) {}
    int KeyColumn() const { return key_; }
    // How two rows' keys compare in the chosen direction: below 0 when the first is listed first,
    // 0 for equal keys (listed in the events' order).
    int Directed(int ascending_comparison) const { return ascending_ ? ascending_comparison : -ascending_comparison; }
    int CompareKeys(std::string_view a_key, int a, std::string_view b_key, int b) const;
    // Whether the row of event a, whose key column reads a_key, is listed before that of event b.
    bool Before(std::string_view a_key, int a, std::string_view b_key, int b) const {
        const int c = CompareKeys(a_key, a, b_key, b);
        return c != 0 ? c < 0 : a < b;
    }

private:
    int key_;
    bool ascending_;
};
// The device summary of an event: the labels of its enabled slots joined by "/".
std::string DeviceSummary(const EventRecord& e, const Settings& settings, const StringTable& strings);
// Status-bar panel 1: " 12 Events", " 1 Event", "0 Events".
std::string EventCountText(const StringTable& strings, size_t rows);
// Status-bar panel 2: "Sorted by: Start Time (Ascending)".
std::string SortStatusText(const StringTable& strings, int16_t sort_column, bool ascending);
// The row colour of a status (EventBase_Color_2..7 for 1..6); nothing for any other status.
std::optional<int32_t> StatusColour(const Settings& settings, int16_t status);
int32_t GridBackground(const Settings& settings);

}  // namespace qvx
