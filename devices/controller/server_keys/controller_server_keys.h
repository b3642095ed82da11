// The external controller on a server channel: its 20 keys run the functions the operator gave
// them on the "Server Keys" page (the station's SV_Button table), its jog wheel and shuttle ring
// turn the knobs of the channel panels that show the channel.
//
// The keys act as the channel panel's buttons do: the blocks go to the driven channel (and, as
// play or record commands, to its protect partner) from the one command catalogue; the buttons
// of every panel that shows the channel light as a click lights them; marks are set on those
// panels; the controller's own panel moves to another channel through the panel's SV_CHANGE. A
// channel driven from the QC view or a segmenting view is shown by no panel: its transport keys
// still send, the keys that work on a panel do nothing.
//
// Checks: the keys that act on the channel run the channel guard first (off line, key lock,
// locked by another application, the question before a recording is touched, record on a
// play-only channel), with its one message box. The other keys work on any channel, so that the
// controller can always be moved off one; the wheel does nothing on a key-locked channel, without
// a word. No key asks for the operator's level.
//
// The controller's own: a subsystem of its own beside the controller's folder, built on the channel
// panels whose hooks it uses (it names them; nothing below it sees it). The station's program adds it
// right after the channel panels (apps/station_subsystems.cpp), and it plays the station's
// ServerKnobRoutines.
#pragma once

#include <string_view>

#include "device_link/controller_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class ChannelPanels;
class Station;
class frmSRV;
struct SearchKnobState;

// The server key table's functions (SV_Button values); 0 "Button Disabled", anything outside
// 1..45 does nothing.
enum ServerKnobFunction : int {
    kSvKeyFirstFrame = 1,
    kSvKeyFrameBack = 2,
    kSvKeyRecord = 3,
    kSvKeyFrameForward = 4,
    kSvKeyLastFrame = 5,
    kSvKeyMarkIn = 6,
    kSvKeyMarkOut = 7,
    kSvKeyEject = 8,
    kSvKeyRewind = 9,
    kSvKeyPlayReverse = 10,
    kSvKeyPause = 11,
    kSvKeyFastForward = 12,
    kSvKeyPlay = 13,
    kSvKeyStop = 14,
    kSvKeySearchVar = 15,
    kSvKeyNextServer = 16,
    kSvKeyPreviousServer = 17,
    kSvKeyGotoIn = 18,
    kSvKeyGotoOut = 19,
    kSvKeyLoadId = 20,
    kSvKeyAddId = 21,
    kSvKeyFastCue = 22,
    kSvKeyAddSubclip = 23,
    kSvKeyTrimFront = 24,
    kSvKeyTrimBack = 25,
    kSvKeyIdInformation = 26,
    kSvKeyProtect = 27,
    kSvKeySegmenting = 28,
    kSvKeyDisplayMode = 29,
    kSvKeyChannel1 = 30,   // 30..45: channels 1..16
    kSvKeyChannel16 = 45,
};

class ServerKnobFunctions : public StationSubsystem, public ServerKnobRoutines {
public:
    // The channel panels the keys act on (added to the station before this).
    explicit ServerKnobFunctions(ChannelPanels& panels) : panels_(panels) {}
    ~ServerKnobFunctions() override;
    // Registers the keys and the wheel as the station's ServerKnobRoutines.
    void Attach(Station& st) override;

    // RunSearchKnobServerKey: key index 0..19 while the controller drives `channel` (0..96).
    void RunKey(int channel, int key_index) override;
    // RunSearchKnobServerWheel.
    void RunWheel(int channel, bool jog, int value) override;

    // Function n on the channel, as a key holding it would run it.
    void RunFunction(int channel, int n);

private:
    // The panels open on the channel, in ascending slot order; the first is the lowest slot.
    template <class Fn>
    void ForEachPanel(int channel, Fn&& fn) const;
    frmSRV* FirstPanel(int channel) const;
    // The channel guard with its messages (record: a record command).
    bool Usable(int channel, bool record);
    bool KeyLocked(int channel) const;
    // A block to the channel, then to its protect partner as a play and / or record command.
    void Send(int channel, std::string_view block, bool play, bool record);
    // The controller's own panel shows `channel` (SV_CHANGE).
    void MovePanel(int channel);
    SearchKnobState* Controller() const;

    Station* st_ = nullptr;
    ChannelPanels& panels_;
};

}  // namespace qvx
