// The station settings dialogs join the station here: the Settings menu's "Network Card
// Settings", "Server Settings", "General Settings", "GPI Settings" and "Orvik Settings" open the
// windows of this folder. Each dialog is modeless, edits only its own controls (or a working
// copy) until its OK button, and closes, forgetting its edits, as soon as another window of the
// station becomes active.
#pragma once

#include <string>
#include <string_view>

#include "station/station_subsystem.h"

namespace platform {
class Form;
}

namespace qvx {

class Station;

class SettingsDialogs : public StationSubsystem {
public:
    void Attach(Station& st) override;
};

// --- Shared by the dialogs --------------------------------------------------------------------

// An address as the station's sockets and servers need it: four numbers 0..255 joined by dots
// ("192.168.90.131"), nothing else. Leading and trailing blanks are not part of it.
bool IsDottedQuad(std::string_view address);
// A UDP port number 1..65535 written in decimal digits only.
bool IsPortNumber(std::string_view port);

// Writes QVX.INI from the station's tables. A failure is shown to the operator ("Warning!") and
// false returned, so that the dialog stays open with its edits.
bool SaveStationSettings(Station& st);

// The settings dialogs close themselves when the operator turns to another station window;
// message boxes and the colour and font pickers are not station windows.
void CloseOnDeactivate(platform::Form& dialog);

// The key filter of address boxes: digits, "." and Backspace pass.
void FilterAddressKey(int& key_ascii);
// The key filter of number boxes: digits and Backspace pass.
void FilterDigitKey(int& key_ascii);

}  // namespace qvx
