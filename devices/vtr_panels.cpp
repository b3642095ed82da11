/*
 * Stands between the device link and the tape-deck panel windows. The constructor registers the
 * factory that builds a panel for a view slot and takes over three of the link's window hooks; a
 * call from the link then goes to the started panels concerned and on to the hook that was there
 * before. In the other direction, panels read deck state, settings and their slot's selection
 * here, and send their blocks through it, with view and deck numbers range-checked before they
 * index anything in this code.
 */
#include "devices/vtr_panels.h"

#include "core/device_link_protocol.h"
#include "core/settings.h"
#include "devices/device_link_subsystem.h"
#include "devices/vtr_panel.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {
// Namespace-scope objects, because Label and Status return references: a temporary made for an
// out-of-range deck would be gone before the caller read it.
const std::string kNoText;
const VTRStatus kNoStatus;
}  // namespace

VtrPanels::VtrPanels(Station& st, DeviceLinkSubsystem& device_link) : st_(st), dl_(device_link) {
    st.views().SetFactory(ViewKindId::VtrView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmVTR>(station, *this);
    });
    // The link paints the panels that show a deck; a window of another subsystem that set these
    // hooks first is still told.
    DeviceWindowHooks& h = dl_.window_hooks();
    // The earlier hooks must be moved out before the assignments below overwrite them, or the
    // chain would end here.
    next_paint_ = std::move(h.paint_vtr_panel);
    next_time_ = std::move(h.vtr_panel_time);
    next_responding_ = std::move(h.vtr_responding);
    h.paint_vtr_panel = [this](int view, int vtr) { PaintPanel(view, vtr); };
    h.vtr_panel_time = [this](int view, const std::string& tc) { PanelTime(view, tc); };
    h.vtr_responding = [this](int vtr, bool responding) { Responding(vtr, responding); };
}

// The installed hooks capture this object, so they have to leave the link before it dies; putting
// the saved ones back does both jobs.
VtrPanels::~VtrPanels() {
    DeviceWindowHooks& h = dl_.window_hooks();
    h.paint_vtr_panel = std::move(next_paint_);
    h.vtr_panel_time = std::move(next_time_);
    h.vtr_responding = std::move(next_responding_);
}

frmVTR* VtrPanels::Panel(int view) const {
    if (view < 1 || view > kDeviceViewSlots) return nullptr;
    // The cast also yields nullptr when the slot's window is of another type, so callers need only
    // one null test.
    return dynamic_cast<frmVTR*>(st_.views().Window(ViewKindId::VtrView, view));
}

int VtrPanels::Selection(int view) const {
    if (view < 1 || view > kDeviceViewSlots) return 0;
    return st_.views().Selection(ViewKindId::VtrView, view);
}

void VtrPanels::SetSelection(int view, int vtr) {
    // Deck 0 is accepted here, unlike in Send; a number outside 0..kVtrCount leaves the old
    // selection standing.
    if (view < 1 || view > kDeviceViewSlots || vtr < 0 || vtr > kVtrCount) return;
    st_.views().SetSelection(ViewKindId::VtrView, view, static_cast<int16_t>(vtr));
}

const std::string& VtrPanels::Timecode(int vtr) const { return dl_.link().VTRTimecode(vtr); }

const VTRStatus& VtrPanels::Status(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount ? dl_.link().Status(vtr) : kNoStatus;
}

bool VtrPanels::NotResponding(int vtr) const { return dl_.link().VTRNotResponding(vtr); }

const std::string& VtrPanels::Label(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount ? st_.settings().vtrs.VTRLabel[static_cast<size_t>(vtr)] : kNoText;
}

bool VtrPanels::KeyLocked(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount && st_.settings().vtrs.VTRKeyLock[static_cast<size_t>(vtr)];
}

void VtrPanels::Send(int vtr, std::string_view block) {
    if (vtr < 1 || vtr > kVtrCount || block.empty()) return;
    dl_.SendDeviceServerCommand(kDeviceKindVtr, vtr, block, kRequestTagOrdinary);
}

void VtrPanels::PaintPanel(int view, int vtr) {
    // A panel that exists but has not started is skipped, yet the earlier hook is called either
    // way.
    if (frmVTR* p = Panel(view); p && p->Started()) p->PaintVTRPanel(vtr);
    if (next_paint_) next_paint_(view, vtr);
}

void VtrPanels::PanelTime(int view, const std::string& timecode) {
    if (frmVTR* p = Panel(view); p && p->Started()) p->ShowTimecode(timecode);
    if (next_time_) next_time_(view, timecode);
}

// The link names only the deck, so each slot is searched: two panels showing deck 3 are both
// repainted. The earlier hook runs once, after the loop, not once per panel.
void VtrPanels::Responding(int vtr, bool responding) {
    // The link has emptied the deck's time code (the panels show dashes at once); the panels show
    // no transport state while the deck is silent, and the warning tick names it.
    for (int view = 1; view <= kDeviceViewSlots; ++view)
        if (frmVTR* p = Panel(view); p && p->Started() && Selection(view) == vtr) p->PaintVTRPanel(vtr);
    if (next_responding_) next_responding_(vtr, responding);
}

}  // namespace qvx
