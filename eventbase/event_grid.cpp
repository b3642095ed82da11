#include "eventbase/event_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "eventbase/device_labels.h"
#include "vozavivav/side_by_side.h"

namespace qvx {

namespace {

constexpr int kHeaderTexts[9] = {300, 301, 329, 298, 208, 309, 310, 215, 291};
constexpr size_t kRowsPerPiece = 1024;   // the least events a thread is given

bool Listed(const OverallPart& o, const EventGridChoice& c) {
    auto runs_on = [&](DateValue day) {
        return o.FromDate <= day && o.ToDate >= day && o.Days[static_cast<size_t>(WeekdayOf(day))];
    };
    switch (c.EventViewMode) {
        case kViewToday: return runs_on(c.today);
        case kViewDate: return runs_on(c.EventViewDate.StartOfDay());
        case kViewOld: return o.ToDate < c.today;
        default: return true;
    }
}

std::string ActiveCell(const StringTable& strings, int16_t active) {
    if (active >= 1 && active <= 4) return std::string(strings.Text(310 + active));
    return {};
}

int32_t ColourOf(double v) {
    if (!std::isfinite(v) || v < 0 || v > 0xFFFFFF) return 0;
    return static_cast<int32_t>(v);
}

}  // namespace

std::array<std::string, kEventGridColumns> EventGridHeaders(const StringTable& strings) {
    std::array<std::string, kEventGridColumns> h;
    for (size_t c = 0; c < 9; ++c) h[c] = std::string(strings.Text(kHeaderTexts[c]));
    h[9] = "Array Number";
    h[10] = "Sort";
    return h;
}

std::string DeviceSummary(const EventRecord& e, const Settings& s, const StringTable& strings) {
    // Written for every row of a list of thousands: the labels are read where they stand, and the
    // text is made once at its length.
    std::array<std::string_view, kServerSlots + kVtrSlots + kRouterSlots + 2 + kProcSlots> names;
    size_t count = 0, length = 0;
    auto add = [&](std::string_view name) {
        names[count++] = name;
        length += name.size() + 1;
    };
    auto add_label = [&](bool enabled, auto label_at, int number) {
        if (!enabled) return;
        if (const std::string* name = label_at(s, number)) add(*name);
    };
    for (const ServerPart& p : e.server) add_label(p.head.Enabled, ChannelLabelAt, p.Server);
    for (const VtrPart& p : e.vtr) add_label(p.head.Enabled, VtrLabelAt, p.VTR);
    for (const RouterPart& p : e.router) add_label(p.head.Enabled, RouterLabelAt, p.Router);
    if (e.alarm.head.Enabled) add(strings.Text(318));
    add_label(e.gpi.head.Enabled, GpiLabelAt, e.gpi.GPI);
    for (const ProcPart& p : e.proc) add_label(p.head.Enabled && p.Proc <= 32, ProcLabelAt, p.Proc);
    std::string out;
    if (count == 0) return out;
    out.reserve(length - 1);
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) out += '/';
        out += names[k];
    }
    return out;
}

bool FillEventGridRow(EventGridRow& row, const EventTable& table, const Settings& settings, const StringTable& strings,
                      const EventGridChoice& choice, int i) {
    const EventRecord* found = table.Event(i);
    if (!found || i < 1) return false;
    const EventRecord& e = *found;
    if (e.IsFree()) return false;
    const OverallPart& o = e.overall;
    if (!Listed(o, choice)) return false;
    row.index = i;
    row.status = o.Status;
    row.cells[0] = ShortDateText(o.FromDate);
    row.cells[1] = ShortDateText(o.ToDate);
    row.cells[2] = DayMarks(o.Days);
    row.cells[3] = ActiveCell(strings, o.Active);
    row.cells[4] = o.Description;
    row.cells[5] = o.StartTime;
    row.cells[6] = o.EndTime;
    row.cells[7] = o.Duration;
    row.cells[8] = DeviceSummary(e, settings, strings);
    row.cells[9] = std::to_string(i);
    row.cells[10] = choice.EventSortColumn == 1 ? FormatDateYmd(o.ToDate) + o.EndTime : o.Sort;
    return true;
}

std::optional<EventGridRow> BuildEventGridRow(const EventTable& table, const Settings& settings,
                                              const StringTable& strings, const EventGridChoice& choice, int index) {
    EventGridRow row;
    if (!FillEventGridRow(row, table, settings, strings, choice, index)) return std::nullopt;
    return row;
}

int EventGridKeyColumn(const EventGridChoice& choice) {
    const int key = choice.EventSortColumn;
    return key <= 1 || key > kEventGridSortColumn ? kEventGridSortColumn : key;
}

int EventGridOrder::CompareKeys(std::string_view a_key, int a, std::string_view b_key, int b) const {
    if (key_ == kEventGridIndexColumn) return Directed(a < b ? -1 : a > b ? 1 : 0);
    const int c = a_key.compare(b_key);
    return Directed(c < 0 ? -1 : c > 0 ? 1 : 0);
}

namespace {

// A row's place in the sort: the first 24 bytes of its key text as three numbers (big-endian,
// zero padded: where they differ, they order as the texts do) and its length, or the event's
// index. Two texts of at most 24 bytes with the same numbers order by their lengths, as the texts
// do; only longer ones are compared whole.
struct SortKey {
    std::array<uint64_t, 3> word{};
    uint32_t size = 0;
    uint32_t row = 0;
};
constexpr size_t kKeyBytes = 24;

SortKey KeyOf(const EventGridRow& r, int key) {
    SortKey k;
    if (key == kEventGridIndexColumn) {
        k.word[0] = static_cast<uint64_t>(std::max(0, r.index));   // 1 .. 32767
        return k;
    }
    const std::string& t = r.cells[static_cast<size_t>(key)];
    const size_t n = std::min(t.size(), kKeyBytes);
    for (size_t b = 0; b < n; ++b) {
        k.word[b / 8] |= uint64_t{static_cast<unsigned char>(t[b])} << (8 * (7 - b % 8));
    }
    k.size = static_cast<uint32_t>(std::min<size_t>(t.size(), UINT32_MAX));
    return k;
}

}  // namespace

EventGridListing ListEventGridRows(const EventTable& table, const Settings& settings, const StringTable& strings,
                                   const EventGridChoice& choice) {
    // A large table's rows are built a stretch of events at a time on a few threads (the texts of
    // each row are its own), each into its event's place in one block, with its sort key beside.
    const size_t events = static_cast<size_t>(std::max(0, table.UBound()));
    const unsigned threads = SideBySideThreads(8);
    const size_t pieces = threads > 1 ? std::clamp<size_t>(events / kRowsPerPiece, 1, size_t{threads} * 2) : 1;
    const int key = EventGridKeyColumn(choice);
    EventGridListing out;
    EventGridRows& built = out.rows;
    built.resize(events);
    std::vector<char> listed(events);
    std::vector<SortKey> keys(events);
    RunSideBySide(pieces, threads, [&](size_t p) {
        const size_t first = events * p / pieces, next = events * (p + 1) / pieces;
        for (size_t k = first; k < next; ++k) {
            listed[k] = FillEventGridRow(built[k], table, settings, strings, choice, static_cast<int>(k) + 1);
            if (listed[k]) keys[k] = KeyOf(built[k], key);
        }
    });
    // The listed rows close up in the events' order.
    size_t rows = 0;
    for (size_t k = 0; k < events; ++k) {
        if (!listed[k]) continue;
        if (rows != k) {
            built[rows] = std::move(built[k]);
            keys[rows] = keys[k];
        }
        keys[rows].row = static_cast<uint32_t>(rows);
        ++rows;
    }
    built.resize(rows);
    keys.resize(rows);
    // Columns 0 and 1 sort by the hidden key (date as yyyymmdd and time); the others by their text.
    // A hidden column as the sort column sorts by the event's index. The keys are compared as
    // numbers; the whole texts only where those are equal. Stable: rows of equal keys keep the
    // events' order.
    // The numbers are the texts' first bytes as the texts compare them; the order (its direction,
    // and the whole texts where those are equal) is the list's own.
    const EventGridOrder order(choice);
    auto in_order = [&](const SortKey& x, const SortKey& y) {
        if (x.word != y.word) return order.Directed(x.word < y.word ? -1 : 1) < 0;
        if (x.size <= kKeyBytes && y.size <= kKeyBytes) return order.Directed(x.size < y.size ? -1 : x.size > y.size ? 1 : 0) < 0;
        const EventGridRow& a = built[x.row];
        const EventGridRow& b = built[y.row];
        return order.CompareKeys(a.cells[static_cast<size_t>(key)], a.index, b.cells[static_cast<size_t>(key)], b.index) < 0;
    };
    // Stretches of the keys sorted side by side, then merged two by two (a merge takes the left
    // stretch's key first where two are equal, so the whole stays stable).
    const size_t stretches = std::min<size_t>(threads, std::max<size_t>(1, rows / kRowsPerPiece));
    std::vector<size_t> bounds(stretches + 1);
    for (size_t j = 0; j <= stretches; ++j) bounds[j] = rows * j / stretches;
    RunSideBySide(stretches, threads, [&](size_t j) {
        std::stable_sort(keys.begin() + static_cast<std::ptrdiff_t>(bounds[j]),
                         keys.begin() + static_cast<std::ptrdiff_t>(bounds[j + 1]), in_order);
    });
    std::vector<SortKey> merged(stretches > 1 ? rows : 0);
    for (size_t width = 1; width < stretches; width *= 2) {
        const size_t pairs = (stretches + 2 * width - 1) / (2 * width);
        RunSideBySide(pairs, threads, [&](size_t j) {
            const size_t lo = bounds[2 * width * j], mid = bounds[std::min(stretches, 2 * width * j + width)],
                         hi = bounds[std::min(stretches, 2 * width * (j + 1))];
            std::merge(keys.begin() + static_cast<std::ptrdiff_t>(lo), keys.begin() + static_cast<std::ptrdiff_t>(mid),
                       keys.begin() + static_cast<std::ptrdiff_t>(mid), keys.begin() + static_cast<std::ptrdiff_t>(hi),
                       merged.begin() + static_cast<std::ptrdiff_t>(lo), in_order);
        });
        keys.swap(merged);
    }
    out.order.resize(rows);
    for (size_t r = 0; r < rows; ++r) out.order[r] = keys[r].row;
    return out;
}

EventGridRows BuildEventGridRows(const EventTable& table, const Settings& settings, const StringTable& strings,
                                const EventGridChoice& choice) {
    EventGridListing listing = ListEventGridRows(table, settings, strings, choice);
    EventGridRows& built = listing.rows;
    const std::vector<uint32_t>& order = listing.order;
    const size_t rows = built.size();
    // Place r takes the row at order[r]: each cycle of places is walked once, its first row held
    // aside until the cycle closes.
    std::vector<char> placed(rows);
    for (size_t first = 0; first < rows; ++first) {
        if (placed[first]) continue;
        EventGridRow held = std::move(built[first]);
        size_t at = first;
        while (order[at] != first) {
            built[at] = std::move(built[order[at]]);
            placed[at] = 1;
            at = order[at];
        }
        built[at] = std::move(held);
        placed[at] = 1;
    }
    return std::move(listing.rows);
}

std::string EventCountText(const StringTable& strings, size_t rows) {
    if (rows == 0) return "0 " + std::string(strings.Text(461));
    return " " + std::to_string(rows) + " " + std::string(strings.Text(rows == 1 ? 460 : 461));
}

std::string SortStatusText(const StringTable& strings, int16_t sort_column, bool ascending) {
    std::string name;
    if (sort_column >= 0 && sort_column <= 8) name = std::string(strings.Text(kHeaderTexts[sort_column]));
    return std::string(strings.Text(711)) + ": " + name + " (" +
           std::string(strings.Text(ascending ? 790 : 791)) + ")";
}

std::optional<int32_t> StatusColour(const Settings& settings, int16_t status) {
    if (status < 1 || status > 6) return std::nullopt;
    return ColourOf(settings.general.EventBaseColors[static_cast<size_t>(status + 1)]);
}

int32_t GridBackground(const Settings& settings) { return ColourOf(settings.general.EventBaseColors[1]); }

}  // namespace qvx
