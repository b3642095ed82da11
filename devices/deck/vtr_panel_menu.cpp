// The VTR panel's soft menu: go to the mark in or out, take the marks at the deck's time code,
// the Fast Cue dialog on the deck and a digitizing view on the deck with the marks. A press shows
// the button pressed and runs 250 ms later, on the panel it was pressed on.
#include "channel_views/channel_menu_roles.h"
#include "core/string_table.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panels.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace vp = vtr_picture;

namespace {

// The menu's title and six captions, by string number.
constexpr int kMenuTexts[7] = {183, 671, 672, 667, 668, 705, 546};

}  // namespace

int frmVTR::MenuPicture(int button) const {
    return button >= 1 && button <= 6 ? menu_picture_[static_cast<size_t>(button)] : 0;
}

void frmVTR::SetMenuPicture(int button, int picture) {
    if (button < 1 || button > 6) return;
    menu_picture_[static_cast<size_t>(button)] = picture;
    btMenu(button).SetFillColor(picture == vp::kMenuPressed ? platform::Rgb(150, 170, 200) : platform::Rgb(70, 84, 104));
}

void frmVTR::btMenu_Click(int button) {
    if (button < 1 || button > 6 || Deck() < 1) return;
    if (KeyLocked()) return;
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    SetMenuPicture(button, vp::kMenuPressed);
    // The press belongs to this panel: a press on another panel meanwhile runs there.
    VTRMenuSlot = button;
    menu_deck_ = Deck();
    timeMenuBut.Restart();
}

void frmVTR::timeMenuBut_Timer() {
    timeMenuBut.SetEnabled(false);
    const int command = VTRMenuSlot;
    VTRMenuSlot = 0;
    for (int k = 1; k <= 6; ++k) SetMenuPicture(k, vp::kMenuRest);
    // The key lock and the operator's level were checked for the deck shown at the press: a panel
    // turned to another deck since (pill, list, controller) runs nothing, as the marks it shows
    // were taken on the other deck.
    if (Deck() != menu_deck_) return;
    RunVTRMenuCommand(command);
}

void frmVTR::RunVTRMenuCommand(int command) {
    const int vtr = Deck();
    switch (command) {
        case 0: {
            const StringTable& texts = StringTable::Station();
            for (int k = 0; k <= 6; ++k) lblMenu(k).SetCaption(std::string(texts.Text(kMenuTexts[k])));
            for (int k = 1; k <= 6; ++k) SetMenuPicture(k, vp::kMenuRest);
            break;
        }
        case 1: CueToMark(true); break;
        case 2: CueToMark(false); break;
        case 3: lblMarkIn.Show(panels_.Timecode(vtr)); break;
        case 4: lblMarkOut.Show(panels_.Timecode(vtr)); break;
        case 5:
            if (DeckFastCue* cue = st_.roles().Find<DeckFastCue>(); cue && vtr >= 1) cue->OpenDeckFastCue(vtr);
            break;
        case 6: DigitizeFromPanel(); break;
        default: break;
    }
}

void frmVTR::DigitizeFromPanel() {
    const int vtr = Deck();
    if (vtr < 1) return;
    panels_.OpenDigitizing(vtr, lblMarkIn.Value(), lblMarkOut.Value());
}

}  // namespace qvx
