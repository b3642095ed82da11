/*
 * Registers with the station's dialogs how to build the tape-deck and the router settings dialogs,
 * each made anew when its factory is called.
 */
#include "devices/device_settings_dialogs.h"

#include <memory>

#include "devices/deck/vtr_settings_dialog.h"
#include "devices/device_link_subsystem.h"
#include "devices/router/router_settings_dialog.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

// Both factories hold devices by reference, so it must still exist whenever a dialog is opened.
void InstallDeviceSettingsDialogs(Station& st, DeviceLinkSubsystem& devices) {
    st.dialogs().SetFactory(DialogId::SetVTR, [&devices](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetVTR>(station, devices);
    });
    st.dialogs().SetFactory(DialogId::SetRTR, [&devices](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetRTR>(station, devices.SettingsToChange());
    });
}

}  // namespace qvx
