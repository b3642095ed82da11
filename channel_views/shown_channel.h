// ShownChannel: a window's subscription to the one channel it shows (1..96, 0 for none). Setting
// another channel moves the subscription; it ends with the window.
#pragma once

#include "server_link/channel_events.h"

namespace qvx {

class ShownChannel {
public:
    ShownChannel(ChannelEvents& events, ChannelObserver& observer) : events_(events), observer_(observer) {}
    ~ShownChannel() { Set(0); }
    ShownChannel(const ShownChannel&) = delete;
    ShownChannel& operator=(const ShownChannel&) = delete;

    // Any number outside 1..96 shows none.
    void Set(int channel) {
        if (channel_ >= 1) events_.Unsubscribe(channel_, observer_);
        channel_ = channel >= 1 && channel <= kMaxChannel ? channel : 0;
        if (channel_ >= 1) events_.Subscribe(channel_, observer_);
    }
    int Channel() const { return channel_; }

private:
    ChannelEvents& events_;
    ChannelObserver& observer_;
    int channel_ = 0;
};

}  // namespace qvx
