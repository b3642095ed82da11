// The roles other subsystems play for the server link, its reply decoders and reports. Each is a
// small interface owned here, registered once on the link (`ServerLink::roles()`) by the
// subsystem that plays it; a role nobody plays does nothing (or gives the default it names).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/subsystem_roles.h"
#include "platform/services.h"

namespace qvx {

// --- The send pump ---------------------------------------------------------------------------

// A sender that rides the link's 1 ms send pump: its pump form for network cards 1..4, and
// whether it holds work for the pump (a queued message, a shown deck or unit to poll). The pump
// rests only while every registered rider says no. A rider that queues while the pump rests calls
// ServerLink::Wake.
class PumpRider : public SubsystemRole {
public:
    virtual void PumpCard(int card) = 0;
    virtual bool NeedsPump() const = 0;
    // The millisecond of the rider's next work, as things stand (`now` when it has some now;
    // max() for none): a resting pump takes its turn then. A rider whose work falls due later
    // (a deck's next poll) tells the pump with ServerLink::Wake when that moment changes.
    virtual int64_t NextTurnMs(int64_t now) const {
        return NeedsPump() ? now : std::numeric_limits<int64_t>::max();
    }
};
// The device link to the device servers.
class DeviceLinkPumping : public PumpRider {};
// The processing-amplifier sender.
class ProcAmpPumping : public PumpRider {};

// --- The clip store ----------------------------------------------------------------------------

// The clip lists of a domain as the link elects and loses its list channel. Without a player the
// link sends the list preparation itself (C1 C7 05 three times, C0 C3, C1 C7 00, all with tag 0).
class ClipListLoading : public SubsystemRole {
public:
    // SendVozavIvavListCommand(domain, channel, mode).
    virtual void SendVozavIvavListCommand(int domain, int channel, int mode) = 0;
    // The domain's paging timer timeMB(domain) stops when a new list channel is elected.
    virtual void StopListPaging(int domain) = 0;
    // The domain's list channel went silent: a list asked of it will not come.
    virtual void ListChannelLost(int domain) { (void)domain; }
};

// The clip store of a domain whose list channel went silent, where the domain is reloaded on a
// communication error: its rows go, to be listed again by the next list channel.
class ClipStoreClearing : public SubsystemRole {
public:
    virtual void ClearVozavIvavDomain(int domain) = 0;
};

// The clip store's agency and type lists of a domain (AddDomainAgency, AddDomainType), offered
// what the clip information blocks name.
class DomainListOffers : public SubsystemRole {
public:
    virtual void AddDomainAgency(int domain, std::string_view agency) = 0;
    virtual void AddDomainType(int domain, std::string_view type) = 0;
};

// --- Windows -----------------------------------------------------------------------------------

// The SpotBase window's grid of a domain, shown again (without taking the focus) after the
// domain's clip store changed.
class SpotBaseGridRefresh : public SubsystemRole {
public:
    virtual void RefreshDomainGrid(int domain) = 0;
};

// The main window's low-time warning: true starts timeLowTime, false hides lblLowTime and stops
// it.
class LowTimeWarningView : public SubsystemRole {
public:
    virtual void LowTimeWarning(bool active) = 0;
};

// Told after the silence watchdog has taken a channel offline and cleared its state.
class ChannelOfflineWatch : public SubsystemRole {
public:
    virtual void ChannelWentOffline(int channel) = 0;
};

// The event editor (frmAddEvent): its slot's sliders sldAudio1.. take ServerReports::EditorLevels.
class EditorLevelsView : public SubsystemRole {
public:
    virtual void EditorLevelsChanged(int slot) = 0;
};

// The digitizing view `view` (created when its slot is empty) runs one step of its digitizing at
// once (its timeDIG_Timer); DigitizePrerollStep(view) is already 2.
class DigitizingPrerollStep : public SubsystemRole {
public:
    virtual void RunDigitizingStep(int view) = 0;
    // Whether the view's run waits for `channel`'s answer to its record cue: the run is under way,
    // records on that channel and is at the record cue of its row. An answer it does not wait for
    // (the run ended, it records on another channel now, or a new run is not at its cue yet)
    // takes no step.
    virtual bool AwaitsRecordCue(int /*view*/, int /*channel*/) const { return true; }
};

// FillAfdCombo(cmbARC, four_three, value) of the ID information window: the combo offers the AFD
// choices of the clip's aspect and shows the one the value names.
class AfdChoiceView : public SubsystemRole {
public:
    virtual void FillAfdCombo(bool four_three, std::string_view afd_value) = 0;
};

// --- Station services ------------------------------------------------------------------------

// The platform's clock service (platform::Services::SetSystemClock), which timeSETTIME uses to
// set the computer's clock from the servers. Without a player the clock is left alone.
class SystemClockSetting : public SubsystemRole {
public:
    virtual platform::ClockSetResult SetSystemClock(const platform::LocalDateTime& t) = 0;
};

// The logged-in operator's name ("" when nobody is logged in, or without a player).
class CurrentOperator : public SubsystemRole {
public:
    virtual std::string CurrentUserName() const = 0;
};

// --- Channel changes ---------------------------------------------------------------------------

// Told when a channel goes on line (its server answered after a silence or at start) and when the
// silence watchdog has taken an on-line channel off line and cleared its state; the reply decoders
// play it and raise ChannelChange::Online for the windows that show the channel.
class ChannelOnlineNotice : public SubsystemRole {
public:
    virtual void ChannelOnlineChanged(int channel) = 0;
};

}  // namespace qvx
