// What a grid's viewer is told: the rows whose cells changed, changes of the grid's layout (its
// rows and columns), and how many times drawing was held back for a batch of changes. A test reads
// from it what a redraw touched.
#pragma once

#include <set>

#include "forms/forms_controls.h"

namespace eventbase_test {

class GridWatch : public platform::ControlObserver {
public:
    explicit GridWatch(platform::Grid& grid) : grid_(&grid) { grid.AddObserver(this); }
    ~GridWatch() override {
        if (grid_) grid_->RemoveObserver(this);
    }
    GridWatch(const GridWatch&) = delete;
    GridWatch& operator=(const GridWatch&) = delete;

    void ControlChanged(platform::Control&, const platform::Change& change) override {
        if (change.prop == platform::Prop::Cells) rows.insert(change.a);
        if (change.prop == platform::Prop::CellLayout) ++layout_changes;
        if (change.prop == platform::Prop::Redraw && grid_ && !grid_->Redraw()) ++held;
    }
    void ControlDestroyed(platform::Control&) override { grid_ = nullptr; }
    void Clear() {
        rows.clear();
        layout_changes = 0;
        held = 0;
    }

    std::set<int> rows;       // rows with a cell that changed (text or colour)
    int layout_changes = 0;   // rows or columns added or taken away
    int held = 0;             // batches drawn at once (drawing held back, then let go)

private:
    platform::Grid* grid_;
};

}  // namespace eventbase_test
