// The title bar of the overview windows (the Overall Server View, the Remaining Space views): the
// title picture shows whether the window is active, dragging the caption moves the window, the
// close box unloads it.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx::panel_look {

void WireViewTitleBar(platform::Form& form, platform::Image& title, platform::Label& caption, platform::Image& exit);

}  // namespace qvx::panel_look
