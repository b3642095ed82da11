/*
 * Keeps a list of observers for each tape deck and router, plus one per kind for those that follow
 * every device, and passes a raised change to both lists concerned. Observers are bare pointers
 * and must unsubscribe before they are destroyed. They may do so during a notification: their
 * place is then set to null and removed when the outermost Raise ends.
 */
#include "devices/device_events.h"

#include <algorithm>
#include <exception>

namespace qvx {

// Returns nullptr for an unknown kind or a number out of range, which the callers treat as nothing
// to do.
DeviceEvents::List* DeviceEvents::ListOf(int kind, int device) {
    if (kind == kDeviceKindVtr) {
        if (device == kEveryDevice) return &every_deck_;
        return device >= 1 && device <= kVtrCount ? &decks_[static_cast<size_t>(device)] : nullptr;
    }
    if (kind == kDeviceKindRouter) {
        if (device == kEveryDevice) return &every_router_;
        return device >= 1 && device <= kRouterCount ? &routers_[static_cast<size_t>(device)] : nullptr;
    }
    return nullptr;
}

const DeviceEvents::List* DeviceEvents::ListOf(int kind, int device) const {
    return const_cast<DeviceEvents*>(this)->ListOf(kind, device);
}

// A repeated subscription is ignored, so one Unsubscribe undoes it. An observer on both a device's
// list and the every-device list is told twice.
void DeviceEvents::Subscribe(int kind, int device, DeviceObserver& observer) {
    List* list = ListOf(kind, device);
    if (!list || std::find(list->begin(), list->end(), &observer) != list->end()) return;
    list->push_back(&observer);
}

void DeviceEvents::Unsubscribe(int kind, int device, DeviceObserver& observer) {
    List* list = ListOf(kind, device);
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

void DeviceEvents::UnsubscribeAll(DeviceObserver& observer) {
    for (int kind : {kDeviceKindVtr, kDeviceKindRouter}) {
        Unsubscribe(kind, kEveryDevice, observer);
        // The loop runs to the larger of the two counts; for the kind with fewer devices, ListOf
        // gives nullptr and the call does nothing.
        for (int device = 1; device <= std::max(kVtrCount, kRouterCount); ++device) Unsubscribe(kind, device, observer);
    }
}

bool DeviceEvents::Watched(int kind, int device) const {
    const List* list = ListOf(kind, device);
    const List* every = ListOf(kind, kEveryDevice);
    return (list && !list->empty()) || (every && !every->empty());
}

void DeviceEvents::Tell(List& list, int kind, int device, DeviceChange what) {
    // By index and up to the length at the start: an observer added meanwhile may move the list.
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        DeviceObserver* observer = list[i];
        if (!observer) continue;
        // Caught per observer, so one that throws does not keep the rest from being told.
        try {
            observer->DeviceChanged(kind, device, what);
        } catch (const std::exception& e) {
            if (on_observer_fault) on_observer_fault(kind, device, e.what());
        } catch (...) {
            if (on_observer_fault) on_observer_fault(kind, device, "an exception that is not a std::exception");
        }
    }
}

void DeviceEvents::Raise(int kind, int device, DeviceChange what) {
    List* list = device == kEveryDevice ? nullptr : ListOf(kind, device);
    if (!list) return;
    // The dereference holds because a list was found above, so the kind is known.
    List& every = *ListOf(kind, kEveryDevice);
    if (list->empty() && every.empty()) return;
    ++raising_;
    Tell(*list, kind, device, what);
    Tell(every, kind, device, what);
    // An observer may raise another change: raising_ then goes to 2 and back to 1, and only the
    // outer call, reaching 0, compacts lists that are no longer being walked.
    if (--raising_ == 0 && left_) Compact();
}

void DeviceEvents::Compact() {
    left_ = false;
    const auto closed = [](List& l) { l.erase(std::remove(l.begin(), l.end(), nullptr), l.end()); };
    closed(every_deck_);
    closed(every_router_);
    for (List& l : decks_) closed(l);
    for (List& l : routers_) closed(l);
}

}  // namespace qvx
