// The tape-deck and router settings dialogs in the station: the Settings menu's "VTR Settings"
// and "Router Settings" open them through DialogWindows, which asks for an Administrator first.
#pragma once

namespace qvx {

class Station;
class DeviceLinkSubsystem;

// Installs the factories of frmSetVTR and frmSetRTR; called once by the device link subsystem.
void InstallDeviceSettingsDialogs(Station& st, DeviceLinkSubsystem& devices);

}  // namespace qvx
