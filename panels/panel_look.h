// The title bar of the overview windows (the Overall Server View, the Remaining Space views): the
// title picture shows whether the window is active, dragging the caption moves the window, the
// close box unloads it.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx::panel_look {

// The bar's look: its back colour, the stretched inactive title picture, the caption in white
// 9 pt bold on one line, the close box with the hand pointer and its tool tip.
void StyleViewTitleBar(platform::PictureBox& bar, platform::Color back, platform::Image& title, platform::Label& caption,
                       platform::Image& exit);
void WireViewTitleBar(platform::Form& form, platform::Image& title, platform::Label& caption, platform::Image& exit);

}  // namespace qvx::panel_look
