#include "device_server/main_window.h"

#include "device_server/device_server.h"

namespace brindle {

frmMain::frmMain(DeviceServer& server) : platform::Form(server.desktop(), "frmMain"), ds_(server) {
    SetCaption("Device Server KRT Version " + DeviceServerVersionText());
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 9600, 7200);
}

}  // namespace brindle
