/*
 * Styles an overview window's title bar and wires its events; the title picture starts inactive,
 * then follows the form's activation.
 */
#include "panels/panel_look.h"

#include "forms/forms_pictures.h"
#include "panel_kit/title_strip.h"
#include "panel_kit/panel_parts.h"

namespace qvx::panel_look {

void StyleViewTitleBar(platform::PictureBox& bar, platform::Color back, platform::Image& title, platform::Label& caption,
                       platform::Image& exit) {
    StyleTitleStrip(bar, title, caption, exit,
                    {.back = back, .inactive_picture = platform::kPicTitleInactive, .caption_font = PanelFont(9, true),
                     .hand_on_close = true});
}

// The handlers capture the form and controls by reference, so these must outlive them.
void WireViewTitleBar(platform::Form& form, platform::Image& title, platform::Label& caption, platform::Image& exit) {
    form.OnActivate = [&title] { title.SetPicture(platform::kPicTitleActive); };
    form.OnDeactivate = [&title, &caption] {
        title.SetPicture(platform::kPicTitleInactive);
        caption.Refresh();
    };
    caption.OnMouseDown = [&form](int button, int, int, int) {
        // Any button pressed on the caption activates the form; only the left one then drags it.
        form.Activate();
        if (button == platform::kLeftButton) form.BeginWindowDrag();
    };
    exit.OnClick = [&form] { form.Unload(); };
}

}  // namespace qvx::panel_look
