// The two Remaining Space views: how much recording room is left on the server behind one channel.
//
//  - frmHDSpace ("Remaining Space"): the record time the server reports for the channel, as one
//    time code (more hour digits from 100 hours on). It asks every 3 s (C1 C7 05).
//  - frmHDSpace2 ("Remaining Space (Data)"): the server's capacity, free and used space in
//    megabits, the used share as a percentage and a bar, and the record time left at two bit
//    rates the operator picks. It asks every 3 s (C1 C7 02 under request tag 1, which marks the
//    answer as this view's).
//
// Both show the one channel RemainingSpaceChannel (channel_overviews.h), chosen with the up-down
// of either view; the up arrow goes to the next lower channel number. The answers are decoded by
// the server reply handling into the channel's tables; the views follow the changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "channel_views/remaining_space_presenter.h"
#include "channel_views/view_controls.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "station/view_windows.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelOverviews;

inline constexpr int kDiskSpaceRequestTag = 1;
inline constexpr int kRemainingSpacePollMs = 3000;
inline constexpr int kRemainingSpaceTitle = 388;   // "Remaining Space"

// The bit rates either list of frmHDSpace2 offers, in megabits per second ("10 Mbs" .. "250 Mbs").
inline constexpr int kBitRateCount = 26;
std::string BitRateEntry(int index);   // index 0..25

// What both views share: the title bar and the channel up-down with its label.
class RemainingSpaceViewBase : public ViewForm, public ViewControls {
public:
    RemainingSpaceViewBase(Station& station, ChannelOverviews& overviews, ViewKindId kind, std::string name,
                           int width, int height);

    // The channel the view shows (RemainingSpaceChannel).
    int Channel() const;
    // Another view chose a channel: this view shows it too, its figures blank until it answers.
    virtual void FollowChannel() = 0;
    // The request of the timer tick.
    virtual void SendRequest() = 0;
    // Shows the channel in the label and the up-down without raising the up-down's change (also
    // when the server settings have given the channel a new label).
    void ShowChannel();

    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Label lblSVCap{*this, "lblSVCap", "Channel:"};
    platform::Label lblSV{*this, "lblSV"};
    platform::UpDown UpDownSV{*this, "UpDownSV", 1, kMaxChannel};
    platform::Timer timeStatus;

    // --- ViewControls (the reply handling's figures) -----------------------------------------------
    using platform::Form::SetVisible;   // the window's own, beside the controls' below
    void SetCaption(ViewControl control, int index, std::string_view text) override;
    std::string Text(ViewControl control, int index) const override;
    void SetPicture(ViewControl, int, int) override {}
    int Picture(ViewControl, int) const override { return 0; }
    void SetFillColor(ViewControl, int, platform::Color) override {}
    void SetVisible(ViewControl, int, bool) override {}
    void SetTop(ViewControl, int, int) override {}
    void SetValue(ViewControl control, int index, int value) override;
    void DrawLine(ViewControl, int, int, int, int, int, platform::Color) override {}

protected:
    // The view's own controls that the figures go to; nullptr for another.
    virtual platform::Label* FigureLabel(ViewControl control) = 0;
    virtual platform::ComboBox* RateList(ViewControl) { return nullptr; }
    virtual platform::ProgressBar* Bar() { return nullptr; }

    // Load: title, RemainingSpaceChannel, the up-down and the label (the view's own part follows).
    void LoadChannel();
    // The request at once, and the next tick 3 s after it.
    void AskNow();
    // The up-down moved: the new channel for both views.
    void UpDownSV_Change();
    // Where the title bar and the channel row go, for a window w twips wide.
    void LayoutTitle(int w);

    ChannelOverviews& overviews_;
    const PanelLink& server_;
    bool showing_channel_ = false;
};

// frmHDSpace: the record time left on the channel's server.
class frmHDSpace final : public RemainingSpaceViewBase {
public:
    frmHDSpace(Station& station, ChannelOverviews& overviews);
    ~frmHDSpace() override;

    platform::Label lblSPACECap{*this, "lblSPACECap", "Record time left:"};
    platform::Label lblSPACE{*this, "lblSPACE"};

    void FollowChannel() override;
    void SendRequest() override;

protected:
    platform::Label* FigureLabel(ViewControl control) override;

private:
    void Form_Load();
    void Form_Unload();

    std::unique_ptr<RemainingTimePresenter> presenter_;
};

// frmHDSpace2: the disk figures and the record time left at two bit rates.
class frmHDSpace2 final : public RemainingSpaceViewBase, public ChannelObserver {
public:
    frmHDSpace2(Station& station, ChannelOverviews& overviews);
    ~frmHDSpace2() override;

    platform::Label lblCapacityCap{*this, "lblCapacityCap", "Capacity:"};
    platform::Label lblCapacity{*this, "lblCapacity"};
    platform::Label lblFreeCap{*this, "lblFreeCap", "Free Space:"};
    platform::Label lblFree{*this, "lblFree"};
    platform::Label lblUsedCap{*this, "lblUsedCap", "Used Space:"};
    platform::Label lblUsed{*this, "lblUsed"};
    platform::Label lblPercent{*this, "lblPercent"};
    platform::ProgressBar progBar{*this, "progBar", 0, 100};
    platform::Label lblRateCap{*this, "lblRateCap", "Record time left at"};
    platform::ComboBox cmbA{*this, "cmbA"};
    platform::Label lblA{*this, "lblA"};
    platform::ComboBox cmbB{*this, "cmbB"};
    platform::Label lblB{*this, "lblB"};

    void FollowChannel() override;
    void SendRequest() override;
    void ChannelChanged(int channel, ChannelChange what) override;

protected:
    platform::Label* FigureLabel(ViewControl control) override;
    platform::ComboBox* RateList(ViewControl control) override;
    platform::ProgressBar* Bar() override { return &progBar; }

private:
    void Form_Load();
    void Form_Unload();
    void ClearFigures();
    void Subscribe();

    int subscribed_ = 0;
};

}  // namespace qvx
