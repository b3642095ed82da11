/*
 * Keeps the pill row, the page control and the channel combo in step with one another and with the
 * host's channel. It holds no channel of its own: a click is turned into a channel number and
 * handed to the host, which then calls back to light the pill and set the combo. Its own state is
 * the page, the pictures last put on the pills, and the flag that tells its own combo changes from
 * the operator's picks. Moving the page changes only which channels the pills name.
 */
#include "panels/channel_chooser.h"

#include <algorithm>

#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"

namespace qvx {

// Pages start four channels apart but show eight, so neighbouring pages overlap: channel 5 lights
// pill 5 on page 1 and pill 1 on page 2. Channel 0 lies below every page's first channel and gives
// 0.
int LitPill(int page, int channel) {
    const int first = FirstChannelOfPage(page);
    return channel >= first && channel <= first + kPills - 1 ? channel - first + 1 : 0;
}

// Keeps references only, so the form, the controls and the host must outlive the chooser.
ChannelChooser::ChannelChooser(platform::Form& form, platform::ControlArray<platform::Image>& pills,
                               platform::ControlArray<platform::Label>& pill_names, platform::UpDown& page,
                               platform::ComboBox& combo, ChannelChooserHost& host)
    : form_(form), pills_(pills), names_(pill_names), page_control_(page), combo_(combo), host_(host) {}

void ChannelChooser::Style(int pills_top) {
    combo_.SetStyle(platform::ComboStyle::DropdownList);
    combo_.Move(990, 3915, 2700, 315);
    for (int k = 1; k <= kPills; ++k) StyleUnitPill(pills_(k), names_(k), 90 + (k - 1) * 900, pills_top, 495, 150);
    // A step of 900 leaves a gap of 30 between pills 870 wide; pill 8 ends at 6390 + 870 = 7260,
    // short of the page control at 7365.
    for (int k = 1; k <= kPills; ++k) pills_(k).Move(90 + (k - 1) * 900, pills_top, 870, 495);
    for (int k = 1; k <= kPills; ++k) names_(k).Move(90 + (k - 1) * 900, pills_top + 150, 870, 210);
    page_control_.SetOrientation(1);
    // The highest value stands for page 1, which matches the initial page_.
    page_control_.SetValue(kPillPages);
    page_control_.Move(7365, pills_top - 60, 300, 615);
    page_control_.SetToolTipText("Channel page");
}

// The handlers capture this, so the chooser must stay alive at the same address while the controls
// can raise events.
void ChannelChooser::Wire() {
    for (int k = 1; k <= kPills; ++k)
        WireUnitPill(form_, pills_(k), names_(k), [this, k] { PillClick(k); }, [this, k] { PillDoubleClick(k); }, false);
    // The page control's up arrow moves toward page 1: its value runs the other way.
    page_control_.OnChange = [this] { SetPage(kPillPages + 1 - page_control_.Value()); };
    combo_.OnClick = [this] { ComboClick(); };
    // The combo cannot be typed into, nor moved by the arrows and page keys: the channel is
    // picked from its list.
    combo_.OnKeyDown = [](int& key, int) {
        if (platform::IsNavigationKey(key)) key = 0;
    };
    combo_.OnKeyPress = [](int& key) { key = 0; };
}

void ChannelChooser::ShowPills(bool shown) {
    for (int k = 1; k <= kPills; ++k) {
        pills_(k).SetVisible(shown);
        names_(k).SetVisible(shown);
    }
    page_control_.SetVisible(shown);
}

void ChannelChooser::SetPage(int page) {
    page_ = std::clamp(page, 1, kPillPages);
    // The value is written only when it differs: a change from the control itself, say value 22
    // for page 2, already agrees and is not written back.
    if (page_control_.Value() != kPillPages + 1 - page_) page_control_.SetValue(kPillPages + 1 - page_);
    ShowPillCaptions();
    ShowLitPill();
}

int ChannelChooser::PillPicture(int pill) const {
    return pill >= 1 && pill <= kPills ? pill_picture_[static_cast<size_t>(pill)] : 0;
}

void ChannelChooser::ShowLitPill() {
    const int lit = LitPill(page_, host_.ChooserChannel());
    for (int k = 1; k <= kPills; ++k) {
        // Pills count from 1, so slot 0 of the array stays unused.
        pill_picture_[static_cast<size_t>(k)] = k == lit ? kPicturePillLit : kPicturePillUnlit;
        pills_(k).SetPicture(k == lit ? platform::kPicPillGreen : platform::kPicPillOff);
    }
    // The names are set again so that they are drawn over the pictures just changed.
    for (int k = 1; k <= kPills; ++k) {
        const std::string caption = names_(k).Caption();
        names_(k).SetCaption("");
        names_(k).SetCaption(caption);
    }
}

void ChannelChooser::ShowPillCaptions() {
    // The clamped page keeps the labels within 1..96: page 23 starts at 89, and its pill 8 names
    // 96.
    for (int k = 1; k <= kPills; ++k) names_(k).SetCaption(host_.ChooserLabel(FirstChannelOfPage(page_) + k - 1));
}

// ShowInCombo comes last because clearing the list drops the selection, and because it raises and
// lowers the filling flag itself.
void ChannelChooser::FillCombo() {
    filling_combo_ = true;
    combo_.Clear();
    for (int c = 1; c <= 96; ++c) combo_.AddItem(host_.ChooserLabel(c));
    filling_combo_ = false;
    ShowInCombo(host_.ChooserChannel());
}

void ChannelChooser::ShowInCombo(int channel) {
    filling_combo_ = true;
    // List indexes count from 0, so channel 96 is index 95; -1 selects nothing.
    combo_.SetListIndex(channel >= 1 && channel <= 96 ? channel - 1 : -1);
    filling_combo_ = false;
}

void ChannelChooser::PillClick(int pill) {
    if (pill < 1 || pill > kPills) return;
    // On page 3, pill 2 is channel 9 + 2 - 1 = 10.
    host_.ChooserPillChosen(FirstChannelOfPage(page_) + pill - 1, false);
}

void ChannelChooser::PillDoubleClick(int pill) {
    if (pill < 1 || pill > kPills) return;
    host_.ChooserPillChosen(FirstChannelOfPage(page_) + pill - 1, true);
}

void ChannelChooser::ComboClick() {
    // Without this test, a click event raised while the list is filled or its index set would
    // switch the panel's channel.
    if (filling_combo_) return;
    const int index = combo_.ListIndex();
    if (index < 0 || index > 95) return;
    host_.ChooserComboChosen(index + 1);
}

}  // namespace qvx
