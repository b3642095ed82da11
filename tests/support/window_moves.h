// A desktop observer that records the window moves a form asks of the front end (a press on a
// painted title bar), and nothing else.
#pragma once

#include <vector>

#include "forms/forms.h"

namespace qvx_test {

struct WindowMoveRecorder : platform::DesktopObserver {
    std::vector<platform::Form*> moves;
    void FormLoaded(platform::Form&) override {}
    void FormUnloaded(platform::Form&) override {}
    void FormDestroyed(platform::Form&) override {}
    void ControlAdded(platform::Control&) override {}
    void ActiveFormChanged(platform::Form*) override {}
    void RunModal(platform::Form&) override {}
    void ShowPopupMenu(platform::Form&, platform::Menu&, int, int) override {}
    void BeginWindowDrag(platform::Form& form) override { moves.push_back(&form); }
    void BeginDrag(platform::Control&) override {}
};

}  // namespace qvx_test
