// The SpotBase window in a running station on a manual clock: loaded hidden at start-up, its tree,
// the grid fill over a large view (rows, scroll bands, selection, colours, focus, nested refills),
// sorts, tree filters, saved filters, searches, keys, wheel, drag, close, the filter settings
// dialog and its INI section, and the deletion of a clip on the video server simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "forms/forms_pictures.h"
#include "server_link/server_link.h"
#include "spotbase/spotbase_filter_dialog.h"
#include "spotbase/spotbase_window.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "station/view_windows.h"
#include "tests/station/fake_roles.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"
#include "tests/support/byte_text.h"
#include "tests/support/front_end_events.h"
#include "tests/support/window_moves.h"
#include "server_link/link_records.h"
#include "tests/support/temp_folder.h"

using namespace station_test;
using platform::MsgAnswer;

namespace qvx {
namespace {

using qvx_test::Id8;

std::string Name(const char* prefix, int n) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%04d", prefix, n);
    return b;
}

// A station with the SpotBase: channel 1 and 2 name domains 1 and 2, both sized for 250000 clips.
struct SpotBaseStation {
    TestStation t;
    SpotBase* sb = nullptr;

    explicit SpotBaseStation(const std::string& more_ini = "") {
        t.extra_ini = more_ini +
                      "[SV 2]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\nSV_Domain=2\r\n"
                      "[SV 3]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\nSV_Domain=3\r\n"
                      "[SV 6]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\nSV_Domain=6\r\n"
                      "[VozavIvav_Domain_1]\r\nName=News\r\nMax_Records=15\r\n"
                      "[VozavIvav_Domain_2]\r\nName=Archive\r\nMax_Records=15\r\n";
        t.Create();
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        t.Start();
    }
    Station& st() { return *t.st; }
    frmSpotBase& w() { return *sb->window(); }
    VozavIvavStore& store() { return st().clip_store().store(); }
    void Open() { st().views().ShowView(ViewKindId::SpotBaseView, true); }

    // n clips "<prefix>00001".. with agencies A0..A9 and types by n.
    void AddClips(int domain, const char* prefix, int n, int first = 1) {
        for (int i = first; i < first + n; ++i) {
            VozavIvavId r;
            r.ID = Id8(Name(prefix, i).substr(0, 8));
            r.ExtID = std::string("LONG-") + Name(prefix, i);
            r.FamilyID = r.ID;
            r.OwnParent = true;
            r.KillDate = DateSerial(2027, 12, 31);
            r.RecordDate = DateSerial(2025, 12, 15);
            r.Description = "Clip " + std::to_string(i);
            r.Agency = "A" + std::to_string(i % 10);
            r.ClipType = "T" + std::to_string(i % 3);
            r.Duration = "00:00:30;00";
            store().AddOrUpdateVozavIvavId(domain, r);
            store().AddDomainAgency(domain, r.Agency);
            store().AddDomainType(domain, r.ClipType);
        }
    }
    std::string Cell(int row, int col) { return w().gridSB.TextMatrix(row, col); }
    // The ID as the operator reads it (profile 0: grid column 0).
    std::string IdAt(int row) { return Cell(row, 0); }
    void Click(const std::string& key) {
        const int id = w().treeView.IdOf(key);
        ASSERT_NE(id, 0) << key;
        w().treeView.UserNodeClick(id);
    }
};

TEST(SpotBaseWindow, StartUpLoadsItHiddenWithTheTreeOfEightDomains) {
    SpotBaseStation s;
    frmSpotBase& w = s.w();
    EXPECT_TRUE(w.Loaded());
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.treeView.Roots().size(), 8u);
    EXPECT_EQ(w.treeView.Find("P01C00I0")->text, "News");
    EXPECT_EQ(w.treeView.SelectedNode(), w.treeView.IdOf("P01C00I0"));
    struct Row { const char* key; const char* text; };
    const Row rows[] = {{"P02C00I0", "Archive"}, {"P03C01I0", "All"},       {"P04C02I0", "Today's Media"},
                        {"P05C05I6", "< 10 Hour"}, {"P06C06I8", "Filter 8"}, {"P07C07I65", "A"},
                        {"P08C07I57", "9"},      {"P01C08I0", "By Type"}};
    for (const Row& r : rows) {
        ASSERT_NE(w.treeView.Find(r.key), nullptr) << r.key;
        EXPECT_EQ(w.treeView.Find(r.key)->text, r.text);
    }
    EXPECT_EQ(w.treeView.Node(w.treeView.IdOf("P01C07I0"))->children.size(), 36u);
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (News)");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 0");
    EXPECT_EQ(w.statBar.PanelText(2), "Sorted by ID");
    EXPECT_EQ(w.statBar.PanelText(3), "Filter Off");
    EXPECT_EQ(w.gridSB.TextMatrix(0, 21), "8 BYTE ID");
    EXPECT_EQ(w.gridSB.ColWidth(12), 0);   // the extra columns start hidden
}

TEST(SpotBaseWindow, AgenciesAndTypesTheStoreMeetsJoinTheTree) {
    SpotBaseStation s;
    s.AddClips(1, "V", 20);
    const platform::TreeNode* agency = s.w().treeView.Find("P01C04I0");
    ASSERT_NE(agency, nullptr);
    EXPECT_EQ(agency->children.size(), 10u);
    EXPECT_EQ(s.w().treeView.Node(s.w().treeView.IdOf("P01C08I0"))->children.size(), 3u);
    // Opening "By Agency" sorts its items by text; a later agency joins in its place.
    s.Open();
    s.w().treeView.UserSetExpanded(s.w().treeView.IdOf("P01C04I0"), true);
    VozavIvavId r;
    r.ID = Id8("Z1");
    r.FamilyID = r.ID;
    r.OwnParent = true;
    r.Agency = "A55";
    s.store().AddOrUpdateVozavIvavId(1, r);
    s.store().AddDomainAgency(1, r.Agency);
    std::vector<std::string> texts;
    for (int c : s.w().treeView.Find("P01C04I0")->children) texts.push_back(s.w().treeView.Node(c)->text);
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[5], "A5");
    EXPECT_EQ(texts[6], "A55");
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
}

TEST(SpotBaseWindow, TheGridHoldsOnlyTheRowsThatFitAndTheScrollBarTheRest) {
    SpotBaseStation s;
    s.AddClips(1, "V", 1000);
    s.Open();
    frmSpotBase& w = s.w();
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 1000");
    const int rows = w.gridSB.Rows() - 1;
    ASSERT_GT(rows, 10);
    ASSERT_LE(rows, kSpotBaseMaxGridRows);
    EXPECT_TRUE(w.gridSB.RowIsVisible(rows));
    EXPECT_EQ(w.VScroll.Min(), kSpotBaseScrollMin);
    EXPECT_EQ(w.VScroll.Max(), 1000 - rows - 31999);
    EXPECT_EQ(w.VScroll.LargeChange(), rows);
    EXPECT_EQ(s.IdAt(1), "V0001");
    EXPECT_EQ(s.Cell(1, 21), Id8("V0001"));
    EXPECT_EQ(s.Cell(1, 22), "");
    EXPECT_EQ(s.Cell(1, 0), "V0001");
    EXPECT_EQ(s.Cell(1, 5), "ON LINE");
    EXPECT_EQ(s.Cell(1, 7), "PARENT");
    EXPECT_EQ(w.gridSB.CellAt(1, 3)->back, SpotBaseColourOf(s.st().settings().general.SpotBaseColors[1]));

    w.VScroll.SetValue(kSpotBaseScrollMin + 10);
    EXPECT_EQ(s.IdAt(1), "V0011");
    w.VScroll.SetValue(w.VScroll.Max());
    EXPECT_EQ(s.IdAt(rows), "V1000");   // the last entry in the last row

    // An empty view: one empty selected row and a single scroll position.
    s.Click("P01C07I81");   // "Q"
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 0");
    EXPECT_EQ(w.gridSB.Rows(), 2);
    EXPECT_EQ(s.IdAt(1), "");
    EXPECT_EQ(w.VScroll.Max(), w.VScroll.Min());
    EXPECT_EQ(w.gridSB.Row(), 1);
}

TEST(SpotBaseWindow, AViewShorterThanTheWindowGetsExactlyItsRows) {
    SpotBaseStation s;
    s.Open();
    const int room = s.w().gridSB.Rows() - 1;   // the empty view's row count says nothing: measure
    s.AddClips(1, "V", 5);
    s.sb->RefreshSpotBaseGrid(false, 1);
    EXPECT_EQ(s.w().gridSB.Rows(), 6);
    EXPECT_EQ(s.w().VScroll.Max(), kSpotBaseScrollMin);
    (void)room;
}

TEST(SpotBaseWindow, SelectionFollowsTheClipThroughScrollRefillAndSearch) {
    SpotBaseStation s;
    s.AddClips(1, "V", 500);
    s.Open();
    frmSpotBase& w = s.w();
    w.gridSB.UserSelectCell(5, 0);
    ASSERT_EQ(s.IdAt(5), "V0005");
    w.VScroll.SetValue(kSpotBaseScrollMin + 2);   // the clip moves up two rows and stays selected
    EXPECT_EQ(w.gridSB.Row(), 3);
    EXPECT_EQ(s.IdAt(w.gridSB.Row()), "V0005");
    w.VScroll.SetValue(kSpotBaseScrollMin + 100);   // gone from the grid: the same row number
    EXPECT_EQ(w.gridSB.Row(), 3);
    EXPECT_EQ(s.IdAt(3), "V0103");
    s.sb->RefreshSpotBaseGrid(false, 1);           // a refill keeps it
    EXPECT_EQ(s.IdAt(w.gridSB.Row()), "V0103");
    // A search that keeps the clip keeps it selected, wherever it now stands.
    s.w().VScroll.SetValue(kSpotBaseScrollMin);
    w.gridSB.UserSelectCell(4, 0);
    ASSERT_EQ(s.IdAt(4), "V0004");
    s.st().spotbase.SpotBaseSearchText = "V000";
    s.sb->ApplySpotBaseSearch("V000");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 9");
    EXPECT_EQ(s.IdAt(w.gridSB.Row()), "V0004");
}

TEST(SpotBaseWindow, ARefreshForAnotherDomainLeavesTheGridAlone) {
    SpotBaseStation s;
    s.AddClips(1, "V", 30);
    s.Open();
    const int fills = s.w().FillCount();
    s.AddClips(2, "W", 30);
    s.sb->RefreshSpotBaseGrid(true, 2);
    SpotBaseGridRefresh* grid = s.st().link().roles().Find<SpotBaseGridRefresh>();
    ASSERT_NE(grid, nullptr);
    grid->RefreshDomainGrid(2);
    EXPECT_EQ(s.w().FillCount(), fills);
    grid->RefreshDomainGrid(1);
    EXPECT_EQ(s.w().FillCount(), fills + 1);
}

TEST(SpotBaseWindow, SwitchingDomainsStartsAtTheTopAndKeepsThePlaceOnARefill) {
    SpotBaseStation s;
    s.AddClips(1, "V", 300);
    s.AddClips(2, "W", 300);
    s.Open();
    s.w().VScroll.SetValue(kSpotBaseScrollMin + 50);
    s.sb->RefreshSpotBaseGrid(false, 1);
    EXPECT_EQ(s.w().VScroll.Value(), kSpotBaseScrollMin + 50);
    s.Click("P02C01I0");
    EXPECT_EQ(s.st().spotbase.SpotBaseDomain, 2);
    EXPECT_EQ(s.w().VScroll.Value(), kSpotBaseScrollMin);
    EXPECT_EQ(s.IdAt(1), "W0001");
    EXPECT_EQ(s.w().lblFORM.Caption(), "VozavIvav (Archive)");
}

// A new filter shows its list from the top, wherever the list before stood; clips arriving under
// the same filter leave the place alone.
TEST(SpotBaseWindow, ASearchOrAFilterShowsItsListFromTheTop) {
    struct Case {
        const char* what;
        std::function<void(SpotBaseStation&)> filter;
        const char* count;
        const char* first;
    };
    const auto search = [](const char* text) {
        return [text](SpotBaseStation& s) {
            s.w().cmbSearch.SetFocus();
            s.w().cmbSearch.UserTyped(text);
        };
    };
    const Case cases[] = {
        {"a search", search("V03"), "Total Entries: 100", "V0300"},
        {"a search matching one clip", search("V0499"), "Total Entries: 1", "V0499"},
        {"a tree category", [](SpotBaseStation& s) { s.Click("P01C04I4"); }, "Total Entries: 50", "V0004"},
        {"a letter of the ID names", [](SpotBaseStation& s) { s.Click("P01C07I86"); }, "Total Entries: 500", "V0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpotBaseStation s;
        s.AddClips(1, "V", 500);
        s.Open();
        frmSpotBase& w = s.w();
        w.gridSB.SetFocus();
        w.gridSB.UserKeyDown(platform::kKeyEnd, 0);
        ASSERT_EQ(w.VScroll.Value(), w.VScroll.Max());
        ASSERT_GT(w.VScroll.Value(), w.VScroll.Min());
        c.filter(s);
        EXPECT_EQ(w.statBar.PanelText(1), c.count);
        EXPECT_EQ(w.VScroll.Value(), w.VScroll.Min());
        EXPECT_EQ(s.IdAt(1), c.first);
        // Scrolled on, the place stays while clips arrive under the same filter.
        if (w.VScroll.Max() > w.VScroll.Min()) {
            w.VScroll.SetValue(w.VScroll.Min() + 1);
            s.AddClips(1, "V", 10, 501);
            s.sb->RefreshSpotBaseGrid(false, 1);
            EXPECT_EQ(w.VScroll.Value(), w.VScroll.Min() + 1);
        }
    }
}

TEST(SpotBaseWindow, NestedRefillsLeaveTheGridWholeAndASearchKeepsTheFocus) {
    SpotBaseStation s;
    s.AddClips(1, "V", 400);
    s.Open();
    frmSpotBase& w = s.w();
    w.VScroll.SetValue(kSpotBaseScrollMin + 40);
    w.cmbSearch.SetFocus();
    // The fill of the search moves the scroll bar back to its top (as after a domain change),
    // whose Change event refills the grid inside the search's fill with the focus asked for.
    s.sb->SpotBaseFilledDomain = 0;
    const int fills = w.FillCount();
    w.cmbSearch.UserTyped("V01");
    EXPECT_EQ(w.FillCount(), fills + 3);   // one outer fill per key
    EXPECT_TRUE(w.cmbSearch.HasFocus());
    EXPECT_FALSE(w.gridSB.HasFocus());
    EXPECT_FALSE(s.sb->SpotBaseSkipFocus);
    EXPECT_TRUE(w.gridSB.Redraw());
    EXPECT_EQ(w.VScroll.Value(), kSpotBaseScrollMin);
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 100");
    EXPECT_EQ(s.IdAt(1), "V0100");
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (News) (Search = V01)");
    // A scroll asks for the focus; nothing skips it now.
    w.VScroll.SetValue(kSpotBaseScrollMin + 1);
    EXPECT_TRUE(w.gridSB.HasFocus());
}

TEST(SpotBaseWindow, HeaderClicksSortAndInvertTheDirection) {
    SpotBaseStation s;
    s.AddClips(1, "V", 40);
    s.Open();
    frmSpotBase& w = s.w();
    const auto header = [&](int col) {
        w.gridSB.UserPointAt(0, col);
        w.gridSB.Click();
    };
    header(0);   // the current key: inverted
    EXPECT_EQ(s.st().spotbase.SpotBaseSortAscending, false);
    EXPECT_EQ(s.IdAt(1), "V0040");
    header(0);
    EXPECT_EQ(s.st().spotbase.SpotBaseSortAscending, true);
    header(8);   // Agency, ascending
    EXPECT_EQ(s.st().spotbase.SpotBaseSortKey, 8);
    EXPECT_EQ(s.Cell(1, 8), "A0");
    EXPECT_EQ(w.statBar.PanelText(2), "Sorted by Agency");
    header(22);  // no column stands there: ascending, the key stays
    EXPECT_EQ(s.st().spotbase.SpotBaseSortKey, 8);
    w.gridSB.UserPointAt(3, 8);
    w.gridSB.Click();   // a data row never sorts
    EXPECT_EQ(s.st().spotbase.SpotBaseSortKey, 8);
    EXPECT_EQ(s.st().spotbase.SpotBaseSortAscending, true);
}

// The main window's Sort entries sort by the column each names, in either column profile: the
// compact profile shows the columns one grid place further right (its hidden Title column first).
TEST(SpotBaseWindow, SortMenuEntriesSortByTheColumnTheyNameInEitherProfile) {
    for (const int profile : {0, 1}) {
        SCOPED_TRACE(profile);
        SpotBaseStation s("[General_Settings]\r\nVozavIvav_Profile=" + std::to_string(profile) + "\r\n");
        s.AddClips(1, "V", 12);
        s.Open();
        frmSpotBase& w = s.w();
        MDIMain& m = s.st().main_window();
        const int id_col = profile == 1 ? 1 : 0;
        const int agency_col = profile == 1 ? 9 : 8;
        m.menuSORTSB(8).Click();   // "Sort by AGENCY"
        EXPECT_EQ(s.st().spotbase.SpotBaseSortKey, 8);
        EXPECT_TRUE(m.menuSORTSB(8).Checked());
        EXPECT_EQ(w.statBar.PanelText(2), "Sorted by Agency");
        EXPECT_EQ(s.Cell(1, agency_col), "A0");
        EXPECT_EQ(s.Cell(1, id_col), "V0010");
        m.menuSORTSB(0).Click();   // "Sort by ID"
        EXPECT_EQ(s.st().spotbase.SpotBaseSortKey, 0);
        EXPECT_TRUE(m.menuSORTSB(0).Checked());
        EXPECT_FALSE(m.menuSORTSB(8).Checked());
        EXPECT_EQ(w.statBar.PanelText(2), "Sorted by ID");
        m.menuSBDESC.Click();
        EXPECT_EQ(s.Cell(1, id_col), "V0012");
    }
}

TEST(SpotBaseWindow, TreeNodesFilterTheGrid) {
    SpotBaseStation s;
    s.AddClips(1, "V", 30);
    VozavIvavId today;
    today.ID = Id8("NOW1");
    today.FamilyID = today.ID;
    today.OwnParent = true;
    today.RecordDate = DateSerial(2026, 1, 1) + DateValue::Days{7.5 / 24};   // the manual clock's day
    s.store().AddOrUpdateVozavIvavId(1, today);
    s.Open();
    struct Row { const char* key; int count; const char* filter; };
    const Row rows[] = {
        {"P01C02I0", 1, "RECDATE LIKE '01/01/2026*'"},
        {"P01C01I0", 31, ""},
        {"P01C04I0", 31, ""},                  // "By Agency" itself shows every clip
        {"P01C07I78", 1, "CODE LIKE 'N*'"},
        {"P01C05I1", 0, "DUR LIKE '00:00:00*'"},
        {"P01C05I3", 30, "DUR LIKE '00:00*'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        s.Click(r.key);
        EXPECT_EQ(s.sb->SpotBaseFilterText, r.filter);
        EXPECT_EQ(s.w().statBar.PanelText(1), "Total Entries: " + std::to_string(r.count));
    }
    // An agency item shows that agency only; a tree click ends a search.
    s.st().spotbase.SpotBaseSearchText = "Clip 1";
    s.sb->ApplySpotBaseSearch("Clip 1");
    const platform::TreeNode* a3 = nullptr;
    for (int c : s.w().treeView.Find("P01C04I0")->children) {
        if (s.w().treeView.Node(c)->text == "A3") a3 = s.w().treeView.Node(c);
    }
    ASSERT_NE(a3, nullptr);
    s.w().treeView.UserNodeClick(a3->id);
    EXPECT_EQ(s.w().statBar.PanelText(1), "Total Entries: 3");
    EXPECT_EQ(s.w().lblFORM.Caption(), "VozavIvav (News)");
    EXPECT_EQ(s.st().spotbase.SpotBaseSearchText, "");
    // "Today's Media" after midnight takes the new day.
    s.t.clock.SetLocal(platform::LocalDateTime{2026, 1, 2, 0, 5, 0, 0, 5});
    s.Click("P01C02I0");
    EXPECT_EQ(s.sb->SpotBaseFilterText, "RECDATE LIKE '01/02/2026*'");
    s.Click("P01C03I0");
    EXPECT_EQ(s.sb->SpotBaseFilterText, "RECDATE LIKE '01/01/2026*'");
    EXPECT_EQ(s.w().statBar.PanelText(1), "Total Entries: 1");
}

TEST(SpotBaseWindow, SavedFiltersSwitchOnAndOffInEveryDomain) {
    SpotBaseStation s;
    SpotBaseFilterSettings& f = s.st().settings().spotBaseFilters;
    f.SpotBaseFilterColumns[2][1] = kFilCode;
    f.SpotBaseFilterTexts[2][1] = "V0001*";
    f.SpotBaseFilterColumns[5][1] = kFilAgency;
    f.SpotBaseFilterTexts[5][1] = "A7";
    s.AddClips(1, "V", 30);
    s.AddClips(2, "W", 30);
    s.Open();
    frmSpotBase& w = s.w();
    const int item = frmSpotBase::TreePicture(kTreeItem);
    const int on = frmSpotBase::TreePicture(kTreeFilterOn);
    s.Click("P01C06I2");
    EXPECT_EQ(w.NodePicture("P01C06I2"), on);
    EXPECT_EQ(w.statBar.PanelText(3), "Filter On");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 1");
    s.Click("P01C06I5");
    EXPECT_EQ(s.sb->SpotBaseFilterText, "CODE LIKE 'V0001*' OR AGENCY = 'A7'");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 4");
    s.Click("P01C06I2");
    EXPECT_EQ(w.NodePicture("P01C06I2"), item);
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 3");
    s.Click("P01C06I0");   // "By Filter" re-applies what is switched on
    EXPECT_EQ(s.sb->SpotBaseFilterText, "AGENCY = 'A7'");
    // Domain 6 keeps switches of its own (the saved filters work on every domain).
    s.AddClips(6, "X", 1);
    s.Click("P06C06I5");
    EXPECT_TRUE(s.sb->SpotBaseFilterOn[6][5]);
    EXPECT_EQ(s.sb->SpotBaseFilterText, "AGENCY = 'A7'");
    s.Click("P01C06I5");
    EXPECT_EQ(w.statBar.PanelText(3), "Filter Off");
    EXPECT_EQ(s.sb->SpotBaseFilterText, "");
}

// The extra columns belong to the domains of 32-character IDs whose clips carry the extra fields
// (their server reports both flags); a domain of IDs up to 32 characters without them shows its
// long IDs in the base columns only.
TEST(SpotBaseWindow, LongIdDomainsShowTheExtraColumnsAndTheirIds) {
    SpotBaseStation s;
    LinkRecords::Domain(s.st().link(), 2)->LongIDs = true;
    LinkRecords::Domain(s.st().link(), 2)->ExtendedIDs = true;
    LinkRecords::Domain(s.st().link(), 3)->LongIDs = true;
    s.AddClips(2, "W", 3);
    s.AddClips(3, "X", 3);
    s.Open();
    frmSpotBase& w = s.w();
    EXPECT_EQ(w.gridSB.ColWidth(13), 0);
    s.Click("P02C00I0");
    EXPECT_EQ(w.gridSB.ColWidth(13), 1500);
    EXPECT_EQ(w.gridSB.ColWidth(20), 2000);
    EXPECT_EQ(s.IdAt(1), "LONG-W0001");
    EXPECT_EQ(s.Cell(1, 21), Id8("W0001"));
    s.Click("P03C00I0");   // IDs longer than 8 characters without the extra fields: hidden again
    EXPECT_EQ(w.gridSB.ColWidth(13), 0);
    EXPECT_EQ(s.IdAt(1), "LONG-X0001");
    s.Click("P01C00I0");   // same flag: no width changes
    EXPECT_EQ(w.gridSB.ColWidth(13), 0);
}

// A server that tells its ID sizes only after the SpotBase showed its domain (it started later):
// the clips that then arrive show their extra columns, and a domain of short IDs hides them again.
TEST(SpotBaseWindow, ADomainFoundLongAfterItWasShownGetsItsExtraColumns) {
    SpotBaseStation s;
    s.Open();
    frmSpotBase& w = s.w();
    EXPECT_EQ(w.gridSB.ColWidth(13), 0);
    ServerDomain* d = LinkRecords::Domain(s.st().link(), 1);
    d->LongIDs = true;
    d->ExtendedIDs = true;
    d->MaxIDLength = 32;
    VozavIvavId r;
    r.ID = Id8("W0001");
    r.ExtID = "LONG-W0001";
    r.FamilyID = r.ID;
    r.OwnParent = true;
    r.Department = "Sports";
    s.store().AddOrUpdateVozavIvavId(1, r);
    s.st().link().roles().Find<SpotBaseGridRefresh>()->RefreshDomainGrid(1);
    EXPECT_EQ(w.gridSB.ColWidth(13), 1500);
    EXPECT_EQ(w.gridSB.ColWidth(20), 2000);
    EXPECT_EQ(s.Cell(1, 13), "Sports");
    s.Click("P02C00I0");
    EXPECT_EQ(w.gridSB.ColWidth(13), 0);
    s.Click("P01C01I0");
    EXPECT_EQ(w.gridSB.ColWidth(13), 1500);
}

TEST(SpotBaseWindow, NewUserFieldTitlesRenameColumnsAndSearchOptionsAtOnce) {
    SpotBaseStation s;
    auto& titles = s.st().settings().general.UserFieldTitles;
    titles = {"", "Producer", "Show", "Slot", "Notes"};
    // As the user-field titles dialog tells the windows after its save.
    for (qvx::SettingsListener* l : s.st().dialogs().SettingsListeners()) l->UserFieldTitlesChanged();
    EXPECT_EQ(s.w().gridSB.TextMatrix(0, 17), "Producer");
    EXPECT_EQ(s.w().gridSB.TextMatrix(0, 20), "Notes");
    EXPECT_EQ(s.st().main_window().menuSBSearchItem(7).Caption(), "Show");
    s.st().spotbase.SpotBaseSortKey = 19;
    s.st().main_window().UpdateSpotBaseSortMenu();
    EXPECT_EQ(s.w().statBar.PanelText(2), "Sorted by Slot");
}

TEST(SpotBaseWindow, ACommittedDomainNameRenamesItsTreeNodeAtOnce) {
    SpotBaseStation s;
    s.Open();
    const int id = s.w().treeView.IdOf("P03C00I0");
    ASSERT_NE(id, 0);
    // As the server settings tell the windows after their commit.
    for (qvx::SettingsListener* l : s.st().dialogs().SettingsListeners()) l->DomainNameChanged(3, "Néws Archive");
    EXPECT_EQ(s.w().treeView.Node(id)->text, "Néws Archive");
    EXPECT_EQ(s.w().treeView.Node(s.w().treeView.IdOf("P02C00I0"))->text, s.st().link().Domain(2)->Name);
}

// The title names the shown domain by its new name at once, as its tree node does; another
// domain's new name leaves the title alone.
TEST(SpotBaseWindow, ACommittedNameOfTheShownDomainRetitlesTheWindowAtOnce) {
    SpotBaseStation s;
    s.Open();
    s.Click("P02C01I0");
    frmSpotBase& w = s.w();
    s.st().main_window().Activate();   // the SpotBase is not the active window
    ASSERT_EQ(w.lblFORM.Caption(), "VozavIvav (Archive)");
    LinkRecords::Domain(s.st().link(), 2)->Name = "Archive B";
    for (qvx::SettingsListener* l : s.st().dialogs().SettingsListeners()) l->DomainNameChanged(2, "Archive B");
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (Archive B)");
    LinkRecords::Domain(s.st().link(), 1)->Name = "News B";
    for (qvx::SettingsListener* l : s.st().dialogs().SettingsListeners()) l->DomainNameChanged(1, "News B");
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (Archive B)");
}

TEST(SpotBaseWindow, KeysAndTheWheelMoveTheListRowByRow) {
    SpotBaseStation s;
    s.AddClips(1, "V", 300);
    s.Open();
    frmSpotBase& w = s.w();
    w.gridSB.SetFocus();
    const int rows = w.gridSB.Rows();
    const int min = kSpotBaseScrollMin;
    w.gridSB.UserKeyDown(platform::kKeyPageDown, 0);
    EXPECT_EQ(w.VScroll.Value(), min + rows - 1);
    w.gridSB.UserKeyDown(platform::kKeyPageUp, 0);
    EXPECT_EQ(w.VScroll.Value(), min);
    w.gridSB.UserKeyDown(platform::kKeyEnd, 0);
    EXPECT_EQ(w.VScroll.Value(), w.VScroll.Max());
    EXPECT_EQ(s.IdAt(rows - 1), "V0300");
    w.gridSB.UserKeyDown(platform::kKeyHome, 0);
    w.gridSB.UserSelectCell(1, 0);
    w.gridSB.UserKeyDown(platform::kKeyUp, 0);   // at the top already
    EXPECT_EQ(w.VScroll.Value(), min);
    w.gridSB.UserSelectCell(rows - 1, 0);
    w.gridSB.UserKeyDown(platform::kKeyDown, 0);
    EXPECT_EQ(w.VScroll.Value(), min + 1);
    w.gridSB.UserSelectCell(1, 0);
    w.gridSB.UserKeyDown(platform::kKeyUp, 0);
    EXPECT_EQ(w.VScroll.Value(), min);
    // The wheel over the grid: one row per notch, forward goes up; elsewhere nothing.
    const int x = w.gridSB.Left() + 100, y = w.gridSB.Top() + 100;
    w.UserMouseWheel(-120, 0, x, y);
    w.UserMouseWheel(-240, 0, x, y);
    EXPECT_EQ(w.VScroll.Value(), min + 3);
    w.UserMouseWheel(120, 0, x, y);
    EXPECT_EQ(w.VScroll.Value(), min + 2);
    w.UserMouseWheel(-120, 0, w.treeView.Left() + 10, w.treeView.Top() + 10);
    EXPECT_EQ(w.VScroll.Value(), min + 2);
}

TEST(SpotBaseWindow, DragTakesTheIdsOfThePressedRowAndAnimatesUntilTheFirstMove) {
    SpotBaseStation s;
    s.AddClips(1, "V", 30);
    s.Open();
    frmSpotBase& w = s.w();
    w.gridSB.UserPointAt(4, 2);
    w.gridSB.UserMouseDown(platform::kRightButton, 0, 100, 100);
    EXPECT_EQ(w.gridSB.Row(), 4);
    EXPECT_EQ(s.sb->DragClipID, Id8("V0004"));
    EXPECT_EQ(s.sb->DragClipID32, Id8("V0004"));
    EXPECT_EQ(s.sb->DragClipDomain, 1);
    EXPECT_TRUE(w.DragIconAnimating);
    w.gridSB.UserMouseUp(platform::kRightButton, 0, 100, 100);
    s.t.Advance(350);
    EXPECT_EQ(w.DragIconFrame, 4);   // frames 2, 3, 4 at 100 ms each
    s.t.Advance(500);
    EXPECT_EQ(w.DragIconFrame, 1);   // after 8 back to 1
    w.gridSB.UserMouseMove(0, 0, 120, 120);
    EXPECT_FALSE(w.DragIconAnimating);
    EXPECT_EQ(w.DragIcon, frmSpotBase::DragPicture(9));
    s.t.Advance(500);
    EXPECT_EQ(w.DragIconFrame, 1);
    // A press on the header starts nothing.
    s.sb->DragClipID.clear();
    w.gridSB.UserPointAt(0, 2);
    w.gridSB.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(s.sb->DragClipID, "");
}

// The operator sees the drag: while the left button holds a clip the grid's pointer is the turning
// drag icon, and it is the grid's own pointer again once the button lets go.
TEST(SpotBaseWindow, AHeldClipShowsTheTurningDragIconAsThePointer) {
    SpotBaseStation s;
    s.AddClips(1, "V", 30);
    s.Open();
    frmSpotBase& w = s.w();
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
    w.gridSB.UserPointAt(3, 2);
    w.gridSB.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    EXPECT_EQ(w.gridSB.MouseIcon(), frmSpotBase::DragPicture(1));
    s.t.Advance(350);
    EXPECT_EQ(w.gridSB.MouseIcon(), frmSpotBase::DragPicture(4));   // frames 2, 3, 4
    w.gridSB.UserMouseUp(platform::kLeftButton, 0, 100, 100);
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
    s.t.Advance(300);   // the animation goes on unseen until the next move
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
    // A press and a move: the drag runs and ends, and the pointer is the grid's own again.
    w.gridSB.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    EXPECT_NE(w.gridSB.MouseIcon(), platform::kPicNone);
    w.gridSB.UserMouseMove(platform::kLeftButton, 0, 140, 100);
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
    // The right button drags nothing and shows no drag icon; nor does the header row.
    w.gridSB.UserMouseDown(platform::kRightButton, 0, 100, 100);
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
    w.gridSB.UserMouseUp(platform::kRightButton, 0, 100, 100);
    w.gridSB.UserPointAt(0, 2);
    w.gridSB.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(w.gridSB.MouseIcon(), platform::kPicNone);
}

TEST(SpotBaseWindow, DoubleClickHandsTheClipToTheIdInformationEditor) {
    SpotBaseStation s;
    s.AddClips(1, "V", 10);
    s.Open();
    int shown = 0;
    struct ShownCount : SpotBaseSpotInfo {
        int* count;
        explicit ShownCount(int* c) : count(c) {}
        void ShowSpotInfoFromSpotBase() override { ++*count; }
    } info{&shown};
    s.st().roles().Register<SpotBaseSpotInfo>(info);
    frmSpotBase& w = s.w();
    w.gridSB.UserPointAt(3, 1);
    w.gridSB.UserSelectCell(3, 1);
    w.gridSB.DblClick();
    EXPECT_EQ(s.st().conversations().SpotInfoAsked().id8, Id8("V0003"));
    EXPECT_EQ(s.st().conversations().SpotInfoAsked().id32, Id8("V0003"));
    EXPECT_EQ(shown, 0);   // the domain has no list channel yet
    LinkRecords::Domain(s.st().link(), 1)->ListChannel = 1;
    w.gridSB.DblClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.st().conversations().SpotInfoAsked().channel, 1);
    w.gridSB.UserPointAt(0, 1);   // the header: nothing
    w.gridSB.DblClick();
    EXPECT_EQ(shown, 1);
}

// The window draws its own title bar: a left press on the title moves it (a moment later, once the
// press is over), inside the main window as well; another button only activates it.
TEST(SpotBaseWindow, ALeftPressOnTheTitleMovesTheWindowInsideTheMainWindow) {
    SpotBaseStation s;
    qvx_test::WindowMoveRecorder moves;
    s.t.desktop.SetObserver(&moves);
    s.Open();
    frmSpotBase& w = s.w();
    ASSERT_TRUE(w.Visible());
    ASSERT_TRUE(w.MdiChild());
    s.t.w().Activate();
    w.lblFORM.UserMouseDown(platform::kRightButton, 0, 100, 100);
    s.t.Advance(10);
    EXPECT_TRUE(moves.moves.empty());
    EXPECT_EQ(s.t.desktop.ActiveForm(), &w);
    w.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    EXPECT_TRUE(moves.moves.empty()) << "the move starts after the press";
    s.t.Advance(10);
    ASSERT_EQ(moves.moves.size(), 1u);
    EXPECT_EQ(moves.moves[0], &w);
    s.t.Advance(100);
    EXPECT_EQ(moves.moves.size(), 1u) << "one move a press";
    s.t.desktop.SetObserver(nullptr);
}

// A word typed again in small letters is the entry it begins, whatever bytes its letters take:
// the Turkish "ı" is two bytes, its capital "I" one.
TEST(SpotBaseWindow, TheSearchHistoryTakesSmallTurkishLettersForTheirCapitals) {
    SpotBaseStation s;
    s.AddClips(1, "V", 3);
    s.Open();
    frmSpotBase& w = s.w();
    w.cmbSearch.SetFocus();
    w.cmbSearch.UserTyped("I\u015eIKLAR");
    w.cmbSearch.UserKey(platform::kKeyEnd, 0, 0);
    ASSERT_EQ(w.cmbSearch.ListCount(), 1);
    w.cmbSearch.UserSetText("\u0131\u015f\u0131k");
    w.cmbSearch.UserKey(platform::kKeyEnd, 0, 0);
    ASSERT_EQ(w.cmbSearch.ListCount(), 1);
    EXPECT_EQ(w.cmbSearch.List(0), "I\u015eIKLAR");
}

TEST(SpotBaseWindow, ClosingClearsTheSearchAndTheFilterAndKeepsTheBoxText) {
    SpotBaseStation s;
    s.AddClips(1, "V", 30);
    s.Open();
    frmSpotBase& w = s.w();
    w.cmbSearch.SetFocus();
    w.cmbSearch.UserTyped("V002");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 10");
    w.imgEXIT.Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(s.st().views().IsOpen(ViewKindId::SpotBaseView));
    s.Open();
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 30");
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (News)");
    EXPECT_EQ(w.cmbSearch.Text(), "V002");
    // Typing a word key by key leaves one history entry.
    w.cmbSearch.UserKey(platform::kKeyEnd, 0, 0);
    EXPECT_EQ(w.cmbSearch.ListCount(), 1);
    EXPECT_EQ(w.cmbSearch.List(0), "V002");
}

// Every key, focus change, click and double-click of the window's controls, raised as the front
// end raises it (the focus moved by the operator, then KeyDown, KeyPress and KeyUp into the
// control that has it), reaches the action the window gives it.
TEST(SpotBaseWindow, EveryControlEventReachesItsAction) {
    const std::string question = "You will permanently delete the selected entry from the VozavIvav!  Do you want to proceed?";
    struct Row {
        const char* event;
        std::function<void(SpotBaseStation&, frmSpotBase&)> raise;
        std::function<bool(SpotBaseStation&, frmSpotBase&)> effect;
    };
    const auto stroke = [](platform::Control& c, int code, int ascii = 0) { qvx_test::FrontStroke(c, code, ascii); };
    const auto asked = [question](SpotBaseStation& s) {
        return s.t.services.LastBox() != nullptr && s.t.services.LastBox()->text == question;
    };
    const auto mid = [](frmSpotBase& w) { return w.VScroll.Min() + 10; };
    const Row rows[] = {
        {"Delete in the grid asks to delete the row's clip",
         [stroke](SpotBaseStation& s, frmSpotBase& w) {
             s.t.services.QueueAnswer(MsgAnswer::No);
             w.gridSB.UserSelectCell(3, 0);
             stroke(w.gridSB, platform::kKeyDelete);
         },
         [asked](SpotBaseStation& s, frmSpotBase&) { return asked(s); }},
        {"Delete in the tree asks to delete the grid row's clip",
         [stroke](SpotBaseStation& s, frmSpotBase& w) {
             s.t.services.QueueAnswer(MsgAnswer::No);
             w.gridSB.UserSelectCell(3, 0);
             stroke(w.treeView, platform::kKeyDelete);
         },
         [asked](SpotBaseStation& s, frmSpotBase&) { return asked(s); }},
        {"Delete in the search box edits its text only",
         [stroke](SpotBaseStation&, frmSpotBase& w) {
             w.gridSB.UserSelectCell(3, 0);
             w.cmbSearch.UserFocus();
             w.cmbSearch.UserTyped("V0");
             w.cmbSearch.SetSelStart(0);
             stroke(w.cmbSearch, platform::kKeyDelete);
         },
         [](SpotBaseStation& s, frmSpotBase& w) { return s.t.services.Boxes().empty() && w.cmbSearch.Text() == "0"; }},
        {"Page Down in the grid scrolls a page",
         [stroke](SpotBaseStation&, frmSpotBase& w) { stroke(w.gridSB, platform::kKeyPageDown); },
         [](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == w.VScroll.Min() + w.gridSB.Rows() - 1; }},
        {"Page Up in the grid scrolls a page back",
         [stroke, mid](SpotBaseStation&, frmSpotBase& w) { w.VScroll.SetValue(mid(w) + 30); stroke(w.gridSB, platform::kKeyPageUp); },
         [mid](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == mid(w) + 30 - w.gridSB.Rows() + 1; }},
        {"End in the grid scrolls to the end", [stroke](SpotBaseStation&, frmSpotBase& w) { stroke(w.gridSB, platform::kKeyEnd); },
         [](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == w.VScroll.Max(); }},
        {"Home in the grid scrolls to the top",
         [stroke, mid](SpotBaseStation&, frmSpotBase& w) { w.VScroll.SetValue(mid(w)); stroke(w.gridSB, platform::kKeyHome); },
         [](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == w.VScroll.Min(); }},
        {"Up on the first row scrolls one row back",
         [stroke, mid](SpotBaseStation&, frmSpotBase& w) {
             w.VScroll.SetValue(mid(w));
             w.gridSB.UserSelectCell(1, 0);
             stroke(w.gridSB, platform::kKeyUp);
         },
         [mid](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == mid(w) - 1; }},
        {"Down on the last row scrolls one row on",
         [stroke, mid](SpotBaseStation&, frmSpotBase& w) {
             w.VScroll.SetValue(mid(w));
             w.gridSB.UserSelectCell(w.gridSB.Rows() - 1, 0);
             stroke(w.gridSB, platform::kKeyDown);
         },
         [mid](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == mid(w) + 1; }},
        {"Page Down in the tree leaves the list", [stroke](SpotBaseStation&, frmSpotBase& w) { stroke(w.treeView, platform::kKeyPageDown); },
         [](SpotBaseStation&, frmSpotBase& w) { return w.VScroll.Value() == w.VScroll.Min(); }},
        {"the search box's focus applies its text",
         [](SpotBaseStation&, frmSpotBase& w) {
             w.cmbSearch.SetText("V002");
             w.imgEXIT.Click();   // clears the search, keeps the text
             w.Show();
             w.cmbSearch.UserFocus();
         },
         [](SpotBaseStation&, frmSpotBase& w) {
             return w.SearchHasFocus && w.statBar.PanelText(1) == "Total Entries: 10";
         }},
        {"the search box's lost focus", [](SpotBaseStation&, frmSpotBase& w) { w.cmbSearch.UserFocus(); w.gridSB.UserFocus(); },
         [](SpotBaseStation&, frmSpotBase& w) { return !w.SearchHasFocus; }},
        {"keys typed into the search box search and leave one history entry",
         [stroke](SpotBaseStation&, frmSpotBase& w) {
             for (char ch : std::string("V0003")) stroke(w.cmbSearch, ch, ch);
         },
         [](SpotBaseStation&, frmSpotBase& w) {
             return w.statBar.PanelText(1) == "Total Entries: 1" && w.cmbSearch.ListCount() == 1 &&
                    w.cmbSearch.List(0) == "V0003" && w.lblFORM.Caption() == "VozavIvav (News) (Search = V0003)";
         }},
        {"a tree node collapsed and expanded takes its pictures",
         [](SpotBaseStation&, frmSpotBase& w) {
             w.treeView.UserSetExpanded(w.treeView.IdOf("P01C04I0"), true);
             w.treeView.UserSetExpanded(w.treeView.IdOf("P01C08I0"), true);
             w.treeView.UserSetExpanded(w.treeView.IdOf("P01C08I0"), false);
         },
         [](SpotBaseStation&, frmSpotBase& w) {
             return w.treeView.Find("P01C04I0")->picture == frmSpotBase::TreePicture(3) &&
                    w.treeView.Find("P01C08I0")->picture == frmSpotBase::TreePicture(2);
         }},
        {"a tree node click filters the grid", [](SpotBaseStation& s, frmSpotBase&) { s.Click("P01C04I4"); },
         [](SpotBaseStation&, frmSpotBase& w) { return w.statBar.PanelText(1) == "Total Entries: 50"; }},
        {"the scroll bar's change refills the grid", [](SpotBaseStation&, frmSpotBase& w) { w.VScroll.UserChange(w.VScroll.Min() + 5); },
         [](SpotBaseStation& s, frmSpotBase&) { return s.IdAt(1) == "V0006"; }},
        {"the scroll bar's thumb refills the grid", [](SpotBaseStation&, frmSpotBase& w) { w.VScroll.UserScroll(w.VScroll.Min() + 7); },
         [](SpotBaseStation& s, frmSpotBase&) { return s.IdAt(1) == "V0008"; }},
        {"a header click sorts", [](SpotBaseStation&, frmSpotBase& w) {
             w.gridSB.UserPointAt(0, 0);
             qvx_test::FrontClick(w.gridSB);
         },
         [](SpotBaseStation& s, frmSpotBase&) { return !s.st().spotbase.SpotBaseSortAscending && s.IdAt(1) == "V0500"; }},
        {"a press on the title activates the window", [](SpotBaseStation& s, frmSpotBase& w) {
             s.st().main_window().Activate();
             w.lblFORM.UserMouseDown(platform::kLeftButton, 0, 300, 100);
         },
         [](SpotBaseStation& s, frmSpotBase& w) {
             return s.st().desktop().ActiveForm() == &w && (w.MdiChild() || w.timeFocus.Enabled());
         }},
        {"the exit picture's click closes", [](SpotBaseStation&, frmSpotBase& w) {
             qvx_test::FrontClick(w.imgEXIT);
         },
         [](SpotBaseStation& s, frmSpotBase& w) { return !w.Visible() && !s.st().views().IsOpen(ViewKindId::SpotBaseView); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        SpotBaseStation s;
        s.AddClips(1, "V", 500);
        s.Open();
        frmSpotBase& w = s.w();
        ASSERT_EQ(w.VScroll.Value(), w.VScroll.Min());
        s.t.services.ClearBoxes();
        r.raise(s, w);
        EXPECT_TRUE(r.effect(s, w));
    }
}

TEST(SpotBaseWindow, ResizingSnapsToTheSmallestSizeAndTheSplitterBounds) {
    SpotBaseStation s;
    s.Open();
    frmSpotBase& w = s.w();
    w.Move(w.Left(), w.Top(), 3000, 1500);
    EXPECT_EQ(w.Width(), 4000);
    EXPECT_EQ(w.Height(), 2000);
    w.Move(w.Left(), w.Top(), 12000, 7000);
    struct Row { int drop_left; int tree_width; };
    const Row rows[] = {{40, 60}, {3000, 3000 - 30}, {w.ScaleWidth(), w.ScaleWidth() - 60}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.drop_left);
        const int x = r.drop_left - w.picSplit.Left();
        w.picSplit.UserMouseDown(platform::kLeftButton, 0, 0, 10);
        w.picSplit.UserMouseUp(platform::kLeftButton, 0, x, 10);
        EXPECT_EQ(w.treeView.Width(), r.tree_width);
        EXPECT_EQ(w.cmbSearch.Width(), r.tree_width);
        EXPECT_EQ(w.picSplit.Left(), r.tree_width + 29);
    }
}

// --- Deleting a clip on the video server simulator ----------------------------------------------

std::string ServerSections(int sim_port) {
    std::string ini;
    for (int n = 0; n <= 32; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if (n == 1) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim_port) +
                   "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        } else {
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    return ini;
}

void WriteUsers(TestStation& t) {
    UserTable table({}, PasswordHashCost::Minimum());
    const auto user = [](const char* name, PrivilegeLevel level) {
        UserRecord u;
        u.Name = name;
        u.SetPassword("pw");
        u.Privilege = level;
        return u;
    };
    table.SetUser(1, user("master", kMasterOperator));
    table.SetUser(2, user("oper", kOperator));
    ASSERT_TRUE(table.Save((t.home / "USER.INI").string()).ok());
}

struct DeleteFixture {
    TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    SpotBase* sb = nullptr;

    // domain_keys: further keys of the domain's section.
    explicit DeleteFixture(const std::string& domain_keys = "") {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        SimCatalogue& cat = sim->options().Catalogue(1);
        for (const char* id : {"CLP001", "CLP002", "CLP003", "PARENT", "LOCKED"}) {
            SimClip c;
            c.duration_frames = 300;
            if (std::string(id) == "LOCKED") c.protect = true;
            cat.AddClip(Id8(id), c);
        }
        SimClip child;
        child.family = Id8("PARENT");
        cat.AddClip(Id8("CHILD1"), child);
        t.extra_ini = ServerSections(sim->Port(1)) + "[VozavIvav_Domain_1]\r\nName=News\r\nMax_Records=2\r\n" + domain_keys;
        t.Create();
        WriteUsers(t);
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        t.Start();
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        t.st->views().ShowView(ViewKindId::SpotBaseView, true);
    }
    frmSpotBase& w() { return *sb->window(); }
    int RowOf(const std::string& id) {
        for (int r = 1; r < w().gridSB.Rows(); ++r)
            if (w().gridSB.TextMatrix(r, 0) == id) return r;
        return 0;
    }
    std::vector<std::string> Tag7Blocks() {
        std::vector<std::string> v;
        for (const auto& d : sim->Channel(1)->ReceivedDatagrams()) {
            if (d.datagram.size() > 5 && d.datagram[1] == '\x07') v.push_back(d.datagram.substr(5));
        }
        return v;
    }
    void PressDelete(const std::string& id) {
        const int row = RowOf(id);
        ASSERT_NE(row, 0) << id;
        w().gridSB.UserSelectCell(row, 0);
        w().gridSB.SetFocus();
        w().gridSB.UserKeyDown(platform::kKeyDelete, 0);
    }
};

TEST(SpotBaseDelete, YesAndAMasterOperatorDeleteTheClipOnItsServerAndItsRowLeaves) {
    DeleteFixture f;
    ASSERT_EQ(f.t.st->link().Domain(1)->ListChannel, 1);
    ASSERT_NE(f.RowOf("CLP002"), 0);
    f.t.Login("master", "pw");
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.PressDelete("CLP002");
    const platform::MessageBoxRequest* box = f.t.services.LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "You will permanently delete the selected entry from the VozavIvav!  Do you want to proceed?");
    EXPECT_EQ(box->default_button, 2);
    f.t.Advance(500);
    const std::vector<std::string> sent = f.Tag7Blocks();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], std::string("\xC8\x4A", 2) + Id8("CLP002"));
    EXPECT_EQ(f.sim->options().Catalogue(1).clips.count(Id8("CLP002")), 0u);
    f.t.Advance(6000);   // the removed-ID list reaches the clip store
    EXPECT_EQ(f.RowOf("CLP002"), 0);
    EXPECT_NE(f.RowOf("CLP001"), 0);
    EXPECT_NE(f.t.Log().find("DELETE ID: Operator master"), std::string::npos);
}

TEST(SpotBaseDelete, NoAnOperatorChildrenAndProtectionDeleteNothing) {
    DeleteFixture f;
    struct Case { const char* user; MsgAnswer answer; const char* id; const char* last_box; bool sends; };
    const Case cases[] = {
        {"master", MsgAnswer::No, "CLP001", "", false},
        {"oper", MsgAnswer::Yes, "CLP001", "You currently do not have the privilege to perform this function.  Contact your administrator.", false},
        {"master", MsgAnswer::Yes, "PARENT", "The ID cannot be deleted because it has children (subclips).", true},
        {"master", MsgAnswer::Yes, "LOCKED", "The ID cannot be deleted because it is protected.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + std::string(" ") + c.user);
        f.t.Login(c.user, "pw");
        f.sim->Channel(1)->ClearReceived();
        f.t.services.ClearBoxes();
        f.t.services.QueueAnswer(c.answer);
        if (*c.last_box) f.t.services.QueueAnswer(MsgAnswer::OK);
        f.PressDelete(c.id);
        f.t.Advance(1000);
        EXPECT_EQ(!f.Tag7Blocks().empty(), c.sends);
        if (*c.last_box) {
            ASSERT_NE(f.t.services.LastBox(), nullptr);
            EXPECT_EQ(f.t.services.LastBox()->text, c.last_box);
        }
        EXPECT_EQ(f.sim->options().Catalogue(1).clips.count(Id8(c.id)), 1u);
        EXPECT_NE(f.RowOf(c.id), 0);
    }
    // Delete while the search box has the focus edits the text only.
    f.t.services.ClearBoxes();
    f.w().cmbSearch.SetFocus();
    f.w().UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

TEST(SpotBaseDelete, TheConfirmedClipGoesEvenWhenARefillMovedTheGrid) {
    DeleteFixture f;
    f.t.Login("master", "pw");
    // While the question is open the list moves on under the current row.
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("permanently") != std::string::npos) f.w().VScroll.SetValue(f.w().VScroll.Max());
        f.t.st->spotbase.SpotBaseSortAscending = false;
        f.sb->RefreshSpotBaseGrid(false, 1);
        return MsgAnswer::Yes;
    });
    f.PressDelete("CLP001");
    f.t.services.SetOnBox(nullptr);
    f.t.Advance(500);
    const std::vector<std::string> sent = f.Tag7Blocks();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], std::string("\xC8\x4A", 2) + Id8("CLP001"));
}

// A second Delete before the server has answered the first: the answers about the first clip
// decide only its own deletion, and the second is refused with a word until the first has ended.
// (Both once went out, and the first clip's answer, without sub clips, let the parent of the
// second be deleted with its children, while the first clip stayed.)
TEST(SpotBaseDelete, ASecondDeleteWaitsForTheFirstClipsAnswers) {
    DeleteFixture f;
    f.t.Login("master", "pw");
    f.sim->Channel(1)->ClearReceived();
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.PressDelete("CLP001");
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.PressDelete("PARENT");
    ASSERT_NE(f.t.services.LastBox(), nullptr);
    EXPECT_EQ(f.t.services.LastBox()->text, "ID CLP001 is still being deleted.  Please try again when it is done.");
    f.t.Advance(1000);
    const SimCatalogue& cat = f.sim->options().Catalogue(1);
    EXPECT_EQ(cat.clips.count(Id8("CLP001")), 0u);
    EXPECT_EQ(cat.clips.count(Id8("PARENT")), 1u);
    EXPECT_EQ(cat.clips.count(Id8("CHILD1")), 1u);
    for (const std::string& block : f.Tag7Blocks()) EXPECT_EQ(block.find(Id8("PARENT")), std::string::npos);

    // Once the first has ended, the parent's own answer refuses it.
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.PressDelete("PARENT");
    f.t.Advance(1000);
    ASSERT_NE(f.t.services.LastBox(), nullptr);
    EXPECT_EQ(f.t.services.LastBox()->text, "The ID cannot be deleted because it has children (subclips).");
    EXPECT_EQ(cat.clips.count(Id8("PARENT")), 1u);
}

// The domain's list channel fell silent and the domain keeps its clips (Reload_On_Com_Error off):
// the grid still shows them, but no server channel of the domain is there to take a deletion. A
// confirmed Delete tells the operator so and sends nothing, to no channel.
TEST(SpotBaseDelete, ADomainWithoutAListChannelSaysWhyNothingIsDeleted) {
    DeleteFixture f("Reload_On_Com_Error=0\r\n");
    ASSERT_EQ(f.t.st->link().Domain(1)->ListChannel, 1);
    f.sim->Channel(1)->GoSilent();
    for (int waited = 0; waited < 60000 && f.t.st->link().Domain(1)->ListChannel != 0; waited += 100) f.t.Advance(100);
    ASSERT_EQ(f.t.st->link().Domain(1)->ListChannel, 0);
    f.t.Advance(1000);
    ASSERT_NE(f.RowOf("CLP002"), 0) << "the kept clips are still shown";
    f.t.Login("master", "pw");
    f.sim->Channel(1)->ClearReceived();
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.PressDelete("CLP002");
    f.t.Advance(1000);
    ASSERT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_EQ(f.t.services.Boxes()[1].box.text,
              "ID CLP002 cannot be deleted now: no server channel of the domain News answers.  Please try again when "
              "its server answers.");
    EXPECT_TRUE(f.Tag7Blocks().empty());
    EXPECT_EQ(f.sim->options().Catalogue(1).clips.count(Id8("CLP002")), 1u);
    EXPECT_FALSE(f.t.st->conversations().Deletion().channel != 0 && f.t.st->conversations().Deletion().id8 == Id8("CLP002"))
        << "no deletion is under way for the clip";
}

// --- The filter settings dialog -----------------------------------------------------------------

frmSetSBFilter& OpenFilterDialog(SpotBaseStation& s) {
    s.t.LoginAsAdmin();
    s.st().main_window().menuSetFil.Click();
    auto* d = dynamic_cast<frmSetSBFilter*>(s.st().dialogs().Window(DialogId::SetSBFilter));
    EXPECT_NE(d, nullptr);
    return *d;
}

TEST(SpotBaseFilterDialog, ShowsTheDefaultsAndAColumnChoiceEmptiesItsRow) {
    SpotBaseStation s;
    frmSetSBFilter& d = OpenFilterDialog(s);
    EXPECT_EQ(d.Caption(), "VozavIvav Filters");
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(d.txtName(1).Text(), "Filter 1");
    EXPECT_EQ(d.txtName(8).Text(), "Filter 8");
    EXPECT_EQ(d.cmbCOL(3, 5).ListCount(), 11);
    EXPECT_EQ(d.cmbCOL(3, 5).ListIndex(), 0);
    EXPECT_EQ(d.cmbCOL(3, 5).List(10), "Record Date");
    d.SSTab2.UserSelectTab(2);   // filter 3's page
    d.txtFIL(3, 5).UserTyped("abc*");
    d.txtFIL(3, 6).UserTyped("keep*");
    d.cmbCOL(3, 5).UserSelect(2);
    EXPECT_EQ(d.txtFIL(3, 5).Text(), "");
    EXPECT_EQ(d.txtFIL(3, 6).Text(), "keep*");
    d.cmdCancel.Click();
    EXPECT_FALSE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
    EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterTexts[3][6], "");
}

// Each of the 64 column drop-downs, chosen by the operator on its filter's page, empties the
// pattern box of its own filter and row and no other; the pattern boxes take every key typed.
TEST(SpotBaseFilterDialog, EveryColumnChoiceAndPatternKeyReachesItsOwnRow) {
    SpotBaseStation s;
    frmSetSBFilter& d = OpenFilterDialog(s);
    for (int f = 1; f <= 8; ++f) {
        d.SSTab2.UserSelectTab(f - 1);
        for (int r = 1; r <= 8; ++r) {
            SCOPED_TRACE("filter " + std::to_string(f) + " row " + std::to_string(r));
            platform::TextBox& box = d.txtFIL(f, r);
            box.SetText("");
            box.UserFocus();
            for (int ch : {'*', '"', 'a', '?', ',', ' '}) box.UserKey(ch == '*' ? platform::kKeyMultiply : ch, 0, ch);
            EXPECT_EQ(box.Text(), "*\"a?, ");
        }
        for (int r = 1; r <= 8; ++r) {
            SCOPED_TRACE("filter " + std::to_string(f) + " row " + std::to_string(r));
            platform::ComboBox& c = d.cmbCOL(f, r);
            c.UserSelect(c.ListIndex() == 3 ? 4 : 3);
            for (int other = 1; other <= 8; ++other)
                EXPECT_EQ(d.txtFIL(f, other).Text().empty(), other <= r) << "row " << other;
        }
    }
    // Escape is Cancel: the dialog closes and nothing is stored.
    d.txtFIL(8, 1).UserFocus();
    d.txtFIL(8, 1).UserKey(platform::kKeyEscape, 0, 27);
    EXPECT_FALSE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
    EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterColumns[8][1], 0);   // not the 3 chosen
}

TEST(SpotBaseFilterDialog, RefusesRowsTheStoreCannotFilterBy) {
    SpotBaseStation s;
    struct Case { int code; const char* pattern; const char* message; };
    const Case cases[] = {
        {kFilStatus, "", "Filtering by Status and / or ID Type is currently not supported."},
        {kFilIdType, "x", "Filtering by Status and / or ID Type is currently not supported."},
        {kFilKillDate, "12/31/2027", nullptr},
        {kFilDescription, "no star", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        frmSetSBFilter& d = OpenFilterDialog(s);
        d.SSTab2.UserSelectTab(3);
        d.txtName(4).UserSetText("changed");
        d.cmbCOL(4, 2).UserSelect(c.code);
        d.txtFIL(4, 2).UserTyped(c.pattern);
        s.t.services.ClearBoxes();
        s.t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        ASSERT_EQ(s.t.services.Boxes().size(), 1u);
        if (c.message) EXPECT_EQ(s.t.services.LastBox()->text, c.message);
        EXPECT_EQ(s.t.services.LastBox()->title, "Warning!");
        EXPECT_TRUE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
        EXPECT_EQ(d.txtName(4).Text(), "changed");
        EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterNames[4], "Filter 4");
        d.cmdCancel.Click();
    }
}

// Filters QVX.INI cannot keep are not put into use: after the save's box the tables and the tree
// hold the filters of the file, the dialog the operator's edits, and Cancel leaves it so.
TEST(SpotBaseFilterDialog, FiltersThatCannotBeSavedAreNotPutIntoUse) {
    SpotBaseStation s;
    frmSetSBFilter& d = OpenFilterDialog(s);
    d.txtName(1).UserSetText("Unsaved");
    qvx_test::BlockFile(s.t.home / "QVX.INI");
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    d.cmdOK.Click();
    EXPECT_TRUE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
    EXPECT_EQ(d.txtName(1).Text(), "Unsaved");
    d.cmdCancel.Click();
    EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterNames[1], "Filter 1");
    EXPECT_EQ(s.w().treeView.Find(SpotBaseNodeKey(1, kCatFilter, 1))->text, "Filter 1");
}

// The failed save's box is the dialog's own, as the refusals' are: though the front end takes the
// activation to the box's window and back, the dialog stays open with the operator's edits.
TEST(SpotBaseFilterDialog, AFailedSaveLeavesItOpenThoughTheBoxTakesTheActivation) {
    SpotBaseStation s;
    frmSetSBFilter& d = OpenFilterDialog(s);
    d.txtName(1).UserSetText("Unsaved");
    qvx_test::BlockFile(s.t.home / "QVX.INI");
    s.t.services.ClearBoxes();
    s.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
        s.t.w().UserActivated();
        return platform::MsgAnswer::OK;
    });
    qvx_test::FrontClick(d.cmdOK);
    s.t.services.SetOnBox(nullptr);
    ASSERT_EQ(s.t.services.Boxes().size(), 1u);
    EXPECT_NE(s.t.services.LastBox()->text.find("could not be saved"), std::string::npos);
    ASSERT_TRUE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
    EXPECT_EQ(s.st().dialogs().Window(DialogId::SetSBFilter), &d);
    EXPECT_EQ(d.txtName(1).Text(), "Unsaved");
    EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterNames[1], "Filter 1");
}

TEST(SpotBaseFilterDialog, ApplySavesNonLatinNamesRelabelsEveryDomainAndSurvivesARestart) {
    const std::string name = "Новости 東京";
    const std::string pattern = "Ü*";
    std::string ini;
    {
        SpotBaseStation s;
        frmSetSBFilter& d = OpenFilterDialog(s);
        d.SSTab2.UserSelectTab(1);
        d.txtName(2).UserSetText("  " + name + "  ");
        d.cmbCOL(2, 3).UserSelect(kFilAgency);
        d.txtFIL(2, 3).UserSetText(" " + pattern + " ");
        d.cmdOK.Click();
        EXPECT_FALSE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
        EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterNames[2], name);
        for (int dom = 1; dom <= 8; ++dom) {
            EXPECT_EQ(s.w().treeView.Find(SpotBaseNodeKey(dom, kCatFilter, 2))->text, name) << dom;
        }
        ini = ReadFile(s.t.home / "QVX.INI");
        EXPECT_NE(ini.find("Name 2=" + EncodeByteCodes(name)), std::string::npos);
        EXPECT_NE(ini.find("Column_2_3=8"), std::string::npos);
        EXPECT_NE(ini.find("Filter_2_3=" + EncodeByteCodes(pattern)), std::string::npos);
        // The section in its order: names, then per row the columns and the patterns.
        const size_t names = ini.find("Name 8=");
        const size_t col11 = ini.find("Column_1_1=");
        const size_t fil81 = ini.find("Filter_8_1=");
        const size_t col12 = ini.find("Column_1_2=");
        EXPECT_LT(names, col11);
        EXPECT_LT(col11, fil81);
        EXPECT_LT(fil81, col12);
    }
    // The next start reads them back; the dialog shows them again.
    Settings again;
    platform::IniFile file;
    TempFolder home;
    WriteFile(home / "QVX.INI", ini);
    again.paths = IniPathsFor(home.path().string());
    ASSERT_TRUE(LoadSettings(again).status.ok());
    EXPECT_EQ(again.spotBaseFilters.SpotBaseFilterNames[2], name);
    EXPECT_EQ(again.spotBaseFilters.SpotBaseFilterTexts[2][3], pattern);
    EXPECT_EQ(again.spotBaseFilters.SpotBaseFilterColumns[2][3], kFilAgency);
}

// A name or pattern longer than QVX.INI gives back (its byte codes past 254 characters: 52 plain
// letters, 43 accented ones) is refused at Apply with a box naming it: nothing is saved or put
// into use and the dialog keeps the edits. Shortened to what the file gives back, it is saved and
// the next start reads it whole, the pattern's "*" with it.
TEST(SpotBaseFilterDialog, ANameOrPatternTheFileWouldGiveBackCutIsRefused) {
    std::string accented;
    for (int i = 0; i < 42; ++i) accented += "é";
    struct Row {
        const char* what;
        int filter;
        std::string name;
        std::string pattern;
        std::string fitting_name;
        std::string fitting_pattern;
    };
    const Row rows[] = {
        {"a name of 52 letters", 1, std::string(52, 'N'), "", std::string(51, 'N'), ""},
        {"a pattern of 43 accented letters", 6, "", accented + "*", "", accented.substr(2) + "*"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SpotBaseStation s;
        const std::string before = ReadFile(s.t.home / "QVX.INI");
        frmSetSBFilter& d = OpenFilterDialog(s);
        d.SSTab2.UserSelectTab(r.filter - 1);
        const auto type = [&](const std::string& name, const std::string& pattern) {
            if (!name.empty()) {
                d.txtName(r.filter).UserSetText("");
                d.txtName(r.filter).UserTyped(name);
            }
            if (!pattern.empty()) {
                d.cmbCOL(r.filter, 4).UserSelect(kFilAgency);
                d.txtFIL(r.filter, 4).UserTyped(pattern);
            }
        };
        type(r.name, r.pattern);
        s.t.services.ClearBoxes();
        s.t.services.QueueAnswer(MsgAnswer::OK);
        qvx_test::FrontClick(d.cmdOK);
        ASSERT_EQ(s.t.services.Boxes().size(), 1u);
        EXPECT_NE(s.t.services.LastBox()->text.find("is too long"), std::string::npos) << s.t.services.LastBox()->text;
        EXPECT_NE(s.t.services.LastBox()->text.find("Please shorten that text"), std::string::npos);
        ASSERT_TRUE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
        if (!r.name.empty()) EXPECT_EQ(d.txtName(r.filter).Text(), r.name);
        if (!r.pattern.empty()) EXPECT_EQ(d.txtFIL(r.filter, 4).Text(), r.pattern);
        const SpotBaseFilterSettings& f = s.st().settings().spotBaseFilters;
        EXPECT_EQ(f.SpotBaseFilterNames[static_cast<size_t>(r.filter)], "Filter " + std::to_string(r.filter));
        EXPECT_EQ(f.SpotBaseFilterTexts[static_cast<size_t>(r.filter)][4], "");
        EXPECT_EQ(ReadFile(s.t.home / "QVX.INI"), before);

        type(r.fitting_name, r.fitting_pattern);
        qvx_test::FrontClick(d.cmdOK);
        EXPECT_FALSE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
        Settings again;
        again.paths = IniPathsFor((s.t.home / "QVX.INI").parent_path().string());
        ASSERT_TRUE(LoadSettings(again).status.ok());
        if (!r.name.empty()) EXPECT_EQ(again.spotBaseFilters.SpotBaseFilterNames[static_cast<size_t>(r.filter)], r.fitting_name);
        if (!r.pattern.empty()) EXPECT_EQ(again.spotBaseFilters.SpotBaseFilterTexts[static_cast<size_t>(r.filter)][4], r.fitting_pattern);
    }
}

TEST(SpotBaseFilterDialog, LosingTheActivationDiscardsTheEdits) {
    SpotBaseStation s;
    frmSetSBFilter& d = OpenFilterDialog(s);
    d.txtName(1).UserSetText("edited");
    s.Open();   // another window becomes the active one
    EXPECT_FALSE(s.st().dialogs().IsOpen(DialogId::SetSBFilter));
    EXPECT_EQ(s.st().settings().spotBaseFilters.SpotBaseFilterNames[1], "Filter 1");
}

// On a domain without Unicode the "By Agency" and "By Type" items hold the texts as the domain's
// lists keep them (accented letters and [ \ ] ^ made blanks): each item still lists its clips,
// letter case ignored as ever.
TEST(SpotBaseWindow, AgencyAndTypeItemsOfBlankedLettersListTheirClips) {
    SpotBaseStation s;
    LinkRecords::Domain(s.st().link(), 1)->Unicode = false;
    struct Clip { const char* id; const char* text; };
    const Clip clips[] = {{"C1", "T\xc3\xa9l\xc3\xa9"}, {"C2", "t\xc3\xa9l\xc3\xa9"}, {"C3", "ABC[1]"},
                          {"C4", "Plain"}, {"C5", "T"}};
    for (const Clip& c : clips) {
        VozavIvavId r;
        r.ID = Id8(c.id);
        r.FamilyID = r.ID;
        r.OwnParent = true;
        r.Agency = c.text;
        r.ClipType = c.text;
        s.store().AddOrUpdateVozavIvavId(1, r);
        s.store().AddDomainAgency(1, r.Agency);
        s.store().AddDomainType(1, r.ClipType);
    }
    s.Open();
    struct Row { const char* item; int count; };
    const Row rows[] = {{"T l", 2}, {"t l", 2}, {"ABC 1", 1}, {"Plain", 1}, {"T", 1}};
    for (const char* parent : {"P01C04I0", "P01C08I0"}) {
        std::vector<std::string> items;
        for (int c : s.w().treeView.Find(parent)->children) items.push_back(s.w().treeView.Node(c)->text);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(parent) + " " + r.item);
            const platform::TreeNode* item = nullptr;
            for (int c : s.w().treeView.Find(parent)->children) {
                if (s.w().treeView.Node(c)->text == r.item) item = s.w().treeView.Node(c);
            }
            ASSERT_NE(item, nullptr);
            s.w().treeView.UserNodeClick(item->id);
            EXPECT_EQ(s.w().statBar.PanelText(1), "Total Entries: " + std::to_string(r.count));
        }
    }
    // A search or a saved filter keeps to the clips' own texts.
    s.st().spotbase.SpotBaseSearchText = "T l";
    s.sb->ApplySpotBaseSearch("T l");
    EXPECT_EQ(s.w().statBar.PanelText(1), "Total Entries: 0");
}

}  // namespace
}  // namespace qvx
