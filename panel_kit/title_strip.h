// The title strip a view draws for itself in place of the frame's caption (the EventBase view, the
// SpotBase window, the overview windows of the channels): the strip's colour, the title picture
// stretched across it (the inactive one until the view is activated), the caption in white on one
// line, and the close box's picture with its "Close" tip. Each view keeps its own controls, places
// them and wires their events itself.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

// What tells one view's strip from another's.
struct TitleStripLook {
    platform::Color back;
    int inactive_picture;        // the numbered title picture of the view while it is not active
    platform::Font caption_font;
    bool hand_on_close;          // the close box shows the hand pointer
};

void StyleTitleStrip(platform::PictureBox& bar, platform::Image& title, platform::Label& caption, platform::Image& exit,
                     const TitleStripLook& look);

// The caption font of the list views' strips (the EventBase view, the SpotBase window): the
// label's own font, bold, at 9.75 points.
platform::Font ListViewTitleFont(const platform::Label& caption);

}  // namespace qvx
