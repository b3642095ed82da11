/*
 * Carries out what the external controller's keys and wheel ask for on a server channel. A key
 * index is looked up in the settings to get a function number, RunFunction applies the channel
 * guard that number calls for, and one switch then sends command blocks, updates the panels
 * showing the channel, or opens a window. The wheel takes a shorter path: it checks the key lock
 * and turns the knobs of those panels. Attach must run before any key or wheel call, since it sets
 * the station pointer they use. Panels, windows and the controller state are looked up anew on
 * each use and may be absent.
 */
#include "devices/controller/server_keys/controller_server_keys.h"

#include <algorithm>
#include <string>

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "channel_views/channel_menu_roles.h"
#include "core/settings.h"
#include "core/timecode.h"
#include "device_link/active_device.h"
#include "panels/channel_panel.h"
#include "panels/channel_panels.h"
#include "panels/dialog_parts.h"
#include "panels/panel_face.h"
#include "panels/panel_marks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

// Highest channel the keys accept and the point where next and previous wrap round. Channel 0 is
// accepted as well.
constexpr int kControllerChannels = 96;

// Whether function n runs the channel guard, and whether as a record command.
enum class KeyCheck { None, Play, Record };
// The default branch relies on the numeric order of the functions: everything from
// kSvKeyIdInformation (26) up runs unguarded, and what is left below it counts as a play command.
// A new function number therefore gets its guard from where it is placed, unless it is given a
// case here.
KeyCheck CheckOf(int n) {
    switch (n) {
        case kSvKeyRecord:
        case kSvKeyAddId: return KeyCheck::Record;
        case kSvKeyNextServer:
        case kSvKeyPreviousServer:
        case kSvKeyAddSubclip: return KeyCheck::None;
        default: return n >= kSvKeyIdInformation ? KeyCheck::None : KeyCheck::Play;
    }
}

}  // namespace

ServerKnobFunctions::~ServerKnobFunctions() {
    // The pointer is still null if Attach was not called, and then there is nothing to unregister.
    if (st_) st_->roles().Unregister<ServerKnobRoutines>(*this);
}

void ServerKnobFunctions::Attach(Station& st) {
    st_ = &st;
    st.roles().Register<ServerKnobRoutines>(*this);
}

SearchKnobState* ServerKnobFunctions::Controller() const {
    SearchKnobControl* c = st_->roles().Find<SearchKnobControl>();
    return c ? &c->Controller() : nullptr;
}

template <class Fn>
void ServerKnobFunctions::ForEachPanel(int channel, Fn&& fn) const {
    // Several panels can show the same channel, so fn may run more than once, or not at all when
    // no loaded and started panel shows it. There is no early exit; a caller that wants one panel
    // has to keep track itself, as FirstPanel does.
    for (int slot = 1; slot <= 12; ++slot) {
        frmSRV* p = panels_.Panel(slot);
        if (p && p->Loaded() && p->Started() && p->Channel() == channel) fn(*p);
    }
}

frmSRV* ServerKnobFunctions::FirstPanel(int channel) const {
    frmSRV* first = nullptr;
    ForEachPanel(channel, [&first](frmSRV& p) {
        if (!first) first = &p;
    });
    return first;
}

bool ServerKnobFunctions::KeyLocked(int channel) const {
    // A channel without a configuration counts as unlocked.
    const LinkChannelConfig* config = panels_.server().View(channel).config;
    return config && config->key_lock;
}

bool ServerKnobFunctions::Usable(int channel, bool record) {
    return GuardInLockOrder(*st_, panels_.server().link, panels_.menu().ChannelLocked(channel), channel, record, false, true);
}

void ServerKnobFunctions::Send(int channel, std::string_view block, bool play, bool record) {
    ServerLink& link = panels_.server().link;
    // The channel gets its block first, then SendWithProtect gets the same block with flags that
    // say what kind of command it is. The flags add up: eject passes both play and record.
    link.SendChannelCommand(channel, block, 0, false);
    ProtectCopy command = ProtectCopy::FromServerView;
    if (play) command = command | ProtectCopy::Play;
    if (record) command = command | ProtectCopy::Record;
    link.SendWithProtect(channel, block, 0, command);
}

void ServerKnobFunctions::MovePanel(int channel) {
    // The slot is the controller's own panel, which need not be showing the driven channel.
    // Without a valid slot or a loaded panel the move is dropped silently.
    const int slot = st_->views().handover().SearchKnobPanel;
    if (slot < 1 || slot > 12) return;
    frmSRV* p = panels_.Panel(slot);
    if (!p || !p->Loaded()) return;
    // SV_CHANGE is given no channel, so the new one has to be in the view selection before the
    // call.
    st_->views().SetSelection(ViewKindId::ServerView, slot, static_cast<int16_t>(channel));
    p->SV_CHANGE();
}

void ServerKnobFunctions::RunKey(int channel, int key_index) {
    // Checked before the cast, as a negative index would turn into a huge size_t.
    if (key_index < 0 || key_index >= kSearchKnobKeyCount) return;
    RunFunction(channel, st_->settings().searchKnob.SearchKnobSVKeys[static_cast<size_t>(key_index)]);
}

void ServerKnobFunctions::RunFunction(int channel, int n) {
    // Turns away 0, the disabled button, and any stray number from the settings. The default case
    // of the switch below depends on this upper limit.
    if (n < kSvKeyFirstFrame || n > kSvKeyChannel16) return;
    if (channel < 0 || channel > kControllerChannels) return;
    switch (CheckOf(n)) {
        case KeyCheck::Play:
            if (!Usable(channel, false)) return;
            break;
        case KeyCheck::Record:
            if (!Usable(channel, true)) return;
            break;
        case KeyCheck::None:
            // Moving the panel, the windows, Protect and the display: also on a key-locked or
            // off-line channel, so that the controller can always be moved off it.
            break;
    }
    ServerLink& link = panels_.server().link;
    const ChannelView view = panels_.server().View(channel);
    ChannelMenu& menu = panels_.menu();
    IdConversations& conversations = panels_.server().conversations;
    switch (n) {
        case kSvKeyFirstFrame:
            Send(channel, server_command::kCueToStart, true, false);
            ForEachPanel(channel, [](frmSRV& p) { p.ShowPressed(p.transport.btStart); });
            break;
        case kSvKeyFrameBack:
        case kSvKeyFrameForward: {
            const bool back = n == kSvKeyFrameBack;
            // One key press sends the frame block twice, and each time through Send, so the
            // protect path gets it twice too. The buttons light once, after both.
            for (int i = 0; i < 2; ++i) Send(channel, back ? server_command::kFrameReverse : server_command::kFrameForward, true, false);
            ForEachPanel(channel, [back](frmSRV& p) { p.ShowPressed(back ? p.transport.btFrRev : p.transport.btFrFw); });
            break;
        }
        case kSvKeyRecord:
            Send(channel, server_command::kEeOff, false, true);
            Send(channel, server_command::kRecord, false, true);
            break;
        case kSvKeyLastFrame:
            // Each panel cues to the end it shows.
            ForEachPanel(channel, [this, channel](frmSRV& p) {
                // Sent from inside the loop, since the end comes from the panel: two panels on the
                // channel give two cue commands, and with no panel nothing is sent.
                Send(channel, PanelCueBlock(p.lblEom.Value()), true, false);
                p.ShowPressed(p.transport.btEnd);
            });
            break;
        case kSvKeyMarkIn:
        case kSvKeyMarkOut: {
            const ChannelLinkRecord* r = view.record;
            if (!r) return;
            // Copied once before the loop, so that every panel is marked at the same time code.
            const Timecode tc = r->ChannelTimecode;
            ForEachPanel(channel, [n, tc](frmSRV& p) { p.marks().MarkAt(n == kSvKeyMarkIn, tc); });
            break;
        }
        case kSvKeyEject:
            // The three blocks go out in this order, with the unload last. Naming string_view for
            // each gives the braced list a single element type.
            for (std::string_view block : {std::string_view(server_command::kInPointReset), std::string_view(server_command::kAutoModeOff),
                                           std::string_view(server_command::kUnload)})
                Send(channel, block, true, true);
            ForEachPanel(channel, [](frmSRV& p) { p.ShowPressed(p.transport.btEject); });
            break;
        case kSvKeyRewind: Send(channel, server_command::kRewind, true, false); break;
        case kSvKeyPlayReverse:
            Send(channel, server_command::kReversePlay, true, false);
            ForEachPanel(channel, [](frmSRV& p) {
                p.SetPicture(ViewControl::btPlRev, 0, kPictureReversePlayLit);
                p.timePLREV.SetEnabled(true);
            });
            break;
        case kSvKeyPause:
            // The search mode belongs to a panel slot, not to the channel, so the first panel
            // decides which still command fits. With no panel, or in no search mode, the key sends
            // nothing.
            if (frmSRV* p = FirstPanel(channel)) {
                switch (link.jog_shuttle().SearchMode(p->Slot())) {
                    case kSearchModeJog: Send(channel, server_command::kJogStill, true, false); break;
                    case kSearchModeShuttle: Send(channel, server_command::kShuttleStill, true, false); break;
                    case kSearchModeVar: Send(channel, server_command::kVarStill, true, false); break;
                    default: break;
                }
            }
            break;
        case kSvKeyFastForward: Send(channel, server_command::kFastForward, true, false); break;
        case kSvKeyPlay:
            Send(channel, server_command::kEeOff, true, false);
            Send(channel, server_command::kPlay, true, false);
            break;
        case kSvKeyStop: {
            const ChannelState* state = view.state;
            // A recording channel is ejected as a record command and a stopped one as a play
            // command; in any other state, or with no state known, stop is sent. So the first
            // press on a playing clip stops it, and another press ejects once the state reads
            // Stopped.
            if (state && state->Recording) Send(channel, server_command::kEject, false, true);
            else if (state && state->Stopped) Send(channel, server_command::kEject, true, false);
            else Send(channel, server_command::kStop, true, false);
            break;
        }
        case kSvKeySearchVar: {
            // Only the first panel that is in a search mode is switched; the flag makes the later
            // visits return at once. If slot 2 has no mode and slots 5 and 7 are in shuttle, slot
            // 5 alone goes to var. Jog and var both change to shuttle.
            bool done = false;
            ForEachPanel(channel, [&](frmSRV& p) {
                const int mode = link.jog_shuttle().SearchMode(p.Slot());
                if (done || mode == kSearchModeNone) return;
                done = true;
                if (mode == kSearchModeShuttle) {
                    link.jog_shuttle().SetSearchMode(p.Slot(), kSearchModeVar);
                    Send(channel, server_command::kVarStill, true, false);
                } else {
                    link.jog_shuttle().SetSearchMode(p.Slot(), kSearchModeShuttle);
                    Send(channel, server_command::kShuttleStill, true, false);
                }
            });
            break;
        }
        // Wraps round at the ends: 96 goes on to 1. Going back, both 1 and 0 lead to 96.
        case kSvKeyNextServer: MovePanel(channel >= kControllerChannels ? 1 : channel + 1); break;
        case kSvKeyPreviousServer: MovePanel(channel <= 1 ? kControllerChannels : channel - 1); break;
        case kSvKeyGotoIn:
        case kSvKeyGotoOut:
            // The marks are read from the first panel on the channel; a channel no panel shows has
            // no mark to cue to, so nothing is sent.
            if (frmSRV* p = FirstPanel(channel))
                Send(channel, PanelCueBlock((n == kSvKeyGotoIn ? p->lblMarkIn : p->lblMarkOut).Value()), true, false);
            break;
        case kSvKeyLoadId:
            // The channel is handed over before the window is asked to show, and stays in the
            // hand-over even if no such window is registered.
            menu.HandOver.LoadIDChannel = channel;
            if (LoadIdWindow* w = st_->roles().Find<LoadIdWindow>()) w->ShowLoadId(channel);
            break;
        case kSvKeyAddId:
            menu.HandOver.AddIDChannel = channel;
            if (AddIdWindow* w = st_->roles().Find<AddIdWindow>()) w->ShowAddId(channel);
            break;
        case kSvKeyFastCue: panels_.OpenFastCue(true, channel); break;
        case kSvKeyAddSubclip:
            if (frmSRV* p = FirstPanel(channel)) {
                const ClipInfoSlot* clip = view.clip;
                // The conversation has to accept the opening before the window is shown. On a
                // refusal the operator gets the busy text, and the break leaves the whole switch,
                // so ShowSubClip is not reached. A missing clip is offered as an empty ID.
                if (!conversations.OfferSubClipOpening(channel, clip ? clip->ClipInfoID : std::string(),
                                                       p->lblMarkIn.Value(), p->lblMarkOut.Value())) {
                    st_->services().MsgBox(platform::MessageBoxRequest{conversations.SubClipBusy().BusyText(), "Warning!",
                                                                       platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 1});
                    break;
                }
                if (SubClipWindow* w = st_->roles().Find<SubClipWindow>()) w->ShowSubClip(channel);
            }
            break;
        case kSvKeyTrimFront:
        case kSvKeyTrimBack:
            // What a trim from the controller should cut is not settled: the key is checked and
            // noted, and sends nothing.
            st_->WriteLog("Search knob: SV:" + std::to_string(channel) +
                               (n == kSvKeyTrimFront ? " Trim Front" : " Trim Back") + " key pressed, nothing sent");
            break;
        case kSvKeyIdInformation: {
            const ChannelLinkRecord* r = view.record;
            // A channel with no clip loaded hands nothing over: an open window keeps its clip.
            if (!r || CleanIDText(r->ChannelLoadedID).empty()) return;
            // The request is made before the window opens. On channel 0 it is still made and the
            // hand-over flag set, but no window is shown.
            conversations.AskSpotInfo(IdConversations::SpotInfoRequest::LoadedOn(channel, *r));
            menu.HandOver.SpotInfoFromChannel = true;
            if (SpotInfoWindow* w = st_->roles().Find<SpotInfoWindow>(); w && channel >= 1) w->ShowSpotInfoOf(channel);
            break;
        }
        case kSvKeyProtect: {
            const ChannelLinkRecord* r = view.record;
            if (!r) return;
            const ChannelConversation* conv = conversations.Channel(channel);
            // The flag turns over: a protected clip is unprotected.
            link.SendChannelCommand(channel, server_command::ProtectFlagBlock(r->ChannelLoadedID, !(conv && conv->ChannelClipProtected)), 0,
                                    false);
            // Done after sending, because an ID cached for the channel dates from before the flag
            // changed.
            link.ForgetCachedID(channel);
            break;
        }
        case kSvKeySegmenting: {
            SegmentingViewWindows* views = st_->roles().Find<SegmentingViewWindows>();
            if (!views) return;
            int free_slot = 0;
            // Takes the lowest closed view; the second loop condition stops the search as soon as
            // one is found.
            for (int s = 1; s <= 12 && free_slot == 0; ++s)
                if (!views->SegmentingViewOpen(s)) free_slot = s;
            // Refused with every view open: the channel is not left for a view opened later.
            if (free_slot == 0) return;
            views->KeepSegmentingStartChannel(channel);
            // The marks come from the panel the controller drives from when it shows the channel,
            // else from the first panel that does; with none the view starts without marks.
            frmSRV* source = nullptr;
            const int own = st_->views().handover().SearchKnobPanel;
            // Here the panel only has to be loaded and on the channel, while the fallback to
            // FirstPanel also requires it to be started.
            if (frmSRV* p = panels_.Panel(own); p && p->Loaded() && p->Channel() == channel) source = p;
            if (!source) source = FirstPanel(channel);
            menu.HandOver.SubClipSOM = source ? source->lblMarkIn.Value() : Timecode();
            menu.HandOver.SubClipEOM = source ? source->lblMarkOut.Value() : Timecode();
            views->OpenSegmentingView(free_slot, {channel, menu.HandOver.SubClipSOM, menu.HandOver.SubClipEOM});
            break;
        }
        case kSvKeyDisplayMode:
            if (SearchKnobState* c = Controller()) c->ServerTimecodeMode = !c->ServerTimecodeMode;
            break;
        // The cases above cover 1..29 and the range check at the top ends at 45, so only channel
        // numbers arrive here: 34 gives 34 - 30 + 1 = channel 5.
        default:
            // 30..45: the controller's panel shows channel 1..16.
            MovePanel(n - kSvKeyChannel1 + 1);
            break;
    }
}

void ServerKnobFunctions::RunWheel(int channel, bool jog, int value) {
    // The wheel moves the channel as the transport keys do: a key-locked channel (kept still on
    // purpose, perhaps on air) takes no jog or shuttle from a touch of it.
    if (channel < 0 || channel > kControllerChannels || KeyLocked(channel)) return;
    if (jog) {
        const SearchKnobState* c = Controller();
        const int position = c ? c->JogPosition : 0;
        // Four steps of the jog position make one picture, and integer division with the lower
        // limit keeps the number at 1 or above: position 3 gives 1, position 40 gives 10. Without
        // a controller state the position is 0 and the picture 1.
        const int picture = std::max(1, position / 4);
        ForEachPanel(channel, [picture, value](frmSRV& p) { p.knob().ControllerJog(picture, value); });
    } else {
        // The accepted range is that of the shuttle positions, so the 0 that
        // SearchKnobShuttlePosition gives for an unmatched value moves no knob.
        if (value < 1 || value > 20) return;
        ForEachPanel(channel, [value](frmSRV& p) { p.knob().ControllerShuttle(value); });
    }
}

}  // namespace qvx
