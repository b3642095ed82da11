#include "panels/panel_look.h"

#include "forms/forms_pictures.h"

namespace qvx::panel_look {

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
