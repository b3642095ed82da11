/*
 * Builds the strip's controls, dresses each key from one table and the window's layout, and turns
 * presses into server blocks. A press on a button, its ring or its symbol runs the same handler.
 * The handlers written here first ask the port for a channel and stop there if it gives none;
 * otherwise they send to that one channel and then show the press. End, Eject, Loop and Record go
 * straight to the port. The constructor wires the clicks and copies them to the rings, so a
 * handler replaced later on a button has to be given to its ring as well.
 */
#include "panels/transport_strip.h"

#include "channel_views/channel_labels.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/panel_face.h"
#include "server_link/channel_state.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

// Each key's picture, caption and tip, in the order of TransportKey.
struct KeyLook {
    int picture;
    const char* caption;
    const char* tip;
};
// Row 0 is a filler so that a key's number is its index: Rec is 4 and finds the RECORD row. A new
// key needs a row here, a place in KeyButton's array and a higher kTransportKeys, all in the same
// order.
constexpr KeyLook kKeyLooks[kTransportKeys + 1] = {
    {0, "", ""},
    {platform::kPicLoop, "LOOP", "Loop"},
    {platform::kPicNone, "START", "Start"},
    {platform::kPicStepBack, "FRAME", "Frame back"},
    {platform::kPicRecord, "RECORD", "Record (hold the left button, press the right)"},
    {platform::kPicStepForward, "FRAME", "Frame forward"},
    {platform::kPicCue, "END", "Cue to the end (double click: chase)"},
    {platform::kPicEject, "EJECT", "Eject"},
    {platform::kPicRewind, "REW", "Rewind"},
    {platform::kPicNone, "PLAY", "Reverse play"},
    {platform::kPicPause, "PAUSE", "Pause"},
    {platform::kPicPlay, "PLAY", "Play"},
    {platform::kPicFastForward, "F FWD", "Fast forward"},
    {platform::kPicStop, "STOP", "Stop"},
};

}  // namespace

// The layout is copied, so the caller's may go once this returns, while the port is kept by
// reference. Nothing here calls the port; the lambdas reach it only when an event comes, so a
// window can pass itself while it is still being constructed. The number of rings comes from the
// layout, because the window may keep rings of its own in the same array; the captions are exactly
// one for each key.
TransportStrip::TransportStrip(platform::Form& form, const TransportStripLayout& layout, bool with_key_faces,
                               TransportPort& port)
    : port_(port),
      layout_(layout),
      shBT(form, "shBT", 1, layout.rings),
      lblBT(form, "lblBT", 1, kTransportKeys),
      btLoop(form, "btLoop"),
      btStart(form, "btStart"),
      btFrRev(form, "btFrRev"),
      btRec(form, "btRec"),
      btFrFw(form, "btFrFw"),
      btEnd(form, "btEnd"),
      btEject(form, "btEject"),
      btRew(form, "btRew"),
      btPlRev(form, "btPlRev"),
      btPause(form, "btPause"),
      btPlay(form, "btPlay"),
      btFF(form, "btFF"),
      btStop(form, "btStop"),
      start_face_(with_key_faces ? std::make_unique<platform::Shape>(form, "shStartFace", platform::ShapeKind::RoundedRectangle) : nullptr),
      plrev_face_(with_key_faces ? std::make_unique<platform::Shape>(form, "shPlRevFace", platform::ShapeKind::RoundedRectangle) : nullptr),
      lblStartSym(form, "lblStartSym"),
      lblPlRevSym(form, "lblPlRevSym") {
    const auto click = [](platform::Control& c, std::function<void()> f) { c.OnClick = std::move(f); };
    click(btPlay, [this] { btPlay_Click(); });
    click(btPause, [this] { btPause_Click(); });
    click(btStop, [this] { btStop_Click(); });
    click(btFF, [this] { btFF_Click(); });
    click(btRew, [this] { btRew_Click(); });
    click(btPlRev, [this] { btPlRev_Click(); });
    click(btFrFw, [this] { btFrFw_Click(); });
    click(btFrRev, [this] { btFrRev_Click(); });
    click(btStart, [this] { btStart_Click(); });
    click(btEnd, [this] { port_.btEnd_Click(); });
    click(btEject, [this] { port_.btEject_Click(); });
    click(btLoop, [this] { port_.btLoop_Click(); });
    btEnd.OnDblClick = [this] { port_.btEnd_DblClick(); };
    // Record has no click handler: the window gets the press and the release separately, each with
    // the mouse button's number, so that it can follow a gesture of two buttons. The other
    // arguments are dropped.
    btRec.OnMouseDown = [this](int button, int, int, int) { port_.btRec_MouseDown(button); };
    btRec.OnMouseUp = [this](int button, int, int, int) { port_.btRec_MouseUp(button); };
    // The symbols lie on their buttons: a click on one is a click on its button.
    click(lblStartSym, [this] { btStart_Click(); });
    click(lblPlRevSym, [this] { btPlRev_Click(); });
    // Each key is its ring with the button lying on the middle of it: a press on the ring beside
    // the button presses the key as well (the record gesture and End's double click included).
    for (int k = 1; k <= kTransportKeys; ++k) {
        // This loop has to follow the wiring above, since it copies the handlers as they stand
        // now. Run earlier, it would give the rings empty ones.
        const auto key = static_cast<TransportKey>(k);
        const platform::Image& button = KeyButton(key);
        platform::Shape& ring = KeyRing(key);
        ring.OnClick = button.OnClick;
        ring.OnDblClick = button.OnDblClick;
        ring.OnMouseDown = button.OnMouseDown;
        ring.OnMouseUp = button.OnMouseUp;
    }
}

TransportStrip::~TransportStrip() = default;

// The array repeats the order of TransportKey, with null at 0 because the keys count from 1. The
// key must be one of the enumerators; there is no check for another value.
platform::Image& TransportStrip::KeyButton(TransportKey key) {
    platform::Image* const buttons[kTransportKeys + 1] = {nullptr, &btLoop, &btStart, &btFrRev, &btRec, &btFrFw, &btEnd,
                                                          &btEject, &btRew, &btPlRev, &btPause, &btPlay, &btFF, &btStop};
    return *buttons[static_cast<size_t>(key)];
}

// Positions are looked up by the key's number, not by the ring's: if ring[3] were 7, ring 7 would
// be placed at left[3], top[3]. The symbol labels and the key faces are not touched here.
void TransportStrip::StyleTransportStrip(std::initializer_list<TransportKeyText> own_texts) {
    const TransportStripLayout& at = layout_;
    for (int k = 1; k <= kTransportKeys; ++k) {
        const auto key = static_cast<TransportKey>(k);
        const size_t i = static_cast<size_t>(k);
        const char* caption_text = kKeyLooks[k].caption;
        const char* tip = kKeyLooks[k].tip;
        for (const TransportKeyText& own : own_texts) {
            if (own.key != key) continue;
            // Caption and tip are replaced separately, so an entry with a null tip changes the
            // caption alone. The search runs on to the end of the list, so the last entry for a
            // key wins.
            if (own.caption) caption_text = own.caption;
            if (own.tip) tip = own.tip;
        }
        platform::Shape& ring = KeyRing(key);
        ring.SetShape(platform::ShapeKind::RoundedRectangle);
        ring.SetFilled(true);
        ring.SetFillColor(panel_colour::kRingDark);
        ring.SetBorderColor(platform::Rgb(10, 10, 10));
        ring.Move(at.left[i], at.top[i], at.ring_width, at.ring_height);
        platform::Label& caption = KeyCaption(key);
        StylePanelText(caption, 6, panel_colour::kCaptionGrey, true, platform::Alignment::Center);
        caption.SetCaption(caption_text);
        // The offset is added to the ring's corner, so a caption above its ring needs a negative
        // caption_top: a ring at top 500 with caption_top -200 puts the caption at 300.
        caption.Move(at.left[i] + at.caption_left, at.top[i] + at.caption_top, at.caption_width, at.caption_height);
        platform::Image& button = KeyButton(key);
        button.SetStretch(true);
        button.SetPicture(kKeyLooks[k].picture);
        button.SetMousePointer(platform::kPointerHand);
        button.SetToolTipText(tip);
        button.Move(at.left[i] + at.button_left, at.top[i] + at.button_top, at.button_width, at.button_height);
    }
}

// The status speaks in ViewControls, so the control is first mapped to its key and then, through
// the layout, to its ring. Start, the frame steps, End and Eject have no case here: for them
// nothing is painted and the caller gets false.
bool TransportStrip::PaintTransportRing(ViewControl control, platform::Color colour) {
    TransportKey key;
    switch (control) {
        case ViewControl::btRew: key = TransportKey::Rew; break;
        case ViewControl::btPlRev: key = TransportKey::PlRev; break;
        case ViewControl::btStop: key = TransportKey::Stop; break;
        case ViewControl::btPlay: key = TransportKey::Play; break;
        case ViewControl::btPause: key = TransportKey::Pause; break;
        case ViewControl::btFF: key = TransportKey::FF; break;
        case ViewControl::btRec: key = TransportKey::Rec; break;
        case ViewControl::btLoop: key = TransportKey::Loop; break;
        default: return false;
    }
    KeyRing(key).SetFillColor(colour);
    return true;
}

// --- The buttons alike on both windows ------------------------------------------------------------------

void TransportStrip::RepeatTransportClicks() {
    // A key left out of this list keeps the double click it already has.
    for (const TransportKey key : {TransportKey::Start, TransportKey::FrRev, TransportKey::FrFw, TransportKey::Eject,
                                   TransportKey::Rew, TransportKey::PlRev, TransportKey::Pause, TransportKey::Play,
                                   TransportKey::FF}) {
        platform::Image& button = KeyButton(key);
        // Both the button and its ring take the button's click as it is at this moment, which is
        // why the window's wiring has to come first. Two quick presses on frame forward then run
        // FrameStep twice and send four blocks.
        button.OnDblClick = button.OnClick;
        KeyRing(key).OnDblClick = button.OnClick;
    }
    lblStartSym.OnDblClick = lblStartSym.OnClick;
    lblPlRevSym.OnDblClick = lblPlRevSym.OnClick;
}

// Two blocks go out for one press, EE off ahead of play. The channel is read once, so both reach
// the same one even if the window's choice changes in between.
void TransportStrip::btPlay_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    port_.SendTransport(channel, server_command::kEeOff, ProtectCopy::Play);
    port_.SendTransport(channel, server_command::kPlay, ProtectCopy::Play);
    port_.ShowTransportPicture(ViewControl::btPlay, panel_picture::kPlayPressed);
}

void TransportStrip::btPause_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    // The still command has to match the knob mode, which is asked for only after the guard has
    // admitted the press.
    switch (port_.TransportSearchMode()) {
        case kSearchModeJog: port_.SendTransport(channel, server_command::kJogStill, ProtectCopy::Play); break;
        case kSearchModeShuttle: port_.SendTransport(channel, server_command::kShuttleStill, ProtectCopy::Play); break;
        case kSearchModeVar: port_.SendTransport(channel, server_command::kVarStill, ProtectCopy::Play); break;
        default: break;   // no knob mode chosen yet: nothing to pause
    }
    port_.ShowTransportPicture(ViewControl::btPause, panel_picture::kPausePressed);
}

void TransportStrip::btStop_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    // A recording or stopped channel is ejected, any other stopped.
    const ChannelState* state = port_.TransportState(channel);
    // Recording is tested first, so a channel flagged both ways is ejected with the Record copy.
    // With no state known for the channel, neither test holds and a plain stop is sent.
    if (state && state->Recording) port_.SendTransport(channel, server_command::kEject, ProtectCopy::Record);
    else if (state && state->Stopped) port_.SendTransport(channel, server_command::kEject, ProtectCopy::Play);
    else port_.SendTransport(channel, server_command::kStop, ProtectCopy::Play);
    port_.ShowTransportPicture(ViewControl::btStop, panel_picture::kStopPressed);
}

void TransportStrip::btFF_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    port_.SendTransport(channel, server_command::kFastForward, ProtectCopy::Play);
    port_.ShowTransportPicture(ViewControl::btFF, panel_picture::kFFPressed);
}

void TransportStrip::btRew_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    port_.SendTransport(channel, server_command::kRewind, ProtectCopy::Play);
    port_.ShowTransportPicture(ViewControl::btRew, panel_picture::kRewPressed);
}

// The poll is started last, once the block has been sent and the picture set; a refused press
// starts no poll.
void TransportStrip::btPlRev_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    port_.SendTransport(channel, server_command::kReversePlay, ProtectCopy::Play);
    port_.ShowTransportPicture(ViewControl::btPlRev, kPictureReversePlayLit);
    port_.StartReversePlayPoll();
}

void TransportStrip::btStart_Click() {
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    port_.SendTransport(channel, server_command::kCueToStart, ProtectCopy::Play);
    // Cueing is momentary, so the button goes through PressMomentary and gets its rest picture
    // back by timer, where Play or Rewind stay lit until the status repaints them.
    port_.PressMomentary(TransportKey::Start, panel_picture::kStartPressed);
}

// A frame step sends its block twice.
void TransportStrip::FrameStep(std::string_view block, TransportKey key, int pressed) {
    // The guard is asked once for the whole step, so any question it puts to the operator appears
    // once and both blocks go to the channel it admitted.
    const std::optional<int> admitted = port_.AdmitTransport();
    if (!admitted) return;
    const int channel = *admitted;
    for (int i = 0; i < 2; ++i) port_.SendTransport(channel, block, ProtectCopy::Play);
    port_.PressMomentary(key, pressed);
}

void TransportStrip::btFrFw_Click() { FrameStep(server_command::kFrameForward, TransportKey::FrFw, panel_picture::kFrFwPressed); }

void TransportStrip::btFrRev_Click() { FrameStep(server_command::kFrameReverse, TransportKey::FrRev, panel_picture::kFrRevPressed); }

}  // namespace qvx
