// The roles the device windows call on (see station/station_roles.h): each is played by the
// subsystem that owns what it does and registered once in that subsystem's Attach; a role nobody
// plays does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/subsystem_roles.h"
#include "device_link/device_events.h"
#include "device_link/vtr_status.h"

namespace qvx {

class DeviceLink;

// SelectActiveDevice(kind, unit) of the station: the external controller shows the device's label
// and turns its knob for it from then on (a VTR panel, kind 1; a processing amplifier, 4; a
// converter, 5). Played by the device link subsystem.
class ActiveDeviceSelection : public SubsystemRole {
public:
    virtual void SelectActiveDevice(int kind, int unit) = 0;
};

// The tape decks' last time codes as the device link holds them (VTRTimecode, as TimecodeText;
// "" before the deck has answered): the external controller's display. Played by the device link
// subsystem.
class DeckTimecodes : public SubsystemRole {
public:
    virtual std::string VTRTimecodeText(int vtr) const = 0;
};

// The windows that show the decks' labels and key locks, told when the tape-deck settings dialog
// has put new VTR settings in force (VTRViewSettingsChanged of every slot). Played by the VTR
// panels.
class VtrSettingsFollowers : public SubsystemRole {
public:
    virtual void VtrSettingsSaved() = 0;
};

// The Fast Cue dialog, cueing tape deck `vtr` (not a server channel), shown with the focus.
// Played by the channel panels, which own the dialog.
class DeckFastCue : public SubsystemRole {
public:
    virtual void OpenDeckFastCue(int vtr) = 0;
};

// The tape-deck panels' knob shares its last angle with the channel panels' (one knob design, one
// pointer): the channel panels hand theirs over when they join the station. Played by the device
// link subsystem, which owns the tape-deck panels.
class DeckKnobSharing : public SubsystemRole {
public:
    virtual void ShareKnobLastAngle(int* angle) = 0;
};

// What the Fast Cue dialog asks of tape deck 1..16: whether it records now (its last status), and
// a cue block sent to it through the device server. Played by the device link subsystem.
class DeckCueing : public SubsystemRole {
public:
    virtual bool DeckRecording(int vtr) const = 0;
    virtual void SendDeckCue(int vtr, std::string_view block) = 0;
};

// The decks and routers as the automation drives them: one command to a device through its device
// server (SendDeviceServerCommand), a deck's status as its last status reply had it (all false
// before any reply) and how many status replies of the deck have come in since the start (a check
// compares two counts to know whether a status came in between). Played by the device link
// subsystem.
class DeviceServerCommands : public SubsystemRole {
public:
    virtual void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) = 0;
    virtual VTRStatus DeckStatus(int vtr) const = 0;
    virtual uint64_t DeckStatusReplies(int vtr) const = 0;
    // The same command, watched: DeviceCommandFateOf(ticket) tells later whether the device
    // server took it, refused it, or never answered. A player that keeps no fates answers
    // ticket 0, whose fate is Unknown.
    virtual int SendWatchedDeviceCommand(int kind, int device, std::string_view payload, int tag) {
        SendDeviceServerCommand(kind, device, payload, tag);
        return 0;
    }
    virtual DeviceCommandFate DeviceCommandFateOf(int /*ticket*/) const { return DeviceCommandFate::Unknown; }
};

// A digitizing view on a deck, for the VTR panels' Digitize entry: DigitizingViewWindow
// (channel_views/channel_menu_roles.h), the one role of every window that opens one.

// What a digitizing view and its run ask of the tape decks: the link with the decks' published
// state, their changes and each view's roll stamp; a command to a deck (SendDeviceServerCommand of
// the station); a router take from the label lists (the view's Route pill); and the knob mode in
// which a playing deck pauses, the one of the tape-deck view numbered like the deck (shuttle when
// none is set, which it then becomes; decks without such a view pause in shuttle). Played by the
// device link subsystem.
class DigitizingDecks : public SubsystemRole {
public:
    virtual DeviceLink& link() = 0;
    virtual void SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) = 0;
    virtual bool TakeFromLists(int router, int source, int destination) = 0;
    virtual int DeckPauseKnobMode(int vtr) = 0;
};

}  // namespace qvx
