/*
 * Stands between the tape-deck panels and the device link. It makes the panels for the station's
 * view windows, answers their questions about a deck from the link and the settings, and sends
 * their command blocks to the deck's server. In the other direction, device events come in and go
 * on to the started panels whose slot has that deck selected. Views and decks both count from 1,
 * and 0 stands for no deck.
 */
#include "devices/deck/vtr_panels.h"

#include "core/device_link_protocol.h"
#include "channel_views/channel_menu_roles.h"
#include "core/settings.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "devices/deck/vtr_panel.h"
#include "device_link/device_link.h"
#include "device_link/device_window_site.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {
// Label and Status return references, so a deck number out of range needs an object that outlives
// the call.
const std::string kNoText;
const VTRStatus kNoStatus;
}  // namespace

VtrPanels::VtrPanels(Station& st, DeviceWindowSite& device_link) : st_(st), dl_(device_link) {
    // The factory keeps `this` and each panel gets a reference to it, so this object must outlive
    // the panels and the last call of the factory.
    st.views().SetFactory(ViewKindId::VtrView, [this](Station& station, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmVTR>(station, *this);
    });
    dl_.link().Events().Subscribe(kDeviceKindVtr, DeviceEvents::kEveryDevice, *this);
}

// The link's event lists hold a bare pointer to this object, so it has to leave them while the
// link still exists.
VtrPanels::~VtrPanels() { dl_.link().Events().UnsubscribeAll(*this); }

// The cast gives nullptr for an empty slot as well as for a window that is not a frmVTR.
frmVTR* VtrPanels::Panel(int view) const {
    if (view < 1 || view > kDeviceViewSlots) return nullptr;
    return dynamic_cast<frmVTR*>(st_.views().Window(ViewKindId::VtrView, view));
}

int VtrPanels::Selection(int view) const {
    if (view < 1 || view > kDeviceViewSlots) return 0;
    return st_.views().Selection(ViewKindId::VtrView, view);
}

void VtrPanels::SetSelection(int view, int vtr) {
    if (view < 1 || view > kDeviceViewSlots || vtr < 0 || vtr > kVtrCount) return;
    st_.views().SetSelection(ViewKindId::VtrView, view, static_cast<int16_t>(vtr));
}

const qvx::Timecode& VtrPanels::Timecode(int vtr) const { return dl_.link().VTRTimecode(vtr); }

const VTRStatus& VtrPanels::Status(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount ? dl_.link().Status(vtr) : kNoStatus;
}

bool VtrPanels::NotResponding(int vtr) const { return dl_.link().VTRNotResponding(vtr); }

const LostCommand& VtrPanels::LastLost(int vtr) const { return dl_.link().LastLost(kDeviceKindVtr, vtr); }

int64_t VtrPanels::NowMs() const { return st_.loop().NowMs(); }

const std::string& VtrPanels::Label(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount ? dl_.settings().vtrs.VTRLabel[static_cast<size_t>(vtr)] : kNoText;
}

// A deck number out of range reads as unlocked, so this is no range check; frmVTR::MayCommand
// tests the number itself.
bool VtrPanels::KeyLocked(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount && dl_.settings().vtrs.VTRKeyLock[static_cast<size_t>(vtr)];
}

const Settings& VtrPanels::settings() const { return dl_.settings(); }

bool VtrPanels::StationVideoPal() const { return dl_.StationVideoPal(); }

void VtrPanels::Send(int vtr, std::string_view block) {
    if (vtr < 1 || vtr > kVtrCount || block.empty()) return;
    dl_.SendDeviceServerCommand(kDeviceKindVtr, vtr, block, kRequestTagOrdinary);
}

void VtrPanels::CueFromHere(int vtr, const std::string& offset, TimecodeOp op) {
    // A deck without a time code (it stopped answering, its device server has no time for it, or
    // its time reply came cut short): where it stands is not known, and a step from the empty
    // time would wind the tape back to 00:00:00;00.
    if (NotResponding(vtr)) return;
    // Inside this class the bare name Timecode is the method, hence the qvx:: before the type.
    const qvx::Timecode here = Timecode(vtr);
    if (here.IsBlank()) return;
    const VideoStandard vs = StandardOf(StationVideoPal());
    // With the deck at 00:10:20;00, an offset of 00:00:05;00 and Subtract, the cue goes to
    // 00:10:15;00.
    Send(vtr, VtrCueBlock(CalcTimecode(vs, here, TimecodeOperand(vs, offset), op)));
}

std::string VtrPanels::PreRoll(int vtr) const {
    if (vtr < 1 || vtr > kVtrCount) return "00:00:05;00";
    const std::string& pre = settings().vtrs.VTRPreRoll[static_cast<size_t>(vtr)];
    return pre.empty() ? std::string("00:00:05;00") : pre;
}

void VtrPanels::OpenDigitizing(int vtr, const qvx::Timecode& mark_in, const qvx::Timecode& mark_out) {
    if (vtr < 1 || vtr > kVtrCount) return;
    if (DigitizingViewWindow* digitizing = st_.roles().Find<DigitizingViewWindow>()) {
        (void)digitizing->OpenDigitizingView(vtr, mark_in, mark_out);
        return;
    }
    ViewWindows& views = st_.views();
    const int count = views.SlotCount(ViewKindId::DigitizingView);
    bool free = false;
    for (int n = 1; n <= count && !free; ++n) free = !views.IsOpen(ViewKindId::DigitizingView, n);
    // Refused with every view open: the deck is not left for a view opened later.
    if (!free) return;
    // Set before the view opens, because a digitizing view takes the deck as it starts; the marks
    // follow only once a slot was given.
    views.handover().DigitizeStartVTR = static_cast<int16_t>(vtr);
    const int slot = views.OpenNewView(ViewKindId::DigitizingView);
    if (slot == 0) return;
    views.handover().DigitizeMarkIn = mark_in;
    views.handover().DigitizeMarkOut = mark_out;
}

// The search does not stop at the first match, since several panels may show the same deck.
void VtrPanels::DeviceChanged(int kind, int vtr, DeviceChange what) {
    if (kind != kDeviceKindVtr) return;
    for (int view = 1; view <= kDeviceViewSlots; ++view) {
        if (Selection(view) != vtr) continue;
        if (frmVTR* p = Panel(view); p && p->Started()) p->DeckChanged(vtr, what);
    }
}

}  // namespace qvx
