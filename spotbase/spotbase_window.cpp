#include "spotbase/spotbase_window.h"

#include <algorithm>
#include <cmath>

#include "core/text_utils.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "panel_kit/title_strip.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "spotbase/spotbase_filter_dialog.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kListTextTitle = 385;
constexpr int kTextTotalEntries = 271;
constexpr int kTextFilterOn = 278;
constexpr int kTextFilterOff = 279;
constexpr int kTextDeleteQuestion = 477;
constexpr int kListTextWarning = 206;
constexpr int kRequestTagDelete = 7;

constexpr int kTitleBarHeight = 390;
constexpr int kSearchHeight = 315;
constexpr int kSplitterWidth = 30;
constexpr int kStatusHeight = 330;

std::string Num(long long v) { return std::to_string(v); }

// The ID column's width on a domain: the table's width holds eight characters, a domain of longer
// IDs gets room for its longest (up to 32) in the grid's font, four fifths of an em a character
// (wide capitals and digits included) and the cell's margins.
int IdColumnWidth(int table_width, const ServerDomain* domain, const platform::Font& font) {
    if (!domain || !domain->LongIDs) return table_width;
    const int chars = std::clamp(domain->MaxIDLength, 8, 32);
    const double points = font.size > 0 ? font.size : 8.25;
    const int per_char = static_cast<int>(std::ceil(points * 20.0 * 0.8));   // 20 twips a point
    return std::max(table_width, chars * per_char + 120);
}

}  // namespace

// --- The subsystem -------------------------------------------------------------------------------

SpotBase::~SpotBase() {
    if (!st_) return;
    // The station keeps its link and clip store a little longer than its subsystems.
    st_->link().roles().Unregister<SpotBaseGridRefresh>(*this);
    st_->clip_store().roles().Unregister<SpotBaseTreeNodes>(*this);
}

void SpotBase::Attach(Station& st) {
    st_ = &st;
    SpotBaseColumns = MakeSpotBaseColumns(0, st.strings(), st.settings().general.UserFieldTitles);
    st.roles().Register<SpotBaseStartup>(*this);
    st.roles().Register<SpotBaseCommands>(*this);
    udf_lists_ = std::make_unique<UserFieldListStore>(st.settings().features, st.local().DriveC, st.log());
    st.roles().Register<UserFieldLists>(*udf_lists_);
    st.views().SetFactory(ViewKindId::SpotBaseView, [this](Station& s, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmSpotBase>(s, *this);
    });
    st.dialogs().SetFactory(DialogId::SetSBFilter, [this](Station& s) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetSBFilter>(s, *this);
    });
    st.link().roles().Register<SpotBaseGridRefresh>(*this);
    st.clip_store().roles().Register<SpotBaseTreeNodes>(*this);
    // The station destroys its dialogs (and their listener list) before its subsystems, so the
    // SpotBase never needs to take itself off the list.
    st.dialogs().AddSettingsListener(this);
}

void SpotBase::ShowSpotInfo() {
    if (!st_) return;
    if (SpotBaseSpotInfo* info = st_->roles().Find<SpotBaseSpotInfo>()) info->ShowSpotInfoFromSpotBase();
}

void SpotBase::DomainNameChanged(int domain, const std::string& name) {
    frmSpotBase* w = window();
    if (!w) return;
    if (const int id = w->treeView.IdOf(SpotBaseNodeKey(domain, kCatDomain, 0))) w->treeView.SetNodeText(id, name);
    // The title names the shown domain as its tree node does.
    if (domain == st_->spotbase.SpotBaseDomain) w->WriteTitle();
}

// New fonts: the open window's grid takes the lists' font; the general settings then refill it.
void SpotBase::FontsChanged() {
    if (frmSpotBase* w = window()) w->ApplyListFont();
}

frmSpotBase* SpotBase::window() const {
    if (!st_) return nullptr;
    return dynamic_cast<frmSpotBase*>(st_->views().Window(ViewKindId::SpotBaseView));
}

DateValue SpotBase::Today() const { return DateOf(st_->loop().clock().LocalNow()); }

SpotBaseLookSettings SpotBase::LookSettings() const {
    const GeneralSettings& g = st_->settings().general;
    SpotBaseLookSettings s;
    s.colors = g.SpotBaseColors;
    s.custom_field = g.SpotBaseColor9Field;
    s.custom_text = g.SpotBaseColor9Text;
    s.standard = g.VideoStandardPal ? VideoStandard::Pal : VideoStandard::Ntsc;
    return s;
}

void SpotBase::SetSpotBaseColumns(int16_t profile) {
    SpotBaseColumns = MakeSpotBaseColumns(profile, st_->strings(), st_->settings().general.UserFieldTitles);
}

void SpotBase::UpdateSpotBaseExtraColumns() {
    const int shown = st_->spotbase.SpotBaseDomain;
    const ServerDomain* now = st_->link().Domain(shown);
    // The extra columns belong to the domains whose clips carry the extra fields (32-character
    // IDs), not to every domain of IDs longer than 8 characters. They follow the flag the domain
    // has now, measured against what the grid shows: a server that told its ID sizes only after
    // the window showed its domain (started later, or answering late) still gets its columns.
    const bool long_now = now && now->ExtendedIDs;
    if (long_now != SpotBaseExtraColumnsShown) {
        if (frmSpotBase* w = window()) {
            for (int i = kSpotBaseFirstExtraColumn; i < kSpotBaseColumnCount; ++i) {
                const SpotBaseColumn& c = SpotBaseColumns[static_cast<size_t>(i)];
                w->gridSB.SetColWidth(c.Position, long_now ? c.Width : 0);
            }
            SpotBaseExtraColumnsShown = long_now;
        }
    }
    SpotBaseColumnsDomain = shown;
}

void SpotBase::RefreshSpotBaseGrid(bool focus, int domain) {
    if (domain != st_->spotbase.SpotBaseDomain) return;
    if (frmSpotBase* w = window()) w->FillSpotBaseGrid(domain, focus);
}

void SpotBase::ApplySpotBaseSearch(const std::string& search_text) {
    std::array<bool, kSearchOptionCount + 1> checked{};
    MDIMain& m = st_->main_window();
    for (int o = 1; o <= kSearchOptionCount; ++o) {
        const platform::Menu* item = m.menuSBSearchItem.Get(o);
        checked[static_cast<size_t>(o)] = item && item->Checked();
    }
    SpotBaseFilterText = SpotBaseSearchFilterText(search_text, checked);
    SpotBaseSearchCaption = qvx::SpotBaseSearchCaption(search_text);
    if (frmSpotBase* w = window()) w->WriteTitle();
    SpotBaseSkipFocus = true;
    RefreshSpotBaseGrid(false, st_->spotbase.SpotBaseDomain);
}

void SpotBase::BuildSavedFilterText(int domain) {
    SpotBaseSearchCaption.clear();
    st_->spotbase.SpotBaseSearchText.clear();
    SpotBaseFilterText.clear();
    if (domain < 1 || domain > 8) return;
    SpotBaseFilterText = qvx::BuildSavedFilterText(st_->settings().spotBaseFilters,
                                                   SpotBaseFilterOn[static_cast<size_t>(domain)]);
}

void SpotBase::ShowUserFieldTitles() {
    const auto& titles = st_->settings().general.UserFieldTitles;
    for (int i = 17; i <= 20; ++i) SpotBaseColumns[static_cast<size_t>(i)].Caption = titles[static_cast<size_t>(i - 16)];
    if (frmSpotBase* w = window()) {
        for (int position = 17; position <= 20; ++position) {
            w->gridSB.SetTextMatrix(0, position, titles[static_cast<size_t>(position - 16)]);
        }
    }
    st_->main_window().SetSearchItemCaptions();
    ShowSortKey(st_->spotbase.SpotBaseSortKey);
}

void SpotBase::ShowSortKey(int sort_key) {
    if (frmSpotBase* w = window()) {
        w->statBar.SetPanelText(2, SpotBaseSortText(sort_key, st_->strings(), st_->settings().general.UserFieldTitles));
    }
}

// --- The window ----------------------------------------------------------------------------------

int frmSpotBase::DragPicture(int n) { return platform::DragPointerPicture(n); }

frmSpotBase::frmSpotBase(Station& station, SpotBase& spotbase)
    : ViewForm(station, ViewKindId::SpotBaseView, "frmSpotBase"),
      timeFocus(station.loop(), 1, false),
      timeDrag(station.loop(), 100, false),
      sb_(spotbase) {
    // Its own title bar (picFORM) is the only one: no caption and no control box of the frame's,
    // only the sizing border.
    SetBorderStyle(platform::BorderStyle::Sizable);
    SetControlBox(false);
    SetKeyPreview(true);
    const ViewSize size = DefaultViewSize(ViewKindId::SpotBaseView);
    Move(0, 0, size.width, size.height);

    StyleTitleStrip(picFORM, imgFORM, lblFORM, imgEXIT,
                    {.back = platform::kTitleBarBack, .inactive_picture = platform::kPicTitleSpotBaseInactive,
                     .caption_font = ListViewTitleFont(lblFORM), .hand_on_close = false});

    treeView.Move(30, kTitleBarHeight, 2800, 4000);
    treeView.SetIndentation(285);
    cmbSearch.Move(30, 4390, 2800, kSearchHeight);
    cmbSearch.SetToolTipText("Search");
    picSplit.SetBorderStyle(0);
    picSplit.Move(2829, kTitleBarHeight, kSplitterWidth, 4000);
    picSplit.SetMousePointer(platform::kPointerSizeWE);

    gridSB.SetFixedCols(0);
    gridSB.SetLeftCol(0);
    gridSB.SetFixedRows(1);
    gridSB.SetSelectionMode(1);
    gridSB.SetHighLight(1);
    gridSB.SetFocusRect(0);
    gridSB.SetScrollBars(1);
    gridSB.SetBackColorBkg(platform::Rgb(255, 255, 255));
    gridSB.SetBackColorSel(platform::Rgb(0, 0, 128));
    gridSB.SetForeColorSel(platform::kWhite);

    VScroll.SetRange(kSpotBaseScrollMin, kSpotBaseScrollMin);
    VScroll.SetValue(kSpotBaseScrollMin);
    VScroll.SetSmallChange(1);
    VScroll.SetLargeChange(1);

    statBar.SetPanelWidth(1, 2400);
    statBar.SetPanelWidth(2, 3000);
    statBar.SetPanelSpring(3, true);

    // Events.
    OnLoad = [this] { Form_Load(); };
    OnResize = [this] { LayoutControls(); };
    OnActivate = [this] {
        imgFORM.SetPicture(platform::kPicTitleSpotBaseActive);
        WriteTitle();
    };
    OnDeactivate = [this] {
        imgFORM.SetPicture(platform::kPicTitleSpotBaseInactive);
        WriteTitle();
    };
    OnKeyDown = [this](int& key, int shift) { Form_KeyDown(key, shift); };
    OnMouseWheel = [this](int delta, int shift, int x, int y) { MouseWheel(shift, delta, x, y); };
    imgEXIT.OnClick = [this] { CloseSpotBase(); };
    lblFORM.OnMouseDown = [this](int b, int s, int x, int y) { lblFORM_MouseDown(b, s, x, y); };
    timeFocus.OnTimer = [this] {
        timeFocus.SetEnabled(false);
        BeginWindowDrag();
    };
    timeDrag.OnTimer = [this] { timeDrag_Timer(); };
    picSplit.OnMouseDown = [this](int b, int s, int x, int y) { picSplit_MouseDown(b, s, x, y); };
    picSplit.OnMouseMove = [this](int b, int s, int x, int y) { picSplit_MouseMove(b, s, x, y); };
    picSplit.OnMouseUp = [this](int b, int s, int x, int y) { picSplit_MouseUp(b, s, x, y); };
    gridSB.OnClick = [this] { gridSB_Click(); };
    gridSB.OnDblClick = [this] { gridSB_DblClick(); };
    gridSB.OnMouseDown = [this](int b, int s, int x, int y) { gridSB_MouseDown(b, s, x, y); };
    gridSB.OnMouseMove = [this](int b, int s, int x, int y) { gridSB_MouseMove(b, s, x, y); };
    gridSB.OnMouseUp = [this](int b, int s, int x, int y) { gridSB_MouseUp(b, s, x, y); };
    VScroll.OnChange = [this] { sb_.RefreshSpotBaseGrid(true, st_.spotbase.SpotBaseDomain); };
    VScroll.OnScroll = [this] { sb_.RefreshSpotBaseGrid(false, st_.spotbase.SpotBaseDomain); };
    treeView.OnNodeClick = [this](const platform::TreeNode& node) { NodeClick(node); };
    treeView.OnExpand = [this](const platform::TreeNode& node) { treeView_Expand(node, true); };
    treeView.OnCollapse = [this](const platform::TreeNode& node) { treeView_Expand(node, false); };
    cmbSearch.OnGotFocus = [this] {
        SearchHasFocus = true;
        st_.spotbase.SpotBaseSearchText = cmbSearch.Text();
        sb_.ApplySpotBaseSearch(st_.spotbase.SpotBaseSearchText);
    };
    cmbSearch.OnLostFocus = [this] { SearchHasFocus = false; };
    cmbSearch.OnChange = [this] {
        st_.spotbase.SpotBaseSearchText = cmbSearch.Text();
        sb_.ApplySpotBaseSearch(st_.spotbase.SpotBaseSearchText);
    };
    // A choice from the history applies it as a typed text would.
    cmbSearch.OnClick = [this] {
        st_.spotbase.SpotBaseSearchText = cmbSearch.Text();
        sb_.ApplySpotBaseSearch(st_.spotbase.SpotBaseSearchText);
    };
    cmbSearch.OnKeyUp = [this](int&, int) { cmbSearch_KeyUp(); };
}

frmSpotBase::~frmSpotBase() = default;

void frmSpotBase::ApplyListFont() { gridSB.SetFont(SettingsFont(st_.settings().general, 2, gridSB.Font())); }

void frmSpotBase::Form_Load() {
    WriteTitle();
    ApplyListFont();
    ApplyColumns();
    SplitterDragX = kNoSplitterDrag;
    picSplit.ZOrder(0);
    const VozavIvavTable* t = st_.clip_store().store().Table(st_.spotbase.SpotBaseDomain);
    statBar.SetPanelText(1, st_.Text(kTextTotalEntries) + " " + Num(t ? t->ViewCount : 0));
    sb_.ShowSortKey(st_.spotbase.SpotBaseSortKey);
    statBar.SetPanelText(3, st_.Text(kTextFilterOff));
    // The close box hides the window as the exit picture does: the search goes with it.
    auto hide = OnQueryUnload;
    OnQueryUnload = [this, hide](int& cancel, platform::UnloadMode mode) {
        if (mode == platform::UnloadMode::ControlMenu) {
            sb_.SpotBaseSearchCaption.clear();
            st_.spotbase.SpotBaseSearchText.clear();
            sb_.ApplySpotBaseSearch("");
        }
        if (hide) hide(cancel, mode);
    };
    LayoutControls();
}

void frmSpotBase::ApplyColumns() {
    gridSB.SetCols(kSpotBaseGridCols);
    for (int i = 0; i < kSpotBaseColumnCount; ++i) {
        const SpotBaseColumn& c = sb_.SpotBaseColumns[static_cast<size_t>(i)];
        gridSB.SetColWidth(c.Position, i < kSpotBaseFirstExtraColumn ? c.Width : 0);
        gridSB.SetTextMatrix(0, c.Position, c.Caption);
        gridSB.SetColAlignment(c.Position, c.Alignment == kAlignCentre ? 2 : 0);
    }
    sb_.SpotBaseExtraColumnsShown = false;
    const char* hidden[3] = {"8 BYTE ID", "# CHR EXT ID", "EXT ID"};
    for (int k = 0; k < 3; ++k) {
        gridSB.SetColWidth(kSpotBaseKeyIdCol + k, 0);
        gridSB.SetTextMatrix(0, kSpotBaseKeyIdCol + k, hidden[k]);
        gridSB.SetColAlignment(kSpotBaseKeyIdCol + k, 0);
    }
}

void frmSpotBase::WriteTitle() {
    const ServerDomain* d = st_.link().Domain(st_.spotbase.SpotBaseDomain);
    const std::string title = st_.Text(kListTextTitle) + " (" + (d ? d->Name : std::string()) + ")" + sb_.SpotBaseSearchCaption;
    lblFORM.SetCaption(title);
}

void frmSpotBase::LayoutControls() {
    if (Width() < 4000 || Height() < 2000) {
        Move(Left(), Top(), std::max(4000, Width()), std::max(2000, Height()));
        return;   // the move raises Resize again with the corrected size
    }
    const int w = Width();
    picFORM.Move(0, 0, w + 200, kTitleBarHeight - 30);
    imgFORM.Move(0, 0, std::max(0, w - 1935), kTitleBarHeight - 30);
    lblFORM.Move(120, 60, std::max(0, w - 1935), kTitleBarHeight - 90);
    if (w > 490) imgEXIT.Move(ScaleWidth() - 360, 45, 270, 270);
    // Content height: what the client area leaves between the title bar and the status bar (the
    // platform's own frame takes what it needs, so the height is measured inside it).
    const int h = ScaleHeight() - kTitleBarHeight - kStatusHeight;
    treeView.Move(30, kTitleBarHeight, treeView.Width(), std::max(0, h - kSearchHeight));
    cmbSearch.Move(cmbSearch.Left(), treeView.Top() + treeView.Height(), cmbSearch.Width(), cmbSearch.Height());
    picSplit.Move(treeView.Width() + 29, kTitleBarHeight, kSplitterWidth, std::max(0, h));
    const int grid_left = picSplit.Left() + 31;
    const int grid_width = std::max(0, ScaleWidth() - grid_left - 360);
    gridSB.Move(grid_left, kTitleBarHeight, grid_width, std::max(0, h));
    VScroll.Move(grid_left + grid_width + 1, kTitleBarHeight, 255, std::max(0, h));
    const int status_top = kTitleBarHeight + std::max(0, h);
    statBar.Move(0, status_top, ScaleWidth(), kStatusHeight);
    const VozavIvavTable* t = st_.clip_store().store().Table(st_.spotbase.SpotBaseDomain);
    if (Loaded() && t && t->RowCount >= 1) sb_.RefreshSpotBaseGrid(true, st_.spotbase.SpotBaseDomain);
    WriteTitle();
}

// --- The fill ------------------------------------------------------------------------------------

void frmSpotBase::SetScroll(int value) { VScroll.SetValue(value); }

void frmSpotBase::SelectGridRow(int row) {
    gridSB.SetRow(row);
    gridSB.SetCol(0);
    gridSB.SetColSel(kSpotBaseGridCols - 1);
}

void frmSpotBase::FillSpotBaseGrid(int domain, bool focus) {
    // A fill may run inside another: setting the scroll bar raises its Change event, which
    // refills. Each fill leaves the grid and the scroll bar whole; only the outermost one
    // repaints and decides about the focus.
    ++fill_depth_;
    const bool outer = fill_depth_ == 1;
    if (outer) ++fill_count_;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{fill_depth_};

    // 1. Another domain, or a new filter (a search, a tree category, the saved filters), starts at
    // the top of its list: a place kept from the list before would show the new list's end
    // whenever it is shorter. A refresh with the same filter (clips arriving, a scroll, a sort)
    // keeps the place.
    if (domain != sb_.SpotBaseFilledDomain || sb_.SpotBaseFilterText != sb_.SpotBaseFilledFilter) {
        sb_.SpotBaseFilledDomain = domain;
        sb_.SpotBaseFilledFilter = sb_.SpotBaseFilterText;
        SetScroll(VScroll.Min());
    }
    // 2. The view.
    VozavIvavStore& store = st_.clip_store().store();
    store.BuildVozavIvavView(domain, sb_.SpotBaseFilterText, st_.spotbase.SpotBaseSortKey,
                             st_.spotbase.SpotBaseSortAscending);
    const VozavIvavTable* t = store.Table(domain);
    const int32_t n = t ? t->ViewCount : 0;
    // 3. Count.
    statBar.SetPanelText(1, st_.Text(kTextTotalEntries) + " " + Num(n));
    // 4. Written unseen, drawn once.
    if (outer) gridSB.SetRedraw(false);
    // 5. Rows the window shows.
    gridSB.SetRows(50);
    if (gridSB.TopRow() != 1) gridSB.SetTopRow(1);
    int v = 0;
    for (int r = 1; r < 50 && gridSB.RowIsVisible(r); ++r) v = r;
    const int id_col = sb_.SpotBaseColumns[0].Position;
    const ServerDomain* dom = st_.link().Domain(domain);
    if (sb_.SpotBaseColumns[0].Width > 0) {
        gridSB.SetColWidth(id_col, IdColumnWidth(sb_.SpotBaseColumns[0].Width, dom, gridSB.Font()));
    }
    const bool long_ids = dom && dom->ExtendedIDs;   // the clips carry the extra fields
    if (outer) sb_.UpdateSpotBaseExtraColumns();
    int remembered_row = gridSB.Row();
    std::string remembered_text;
    int last_coloured = 0;
    gridSB.SetFillRepeat(true);
    if (n == 0) {
        // 6. An empty view: one empty row, one scroll position.
        gridSB.SetRows(2);
        for (int c = 0; c < kSpotBaseGridCols; ++c) gridSB.SetTextMatrix(1, c, "");
        SelectGridRow(1);
        gridSB.SetCellBackColor(platform::kWhite);
        VScroll.SetMax(VScroll.Min());
        remembered_row = 1;
    } else {
        // 7. Rows to fill.
        int rows = 0;
        if (v == 0) {
            rows = 0;   // too low for a single row: nothing is filled
        } else if (n < v) {
            gridSB.SetRows(n + 1);
            rows = n;
        } else {
            gridSB.SetRows(v);
            rows = v - 1;
        }
        if (n > 50 && rows > 0) VScroll.SetLargeChange(rows);
        // 8. Scroll range and first entry.
        const SpotBaseScroll s = ComputeSpotBaseScroll(n, rows, VScroll.Value());
        VScroll.SetMax(s.max);
        // 9. The selection, by the ID it shows.
        remembered_text = gridSB.TextMatrix(remembered_row, id_col);
        // 10. The rows.
        const SpotBaseLookSettings look_settings = sb_.LookSettings();
        const DateValue today = sb_.Today();
        for (int row = 1; row <= rows; ++row) {
            if (!gridSB.RowIsVisible(row)) break;
            const int32_t q = s.first + row - 1;
            if (q < 1 || q > n) break;
            const std::optional<VozavIvavRowView> r = t->ReadRow(t->View[static_cast<size_t>(q)]);
            if (!r) continue;
            const SpotBaseRowLook look = SpotBaseRowRules(*r, long_ids, today, look_settings, st_.strings());
            const std::array<std::string, 21> cells = SpotBaseCellTexts(*r, long_ids, look);
            for (int i = 0; i < kSpotBaseColumnCount; ++i) {
                gridSB.SetTextMatrix(row, sb_.SpotBaseColumns[static_cast<size_t>(i)].Position, cells[static_cast<size_t>(i)]);
            }
            gridSB.SetTextMatrix(row, kSpotBaseKeyIdCol, std::string(r->KeyID()));
            gridSB.SetTextMatrix(row, kSpotBaseExtLenCol, "");
            gridSB.SetTextMatrix(row, kSpotBaseShownIdCol, std::string(r->Code()));
            SelectGridRow(row);
            gridSB.SetCellBackColor(SpotBaseColourOf(look_settings.colors[static_cast<size_t>(look.colour)]));
            last_coloured = row;
        }
    }
    gridSB.SetFillRepeat(false);
    // 11. The clip that was selected stays selected; else the same row number.
    if (n > 0) {
        int match = 0;
        for (int row = 1; row < gridSB.Rows(); ++row) {
            if (gridSB.TextMatrix(row, id_col) == remembered_text) match = row;
        }
        if (match > 0) SelectGridRow(match);
        else if (remembered_row >= 1 && remembered_row < gridSB.Rows()) SelectGridRow(remembered_row);
        else if (last_coloured > 0) SelectGridRow(last_coloured);
    }
    // 12. Drawn, and the focus.
    if (outer) {
        gridSB.SetRedraw(true);
        if (sb_.SpotBaseSkipFocus) sb_.SpotBaseSkipFocus = false;
        else if (focus && Visible()) gridSB.SetFocus();
    }
}

// --- The tree ------------------------------------------------------------------------------------

void frmSpotBase::NodeClick(const platform::TreeNode& node) {
    SpotBase& sb = sb_;
    sb.SpotBaseSearchCaption.clear();
    st_.spotbase.SpotBaseSearchText.clear();
    const SpotBaseNodeParts p = ParseSpotBaseNodeKey(node.key);
    st_.spotbase.SpotBaseDomain = static_cast<int16_t>(p.domain);
    sb.SpotBaseFilterText.clear();
    if (p.category == kCatFilter) {
        const bool domain_ok = p.domain >= 1 && p.domain <= 8;
        // A saved filter is switched by a click; the keys passing over its item switch nothing
        // and apply the filters switched on, as "By Filter" does.
        if (p.item >= 1 && p.item <= kSavedFilterCount && !treeView.NodeReachedByKeys()) {
            const bool on = NodePicture(node.key) == TreePicture(kTreeItem);
            SetNodePicture(node.key, TreePicture(on ? kTreeFilterOn : kTreeItem));
            if (domain_ok) sb.SpotBaseFilterOn[static_cast<size_t>(p.domain)][static_cast<size_t>(p.item)] = on;
        }
        bool any = false;
        if (domain_ok) {
            for (int k = 1; k <= kSavedFilterCount; ++k) any = any || sb.SpotBaseFilterOn[static_cast<size_t>(p.domain)][static_cast<size_t>(k)];
        }
        statBar.SetPanelText(3, st_.Text(any ? kTextFilterOn : kTextFilterOff));
        sb.BuildSavedFilterText(p.domain);
    } else {
        sb.SpotBaseFilterText = SpotBaseNodeFilterText(p.category, p.item, node.text, sb.Today());
    }
    WriteTitle();
    if (st_.spotbase.SpotBaseDomain != sb.SpotBaseColumnsDomain) sb.UpdateSpotBaseExtraColumns();
    sb.RefreshSpotBaseGrid(false, st_.spotbase.SpotBaseDomain);
}

// --- Operator actions ----------------------------------------------------------------------------

void frmSpotBase::Form_KeyDown(int& key_code, int) {
    const platform::Control* active = ActiveControl();
    if (key_code == platform::kKeyDelete) {
        if (active != &cmbSearch && gridSB.Row() != 0) DeleteCurrentClip();
        return;
    }
    if (active != &gridSB) return;
    const int value = VScroll.Value();
    const int rows = gridSB.Rows();
    switch (key_code) {
        case platform::kKeyPageUp: SetScroll(std::max(value - rows + 1, VScroll.Min())); break;
        case platform::kKeyPageDown: SetScroll(std::min(value + rows - 1, VScroll.Max())); break;
        case platform::kKeyEnd: SetScroll(VScroll.Max()); break;
        case platform::kKeyHome: SetScroll(VScroll.Min()); break;
        case platform::kKeyUp:
            if (gridSB.RowSel() == 1 && value > VScroll.Min()) SetScroll(value - 1);
            break;
        case platform::kKeyDown:
            if (gridSB.RowSel() == rows - 1 && value < VScroll.Max()) SetScroll(value + 1);
            break;
        default: break;
    }
}

void frmSpotBase::DeleteCurrentClip() {
    // The IDs are taken before the question: a refill while the question is open (clips arriving,
    // a refresh timer) may move other clips under the current row, and the clip the operator
    // confirmed is the one that must go.
    const int row = gridSB.Row();
    const std::string key_id = gridSB.TextMatrix(row, kSpotBaseKeyIdCol);
    const std::string shown_id(Trim(gridSB.TextMatrix(row, kSpotBaseShownIdCol)));
    if (CleanIDText(key_id).empty() && shown_id.empty()) return;   // a row without a clip
    const int domain = st_.spotbase.SpotBaseDomain;
    platform::Services& services = st_.services();
    if (services.MsgBox(st_.Text(kTextDeleteQuestion), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                        st_.Text(kListTextWarning), 2) != platform::MsgAnswer::Yes) {
        return;
    }
    if (st_.privileges().CheckPrivilege(2) == kPrivilegeStop) return;
    const ServerDomain* d = st_.link().Domain(domain);
    const int channel = d ? d->ListChannel : 0;
    if (channel < 1) {
        // The domain's list channel fell silent (its clips kept): no channel of the domain is
        // there to take the deletion, and channel 0 may belong to another domain's server.
        services.MsgBox("ID " + CleanIDText(shown_id.empty() ? key_id : shown_id) +
                            " cannot be deleted now: no server channel of the domain " + (d ? d->Name : std::string()) +
                            " answers.  Please try again when its server answers.",
                        platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(kListTextWarning));
        return;
    }
    const std::string id8 = PadID8(key_id);
    // The deletion carries its clip to its end; one runs at a time, so that the server's answers
    // about one clip never decide the fate of another.
    IdConversations& conv = st_.conversations();
    const IdConversations::DeletionRequest running = conv.Deletion();
    if (!conv.AskDeletion({channel, id8, shown_id})) {
        const std::string name = CleanIDText(running.id32.empty() ? running.id8 : running.id32);
        services.MsgBox("ID " + name + " is still being deleted.  Please try again when it is done.",
                        platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(kListTextWarning));
        return;
    }
    st_.decoders().AwaitClipInfo({kClipInfoDeletion, id8});
    conv.AwaitDeletionCheck(channel, server_command::kClipInformation + id8);
    st_.link().SendChannelCommand(channel, server_command::kClipInformation + id8, kRequestTagDelete, false);
}

void frmSpotBase::gridSB_Click() {
    if (gridSB.MouseRow() != 0) return;
    const std::optional<int> column = SpotBaseColumnAtPosition(sb_.SpotBaseColumns, gridSB.MouseCol());
    SpotBaseChoices& c = st_.spotbase;
    if (column && *column == c.SpotBaseSortKey) {
        c.SpotBaseSortAscending = !c.SpotBaseSortAscending;
    } else {
        c.SpotBaseSortAscending = true;
    }
    if (column) c.SpotBaseSortKey = static_cast<int16_t>(*column);
    st_.main_window().UpdateSpotBaseSortMenu();
    gridSB.SetMousePointer(platform::kPointerHourglass);
    sb_.RefreshSpotBaseGrid(false, c.SpotBaseDomain);
    gridSB.SetMousePointer(platform::kPointerDefault);
}

void frmSpotBase::gridSB_DblClick() {
    if (gridSB.MouseRow() <= 0) return;
    const int row = gridSB.Row();
    const std::string id8 = gridSB.TextMatrix(row, kSpotBaseKeyIdCol);
    const std::string id32 = gridSB.TextMatrix(row, kSpotBaseShownIdCol);
    if (CleanIDText(id8).empty() && Trim(id32).empty()) return;   // a row without a clip
    IdConversations& c = st_.conversations();
    const ServerDomain* d = st_.link().Domain(st_.spotbase.SpotBaseDomain);
    c.AskSpotInfo({d ? d->ListChannel : 0, id8, id32});
    if (c.SpotInfoAsked().channel > 0) sb_.ShowSpotInfo();
}

void frmSpotBase::gridSB_MouseDown(int button, int, int, int) {
    const int row = gridSB.MouseRow();
    if (row <= 0) return;
    // The pressed row becomes the current one before its IDs are read, for any button.
    if (gridSB.Row() != row) gridSB.SetRow(row);
    DragIconAnimating = true;
    timeDrag.SetEnabled(true);
    sb_.DragClipID = gridSB.TextMatrix(row, kSpotBaseKeyIdCol);
    sb_.DragClipID32 = gridSB.TextMatrix(row, kSpotBaseShownIdCol);
    sb_.DragClipDomain = st_.spotbase.SpotBaseDomain;
    gridSB.SetCol(0);
    gridSB.SetColSel(kSpotBaseGridCols - 1);
    // A row without a clip is never dragged.
    drag_pending_ = button == platform::kLeftButton &&
                    !(CleanIDText(sb_.DragClipID).empty() && Trim(sb_.DragClipID32).empty());
    DragIcon = DragPicture(DragIconFrame);
    ShowDragIcon();
}

void frmSpotBase::ShowDragIcon() {
    // The pressed clip's icon is the grid's pointer while the button holds it; the drag itself
    // carries the pointer's picture (the moving clip).
    gridSB.SetMouseIcon(drag_pending_ ? DragIcon : platform::kPicNone);
}

void frmSpotBase::gridSB_MouseMove(int button, int, int, int) {
    if (DragIconAnimating) {
        DragIconAnimating = false;
        timeDrag.SetEnabled(false);
        DragIcon = DragPicture(9);
        ShowDragIcon();
    }
    if (drag_pending_ && (button & platform::kLeftButton)) {
        gridSB.Drag();
        // The drag is over once Drag returns (dropped or given up): the grid's own pointer again.
        drag_pending_ = false;
        ShowDragIcon();
    }
}

void frmSpotBase::gridSB_MouseUp(int, int, int, int) {
    drag_pending_ = false;
    ShowDragIcon();
    gridSB.SetRowSel(gridSB.Row());
    gridSB.SetCol(0);
    gridSB.SetColSel(kSpotBaseGridCols - 1);
}

void frmSpotBase::timeDrag_Timer() {
    DragIconFrame = DragIconFrame >= 8 ? 1 : DragIconFrame + 1;
    DragIcon = DragPicture(DragIconFrame);
    ShowDragIcon();
}

void frmSpotBase::lblFORM_MouseDown(int button, int, int, int) {
    Activate();
    // The window has no frame of its own to be moved by: its title bar moves it, inside the main
    // window or free-standing.
    if (button == platform::kLeftButton) timeFocus.SetEnabled(true);
}

void frmSpotBase::picSplit_MouseDown(int button, int shift, int x, int y) {
    if (button == platform::kLeftButton) {
        picSplit.SetBackColor(platform::kRed);
        SplitterDragX = x;
        return;
    }
    if (SplitterDragX != kNoSplitterDrag) picSplit_MouseUp(button, shift, x, y);
    SplitterDragX = kNoSplitterDrag;
}

void frmSpotBase::picSplit_MouseMove(int button, int, int x, int) {
    picSplit.SetMousePointer(platform::kPointerSizeWE);
    if ((button & platform::kLeftButton) && SplitterDragX != kNoSplitterDrag && x != SplitterDragX) {
        picSplit.Move(picSplit.Left() + x, picSplit.Top(), kSplitterWidth, picSplit.Height());
        SplitterDragX = x;
    }
}

void frmSpotBase::picSplit_MouseUp(int, int, int x, int) {
    if (SplitterDragX == kNoSplitterDrag) return;
    if (x != SplitterDragX) picSplit.Move(picSplit.Left() + x, picSplit.Top(), kSplitterWidth, picSplit.Height());
    SplitterDragX = kNoSplitterDrag;
    picSplit.SetBackColor(platform::kButtonFace);
    const int l = picSplit.Left();
    const int inner = ScaleWidth();
    int tree_width = l - treeView.Left();
    if (l <= 60) tree_width = 60;
    else if (l >= inner - 60) tree_width = inner - 60;
    treeView.SetWidth(tree_width);
    cmbSearch.SetWidth(tree_width);
    picSplit.SetMousePointer(platform::kPointerSizeWE);
    LayoutControls();
}

void frmSpotBase::cmbSearch_KeyUp() {
    std::vector<std::string> entries;
    for (int i = 0; i < cmbSearch.ListCount(); ++i) entries.push_back(cmbSearch.List(i));
    const std::vector<std::string> before = entries;
    UpdateSearchHistory(entries, cmbSearch.Text());
    if (entries == before) return;
    for (size_t i = 0; i < before.size(); ++i) {
        if (entries[i] != before[i]) cmbSearch.SetList(static_cast<int>(i), entries[i]);
    }
    for (size_t i = before.size(); i < entries.size(); ++i) cmbSearch.AddItem(entries[i]);
}

void frmSpotBase::MouseWheel(int, int rotation, int x, int y) {
    // Over the grid (edges included) the wheel moves the list one row per notch; forward is up.
    const bool over = x >= gridSB.Left() && x <= gridSB.Left() + gridSB.Width() && y >= gridSB.Top() &&
                      y <= gridSB.Top() + gridSB.Height();
    if (!over || rotation == 0) return;
    const int notches = std::max(1, std::abs(rotation) / 120);
    const int step = rotation > 0 ? -notches : notches;
    SetScroll(std::clamp(VScroll.Value() + step, VScroll.Min(), VScroll.Max()));
}

void frmSpotBase::CloseSpotBase() {
    sb_.SpotBaseSearchCaption.clear();
    st_.spotbase.SpotBaseSearchText.clear();
    sb_.ApplySpotBaseSearch("");
    st_.views().CloseView(ViewKindId::SpotBaseView);
}

}  // namespace qvx
