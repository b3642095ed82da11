/*
 * Keeps at most one current window for each dialog id, in a slot that is filled on opening and
 * emptied on unload. Open goes through the privilege check and OpenAtStartup past it; both end in
 * Show, which makes the window with its factory or falls back to a placeholder. An unloaded window
 * moves from its slot to the graveyard and is destroyed by way of the event loop, as its own code
 * may still be running. The list of settings listeners is independent of the windows.
 */
#include "station/dialog_windows.h"

#include "core/settings.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {
// The id is the index into both arrays, so the enum has to count up from 0 without gaps and
// kDialogCount has to match: EventCSV is 14, the last of 15 slots.
size_t Index(DialogId id) { return static_cast<size_t>(id); }
}  // namespace

std::string DialogWindowName(DialogId id) {
    switch (id) {
        case DialogId::SetProc: return "frmSetProc";
        case DialogId::SetJLC: return "frmSetJLC";
        case DialogId::SetFastSubClip: return "frmSetFastSubClip";
        case DialogId::SetGen: return "frmSetGen";
        case DialogId::SetSBFilter: return "frmSetSBFilter";
        case DialogId::SetNic: return "frmSetNic";
        case DialogId::SetRTR: return "frmSetRTR";
        case DialogId::SetServers: return "frmSetServers";
        case DialogId::SetVSC: return "frmSetVSC";
        case DialogId::SetVTR: return "frmSetVTR";
        case DialogId::SetKV2: return "frmSetKV2";
        case DialogId::AddEvent: return "frmAddEvent";
        case DialogId::SetGPI: return "frmSetGPI";
        case DialogId::SetOrvik: return "frmSetOrvik";
        case DialogId::EventCSV: return "frmEventCSV";
    }
    // Reached only by a value outside the enum; as the switch has no default case, compilers can
    // warn when a new id is left out.
    return "frmDialog";
}

std::string DialogTitle(DialogId id) {
    switch (id) {
        case DialogId::SetProc: return "TBX 410/510 Settings";
        case DialogId::SetJLC: return "External Controller Settings";
        case DialogId::SetFastSubClip: return "Fast SubClip Tool Settings";
        case DialogId::SetGen: return "General Settings";
        case DialogId::SetSBFilter: return "VozavIvav Filter Settings";
        case DialogId::SetNic: return "Network Card Settings";
        case DialogId::SetRTR: return "Router Settings";
        case DialogId::SetServers: return "Server Settings";
        case DialogId::SetVSC: return "Virtual Subclip / Digitizing Text File Import Settings";
        case DialogId::SetVTR: return "VTR Settings";
        case DialogId::SetKV2: return "KV1 / KV3 / KV2 Settings";
        case DialogId::AddEvent: return "Add Event";
        case DialogId::SetGPI: return "GPI Settings";
        case DialogId::SetOrvik: return "Orvik Settings";
        case DialogId::EventCSV: return "Import CSV File";
    }
    return "";
}

// Written as a list of exceptions, so an id added to the enum needs an Administrator until it is
// named here.
bool DialogNeedsAdministrator(DialogId id) { return id != DialogId::AddEvent && id != DialogId::EventCSV; }

PlaceholderDialog::PlaceholderDialog(Station& station, DialogId id)
    : platform::Form(station.desktop(), DialogWindowName(id)) {
    SetCaption(DialogTitle(id));
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 6000, 2400);
    lblTITLE.SetCaption(DialogTitle(id));
    lblTITLE.Move(240, 240, 5400, 600);
    cmdClose.Move(4440, 1320, 1215, 375);
    cmdClose.SetCancel(true);
    cmdClose.OnClick = [this] { Unload(); };
}

DialogWindows::DialogWindows(Station& station) : st_(station) {}

DialogWindows::~DialogWindows() {
    for (auto& w : windows_) {
        // The hook works on the slots and the graveyard; cleared first, it cannot run while these
        // members are being destroyed.
        if (w) w->AfterUnload = nullptr;
    }
}

// A window already in the slot stays as it is; the new factory counts from the next time the slot
// is empty.
void DialogWindows::SetFactory(DialogId id, DialogFactory factory) {
    factories_[Index(id)] = std::move(factory);
}

// Slot 0, a slot past the array and a name of blanks all give back the base unchanged. With a name
// set and a stored size of 0, a base of size 8 stays at 8 but takes the stored name, bold and
// italic.
platform::Font SettingsFont(const GeneralSettings& g, int slot, platform::Font base) {
    if (slot < 1 || slot >= static_cast<int>(g.FontNames.size())) return base;
    const auto n = static_cast<size_t>(slot);
    if (Trim(g.FontNames[n]).empty()) return base;
    base.name = g.FontNames[n];
    if (g.FontSizes[n] > 0) base.size = g.FontSizes[n];
    base.bold = g.FontBold[n];
    base.italic = g.FontItalic[n];
    return base;
}

// Null and repeated registrations are dropped, so a listener is told once per change and a single
// removal is enough.
void DialogWindows::AddSettingsListener(SettingsListener* listener) {
    if (!listener) return;
    for (SettingsListener* l : listeners_)
        if (l == listener) return;
    listeners_.push_back(listener);
}

void DialogWindows::RemoveSettingsListener(SettingsListener* listener) {
    std::erase(listeners_, listener);
}

void DialogWindows::TellSettingsListeners(const std::function<void(SettingsListener&)>& tell) const {
    // A listener removed during the walk is still in the copy and is told, so it must live until
    // the walk ends; one added meanwhile is first told the next time.
    for (SettingsListener* l : std::vector(listeners_)) tell(*l);
}

platform::Form* DialogWindows::Window(DialogId id) const { return windows_[Index(id)].get(); }

bool DialogWindows::IsOpen(DialogId id) const {
    const platform::Form* w = Window(id);
    // A slot can hold a window that has been made but is not loaded, so the pointer alone does not
    // mean open.
    return w && w->Loaded();
}

platform::Form* DialogWindows::Open(DialogId id) {
    // Asked at each call, even if the dialog is already open: on a refusal it is not brought
    // forward either.
    if (DialogNeedsAdministrator(id) &&
        st_.privileges().CheckPrivilege(kAdministrator) != kPrivilegeGo) {
        return nullptr;
    }
    return Show(id);
}

platform::Form* DialogWindows::OpenAtStartup(DialogId id) { return Show(id); }

platform::Form* DialogWindows::Show(DialogId id) {
    auto& slot = windows_[Index(id)];
    if (!slot) {
        // No factory and a factory that returns null both lead to the placeholder, so the slot is
        // filled from here on.
        if (const DialogFactory& make = factories_[Index(id)]) slot = make(st_);
        if (!slot) slot = std::make_unique<PlaceholderDialog>(st_, id);
        platform::Form* raw = slot.get();
        raw->AfterUnload = [this, id, raw] {
            auto& s = windows_[Index(id)];
            // A window that no longer holds the slot must not evict the one that does.
            if (s.get() != raw) return;
            // The server settings pause the channel watchdogs while they are open.
            if (id == DialogId::SetServers) st_.link().ServerSettingsOpen = false;
            // The slot is empty from here, so OnClosed already finds the dialog closed and may
            // open a fresh one.
            graveyard_.push_back(std::move(s));
            st_.loop().Post([this] { st_.desktop().DestroyAllLater(graveyard_); });
            if (OnClosed) OnClosed(id);
        };
        // The server settings pause the channel watchdogs from the menu choice until their load
        // is over; a second choice while they are open loads nothing and pauses nothing.
        if (id == DialogId::SetServers) st_.link().ServerSettingsOpen = true;
    }
    // Kept apart from the slot, which is emptied if the window unloads while it is being shown.
    platform::Form* w = slot.get();
    w->Show();
    w->Activate();
    return w;
}

}  // namespace qvx
