// What the parts of a channel panel (the search knob, the marks, the fader bank) ask of the panel
// that holds them. Played by the panel window, frmSRV.
#pragma once

#include <string>

namespace qvx {

class ChannelPanelHost {
public:
    virtual int HostChannel() const = 0;   // the panel's channel now, 0 none
    virtual int HostSlot() const = 0;      // the panel's slot 1..12
    // Locked by another application (the channel lock table; nothing locked without one).
    virtual bool HostChannelLocked(int channel) const = 0;
    // The panel command sequence's checks, with their messages: the guard (asking before a
    // recording is ended when ask_if_recording) and the privilege check.
    virtual bool HostMayCommand(int channel, bool ask_if_recording) = 0;
    virtual bool HostMayCommandQuietly(int channel) = 0;   // the same for timers, without messages
    // The guard alone, with its messages (off line, key lock, another application's lock): the
    // handlers that only take marks into the panel ask no privilege, as they send nothing.
    virtual bool HostGuardPasses(int channel) = 0;
    // The knob timers' check: the guard and the other application's lock, quietly, and no
    // privilege. The knob's own moves asked the operator's privilege already; the controller's
    // wheel, which starts the same timers, asks none, so it works with nobody logged on.
    virtual bool HostKnobMaySend(int channel) = 0;
    virtual void FocusHost() = 0;            // the focus back on the panel's focus box
    virtual void ActivateHost() = 0;         // the panel window shown and active
    virtual void HostButtonPressed() = 0;    // restarts the panel's 250 ms button timer
    virtual std::string HostShownId() const = 0;   // the loaded clip's ID as the panel shows it

protected:
    ~ChannelPanelHost() = default;
};

}  // namespace qvx
