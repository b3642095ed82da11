// The transport strip that the channel panel (frmSRV) and the QC view's panel of the QC channel
// (QcPanel) each hold as a member: the thirteen transport buttons (each a picture on its tally
// ring under its caption), the two keys whose symbols the picture list has no drawing for (cue to
// the start and reverse play, drawn as text on the button), their clicks and the handlers of the
// buttons that do the same on both windows. The window holding the strip says where it sits and
// how large its rings are; through its port (TransportPort) it says how it guards and sends a
// command and what a momentary button does, and handles the buttons that act differently on the
// two windows (eject, end, loop, record).
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "channel_views/view_controls.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "server_link/command_guards.h"

namespace qvx {

struct ChannelState;

// The transport buttons, numbered as the channel panel numbers its rings and captions.
enum class TransportKey { Loop = 1, Start, FrRev, Rec, FrFw, End, Eject, Rew, PlRev, Pause, Play, FF, Stop };
inline constexpr int kTransportKeys = 13;

// Where a window puts its strip and how large its parts are (twips). The ring of key k is
// ring[k] of the window's ring array, which may hold rings of the window's own buttons beside
// them; each ring stands at (left[k], top[k]), its button inset on it and its caption above it.
struct TransportStripLayout {
    int rings = kTransportKeys;
    std::array<int, kTransportKeys + 1> ring{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::array<int, kTransportKeys + 1> left{};
    std::array<int, kTransportKeys + 1> top{};
    int ring_width = 0, ring_height = 0;
    int button_left = 0, button_top = 0, button_width = 0, button_height = 0;      // from the ring's corner
    int caption_left = 0, caption_top = 0, caption_width = 0, caption_height = 0;  // from the ring's corner
};

// A text of a key that a window words its own way (its caption or its tip).
struct TransportKeyText {
    TransportKey key;
    const char* caption;   // null: the strip's own
    const char* tip;       // null: the strip's own
};

// What the strip asks of the window that holds it.
class TransportPort {
public:
    // The window's guard of a transport command (with the messages it shows): the channel the
    // command goes to, read once as the button is pressed, or none when the guard refuses. A
    // window that can change its channel while the guard asks its question gives none when it no
    // longer shows the channel the operator answered for.
    virtual std::optional<int> AdmitTransport() = 0;
    // One block to that channel (and its protect partner, as the copy says, where the window
    // copies its commands).
    virtual void SendTransport(int channel, std::string_view block, ProtectCopy copy) = 0;
    virtual const ChannelState* TransportState(int channel) const = 0;
    // The knob mode the pause stills the channel in.
    virtual int TransportSearchMode() const = 0;
    // A button that stays lit until the status repaints it (ViewControls' SetPicture).
    virtual void ShowTransportPicture(ViewControl control, int picture) = 0;
    // A momentary button pressed: its pressed picture until the window's button timer puts the
    // rest picture back.
    virtual void PressMomentary(TransportKey key, int picture) = 0;
    // Reverse play started: the window polls its channel while it plays backwards.
    virtual void StartReversePlayPoll() = 0;
    // The buttons that act differently on each window: the window's own handlers.
    virtual void btEject_Click() = 0;
    virtual void btEnd_Click() = 0;
    virtual void btEnd_DblClick() = 0;
    virtual void btLoop_Click() = 0;
    virtual void btRec_MouseDown(int button) = 0;
    virtual void btRec_MouseUp(int button) = 0;

protected:
    ~TransportPort() = default;
};

class TransportStrip {
public:
    // with_key_faces: the start and reverse-play symbols stand on a dark face of their own.
    // `port` is the window holding the strip; it must outlive it.
    TransportStrip(platform::Form& form, const TransportStripLayout& layout, bool with_key_faces, TransportPort& port);
    ~TransportStrip();
    TransportStrip(const TransportStrip&) = delete;
    TransportStrip& operator=(const TransportStrip&) = delete;

private:
    TransportPort& port_;
    TransportStripLayout layout_;

public:
    // --- Controls (made in this order: a later control lies over an earlier one) -----------------
    platform::ControlArray<platform::Shape> shBT;
    platform::ControlArray<platform::Label> lblBT;   // the captions, by TransportKey
    platform::Image btLoop;
    platform::Image btStart;
    platform::Image btFrRev;
    platform::Image btRec;
    platform::Image btFrFw;
    platform::Image btEnd;
    platform::Image btEject;
    platform::Image btRew;
    platform::Image btPlRev;
    platform::Image btPause;
    platform::Image btPlay;
    platform::Image btFF;
    platform::Image btStop;

private:
    std::unique_ptr<platform::Shape> start_face_;
    std::unique_ptr<platform::Shape> plrev_face_;

public:
    platform::Label lblStartSym;
    platform::Label lblPlRevSym;

    platform::Image& KeyButton(TransportKey key);
    platform::Shape& KeyRing(TransportKey key) { return shBT(layout_.ring[static_cast<size_t>(key)]); }
    platform::Label& KeyCaption(TransportKey key) { return lblBT(static_cast<int>(key)); }

    // --- The buttons alike on both windows ----------------------------------------------------------
    void btPlay_Click();
    void btPause_Click();
    void btStop_Click();
    void btFF_Click();
    void btRew_Click();
    void btPlRev_Click();
    void btStart_Click();
    void btFrFw_Click();
    void btFrRev_Click();

    // --- What the window holding the strip does with it ---------------------------------------------
    // The rings, buttons and captions at their places, every key with its picture, caption and tip
    // (the window's own words in place of the strip's where it gives them).
    void StyleTransportStrip(std::initializer_list<TransportKeyText> own_texts);
    // A second click soon after the first comes as a double click instead of a click: on Start,
    // the frame steps, Eject, Rew, reverse play, Pause, Play and F Fwd (their keys, rings and
    // symbols) it is a click all the same, so that keys clicked in quick succession all reach the
    // channel. End has a double click of its own; Stop (its second press on a stopped channel
    // sends more than a stop) and Loop (a second click turns looping off again) take the first
    // click only. Called once the window has wired its clicks.
    void RepeatTransportClicks();
    // Fills a transport button's ring in the colour of the picture the status gave its control;
    // false for a control that is no transport button with a tally.
    bool PaintTransportRing(ViewControl control, platform::Color colour);

    // The dark faces of the start and reverse-play keys, where the window has them.
    platform::Shape* StartFace() { return start_face_.get(); }
    platform::Shape* PlRevFace() { return plrev_face_.get(); }

private:
    void FrameStep(std::string_view block, TransportKey key, int pressed);
};

}  // namespace qvx
