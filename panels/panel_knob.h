// The search knob and the cue box of a channel panel.
//
// The operator turns the knob with the left button held: the pointer's angle (degrees clockwise
// from the top) falls in one of twenty 18-degree steps, step 1 the rest position at the top. In
// jog mode each change of step counts one movement, and the jog timer sends every 150 ms a jog
// block whose speed grows with the movements counted since its last tick; one tick after the knob
// stops it sends the jog stop block and stops. In shuttle and variable-speed mode the block of the
// knob's step goes out 50 ms after the last movement, and the bottom of the knob is an end stop
// in both directions. Releasing the knob puts it at rest and sends the stop block of the mode.
//
// Every send, the timers' included, passes the channel's command guard and the operator's
// privilege: a channel that went key-locked or off line while the knob turned gets nothing more.
//
// The cue box takes a time code typed through the station's time code filter; each key released
// in it cues the channel (and its protect partner) to that time code, unless the channel records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "panels/channel_panel_host.h"
#include "panels/panel_link.h"

namespace qvx {

class Station;

// The knob state every panel's knob shares (one per station): the movements counted since the
// jog timer's last tick, the step of the last counted movement and the knob's last angle.
struct KnobShared {
    int SearchKnobPosition = 0;
    int SearchKnobLastStep = 0;
    int KnobLastAngle = 180;
};

// The angle of a pointer at (x, y) inside a knob image of width x height, in whole degrees
// clockwise from straight up (0..359).
int KnobAngle(double x, double y, double width, double height);
// The knob step 1..20 of an angle.
int KnobStep(int angle);
// Whether a shuttle or variable-speed knob at `last_angle` refuses to move to `angle` across
// its end stop at the bottom.
bool KnobEndStop(int last_angle, int angle);
// The number of the station's picture that shows the knob turned to step 1..20 (out-of-range
// steps show the knob at rest).
int KnobPictureNumber(int step);

class PanelKnob {
public:
    PanelKnob(Station& station, const PanelLink& server, KnobShared& shared, platform::Image& knob, platform::TextBox& cue,
              platform::Control& focus_box, ChannelPanelHost& host);

    // Knob events (x, y inside the knob image, in its units).
    void MouseMove(int button, int x, int y);
    void MouseUp(int button);
    void timeJOG_Timer();
    void timeSearch_Timer();
    // Cue box events.
    void CueGotFocus();
    void CueKeyDown(int& key_code);
    void CueKeyPress(int& key_ascii);
    void CueChange();
    void CueKeyUp();
    // Puts a time code in the cue box from code (its spinners): the text the box keeps.
    void SetCueText(const std::string& text);
    // Cues the channel (and its protect partner, as a play command) to the cue box's time code:
    // after the privilege check and the key lock, unless the channel records.
    void CueFromCueBox();

    // The external controller's wheel on this knob. A jog movement of `step` counts (signed) with
    // the wheel at knob picture 1..20: the panel turns to jog, the movement is counted and the jog
    // timer sends it. The shuttle ring at position 1..20: a jog panel turns to shuttle (variable
    // speed stays), and the block of the position goes out 50 ms after the last movement.
    void ControllerJog(int picture, int step);
    void ControllerShuttle(int position);

    // Stops both timers (the panel closes).
    void Stop();

    // The knob picture 1..20 shown (1 at rest); the knob image shows the station's picture of
    // the knob turned to that step (KnobPictureNumber).
    int Picture() const { return picture_; }

    platform::Timer timeJOG;
    platform::Timer timeSearch;

private:
    void SendSearchCommand();
    // Shows knob picture 1..20 (the step the knob is turned to) on the knob image.
    void ShowPicture(int picture);

    Station& st_;
    const PanelLink& server_;
    KnobShared& shared_;
    platform::Image& knob_;
    platform::TextBox& cue_;
    platform::Control& focus_box_;
    ChannelPanelHost& host_;
    int picture_ = 1;
    std::string edit_text_;   // the cue box's last accepted text
};

}  // namespace qvx
