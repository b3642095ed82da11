#include "station/main_window.h"

#include "station/station.h"

namespace qvx {

MDIMain::MDIMain(Station& station) : platform::Form(station.desktop(), "MDIMain"), st_(station) {
    SetMdiParent(true);
    SetCaption("QVX");
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 15360, 11520);
}

}  // namespace qvx
