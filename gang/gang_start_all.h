// Start All with its countdown: the part of the gang window that starts both gangs (or the
// recorder gang alone) together and counts the start down.
//
// Start All takes the two-button gesture (hold the left button on a Start All button, tap the
// right) or Ctrl+R (recorder gang) / Ctrl+Shift+R (both gangs). It checks every member, readies the
// players, marks the members in the link's GangStartPending and asks domain 1's list channel for
// the server time; the answer starts every member at that time plus 3 s. The countdown then runs a
// step a second: the window's poll starts its round again, the status line counts, a start whose
// server time has not come by the third second is dropped (so that a late answer starts nothing),
// the recorders not yet seen recording are asked for their status, and at the seventh second the
// recordings of the recorders of the press are re-striped with the gang's SOM.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gang/gang_state.h"
#include "platform/timer.h"
#include "server_link/command_guards.h"

namespace qvx {

class GangControl;
class Station;
struct PanelLink;
class ServerReports;

// What Start All asks of the gang window that holds it. Played by frmGang.
class GangStartAllHost {
public:
    // The window's member check in the lock table's order, with its messages.
    virtual bool StartMayCommand(int channel, CommandCheck checks) = 0;
    virtual void StartWarn(const std::string& text) = 0;
    // The Start All buttons of the gangs started (both, or the recorder gang's) lit; the window's
    // button timer puts them back.
    virtual void StartLit(bool both) = 0;
    virtual void StartShowText(std::string_view text) = 0;   // the status box's line
    virtual void StartCountdownBegun() = 0;     // the countdown's first second: the poll starts anew
    virtual void StartRecordersStriped() = 0;   // recordings re-striped: the record watch and blink

protected:
    ~GangStartAllHost() = default;
};

class GangStartAll {
public:
    // countdown: the window's timer, one tick a second.
    GangStartAll(Station& station, GangControl& gang, platform::Timer& countdown, GangStartAllHost& host);

    // The gesture on Start All button 0 or 1 (both gangs) or 2 (the recorder gang): a mouse
    // button down or up on it; Ctrl+R and Ctrl+Shift+R down, and any key up.
    void ButtonDown(int index, int button);
    void ButtonUp(int button);
    void KeyDown(int key_code, int shift);
    void KeyUp() { left_held_ = false; }
    bool LeftButtonHeld() const { return left_held_; }

    // Counts down from now, for the recorder members of now (also the player gang's Play).
    void StartCountdown();
    void CountdownTick();
    int CountdownStep() const { return step_; }
    // The window loads: no countdown, no gesture.
    void Reset();

private:
    // Start All for the button's index; true when the gang was started.
    bool StartAll(int index);
    bool CheckStartAll(bool both);
    void AskRecordersStatus();
    void ReStripe();
    bool AnyPending() const;
    void ClearPending();
    bool Recording(int channel) const;
    std::string LoadedID(int channel) const;

    Station& st_;
    GangControl& gang_;
    const PanelLink& server_;
    ServerReports& reports_;
    platform::Timer& countdown_;
    GangStartAllHost& host_;
    int step_ = 0;               // the countdown's step, one a tick
    bool left_held_ = false;     // the left button is held on a Start All button
    bool start_asked_ = false;   // the last Start All's checks asked the in-record question
    // The recorder members when the countdown began: the re-stripe at its end rewrites the start of
    // their recordings only, never of a recording on a channel that joined the recorder gang
    // meanwhile.
    std::array<bool, kChannelCount> countdown_recorders_{};
};

}  // namespace qvx
