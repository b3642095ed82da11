// The event list kept up with the table row by row: the rows of the events that changed are
// written again, put in, taken out or moved where the list's order puts them, so that storing or
// deleting one event costs one row, not the whole list of thousands.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "platform/timer.h"
#include "station/station.h"

namespace qvx {

namespace {

// More rows to put in, take out or move than this, and one rebuild of the list costs less (each
// shifts the rows below it).
constexpr size_t kMostRowsShifted = 64;

// A row's colours by its event's status: -1 for the grid's own (a waiting event).
struct RowLook {
    int32_t back = -1;
    int32_t fore = -1;
};

RowLook LookOf(const Settings& settings, int16_t status) {
    const std::optional<int32_t> colour = StatusColour(settings, status);
    if (!colour) return {};
    // Dark state colours (the completed and old events' greens and reds) take white text.
    const int luminance = (299 * platform::RedOf(*colour) + 587 * platform::GreenOf(*colour) +
                           114 * platform::BlueOf(*colour)) / 1000;
    return {*colour, luminance < 128 ? platform::kWhite : platform::kBlack};
}

}  // namespace

void EventBaseStore::PaintRow(frmEvent& w, int row, int16_t status) {
    // Called with FillRepeat on: the colour goes over the whole selected row.
    platform::Grid& g = w.gridEvent;
    w.SelectRow(row);
    const RowLook look = LookOf(st_->settings(), status);
    g.SetCellBackColor(look.back);
    g.SetCellForeColor(look.fore);
}

int EventBaseStore::EventOfRow(const platform::Grid& g, int row) const {
    const platform::GridCell* cell = g.CellAt(row, kEventGridIndexColumn);
    if (!cell) return 0;
    int index = 0;
    const char* end = cell->text.data() + cell->text.size();
    const auto read = std::from_chars(cell->text.data(), end, index);
    return read.ec == std::errc() && read.ptr == end ? index : 0;
}

std::string_view EventBaseStore::ListedKey(const platform::Grid& g, int row, int key_column) const {
    const platform::GridCell* cell = g.CellAt(row, key_column);
    if (!cell) return {};
    std::string_view key = cell->text;
    // The list sorts a failed run's event by its description, not by the mark shown before it.
    const std::string_view mark = kRunFailedMark;
    if (key_column == 4 && key.substr(0, mark.size()) == mark && RunFailed(EventOfRow(g, row))) key.remove_prefix(mark.size());
    return key;
}

int EventBaseStore::PlaceInList(const platform::Grid& g, const EventGridOrder& order, std::string_view key, int index,
                                int skip) const {
    // The data rows but `skip`, k-th of them at row_at(k), are in the list's order: the event goes
    // before the first of them it is listed before.
    auto row_at = [skip](int k) {
        const int row = k + 1;
        return skip > 0 && row >= skip ? row + 1 : row;
    };
    int lo = 0, hi = g.Rows() - 1 - (skip > 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int row = row_at(mid);
        if (order.Before(key, index, ListedKey(g, row, order.KeyColumn()), EventOfRow(g, row))) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo + 1;
}

void EventBaseStore::RowTakenOut(int index, int row) {
    for (int& r : row_of_event_)
        if (r > row) --r;
    if (index >= 1 && static_cast<size_t>(index) < row_of_event_.size()) row_of_event_[static_cast<size_t>(index)] = 0;
}

void EventBaseStore::RowPutIn(int index, int row) {
    for (int& r : row_of_event_)
        if (r >= row) ++r;
    if (index >= 1 && static_cast<size_t>(index) < row_of_event_.size()) row_of_event_[static_cast<size_t>(index)] = row;
}

void EventBaseStore::ShowChangedRows() {
    rows_timer_->SetEnabled(false);
    frmEvent* w = EventWindowIfAny();
    // A list window not made yet lists the whole table when it is made.
    if (rows_due_.empty() || !w || !w->Loaded()) {
        rows_due_.clear();
        return;
    }
    ShowStoredChanges();
}

void EventBaseStore::ShowStoredChanges() {
    frmEvent* w = EventWindowIfAny();
    if (!w || !w->Loaded()) {
        // Making the list window lists the table.
        FillEventGrid();
        return;
    }
    rows_timer_->SetEnabled(false);
    std::vector<int> due = std::move(rows_due_);
    rows_due_.clear();
    view.today = Today();
    // The views of today's and of old events list other events on another day; a table changed
    // whole is listed whole.
    const bool new_day = view.today != listed_today_ && (view.EventViewMode == kViewToday || view.EventViewMode == kViewOld);
    if (new_day || listed_revision_ == 0 || table_.WholeRevision() > listed_revision_) {
        FillEventGrid();
        return;
    }
    const std::vector<int> changed = table_.ChangedSince(listed_revision_);
    due.insert(due.end(), changed.begin(), changed.end());
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    listed_revision_ = table_.Revision();
    if (due.empty()) return;

    platform::Grid& g = w->gridEvent;
    const EventTable& table = std::as_const(table_);
    const EventGridOrder order(view);
    const int key = order.KeyColumn();
    if (row_of_event_.size() < static_cast<size_t>(std::max(0, table.UBound())) + 1)
        row_of_event_.resize(static_cast<size_t>(std::max(0, table.UBound())) + 1, 0);

    // Each due row is built into the room of one row and held against the grid's texts; a row
    // whose texts are the grid's is only coloured. The scheduler's first pass after a load changes
    // the status (the colour) of most events, and nothing else of their rows.
    enum class Kind { InPlace, Comes, Goes, Moves };
    struct Due {
        int index;
        Kind kind;
        int16_t status;
        int texts;   // its row as built, in `built`; -1 when the grid has its texts
    };
    std::vector<Due> at;
    std::vector<EventGridRow> built;
    at.reserve(due.size());
    auto cell = [&g](int row, int c) -> std::string_view {
        const platform::GridCell* found = g.CellAt(row, c);
        return found ? std::string_view(found->text) : std::string_view();
    };
    size_t shifted = 0, comes = 0, goes = 0;
    EventGridRow now;
    for (int index : due) {
        const int row = RowOfEvent(*w, index);
        const bool listed = FillEventGridRow(now, table, st_->settings(), st_->strings(), view, index);
        if (!listed && row == 0) continue;   // listed neither before nor now
        if (!listed) {
            at.push_back({index, Kind::Goes, 0, -1});
            ++shifted;
            ++goes;
            continue;
        }
        const bool moves = row != 0 && ListedKey(g, row, key) != now.cells[static_cast<size_t>(key)];
        if (RunFailed(index)) now.cells[4] = kRunFailedMark + now.cells[4];
        if (row == 0 || moves) {
            at.push_back({index, row == 0 ? Kind::Comes : Kind::Moves, now.status, static_cast<int>(built.size())});
            built.push_back(now);
            ++shifted;
            if (row == 0) ++comes;
            continue;
        }
        bool same = true;
        for (int c = 0; c < kEventGridColumns && same; ++c) same = cell(row, c) == now.cells[static_cast<size_t>(c)];
        at.push_back({index, Kind::InPlace, now.status, same ? -1 : static_cast<int>(built.size())});
        if (!same) built.push_back(now);
    }
    if (at.empty()) return;
    // An empty list shows one blank row (its count "0 Events"): a list that empties or fills from
    // empty, and one with more rows to shift than a rebuild costs, is built again whole.
    const size_t listed_before = EventOfRow(g, 1) > 0 ? static_cast<size_t>(g.Rows() - 1) : 0;
    if (shifted > 0 && (listed_before == 0 || listed_before + comes == goes || shifted > kMostRowsShifted)) {
        FillEventGrid();
        return;
    }

    const bool redraw = g.Redraw();
    g.SetRedraw(false);
    if (shifted > 0) {
        // Rows put in, taken out or moved stand for the rebuild the list once was: the partner
        // station is told the EventBase changed, as the rebuild told it.
        EventBaseChanged = true;
        g.SetBackColor(GridBackground(st_->settings()));
        const size_t columns = std::min<size_t>(kEventGridColumns, static_cast<size_t>(g.Cols()));
        auto write = [&](int row, EventGridRow& r, int16_t status) {
            const std::span<platform::GridCell> cells = g.RowCells(row);
            const RowLook look = LookOf(st_->settings(), status);
            for (size_t c = 0; c < columns && c < cells.size(); ++c) {
                cells[c].text = std::move(r.cells[c]);
                cells[c].back = look.back;
                cells[c].fore = look.fore;
            }
        };
        // Each change leaves the grid in its order by the texts it holds (the rows not yet redone
        // keep their old texts where their old keys placed them), so each finds its place among
        // the others by a search of the list.
        for (const Due& d : at) {
            if (d.kind == Kind::InPlace) continue;
            const int row = RowOfEvent(*w, d.index);
            if (d.kind == Kind::Goes) {
                if (row > 0 && g.DeleteRow(row)) RowTakenOut(d.index, row);
                continue;
            }
            EventGridRow& r = built[static_cast<size_t>(d.texts)];
            std::string_view key_text = r.cells[static_cast<size_t>(key)];
            const std::string_view mark = kRunFailedMark;
            if (key == 4 && RunFailed(d.index)) key_text.remove_prefix(mark.size());
            if (d.kind == Kind::Comes) {
                const int place = PlaceInList(g, order, key_text, d.index, 0);
                if (g.InsertRow(place).empty()) continue;
                RowPutIn(d.index, place);
                write(place, r, d.status);
            } else {
                const int place = PlaceInList(g, order, key_text, d.index, row);
                g.MoveRow(row, place);
                RowTakenOut(d.index, row);
                RowPutIn(d.index, place);
                write(place, r, d.status);
            }
        }
        g.CellsWritten();
        w->StatusBar1.SetPanelText(1, EventCountText(st_->strings(), static_cast<size_t>(g.Rows() - 1)));
    }

    // The rows are coloured through the selection (as the fill does); the operator's selection and
    // scroll are put back as they were.
    const int row0 = g.Row(), col0 = g.Col(), row_sel = g.RowSel(), col_sel = g.ColSel();
    const int top = g.TopRow(), left = g.LeftCol();
    g.SetFillRepeat(true);
    for (const Due& d : at) {
        if (d.kind != Kind::InPlace) continue;
        const int row = RowOfEvent(*w, d.index);
        if (row == 0) continue;
        if (d.texts >= 0) {
            EventGridRow& r = built[static_cast<size_t>(d.texts)];
            for (int c = 0; c < kEventGridColumns; ++c) g.SetTextMatrix(row, c, std::move(r.cells[static_cast<size_t>(c)]));
        }
        PaintRow(*w, row, d.status);
    }
    g.SetFillRepeat(false);
    g.SetRow(row0);
    g.SetCol(col0);
    g.SetRowSel(row_sel);
    g.SetColSel(col_sel);
    g.SetTopRow(top);
    g.SetLeftCol(left);
    // A row moved may carry the selection out of sight: the list scrolls to it, as a rebuild does.
    if (shifted > 0 && !g.RowIsVisible(row0)) g.SetTopRow(std::max(1, row0 - g.VisibleRows() / 2));
    g.SetRedraw(redraw);
}

}  // namespace qvx
