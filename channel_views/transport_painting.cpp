/*
 * Translates a channel's state into pictures, a fill colour, a caption and visibility, all written
 * through the ViewControls interface. Neither function keeps anything between calls: what was last
 * painted lives in the panel, and the loop button alone is read back before it is written. The two
 * functions are independent and need no order of calls.
 */
#include "channel_views/transport_painting.h"

namespace qvx {

void PaintChannelButtons(ViewControls& panel, const ChannelState& s, bool loop_mode,
                         const StringTable& texts) {
    namespace bp = button_picture;
    const auto button = [&](ViewControl c, bool on, int on_picture, int off_picture) {
        panel.SetPicture(c, 0, on ? on_picture : off_picture);
    };
    button(ViewControl::btStop, s.Stopped, bp::kStopOn, bp::kStopOff);
    button(ViewControl::btRew, s.Rewind, bp::kRewindOn, bp::kRewindOff);
    button(ViewControl::btFF, s.FastForward, bp::kFastForwardOn, bp::kFastForwardOff);
    button(ViewControl::btRec, s.Recording, bp::kRecordOn, bp::kRecordOff);
    button(ViewControl::btPlay, s.Playing, bp::kPlayOn, bp::kPlayOff);
    panel.SetFillColor(ViewControl::shServo, 0, s.ServoLock ? platform::Rgb(0, 255, 0) : kLightGrey);
    button(ViewControl::btSH, s.Shuttle, bp::kModeOn, bp::kModeOff);
    button(ViewControl::btJog, s.Jog, bp::kModeOn, bp::kModeOff);
    button(ViewControl::btVar, s.VarSpeed, bp::kModeOn, bp::kModeOff);
    button(ViewControl::btPause, s.Still, bp::kPauseOn, bp::kPauseOff);
    panel.SetCaption(ViewControl::lblEE, 0, texts.Text(s.EE ? kTextEEIn : kTextEEOut));

    // The lamps show the direction of a moving transport; a halted one lights the middle lamp,
    // whatever direction it last had.
    int left = bp::kLampLeftOff, middle = bp::kLampMiddleMoving, right = bp::kLampRightOn;
    // Halting is tested before direction, so a stopped channel with Reverse still set gets
    // pictures 58, 61 and 62. Moving in reverse gives 59, 60 and 62, and moving forward keeps the
    // starting values 58, 60 and 63.
    if (s.Still || s.Stopped) {
        middle = bp::kLampMiddleHalted;
        right = bp::kLampRightOff;
    } else if (s.Reverse) {
        left = bp::kLampLeftOn;
        right = bp::kLampRightOff;
    }
    panel.SetPicture(ViewControl::imgSLL, 0, left);
    panel.SetPicture(ViewControl::imgSLM, 0, middle);
    panel.SetPicture(ViewControl::imgSLR, 0, right);

    const int loop = loop_mode ? bp::kLoopOn : bp::kLoopOff;
    if (panel.Picture(ViewControl::btLoop, 0) != loop) panel.SetPicture(ViewControl::btLoop, 0, loop);
}

void ShowAudioFaderArea(ViewControls& panel, int audio_count) {
    bool two = false;
    switch (audio_count) {
        case 2: two = true; break;
        case 4:
        case 8:
        case 16: two = false; break;
        default: return;
    }
    // One flag drives all three calls, so the cover and the two faders are never left visible
    // together. The 3 and 4 are control array indexes.
    panel.SetVisible(ViewControl::imgTWOCH, 0, two);
    panel.SetVisible(ViewControl::cmdFADER, 3, !two);
    panel.SetVisible(ViewControl::cmdFADER, 4, !two);
}

}  // namespace qvx
