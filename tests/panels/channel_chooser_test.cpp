// The channel panel's channel choice on a form of its own, its panel played by a fake host: the
// page control's arrows move the pills through the channels (its up arrow toward page 1), the pill
// of the host's channel is lit only on a page that shows it, a pill's click or double click hands
// the host that page's channel, and the combo hands the host only what the operator picks in it,
// never its own filling, and takes no typing nor arrow and page keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/channel_chooser.h"

namespace qvx {
namespace {

struct FakeChooserHost : ChannelChooserHost {
    int channel = 0;
    std::vector<std::string> labels = std::vector<std::string>(97);
    std::vector<std::pair<int, bool>> pills_chosen;   // (channel, double click)
    std::vector<int> combo_chosen;

    FakeChooserHost() {
        for (int c = 1; c <= 96; ++c) labels[static_cast<size_t>(c)] = "SV " + std::to_string(c);
    }
    int ChooserChannel() const override { return channel; }
    const std::string& ChooserLabel(int c) const override { return labels.at(static_cast<size_t>(c)); }
    void ChooserPillChosen(int c, bool double_click) override { pills_chosen.emplace_back(c, double_click); }
    void ChooserComboChosen(int c) override { combo_chosen.push_back(c); }
};

struct ChooserForm {
    platform::Desktop desktop;
    platform::Form form{desktop, "frmSRV"};
    platform::ControlArray<platform::Image> pills{form, "imgSVPill", 1, kPills};
    platform::ControlArray<platform::Label> names{form, "lblSVPill", 1, kPills};
    platform::UpDown page{form, "udPAGE", 1, kPillPages};
    platform::ComboBox combo{form, "cmbCH"};
    FakeChooserHost host;
    ChannelChooser chooser{form, pills, names, page, combo, host};

    ChooserForm() {
        chooser.Style(4500);
        chooser.Wire();
        form.Show();
    }
    void ClickPill(int pill) { pills(pill).UserMouseClickRelease(platform::kLeftButton, 0, 100, 100); }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int k = 1; k <= kPills; ++k) out.push_back(names(k).Caption());
        return out;
    }
    int LitPillShown() {
        int lit = 0;
        for (int k = 1; k <= kPills; ++k) {
            if (chooser.PillPicture(k) == kPicturePillLit) lit = lit == 0 ? k : -1;
        }
        return lit;
    }
};

TEST(ChannelChooser, ThePageArrowsMoveThePillsAndAPillHandsTheHostItsChannel) {
    struct Row {
        int host_channel;
        int downs, ups;       // presses of the page control's arrows, in that order
        int page;             // the page they reach
        int lit;              // the pill lit for the host's channel (0: not on the page)
        int pill;             // the pill then clicked
        int chosen;           // the channel the host is handed
    };
    const Row rows[] = {
        {1, 0, 0, 1, 1, 5, 5},      // page 1: channels 1..8
        {7, 1, 0, 2, 3, 1, 5},      // the down arrow goes to page 2: channels 5..12
        {7, 3, 0, 4, 0, 8, 20},     // page 4 (13..20) does not show channel 7
        {96, 30, 0, 23, 8, 8, 96},  // the last page ends at channel 96, and the arrow stops there
        {2, 2, 5, 1, 2, 2, 2},      // the up arrow goes back toward page 1, and stops there
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("channel " + std::to_string(r.host_channel) + ", " + std::to_string(r.downs) + " down " +
                     std::to_string(r.ups) + " up");
        ChooserForm f;
        f.host.channel = r.host_channel;
        f.chooser.SetPage(1);
        for (int i = 0; i < r.downs; ++i) f.page.UserDown();
        for (int i = 0; i < r.ups; ++i) f.page.UserUp();
        EXPECT_EQ(f.chooser.Page(), r.page);
        std::vector<std::string> want;
        for (int k = 0; k < kPills; ++k) want.push_back("SV " + std::to_string(FirstChannelOfPage(r.page) + k));
        EXPECT_EQ(f.Names(), want);
        EXPECT_EQ(f.LitPillShown(), r.lit);
        f.ClickPill(r.pill);
        ASSERT_EQ(f.host.pills_chosen.size(), 1u);
        EXPECT_EQ(f.host.pills_chosen[0], std::make_pair(r.chosen, false));
    }
}

TEST(ChannelChooser, ADoubleClickOnAPillSaysSo) {
    ChooserForm f;
    f.chooser.SetPage(3);
    f.pills(4).DblClick();
    ASSERT_FALSE(f.host.pills_chosen.empty());
    EXPECT_EQ(f.host.pills_chosen.back(), std::make_pair(12, true));
}

TEST(ChannelChooser, TheComboHandsTheHostOnlyWhatTheOperatorPicks) {
    ChooserForm f;
    f.host.channel = 40;
    f.chooser.FillCombo();
    f.chooser.ShowInCombo(12);
    EXPECT_TRUE(f.host.combo_chosen.empty());   // the filling and showing a channel pick nothing
    ASSERT_EQ(f.combo.ListCount(), 96);
    EXPECT_EQ(f.combo.List(39), "SV 40");
    EXPECT_EQ(f.combo.ListIndex(), 11);

    f.combo.UserSelect(63);
    EXPECT_EQ(f.host.combo_chosen, std::vector<int>{64});

    // Neither the arrows and page keys nor typing move it to another channel.
    for (int key : {platform::kKeyDown, platform::kKeyUp, platform::kKeyPageDown}) f.combo.UserKey(key, 0, 0);
    f.combo.UserKey('7', 0, '7');
    EXPECT_EQ(f.combo.ListIndex(), 63);
    EXPECT_EQ(f.host.combo_chosen, std::vector<int>{64});
}

}  // namespace
}  // namespace qvx
