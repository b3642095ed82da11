// The adapters of the list family: list boxes, grids and tree views.
// The base adapter, its helpers and the factory by control kind are in adapters.cpp.
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "gui/adapters_internal.h"
#include "gui/text_fit.h"

namespace gui {

using namespace platform;

namespace {

// --- ListBox ----------------------------------------------------------------------------------

class ListAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    // The cast is unchecked and dereferences c_, so callers test c_ before they come here.
    ListBox& list() const { return static_cast<ListBox&>(*c_); }
    QListWidget* lw() const { return static_cast<QListWidget*>(widget_.data()); }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QListWidget(parent);
        // Scrolling by whole items makes the scroll bar's value a row number, so it can be
        // exchanged with the model's top row without conversion.
        w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        w->setUniformItemSizes(true);
        // Qt delivers an item view's mouse events to its viewport, not to the view itself;
        // FilterEvent compares against that same object.
        Watch(w->viewport());
        // Row -1 is reported when no row is current, as after clear(), and must not reach the
        // model as a click. While syncing_ is set the change came from the model and is not sent
        // back to it.
        QObject::connect(w, &QListWidget::currentRowChanged, &guard_, [this](int row) {
            if (syncing_ || !c_ || row < 0) return;
            list().UserClickItem(row, 0);   // keyboard movement
            Sync();
        });
        QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            list().UserScrollTo(v);
        });
        return w;
    }

    // Copies the model's selection back to the widget after a user action, with syncing_ set so
    // that the signals this raises stop at the lambdas above. The flag is cleared at the end, not
    // restored, so a call must not be nested in another section that relies on it.
    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::ItemSelected});
        syncing_ = false;
    }

    // Presses and double clicks on the viewport are consumed here: the model decides what becomes
    // selected and Sync shows the result, so QListWidget's own selection logic does not see them.
    // Other events go to the base adapter.
    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_) return false;
        if (o == lw()->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            // The row is looked up before the window's handlers run, so it is the one that lay
            // under the pointer at the moment of the press.
            const QModelIndex idx = lw()->indexAt(p);
            const bool dbl = e->type() == QEvent::MouseButtonDblClick;
            ControlAdapter::FilterEvent(o, e);   // MouseDown / DblClick
            // A handler may have closed the window or removed the control; after each call that
            // can run one, Gone() is asked before members are used again.
            if (Gone()) return true;
            if (!dbl && idx.isValid() && me->button() == Qt::LeftButton) {
                // The leftmost 20 pixels of a row count as its check box: a press at x = 19
                // toggles the check, one at x = 20 selects the row.
                if (list().CheckBoxes() && p.x() < 20) {
                    list().UserToggleCheck(idx.row());
                } else {
                    list().UserClickItem(idx.row(), VbShift(me->modifiers()));
                }
                suppress_click_ = true;   // the model raised Click already
            }
            if (!Gone()) Sync();
            return true;
        }
        return ControlAdapter::FilterEvent(o, e);
    }

    // Works in three steps whose order matters: refill the items if needed, then set marks and
    // highlight per row, then the current row and the scroll position, which both need the rows to
    // exist.
    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_ || DeferItemRebuild(ch)) return;
        ListBox& m = list();
        QListWidget* w = lw();
        // 0 allows one selected row, 1 toggles rows one by one, and other values give ranges with
        // Shift and Ctrl.
        w->setSelectionMode(m.MultiSelect() == 0 ? QAbstractItemView::SingleSelection
                            : m.MultiSelect() == 1 ? QAbstractItemView::MultiSelection
                                                   : QAbstractItemView::ExtendedSelection);
        // The comparison of counts also catches a list that grew or shrank when the change at hand
        // speaks of something else, such as the ItemSelected that Sync passes. Without it the loop
        // below could ask the model for rows it no longer has.
        if (ch.prop == Prop::Items || ch.prop == Prop::Refresh || ch.prop == Prop::Style || w->count() != m.ListCount()) {
            w->clear();
            for (const ListItem& it : m.Items()) {
                auto* item = new QListWidgetItem(Q(it.text), w);
                if (m.CheckBoxes()) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(it.selected ? Qt::Checked : Qt::Unchecked);
                }
            }
        }
        for (int i = 0; i < w->count(); ++i) {
            QListWidgetItem* item = w->item(i);
            // With check boxes the model's selected rows are shown as ticks and the highlight
            // follows ListIndex: rows 0 and 5 selected with ListIndex 3 gives ticks on 0 and 5 and
            // the bar on 3. Without them the highlight itself shows the selected rows.
            if (m.CheckBoxes()) {
                item->setCheckState(m.Selected(i) ? Qt::Checked : Qt::Unchecked);
                item->setSelected(i == m.ListIndex());
            } else {
                item->setSelected(m.Selected(i));
            }
        }
        if (m.ListIndex() >= 0 && m.ListIndex() < w->count()) {
            // NoUpdate moves the current row alone; the default would also change the selection
            // just set in the loop above.
            w->setCurrentRow(m.ListIndex(), QItemSelectionModel::NoUpdate);
        }
        // The position is set just for these two changes, so selecting a row does not pull the
        // list back to the model's top row.
        if (ch.prop == Prop::Scroll || ch.prop == Prop::Refresh) w->verticalScrollBar()->setValue(m.TopIndex());
    }
};

// --- Grid -------------------------------------------------------------------------------------

class GridAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    Grid& grid() const { return static_cast<Grid&>(*c_); }

    // The grid is a plain canvas that paints its own cells, with two scroll bars as child widgets
    // that Layout places by hand. User scrolling goes to the model first, then Sync redraws from
    // the model's answer.
    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new PaintWidget(parent);
        w->setFocusPolicy(Qt::StrongFocus);
        vbar_ = new QScrollBar(Qt::Vertical, w);
        hbar_ = new QScrollBar(Qt::Horizontal, w);
        QObject::connect(vbar_, &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            grid().UserScrollTo(v);
            Sync();
        });
        QObject::connect(hbar_, &QScrollBar::valueChanged, &guard_, [this](int v) {
            if (syncing_ || !c_) return;
            grid().SetLeftCol(v);
            Sync();
        });
        w->paint = [this, w](QPainter& p) { Paint(p, w->rect()); };
        w->resized = [this] { Layout(); };
        return w;
    }

    // The area left for cells inside the 2 pixel border and beside the bars on show. Layout must
    // have set the bars' visibility and size before this gives the right answer.
    QRect Cells() const {
        QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        if (vbar_->isVisible()) r.setRight(r.right() - vbar_->width());
        if (hbar_->isVisible()) r.setBottom(r.bottom() - hbar_->height());
        return r;
    }

    // Column and row edges in pixels, for the columns and rows on show.
    std::vector<std::pair<int, int>> ShownCols() const {
        // The fixed columns come first, then those from LeftCol on; the ones between are skipped
        // and take no width. With 1 fixed column and LeftCol 4 the result starts with columns 0,
        // 4, 5. The last entry may be cut off by the right edge.
        const Grid& g = grid();
        std::vector<std::pair<int, int>> v;   // (col, x)
        const QRect area = Cells();
        int x = area.left();
        for (int c = 0; c < g.Cols() && x <= area.right(); ++c) {
            if (c >= g.FixedCols() && c < g.LeftCol()) continue;
            v.emplace_back(c, x);
            x += Px(g.ColWidth(c));
        }
        return v;
    }
    // The same walk for rows, with FixedRows and TopRow. Paint and HitTest both use these two
    // lists, so a cell is hit exactly where it is drawn.
    std::vector<std::pair<int, int>> ShownRows() const {
        const Grid& g = grid();
        std::vector<std::pair<int, int>> v;
        const QRect area = Cells();
        int y = area.top();
        for (int r = 0; r < g.Rows() && y <= area.bottom(); ++r) {
            if (r >= g.FixedRows() && r < g.TopRow()) continue;
            v.emplace_back(r, y);
            y += Px(g.RowHeight(r));
        }
        return v;
    }
    // Gives (row, column) in that order, each -1 on its own when the point lies beyond the last
    // row or column or on the border. A row or column of size 0 cannot be hit, since its range of
    // pixels is empty.
    std::pair<int, int> HitTest(QPoint p) const {
        const Grid& g = grid();
        int row = -1, col = -1;
        for (auto [r, y] : ShownRows()) {
            if (p.y() >= y && p.y() < y + Px(g.RowHeight(r))) row = r;
        }
        for (auto [c, x] : ShownCols()) {
            if (p.x() >= x && p.x() < x + Px(g.ColWidth(c))) col = c;
        }
        return {row, col};
    }

    void Paint(QPainter& p, QRect all) {
        if (!c_) return;
        const Grid& g = grid();
        // The background shows wherever no cell is painted: past the last row or column, and where
        // CellAt has no cell.
        p.fillRect(all, ToQColor(g.BackColorBkg()));
        const QRect area = Cells();
        p.setClipRect(area);
        const QFont base = ToQFont(g.Font());
        const bool focus = widget_->hasFocus();
        // 1 highlights the selection at all times, 2 just while the grid has the focus; other
        // values turn it off.
        const bool highlight = g.HighLight() == 1 || (g.HighLight() == 2 && focus);
        for (auto [r, y] : ShownRows()) {
            const int h = Px(g.RowHeight(r));
            for (auto [c, x] : ShownCols()) {
                const int w = Px(g.ColWidth(c));
                const QRect cell(x, y, w, h);
                const GridCell* gc = g.CellAt(r, c);
                if (!gc) continue;
                const bool fixed = r < g.FixedRows() || c < g.FixedCols();
                // Fixed cells take the fixed colours whatever the cell holds; elsewhere the cell's
                // own colour wins, and -1 means it has none and the grid's applies.
                QColor back = fixed ? ToQColor(g.BackColorFixed()) : gc->back != -1 ? ToQColor(gc->back) : ToQColor(g.BackColor());
                QColor fore = fixed ? ToQColor(g.ForeColorFixed()) : gc->fore != -1 ? ToQColor(gc->fore) : ToQColor(g.ForeColor());
                const bool current = r == g.Row() && c == g.Col();
                // In selection mode 0 a selection of just the current cell keeps its normal
                // colours and is marked by the focus rectangle alone. With the current cell at row
                // 2 and RowSel at 4 the range is larger, and the current cell is highlighted along
                // with the rest.
                if (!fixed && highlight && g.IsSelected(r, c) && !(current && g.SelectionMode() == 0 && g.RowSel() == g.Row() && g.ColSel() == g.Col())) {
                    back = ToQColor(g.BackColorSel());
                    fore = ToQColor(g.ForeColorSel());
                }
                p.fillRect(cell, back);
                // White on the top and left, with the dark grid lines on the right and bottom,
                // makes fixed cells look raised.
                if (fixed) {
                    p.setPen(Qt::white);
                    p.drawLine(cell.topLeft(), cell.topRight());
                    p.drawLine(cell.topLeft(), cell.bottomLeft());
                }
                if (g.GridLines()) {
                    p.setPen(fixed ? QColor(64, 64, 64) : ToQColor(g.GridColor()));
                    // QRect's right and bottom are the last pixels inside the rectangle, so the
                    // lines belong to this cell and the neighbour's fill does not cover them.
                    p.drawLine(cell.topRight(), cell.bottomRight());
                    p.drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                QFont f = base;
                if (gc->bold) f.setBold(true);
                p.setFont(f);
                p.setPen(fore);
                // A negative alignment means the cell sets none: a fixed cell is then left
                // aligned, another one follows its column. Of the values, 1 is right, 2 is centred
                // and the rest left.
                const int align = gc->alignment >= 0 ? gc->alignment : (fixed ? 0 : g.ColAlignment(c));
                const Qt::Alignment a = (align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
                // The 3 pixels on each side are the 6 that ShowCellTip takes off the column width;
                // change both together, or tips appear for text that fits.
                const QRect room = cell.adjusted(3, 0, -3, 0);
                p.drawText(room, static_cast<int>(a), FittedLine(f, Q(gc->text), room.width()));
                if (current && focus && g.FocusRect() != 0 && !fixed) {
                    QPen pen(Qt::black, g.FocusRect() == 2 ? 2 : 1, Qt::DotLine);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(cell.adjusted(1, 1, -2, -2));
                }
            }
        }
        // The border lies outside the cell area, so clipping must be off before it is drawn.
        p.setClipping(false);
        Sunken(p, all.adjusted(0, 0, -1, -1));
    }

    // Decides which bars are needed, places them and loads range and value from the model.
    // setRange and setValue can emit valueChanged, so syncing_ is held to keep these from
    // scrolling the model in turn.
    void Layout() {
        if (!c_ || !widget_) return;
        const Grid& g = grid();
        syncing_ = true;
        const int rows_room = g.Rows() - g.FixedRows();
        // Bit 2 of ScrollBars permits the vertical bar and bit 1 the horizontal one; a permitted
        // bar is shown when the content does not fit.
        const bool vneed = (g.ScrollBars() & 2) && rows_room > g.VisibleRows();
        int total_w = 0;
        for (int c = 0; c < g.Cols(); ++c) total_w += Px(g.ColWidth(c));
        // 4 is the border on both sides and 16 the vertical bar. In a widget 200 wide with that
        // bar shown, columns totalling 180 fit and 181 call for the horizontal bar.
        const bool hneed = (g.ScrollBars() & 1) && total_w > widget_->width() - 4 - (vneed ? 16 : 0);
        const int sb = 16;
        vbar_->setVisible(vneed);
        hbar_->setVisible(hneed);
        const QRect r = widget_->rect().adjusted(2, 2, -2, -2);
        // The + 1 offsets QRect's inclusive right edge. In a widget 100 wide r runs from 2 to 97,
        // the bar starts at 82, and Cells() ends at 81, so the two meet without a gap or overlap.
        vbar_->setGeometry(r.right() - sb + 1, r.top(), sb, r.height() - (hneed ? sb : 0));
        hbar_->setGeometry(r.left(), r.bottom() - sb + 1, r.width() - (vneed ? sb : 0), sb);
        // The value is the first scrolling row shown. With 100 rows, 1 fixed and 10 visible the
        // range is 1 to 90, and 90 shows rows 90 to 99. The outer max keeps the range from turning
        // round when there are few rows.
        vbar_->setRange(g.FixedRows(), std::max(g.FixedRows(), g.Rows() - std::max(1, g.VisibleRows())));
        vbar_->setPageStep(std::max(1, g.VisibleRows()));
        vbar_->setValue(g.TopRow());
        // Columns may scroll until the last one stands leftmost, as their widths differ and no
        // count of visible columns is used: 6 columns with 1 fixed give 1 to 5.
        hbar_->setRange(g.FixedCols(), std::max(g.FixedCols(), g.Cols() - 1));
        hbar_->setValue(g.LeftCol());
        syncing_ = false;
    }

    void Sync() {
        if (!c_ || !widget_) return;
        Layout();
        widget_->update();
    }

    // A cell drawn cut short shows its whole text as the tip of the spot pointed at.
    bool ShowCellTip(QEvent* e) {
        const Grid& g = grid();
        const auto [r, c] = HitTest(static_cast<QHelpEvent*>(e)->pos());
        const GridCell* gc = r >= 0 && c >= 0 ? g.CellAt(r, c) : nullptr;
        if (!gc) return false;
        QFont f = ToQFont(g.Font());
        // The text must be measured in the font Paint uses, and bold text is wider.
        if (gc->bold) f.setBold(true);
        return ShowWholeTextTip(e, widget_, f, Q(gc->text), Px(g.ColWidth(c)) - 6);
    }

    bool FilterEvent(QObject* o, QEvent* e) override {
        if (!c_ || o != widget_) return ControlAdapter::FilterEvent(o, e);
        switch (e->type()) {
            case QEvent::ToolTip:
                if (ShowCellTip(e)) return true;
                return ControlAdapter::FilterEvent(o, e);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                // The cell is found before the handlers run and is used for the whole event, even
                // if a handler scrolls the grid.
                const auto [r, c] = HitTest(me->position().toPoint());
                // The model is told of the cell before the base adapter raises the mouse event, so
                // a handler can ask which cell is pointed at. Off the cells it receives -1.
                grid().UserPointAt(r, c);
                // A left press makes the pressed cell current before MouseDown, so that the
                // window's MouseDown handler acts on the row pressed, not the one before it.
                if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && r >= 0 && c >= 0) {
                    grid().UserSelectCell(r, c, VbShift(me->modifiers()));
                    if (Gone()) return true;
                }
                const bool handled = ControlAdapter::FilterEvent(o, e);
                if (Gone()) return true;
                if (e->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton) && r >= 0 && c >= 0) {
                    // Dragging with the left button extends the selection from the pressed cell,
                    // just as a click with Shift would.
                    grid().UserSelectCell(r, c, kShiftMask);
                }
                if (!Gone()) Sync();
                return handled || Gone();
            }
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(e);
                const int code = VbKeyCode(ke);
                // The window's key handler comes first; false from the model means the key is used
                // up and must not move the cell.
                if (code != 0 && !grid().UserKeyDown(code, VbShift(ke->modifiers()))) return true;
                if (Gone()) return true;
                Grid& g = grid();
                int row = g.Row(), col = g.Col();
                switch (code) {
                    // The keys just compute a target here, which may lie outside the grid; the
                    // clamp below brings it back.
                    case kKeyUp: --row; break;
                    case kKeyDown: ++row; break;
                    case kKeyLeft: --col; break;
                    case kKeyRight: ++col; break;
                    case kKeyPageUp: row -= std::max(1, g.VisibleRows()); break;
                    case kKeyPageDown: row += std::max(1, g.VisibleRows()); break;
                    case kKeyHome: row = g.FixedRows(); break;
                    case kKeyEnd: row = g.Rows() - 1; break;
                    default: {
                        const int ascii = KeyAscii(ke);
                        // Tab is not raised as a key press. A key that yields a character counts
                        // as handled; one that yields none is left to the widget.
                        if (ascii != 0 && ascii != 9) g.UserKeyPress(ascii);
                        return Gone() || ascii != 0;
                    }
                }
                // Keeps the target out of the fixed rows and within the grid: Up from row 1 with 1
                // fixed row gives 0, which becomes 1 again. The inner max is needed because
                // std::clamp requires its lower bound not to exceed the upper one, even in a grid
                // without scrolling rows.
                row = std::clamp(row, g.FixedRows(), std::max(g.FixedRows(), g.Rows() - 1));
                col = std::clamp(col, g.FixedCols(), std::max(g.FixedCols(), g.Cols() - 1));
                if (row != g.Row() || col != g.Col()) {
                    // Shift extends the selection; the other modifiers are masked out.
                    g.UserSelectCell(row, col, VbShift(ke->modifiers()) & kShiftMask);
                    if (Gone()) return true;
                    if (!g.RowIsVisible(row)) {
                        // Scrolls no further than needed: a row above the view becomes the top
                        // row, one below it the last visible. With 10 visible rows, going to row
                        // 25 makes row 16 the top.
                        g.UserScrollTo(row < g.TopRow() ? row : std::max(g.FixedRows(), row - g.VisibleRows() + 1));
                    }
                }
                if (!Gone()) Sync();
                return true;
            }
            default: return ControlAdapter::FilterEvent(o, e);
        }
    }

    void ApplyColours() override {
        if (widget_) widget_->update();
    }
    // The base adapter goes first, since the bars are placed by the widget's new size.
    void ApplyGeometry() override {
        ControlAdapter::ApplyGeometry();
        Layout();
    }
    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_) return;
        if (ch.prop == Prop::GridRows) {
            // Rows put in, taken out or moved: the scroll bar takes the new count and the first
            // row shown, and the rows on show are drawn again unless every row that changed place
            // lies below them (a change at the far end of a long list draws nothing).
            Layout();
            const Grid& g = grid();
            // With TopRow 20 and 10 visible rows, a change starting at row 30 repaints and one
            // starting at row 31 does not.
            if (g.Redraw() && ch.a <= g.TopRow() + g.VisibleRows()) widget_->update();
            return;
        }
        if (ch.prop == Prop::CellLayout || ch.prop == Prop::Scroll || ch.prop == Prop::Refresh ||
            ch.prop == Prop::Style || ch.prop == Prop::Redraw) {
            Layout();
        }
        // While the model's Redraw is off, changes pile up unpainted; the change that turns it on
        // again arrives here too and paints them all at once.
        if (grid().Redraw()) widget_->update();
    }

private:
    // Both bars are children of the grid's widget, which deletes them; they are null until
    // CreateWidget has run.
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
};

// --- TreeView ---------------------------------------------------------------------------------

class TreeAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;

protected:
    TreeView& tree() const { return static_cast<TreeView&>(*c_); }
    QTreeWidget* tw() const { return static_cast<QTreeWidget*>(widget_.data()); }
    bool NativeClick() const override { return true; }

    QWidget* CreateWidget(QWidget* parent) override {
        auto* w = new QTreeWidget(parent);
        w->setHeaderHidden(true);
        w->setColumnCount(1);
        Watch(w->viewport());
        QObject::connect(w, &QTreeWidget::itemClicked, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_ || !item) return;
            // Items carry their node's id in UserRole, which is how a signal from the widget finds
            // its way back to the model's node.
            tree().UserNodeClick(item->data(0, Qt::UserRole).toInt());
            Sync();
        });
        // A node reached with the keys is chosen as a clicked one is: the highlighted node is
        // always the one the window shows. The mouse's own change of node waits for the release
        // (itemClicked above); the model hears of it once the key has been handled.
        QObject::connect(w, &QTreeWidget::currentItemChanged, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || pressed_inside_ || !c_ || !item) return;
            // The id is captured instead of the item, because a rebuild may delete the item before
            // the queued call runs.
            const int id = item->data(0, Qt::UserRole).toInt();
            QMetaObject::invokeMethod(&guard_, [this, id] {
                // By the time this runs the control or node may be gone, or the node may already
                // be selected; in each case there is nothing left to report.
                if (!c_ || !tree().Node(id) || tree().SelectedNode() == id) return;
                tree().UserReachNode(id);
                Sync();
            }, Qt::QueuedConnection);
        });
        QObject::connect(w, &QTreeWidget::itemExpanded, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_) return;
            tree().UserSetExpanded(item->data(0, Qt::UserRole).toInt(), true);
        });
        QObject::connect(w, &QTreeWidget::itemCollapsed, &guard_, [this](QTreeWidgetItem* item) {
            if (syncing_ || !c_) return;
            tree().UserSetExpanded(item->data(0, Qt::UserRole).toInt(), false);
        });
        return w;
    }

    // ListIndex makes ApplyKind move just the highlight, so the items, their expansion and the
    // scroll position stay as they are.
    void Sync() {
        if (!c_ || !widget_) return;
        syncing_ = true;
        ApplyKind(Change{Prop::ListIndex});
        syncing_ = false;
    }

    // Writes one node's look into its item and records it in items_. Add uses it for new items and
    // ApplyKind for refreshing one in place, so what it sets must suit both.
    void Fill(QTreeWidgetItem* item, const TreeNode& n) {
        item->setText(0, Q(n.text));
        item->setData(0, Qt::UserRole, n.id);
        if (n.picture) item->setIcon(0, QIcon(Picture(n.picture, QSize(16, 16))));
        QFont f = tw()->font();
        f.setBold(n.bold);
        item->setFont(0, f);
        if (n.fore != -1) item->setForeground(0, ToQColor(n.fore));
        items_[n.id] = item;
    }

    // Adds a node and, depth first, all below it; a null parent makes it a root. An id the model
    // does not know adds nothing.
    void Add(QTreeWidgetItem* parent, int id) {
        const TreeNode* n = tree().Node(id);
        if (!n) return;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tw());
        Fill(item, *n);
        for (int child : n->children) Add(item, child);
        item->setExpanded(n->expanded);
    }

    void Rebuild() {
        // Cleared first, so that a rebuild still waiting on the timer finds nothing to do when
        // this one was called directly.
        rebuild_pending_ = false;
        if (!c_ || !widget_) return;
        // Clearing, expanding and selecting all raise signals that would otherwise reach the model
        // as user actions, so syncing_ covers everything up to the selection.
        syncing_ = true;
        const int scroll = tw()->verticalScrollBar()->value();
        tw()->clear();
        // clear() has deleted the items, so the pointers in the map must go before anything looks
        // them up.
        items_.clear();
        for (int id : tree().Roots()) Add(nullptr, id);
        tw()->verticalScrollBar()->setValue(scroll);
        Select();
        syncing_ = false;
    }

    // When the selected node has no item, the null clears the highlight.
    void Select() {
        auto it = items_.find(tree().SelectedNode());
        tw()->setCurrentItem(it == items_.end() ? nullptr : it->second);
    }

    void ApplyKind(const Change& ch) override {
        if (!c_ || !widget_) return;
        tw()->setIndentation(std::max(0, Px(tree().Indentation())));
        tw()->setRootIsDecorated(tree().LinesShown());
        // A new font needs every item filled again, as Fill derives each item's font from the
        // widget's. This runs at once, not through the timer.
        if (ch.prop == Prop::Refresh || ch.prop == Prop::Font) {
            Rebuild();
            return;
        }
        if (ch.prop == Prop::ListIndex) {
            Select();
            return;
        }
        if (ch.prop == Prop::Nodes) {
            // A node that is shown already is updated in place; anything else rebuilds once.
            if (ch.a > 0) {
                // A positive ch.a is the id of the node that changed. If it has no item yet, or
                // the model no longer has it, the whole tree is rebuilt.
                auto it = items_.find(ch.a);
                const TreeNode* n = tree().Node(ch.a);
                if (it != items_.end() && n) {
                    Fill(it->second, *n);
                    it->second->setExpanded(n->expanded);
                    return;
                }
            }
            if (!rebuild_pending_) {
                rebuild_pending_ = true;
                // Waiting for the event loop gathers many changes into one rebuild: a handler that
                // adds 500 nodes fills the tree once. With guard_ as its context, the timer does
                // not fire after guard_ is destroyed.
                QTimer::singleShot(0, &guard_, [this] {
                    if (rebuild_pending_) Rebuild();
                });
            }
        }
    }

private:
    // Node id to item, for the nodes on show. The tree widget owns the items; the map just points
    // at them.
    std::map<int, QTreeWidgetItem*> items_;
    bool rebuild_pending_ = false;
};

}  // namespace

// The adapter classes are local to this source, so these functions are how the rest of the
// renderer obtains them.
std::unique_ptr<ControlAdapter> MakeListBoxAdapter(FormWindow& w, Control& c) {
    return std::make_unique<ListAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeGridAdapter(FormWindow& w, Control& c) {
    return std::make_unique<GridAdapter>(w, c);
}
std::unique_ptr<ControlAdapter> MakeTreeViewAdapter(FormWindow& w, Control& c) {
    return std::make_unique<TreeAdapter>(w, c);
}

}  // namespace gui
