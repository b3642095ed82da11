// The settings dialogs on screen (Qt's offscreen platform): every tab and page saved as a
// screenshot under test-output/ for a person to look at, each caption checked to fit its control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/orvik_settings.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/text_import_settings.h"
#include "tests/support/gui_test_support.h"
#include "tests/settings_ui/settings_station.h"

using namespace settings_test;
using qvx::DialogId;

namespace {

using qvx_test::Settle;

// The body uses ASSERT_NE, so it must return void, and a failed assert leaves only this helper:
// the calling test goes on to its next step. The other checks are EXPECTs, so a caption that
// overflows is reported together with its form and the screenshot is still written.
void Save(gui::Renderer& r, platform::Form& form, const std::string& name) {
    Settle();
    QWidget* w = r.WindowOf(form);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->isVisible()) << name;
    const auto overflows = gui::FindTextOverflows(r, form);
    EXPECT_TRUE(overflows.empty()) << name << "\n" << gui::Describe(form, overflows);
    qvx_test::SaveScreenshot(w, name);
}

// A station on screen with the settings dialogs, the test's own sections in QVX.INI, logged on
// as Administrator.
struct SettingsOnScreen {
    // Member order matters here. session is built from args, t.loop and t.desktop, and members are
    // destroyed in reverse order, so as the last one declared it goes first, while the things it
    // was given still exist.
    station_test::TestStation t;
    qvx_test::GuiArgs args{"settings_gui_test"};
    std::unique_ptr<gui::GuiSession> session;
    explicit SettingsOnScreen(const std::string& ini = "") {
        // Qt picks its platform when the application object is constructed, so this has to come
        // before the GuiSession is made.
        qvx_test::UseOffscreenUnlessSet();
        t.extra_ini = ini;
        t.Create();
        // The dialogs are added and the session is built before Start(), so both are in place when
        // the station begins to run.
        t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        session = std::make_unique<gui::GuiSession>(args.argc, args.argv, t.loop, t.desktop);
        t.st->Start();
        t.Advance(3100);
        t.LoginAsAdmin();
    }
};

}  // namespace

TEST(SettingsGui, EveryTabAndPageOfTheSettingsDialogs) {
    SettingsOnScreen on(
        "[VozavIvav_Domain_1]\r\nName=News\r\nUnicode=1\r\n[VozavIvav_Domain_2]\r\nName=Commercials\r\n"
        "[RTR 1]\r\nRTR_Label=Main Router\r\n");
    station_test::TestStation& t = on.t;
    t.Advance(5000);
    Settle();
    gui::Renderer& r = on.session->renderer();
    auto& s = t.st->settings();
    // These values are written straight into the settings in memory before the first dialog is
    // opened.
    s.channels.ChannelLabel[1] = "Record 1";
    s.channels.ChannelAddress[1] = "127.0.0.1";
    s.channels.ChannelSourceName[1] = "SV1 OUT";
    s.gpis.GpiOutputLabels[1][3] = "Lights";

    {
        // The cast gives null both for a null result and for a form of another class. ASSERT_NE
        // then ends the whole test, so the dialogs further down are not opened either.
        auto* d = dynamic_cast<qvx::frmSetNic*>(t.st->dialogs().Open(DialogId::SetNic));
        ASSERT_NE(d, nullptr);
        Save(r, *d, "settings_network_cards.png");
        // Each block closes its dialog by Cancel, then lets Qt and the station's clock move on
        // before the next one is opened. The pointer d is not used after the click.
        d->cmdCancel.Click();
        Settle();
        t.Advance(10);
    }
    {
        auto* d = dynamic_cast<qvx::frmSetOrvik*>(t.st->dialogs().Open(DialogId::SetOrvik));
        ASSERT_NE(d, nullptr);
        Save(r, *d, "settings_orvik.png");
        d->cmdCancel.Click();
        Settle();
        t.Advance(10);
    }
    {
        auto* d = dynamic_cast<qvx::frmSetServers*>(t.st->dialogs().Open(DialogId::SetServers));
        ASSERT_NE(d, nullptr);
        Save(r, *d, "settings_servers_blank.png");
        // The same form stays open while the clicked node changes what it shows, so each click
        // needs its own Save before the next one.
        d->ClickNode("P01C01I0");
        Save(r, *d, "settings_servers_channel.png");
        d->ClickNode("P00C01I0");
        Save(r, *d, "settings_servers_qc_channel.png");
        d->ClickNode("P01C02I0");
        Save(r, *d, "settings_servers_router.png");
        d->ClickNode("P01C03I0");
        Save(r, *d, "settings_servers_umd.png");
        d->ClickNode("P99C01I0");
        Save(r, *d, "settings_servers_domains.png");
        d->cmdCancel.Click();
        Settle();
        t.Advance(10);
    }
    {
        auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Open(DialogId::SetGen));
        ASSERT_NE(d, nullptr);
        // The names follow the tab indexes, so their order must match the dialog: i = 2 writes
        // settings_general_durations.png. The loop bound has to change with the array.
        const char* tabs[6] = {"colors", "eventbase", "durations", "other", "fonts", "gang"};
        for (int i = 0; i < 6; ++i) {
            d->SSTab1.UserSelectTab(i);
            Save(r, *d, std::string("settings_general_") + tabs[i] + ".png");
        }
        d->cmdCancel.Click();
        Settle();
        t.Advance(10);
    }
    {
        auto* d = dynamic_cast<qvx::frmSetGPI*>(t.st->dialogs().Open(DialogId::SetGPI));
        ASSERT_NE(d, nullptr);
        // Units count from 1 and tabs from 0, so n = 4 selects tab 3 and writes
        // settings_gpi_unit4.png.
        for (int n = 1; n <= 4; ++n) {
            d->Tab1.UserSelectTab(n - 1);
            Save(r, *d, "settings_gpi_unit" + std::to_string(n) + ".png");
        }
        // The loop above ends on tab 3, so the first unit's tab is selected again before its inner
        // tabs are worked. There p = 1 and p = 2 give settings_gpi_outputs2.png and
        // settings_gpi_outputs3.png.
        d->Tab1.UserSelectTab(0);
        for (int p = 1; p <= 2; ++p) {
            d->SSTab2(1).UserSelectTab(p);
            Save(r, *d, "settings_gpi_outputs" + std::to_string(p + 1) + ".png");
        }
        d->cmdCANCEL.Click();
        Settle();
        t.Advance(10);
    }
    {
        auto* d = dynamic_cast<qvx::frmSetVSC*>(t.st->dialogs().Open(DialogId::SetVSC));
        ASSERT_NE(d, nullptr);
        Save(r, *d, "settings_text_import.png");
        d->cmdCANCEL.Click();
        Settle();
        t.Advance(10);
    }
    t.Advance(10);
    Settle();
}

// The dialogs' boxes through Qt as the operator types: a timecode box edits digit by digit with its
// caret where the filter leaves it and spreads a digit over its whole selection, a number box and
// an address box take only their keys, and Escape closes the GPI dialog unsaved.
TEST(SettingsGui, TheBoxesTakeTheOperatorsKeysThroughQt) {
    SettingsOnScreen on;
    station_test::TestStation& t = on.t;
    Settle();
    gui::Renderer& r = on.session->renderer();
    // Focuses the box, places the caret with the from key, sends the keys one by one and ends with
    // Delete. With the caret behind the last character that Delete has nothing to remove, so the
    // expected texts below are just what the filter let through. A missing widget fails the test
    // but returns only from the lambda.
    const auto type = [&](platform::TextBox& box, const char* keys, Qt::Key from) {
        QWidget* w = r.WidgetOf(box);
        EXPECT_NE(w, nullptr) << box.FullName();
        if (!w) return;
        w->setFocus(Qt::OtherFocusReason);
        Settle();
        QTest::keyClick(w, from);
        QTest::keyClicks(w, keys);
        QTest::keyClick(w, Qt::Key_Delete);
        Settle();
    };

    auto* gen = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Open(DialogId::SetGen));
    ASSERT_NE(gen, nullptr);
    gen->SSTab1.UserSelectTab(2);
    Settle();
    // Only digits are typed and the separators stay in place: 00, 00, 12, 00 becomes 00:00:12;00.
    type(gen->txtDur(5), "00001200", Qt::Key_Home);
    EXPECT_EQ(gen->txtDur(5).Text(), "00:00:12;00");
    // With the whole box selected the first 0, 1 or 2 fills every digit and the caret stays.
    type(gen->txtDur(5), "", Qt::Key_Home);
    // The selection and the digit are sent directly, because type() starts with a caret key that
    // would drop the selection.
    QTest::keyClick(r.WidgetOf(gen->txtDur(5)), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(r.WidgetOf(gen->txtDur(5)), "1");
    Settle();
    EXPECT_EQ(gen->txtDur(5).Text(), "11:11:11;11");
    gen->SSTab1.UserSelectTab(3);
    Settle();
    // Emptied first so that the result holds typed keys only: of 4, a, 5 and the point, the two
    // digits remain.
    gen->txtKillDays.SetText("");
    type(gen->txtKillDays, "4a5.", Qt::Key_End);
    EXPECT_EQ(gen->txtKillDays.Text(), "45");
    gen->cmdCancel.Click();
    Settle();

    auto* gpi = dynamic_cast<qvx::frmSetGPI*>(t.st->dialogs().Open(DialogId::SetGPI));
    ASSERT_NE(gpi, nullptr);
    gpi->txtPT(1).SetText("");
    type(gpi->txtPT(1), "8a9.0", Qt::Key_End);
    EXPECT_EQ(gpi->txtPT(1).Text(), "890");
    gpi->txtIP(1).SetText("");
    // The filter works key by key and drops x and the minus sign but keeps the points. It does not
    // ask for a complete address, so three parts are accepted as typed.
    type(gpi->txtIP(1), "10.x0.-1", Qt::Key_End);
    EXPECT_EQ(gpi->txtIP(1).Text(), "10.0.1");
    // Escape is sent to the text box that has the focus, not to the form, so this also covers the
    // key's way from a control to its dialog. gpi is not used afterwards.
    QTest::keyClick(r.WidgetOf(gpi->txtIP(1)), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(t.st->dialogs().IsOpen(DialogId::SetGPI));
    EXPECT_EQ(t.st->settings().gpis.GpiPort[1], "890") << "the default, nothing saved";
}
