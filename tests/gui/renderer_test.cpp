// The Qt renderer on the offscreen platform: every control kind drawn (a screenshot is saved
// for a person to look at), properties reaching widgets, operator actions reaching the model,
// and Qt's loop driving the program's event loop.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_pictures.h"
#include "gui/caret_rest.h"
#include "gui/gui_services.h"
#include "gui/loop_driver.h"
#include "gui/picture_catalog.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "tests/support/qt_loop_run.h"

namespace {

using namespace platform;

QApplication& App() {
    static int argc = 1;
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle("Fusion");
        return a;
    }();
    return *app;
}

std::string OutputFolder() {
    const char* env = std::getenv("QVX_TEST_OUTPUT");
    std::string dir = env && *env ? env : "test-output";
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

// A window holding one control of each kind, laid out like a settings dialog.
class frmAllKinds : public Form {
public:
    explicit frmAllKinds(Desktop& d) : Form(d, "frmAllKinds") {
        SetCaption("Every control kind");
        SetBorderStyle(BorderStyle::FixedDialog);
        SetClientSize(9600, 7350);
        SetBackColor(Rgb(64, 64, 64));

        menuFile.SetCaption("File");
        menuOpen.SetShortcut("Ctrl+O");
        menuChecked.SetChecked(true);

        lblTitle.Move(120, 120, 2400, 300);
        lblTitle.SetFontBold(true);
        lblTitle.SetFontSize(12);
        lblTitle.SetForeColor(kCyan);
        lblTitle.SetBackColor(kBlack);
        lblRTR.Move(2640, 120, 600, 300);
        lblRTR.SetAlignment(Alignment::Center);
        lblRTR.SetForeColor(kGreen);
        lblRTR.SetBackColor(kBlack);
        lblRTR.SetFontBold(true);

        cmdSave.Move(3360, 120, 1095, 375);
        cmdPlay.Move(4560, 120, 480, 480);
        cmdPlay.SetGraphical(true);
        cmdPlay.SetPicture(kPicPlay);
        cmdPlay.SetBackColor(Rgb(40, 40, 40));
        imgLamp.Move(5160, 120, 240, 240);
        imgLamp.SetPicture(kPicLampGreen);
        imgLamp.SetStretch(true);
        imgPill.Move(5520, 120, 720, 240);
        imgPill.SetPicture(kPicPillRed);
        imgPill.SetStretch(true);
        imgTitle.Move(6360, 120, 3120, 300);
        imgTitle.SetPicture(kPicTitleActive);
        imgTitle.SetStretch(true);

        picMeter.Move(120, 600, 1800, 900);
        picMeter.SetBackColor(kBlack);
        picMeter.SetForeColor(kYellow);
        picMeter.DrawBox(60, 60, 600, 300, kGreen, true);
        picMeter.DrawBox(660, 60, 1200, 300, kRed, true);
        picMeter.DrawLine(60, 450, 1600, 450, kWhite, 2);
        picMeter.PrintAt(60, 500, "DISPLAY 1");

        fraDetails.Move(2040, 600, 3600, 2880);
        fraDetails.SetForeColor(kWhite);
        fraDetails.SetBackColor(Rgb(64, 64, 64));
        txtLabel.Move(120, 300, 1500, 315);
        txtLabel.SetText("VTR 1");
        txtLabel.SetMaxLength(8);
        txtPass.Move(1740, 300, 1500, 315);
        txtPass.SetText("secret");
        txtPass.SetPasswordChar("*");
        cmbNum.Move(120, 720, 1500, 315);
        for (int i = 1; i <= 20; ++i) cmbNum.AddItem(std::to_string(i));
        cmbNum.SetListIndex(4);
        imgIcon.Move(1740, 720, 1500, 315);
        imgIcon.AddItem("CAMERA.ICO", "CAMERA.ICO", kPicServer);
        imgIcon.AddItem("VTR.ICO", "VTR.ICO", kPicTapeDeck);
        imgIcon.SetListIndex(1);
        chkShow.Move(120, 1140, 2000, 300);
        chkShow.SetValue(1);
        chkShow.SetForeColor(kWhite);
        chkShow.SetBackColor(Rgb(64, 64, 64));
        optA.Move(120, 1500, 1200, 300);
        optB.Move(1440, 1500, 1200, 300);
        optB.SetValue(true);
        for (auto* o : {&optA, &optB}) {
            o->SetForeColor(kWhite);
            o->SetBackColor(Rgb(64, 64, 64));
        }
        lstUsers.Move(120, 1860, 1500, 900);
        for (const char* u : {"Operator", "Master Operator", "Administrator"}) lstUsers.AddItem(u);
        lstUsers.SetListIndex(1);
        udPAGE.Move(1740, 1860, 255, 600);
        udPAGE.SetValue(3);
        sldAudio.Move(2100, 1860, 1300, 450);
        sldAudio.SetValue(7);

        shpBox.Move(5760, 600, 900, 600);
        shpBox.SetFilled(true);
        shpBox.SetFillColor(kBlue);
        shpBox.SetBorderColor(kWhite);
        shpCircle.Move(6780, 600, 600, 600);
        shpCircle.SetShape(ShapeKind::Circle);
        shpCircle.SetFilled(true);
        shpCircle.SetFillColor(kYellow);
        linDivider.SetPoints(5760, 1320, 9360, 1320);
        linDivider.SetBorderColor(kWhite);
        linDivider.SetBorderWidth(2);
        progBAR.Move(5760, 1440, 3600, 255);
        progBAR.SetValue(60);
        vsScroll.Move(9120, 1800, 255, 1680);
        vsScroll.SetRange(0, 100);
        vsScroll.SetValue(30);

        gridEvent.Move(120, 3600, 4800, 1800);
        gridEvent.SetCols(4);
        gridEvent.SetRows(8);
        const char* heads[] = {"", "ID", "DESCRIPTION", "DURATION"};
        for (int c = 0; c < 4; ++c) gridEvent.SetTextMatrix(0, c, heads[c]);
        for (int r = 1; r < 8; ++r) {
            gridEvent.SetTextMatrix(r, 0, std::to_string(r));
            gridEvent.SetTextMatrix(r, 1, "CLIP" + std::to_string(100 + r));
            gridEvent.SetTextMatrix(r, 2, "Evening news part " + std::to_string(r));
            gridEvent.SetTextMatrix(r, 3, "00:00:3" + std::to_string(r) + ";00");
        }
        gridEvent.SetColWidth(0, 300);
        gridEvent.SetColWidth(2, 2200);
        gridEvent.SetSelectionMode(1);
        gridEvent.SetRow(2);
        gridEvent.SetCol(1);
        gridEvent.SetRow(3);
        gridEvent.SetCol(2);
        gridEvent.SetCellBackColor(Rgb(255, 200, 200));
        gridEvent.SetRow(2);

        treeView.Move(5040, 3600, 2100, 1800);
        treeView.AddRoot("P01", "Domain 1");
        treeView.AddChild("P01", "P01C01", "All");
        treeView.AddChild("P01", "P01C04I0", "By Agency");
        treeView.AddChild("P01C04I0", "P01C04I1", "NEWS");
        treeView.SetExpanded(treeView.IdOf("P01"), true);
        treeView.SetExpanded(treeView.IdOf("P01C04I0"), true);

        SSTab1.Move(5760, 1800, 3240, 1680);
        SSTab1.SetTabCaption(0, "Sources (Inputs)");
        SSTab1.SetTabCaption(1, "Destination (Outputs)");
        lblOnTab.SetContainer(SSTab1, 0);
        lblOnTab.Move(120, 600, 2400, 300);
        lblOnTab2.SetContainer(SSTab1, 1);
        lblOnTab2.Move(120, 600, 2400, 300);

        dpVIEW.Move(7260, 3600, 1800, 315);
        dpVIEW.SetValue(platform::Date::FromCivil(2026, 3, 14));
        dateED.Move(7260, 4020, 2220, 1380);
        dateED.SetValue(platform::Date::FromCivil(2026, 3, 14));

        statBar.SetPanelCount(3);
        statBar.SetPanelText(1, "Total Entries: 7");
        statBar.SetPanelText(2, "Sorted by ID");
        statBar.SetPanelSpring(3, true);
        statBar.SetPanelText(3, "Filter: none");
    }

    Menu menuFile{*this, "menuFile", "&File"};
    Menu menuOpen{menuFile, "menuOpen", "Open EventBase"};
    Menu menuSep{menuFile, "menuSep", "-"};
    Menu menuChecked{menuFile, "menuChecked", "Sort Ascending"};
    Label lblTitle{*this, "lblTitle", "Router # (1-8)"};
    Label lblRTR{*this, "lblRTR", "1"};
    CommandButton cmdSave{*this, "cmdSAVE", "Save"};
    CommandButton cmdPlay{*this, "btPlay"};
    Image imgLamp{*this, "imgLamp"};
    Image imgPill{*this, "imgPill"};
    Image imgTitle{*this, "imgFORM"};
    PictureBox picMeter{*this, "picMeter"};
    Frame fraDetails{*this, "fraDetails", "Details"};
    TextBox txtLabel{fraDetails, "txtSRCLBL"};
    TextBox txtPass{fraDetails, "txtPass"};
    ComboBox cmbNum{fraDetails, "cmbSRC", ComboStyle::DropdownList};
    ImageCombo imgIcon{fraDetails, "imgSRC"};
    CheckBox chkShow{fraDetails, "chkSRC", "Show This Source "};
    OptionButton optA{fraDetails, "optA", "Operator"};
    OptionButton optB{fraDetails, "optB", "Master"};
    ListBox lstUsers{fraDetails, "lstUsers"};
    UpDown udPAGE{fraDetails, "udPAGE", 1, 8};
    Slider sldAudio{fraDetails, "sldAudio", 0, 10};
    Shape shpBox{*this, "shpBox"};
    Shape shpCircle{*this, "shpCircle"};
    Line linDivider{*this, "linDivider"};
    ProgressBar progBAR{*this, "progBAR"};
    ScrollBar vsScroll{*this, "VScroll"};
    Grid gridEvent{*this, "gridEvent"};
    TreeView treeView{*this, "treeView"};
    TabStrip SSTab1{*this, "SSTab1", 2};
    Label lblOnTab{*this, "lblOnTab", "On the sources page"};
    Label lblOnTab2{*this, "lblOnTab2", "On the destinations page"};
    DatePicker dpVIEW{*this, "dpVIEW"};
    MonthView dateED{*this, "dateED"};
    StatusBar statBar{*this, "statBar"};
};

// A clock the test sets.
struct SetClock : Clock {
    int64_t now = 0;
    int64_t NowMs() const override { return now; }
    LocalDateTime LocalNow() const override { return {}; }
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    Desktop desktop;
    gui::PictureCatalog pictures{&desktop};
};

// The form's menu bar (the window's only QMenuBar).
QMenuBar* window_menubar(gui::Renderer& r, Form& f) {
    QWidget* w = r.WindowOf(f);
    return w ? w->findChild<QMenuBar*>() : nullptr;
}

TEST_F(GuiTest, EveryControlKindIsDrawnAndSavedAsAScreenshot) {
    frmAllKinds f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    QWidget* window = r.WindowOf(f);
    ASSERT_NE(window, nullptr);
    for (Control* c : f.Controls()) {
        if (c->Kind() == ControlKind::Menu) continue;
        SCOPED_TRACE(c->FullName());
        QWidget* w = r.WidgetOf(*c);
        ASSERT_NE(w, nullptr);
        if (c->ShownOnForm()) {
            EXPECT_TRUE(w->isVisibleTo(window));
        }
    }
    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull());
    const std::string path = OutputFolder() + "/gui_all_controls.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
    // Flip the tab and save the other page too.
    f.SSTab1.SetTab(1);
    Settle();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(OutputFolder() + "/gui_all_controls_tab2.png")));
    EXPECT_FALSE(r.WidgetOf(f.lblOnTab)->isVisibleTo(window));
    EXPECT_TRUE(r.WidgetOf(f.lblOnTab2)->isVisibleTo(window));
}

TEST_F(GuiTest, PropertyChangesReachTheWidgetsAndClicksReachTheModel) {
    frmAllKinds f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    auto* save = qobject_cast<QPushButton*>(r.WidgetOf(f.cmdSave));
    ASSERT_NE(save, nullptr);
    f.cmdSave.SetCaption("Apply And Save");
    EXPECT_EQ(save->text(), "Apply And Save");
    f.cmdSave.Move(3360, 120, 1500, 375);
    EXPECT_EQ(save->width(), 100);
    f.cmdSave.SetEnabled(false);
    EXPECT_FALSE(save->isEnabled());
    f.cmdSave.SetEnabled(true);

    int clicks = 0;
    std::vector<int> downs;
    f.cmdSave.OnClick = [&] { ++clicks; };
    f.cmdSave.OnMouseDown = [&](int button, int, int, int) { downs.push_back(button); };
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, std::vector<int>{kLeftButton});

    // A click on a label (a painted widget) raises the label's Click.
    int label_clicks = 0;
    f.lblRTR.OnClick = [&] { ++label_clicks; };
    QTest::mouseClick(r.WidgetOf(f.lblRTR), Qt::LeftButton);
    EXPECT_EQ(label_clicks, 1);

    // The check box follows the model: the operator's click toggles the model, which the
    // widget then shows.
    auto* chk = qobject_cast<QCheckBox*>(r.WidgetOf(f.chkShow));
    ASSERT_NE(chk, nullptr);
    EXPECT_EQ(chk->checkState(), Qt::Checked);
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(f.chkShow.Value(), 0);
    EXPECT_EQ(chk->checkState(), Qt::Unchecked);
    f.chkShow.SetValue(2);
    EXPECT_EQ(chk->checkState(), Qt::PartiallyChecked);

    // Typing goes through the model's KeyPress: a swallowed character never shows.
    auto* edit = qobject_cast<QLineEdit*>(r.WidgetOf(f.txtLabel));
    ASSERT_NE(edit, nullptr);
    f.txtLabel.OnKeyPress = [](int& k) {
        if (k == ',') k = 0;
    };
    f.txtLabel.SetText("");
    f.txtLabel.SetFocus();
    Settle();
    QTest::keyClicks(edit, "A,B");
    EXPECT_EQ(f.txtLabel.Text(), "AB");
    EXPECT_EQ(edit->text(), "AB");
    f.txtLabel.SetText("VTR 2");
    EXPECT_EQ(edit->text(), "VTR 2");

    // A combo box choice reaches the model's Click.
    auto* combo = qobject_cast<QComboBox*>(r.WidgetOf(f.cmbNum));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 4);
    int combo_clicks = 0;
    f.cmbNum.OnClick = [&] { ++combo_clicks; };
    Q_EMIT combo->activated(7);
    EXPECT_EQ(f.cmbNum.ListIndex(), 7);
    EXPECT_EQ(combo_clicks, 1);

    // Menus are built from the model and chosen items raise Click.
    int opened = 0;
    f.menuOpen.OnClick = [&] { ++opened; };
    QMenuBar* bar = window_menubar(r, f);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu* file = bar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    file->actions().front()->trigger();
    EXPECT_EQ(opened, 1);

    // Closing the window asks the model (QueryUnload may keep it open).
    f.OnQueryUnload = [](int& cancel, UnloadMode) { cancel = 1; };
    r.WindowOf(f)->close();
    Settle();
    EXPECT_TRUE(f.Loaded());
    f.OnQueryUnload = nullptr;
    r.WindowOf(f)->close();
    Settle();
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(r.WindowOf(f), nullptr);
}

// A mouse click on a check box, an option button and a grid row, through Qt's own event path:
// the box turns (and the grid's pressed cell becomes current) before the handlers the window
// wired read it. A check box or option button: MouseDown with the old value, MouseUp and Click
// with the new one, in that order; a grid: MouseDown finds the pressed row current.
TEST_F(GuiTest, AMouseClickTurnsTheBoxBeforeItsMouseUpAndSelectsTheGridRowBeforeItsMouseDown) {
    frmAllKinds f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    std::vector<std::string> seen;
    auto watch = [&seen](Control& c, std::function<std::string()> value) {
        c.OnMouseDown = [&seen, value](int, int, int, int) { seen.push_back("down " + value()); };
        c.OnMouseUp = [&seen, value](int, int, int, int) { seen.push_back("up " + value()); };
        c.OnClick = [&seen, value] { seen.push_back("click " + value()); };
    };

    watch(f.chkShow, [&f] { return std::to_string(f.chkShow.Value()); });
    QWidget* chk = r.WidgetOf(f.chkShow);
    ASSERT_NE(chk, nullptr);
    ASSERT_EQ(f.chkShow.Value(), 1);
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1", "up 0", "click 0"}));
    EXPECT_EQ(qobject_cast<QCheckBox*>(chk)->checkState(), Qt::Unchecked);
    seen.clear();
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0", "up 1", "click 1"}));
    EXPECT_EQ(qobject_cast<QCheckBox*>(chk)->checkState(), Qt::Checked);

    // A press that leaves the box before the button comes up turns nothing and clicks nothing.
    seen.clear();
    QTest::mousePress(chk, Qt::LeftButton);
    QTest::mouseRelease(chk, Qt::LeftButton, {}, QPoint(chk->width() + 40, chk->height() + 40));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1", "up 1"}));
    EXPECT_EQ(f.chkShow.Value(), 1);

    // The keyboard's click turns the box and clicks, with no MouseUp.
    seen.clear();
    chk->setFocus();
    Settle();
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<std::string>{"click 0"}));
    EXPECT_EQ(f.chkShow.Value(), 0);

    watch(f.optA, [&f] { return std::string(f.optA.Value() ? "A" : "-") + (f.optB.Value() ? "B" : "-"); });
    QWidget* opt = r.WidgetOf(f.optA);
    ASSERT_NE(opt, nullptr);
    ASSERT_TRUE(f.optB.Value());
    seen.clear();
    QTest::mouseClick(opt, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"down -B", "up A-", "click A-"}));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(opt)->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(r.WidgetOf(f.optB))->isChecked());
    // Clicked again it stays selected and still clicks.
    seen.clear();
    QTest::mouseClick(opt, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"down A-", "up A-", "click A-"}));

    watch(f.gridEvent, [&f] { return std::to_string(f.gridEvent.Row()); });
    QWidget* grid = r.WidgetOf(f.gridEvent);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(f.gridEvent.Row(), 2);
    const QPoint row5(2 + gui::Px(f.gridEvent.ColWidth(0)) + 20, 2 + gui::Px(f.gridEvent.RowPos(5)) + 4);
    seen.clear();
    QTest::mouseClick(grid, Qt::LeftButton, {}, row5);
    EXPECT_EQ(f.gridEvent.Row(), 5);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 5", "up 5", "click 5"}));
}

// Rows put in, taken out or moved while the grid is scrolled down: the view goes on showing the
// rows it showed, the selected row stays highlighted on its row, and the scroll bar follows the
// rows' count and the first row shown.
TEST_F(GuiTest, GridRowsPutInTakenOutAndMovedKeepTheRowsOnShowAndTheSelection) {
    Form f(desktop, "frmRows");
    f.SetClientSize(4800, 3600);
    Grid g(f, "gridRows", 41, 2);
    g.Move(0, 0, 3600, 2400);
    g.SetSelectionMode(1);
    g.SetFocusRect(0);
    // Each data row's second cell in a colour of its own, so the picture tells which row it shows.
    auto colour = [](int n) { return Rgb(n * 5, 120, 250 - n * 5); };
    for (int r = 1; r <= 40; ++r) {
        g.SetTextMatrix(r, 0, "r" + std::to_string(r));
        g.RowCells(r)[1].back = colour(r);
    }
    g.CellsWritten();
    g.SetTopRow(10);
    g.SetRow(14);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    QWidget* grid = r.WidgetOf(g);
    ASSERT_NE(grid, nullptr);
    QScrollBar* vbar = nullptr;
    for (QScrollBar* bar : grid->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical) vbar = bar;
    ASSERT_NE(vbar, nullptr);
    const int row_px = gui::Px(g.DefaultRowHeight());
    const int x = 2 + gui::Px(g.ColWidth(0)) + 10;
    // The colour of the second cell of the k-th row on show (0: the first below the headings).
    auto shown = [&](int k) {
        Settle();
        const QImage picture = grid->grab().toImage();
        return picture.pixelColor(x, 2 + row_px * (1 + k) + row_px / 2);
    };
    const QColor selected = gui::ToQColor(g.BackColorSel());
    auto expect_rows = [&](const std::vector<int>& rows) {
        for (size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE("row on show " + std::to_string(k));
            EXPECT_EQ(shown(static_cast<int>(k)), rows[k] == 0 ? selected : gui::ToQColor(colour(rows[k])));
        }
    };
    // Rows 10.. on show, row 14 (the fifth) selected.
    expect_rows({10, 11, 12, 13, 0, 15});
    EXPECT_EQ(vbar->value(), 10);
    const int range = vbar->maximum();

    g.InsertRow(3)[1].back = Rgb(1, 2, 3);   // above the rows on show
    g.CellsWritten();
    expect_rows({10, 11, 12, 13, 0, 15});
    EXPECT_EQ(g.TopRow(), 11);
    EXPECT_EQ(vbar->value(), 11);
    EXPECT_EQ(vbar->maximum(), range + 1);

    ASSERT_TRUE(g.DeleteRow(13));   // the data row r12, on show above the selection
    expect_rows({10, 11, 13, 0, 15, 16});
    EXPECT_EQ(g.TextMatrix(g.Row(), 0), "r14");

    ASSERT_TRUE(g.MoveRow(g.Row(), 3));   // the selected row moves far up, out of sight
    expect_rows({10, 11, 13, 15, 16});
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.TextMatrix(g.Row(), 0), "r14");
    g.SetTopRow(2);
    expect_rows({2, 0});
    EXPECT_EQ(shown(2), gui::ToQColor(Rgb(1, 2, 3)));
    EXPECT_EQ(shown(3), gui::ToQColor(colour(3)));
    EXPECT_EQ(vbar->value(), 2);
}

// A dialog whose code orders its keyboard: made in one order, tabbed through in another, with a
// key box kept out of the Tab order.
class frmTabbed : public Form {
public:
    explicit frmTabbed(Desktop& d) : Form(d, "frmTabbed") {
        SetClientSize(6000, 3000);
        txtName.Move(120, 120, 1800, 300);
        fraBox.Move(120, 600, 2400, 900);
        txtInFrame.SetContainer(fraBox);
        txtInFrame.Move(120, 300, 1800, 300);
        cmdOK.Move(120, 1800, 1200, 375);
        txtKeys.Move(-3000, 0, 300, 285);
        txtKeys.SetTabStop(false);
        chkLock.Move(3000, 120, 1800, 300);
        int tab = 0;
        for (Control* c : std::initializer_list<Control*>{&txtName, &chkLock, &txtInFrame, &cmdOK, &txtKeys, &fraBox})
            c->SetTabIndex(tab++);
    }
    TextBox txtName{*this, "txtName"};
    Frame fraBox{*this, "fraBox", "Box"};
    TextBox txtInFrame{*this, "txtInFrame"};
    CommandButton cmdOK{*this, "cmdOK", "OK"};
    TextBox txtKeys{*this, "txtKeys"};
    CheckBox chkLock{*this, "chkLock", "Lock"};
};

TEST_F(GuiTest, TabAndShiftTabFollowTheTabIndexAndPassByWhatIsNoTabStop) {
    frmTabbed f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    r.WidgetOf(f.txtName)->setFocus(Qt::MouseFocusReason);
    Settle();
    ASSERT_TRUE(f.txtName.HasFocus());
    auto strike = [&](Qt::Key key) -> std::string {
        QWidget* at = QApplication::focusWidget();
        if (!at) return "(none)";
        QTest::keyClick(at, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        Settle();
        for (Control* c : std::initializer_list<Control*>{&f.txtName, &f.txtInFrame, &f.cmdOK, &f.txtKeys, &f.chkLock})
            if (c->HasFocus()) return c->Name();
        return "(no control)";
    };
    auto walk = [&](Qt::Key key, int times) {
        std::vector<std::string> seen;
        for (int i = 0; i < times; ++i) seen.push_back(strike(key));
        return seen;
    };
    EXPECT_EQ(walk(Qt::Key_Tab, 4), (std::vector<std::string>{"chkLock", "txtInFrame", "cmdOK", "txtName"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 4), (std::vector<std::string>{"cmdOK", "txtInFrame", "chkLock", "txtName"}));

    // The key box still takes the keyboard from a click and from the program.
    QTest::mouseClick(r.WidgetOf(f.txtKeys), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(f.txtKeys.HasFocus());
    f.txtName.SetFocus();
    Settle();
    ASSERT_TRUE(f.txtName.HasFocus());

    // The order and the tab stops the code changes later are followed too.
    f.txtKeys.SetTabStop(true);
    f.cmdOK.SetTabIndex(0);
    f.txtName.SetTabIndex(1);
    EXPECT_EQ(walk(Qt::Key_Tab, 5), (std::vector<std::string>{"chkLock", "txtInFrame", "txtKeys", "cmdOK", "txtName"}));
    f.txtInFrame.SetTabStop(false);
    EXPECT_EQ(walk(Qt::Key_Backtab, 4), (std::vector<std::string>{"cmdOK", "txtKeys", "chkLock", "txtName"}));
}

TEST_F(GuiTest, ArrayElementsLoadedLaterGetWidgetsAndLoseThemWhenUnloaded) {
    Form f(desktop, "frmPills");
    ControlArray<Label> lblPill(f, "lblPill", 1, 1);
    lblPill(1).Move(120, 120, 900, 300);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Label& two = lblPill.Load(2);
    two.Move(1200, 120, 900, 300);
    two.SetVisible(true);
    QWidget* w = r.WidgetOf(two);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), 80);
    lblPill.Unload(2);
    Settle();
    EXPECT_EQ(r.WidgetOf(*lblPill.Get(1)) != nullptr, true);
}

TEST_F(GuiTest, QtsLoopDrivesTheProgramsTimersAndDescriptors) {
    SetClock clock;   // the loop does not run by itself on it
    EventLoop loop(clock);
    gui::LoopDriver driver(loop);
    EXPECT_EQ(driver.timer().timerType(), Qt::PreciseTimer);
    EXPECT_EQ(driver.ArmedDelayMs(), -1);

    int ticks = 0;
    Timer tick(loop, 50, false);
    tick.OnTimer = [&] { ++ticks; };
    tick.SetEnabled(true);
    EXPECT_EQ(driver.ArmedDelayMs(), 50);     // armed for the deadline
    clock.now = 30;
    driver.Fire();                            // early: nothing due, re-armed for the rest
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(driver.ArmedDelayMs(), 20);
    clock.now = 50;
    driver.Fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(driver.ArmedDelayMs(), 50);     // the next tick
    tick.SetEnabled(false);
    EXPECT_EQ(driver.ArmedDelayMs(), -1);

    // A posted call runs from Qt's loop without any time passing.
    bool posted = false;
    loop.Post([&] { posted = true; });
    for (int i = 0; i < 50 && !posted; ++i) QApplication::processEvents();
    EXPECT_TRUE(posted);

    // A watched descriptor that becomes readable is dispatched by Qt's loop.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int reads = 0;
    loop.WatchFd(fds[0], FdEvents::Read, [&](unsigned) {
        char buf[8];
        if (::read(fds[0], buf, sizeof buf) > 0) ++reads;
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    for (int i = 0; i < 50 && reads == 0; ++i) QApplication::processEvents();
    EXPECT_EQ(reads, 1);
    loop.UnwatchFd(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Qt polls one descriptor for the loop however many the loop watches (a station watches a
// hundred sockets): the loop's readiness descriptor, readable when any of them is ready. Only a
// descriptor the kernel cannot watch that way (a plain file) gets a notifier of its own.
TEST_F(GuiTest, QtPollsOneDescriptorForAllTheLoopWatches) {
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<std::array<int, 2>> pipes(40);
    for (auto& p : pipes) ASSERT_EQ(::pipe(p.data()), 0);
    std::vector<int> got;
    for (size_t i = 0; i < pipes.size(); ++i) {
        const int fd = pipes[i][0];
        loop.WatchFd(fd, FdEvents::Read, [&got, fd, i](unsigned) {
            char c;
            if (::read(fd, &c, 1) == 1) got.push_back(static_cast<int>(i));
        });
    }
    gui::LoopDriver driver(loop);   // attached after the watches: they are replayed
    EXPECT_EQ(driver.NotifierCount(), 1);
    loop.WatchFd(pipes[0][1], FdEvents::Write, [](unsigned) {});
    EXPECT_EQ(driver.NotifierCount(), 1);
    loop.UnwatchFd(pipes[0][1]);

    // Two of them ready: both dispatched through Qt's loop.
    ASSERT_EQ(::write(pipes[7][1], "x", 1), 1);
    ASSERT_EQ(::write(pipes[31][1], "y", 1), 1);
    for (int i = 0; i < 50 && got.size() < 2; ++i) QApplication::processEvents();
    EXPECT_EQ(got, (std::vector<int>{7, 31}));

    // A plain file is always ready and shows on no readiness descriptor: Qt watches it itself.
    const std::string path = OutputFolder() + "/loop_driver_plain_file";
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    int file_reads = 0;
    loop.WatchFd(file, FdEvents::Read, [&](unsigned) {
        ++file_reads;
        loop.UnwatchFd(file);
    });
    EXPECT_EQ(driver.NotifierCount(), 2);
    for (int i = 0; i < 50 && file_reads == 0; ++i) QApplication::processEvents();
    EXPECT_EQ(file_reads, 1);
    EXPECT_EQ(driver.NotifierCount(), 1);
    ::close(file);
    ::unlink(path.c_str());
    for (auto& p : pipes) {
        loop.UnwatchFd(p[0]);
        ::close(p[0]);
        ::close(p[1]);
    }
}

// A 10 ms tick that looks whether anything changed rests (for up to a second) while nothing runs,
// as the scheduler, the send pump and the controller's poll do, and is woken by whatever runs.
TEST_F(GuiTest, BehindTheWindowsARestingTimerRestsUntilAnEventReachesThem) {
    SetClock clock;
    EventLoop loop(clock);
    gui::LoopDriver driver(loop);
    QLineEdit box;
    box.show();
    Settle();

    int ticks = 0;
    Timer tick(loop, 10, false);
    tick.OnTimer = [&] {
        ++ticks;
        if (!loop.ActivityWatched()) return;
        tick.SetInterval(1000);
        loop.WatchActivity(tick, [&] { tick.SetInterval(10); });
    };
    tick.SetEnabled(true);
    // Qt's loop with nothing to do: it wakes only when its timer runs out, for the next deadline.
    int wakes = 0;
    while (driver.ArmedDelayMs() >= 0 && clock.now + driver.ArmedDelayMs() <= 5000) {
        clock.now += driver.ArmedDelayMs();
        driver.Fire();
        ++wakes;
    }
    EXPECT_TRUE(loop.ActivityWatched());
    EXPECT_EQ(ticks, 5);   // 10 ms, then every second: not 500 ticks
    EXPECT_EQ(wakes, 5);
    EXPECT_EQ(clock.now, 4010);
    EXPECT_EQ(driver.ArmedDelayMs(), 1000);

    // A key reaching a window through Qt's event path wakes the tick: it comes 10 ms later, then
    // rests again.
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(box.text(), "a");
    EXPECT_EQ(driver.ArmedDelayMs(), 10);
    clock.now += 10;
    driver.Fire();
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(driver.ArmedDelayMs(), 1000);

    // Drawing reads the model and changes nothing: a repaint leaves the tick resting.
    box.repaint();
    EXPECT_EQ(driver.ArmedDelayMs(), 1000);
}

// A box (a question, a file dialog) that a handler of the program's loop opens runs Qt's loop
// inside that handler: every timer of the program keeps its time while it is up, whoever opened
// it: a timer's tick (the views' menus and pills run their commands at a tick), a posted call or
// a descriptor's handler. A timer armed just before the box opens comes at its time too.
TEST_F(GuiTest, EveryTimerKeepsItsTimeWhileABoxOpenedByAHandlerIsUp) {
    enum class Opener { Tick, PostedCall, Descriptor };
    const struct {
        const char* what;
        Opener opener;
    } cases[] = {
        {"a timer's tick", Opener::Tick},
        {"a posted call", Opener::PostedCall},
        {"a descriptor's handler", Opener::Descriptor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetClock clock;
        EventLoop loop(clock);
        gui::LoopDriver driver(loop);
        gui::GuiServices services(".", ".", "QVX");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);

        int64_t armed_at = -1, due_at = -1;
        MsgAnswer answer = MsgAnswer::None;
        Timer due(loop, 5, false);
        due.OnTimer = [&] {
            due.SetEnabled(false);
            due_at = clock.now;
        };
        auto open_box = [&] {
            armed_at = clock.now;
            due.SetEnabled(true);
            answer = services.MsgBox("Save these virtual subclips?", MsgButtons::YesNo, MsgIcon::Question, "");
        };
        Timer opener(loop, 100, c.opener == Opener::Tick);
        opener.OnTimer = [&] {
            opener.SetEnabled(false);
            open_box();
        };
        loop.WatchFd(fds[0], FdEvents::Read, [&](unsigned) {
            char b;
            if (::read(fds[0], &b, 1) == 1) open_box();
        });
        std::vector<int64_t> beats;
        Timer beat(loop, 10, true);
        beat.OnTimer = [&] {
            beats.push_back(clock.now);
            if (clock.now != 100) return;
            if (c.opener == Opener::PostedCall) loop.Post(open_box);
            if (c.opener == Opener::Descriptor) ASSERT_EQ(::write(fds[1], "x", 1), 1);
        };

        qvx_test::QtLoopRun run(driver, loop, [&](int64_t to) { clock.now = to; });
        run.Until(300, 400);
        EXPECT_FALSE(run.stalled) << "Qt's loop waited for ever behind the box";
        EXPECT_EQ(answer, MsgAnswer::Yes);
        ASSERT_GE(armed_at, 100);
        EXPECT_EQ(due_at, armed_at + 5);
        std::vector<int64_t> every_10ms;
        for (int64_t t = 10; t <= 400; t += 10) every_10ms.push_back(t);
        EXPECT_EQ(beats, every_10ms);
        loop.UnwatchFd(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

// A text box's caret blinks while the operator works; left alone, it shows steady and costs no
// wake-up a blink; a key makes it blink again.
TEST_F(GuiTest, TheCaretRestsWhileTheKeysAreLeftAlone) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    ASSERT_GT(flash, 0);
    QLineEdit box;
    box.show();
    box.activateWindow();
    box.setFocus();
    Settle();
    // The blinks: the box's line control's timer ticks.
    struct Blinks : QObject {
        int n = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Timer && o && QByteArray(o->metaObject()->className()) == "QWidgetLineControl") ++n;
            return false;
        }
    } blinks;
    QApplication::instance()->installEventFilter(&blinks);
    // Lets Qt run for ms, or until the box blinked when `until_blink` (a loaded machine may be late).
    auto run = [&blinks](int ms, bool until_blink) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !(until_blink && blinks.n > 0)) QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    {
        gui::CaretRest rest;
        EXPECT_TRUE(rest.timer().isActive());
        EXPECT_EQ(rest.timer().interval(), gui::CaretRest::kRestAfterMs);
        run(10 * flash, true);
        EXPECT_GT(blinks.n, 0);   // blinking

        rest.Rest();   // the timer ran out
        EXPECT_TRUE(rest.Resting());
        EXPECT_EQ(hints->cursorFlashTime(), 0);
        blinks.n = 0;
        run(flash + 200, false);
        EXPECT_EQ(blinks.n, 0);   // steady

        QTest::keyClick(&box, Qt::Key_A);
        EXPECT_FALSE(rest.Resting());
        EXPECT_EQ(hints->cursorFlashTime(), flash);
        EXPECT_TRUE(rest.timer().isActive());
        blinks.n = 0;
        run(10 * flash, true);
        EXPECT_GT(blinks.n, 0);   // blinking again

        rest.Rest();
    }
    EXPECT_EQ(hints->cursorFlashTime(), flash);   // given back when the session ends
    QApplication::instance()->removeEventFilter(&blinks);
}

TEST_F(GuiTest, AModalDialogBlocksUntilItIsClosedAndTimersKeepRunning) {
    Form main(desktop, "frmMain");
    Form dialog(desktop, "frmDialog");
    CommandButton cmdOK(dialog, "cmdOK", "OK");
    cmdOK.Move(120, 120, 1215, 375);
    cmdOK.OnClick = [&] { dialog.Unload(); };
    gui::Renderer r(desktop, pictures);
    main.Show();
    // While the dialog is up, Qt's nested loop runs; the operator presses OK from inside it.
    bool seen_modal = false;
    QTimer::singleShot(0, [&] {
        seen_modal = desktop.ModalForm() == &dialog && r.WindowOf(dialog) &&
                     r.WindowOf(dialog)->isModal();
        auto* ok = qobject_cast<QPushButton*>(r.WidgetOf(cmdOK));
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.Show(true);   // returns once OK closed it
    EXPECT_TRUE(seen_modal);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_EQ(desktop.ModalForm(), nullptr);
    EXPECT_EQ(desktop.ActiveForm(), &main);
}

TEST_F(GuiTest, TwoWindowsShownInOneHandlerSettleWithTheLastOneActive) {
    // The operator logs on: one handler puts up the splash and the logon window. Qt reports the
    // activations the renderer asked for one after the other; the model must not take each
    // report as a new request and hand it back to Qt (the two windows would trade activation
    // for ever and the program would spin).
    Form splash(desktop, "frmSplash");
    Form login(desktop, "frmLogin");
    Form starter(desktop, "frmStarter");
    CommandButton cmdGo(starter, "cmdGo", "Go");
    cmdGo.Move(120, 120, 1215, 375);
    int splash_activations = 0, login_activations = 0;
    // Should they trade activation, the guard hides them so that the test fails, not spins.
    auto guard = [&] {
        if (splash_activations + login_activations < 100) return;
        splash.Hide();
        login.Hide();
    };
    splash.OnActivate = [&] {
        ++splash_activations;
        guard();
    };
    login.OnActivate = [&] {
        ++login_activations;
        guard();
    };
    cmdGo.OnClick = [&] {
        splash.Show();
        login.Show();
    };
    gui::Renderer r(desktop, pictures);
    starter.Show();
    Settle();
    auto* go = qobject_cast<QPushButton*>(r.WidgetOf(cmdGo));
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton);
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    const int splash_settled = splash_activations, login_settled = login_activations;
    // Idle: more turns of the loop change nothing.
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    EXPECT_EQ(splash_activations, splash_settled);
    EXPECT_EQ(login_activations, login_settled);
    // Each window was activated once, by its own Show; Qt's late report of the splash's
    // activation did not take it back from the logon window.
    EXPECT_EQ(splash_activations, 1);
    EXPECT_EQ(login_activations, 1);
    EXPECT_EQ(desktop.ActiveForm(), &login);
    EXPECT_EQ(QApplication::activeWindow(), r.WindowOf(login));

    // The operator's own choice still reaches the model.
    r.WindowOf(splash)->activateWindow();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(desktop.ActiveForm(), &splash);
    EXPECT_EQ(splash_activations, 2);
}

// The main window with its MDI area, for the children below.
class GuiMdiTest : public GuiTest {
protected:
    GuiMdiTest() {
        main.SetMdiParent(true);
        main.SetCaption("Station");
        main.Move(0, 0, 15000, 11250);
    }
    Form main{desktop, "frmMain"};
};

TEST_F(GuiMdiTest, AnMdiChildKeepsTheSizeTheWindowGivesIt) {
    // A view that paints its own title bar (no border, or neither caption nor control box) gets
    // no title bar from the area: its sub-window is the window the model sizes, border and all.
    struct Row {
        BorderStyle border;
        int width, height;
        bool own_title;
        int border_px;   // of a view with its own title: the border round its client
    };
    const Row rows[] = {{BorderStyle::Sizable, 6000, 4500, false, 0},
                        {BorderStyle::SizableToolWindow, 4800, 3000, false, 0},
                        {BorderStyle::FixedSingle, 5250, 3750, false, 0},
                        {BorderStyle::None, 7785, 4305, true, 0},
                        {BorderStyle::Sizable, 13200, 7200, true, 4}};
    gui::Renderer r(desktop, pictures);
    main.Show();
    Settle();
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.border) * 10 + row.own_title);
        Form child(desktop, "frmView");
        child.SetMdiChild(true);
        child.SetBorderStyle(row.border);
        if (row.own_title) {
            child.SetControlBox(false);
        } else {
            child.SetCaption("Router View");
        }
        child.Move(300, 300, row.width, row.height);
        int resizes = 0;
        child.OnResize = [&] { ++resizes; };
        child.Show();
        Settle();
        // The model keeps the size it set (Resize once, from the first Show) ...
        EXPECT_EQ(child.Width(), row.width);
        EXPECT_EQ(child.Height(), row.height);
        EXPECT_EQ(resizes, 1);
        // ... and the window's client area is that size on screen.
        QWidget* client = r.ClientOf(child);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->size(), QSize(child.ScaleWidth() / 15, child.ScaleHeight() / 15));
        auto* sub = qobject_cast<QMdiSubWindow*>(r.WindowOf(child));
        ASSERT_NE(sub, nullptr);
        if (row.own_title) {
            EXPECT_EQ(sub->size(), QSize(child.Width() / 15, child.Height() / 15));
            EXPECT_EQ(client->mapTo(sub, QPoint(0, 0)), QPoint(row.border_px, row.border_px));
        } else {
            // The area's title bar above the client.
            EXPECT_GE(client->mapTo(sub, QPoint(0, 0)).y(), 16);
        }

        // A size set later from code is followed as well, and not echoed back.
        child.Move(child.Left(), child.Top(), row.width + 1500, row.height + 750);
        Settle();
        EXPECT_EQ(child.Width(), row.width + 1500);
        EXPECT_EQ(child.Height(), row.height + 750);
        EXPECT_EQ(resizes, 2);
        EXPECT_EQ(client->size(), QSize(child.ScaleWidth() / 15, child.ScaleHeight() / 15));
        child.Unload();
        Settle();
    }
}

// The operator drags a border of a sizable view that paints its own title bar: the area gives
// it no frame, so its own border resizes it, and the model follows as it follows a frame.
TEST_F(GuiMdiTest, AViewWithItsOwnTitleIsResizedByItsBorder) {
    gui::Renderer r(desktop, pictures);
    main.Show();
    Form child(desktop, "frmSpotBase");
    child.SetMdiChild(true);
    child.SetBorderStyle(BorderStyle::Sizable);
    child.SetControlBox(false);
    child.SetStartPosition(StartPosition::Manual);
    child.Move(1500, 1500, 9000, 6000);
    child.Show();
    Settle();
    auto* sub = qobject_cast<QMdiSubWindow*>(r.WindowOf(child));
    ASSERT_NE(sub, nullptr);
    QWidget* body = sub->widget();
    ASSERT_NE(body, nullptr);
    const QRect before = sub->geometry();
    const auto drag = [&](QPoint from, QPoint by) {
        const QPoint global = body->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(body, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(body, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(global + by), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(body, &release);
        Settle();
    };
    // The bottom right corner, 60 wider and 40 taller.
    drag(QPoint(body->width() - 2, body->height() - 2), QPoint(60, 40));
    EXPECT_EQ(sub->geometry(), before.adjusted(0, 0, 60, 40));
    EXPECT_EQ(child.Width(), 9000 + 60 * 15);
    EXPECT_EQ(child.Height(), 6000 + 40 * 15);
    EXPECT_EQ(child.Left(), 1500);
    // The left edge, 30 to the left: wider again, and moved.
    drag(QPoint(1, body->height() / 2), QPoint(-30, 0));
    EXPECT_EQ(sub->geometry(), before.adjusted(-30, 0, 60, 40));
    EXPECT_EQ(child.Left(), 1500 - 30 * 15);
    EXPECT_EQ(child.Width(), 9000 + 90 * 15);
    // A press inside the client is the client's: nothing resizes.
    drag(QPoint(body->width() / 2, body->height() / 2), QPoint(50, 50));
    EXPECT_EQ(sub->geometry(), before.adjusted(-30, 0, 60, 40));
    child.Unload();
    Settle();
}

TEST_F(GuiMdiTest, AnMdiChildLoadedButNotShownStaysHidden) {
    // The child is loaded before the main window shows (read at start-up), or while it is up.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "loaded before the main window shows" : "loaded while it is up");
        Form child(desktop, "frmSpotBase");
        child.SetMdiChild(true);
        child.SetBorderStyle(BorderStyle::Sizable);
        child.Move(0, 0, 6000, 4500);
        gui::Renderer r(desktop, pictures);
        if (before) child.Load();
        main.Show();
        if (!before) child.Load();
        Settle();
        QWidget* window = r.WindowOf(child);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(child.Visible());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(desktop.ActiveForm(), &main);
        // Shown when the station shows it, hidden again when it hides it.
        child.Show();
        Settle();
        EXPECT_TRUE(window->isVisible());
        child.Hide();
        Settle();
        EXPECT_FALSE(window->isVisible());
        main.Hide();
        main.Show();
        Settle();
        EXPECT_FALSE(window->isVisible());
        child.Unload();
        main.Unload();
        Settle();
    }
}

TEST_F(GuiMdiTest, AWindowThatClosesWhenLeftStaysForTheLateReportOfTheWindowBefore) {
    // A view's key opens an editor that closes when another station window becomes active. The
    // window system's report of the main window's activation, made before the editor asked for
    // its own, comes after it: that is no operator's choice, and the editor stays. The
    // operator's click on the main window afterwards closes it.
    Form view(desktop, "frmSpotBase");
    view.SetMdiChild(true);
    view.SetBorderStyle(BorderStyle::Sizable);
    view.Move(0, 0, 6000, 4500);
    Form editor(desktop, "frmSpotInfo");
    editor.SetBorderStyle(BorderStyle::None);
    editor.SetShowInTaskbar(false);
    editor.Move(1200, 1200, 4000, 3000);
    int closes = 0;
    editor.OnDeactivate = [&] {
        ++closes;
        editor.Unload();
    };
    // The view holds a control that takes the focus the main window's activation brings.
    TextBox txtSearch(view, "txtSearch");
    txtSearch.Move(120, 120, 3000, 315);
    // The station is up before its screen: the main window's activation is Qt's own, never asked.
    main.Show();
    view.Show();
    gui::Renderer r(desktop, pictures);
    editor.Show();   // before Qt has told of the main window's activation
    Settle();
    EXPECT_TRUE(editor.Loaded());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(desktop.ActiveForm(), &editor);
    EXPECT_EQ(QApplication::activeWindow(), r.WindowOf(editor));

    r.WindowOf(main)->activateWindow();
    Settle();
    EXPECT_FALSE(editor.Loaded());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(desktop.ActiveForm(), &view);
    main.Unload();
    Settle();
}

// A message box with a short text under a long title (the EventBase's scheduling conflicts) is
// as wide as its title, so that the window manager does not cut it.
TEST_F(GuiTest, AMessageBoxIsAsWideAsItsTitle) {
    gui::GuiServices services(".", ".", "QVX");
    int width = 0, title = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        title = gui::MessageBoxTitleWidth(box->windowTitle());
        box->grab().save(QString::fromStdString(OutputFolder() + "/message_box_long_title.png"));
        box->accept();
        box->done(QMessageBox::Ok);
    });
    services.MsgBox("Scheduling conflict with:\rDescription:News\rFrom:01/07/2026", platform::MsgButtons::OK,
                    platform::MsgIcon::Exclamation, "Server Scheduling Conflict");
    EXPECT_GT(title, 0);
    EXPECT_GE(width, title);
}

// Message boxes open where the operator looks: centred on the window that raised them (the form
// the operator works in), else on the main window, whatever their size; one box after another
// opens at one place, so that the Yes of one never stands where the No of the next does.
TEST_F(GuiTest, MessageBoxesOpenCentredOnTheirWindow) {
    Form main(desktop, "frmMain");
    main.Move(1500, 1500, 9000, 6000);
    Form editor(desktop, "frmEditor");   // off the main window's centre, the boxes inside the screen
    editor.Move(3000, 2250, 4500, 3000);
    gui::Renderer r(desktop, pictures);
    r.SetMainForm(&main);
    gui::GuiServices services(".", ".", "QVX");
    services.SetRenderer(&r);
    main.Show();
    Settle();

    // Each box is answered with its default button as soon as it is on screen; where it stood
    // then is noted.
    std::vector<QRect> boxes;
    auto ask = [&](const std::string& text, MsgButtons buttons) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->frameGeometry());
            box->defaultButton() ? box->defaultButton()->click() : box->done(0);
        });
        services.MsgBox(text, buttons, MsgIcon::Question, "");
    };
    const std::string long_text = "The clip is on air on another channel.\rDelete it all the same, "
                                  "with its protect copy and its sub clips?";
    struct Row { const char* what; Form* raiser; std::string text; MsgButtons buttons; };
    const Row rows[] = {
        {"a question", &main, "Delete the event?", MsgButtons::YesNo},
        {"the same question again", &main, "Delete the event?", MsgButtons::YesNo},
        {"a longer message", &main, long_text, MsgButtons::OK},
        {"from another window", &editor, "Delete the event?", MsgButtons::YesNoCancel},
        {"from it again", &editor, long_text, MsgButtons::YesNo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.raiser == &editor && !editor.Loaded()) {
            editor.Show();
            Settle();
        }
        ASSERT_EQ(desktop.ActiveForm(), row.raiser);
        const size_t before = boxes.size();
        ask(row.text, row.buttons);
        ASSERT_EQ(boxes.size(), before + 1);
        const QPoint want = r.WindowOf(*row.raiser)->frameGeometry().center();
        const QPoint got = boxes.back().center();
        EXPECT_LE(std::abs(got.x() - want.x()), 1) << got.x() << " against " << want.x();
        EXPECT_LE(std::abs(got.y() - want.y()), 1) << got.y() << " against " << want.y();
    }
    EXPECT_EQ(boxes[0], boxes[1]);

    // The window gone, boxes open over the main window again.
    editor.Unload();
    Settle();
    ask("Delete the event?", MsgButtons::YesNo);
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes.back(), boxes[0]);
    main.Unload();
    Settle();
}

TEST(GuiServices, ABoxIsCentredOnItsWindowAndKeptOnItsScreen) {
    const QRect screen(0, 0, 1920, 1080);
    struct Row { const char* what; QRect owner; QSize box; QPoint want; };
    const Row rows[] = {
        {"centred", QRect(100, 100, 800, 600), QSize(300, 120), QPoint(350, 340)},
        {"odd sizes", QRect(101, 101, 801, 601), QSize(301, 121), QPoint(351, 341)},
        {"a box larger than its window", QRect(500, 400, 200, 100), QSize(400, 200), QPoint(400, 350)},
        {"a window off the left and top", QRect(-400, -300, 600, 400), QSize(400, 200), QPoint(0, 0)},
        {"a window off the right and bottom", QRect(1700, 1000, 600, 400), QSize(400, 200), QPoint(1520, 880)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(gui::MessageBoxPlace(r.owner, r.box, screen), r.want);
    }
}

TEST(GuiServices, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(gui::ToQtFilter("EventBase Files (*.ebf)|*.ebf|All Files (*.*)|*.*"),
              "EventBase Files (*.ebf);;All Files (*.*)");
    EXPECT_EQ(gui::ToQtFilter("Segment Lists|*.vsc;*.txt"), "Segment Lists (*.vsc *.txt)");
    EXPECT_EQ(gui::ToQtFilter(""), "");
}

TEST_F(GuiTest, NumberedPicturesAreDrawnAndIconFilesAreRead) {
    for (int n : {kPicPlay, kPicRecord, kPicLampRed, kPicPillGreen, kPicTitleInactive, kPicExit,
                  kPicArrowLeft, kPicStationLogo, kPicToolRouter}) {
        SCOPED_TRACE(n);
        const QPixmap pm = pictures.Pixmap(n);
        ASSERT_FALSE(pm.isNull());
        // Something was drawn: not every pixel is transparent.
        const QImage img = pm.toImage();
        bool drawn = false;
        for (int y = 0; y < img.height() && !drawn; ++y) {
            for (int x = 0; x < img.width() && !drawn; ++x) drawn = qAlpha(img.pixel(x, y)) != 0;
        }
        EXPECT_TRUE(drawn);
    }
    EXPECT_TRUE(pictures.Pixmap(9999).isNull());
    // A picture file (an icon the label editor lists) is read through the desktop's number.
    const std::string path = OutputFolder() + "/gui_icon.png";
    ASSERT_TRUE(pictures.Pixmap(kPicRouter).save(QString::fromStdString(path)));
    const int n = desktop.RegisterPictureFile(path);
    EXPECT_EQ(pictures.Pixmap(n).size(), QSize(32, 32));
    const int missing = desktop.RegisterPictureFile(OutputFolder() + "/no_such_icon.ico");
    EXPECT_TRUE(pictures.Pixmap(missing).isNull());
}

}  // namespace

namespace {

// A form whose captions are sized on purpose: the "ok" ones fit, the "cut" ones do not.
class frmCaptions : public Form {
public:
    explicit frmCaptions(Desktop& d) : Form(d, "frmCaptions") {
        SetCaption("Captions");
        SetClientSize(9000, 6000);
        lblOk.Move(120, 120, 3000, 255);
        lblCut.Move(120, 480, 600, 255);
        lblWrapOk.SetWordWrap(true);
        lblWrapOk.Move(3360, 120, 1500, 1200);
        lblWrapCut.SetWordWrap(true);
        lblWrapCut.Move(3360, 1440, 1500, 255);
        cmdOk.Move(120, 900, 1215, 375);
        cmdCut.Move(1440, 900, 600, 375);
        chkOk.Move(120, 1440, 3000, 300);
        chkCut.Move(120, 1800, 900, 300);
        fraCut.Move(120, 2280, 900, 900);
        tabCut.Move(120, 3360, 1800, 1200);
        tabCut.SetTabCaption(0, "Sources (Inputs)");
        tabCut.SetTabCaption(1, "Destinations (Outputs)");
    }
    Label lblOk{*this, "lblOk", "Privilege:"};
    Label lblCut{*this, "lblCut", "Use of this product is subject to the terms of its"};
    Label lblWrapOk{*this, "lblWrapOk", "Two short lines of words"};
    Label lblWrapCut{*this, "lblWrapCut", "This product is protected by copyright law and treaties."};
    CommandButton cmdOk{*this, "cmdOk", "Cancel"};
    CommandButton cmdCut{*this, "cmdCut", "Apply And Save"};
    CheckBox chkOk{*this, "chkOk", "Show This Source"};
    CheckBox chkCut{*this, "chkCut", "Show This Destination"};
    Frame fraCut{*this, "fraCut", "Physical Router Output #"};
    TabStrip tabCut{*this, "tabCut", 2};
};

}  // namespace

// A box's length limits what the operator types; a longer text the window sets (a stored value)
// shows whole, as the model holds it, and typing still stops at the length.
TEST_F(GuiTest, ATextLongerThanTheBoxsLengthSetByTheWindowShowsWhole) {
    frmAllKinds f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    auto* edit = qobject_cast<QLineEdit*>(r.WidgetOf(f.txtLabel));
    ASSERT_NE(edit, nullptr);
    f.txtLabel.SetMaxLength(4);
    f.txtLabel.SetText("40341");
    Settle();
    EXPECT_EQ(edit->text().toStdString(), "40341");
    f.txtLabel.SetText("");
    f.txtLabel.SetFocus();
    Settle();
    QTest::keyClicks(edit, "65535");
    Settle();
    EXPECT_EQ(f.txtLabel.Text(), "6553");
    EXPECT_EQ(edit->text().toStdString(), "6553");
}

// A paste counts the box's length in characters, as typing does: a character beyond U+FFFF (two
// UTF-16 units in Qt) is one character, and a paste that reaches the length keeps whole
// characters, never the first half of one (which the model would hold as "?").
TEST_F(GuiTest, APasteIsCutToTheBoxsLengthInWholeCharacters) {
    frmAllKinds f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    auto* edit = qobject_cast<QLineEdit*>(r.WidgetOf(f.txtLabel));
    ASSERT_NE(edit, nullptr);
    f.txtLabel.SetMaxLength(4);
    const std::string clap = "\xF0\x9F\x8E\xAC";   // U+1F3AC, one character
    struct Row { std::string before; int caret; std::string pasted; std::string want; };
    const Row rows[] = {
        {"", 0, "ABC" + clap + "Z", "ABC" + clap},                  // the fourth character is whole
        {"", 0, clap + clap + clap + clap + clap, clap + clap + clap + clap},
        {"AB", 1, clap + clap + clap, "A" + clap + clap + "B"},      // into the middle
        {"ABCD", 4, "E", "ABCD"},                                    // a full box takes nothing
        {"", 0, "\xC3\x89TOILES", "\xC3\x89TOI"},                   // Latin letters as before
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before + " + " + row.pasted);
        f.txtLabel.SetText(row.before);
        f.txtLabel.SetFocus();
        Settle();
        edit->setCursorPosition(row.caret);
        QApplication::clipboard()->setText(gui::Q(row.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(f.txtLabel.Text(), row.want);
        EXPECT_EQ(gui::S(edit->text()), row.want);
    }
}

// A view's title picture is narrower than its bar (the bar goes on under the arrows and the
// close box): it ends in the bar's own colour, so that no edge shows where it stops.
TEST_F(GuiTest, TitlePicturesFadeIntoTheirBar) {
    const QColor bar = gui::ToQColor(kTitleBarBack);
    for (int n : {kPicTitleActive, kPicTitleInactive, kPicTitleSpotBaseActive, kPicTitleSpotBaseInactive}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(pictures.Has(n));
        const QImage img = pictures.Pixmap(n, QSize(600, 23)).toImage();
        ASSERT_FALSE(img.isNull());
        const QColor right = img.pixelColor(img.width() - 1, 11);
        EXPECT_LE(std::abs(right.red() - bar.red()) + std::abs(right.green() - bar.green()) + std::abs(right.blue() - bar.blue()), 6);
        // Under the title it is lighter, the title's white text readable on it.
        const QColor left = img.pixelColor(0, 11);
        EXPECT_GT(left.lightness(), bar.lightness() + 40);
        EXPECT_LT(left.lightness(), 140);
    }
    EXPECT_GT(pictures.Pixmap(kPicTitleActive, QSize(600, 23)).toImage().pixelColor(0, 11).blue(),
              pictures.Pixmap(kPicTitleActive, QSize(600, 23)).toImage().pixelColor(0, 11).red() + 80);
    // The catalogue's active picture is its own (teal), not the data-entry windows' blue.
    const QColor spotbase = pictures.Pixmap(kPicTitleSpotBaseActive, QSize(600, 23)).toImage().pixelColor(0, 11);
    EXPECT_GT(spotbase.green(), spotbase.red() + 60);
    EXPECT_GT(spotbase.green(), pictures.Pixmap(kPicTitleActive, QSize(600, 23)).toImage().pixelColor(0, 11).green() + 20);
}

TEST_F(GuiTest, CaptionsWiderOrTallerThanTheirControlsAreFound) {
    frmCaptions f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    Settle();
    std::vector<std::string> cut;
    for (const gui::TextOverflow& o : gui::FindTextOverflows(r, f)) {
        cut.push_back(o.control);
        EXPECT_TRUE(o.needed.width() > o.room.width() || o.needed.height() > o.room.height()) << o.control;
    }
    EXPECT_EQ(cut, (std::vector<std::string>{"lblCut", "lblWrapCut", "cmdCut", "chkCut", "fraCut", "tabCut tab 0",
                                             "tabCut tab 1"}));
    // Given room, every caption fits.
    f.lblCut.SetWidth(6000);
    f.lblWrapCut.SetHeight(1200);
    f.cmdCut.SetWidth(1800);
    f.chkCut.SetWidth(3000);
    f.fraCut.SetWidth(4000);
    f.tabCut.SetWidth(7200);
    Settle();
    const auto overflows = gui::FindTextOverflows(r, f);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(f, overflows);
}

TEST_F(GuiTest, NewViewsCascadeAndTheAreaScrollsToAViewOutsideIt) {
    Form main(desktop, "MDIMain");
    main.SetMdiParent(true);
    main.SetCaption("Station");
    main.SetIcon(kPicStationLogo);
    main.Move(0, 0, 12000, 9000);
    gui::Renderer r(desktop, pictures);
    main.Show();
    std::vector<std::unique_ptr<Form>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(std::make_unique<Form>(desktop, "frmView"));
        views.back()->SetMdiChild(true);
        views.back()->SetCaption("View " + std::to_string(i + 1));
        views.back()->Move(0, 0, 4500, 3000);
        views.back()->Show();
    }
    Settle();
    // One title bar apart, in the order opened; each shows the program's icon.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(views[static_cast<size_t>(i)]->Left(), i * 24 * kTwipsPerPixel);
        EXPECT_EQ(views[static_cast<size_t>(i)]->Top(), i * 24 * kTwipsPerPixel);
        QWidget* sub = r.WindowOf(*views[static_cast<size_t>(i)]);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->pos(), QPoint(i * 24, i * 24));
        EXPECT_FALSE(sub->windowIcon().isNull());
    }
    // A view closed frees its step for the next one.
    views[1]->Unload();
    Form fourth(desktop, "frmView");
    fourth.SetMdiChild(true);
    fourth.Move(0, 0, 4500, 3000);
    fourth.Show();
    EXPECT_EQ(fourth.Left(), 24 * kTwipsPerPixel);

    // A view placed by its code far outside the area: the area scrolls to it, and scrolling does
    // not move it in the model.
    Form far(desktop, "frmFar");
    far.SetMdiChild(true);
    far.SetStartPosition(StartPosition::Manual);
    far.Move(30000, 20000, 4500, 3000);
    far.Show();
    Settle();
    auto* sub = qobject_cast<QMdiSubWindow*>(r.WindowOf(far));
    ASSERT_NE(sub, nullptr);
    QMdiArea* area = sub->mdiArea();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Settle();
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()));
    EXPECT_EQ(far.Left(), 30000);
    EXPECT_EQ(far.Top(), 20000);
    // Moved by code while scrolled, it lands where the model says.
    far.Move(29000, 20000);
    Settle();
    EXPECT_EQ(sub->pos().x() + area->horizontalScrollBar()->value(), 29000 / kTwipsPerPixel);
    far.Unload();
    fourth.Unload();
    for (auto& v : views) v->Unload();
    main.Unload();
    Settle();
}

TEST_F(GuiTest, WindowIconsAreSquareAtEverySize) {
    for (int n : {kPicStationLogo, kPicDeviceServerLogo, kPicLabelEditorLogo, kPicToolRouter}) {
        SCOPED_TRACE(n);
        const QIcon icon = pictures.WindowIcon(n);
        ASSERT_FALSE(icon.isNull());
        for (int side : {16, 32, 64}) {
            const QPixmap pm = icon.pixmap(side, side);
            EXPECT_EQ(pm.size(), QSize(side, side));
            // The emblem fills the square: its centre is drawn, not left transparent.
            EXPECT_NE(qAlpha(pm.toImage().pixel(side / 2, side / 2)), 0);
        }
    }
    // A banner-shaped logo keeps its name inside its edges: the outermost columns stay clear of
    // the lettering (they hold the rounded frame only).
    const QImage banner = pictures.Pixmap(kPicMakerLogo, QSize(120, 48)).toImage();
    ASSERT_FALSE(banner.isNull());
    for (int y = 0; y < banner.height(); ++y) EXPECT_LT(qGray(banner.pixel(banner.width() - 1, y)), 200) << y;
}

TEST(FormsCascade, NewViewsStartAgainAtTheTopLeftWhenTheNextStepWouldLeaveTheArea) {
    Desktop desktop;   // headless: the model alone places its windows
    Form main(desktop, "MDIMain");
    main.SetMdiParent(true);
    main.SetBorderStyle(BorderStyle::None);
    main.SetControlBox(false);
    main.Move(0, 0, 600 * kTwipsPerPixel, 400 * kTwipsPerPixel);
    main.Show();
    std::vector<std::unique_ptr<Form>> views;
    std::vector<int> lefts;
    for (int i = 0; i < 6; ++i) {
        views.push_back(std::make_unique<Form>(desktop, "frmView"));
        views.back()->SetMdiChild(true);
        views.back()->Move(0, 0, 400 * kTwipsPerPixel, 300 * kTwipsPerPixel);
        views.back()->Show();
        lefts.push_back(views.back()->Left() / kTwipsPerPixel);
    }
    // Five steps of 24 pixels fit a 400x300 view in a 600x400 area; the sixth starts over.
    EXPECT_EQ(lefts, (std::vector<int>{0, 24, 48, 72, 96, 0}));
    EXPECT_EQ(views.back()->Top(), 0);
}

// A meter's picture box, drawn as the panels draw their meters: emptied, then a line a segment.
class frmMeter : public Form {
public:
    explicit frmMeter(Desktop& d) : Form(d, "frmMeter") {
        SetCaption("Meter");
        SetClientSize(3000, 3000);
        picMeter.Move(150, 150, 750, 1950);   // 50 x 130 pixels
        picMeter.SetBorderStyle(0);
        picMeter.SetBackColor(kBlack);
    }
    // Sixty segments from the bottom, the first `lit` of them lit.
    void DrawLevel(int lit) {
        picMeter.Cls();
        for (int t = 1; t <= 60; ++t) {
            const int y = 1830 - 30 * t;
            picMeter.DrawLine(0, y, 600, y, t <= lit ? Rgb(0, 255, 255) : Rgb(0, 64, 64), 1);
        }
    }
    PictureBox picMeter{*this, "picMeter"};
};

// Counts a widget's paints and the area they covered.
struct PaintCount : QObject {
    int paints = 0;
    QRegion area;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            area += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

// A meter drawn ten times a second at a steady level is the same picture each time: the widget is
// not painted again; a level one segment higher paints that segment's line, not the whole meter;
// and the renderer's look at the drawing is no activity for a timer resting behind the windows.
TEST_F(GuiTest, APictureBoxDrawnAgainAsItWasIsNotPaintedAgain) {
    SetClock clock;
    EventLoop loop(clock);
    gui::LoopDriver driver(loop);
    frmMeter f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    f.DrawLevel(20);
    Settle();
    QWidget* meter = r.WidgetOf(f.picMeter);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->size(), QSize(50, 130));
    // The level's top segment (20) is lit, the one above it not.
    const auto at_segment = [&](int t) { return meter->grab().toImage().pixelColor(10, gui::Px(1830 - 30 * t)); };
    EXPECT_EQ(at_segment(20), QColor(0, 255, 255));
    EXPECT_EQ(at_segment(21), QColor(0, 64, 64));

    // A resting tick, as the send pump rests between its turns.
    Timer tick(loop, 10, false);
    tick.OnTimer = [&] {
        if (!loop.ActivityWatched()) return;
        tick.SetInterval(1000);
        loop.WatchActivity(tick, [&] { tick.SetInterval(10); });
    };
    tick.SetEnabled(true);
    clock.now += 10;
    driver.Fire();
    ASSERT_EQ(driver.ArmedDelayMs(), 1000);

    PaintCount count;
    meter->installEventFilter(&count);
    for (int i = 0; i < 5; ++i) {
        f.DrawLevel(20);
        Settle();
    }
    EXPECT_EQ(count.paints, 0) << "the same picture five times";
    EXPECT_EQ(driver.ArmedDelayMs(), 1000) << "the look at the drawing woke the resting tick";

    f.DrawLevel(21);
    Settle();
    EXPECT_GE(count.paints, 1);
    const QRect painted = count.area.boundingRect();
    EXPECT_TRUE(painted.contains(QPoint(10, gui::Px(1830 - 30 * 21))));
    EXPECT_LT(painted.height(), 20) << "only the line that changed";
    EXPECT_EQ(at_segment(21), QColor(0, 255, 255));
    EXPECT_EQ(at_segment(22), QColor(0, 64, 64));

    // A drawing with fewer steps (another kind of meter) is painted whole.
    count.paints = 0;
    count.area = QRegion();
    f.picMeter.Cls();
    f.picMeter.DrawLine(0, 30, 600, 30, kRed, 1);
    Settle();
    EXPECT_GE(count.paints, 1);
    EXPECT_EQ(count.area.boundingRect(), meter->rect());
    EXPECT_EQ(at_segment(21), QColor(Qt::black));
    meter->removeEventFilter(&count);
}

// A picture box a handler of the loop draws (a server's answer moving a meter) is looked at as the
// driver's dispatch ends: no event is posted to Qt's loop for it, which would wake that loop once
// more for nearly every datagram, and the new level is painted all the same.
TEST_F(GuiTest, APictureBoxDrawnByAHandlerOfTheLoopIsLookedAtAsTheDispatchEnds) {
    SetClock clock;
    EventLoop loop(clock);
    gui::LoopDriver driver(loop);
    frmMeter f(desktop);
    gui::Renderer r(desktop, pictures);
    f.Show();
    f.DrawLevel(20);
    Settle();
    QWidget* meter = r.WidgetOf(f.picMeter);
    ASSERT_NE(meter, nullptr);
    const auto at_segment = [&](int t) { return meter->grab().toImage().pixelColor(10, gui::Px(1830 - 30 * t)); };

    struct LookCount : QObject {
        int looks = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            looks += e->type() == gui::ModelLookEvent() ? 1 : 0;
            return false;
        }
    } count;
    QCoreApplication::instance()->installEventFilter(&count);
    Timer tick(loop, 10, true);
    int level = 20;
    tick.OnTimer = [&] { f.DrawLevel(++level); };
    for (int i = 0; i < 3; ++i) {
        clock.now += 10;
        driver.Fire();
        Settle();
    }
    EXPECT_EQ(count.looks, 0) << "no event posted for a drawing of the loop's own handlers";
    EXPECT_EQ(at_segment(23), QColor(0, 255, 255));
    EXPECT_EQ(at_segment(24), QColor(0, 64, 64));

    // Drawn by a handler of Qt's own (outside the driver's dispatch), the look is posted as before.
    tick.SetEnabled(false);
    f.DrawLevel(25);
    Settle();
    EXPECT_EQ(count.looks, 1);
    EXPECT_EQ(at_segment(25), QColor(0, 255, 255));
    QCoreApplication::instance()->removeEventFilter(&count);
}
