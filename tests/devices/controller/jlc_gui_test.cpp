// The key assignment dialog on screen (Qt's offscreen platform): opened from the Settings menu,
// each of its four pages drawn with the controller's picture, every caption fitting, a hint shown
// in the picture's display; saved as screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "devices/controller/controller_subsystem.h"
#include "devices/controller/jlc_settings_dialog.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

namespace {

TEST(JlcDialogGui, FourPagesOverTheControllerPicture) {
    qvx_test::UseOffscreenUnlessSet();
    station_test::TestStation t;
    t.extra_ini = "[SV 1]\r\nSV_Label=Studio A\r\n[VTR 1]\r\nVTR_Label=Edit Suite A\r\n";
    qvx_test::GuiArgs args("jlc_gui_test");
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
    std::optional<gui::GuiSession> session;
    session.emplace(args.argc, args.argv, t.loop, t.desktop);
    t.st->Start();
    t.LoginAsAdmin();
    t.Advance(100);
    qvx_test::Settle();
    gui::Renderer& r = session->renderer();

    t.w().menuSetKnob.Click();
    auto* d = dynamic_cast<qvx::frmSetJLC*>(t.st->dialogs().Window(qvx::DialogId::SetJLC));
    ASSERT_NE(d, nullptr);
    qvx_test::Settle();
    QWidget* w = r.WindowOf(*d);
    ASSERT_NE(w, nullptr);
    const char* const names[] = {"jlc_server_keys.png", "jlc_vtr_keys.png", "jlc_router_keys.png", "jlc_proc_keys.png"};
    for (int page = 0; page < qvx::kJlcPages; ++page) {
        d->SSTab1.UserSelectTab(page);
        d->KeyMouseMove(page, page == 0 ? 11 : 0);   // a hint in the display
        qvx_test::Settle();
        const auto overflows = gui::FindTextOverflows(r, *d);
        EXPECT_TRUE(overflows.empty()) << "page " << page << "\n" << gui::Describe(*d, overflows);
        const QImage shot = qvx_test::SaveScreenshotImage(w, names[page]);
        // The drawing's display shows the hint in its own colours.
        EXPECT_GT(qvx_test::CountColour(shot, QColor(24, 52, 40)), 200) << names[page];
    }
    d->cmdCANCEL.Click();
    qvx_test::Settle();
    session.reset();
}

}  // namespace
