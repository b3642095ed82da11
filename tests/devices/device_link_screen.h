// A test station with the device links, on screen (Qt's offscreen platform unless a display is
// set): made, started with the Qt front end drawing its windows, the default administrator logged
// on and the layout restore done. Shared by the device windows' screen tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "devices/device_link_subsystem.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

namespace device_link_test {

class DeviceLinkScreen {
public:
    // `t` is set up (its folder, extra_ini) but not made yet.
    DeviceLinkScreen(station_test::TestStation& t, const std::string& program) : args_(program) {
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        session_.emplace(args_.argc, args_.argv, t.loop, t.desktop);
        t.st->Start();
        t.LoginAsAdmin();
        t.Advance(100);
        qvx_test::Settle();
    }

    gui::Renderer& renderer() { return session_->renderer(); }

private:
    qvx_test::GuiArgs args_;
    std::optional<gui::GuiSession> session_;
};

}  // namespace device_link_test
