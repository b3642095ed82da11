// The editor window on screen (Qt's offscreen platform): the rendered window, the icons of the
// icons folder drawn in the icon lists, and screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "gui/application.h"
#include "gui/picture_catalog.h"
#include "gui/renderer.h"
#include "gui/style.h"
#include "gui/text_fit.h"
#include "label_editor/about_box.h"
#include "tests/support/gui_test_support.h"
#include "tests/label_editor/test_editor.h"

using namespace tessary_test;

namespace {

using qvx_test::Settle;
using qvx_test::OutputFolder;

const std::filesystem::path kGolden = QVX_GOLDEN_DIR;

}  // namespace

TEST(EditorGui, ShowsTheWindowWithTheIconsAndSavesScreenshots) {
    qvx_test::UseOffscreenUnlessSet();
    TestEditor t;
    t.AddIcon("VTR.ICO", 220, 40, 40);
    t.AddIcon("CAM.ICO", 40, 180, 40);
    t.AddIcon("MON.ICO", 40, 80, 220);
    std::filesystem::copy_file(kGolden / "RT-IN1.LST", t.home / "RT-IN1.LST");
    std::filesystem::copy_file(kGolden / "RT-OUT2.LST", t.home / "RT-OUT2.LST");
    t.Create();

    qvx_test::GuiArgs args("editor_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.ed().desktop());
    t.ed().Start();
    Settle();

    tessary::frmMain& w = t.w();
    QWidget* window = session.renderer().WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), tessary::kProgramTitle);

    // Each icon list entry carries its file's picture, read from the .ICO by Qt.
    auto* icons = qobject_cast<QComboBox*>(session.renderer().WidgetOf(w.imgSRC));
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->count(), 3);
    EXPECT_EQ(icons->itemText(2).toStdString(), "VTR.ICO");
    EXPECT_FALSE(icons->itemIcon(2).isNull());
    const QImage vtr = session.pictures().Pixmap(w.imgSRC.ItemPicture(2)).toImage();
    ASSERT_FALSE(vtr.isNull());
    EXPECT_EQ(vtr.size(), QSize(16, 16));
    EXPECT_EQ(QColor(vtr.pixel(8, 8)), QColor(220, 40, 40));
    EXPECT_EQ(icons->currentText().toStdString(), "VTR.ICO");
    auto* numbers = qobject_cast<QComboBox*>(session.renderer().WidgetOf(w.cmbSRC));
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->count(), 1280);
    EXPECT_EQ(numbers->currentText().toStdString(), "7");

    const std::filesystem::path out = OutputFolder();
    EXPECT_TRUE(window->grab().save(QString::fromStdString((out / "tessary_sources.png").string())));

    // The look on the dark window: every caption fits; an unticked level box shows as plainly as a
    // ticked one; both tabs' captions read on the tab row.
    const auto overflows = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(w, overflows);
    for (platform::CheckBox* level : w.LevelBoxes()) {
        auto* box = qobject_cast<QCheckBox*>(session.renderer().WidgetOf(*level));
        ASSERT_NE(box, nullptr);
        QStyleOptionButton opt;
        opt.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
        const QImage shot = box->grab().toImage();
        const QColor inside(shot.pixel(indicator.left() + 3, indicator.top() + 3));
        EXPECT_GE(gui::ContrastRatio(inside, QColor(64, 64, 64)), 3.0) << level->Name();
    }
    auto* tab_row = session.renderer().WidgetOf(w.tabLists)->findChild<QTabBar*>();
    ASSERT_NE(tab_row, nullptr);
    EXPECT_GE(gui::ContrastRatio(tab_row->palette().color(QPalette::WindowText),
                                 tab_row->palette().color(QPalette::Window)), 4.5);
    // The 1280 physical numbers drop down as a short list that scrolls.
    EXPECT_EQ(numbers->maxVisibleItems(), gui::kDropDownLines);
    numbers->showPopup();
    Settle();
    EXPECT_LT(numbers->view()->window()->height(), 20 * numbers->view()->sizeHintForRow(0));
    numbers->hidePopup();
    Settle();

    // Holding the record arrow with the mouse repeats; letting go over it adds the click's step.
    QWidget* forward = session.renderer().WidgetOf(w.cmdSRCRight);
    ASSERT_NE(forward, nullptr);
    const QPointF inside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, forward->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(forward, &press);
    t.Advance(1000);
    EXPECT_EQ(w.CurrentSourceRecord, 11);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, forward->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(forward, &release);
    Settle();
    EXPECT_EQ(w.CurrentSourceRecord, 12);
    EXPECT_FALSE(w.timeBUTSPIN.Enabled());

    // Keys and pastes into a label box pass the same filter.
    auto* label = qobject_cast<QLineEdit*>(session.renderer().WidgetOf(w.txtSRCLBL));
    ASSERT_NE(label, nullptr);
    label->setFocus();
    for (const QString& ch : {QString("A"), QString("\""), QString(","), QString("_"), QString("1")}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(label, &key);
    }
    Settle();
    EXPECT_EQ(w.txtSRCLBL.Text(), "A1");
    QApplication::clipboard()->setText("B,\"C\"");
    label->end(false);
    label->paste();
    Settle();
    EXPECT_EQ(w.txtSRCLBL.Text(), "A1BC");
    EXPECT_EQ(label->text().toStdString(), "A1BC");
    EXPECT_EQ(t.Source(1, 12).Label, "A1BC");

    // Router 2's destinations.
    w.cmdRTRRight.Click();
    w.tabLists.UserSelectTab(1);
    Settle();
    EXPECT_TRUE(window->grab().save(QString::fromStdString((out / "tessary_destinations.png").string())));
    const auto on_destinations = gui::FindTextOverflows(session.renderer(), w);
    EXPECT_TRUE(on_destinations.empty()) << gui::Describe(w, on_destinations);

    // The about box with its terms uncovered.
    w.cmdABOUT.Click();
    t.ed().about().lblTerms.Click();
    Settle();
    QWidget* about = session.renderer().WindowOf(t.ed().about());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->grab().save(QString::fromStdString((out / "tessary_about.png").string())));
    const auto in_about = gui::FindTextOverflows(session.renderer(), t.ed().about());
    EXPECT_TRUE(in_about.empty()) << gui::Describe(t.ed().about(), in_about);
    t.ed().about().cmdOK.Click();
    Settle();

    // Leaving through the exit questions (without saving the test's edits) closes the window.
    t.services.QueueAnswer(platform::MsgAnswer::No);
    t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w.cmdDone.Click();
    Settle();
    EXPECT_FALSE(w.Loaded());
}

// An icon picked on screen hands the keyboard to Save, so that Enter, struck through the window as
// the operator strikes it, saves the lists; Escape closes the about box while its OK button holds
// the keyboard.
TEST(EditorGui, AfterAnIconIsPickedEnterSavesAndEscapeClosesTheAboutBox) {
    qvx_test::UseOffscreenUnlessSet();
    TestEditor t;
    t.AddIcon("CAM.ICO", 40, 180, 40);
    t.AddIcon("VTR.ICO", 220, 40, 40);
    std::filesystem::copy_file(kGolden / "RT-IN1.LST", t.home / "RT-IN1.LST");
    t.Create();
    qvx_test::GuiArgs args("editor_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.ed().desktop());
    t.ed().Start();
    Settle();
    tessary::frmMain& w = t.w();
    gui::Renderer& r = session.renderer();
    QWidget* window = r.WindowOf(w);
    ASSERT_NE(window, nullptr);

    auto* icons = qobject_cast<QComboBox*>(r.WidgetOf(w.imgSRC));
    ASSERT_NE(icons, nullptr);
    const int before = icons->currentIndex();
    QTest::mouseClick(icons, Qt::LeftButton, Qt::NoModifier, icons->rect().center());
    Settle();
    ASSERT_TRUE(icons->view()->isVisible()) << "the click opened the list";
    QTest::keyClick(icons->view(), before == 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(icons->view(), Qt::Key_Return);
    Settle();
    ASSERT_TRUE(t.ed().ListsChanged) << "the icon picked is an edit";
    ASSERT_EQ(QApplication::focusWidget(), r.WidgetOf(w.cmdSAVE)) << "the pick hands the keyboard to Save";

    t.services.QueueAnswer(platform::MsgAnswer::No);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kExitQuestion}) << "Enter saved, then asked to exit";
    EXPECT_FALSE(t.ed().ListsChanged);
    EXPECT_TRUE(w.Loaded());

    w.cmdABOUT.Click();
    Settle();
    tessary::frmAbout& about = t.ed().about();
    ASSERT_TRUE(about.Loaded());
    about.cmdOK.SetFocus();
    Settle();
    QWidget* about_window = r.WindowOf(about);
    ASSERT_NE(about_window, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), r.WidgetOf(about.cmdOK));
    QTest::keyClick(about_window->windowHandle(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(about.Loaded()) << "Escape pressed the box's cancel button";
}
