#include "server_link/channel_events.h"

#include <algorithm>
#include <exception>

namespace qvx {

ChannelEvents::List* ChannelEvents::ListOf(int channel) {
    if (channel == kEveryChannel) return &every_;
    if (channel < 0 || channel > kMaxChannel) return nullptr;
    return &channels_[static_cast<size_t>(channel)];
}

const ChannelEvents::List* ChannelEvents::ListOf(int channel) const {
    return const_cast<ChannelEvents*>(this)->ListOf(channel);
}

void ChannelEvents::Subscribe(int channel, ChannelObserver& observer) {
    List* list = ListOf(channel);
    if (!list || std::find(list->begin(), list->end(), &observer) != list->end()) return;
    list->push_back(&observer);
}

void ChannelEvents::Unsubscribe(int channel, ChannelObserver& observer) {
    List* list = ListOf(channel);
    if (!list) return;
    const auto it = std::find(list->begin(), list->end(), &observer);
    if (it == list->end()) return;
    if (raising_ > 0) {
        // The list is being walked: the place is emptied now and closed up afterwards.
        *it = nullptr;
        left_ = true;
    } else {
        list->erase(it);
    }
}

void ChannelEvents::UnsubscribeAll(ChannelObserver& observer) {
    Unsubscribe(kEveryChannel, observer);
    for (int channel = 0; channel <= kMaxChannel; ++channel) Unsubscribe(channel, observer);
}

bool ChannelEvents::Watched(int channel) const {
    const List* list = ListOf(channel);
    return (list && !list->empty()) || !every_.empty();
}

void ChannelEvents::Tell(List& list, int channel, ChannelChange what) {
    // By index and up to the length at the start: an observer added meanwhile may move the list.
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        ChannelObserver* observer = list[i];
        if (!observer) continue;
        try {
            observer->ChannelChanged(channel, what);
        } catch (const std::exception& e) {
            if (on_observer_fault) on_observer_fault(channel, e.what());
        } catch (...) {
            if (on_observer_fault) on_observer_fault(channel, "an exception that is not a std::exception");
        }
    }
}

void ChannelEvents::Raise(int channel, ChannelChange what) {
    List* list = channel == kEveryChannel ? nullptr : ListOf(channel);
    if (!list || (list->empty() && every_.empty())) return;
    ++raising_;
    Tell(*list, channel, what);
    Tell(every_, channel, what);
    if (--raising_ == 0 && left_) Compact();
}

void ChannelEvents::Compact() {
    left_ = false;
    const auto closed = [](List& l) { l.erase(std::remove(l.begin(), l.end(), nullptr), l.end()); };
    closed(every_);
    for (List& l : channels_) closed(l);
}

}  // namespace qvx
