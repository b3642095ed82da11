// The ID editors on screen (Qt's offscreen platform): Add ID in its compact (8-byte domain) and
// full (long-ID domain) layouts, with the firmware notice and with the kill-date panel open,
// Load ID and Create Subclip, each saved as a screenshot for a person to look at; every caption
// fits, and the window stays open through its own opening.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "id_editors/load_id_window.h"
#include "id_editors/sub_clip_window.h"
#include "tests/spotbase/spot_info_fixture.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;
using spot_info_test::Id8;
using spot_info_test::HandOverSubClip;
using spot_info_test::SpotInfoFixture;

struct EditorsOnScreen {
    SpotInfoFixture f;
    IdEditors editors;
    qvx_test::GuiArgs args{"id_editors_gui_test"};
    std::unique_ptr<gui::GuiSession> session;
    EditorsOnScreen() {
        qvx_test::UseOffscreenUnlessSet();
        f.t.fail_unscripted = false;
        editors.Attach(*f.t.st);
        session = std::make_unique<gui::GuiSession>(args.argc, args.argv, f.t.loop, f.t.desktop);
        Settle();
    }
    // Saves the form's window as `shot` after checking its captions fit; the picture, for a look.
    QImage Shoot(platform::Form& form, const std::string& shot) {
        Settle();
        gui::Renderer& r = session->renderer();
        QWidget* window = r.WindowOf(form);
        EXPECT_NE(window, nullptr) << shot;
        if (!window) return {};
        const auto overflows = gui::FindTextOverflows(r, form);
        EXPECT_TRUE(overflows.empty()) << shot << ": " << gui::Describe(form, overflows);
        return SaveScreenshotImage(window, shot);
    }
};

TEST(IdEditorsGui, AddIdInBothLayoutsWithTheNoticeAndTheKillDatePanel) {
    struct Row { int channel; const char* id; const char* shot; bool compact; };
    const Row rows[] = {
        {1, "NEWS02", "add_id_8_byte", true},
        {2, "Autumn promo 2026", "add_id_long_id", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shot);
        EditorsOnScreen s;
        s.editors.ShowAddId(row.channel);
        frmAddID& w = *s.editors.add_id();
        w.txtID.UserSetText(row.id);
        const QImage plain = s.Shoot(w, std::string(row.shot) + ".png");
        ASSERT_TRUE(w.Loaded());   // its own opening did not close it
        EXPECT_EQ(w.Compact(), row.compact);
        // The compact window is as high as the form says (3570 twips, 15 twips a pixel).
        if (row.compact) EXPECT_EQ(plain.height(), 3570 / 15);

        w.lblED.Click();
        ASSERT_TRUE(w.date.IsOpen());
        s.Shoot(w, std::string(row.shot) + "_kill_date.png");
        EXPECT_LE(w.date.picDATE.Top() + w.date.picDATE.Height(), w.ScaleHeight());
        w.date.cmdDATECAN.Click();
        EXPECT_FALSE(w.date.IsOpen());

        // The notice as the answers start it, a second on (the bar a sixth full).
        w.StartFirmwareNotice();
        for (int k = 0; k < 17; ++k) s.f.t.Advance(60);
        EXPECT_TRUE(w.notice.picREC.Visible());
        s.Shoot(w, std::string(row.shot) + "_notice.png");
        w.cmdCancel.Click();
        Settle();
    }
}

TEST(IdEditorsGui, LoadIdAndCreateSubclip) {
    EditorsOnScreen s;
    s.editors.ShowLoadId(1);
    frmLoadID& load = *s.editors.load_id();
    load.txtID.UserSetText("NEWS01");
    s.Shoot(load, "load_id.png");
    EXPECT_TRUE(load.Loaded());
    load.cmdCancel.Click();

    IdConversations& conv = s.f.t.st->conversations();
    for (const int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = channel;
            sub.parent_id = Id8(channel == 1 ? "NEWS01" : "S0000001");
            sub.som = TimecodeOperand(VideoStandard::Ntsc, "00:00:01;00");
            sub.eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:05;00");
            sub.id = Id8("CLIP9");
            sub.id32 = "Promo cut 9";
        });
        s.editors.ShowSubClip(channel);
        frmSubClip& sub = *s.editors.sub_clip();
        const std::string shot = channel == 1 ? "sub_clip_8_byte" : "sub_clip_long_id";
        s.Shoot(sub, shot + ".png");
        EXPECT_TRUE(sub.Loaded());
        sub.lblED.Click();
        s.Shoot(sub, shot + "_kill_date.png");
        // The panel lies whole inside the window, whatever its layout.
        EXPECT_LE(sub.date.picDATE.Top() + sub.date.picDATE.Height(), sub.ScaleHeight());
        sub.date.cmdDATECAN.Click();
        sub.cmdCancel.Click();
        Settle();
    }
}

// On a domain of long IDs the Load ID box shows a long ID whole as the operator types it, a
// typical one and one of 32 wide letters; the box keeps every character typed.
TEST(IdEditorsGui, LoadIdBoxHoldsALongIdWhole) {
    for (const std::string& id : {std::string("EVENING_NEWS_2026_12_16_1900_HD"), std::string(32, 'W')}) {
        SCOPED_TRACE(id);
        EditorsOnScreen s;
        s.editors.ShowLoadId(2);
        frmLoadID& load = *s.editors.load_id();
        Settle();
        auto* box = qobject_cast<QLineEdit*>(s.session->renderer().WidgetOf(load.txtID));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, QString::fromStdString(id));
        Settle();
        EXPECT_EQ(load.txtID.Text(), id);
        s.Shoot(load, id[0] == 'W' ? "load_id_long_wide.png" : "load_id_long_typical.png");
        const int room = box->width() - 8;   // the frame and the text margins
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), room);
        load.cmdCancel.Click();
        Settle();
    }
}


// Return pressed in an editor's ID or description box through Qt runs the editor's OK: with no
// ID it says so, and the editor stays open. Letters typed into the ID box are upper-cased.
TEST(IdEditorsGui, ReturnInTheBoxesRunsOkThroughQt) {
    struct Row {
        const char* editor;
        std::function<platform::Form&(EditorsOnScreen&)> open;
        std::function<platform::TextBox&(platform::Form&)> box;
        bool id_box;
    };
    const Row rows[] = {
        {"Add ID, ID box", [](EditorsOnScreen& s) -> platform::Form& { s.editors.ShowAddId(1); return *s.editors.add_id(); },
         [](platform::Form& f) -> platform::TextBox& { return static_cast<frmAddID&>(f).txtID; }, true},
        {"Add ID, description box", [](EditorsOnScreen& s) -> platform::Form& { s.editors.ShowAddId(1); return *s.editors.add_id(); },
         [](platform::Form& f) -> platform::TextBox& { return static_cast<frmAddID&>(f).description.txtDESC; }, false},
        {"Load ID", [](EditorsOnScreen& s) -> platform::Form& { s.editors.ShowLoadId(1); return *s.editors.load_id(); },
         [](platform::Form& f) -> platform::TextBox& { return static_cast<frmLoadID&>(f).txtID; }, true},
        {"Create Subclip, ID box",
         [](EditorsOnScreen& s) -> platform::Form& { HandOverSubClip(s.f.t.st->conversations()); s.editors.ShowSubClip(1); return *s.editors.sub_clip(); },
         [](platform::Form& f) -> platform::TextBox& { return static_cast<frmSubClip&>(f).txtID; }, true},
        {"Create Subclip, description box",
         [](EditorsOnScreen& s) -> platform::Form& { HandOverSubClip(s.f.t.st->conversations()); s.editors.ShowSubClip(1); return *s.editors.sub_clip(); },
         [](platform::Form& f) -> platform::TextBox& { return static_cast<frmSubClip&>(f).description.txtDESC; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.editor);
        EditorsOnScreen s;
        s.f.t.st->settings().general.IDUpperCase = true;
        platform::Form& form = r.open(s);
        ASSERT_TRUE(form.Loaded());
        Settle();
        platform::TextBox& id = [&]() -> platform::TextBox& {
            if (auto* a = dynamic_cast<frmAddID*>(&form)) return a->txtID;
            if (auto* l = dynamic_cast<frmLoadID*>(&form)) return l->txtID;
            return static_cast<frmSubClip&>(form).txtID;
        }();
        id.SetText("");
        auto* box = qobject_cast<QLineEdit*>(s.session->renderer().WidgetOf(r.box(form)));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        Settle();
        if (r.id_box) {
            QTest::keyClicks(box, "ab");
            Settle();
            EXPECT_EQ(id.Text(), "AB");
            id.SetText(" ");
        }
        s.f.t.services.ClearBoxes();
        QTest::keyClick(box, Qt::Key_Return);
        Settle();
        const auto boxes = s.f.t.BoxTexts();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Please enter a valid ID!"), boxes.end());
        EXPECT_TRUE(form.Loaded());
        form.Unload();
        Settle();
    }
}

TEST(IdEditorsGui, IdInformationKillDatePanelInBothLayouts) {
    struct Row { int channel; const char* id8; const char* id32; const char* shot; };
    const Row rows[] = {
        {1, "NEWS01", "NEWS01", "spot_info_8_byte_kill_date.png"},
        {2, "S0000001", "Summer promo 2026", "spot_info_long_id_kill_date.png"},
    };
    EditorsOnScreen s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shot);
        frmSpotInfo& w = s.f.Open(row.channel, Id8(row.id8), row.id32);
        ASSERT_TRUE(w.Loaded());
        w.lblED.Click();
        s.Shoot(w, row.shot);
        EXPECT_TRUE(w.Loaded());
        EXPECT_LE(w.date.picDATE.Top() + w.date.picDATE.Height(), w.ScaleHeight());
        w.cmdCancel.Click();
        Settle();
    }
}

// A kill date chosen with the keys in the calendar: the days table holds the keyboard as the
// month view, each key goes down once, and OK takes the day the arrows moved to.
TEST(IdEditorsGui, AKillDateMovedWithTheArrowsIsTheOneOkTakes) {
    EditorsOnScreen s;
    s.editors.ShowAddId(1);
    frmAddID& w = *s.editors.add_id();
    Settle();
    gui::Renderer& r = s.session->renderer();
    QWidget* label = r.WidgetOf(w.lblED);
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    Settle();
    ASSERT_TRUE(w.date.IsOpen());
    auto* calendar = qobject_cast<QCalendarWidget*>(r.WidgetOf(w.date.dateED));
    ASSERT_NE(calendar, nullptr);
    const platform::Date shown = w.date.dateED.Value();
    // The operator tabs into the calendar: the keyboard lands on its table of days.
    QWidget* days = calendar->focusProxy();
    ASSERT_NE(days, nullptr);
    days->setFocus(Qt::TabFocusReason);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), days);
    EXPECT_EQ(w.ActiveControl(), &w.date.dateED) << "the month view holds the focus";

    int key_downs = 0;
    w.date.dateED.OnKeyDown = [&key_downs](int&, int) { ++key_downs; };
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_F5);   // a key the table of days leaves alone
    Settle();
    EXPECT_EQ(key_downs, 3) << "each key goes down once";
    const platform::Date moved = platform::Date::FromCivil(shown.Year(), shown.Month(), shown.Day() + 8);
    EXPECT_EQ(w.date.dateED.Value(), moved);

    QWidget* ok = r.WidgetOf(w.date.cmdDATEOK);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    Settle();
    EXPECT_FALSE(w.date.IsOpen());
    const QString expected = QDate(moved.Year(), moved.Month(), moved.Day()).toString("MM/dd/yyyy");
    EXPECT_EQ(QString::fromStdString(w.lblED.Caption()), expected);
    w.cmdCancel.Click();
    Settle();
}

// The operator clicks the kill date and strikes keys at once, as the window system delivers them
// to whatever holds the keyboard: the open calendar does, its day moves with the arrows and page
// keys, and OK or Enter takes that day into the label (Enter without saving the ID); Escape closes
// the calendar and leaves the label.
TEST(IdEditorsGui, TheOpenKillDateCalendarTakesTheKeysAndOkOrEnterTakesTheDay) {
    enum class Finish { Ok, Enter, Escape };
    struct Opened {
        platform::Form* form;
        platform::Label* label;
        KillDatePanel* date;
    };
    struct Row {
        const char* editor;
        std::function<Opened(EditorsOnScreen&)> open;
        Finish finish;
    };
    const auto add_id = [](EditorsOnScreen& s) {
        s.editors.ShowAddId(1);
        frmAddID& w = *s.editors.add_id();
        return Opened{&w, &w.lblED, &w.date};
    };
    const auto sub_clip = [](EditorsOnScreen& s) {
        HandOverSubClip(s.f.t.st->conversations());
        s.editors.ShowSubClip(1);
        frmSubClip& w = *s.editors.sub_clip();
        return Opened{&w, &w.lblED, &w.date};
    };
    const Row rows[] = {
        {"Add ID, OK", add_id, Finish::Ok},
        {"Add ID, Enter", add_id, Finish::Enter},
        {"Add ID, Escape", add_id, Finish::Escape},
        {"Create Subclip, OK", sub_clip, Finish::Ok},
        {"Create Subclip, Enter", sub_clip, Finish::Enter},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.editor);
        EditorsOnScreen s;
        const Opened o = row.open(s);
        Settle();
        gui::Renderer& r = s.session->renderer();
        QWidget* label = r.WidgetOf(*o.label);
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
        Settle();
        ASSERT_TRUE(o.date->IsOpen());
        const std::string before = o.label->Caption();
        const platform::Date shown = o.date->dateED.Value();
        const auto strike = [](Qt::Key key) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
            QTest::keyClick(focus, key);
            Settle();
        };
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageDown})
            strike(key);
        const QDate moved = QDate(shown.Year(), shown.Month(), shown.Day()).addDays(7).addMonths(1);
        EXPECT_EQ(o.date->dateED.Value(), platform::Date::FromCivil(moved.year(), moved.month(), moved.day()));

        switch (row.finish) {
            case Finish::Ok: {
                QWidget* ok = r.WidgetOf(o.date->cmdDATEOK);
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
                break;
            }
            case Finish::Enter: strike(Qt::Key_Return); break;
            case Finish::Escape: strike(Qt::Key_Escape); break;
        }
        Settle();
        EXPECT_FALSE(o.date->IsOpen());
        EXPECT_TRUE(o.form->Loaded()) << "the window stays open";
        EXPECT_EQ(QString::fromStdString(o.label->Caption()),
                  row.finish == Finish::Escape ? QString::fromStdString(before) : moved.toString("MM/dd/yyyy"));
        if (o.form->Loaded()) o.form->Unload();
        Settle();
    }
}

}  // namespace
}  // namespace qvx
