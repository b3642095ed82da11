// The window every station panel is built on (the tape-deck and server-channel transport panels,
// the processing-amplifier and converter front panels): a borderless view window in its panel's
// dark colour, titled as its view kind, with a title bar of its own whose caption names the unit shown.
// The panel's form events go to its handlers (a new size lays it out again), and its title bar
// shows the panel active or not. Each panel adds its size arrows and close box to the title bar
// after the three controls here, then its own controls, and places them itself.
#pragma once

#include <string>

#include "panel_kit/panel_parts.h"
#include "platform/timer.h"
#include "station/view_windows.h"

namespace qvx {

class PanelWindow : public ViewForm {
public:
    // --- Controls: the title bar's own --------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};

protected:
    // A panel `width` x `height` twips at the top left on `back`, wired to the handlers below.
    PanelWindow(Station& station, ViewKindId kind, std::string name, int width, int height, platform::Color back);

    // The title bar with the panel's size arrows and close box.
    virtual PanelTitleBar TitleBar() = 0;
    // The form's events.
    virtual void Form_Load() = 0;
    virtual void Form_Unload() = 0;
    virtual void Form_Activate() = 0;
    virtual void Form_Deactivate() = 0;
    // Places the controls for the panel's size (at every resize).
    virtual void Layout() = 0;

    // The title picture, active or inactive.
    void ShowTitleActive(bool active);
    // The caption names `label`, drawn afresh (cleared first, so that it is redrawn even when the
    // label has not changed).
    void RedrawTitleCaption(const std::string& label);
    // The external controller's search knob no longer turns anything on this panel.
    void ReleaseSearchKnob();
};

}  // namespace qvx
