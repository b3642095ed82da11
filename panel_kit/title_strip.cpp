/*
 * Styles controls the caller owns, leaving their positions, caption text and event handlers alone;
 * what differs between views comes in through the look.
 */
#include "panel_kit/title_strip.h"

#include "forms/forms_pictures.h"

namespace qvx {

void StyleTitleStrip(platform::PictureBox& bar, platform::Image& title, platform::Label& caption, platform::Image& exit,
                     const TitleStripLook& look) {
    bar.SetBorderStyle(0);
    bar.SetBackColor(look.back);
    title.SetStretch(true);
    title.SetPicture(look.inactive_picture);
    caption.SetTransparent(true);
    caption.SetForeColor(platform::kWhite);
    caption.SetFont(look.caption_font);
    caption.SetWordWrap(false);
    exit.SetStretch(true);
    exit.SetPicture(platform::kPicExit);
    // When the flag is false the pointer keeps its earlier setting.
    if (look.hand_on_close) exit.SetMousePointer(platform::kPointerHand);
    exit.SetToolTipText("Close");
}

platform::Font ListViewTitleFont(const platform::Label& caption) {
    // Changes a copy: the label keeps its font until the result is set on it.
    platform::Font f = caption.Font();
    f.bold = true;
    f.size = 9.75;
    return f;
}

}  // namespace qvx
