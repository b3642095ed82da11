// The roles the windows and checks behind a channel panel's soft menu play. Each is a small
// interface the menu owns; the subsystem that plays it registers once on the station's roles
// (the registry the menu is given), and a role nobody plays does nothing: its window does not
// open until its subsystem joins the station. Two have a default of their own: without a
// privilege check every guarded entry is refused (nobody can be asked), and without a lock table
// no channel is locked.
#pragma once

#include <string>

#include "core/subsystem_roles.h"
#include "core/timecode.h"
#include "core/users.h"

namespace qvx {

// --- Checks ---------------------------------------------------------------------------------------

// CheckPrivilege(level): true for "GO"; the check shows its own refusal.
class OperatorPrivilegeCheck : public SubsystemRole {
public:
    virtual bool MayProceed(PrivilegeLevel level) = 0;
};

// ChannelLocked(channel): the channel is locked by another application.
class ChannelLockTable : public SubsystemRole {
public:
    virtual bool ChannelLocked(int channel) const = 0;
};

// --- Windows the menu opens (each after its own checks and the hand-over) -----------------------

// frmAddID on a recording channel.
class AddIdWindow : public SubsystemRole {
public:
    virtual void ShowAddId(int channel) = 0;
};

// frmLoadID, focused.
class LoadIdWindow : public SubsystemRole {
public:
    virtual void ShowLoadId(int channel) = 0;
};

// frmSpotInfo on the clip the menu asked for (IdConversations::AskSpotInfo).
class SpotInfoWindow : public SubsystemRole {
public:
    virtual void ShowSpotInfoOf(int channel) = 0;
};

// frmSubClip, focused, between the panel's marks.
class SubClipWindow : public SubsystemRole {
public:
    virtual void ShowSubClip(int channel) = 0;
};

// frmReStripe, focused.
class ReStripeWindow : public SubsystemRole {
public:
    virtual void ShowReStripe(int channel) = 0;
};

// frmCUE on a server channel, focused.
class FastCueWindow : public SubsystemRole {
public:
    virtual void ShowFastCue(int unit) = 0;
};

// frmPresetOut.
class PresetOutWindow : public SubsystemRole {
public:
    virtual void ShowPresetOut(int channel) = 0;
};

// What a channel panel hands to the segmenting view it opens: its channel and its marks.
struct SegmentingStart {
    int channel = 0;   // 0: the view windows' own hand-over stands as it is
    Timecode mark_in;
    Timecode mark_out;
};

// The segmenting views in slots 1..12.
class SegmentingViewWindows : public SubsystemRole {
public:
    // SegmentingViewOpen(slot).
    virtual bool SegmentingViewOpen(int slot) const = 0;
    // Creates the segmenting view of the slot if needed, shows it (restored when minimised),
    // focuses it and marks the slot open. It starts on the start's channel with its marks (they
    // become the view windows' hand-over, which the view's start-up reads).
    virtual void OpenSegmentingView(int slot, const SegmentingStart& start) = 0;
    // The channel the next segmenting view starts on, whichever way it is opened: kept when all
    // twelve are open, for the view opened after one closes.
    virtual void KeepSegmentingStartChannel(int channel) = 0;
    // Opens on the hand-over the view windows hold already.
    void OpenSegmentingView(int slot) { OpenSegmentingView(slot, SegmentingStart{}); }
};

// A digitizing view on deck `vtr` between two marks (the values the panel shows), in the first free slot;
// false when all eight are open: the next digitizing view that starts takes the deck. The one role
// for every window that opens a digitizing view on a deck (the VTR panels' Digitize entry, and the
// menus that will offer it). No subsystem plays it yet: unplayed, the VTR panel opens the view
// through the station's view windows and their hand-over.
class DigitizingViewWindow : public SubsystemRole {
public:
    virtual bool OpenDigitizingView(int vtr, const Timecode& mark_in, const Timecode& mark_out) = 0;
};

// The gang window (gang control).
class GangWindow : public SubsystemRole {
public:
    virtual void ShowGangWindow() = 0;
};

// The gang ID dialog's part in the record follow-up, which reaches it through the ID editors:
// its progress starts when a member's server took the new ID, and it closes once a member's
// set-up is complete (gang control). The follow-up calls them only for the opening whose OK sent
// that set-up.
class GangIdDialogHooks : public SubsystemRole {
public:
    virtual void StartGangAddProgress() = 0;
    virtual void StopGangAddProgress() = 0;
    virtual void UnloadGangAdd() = 0;
};

}  // namespace qvx
