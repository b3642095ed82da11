// The view windows of the main window: the 15 kinds of view a screen layout records (51 windows
// counting the slots of the multi-instance views), how the menus and the toolbar open them, how
// a layout restore opens, places, switches and closes them, and what each reports for a layout
// save.
//
// A view opened from a menu or the toolbar opens where new views cascade (one title bar below
// and right of the last); a view opened by a layout restore opens where the layout says.
//
// Each kind's window is made by the factory its subsystem installs (SetFactory). Until then a
// kind is made by PlaceholderView: a plain window with the view's title, so that the slot rules,
// the layout save and the restore already work and need no change when a real view arrives.
//
// Multi-instance views (channel panels and segmenting views 1..12, tape-deck and digitizing
// views 1..8) live in slots with an open flag and a selection (WindowChannel, VTRViewSelection,
// SegmentingViewChannel, DigitizeViewVTR); a window knows its slot from its Tag. The processing-
// amplifier and converter panels keep a unit (ProcPanelUnit, KV2PanelUnit). The SpotBase window
// and the EventBase view stay loaded while closed and are shown and hidden.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/number_reading.h"
#include "core/timecode.h"
#include "core/view_registry.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

// A view window of the main window (an MDI child). Each view kind's window derives from it.
class ViewForm : public platform::Form {
public:
    ViewForm(Station& station, ViewKindId kind, std::string name);

    ViewKindId kind() const { return kind_; }
    Station& station() const { return st_; }
    // The slot the window lives in, read from its Tag every time (0 for single windows).
    int Slot() const;
    // The station's tables now name another channel, tape deck or unit for this window
    // (SV_CHANGE, VTR_CHANGE, PROC_CHANGE, KV2_CHANGE and the segmenting and digitizing views'
    // relabelling).
    virtual void SelectionChanged() {}

protected:
    Station& st_;

private:
    ViewKindId kind_;
};

// The window of a view kind whose subsystem is not built yet: the view's title, its slot and what
// it shows.
class PlaceholderView : public ViewForm {
public:
    PlaceholderView(Station& station, ViewKindId kind, int slot);
    void SelectionChanged() override;

    platform::Label lblTITLE{*this, "lblTITLE"};
    platform::Label lblSHOWS{*this, "lblSHOWS"};

private:
    void ShowSelection();
};

// The title of a view kind ("Server View", "Router View" ...).
std::string ViewTitle(ViewKindId kind);
// The window class of a kind ("frmSRV").
std::string ViewWindowName(ViewKindId kind);
// The size a view opens with (twips).
struct ViewSize {
    int width = 0, height = 0;
};
ViewSize DefaultViewSize(ViewKindId kind);

using ViewFactory = std::function<std::unique_ptr<ViewForm>(Station& station, int slot)>;

// What the main window hands to the next segmenting or digitizing view that starts.
struct ViewHandOver {
    Timecode SubClipSOM;   // 00:00:00;00 until a panel hands its marks over
    Timecode SubClipEOM;
    int16_t SegmentingStartChannel = 0;
    Timecode DigitizeMarkIn;
    Timecode DigitizeMarkOut;
    int16_t DigitizeStartVTR = 0;
    // The channel panel or tape-deck view the external controller drives (0: another window).
    int16_t SearchKnobPanel = 0;
};

class ViewWindows {
public:
    explicit ViewWindows(Station& station);
    ~ViewWindows();
    ViewWindows(const ViewWindows&) = delete;
    ViewWindows& operator=(const ViewWindows&) = delete;

    // Installs a kind's window maker (the view's own subsystem); nothing: the placeholder.
    void SetFactory(ViewKindId kind, ViewFactory factory);
    // Installs the reporters and restorers of every kind in the station's view registry.
    void RegisterWithLayouts();

    // --- The menus and the toolbar ------------------------------------------------------------
    // A new multi-instance view in the first free slot (nothing, without a message, when every
    // slot is used; the channel or deck handed over for it is then dropped). Returns the slot, 0
    // when none.
    int OpenNewView(ViewKindId kind);
    // Shows a single view (opening it when it is not open) and, with focus, activates it.
    void ShowView(ViewKindId kind, bool focus);

    // --- Tables ---------------------------------------------------------------------------------
    int SlotCount(ViewKindId kind) const;   // 12 or 8 for multi-instance kinds, else 0
    bool IsOpen(ViewKindId kind, int slot = 0) const;
    ViewForm* Window(ViewKindId kind, int slot = 0) const;
    // WindowChannel, VTRViewSelection, SegmentingViewChannel, DigitizeViewVTR (slot 1..), or the
    // unit of the processing-amplifier and converter panels (slot 0).
    int16_t Selection(ViewKindId kind, int slot = 0) const;
    void SetSelection(ViewKindId kind, int slot, int16_t selection);
    ViewHandOver& handover() { return handover_; }

    // Closes a view: unloads it, or hides the SpotBase window and the EventBase view.
    void CloseView(ViewKindId kind, int slot = 0);
    // Loads a view that stays loaded while closed without showing it (the SpotBase window at
    // start-up).
    void LoadHidden(ViewKindId kind);

    // --- Screen layouts -----------------------------------------------------------------------
    void RestoreView(const LayoutView& view, const ScreenLayoutEntry& entry);
    ViewPlacement ReportView(ViewKindId kind, int slot) const;

private:
    struct Slot {
        std::unique_ptr<ViewForm> window;
        bool open = false;
        int16_t selection = 0;
    };
    Slot* SlotOf(ViewKindId kind, int slot);
    const Slot* SlotOf(ViewKindId kind, int slot) const;
    ViewForm& Create(ViewKindId kind, int slot);
    void Unloaded(ViewKindId kind, int slot, ViewForm* window);
    void SyncLink();
    void Place(ViewForm& w, int left, int top, int width, int height);
    void RestoreSlot(const ViewKind& kind, int slot, const ScreenLayoutEntry& entry);
    void RestoreUnit(const ViewKind& kind, const ScreenLayoutEntry& entry);
    void RestoreShownHidden(const ViewKind& kind, const ScreenLayoutEntry& entry);
    void RestoreOwnSize(const ViewKind& kind, const ScreenLayoutEntry& entry);

    Station& st_;
    std::array<ViewFactory, kViewKindCount> factories_;
    std::array<std::vector<Slot>, kViewKindCount> slots_;   // [0] single windows, [1..n] slots
    ViewHandOver handover_;
    std::vector<std::unique_ptr<ViewForm>> graveyard_;
};

}  // namespace qvx
