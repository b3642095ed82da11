// RemainingSpacePresenter: the remaining-space window's figures (frmHDSpace2): the used share of
// the server's disk, the free, used and total megabits, and the record time left at the two bit
// rates the operator picked. RemainingTimePresenter: the record time left on one channel's server
// (frmHDSpace).
#pragma once

#include "server_link/channel_events.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_clock.h"
#include "channel_views/view_controls.h"

namespace qvx {

// Fills the remaining-space window: the used percentage, the figures in megabits and the record
// time left at the two bit rates chosen in cmbA and cmbB (each raised by its offset setting).
void ShowDiskSpace(ViewControls& window, const DiskSpace& space, int offset_a, int offset_b);

class RemainingSpacePresenter final : public ChannelObserver {
public:
    // The window shows the figures of whichever server answers its request, while it is open
    // (from construction to destruction).
    RemainingSpacePresenter(ReplyDecoders& decoders, ViewControls& window);
    ~RemainingSpacePresenter();
    RemainingSpacePresenter(const RemainingSpacePresenter&) = delete;
    RemainingSpacePresenter& operator=(const RemainingSpacePresenter&) = delete;

    // The figures the channel's server last reported, with the offsets of the settings
    // (Remaining_Space_Offset_1 and _2).
    void ShowDiskSpace(int channel);

    void ChannelChanged(int channel, ChannelChange what) override;

private:
    ReplyDecoders& decoders_;
    ViewControls& window_;
};

// RemainingTimePresenter: the Remaining Space window of one channel (frmHDSpace): lblSPACE shows
// the record time left on the server of the channel it is set to (DiskSpaceChannel), with as many
// hour digits as the server reports, and follows every report of that channel while the window is
// open (from construction to destruction).
class RemainingTimePresenter final : public ChannelObserver {
public:
    RemainingTimePresenter(ReplyDecoders& decoders, ViewControls& window);
    ~RemainingTimePresenter();
    RemainingTimePresenter(const RemainingTimePresenter&) = delete;
    RemainingTimePresenter& operator=(const RemainingTimePresenter&) = delete;

    // DiskSpaceChannel: the channel 1..96 the window shows from its next report on; any other
    // number shows none. The window asks for the time (C1 C7 05) itself.
    void Show(int channel);
    int Channel() const { return channel_; }
    // lblSPACE from the channel's ChannelRecordTimeLeft.
    void ShowRemainingTime();

    void ChannelChanged(int channel, ChannelChange what) override;

private:
    ReplyDecoders& decoders_;
    ViewControls& window_;
    int channel_ = 0;
};

}  // namespace qvx
