// The channel choice of a channel panel: the eight channel pills of a page and the page control
// that moves them through the 96 channels (page p shows channels 4(p-1)+1 .. 4(p-1)+8, its up
// arrow toward page 1), and the channel combo that lists every channel by its label. The pill of
// the channel the panel shows is lit, and the combo shows that channel. A click on a pill or a pick
// in the combo is handed to the panel, which switches to the channel; the combo's own filling
// never counts as a pick, and it cannot be typed into nor moved by the arrows and page keys.
#pragma once

#include <array>
#include <string>

#include "forms/forms_controls.h"

namespace qvx {

// The pill page (1..23) pages show: channels 4(p-1)+1 .. 4(p-1)+8.
inline constexpr int kPillPages = 23;
inline constexpr int kPills = 8;
inline constexpr int FirstChannelOfPage(int page) { return 4 * (page - 1) + 1; }
// The pill 1..8 that lights for a channel on a page, 0 when the page does not show it.
int LitPill(int page, int channel);

// The pictures of the main window's button list a pill shows.
inline constexpr int kPicturePillUnlit = 53;
inline constexpr int kPicturePillLit = 54;

// What the channel choice asks of the panel that holds it. Played by the channel panel, frmSRV.
class ChannelChooserHost {
public:
    virtual int ChooserChannel() const = 0;   // the channel the panel shows now, 0 none
    virtual const std::string& ChooserLabel(int channel) const = 0;   // the channel's label
    // The operator clicked (or double-clicked) the pill of a channel.
    virtual void ChooserPillChosen(int channel, bool double_click) = 0;
    // The operator picked a channel 1..96 in the combo.
    virtual void ChooserComboChosen(int channel) = 0;

protected:
    ~ChannelChooserHost() = default;
};

class ChannelChooser {
public:
    ChannelChooser(platform::Form& form, platform::ControlArray<platform::Image>& pills,
                   platform::ControlArray<platform::Label>& pill_names, platform::UpDown& page,
                   platform::ComboBox& combo, ChannelChooserHost& host);

    // The controls' looks and places (the pills' row from pills_top), and their events.
    void Style(int pills_top);
    void Wire();
    // The pills and the page control shown (the panel's pill size) or hidden.
    void ShowPills(bool shown);

    int Page() const { return page_; }
    // The page control moved to a page 1..23: the pills name that page's channels.
    void SetPage(int page);
    // The picture the pill 1..8 shows (53 unlit, 54 lit of the button list), 0 for another number.
    int PillPicture(int pill) const;
    // Lights the pill of the host's channel (none when the page does not show it).
    void ShowLitPill();
    void ShowPillCaptions();
    // Lists every channel's label, and shows the host's channel.
    void FillCombo();
    // Shows a channel (1..96; none for another) in the combo without counting as a pick.
    void ShowInCombo(int channel);

    // The operator's clicks.
    void PillClick(int pill);
    void PillDoubleClick(int pill);
    void ComboClick();

private:
    platform::Form& form_;
    platform::ControlArray<platform::Image>& pills_;
    platform::ControlArray<platform::Label>& names_;
    platform::UpDown& page_control_;
    platform::ComboBox& combo_;
    ChannelChooserHost& host_;
    std::array<int, kPills + 1> pill_picture_{};
    int page_ = 1;
    bool filling_combo_ = false;
};

}  // namespace qvx
