/*
 * Maps channel numbers onto one set of observer lists: a valid channel is its own index, and
 * kEveryChannel (-1) becomes the extra last list, so -1 is never cast to an index.
 */
#include "server_link/channel_events.h"

namespace qvx {

void ChannelEvents::Subscribe(int channel, ChannelObserver& observer) {
    if (channel == kEveryChannel) lists_.Add(kEveryList, observer);
    else if (Valid(channel)) lists_.Add(static_cast<size_t>(channel), observer);
}

void ChannelEvents::Unsubscribe(int channel, ChannelObserver& observer) {
    if (channel == kEveryChannel) lists_.Remove(kEveryList, observer);
    else if (Valid(channel)) lists_.Remove(static_cast<size_t>(channel), observer);
}

void ChannelEvents::UnsubscribeAll(ChannelObserver& observer) { lists_.RemoveEverywhere(observer); }

bool ChannelEvents::Watched(int channel) const {
    return (Valid(channel) && !lists_.Empty(static_cast<size_t>(channel))) || !lists_.Empty(kEveryList);
}

// kEveryChannel is not valid here, so a change always names one real channel; for any other number
// not even the every-channel observers are told.
void ChannelEvents::Raise(int channel, ChannelChange what) {
    if (!Valid(channel)) return;
    lists_.Raise(
        static_cast<size_t>(channel), kEveryList,
        [&](ChannelObserver& observer) { observer.ChannelChanged(channel, what); },
        [&](std::string_view fault) {
            // With no handler set, the fault is dropped.
            if (on_observer_fault) on_observer_fault(channel, fault);
        });
}

}  // namespace qvx
