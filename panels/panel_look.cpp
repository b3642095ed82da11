#include "panels/panel_look.h"

#include "devices/link/device_panel_parts.h"
#include "forms/forms_pictures.h"

namespace qvx::panel_look {

void StyleViewTitleBar(platform::PictureBox& bar, platform::Color back, platform::Image& title, platform::Label& caption,
                       platform::Image& exit) {
    bar.SetBorderStyle(0);
    bar.SetBackColor(back);
    title.SetStretch(true);
    title.SetPicture(platform::kPicTitleInactive);
    caption.SetTransparent(true);
    caption.SetForeColor(platform::kWhite);
    caption.SetFont(PanelFont(9, true));
    caption.SetWordWrap(false);
    exit.SetStretch(true);
    exit.SetPicture(platform::kPicExit);
    exit.SetMousePointer(platform::kPointerHand);
    exit.SetToolTipText("Close");
}

void WireViewTitleBar(platform::Form& form, platform::Image& title, platform::Label& caption, platform::Image& exit) {
    form.OnActivate = [&title] { title.SetPicture(platform::kPicTitleActive); };
    form.OnDeactivate = [&title, &caption] {
        title.SetPicture(platform::kPicTitleInactive);
        caption.Refresh();
    };
    caption.OnMouseDown = [&form](int button, int, int, int) {
        form.Activate();
        if (button == platform::kLeftButton) form.BeginWindowDrag();
    };
    exit.OnClick = [&form] { form.Unload(); };
}

}  // namespace qvx::panel_look
