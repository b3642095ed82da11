/*
 * Connects the search-knob controller to the rest of the station. Wire stores the shared parts,
 * then Attach builds the controller on them and registers this object for two roles, along with
 * the factory for the settings dialog. Calls from the station are passed on to the controller; in
 * the other direction, labels, timecodes, key presses and wheel turns are served from the
 * settings, the server link and the roles other subsystems have registered.
 */
#include "devices/controller/controller_subsystem.h"

#include "core/settings.h"
#include "core/station_limits.h"
#include "devices/controller/jlc_settings_dialog.h"
#include "device_link/device_roles.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

ExternalController::ExternalController() = default;

// The role registry refers to this object, so both roles are withdrawn before it goes. Without
// Attach there is nothing to withdraw. The station must still exist at this point.
ExternalController::~ExternalController() {
    if (!st_) return;
    st_->roles().Unregister<SearchKnob>(*this);
    st_->roles().Unregister<SearchKnobControl>(*this);
}

void ExternalController::Wire(const StationParts& parts) { parts_.emplace(parts); }

// Needs Wire first, because parts_ is dereferenced here. The poll, release and display calls below
// in turn need the controller made here.
void ExternalController::Attach(Station& st) {
    st_ = &st;
    controller_ = std::make_unique<SearchKnobController>(st.loop(), parts_->comSearch, parts_->settings.general,
                                                         static_cast<SearchKnobSite&>(*this));
    st.roles().Register<SearchKnob>(*this);
    st.roles().Register<SearchKnobControl>(*this);
    // The lambda reads parts_ through this object when a dialog is asked for, so the object must
    // still be there then.
    st.dialogs().SetFactory(DialogId::SetJLC, [this](Station& station) -> std::unique_ptr<platform::Form> {
        return std::make_unique<frmSetJLC>(station, parts_->settings);
    });
}

void ExternalController::StartControllerPoll() { controller_->StartPoll(); }

void ExternalController::ReleaseSearchKnob() { controller_->ReleaseSearchKnob(); }

void ExternalController::UpdateSearchKnobDisplay(const std::string& line) { controller_->UpdateSearchKnobDisplay(line); }

std::string ExternalController::ChannelLabel(int channel) const {
    // Channels count from 0, so the channel count itself is already out of range. Decks and proc
    // units below count from 1, and there the count is the last valid number.
    if (channel < 0 || channel >= kServerChannelCount) return "";
    return parts_->settings.channels.ChannelLabel[channel];
}

std::string ExternalController::ChannelTimecodeText(int channel) const {
    // A channel without a link record gives an empty text.
    const ChannelLinkRecord* c = parts_->link.Channel(channel);
    return c ? c->ChannelTimecode.Text() : "";
}

std::string ExternalController::VtrLabel(int vtr) const {
    if (vtr < 1 || vtr > kVtrCount) return "";
    return parts_->settings.vtrs.VTRLabel[vtr];
}

std::string ExternalController::VtrTimecodeText(int vtr) const {
    // The role is looked up on each call, so it does not matter whether the deck subsystem
    // registers before or after this one. Until it does, the text is empty.
    const DeckTimecodes* decks = st_->roles().Find<DeckTimecodes>();
    return decks ? decks->VTRTimecodeText(vtr) : "";
}

std::string ExternalController::ProcLabel(int unit) const {
    if (unit < 1 || unit > kProcUnitCount) return "";
    return parts_->settings.procs.ProcLabel[unit];
}

// Picks the routines for a device kind from the roles registered at that moment. The result is
// null for an unknown kind or a role nobody holds, so callers must test it.
SearchKnobRoutines* ExternalController::Routines(int kind) const {
    const SubsystemRoles& roles = st_->roles();
    switch (kind) {
    case kActiveDeviceChannel: return roles.Find<ServerKnobRoutines>();
    case kActiveDeviceVtr: return roles.Find<VtrKnobRoutines>();
    case kActiveDeviceRouter: return roles.Find<RouterKnobRoutines>();
    case kActiveDeviceProcAmpKind: return roles.Find<ProcKnobRoutines>();
    case kActiveDeviceConverterKind: return roles.Find<ConverterKnobRoutines>();
    default: return nullptr;
    }
}

void ExternalController::RunKey(int kind, int device, int key_index) {
    // With no routines for the kind, the key press is ignored; RunWheel treats a wheel turn the
    // same way.
    if (SearchKnobRoutines* r = Routines(kind)) r->RunKey(device, key_index);
}

void ExternalController::RunWheel(int kind, int device, bool jog, int value) {
    if (SearchKnobRoutines* r = Routines(kind)) r->RunWheel(device, jog, value);
}

}  // namespace qvx
