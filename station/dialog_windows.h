// The dialogs the main window opens that are not views of a screen layout: the station settings
// dialogs of the Settings menu and the event editor. Each is made by the factory its subsystem
// installs; until then by a placeholder with the dialog's title. Every dialog is single-instance:
// opening it again brings the open one forward.
//
// The settings dialogs change how the station talks to its equipment, so opening one needs an
// Administrator logged in now; the Settings menu being hidden from others is not relied on (a
// menu can be reached by its shortcut, or stay open across a logoff).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
struct GeneralSettings;

enum class DialogId {
    SetProc,          // frmSetProc        "TBX 410/510 Settings"
    SetJLC,           // frmSetJLC         "External Controller Settings"
    SetFastSubClip,   // frmSetFastSubClip "Fast SubClip Tool Settings"
    SetGen,           // frmSetGen         "General Settings"
    SetSBFilter,      // frmSetSBFilter    "VozavIvav Filter Settings"
    SetNic,           // frmSetNic         "Network Card Settings"
    SetRTR,           // frmSetRTR         "Router Settings"
    SetServers,       // frmSetServers     "Server Settings"
    SetVSC,           // frmSetVSC         "Virtual Subclip / Digitizing Text File Import Settings"
    SetVTR,           // frmSetVTR         "VTR Settings"
    SetKV2,           // frmSetKV2         "KV1 / KV3 / KV2 Settings"
    AddEvent,         // frmAddEvent       the event editor
    SetGPI,           // frmSetGPI         "GPI Settings"
    SetOrvik,         // frmSetOrvik       "Orvik Settings"
    EventCSV,         // frmEventCSV       "Import CSV File" (the EventBase's CSV import)
};
inline constexpr int kDialogCount = 15;

std::string DialogWindowName(DialogId id);
std::string DialogTitle(DialogId id);
// Whether opening the dialog needs an Administrator (every settings dialog).
bool DialogNeedsAdministrator(DialogId id);

// Windows that show settings the station settings dialogs change at once (fonts, user-field
// titles, domain names, channel labels, device labels and key locks) register here; the dialogs tell them after a save. A
// window that is not open costs nothing: its subsystem reads the settings when it opens one.
class SettingsListener {
public:
    virtual ~SettingsListener() = default;
    // The general settings were applied: font slot 1 to the ID and description labels of the
    // open channel panels, tape-deck panels, segmenting and digitizing views; font slot 2 to the
    // SpotBase and event grids (the dialog refills the grids itself afterwards).
    virtual void FontsChanged() {}
    // The general settings were applied: the open windows that show one of them in a caption (the
    // segmenting views' Split page shows the split durations on its buttons) show it anew.
    virtual void GeneralSettingsChanged() {}
    // The Orvik settings were saved: the SpotBase grid's user-field headings (columns 17..20).
    virtual void UserFieldTitlesChanged() {}
    // The server settings were committed: the SpotBase tree's node of the domain shows its new
    // name.
    virtual void DomainNameChanged(int domain, const std::string& name) { (void)domain; (void)name; }
    // The server settings were committed: the channel panels (slots 1..12) and the QC view
    // (slot 0) show their channel's label again at their next refresh (PanelLabelRefresh), the
    // overviews, the QC picons, the gang window and the digitizing views at once.
    virtual void ChannelLabelsChanged() {}
    // The tape-deck, router, processing-amplifier or converter settings were saved: the open
    // windows that name those devices (the overall VTR view, the router take panel, the unit
    // panels' pills, titles and key-lock lamps) show the new labels and locks at once.
    virtual void DeviceSettingsChanged() {}
};

// The general settings' font of slot n (1: the ID and description readouts of the panels and list
// views, 2: the SpotBase and event grids) laid over `base`: a slot without a name leaves `base`
// as it is, a size of 0 keeps the base's size. Every window that shows a slot's font at its load
// and on FontsChanged takes it from here.
platform::Font SettingsFont(const GeneralSettings& g, int slot, platform::Font base);

using DialogFactory = std::function<std::unique_ptr<platform::Form>(Station& station)>;

// The window of a dialog whose subsystem is not built yet.
class PlaceholderDialog : public platform::Form {
public:
    PlaceholderDialog(Station& station, DialogId id);

    platform::Label lblTITLE{*this, "lblTITLE"};
    platform::CommandButton cmdClose{*this, "cmdClose", "Close"};
};

class DialogWindows {
public:
    explicit DialogWindows(Station& station);
    ~DialogWindows();
    DialogWindows(const DialogWindows&) = delete;
    DialogWindows& operator=(const DialogWindows&) = delete;

    void SetFactory(DialogId id, DialogFactory factory);

    // Opens the dialog (modeless) and brings it forward; a settings dialog first asks the
    // privilege check for an Administrator and opens nothing on a refusal. Returns the window,
    // or nullptr when refused.
    platform::Form* Open(DialogId id);
    // The start-up's network problem: the network-card settings are shown at once so that the
    // operator sees which card is wrong, before anyone can have logged in.
    platform::Form* OpenAtStartup(DialogId id);

    platform::Form* Window(DialogId id) const;
    bool IsOpen(DialogId id) const;

    // Called when the dialog has gone.
    std::function<void(DialogId id)> OnClosed;

    // The windows told when a settings dialog has applied its settings (not owned).
    void AddSettingsListener(SettingsListener* listener);
    void RemoveSettingsListener(SettingsListener* listener);
    const std::vector<SettingsListener*>& SettingsListeners() const { return listeners_; }
    // Tells every listener through tell(listener), walking a copy of the list so that a listener
    // may leave while it is told.
    void TellSettingsListeners(const std::function<void(SettingsListener&)>& tell) const;

private:
    platform::Form* Show(DialogId id);

    Station& st_;
    std::array<DialogFactory, kDialogCount> factories_;
    std::array<std::unique_ptr<platform::Form>, kDialogCount> windows_;
    std::vector<std::unique_ptr<platform::Form>> graveyard_;
    std::vector<SettingsListener*> listeners_;
};

}  // namespace qvx
