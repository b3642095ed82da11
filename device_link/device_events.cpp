/*
 * Maps a device kind and number to one numbered observer list and hands subscriptions and changes
 * on to it. Subscribe, Unsubscribe, Watched and Raise all go through ListOf, so they agree on
 * which observers belong to a device. UnsubscribeAll needs no mapping, as it works across the
 * lists.
 */
#include "device_link/device_events.h"

namespace qvx {

std::optional<size_t> DeviceEvents::ListOf(int kind, int device) {
    if (kind == kDeviceKindVtr) {
        if (device == kEveryDevice) return kEveryDeck;
        if (device >= 1 && device <= kVtrCount) return static_cast<size_t>(device);
    } else if (kind == kDeviceKindRouter) {
        if (device == kEveryDevice) return kEveryRouter;
        // With 16 decks the base is 17, so router 1 uses list 18 and router 8 list 25; processing
        // amplifier 1 follows at 26.
        if (device >= 1 && device <= kRouterCount) return kRouterBase + static_cast<size_t>(device);
    } else if (kind == kDeviceKindProcAmp) {
        if (device == kEveryDevice) return kEveryProcAmp;
        if (device >= 1 && device <= kProcUnitCount) return kProcAmpBase + static_cast<size_t>(device);
    } else if (kind == kDeviceKindConverter) {
        if (device == kEveryDevice) return kEveryConverter;
        if (device >= 1 && device <= kKv2UnitCount) return kConverterBase + static_cast<size_t>(device);
    }
    return std::nullopt;
}

void DeviceEvents::Subscribe(int kind, int device, DeviceObserver& observer) {
    if (const std::optional<size_t> list = ListOf(kind, device)) lists_.Add(*list, observer);
}

void DeviceEvents::Unsubscribe(int kind, int device, DeviceObserver& observer) {
    if (const std::optional<size_t> list = ListOf(kind, device)) lists_.Remove(*list, observer);
}

void DeviceEvents::UnsubscribeAll(DeviceObserver& observer) { lists_.RemoveEverywhere(observer); }

bool DeviceEvents::Watched(int kind, int device) const {
    const std::optional<size_t> list = ListOf(kind, device);
    const std::optional<size_t> every = ListOf(kind, kEveryDevice);
    return (list && !lists_.Empty(*list)) || (every && !lists_.Empty(*every));
}

void DeviceEvents::Raise(int kind, int device, DeviceChange what) {
    // ListOf accepts this value, so without the check the every-device list would be passed twice
    // below and observers handed -1 as the device.
    if (device == kEveryDevice) return;
    const std::optional<size_t> list = ListOf(kind, device);
    if (!list) return;
    // The second lookup is dereferenced unchecked because a kind that gave a list above also has
    // an every-device list.
    lists_.Raise(
        *list, *ListOf(kind, kEveryDevice),
        [&](DeviceObserver& observer) { observer.DeviceChanged(kind, device, what); },
        [&](std::string_view fault) {
            if (on_observer_fault) on_observer_fault(kind, device, fault);
        });
}

}  // namespace qvx
