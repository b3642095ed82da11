// The station settings dialogs join the station here: the Settings menu's "Network Card
// Settings", "Server Settings", "General Settings", "GPI Settings", "Orvik Settings" and "Virtual
// Subclip / Digitizing Text File Import Settings" open the windows of this folder. Each dialog is
// modeless, edits only its own controls (or a working copy) until its OK button, and closes,
// forgetting its edits, as soon as another window of the station becomes active.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "station/dialog_windows.h"
#include "station/station_subsystem.h"

namespace platform {
class CommandButton;
class Form;
class Frame;
class Label;
class TextBox;
template <class T>
class ControlArray;
}

namespace qvx {

class Station;

// The dialogs change the station's settings and save them; the server settings dialog puts the
// saved servers into the server link at once.
class SettingsDialogs : public StationSubsystem {
public:
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

private:
    std::optional<StationParts> parts_;
};

// --- Shared by the dialogs --------------------------------------------------------------------

// An address as the station's sockets and servers need it: four numbers 0..255 joined by dots
// ("192.168.90.131"), nothing else. Leading and trailing blanks are not part of it.
bool IsDottedQuad(std::string_view address);
// A UDP port number 1..65535 written in decimal digits only.
bool IsPortNumber(std::string_view port);

// Writes QVX.INI from the station's tables and puts the saved values into use (the server link and
// the recordings its replies set going). A failure is shown to the operator ("Warning!") and false
// returned, so that the dialog stays open with its edits; `put_back` first restores the settings
// in force before the dialog stored into them: the box's own loop runs the station's timers, which
// must not act on values the file could not keep.
bool SaveStationSettings(Station& st, const std::function<void()>& put_back = {});

// A settings dialog's Apply And Save with QVX.INI written beside the loop, so that the automation's
// starts go out on time meanwhile (Station::SaveSettingsBesideLoop). `change` makes the dialog's
// edits in the settings the file is written from and, once the file holds them, in the settings in
// force, the server link and the replies following them; `saved` runs then for the windows that
// show them, told whether the dialog is still open (to close it). A write that fails leaves every
// setting as it was and is told in the save's box; the dialog stays open with its edits. While
// the write runs, Running() holds and the dialog's Apply does nothing.
class SettingsSaveBesideLoop {
public:
    bool Running() const { return running_; }
    void Start(Station& st, platform::Form& dialog, int& box_depth, std::function<void(Settings&)> change,
               std::function<void(bool dialog_open)> saved);

private:
    bool running_ = false;
    // Let go of with the dialog: an outcome that comes after it closed leaves it alone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The settings dialogs close themselves when the operator turns to another station window;
// message boxes and the colour and font pickers are not station windows. While `box_depth` is
// above 0 the dialog shows a box of its own (platform::OwnBoxScope) and stays open.
void CloseOnDeactivate(platform::Form& dialog, const int& box_depth);

// A settings dialog's window: a fixed border without minimise and maximise buttons, not on the
// task bar, centred on the screen, its inside width x height twips.
void MakeSettingsDialogWindow(platform::Form& dialog, int width, int height);

// The small dialogs of four labelled boxes (1..4) in a frame over OK and Cancel: their window and
// the places of their controls; each box takes up to 15 characters.
void LayoutFourBoxDialog(platform::Form& dialog, platform::Frame& frame, platform::ControlArray<platform::Label>& labels,
                         platform::ControlArray<platform::TextBox>& boxes, platform::CommandButton& ok,
                         platform::CommandButton& cancel);

// `values` with the four boxes' trimmed texts in 1..4.
std::array<std::string, 5> FourBoxValues(std::array<std::string, 5> values,
                                         platform::ControlArray<platform::TextBox>& boxes);

// The key filter of address boxes: digits, "." and Backspace pass.
void FilterAddressKey(int& key_ascii);
// The key filter of number boxes: digits and Backspace pass.
void FilterDigitKey(int& key_ascii);

}  // namespace qvx
