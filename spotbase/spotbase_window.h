// The SpotBase window: the station's clip catalogue. One domain's VozavIvav at a time as a
// category tree, a search box with its history, and a grid of clips that shows only the rows that
// fit in the window while its own scroll bar stands for the position in the domain's view (up to
// 250000 clips). From here the operator sorts, searches, switches saved filters on and off, drags
// a clip onto a channel window, opens a clip's ID information and deletes a clip from its server.
//
// SpotBase is the subsystem that joins the window to the station: it holds the SpotBase's state
// for the run (column table, filter text, saved-filter switches, the dragged clip), sets the
// main window's SpotBase hooks, makes the window and the filter settings dialog, and refreshes the
// grid when the clip store or the server link says that a domain's VozavIvav changed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "server_link/link_roles.h"
#include "station/dialog_windows.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"
#include "station/view_windows.h"
#include "spotbase/user_field_lists.h"
#include "vozavivav/clip_store_roles.h"
#include "vozavivav/spotbase_fill.h"
#include "vozavivav/spotbase_search.h"

namespace qvx {

class Station;
class frmSpotBase;

// The SpotBase follows the settings dialogs too: new user-field titles and domain names show at
// once.
class SpotBase : public StationSubsystem,
                 public SettingsListener,
                 public SpotBaseStartup,
                 public SpotBaseCommands,
                 public SpotBaseGridRefresh,
                 public SpotBaseTreeNodes {
public:
    SpotBase() = default;
    ~SpotBase() override;
    void Attach(Station& st) override;

    Station& station() const { return *st_; }
    // The window once the start-up has loaded it.
    frmSpotBase* window() const;

    // --- Procedures the station calls (SpotBaseStartup, SpotBaseCommands) ---------------------------
    void SetSpotBaseColumns(int16_t profile) override;
    void BuildSpotBaseTree() override;
    void UpdateSpotBaseExtraColumns() override;
    // Refills the grid when domain is the one shown; any part of the station may call it.
    void RefreshSpotBaseGrid(bool focus, int domain) override;
    // The link's refresh after a domain's clip store changed (SpotBaseGridRefresh).
    void RefreshDomainGrid(int domain) override { RefreshSpotBaseGrid(false, domain); }
    void ApplySpotBaseSearch(const std::string& search_text) override;
    void ShowSpotBaseSortKey(int sort_key) override { ShowSortKey(sort_key); }
    void BuildSavedFilterText(int domain);
    // The user-field titles were changed (the user-field titles dialog): grid headers 17..20 and
    // the search options 6..9 take them at once.
    void ShowUserFieldTitles();
    // Status panel 2: the sort text of a key.
    void ShowSortKey(int sort_key);
    // The saved filters were renamed: the "By Filter" items of every domain take the names.
    void RelabelSavedFilters();
    // An agency or type the store met: a new item under "By Agency" / "By Type" (SpotBaseTreeNodes).
    void AddTreeNode(const std::string& parent_key, const std::string& key, const std::string& text) override;

    // --- SettingsListener -------------------------------------------------------------------------
    void UserFieldTitlesChanged() override { ShowUserFieldTitles(); }
    void DomainNameChanged(int domain, const std::string& name) override;
    void FontsChanged() override;

    // The ID information editor: shown on the clip already asked (IdConversations::AskSpotInfo),
    // through the station's SpotBaseSpotInfo; until the ID information editor plays it a
    // double-click asks for the clip and opens nothing.
    void ShowSpotInfo();

    // --- State for the run -----------------------------------------------------------------------
    SpotBaseColumnTable SpotBaseColumns;
    std::string SpotBaseFilterText;
    std::string SpotBaseSearchCaption;
    bool SpotBaseSkipFocus = false;
    int SpotBaseFilledDomain = 0;
    // The filter text of the last fill: a new one starts the grid at the top.
    std::string SpotBaseFilledFilter;
    int SpotBaseColumnsDomain = 0;
    // Whether the grid shows the extra columns now: a domain whose server tells its ID sizes
    // after the window showed it gets them at its next fill.
    bool SpotBaseExtraColumnsShown = false;
    // Saved-filter switches per domain 1..8 and filter 1..8.
    std::array<std::array<bool, kSavedFilterCount + 1>, 9> SpotBaseFilterOn{};
    // The clip being dragged: grid columns 21 and 23 of the pressed row, and its domain. The drop
    // targets (channel windows, gang ID labels, the QC view) read them.
    std::string DragClipID, DragClipID32;
    DraggedIds DraggedClipIds() const override { return {DragClipID, DragClipID32}; }
    int DragClipDomain = 0;

    // Today's date on the station's clock.
    DateValue Today() const;
    // The look settings of the fill (colours, custom rule, video standard).
    SpotBaseLookSettings LookSettings() const;

    // The fast sub-clip tool's user-field lists (the UserFieldLists role).
    UserFieldListStore& user_field_lists() { return *udf_lists_; }

private:
    Station* st_ = nullptr;
    std::unique_ptr<UserFieldListStore> udf_lists_;
};

class frmSpotBase : public ViewForm {
public:
    frmSpotBase(Station& station, SpotBase& spotbase);
    ~frmSpotBase() override;

    // Title bar: lblFORM over imgFORM, imgEXIT closes.
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::TreeView treeView{*this, "treeView"};
    platform::ComboBox cmbSearch{*this, "cmbSearch"};
    platform::PictureBox picSplit{*this, "picSplit"};
    platform::Grid gridSB{*this, "gridSB", 2, kSpotBaseGridCols};
    platform::ScrollBar VScroll{*this, "VScroll", 1};
    platform::StatusBar statBar{*this, "statBar", 3};
    platform::Timer timeFocus;
    platform::Timer timeDrag;

    // The tree's image list: picture n (1..5) as a picture of the forms.
    static int TreePicture(int n);
    // The drag pictures: frames 1..8 of the animation, 9 while the clip moves.
    static int DragPicture(int n);

    void WriteTitle();
    // The grid in the lists' font of the general settings (slot 2).
    void ApplyListFont();
    // The Resize layout (also after a splitter drag).
    void LayoutControls();
    // Loading: the column table onto the grid and the status bar's first texts.
    void ApplyColumns();
    void FillSpotBaseGrid(int domain, bool focus);
    void NodeClick(const platform::TreeNode& node);
    void CloseSpotBase();
    // The mouse-wheel: over the grid one row per notch (120), forward scrolls up.
    void MouseWheel(int keys, int rotation, int x, int y);
    // The Delete key on the grid's current row.
    void DeleteCurrentClip();
    // The tree node's picture (and selected picture), kept in the tree.
    void SetNodePicture(const std::string& key, int picture, bool sort_children = false);
    int NodePicture(const std::string& key) const;

    // The search box's history and focus.
    bool SearchHasFocus = false;
    static constexpr int kNoSplitterDrag = 2147483647;
    int SplitterDragX = kNoSplitterDrag;
    bool DragIconAnimating = false;
    int DragIconFrame = 1;
    int DragIcon = 0;   // the picture the drag shows now
    // Tree branches whose items are kept in the order of their texts ("By Agency" once opened).
    std::set<std::string> SortedParents;
    // Fills since the window was made (tests and benchmarks count repaints by it).
    int FillCount() const { return fill_count_; }

private:
    void Form_Load();
    void Form_KeyDown(int& key_code, int shift);
    void gridSB_Click();
    void gridSB_DblClick();
    void gridSB_MouseDown(int button, int shift, int x, int y);
    void gridSB_MouseMove(int button, int shift, int x, int y);
    void gridSB_MouseUp(int button, int shift, int x, int y);
    void picSplit_MouseDown(int button, int shift, int x, int y);
    void picSplit_MouseMove(int button, int shift, int x, int y);
    void picSplit_MouseUp(int button, int shift, int x, int y);
    void lblFORM_MouseDown(int button, int shift, int x, int y);
    void cmbSearch_KeyUp();
    void treeView_Expand(const platform::TreeNode& node, bool expanded);
    void timeDrag_Timer();
    // The drag icon as the grid's pointer while a clip is held for a drag; none otherwise.
    void ShowDragIcon();
    void SelectGridRow(int row);
    void SetScroll(int value);

    SpotBase& sb_;
    int fill_depth_ = 0;
    int fill_count_ = 0;
    bool drag_pending_ = false;
};

}  // namespace qvx
