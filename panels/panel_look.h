// The look the station's channel windows share: the dark window and title backs, the grey
// captions, the light values and amber time codes, the captions' text style, and the title bar
// of the overview windows (drag by the caption, close box, active / inactive title picture).
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx::panel_look {

using platform::Rgb;

constexpr platform::Color kWindowBack = Rgb(40, 42, 47);
constexpr platform::Color kTitleBack = Rgb(24, 26, 30);
// The back of an area set into a window: the marks' metadata, the audio faders.
constexpr platform::Color kAreaBack = Rgb(34, 36, 41);
constexpr platform::Color kCaptionGrey = Rgb(150, 155, 165);
constexpr platform::Color kValueText = Rgb(235, 237, 240);
constexpr platform::Color kTimecodeText = Rgb(255, 184, 28);

// A caption drawn straight on the window: transparent, one line.
void StyleText(platform::Label& l, double size, platform::Color colour, bool bold = false,
               platform::Alignment align = platform::Alignment::Left, const char* font = "Arial");

// The title bar of an overview window: the title picture shows whether the window is active,
// dragging the caption moves the window, the close box unloads it.
void WireViewTitleBar(platform::Form& form, platform::Image& title, platform::Label& caption, platform::Image& exit);

}  // namespace qvx::panel_look
