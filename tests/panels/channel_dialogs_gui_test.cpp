// The three channel dialogs on screen (Qt's offscreen platform), opened from a channel panel's soft
// menu against the video-server simulator, each saved as a screenshot for a person to look at;
// every caption fits.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QTest>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "tests/panels/dialog_fixture.h"
#include "tests/support/gui_test_support.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

void Shoot(gui::GuiSession& session, platform::Form& dialog, const char* file) {
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(dialog);
    ASSERT_NE(w, nullptr) << file;
    const auto overflows = gui::FindTextOverflows(r, dialog);
    EXPECT_TRUE(overflows.empty()) << file << ": " << gui::Describe(dialog, overflows);
    const QImage shot = SaveScreenshotImage(w, file);
    EXPECT_FALSE(shot.isNull()) << file;
}

TEST(ChannelDialogsGui, FastCueReStripeAndPresetOut) {
    qvx_test::UseOffscreenUnlessSet();
    DialogFixture f;
    qvx_test::GuiArgs args("channel_dialogs_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.LoadTenHourClip("NEWS0412");
    f.link().SendChannelCommand(1, std::string("\x24\x31\x05\x10\x00\x10", 6), 0, false);
    f.t.Advance(1000);

    f.Menu(3, 6);   // Mark page, Fast Cue
    frmCUE* cue = f.panels->FastCue();
    ASSERT_NE(cue, nullptr);
    cue->txtCUE.SetSelStart(3);
    for (char ch : std::string("15")) cue->txtCUE.UserKey(ch, 0, ch);
    f.t.Advance(300);
    Shoot(session, *cue, "fast_cue_dialog.png");
    // Ctrl+A in the field selects it all, and the digits typed then make a new time code.
    QWidget* field = session.renderer().WidgetOf(cue->txtCUE);
    ASSERT_NE(field, nullptr);
    const auto key = [&](int k, Qt::KeyboardModifiers m, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m, text);
        QApplication::sendEvent(field, &release);
        Settle();
    };
    key(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(cue->txtCUE.SelStart(), 0);
    EXPECT_EQ(cue->txtCUE.SelLength(), 11);
    for (char ch : std::string("1030")) key(Qt::Key_0 + (ch - '0'), Qt::NoModifier, QString(QChar(ch)));
    EXPECT_EQ(cue->txtCUE.Text(), "10:30:00;00");
    cue->imgEXIT.Click();
    f.t.Advance(100);

    f.Menu(3, 5);   // Mark page, Re-Stripe
    frmReStripe* re = f.panels->ReStripe();
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->chkDF.Value(), 1);
    Shoot(session, *re, "re_stripe_dialog.png");
    re->cmdDone.Click();
    f.t.Advance(100);

    f.Transport(1, "\x20\x02");
    f.Menu(5, 2);   // Goto page, Preset
    frmPresetOut* out = f.panels->PresetOut();
    ASSERT_NE(out, nullptr);
    out->txtEOM.SetSelStart(0);
    for (char ch : std::string("143000")) out->txtEOM.UserKey(ch, 0, ch);
    Shoot(session, *out, "preset_out_dialog.png");
    out->cmdDone.Click();
    f.t.Advance(100);
}

// A double click on the Re-Stripe or Preset Out time code field, made on screen, clears the field
// and leaves the caret at its start: the next digit typed is the first of the new time code,
// wherever in the field the pointer was.
TEST(ChannelDialogsGui, ADoubleClickedFieldTakesTheNextDigitAtItsStart) {
    qvx_test::UseOffscreenUnlessSet();
    DialogFixture f;
    qvx_test::GuiArgs args("channel_dialogs_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.LoadTenHourClip("NEWS0412");
    f.t.Advance(1000);
    struct Row {
        const char* name;
        std::function<platform::TextBox*(DialogFixture&)> open;
        std::function<void(DialogFixture&)> close;
    };
    const Row rows[] = {
        {"Re-Stripe SOM",
         [](DialogFixture& d) {
             d.Menu(3, 5);   // Mark page, Re-Stripe
             return d.panels->ReStripe() ? &d.panels->ReStripe()->txtSOM : nullptr;
         },
         [](DialogFixture& d) { d.panels->ReStripe()->cmdDone.Click(); }},
        {"Preset Out EOM",
         [](DialogFixture& d) {
             d.Transport(1, "\x20\x02");
             d.Menu(5, 2);   // Goto page, Preset
             return d.panels->PresetOut() ? &d.panels->PresetOut()->txtEOM : nullptr;
         },
         [](DialogFixture& d) { d.panels->PresetOut()->cmdDone.Click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::TextBox* box = row.open(f);
        ASSERT_NE(box, nullptr);
        Settle();
        auto* edit = qobject_cast<QLineEdit*>(session.renderer().WidgetOf(*box));
        ASSERT_NE(edit, nullptr);
        const QPoint seconds(edit->width() * 3 / 4, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, seconds);
        QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, seconds);
        Settle();
        EXPECT_EQ(box->Text(), "00:00:00;00");
        EXPECT_EQ(box->SelStart(), 0);
        EXPECT_EQ(box->SelLength(), 0);
        QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
        QApplication::sendEvent(edit, &one);
        Settle();
        EXPECT_EQ(box->Text(), "10:00:00;00");
        EXPECT_EQ(edit->text().toStdString(), "10:00:00;00");
        row.close(f);
        f.t.Advance(100);
    }
}

// The Re-Stripe and Preset Out dialogs of a channel on a long-ID domain show the loaded clip's
// whole ID, 32 characters: drawn in the ID row (smaller where it is wide) and named in its tip.
TEST(ChannelDialogsGui, ALongIdShowsWholeInTheIdRow) {
    qvx_test::UseOffscreenUnlessSet();
    DialogFixture f;
    qvx_test::GuiArgs args("channel_dialogs_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    // The simulated server answers in UTF-16 since the station started it in Unicode mode.
    LinkRecords::Domain(f.link(), 1)->LongIDs = true;
    LinkRecords::Domain(f.link(), 1)->Unicode = true;
    const std::string id = "SPRING_PROMO_EVENING_NEWS_2027_A";
    SimClip clip;
    clip.long_id = id;
    f.LoadClip("LONG0001", clip);
    for (int i = 0; i < 50 && f.p->lblID.Caption() != id; ++i) f.t.Advance(100);
    ASSERT_EQ(f.p->lblID.Caption(), id);

    f.Menu(3, 5);   // Mark page, Re-Stripe
    frmReStripe* re = f.panels->ReStripe();
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->lblID.Caption(), id);
    EXPECT_EQ(re->lblID.ToolTipText(), id);
    Shoot(session, *re, "re_stripe_dialog_long_id.png");
    re->cmdDone.Click();
    f.t.Advance(100);

    f.Transport(1, "\x20\x02");
    f.Menu(5, 2);   // Goto page, Preset
    frmPresetOut* out = f.panels->PresetOut();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->lblID.Caption(), id);
    EXPECT_EQ(out->lblID.ToolTipText(), id);
    Shoot(session, *out, "preset_out_dialog_long_id.png");
    out->cmdDone.Click();
    f.t.Advance(100);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// Text dropped from another program on a time code field that does not hold the keyboard: the
// field keeps its time code (only the key filter changes it), and nothing typed goes to the unit.
TEST(ChannelDialogsGui, TextDroppedFromOutsideOnATimecodeFieldIsRefused) {
    qvx_test::UseOffscreenUnlessSet();
    DialogFixture f;
    qvx_test::GuiArgs args("channel_dialogs_drop_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    f.LoadTenHourClip("NEWS0412");
    f.t.Advance(1000);
    struct Row {
        const char* name;
        std::function<platform::TextBox*(DialogFixture&)> open;
        std::function<platform::CommandButton*(DialogFixture&)> button;
    };
    const Row rows[] = {
        {"Fast Cue",
         [](DialogFixture& d) {
             d.Menu(3, 6);
             return d.panels->FastCue() ? &d.panels->FastCue()->txtCUE : nullptr;
         },
         [](DialogFixture& d) { return &d.panels->FastCue()->cmdCLEAR; }},
        {"Re-Stripe",
         [](DialogFixture& d) {
             d.Menu(3, 5);
             return d.panels->ReStripe() ? &d.panels->ReStripe()->txtSOM : nullptr;
         },
         [](DialogFixture& d) { return &d.panels->ReStripe()->cmdDone; }},
        {"the panel's cue box", [](DialogFixture& d) { return &d.p->txtCUE; }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::TextBox* box = row.open(f);
        ASSERT_NE(box, nullptr);
        Settle();
        gui::Renderer& r = session.renderer();
        auto* edit = qobject_cast<QLineEdit*>(r.WidgetOf(*box));
        ASSERT_NE(edit, nullptr);
        if (row.button) {
            r.WidgetOf(*row.button(f))->setFocus(Qt::OtherFocusReason);
        } else {
            f.p->txtFocus.SetFocus();
        }
        Settle();
        const std::string before = box->Text();
        QMimeData mime;
        mime.setText("NEWS");
        const QPoint at(edit->width() / 2, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        Settle();
        EXPECT_EQ(box->Text(), before);
        EXPECT_EQ(edit->text().toStdString(), before);
        // The next key typed in the field edits the time code, not the dropped text.
        edit->setFocus(Qt::OtherFocusReason);
        Settle();
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_1);
        Settle();
        EXPECT_EQ(box->Text().size(), 11u);
        EXPECT_EQ(box->Text().find("NEWS"), std::string::npos) << box->Text();
        if (row.button) row.button(f)->Click();
        f.t.Advance(600);
    }
}

}  // namespace
}  // namespace qvx
