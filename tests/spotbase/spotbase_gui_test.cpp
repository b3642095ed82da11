// The SpotBase window on screen (Qt's offscreen platform): a domain of 100,000 clips with its tree
// open and a search in the title, a long-ID domain with its extra columns, and the filter settings
// dialog, each saved as a screenshot for a person to look at; and what the Qt front end does with
// the grid: one repaint per fill, one row per wheel notch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QComboBox>
#include <QDrag>
#include <QMouseEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "gui/application.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/style.h"
#include "spotbase/spotbase_filter_dialog.h"
#include "spotbase/spotbase_window.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "station/view_windows.h"
#include "tests/station/fake_roles.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"
#include "tools/spotbase_demo_sim.h"
#include "vozavivav/clip_record.h"
#include "server_link/link_records.h"

using namespace station_test;

namespace qvx {
namespace {

using qvx_test::Settle;
using qvx_test::SaveScreenshot;

// Counts the paint events of one widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The demo catalogue's clips, stored as the bulk clip file stores them.
void LoadDemo(Station& st, int domain, uint32_t count) {
    VozavIvavStore& store = st.clip_store().store();
    const platform::LocalDateTime today = st.loop().clock().LocalNow();
    store.BeginFullLoad(domain);
    for (uint32_t n = 1; n <= count; ++n) {
        const SimCatalogueClip c = MakeDemoClip(n, today);
        VozavIvavId r;
        r.ID = c.id8;
        ParseClipInfoBlock(r, c.block, VideoStandard::Ntsc);
        r.OwnParent = r.FamilyID == r.ID;
        r.Description.erase(r.Description.find_last_not_of(' ') + 1);
        r.Agency.erase(r.Agency.find_last_not_of(' ') + 1);
        r.ClipType.erase(r.ClipType.find_last_not_of(' ') + 1);
        r.IDTypeFlags = n % 13 == 0 ? 2 : n % 17 == 0 ? 4 : n % 19 == 0 ? 16 : n % 23 == 0 ? 128 : n % 97 == 0 ? 1024 : 0;
        store.AddOrUpdateVozavIvavId(domain, r);
        store.AddDomainAgency(domain, r.Agency);
        store.AddDomainType(domain, r.ClipType);
    }
    store.DropRowsNotReloaded(domain);
}

void LoadLongIds(Station& st, int domain, uint32_t count) {
    VozavIvavStore& store = st.clip_store().store();
    const platform::LocalDateTime today = st.loop().clock().LocalNow();
    const char* depts[4] = {"News", "Sport", "Promotion", "Archive"};
    for (uint32_t n = 1; n <= count; ++n) {
        const SimCatalogueClip c = MakeDemoLongIdClip(n, today);
        VozavIvavId r;
        r.ID = c.id8;
        ParseClipInfoBlock(r, c.block, VideoStandard::Ntsc);
        r.OwnParent = r.FamilyID == r.ID;
        r.ExtID = c.long_name;
        r.ExtFamilyID = r.ExtID;
        r.Department = depts[n % 4];
        r.Title = "Part " + std::to_string(n % 4 + 1);
        r.UserName = "editor";
        r.CodecRecorded = n % 4 == 3 ? "Proxy CIFS" : "XDCAM HD 50";
        r.IDTypeFlags = n % 4 == 3 ? 1024 : 0;
        r.UF1 = "Desk " + std::to_string(n % 12 + 1);
        r.UF2 = n % 2 ? "Approved" : "Pending";
        store.AddOrUpdateVozavIvavId(domain, r);
    }
}

TEST(SpotBaseGui, TheCatalogueOnScreen) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.extra_ini =
        "[General_Settings]\r\nSpotBase_Color_9_Field=1\r\nSpotBase_Color_9_Text=Summit\r\n"
        "[SV 2]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\nSV_Domain=2\r\n"
        "[VozavIvav_Domain_1]\r\nName=Demo 100k\r\nMax_Records=10\r\n"
        "[VozavIvav_Domain_2]\r\nName=Long IDs\r\nMax_Records=2\r\n";
    t.Create();
    SpotBase& sb = t.st->AddSubsystem(std::make_unique<SpotBase>());
    qvx_test::GuiArgs args("spotbase_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.Advance(3000);
    t.LoginAsAdmin();
    LinkRecords::Domain(t.st->link(), 2)->LongIDs = true;
    LinkRecords::Domain(t.st->link(), 2)->ExtendedIDs = true;   // the demo's long-ID domain: 32-character IDs
    LoadDemo(*t.st, 1, kDemoClipCount);
    LoadLongIds(*t.st, 2, kDemoLongIdClipCount);
    sb.BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *sb.window();
    w.Move(0, 0, 24000, 12600);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* window = r.WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 100000");

    // One repaint per scroll step, one row per wheel notch.
    QWidget* grid = r.WidgetOf(w.gridSB);
    ASSERT_NE(grid, nullptr);
    PaintCounter counter;
    grid->installEventFilter(&counter);
    Settle();
    counter.paints = 0;
    const int before = w.VScroll.Value();
    QWheelEvent notch(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid, &notch);
    Settle();
    EXPECT_EQ(w.VScroll.Value(), before + 1);
    EXPECT_EQ(counter.paints, 1);
    QWheelEvent back(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid, &back);
    Settle();
    EXPECT_EQ(w.VScroll.Value(), std::max(w.VScroll.Min(), before - 1));
    grid->removeEventFilter(&counter);

    // The scroll bar's thumb stands out from its groove, so the operator sees where the list stands.
    auto* bar = qobject_cast<QScrollBar*>(r.WidgetOf(w.VScroll));
    ASSERT_NE(bar, nullptr);
    ASSERT_LT(bar->minimum(), bar->maximum());
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    ASSERT_FALSE(thumb.isEmpty());
    ASSERT_GT(groove.bottom() - thumb.bottom(), 10);
    const QImage bar_shot = bar->grab().toImage();
    const QColor thumb_colour(bar_shot.pixel(thumb.center()));
    const QColor groove_colour(bar_shot.pixel(groove.center().x(), groove.bottom() - 4));
    EXPECT_GE(gui::ContrastRatio(thumb_colour, groove_colour), 3.0)
        << "thumb " << thumb_colour.name().toStdString() << " on " << groove_colour.name().toStdString();

    // The tree open on the domain and its agencies, a search in the title.
    w.treeView.UserSetExpanded(w.treeView.IdOf("P01C00I0"), true);
    w.treeView.UserSetExpanded(w.treeView.IdOf("P01C04I0"), true);
    w.cmbSearch.SetFocus();
    w.cmbSearch.UserTyped("Summit PROMO");
    Settle();
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (Demo 100k) (Search = Summit PROMO)");
    EXPECT_EQ(w.statBar.PanelText(1), "Total Entries: 4167");
    SaveScreenshot(window, "spotbase_100k_search.png");

    // The long-ID domain with its extra columns.
    w.treeView.UserNodeClick(w.treeView.IdOf("P02C00I0"));
    Settle();
    EXPECT_EQ(w.gridSB.ColWidth(13), 1500);
    w.gridSB.SetLeftCol(5);
    Settle();
    SaveScreenshot(window, "spotbase_long_ids.png");

    // The filter settings dialog, filter 2 named in two scripts.
    t.w().menuSetFil.Click();
    auto* d = dynamic_cast<frmSetSBFilter*>(t.st->dialogs().Window(DialogId::SetSBFilter));
    ASSERT_NE(d, nullptr);
    d->SSTab2.UserSelectTab(1);
    d->txtName(2).UserSetText("Новости 東京");
    d->cmbCOL(2, 1).UserSelect(8);
    d->txtFIL(2, 1).UserSetText("Summit*");
    Settle();
    SaveScreenshot(r.WindowOf(*d), "spotbase_filter_dialog.png");
    d->cmdCancel.Click();
    Settle();
}

// A station on screen with the SpotBase, its domain 1 named `domain`, logged on as Administrator.
struct SpotBaseOnScreen {
    TestStation t;
    SpotBase* sb = nullptr;
    qvx_test::GuiArgs args{"spotbase_gui_test"};
    std::unique_ptr<gui::GuiSession> session;
    explicit SpotBaseOnScreen(const std::string& domain) {
        qvx_test::UseOffscreenUnlessSet();
        t.extra_ini = "[VozavIvav_Domain_1]\r\nName=" + domain + "\r\nMax_Records=2\r\n";
        t.Create();
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        session = std::make_unique<gui::GuiSession>(args.argc, args.argv, t.loop, t.desktop);
        t.st->Start();
        t.Advance(3000);
        t.LoginAsAdmin();
    }
};

// A domain of 32-character IDs: at the window's default size the ID column shows a whole ID, not
// its first eighteen characters.
TEST(SpotBaseGui, AWholeLongIdShowsAtTheDefaultSize) {
    SpotBaseOnScreen on("Sport");
    TestStation& t = on.t;
    SpotBase& sb = *on.sb;
    gui::GuiSession& session = *on.session;
    ServerDomain& dom = *LinkRecords::Domain(t.st->link(), 1);
    dom.LongIDs = true;
    dom.MaxIDLength = 32;
    const std::string id = "WORLD_MOTOGP_WARMUP_MUGELLO_2026";
    VozavIvavId clip;
    clip.ID = "WORLD_MO";
    clip.ExtID = id;
    clip.Duration = "00:00:30;00";
    t.st->clip_store().store().AddOrUpdateVozavIvavId(1, clip);
    sb.BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *sb.window();
    Settle();
    const ViewSize size = DefaultViewSize(ViewKindId::SpotBaseView);
    ASSERT_EQ(w.Width(), size.width);
    const int id_col = sb.SpotBaseColumns[0].Position;
    ASSERT_EQ(w.gridSB.TextMatrix(1, id_col), id);
    QWidget* grid = session.renderer().WidgetOf(w.gridSB);
    ASSERT_NE(grid, nullptr);
    // The grid draws a cell's text 3 pixels in from each edge.
    const int text_px = QFontMetrics(gui::ToQFont(w.gridSB.Font())).horizontalAdvance(QString::fromStdString(id));
    const int col_px = platform::TwipsToPixels(w.gridSB.ColWidth(id_col));
    EXPECT_GE(col_px, text_px + 6) << "column " << col_px << " px, ID " << text_px << " px";
    // And the column stands whole inside the grid the window shows.
    int left = 0;
    for (int c = 0; c < id_col; ++c) left += platform::TwipsToPixels(w.gridSB.ColWidth(c));
    EXPECT_LE(left + col_px, grid->width());
}

// The window's keys through Qt, as the operator presses them: the grid's navigation keys scroll
// the list, Delete asks from the grid and from the tree but only edits the search box, and keys
// typed into the search box search and leave one history entry.
// The search box's history keeps the word as typed when its last key is one Qt names by its
// character (the "é" and "!" keys of a French keyboard, struck without Shift): that key's
// release reaches the box too.
TEST(SpotBaseGui, TheSearchHistoryKeepsTheLastKeyOfAnotherLayout) {
    SpotBaseOnScreen on("Demo");
    TestStation& t = on.t;
    SpotBase& sb = *on.sb;
    LoadDemo(*t.st, 1, 50);
    sb.BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *sb.window();
    Settle();
    auto* search = qobject_cast<QComboBox*>(on.session->renderer().WidgetOf(w.cmbSearch));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->lineEdit(), nullptr);
    search->lineEdit()->setFocus(Qt::OtherFocusReason);
    Settle();
    QTest::keyClicks(search->lineEdit(), "CAF");
    QTest::sendKeyEvent(QTest::Click, search->lineEdit(), Qt::Key_Eacute, QString::fromUtf8("\u00e9"), Qt::NoModifier);
    Settle();
    EXPECT_EQ(w.cmbSearch.Text(), "CAF\u00e9");
    ASSERT_EQ(w.cmbSearch.ListCount(), 1);
    EXPECT_EQ(w.cmbSearch.List(0), "CAF\u00e9");
    QTest::sendKeyEvent(QTest::Click, search->lineEdit(), Qt::Key_Exclam, "!", Qt::NoModifier);
    Settle();
    ASSERT_EQ(w.cmbSearch.ListCount(), 1);
    EXPECT_EQ(w.cmbSearch.List(0), "CAF\u00e9!");
}

TEST(SpotBaseGui, TheKeysThroughQtReachTheWindow) {
    SpotBaseOnScreen on("Demo");
    TestStation& t = on.t;
    SpotBase& sb = *on.sb;
    gui::GuiSession& session = *on.session;
    LoadDemo(*t.st, 1, 2000);
    sb.BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *sb.window();
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* grid = r.WidgetOf(w.gridSB);
    QWidget* tree = r.WidgetOf(w.treeView);
    auto* search = qobject_cast<QComboBox*>(r.WidgetOf(w.cmbSearch));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->lineEdit(), nullptr);
    const int min = w.VScroll.Min();
    const auto key = [](QWidget* target, Qt::Key k) {
        target->setFocus(Qt::OtherFocusReason);
        Settle();
        QTest::keyClick(target, k);
        Settle();
    };
    key(grid, Qt::Key_PageDown);
    EXPECT_EQ(w.VScroll.Value(), min + w.gridSB.Rows() - 1);
    key(grid, Qt::Key_End);
    EXPECT_EQ(w.VScroll.Value(), w.VScroll.Max());
    key(grid, Qt::Key_Home);
    EXPECT_EQ(w.VScroll.Value(), min);
    key(tree, Qt::Key_PageDown);
    EXPECT_EQ(w.VScroll.Value(), min) << "the tree's keys leave the list";
    auto* tw = qobject_cast<QTreeWidget*>(tree);
    ASSERT_NE(tw, nullptr);
    ASSERT_NE(tw->currentItem(), nullptr);
    EXPECT_EQ(w.treeView.SelectedNode(), tw->currentItem()->data(0, Qt::UserRole).toInt())
        << "the node the keys reach is the one chosen";
    key(tree, Qt::Key_Home);
    EXPECT_EQ(w.treeView.SelectedNode(), w.treeView.IdOf("P01C00I0")) << "back to the whole domain";

    const std::string question = "You will permanently delete the selected entry from the VozavIvav!  Do you want to proceed?";
    for (QWidget* target : {grid, tree}) {
        SCOPED_TRACE(target == grid ? "grid" : "tree");
        w.gridSB.UserSelectCell(3, 0);
        t.services.ClearBoxes();
        t.services.QueueAnswer(platform::MsgAnswer::No);
        key(target, Qt::Key_Delete);
        ASSERT_NE(t.services.LastBox(), nullptr);
        EXPECT_EQ(t.services.LastBox()->text, question);
    }
    t.services.ClearBoxes();
    search->lineEdit()->setFocus(Qt::OtherFocusReason);
    Settle();
    QTest::keyClicks(search->lineEdit(), "DEMOX");
    Settle();
    EXPECT_EQ(w.cmbSearch.Text(), "DEMOX");
    EXPECT_EQ(w.lblFORM.Caption(), "VozavIvav (Demo) (Search = DEMOX)");
    EXPECT_EQ(w.cmbSearch.ListCount(), 1);
    QTest::keyClick(search->lineEdit(), Qt::Key_Home);
    QTest::keyClick(search->lineEdit(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(w.cmbSearch.Text(), "EMOX");
    EXPECT_TRUE(t.services.Boxes().empty()) << "Delete in the search box deletes nothing else";
    EXPECT_TRUE(w.SearchHasFocus);
    grid->setFocus(Qt::OtherFocusReason);
    Settle();
    EXPECT_FALSE(w.SearchHasFocus);

    // A click on a tree category filters the grid; a double click on a data row hands its clip to
    // the ID information editor.
    w.treeView.UserSetExpanded(w.treeView.IdOf("P01C00I0"), true);
    Settle();
    QTreeWidgetItem* today = nullptr;
    for (QTreeWidgetItem* i : tw->findItems("Today's Media", Qt::MatchExactly | Qt::MatchRecursive))
        if (i->data(0, Qt::UserRole).toInt() == w.treeView.IdOf("P01C02I0")) today = i;
    ASSERT_NE(today, nullptr);
    tw->scrollToItem(today);
    Settle();
    const QRect item = tw->visualItemRect(today);
    QTest::mouseClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    Settle();
    EXPECT_EQ(w.treeView.SelectedNode(), w.treeView.IdOf("P01C02I0"));
    EXPECT_FALSE(sb.SpotBaseFilterText.empty()) << "the category's filter is applied";
    // The keys move through the tree as the mouse does: the node the tree highlights is the one
    // whose clips the grid shows.
    const std::string today_filter = sb.SpotBaseFilterText;
    QTest::keyClick(tw, Qt::Key_Down);
    Settle();
    ASSERT_NE(tw->currentItem(), nullptr);
    EXPECT_EQ(tw->currentItem()->text(0), "Yesterday's Media");
    EXPECT_EQ(w.treeView.SelectedNode(), tw->currentItem()->data(0, Qt::UserRole).toInt());
    EXPECT_NE(sb.SpotBaseFilterText, today_filter) << "the highlighted category's filter is applied";
    QTest::keyClick(tw, Qt::Key_Up);
    Settle();
    EXPECT_EQ(w.treeView.SelectedNode(), w.treeView.IdOf("P01C02I0"));
    EXPECT_EQ(sb.SpotBaseFilterText, today_filter);
    FakeSpotBaseSpotInfo info(*t.st);
    const int& shown = info.shown;
    LinkRecords::Domain(t.st->link(), 1)->ListChannel = 1;
    t.w().menuSBVIEW.Click();
    w.treeView.UserNodeClick(w.treeView.IdOf("P01C00I0"));   // the whole domain again
    Settle();
    int y = 0;
    for (int row = 0; row < 2; ++row) y += platform::TwipsToPixels(w.gridSB.RowHeight(row));
    // A double click as the system delivers it: press, release, double click, release (QTest's
    // double click on a widget sends the double click alone).
    const QPoint at(40, y + 4);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(t.st->conversations().SpotInfoAsked().id32, w.gridSB.TextMatrix(2, kSpotBaseShownIdCol));
}

// A clip dragged out of the grid travels as the moving-clip picture, also under the pointer the
// platform draws while it drags.
TEST(SpotBaseGui, ADraggedClipShowsTheMovingClipPicture) {
    SpotBaseOnScreen on("Demo");
    TestStation& t = on.t;
    LoadDemo(*t.st, 1, 50);
    on.sb->BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *on.sb->window();
    Settle();
    gui::Renderer& r = on.session->renderer();
    QWidget* grid = r.WidgetOf(w.gridSB);
    ASSERT_NE(grid, nullptr);
    int dragged = 0;
    bool has_picture = false;
    int pointer = -1;
    r.RunDrag = [&](QDrag& drag) {
        ++dragged;
        has_picture = !drag.pixmap().isNull();
        pointer = w.gridSB.MouseIcon();
    };
    int y = 0;
    for (int row = 0; row < 2; ++row) y += platform::TwipsToPixels(w.gridSB.RowHeight(row));
    const QPoint at(40, y + 4);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(grid->cursor().shape(), Qt::BitmapCursor) << "the held clip's drag icon is the pointer";
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), grid->mapToGlobal(QPointF(at + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
    Settle();
    r.RunDrag = nullptr;
    EXPECT_EQ(dragged, 1);
    EXPECT_TRUE(has_picture);
    EXPECT_EQ(pointer, frmSpotBase::DragPicture(9));
    EXPECT_NE(grid->cursor().shape(), Qt::BitmapCursor) << "the grid's own pointer once the drag is over";
    EXPECT_EQ(on.sb->DragClipID32, w.gridSB.TextMatrix(2, kSpotBaseShownIdCol));
}

// The saved filters switch by a click on their items; the arrow keys passing over the items show
// the filters switched on and switch none of them.
TEST(SpotBaseGui, TheKeysPassOverTheSavedFiltersWithoutSwitchingThem) {
    SpotBaseOnScreen on("Demo");
    TestStation& t = on.t;
    SpotBaseFilterSettings& f = t.st->settings().spotBaseFilters;
    for (int k = 1; k <= 8; ++k) {
        f.SpotBaseFilterColumns[k][1] = kFilCode;
        f.SpotBaseFilterTexts[k][1] = "DEMO000" + std::to_string(k) + "*";
    }
    LoadDemo(*t.st, 1, 50);
    on.sb->BuildSpotBaseTree();
    t.w().menuSBVIEW.Click();
    frmSpotBase& w = *on.sb->window();
    Settle();
    auto* tw = qobject_cast<QTreeWidget*>(on.session->renderer().WidgetOf(w.treeView));
    ASSERT_NE(tw, nullptr);
    w.treeView.UserSetExpanded(w.treeView.IdOf("P01C00I0"), true);
    w.treeView.UserSetExpanded(w.treeView.IdOf("P01C06I0"), true);
    Settle();
    const auto item = [&](int n) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* i : tw->findItems("Filter " + QString::number(n), Qt::MatchExactly | Qt::MatchRecursive))
            if (i->data(0, Qt::UserRole).toInt() == w.treeView.IdOf("P01C06I" + std::to_string(n))) return i;
        return nullptr;
    };
    const auto switches = [&] {
        std::string s;
        for (int k = 1; k <= 8; ++k) s += on.sb->SpotBaseFilterOn[1][k] ? '1' : '0';
        return s;
    };
    const auto click = [&](int n) {
        QTreeWidgetItem* i = item(n);
        ASSERT_NE(i, nullptr);
        tw->scrollToItem(i);
        Settle();
        QTest::mouseClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier, tw->visualItemRect(i).center());
        Settle();
    };
    click(1);
    EXPECT_EQ(switches(), "10000000");
    EXPECT_EQ(on.sb->SpotBaseFilterText, "CODE LIKE 'DEMO0001*'");
    EXPECT_EQ(w.NodePicture("P01C06I1"), frmSpotBase::TreePicture(kTreeFilterOn));
    for (int n = 0; n < 3; ++n) {
        QTest::keyClick(tw, Qt::Key_Down);
        Settle();
    }
    EXPECT_EQ(w.treeView.SelectedNode(), w.treeView.IdOf("P01C06I4")) << "the keys reach the fourth filter";
    EXPECT_EQ(switches(), "10000000");
    EXPECT_EQ(on.sb->SpotBaseFilterText, "CODE LIKE 'DEMO0001*'") << "the switched-on filters stay in force";
    EXPECT_EQ(w.NodePicture("P01C06I4"), frmSpotBase::TreePicture(kTreeItem));
    EXPECT_EQ(w.statBar.PanelText(3), "Filter On");
    for (int n = 0; n < 3; ++n) {
        QTest::keyClick(tw, Qt::Key_Up);
        Settle();
    }
    EXPECT_EQ(switches(), "10000000");
    EXPECT_EQ(w.NodePicture("P01C06I1"), frmSpotBase::TreePicture(kTreeFilterOn));
    // Past the filters the keys choose categories as before, and a click still switches.
    click(3);
    EXPECT_EQ(switches(), "10100000");
    click(1);
    EXPECT_EQ(switches(), "00100000");
    EXPECT_EQ(on.sb->SpotBaseFilterText, "CODE LIKE 'DEMO0003*'");
}

}  // namespace
}  // namespace qvx
