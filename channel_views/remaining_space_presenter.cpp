/*
 * Shows how much recording room is left, in two windows. The free function works out percentage,
 * megabits and times from one disk report; RemainingSpacePresenter feeds it with the report of
 * whichever channel announces one. RemainingTimePresenter follows a single channel and only copies
 * a time already held in that channel's record. Both end their subscriptions on destruction, so
 * the decoders must outlive them.
 */
#include "channel_views/remaining_space_presenter.h"

#include <cmath>

#include "core/dates.h"
#include "core/number_reading.h"

namespace qvx {

void ShowDiskSpace(ViewControls& w, const DiskSpace& d, int offset_a, int offset_b) {
    const long long free = d.free_megabits, capacity = d.capacity_megabits;
    // Capacity is the divisor below. With 0 the method leaves at once, and all labels keep their
    // earlier text.
    if (capacity == 0) return;
    const long long used = capacity - free;
    // Rounded to the nearest whole number: capacity 3000 and free 1000 give 2000 used and "67%
    // Used". With free 1100 of 1000 the caption reads "-10% Used" and the bar stays where it was.
    const long long percent = std::llround(100.0 * static_cast<double>(used) / static_cast<double>(capacity));
    w.SetCaption(ViewControl::lblPercent, 0, std::to_string(percent) + "% Used");
    // A server reporting more free space than capacity gives no percentage a bar can show.
    if (percent >= 0 && percent <= 100) w.SetValue(ViewControl::progBar, 0, static_cast<int>(percent));
    const auto megabits = [](long long v) { return SignedNumberText(v) + " Megabits"; };
    w.SetCaption(ViewControl::lblUsed, 0, megabits(used));
    w.SetCaption(ViewControl::lblFree, 0, megabits(free));
    w.SetCaption(ViewControl::lblCapacity, 0, megabits(capacity));
    // The record time left at a bit rate in megabits per second; a rate of 0 ends the figures.
    const auto time_left = [&](ViewControl label, ViewControl rate_list, int offset) {
        // An offset of 2 and a list text of "8" make a rate of 10, so 36000 free megabits last
        // 3600 seconds. The zero test below guards the division.
        const double rate = offset + Val(w.Text(rate_list, 0));
        if (rate == 0) return false;
        double seconds = static_cast<double>(free) / rate;
        w.SetCaption(label, 0, SecondsToClockText(seconds));
        return true;
    };
    // A zero rate in the first list also skips the second, and both labels then keep their earlier
    // text.
    if (!time_left(ViewControl::lblA, ViewControl::cmbA, offset_a)) return;
    time_left(ViewControl::lblB, ViewControl::cmbB, offset_b);
}

RemainingSpacePresenter::RemainingSpacePresenter(ReplyDecoders& decoders, ViewControls& window)
    : decoders_(decoders), window_(window) {
    decoders_.Events().Subscribe(ChannelEvents::kEveryChannel, *this);
}

RemainingSpacePresenter::~RemainingSpacePresenter() { decoders_.Events().UnsubscribeAll(*this); }

void RemainingSpacePresenter::ChannelChanged(int channel, ChannelChange what) {
    if (Names(what, ChannelChange::DiskSpace)) ShowDiskSpace(channel);
}

void RemainingSpacePresenter::ShowDiskSpace(int channel) {
    const ChannelView v = decoders_.View(channel);
    // A valid view may still have no disk figures, so Space is tested before it is dereferenced.
    if (!v.Valid() || !v.readings->Space) return;
    const LinkStationConfig& sc = decoders_.link().StationConfig();
    qvx::ShowDiskSpace(window_, *v.readings->Space, sc.remaining_space_offset_1, sc.remaining_space_offset_2);
}

RemainingTimePresenter::RemainingTimePresenter(ReplyDecoders& decoders, ViewControls& window)
    : decoders_(decoders), window_(window) {}

RemainingTimePresenter::~RemainingTimePresenter() { decoders_.Events().UnsubscribeAll(*this); }

void RemainingTimePresenter::Show(int channel) {
    ChannelEvents& events = decoders_.Events();
    // The old channel has to be dropped first, or its notices would go on arriving after a switch.
    // If the new number is out of range, no subscription is left.
    events.UnsubscribeAll(*this);
    // Channel 0 is the QC playback channel: its reports never reach this window.
    channel_ = channel >= 1 && channel <= kMaxChannel ? channel : 0;
    if (channel_ >= 1) events.Subscribe(channel_, *this);
}

void RemainingTimePresenter::ShowRemainingTime() {
    const ChannelView v = decoders_.View(channel_);
    if (!v.Valid() || channel_ < 1) return;
    window_.SetCaption(ViewControl::lblSPACE, 0, v.record->ChannelRecordTimeLeft.Text());
}

void RemainingTimePresenter::ChannelChanged(int channel, ChannelChange what) {
    if (channel == channel_ && Names(what, ChannelChange::RemainingTime)) ShowRemainingTime();
}

}  // namespace qvx
