// The change notifications of the devices the link drives: who hears of a change, in which order,
// and what happens when an observer comes, goes or throws while it is told.
#include "device_link/device_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvx {
namespace {

// One call to an observer. Equality covers all four fields, so comparing whole vectors checks who
// was told, in which order, and with exactly which change bits.
struct Heard {
    std::string who;
    int kind;
    int device;
    DeviceChange what;
    bool operator==(const Heard&) const = default;
};

// Records every call in a list shared by the listeners of a test, which gives one common order.
// The call is recorded before on_change runs, so a listener that throws or unsubscribes there
// still counts as having heard. The list is held by pointer and must outlive the listener.
struct Listener : DeviceObserver {
    std::string name;
    std::vector<Heard>* heard;
    std::function<void()> on_change;
    Listener(std::string n, std::vector<Heard>& h) : name(std::move(n)), heard(&h) {}
    void DeviceChanged(int kind, int device, DeviceChange what) override {
        heard->push_back({name, kind, device, what});
        if (on_change) on_change();
    }
};

constexpr int kVtr = kDeviceKindVtr;
constexpr int kRouter = kDeviceKindRouter;

// Follows subscriptions to single devices and to a whole kind through raising and unsubscribing.
// Repeating a subscription must not double the call, and a device outside its kind's range must
// neither be subscribed to nor raised.
TEST(DeviceEvents, OnlyTheObserversOfTheDeviceHearAndEachOnce) {
    std::vector<Heard> heard;
    DeviceEvents events;
    Listener a("a", heard), b("b", heard), decks("decks", heard), routers("routers", heard);
    events.Subscribe(kVtr, 5, a);
    events.Subscribe(kVtr, 5, a);   // the same subscription
    events.Subscribe(kVtr, 6, b);
    events.Subscribe(kVtr, 5, b);
    events.Subscribe(kVtr, DeviceEvents::kEveryDevice, decks);
    events.Subscribe(kRouter, DeviceEvents::kEveryDevice, routers);
    // No such device: a deck 0 or 17, a router 9, a kind the link does not drive.
    for (auto [kind, device] : {std::pair{kVtr, 0}, {kVtr, 17}, {kRouter, 9}, {kDeviceKindNone, 1}, {7, 1}})
        events.Subscribe(kind, device, a);

    // Both bits travel in one call, so each observer has one entry carrying the combined value
    // instead of two entries.
    events.Raise(kVtr, 5, DeviceChange::Status | DeviceChange::Shown);
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", kVtr, 5, DeviceChange::Status | DeviceChange::Shown},
                                         {"b", kVtr, 5, DeviceChange::Status | DeviceChange::Shown},
                                         {"decks", kVtr, 5, DeviceChange::Status | DeviceChange::Shown}}));
    heard.clear();
    // Deck 5 and router 5 are different devices.
    events.Raise(kRouter, 5, DeviceChange::CommandLost);
    // Deck 16 is the highest valid deck and has no subscriber of its own, so only the observer of
    // every deck hears it.
    events.Raise(kVtr, 16, DeviceChange::Timecode);
    EXPECT_EQ(heard, (std::vector<Heard>{{"routers", kRouter, 5, DeviceChange::CommandLost},
                                         {"decks", kVtr, 16, DeviceChange::Timecode}}));
    heard.clear();
    // kEveryDevice is meant for subscribing only: raising it is no broadcast and reaches nobody,
    // not even the observer that subscribed with it. The invalid numbers do not reach the
    // every-device lists either.
    for (auto [kind, device] : {std::pair{kVtr, 0}, {kVtr, 17}, {kVtr, DeviceEvents::kEveryDevice}, {kRouter, 9}, {7, 1}})
        events.Raise(kind, device, DeviceChange::Responding);
    EXPECT_TRUE(heard.empty());

    // Takes b off decks 5 and 6 in one call. Once the every-deck observer has gone too, deck 6 has
    // nobody left, while deck 5 still has a.
    events.UnsubscribeAll(b);
    events.Unsubscribe(kVtr, DeviceEvents::kEveryDevice, decks);
    EXPECT_TRUE(events.Watched(kVtr, 5));
    EXPECT_FALSE(events.Watched(kVtr, 6));
    EXPECT_TRUE(events.Watched(kRouter, 1));   // through the routers' every-device list
    events.Raise(kVtr, 6, DeviceChange::Status);
    events.Raise(kVtr, 5, DeviceChange::Status);
    // The raise for deck 6 left no entry, and deck 5 reached a alone.
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", kVtr, 5, DeviceChange::Status}}));
}

// Checks that the kinds keep separate lists although their device numbers overlap: number 16 is
// valid for three of them and must reach only the observers of the kind raised.
TEST(DeviceEvents, ProcessingAmplifiersAndConvertersAreDevicesOfTheirOwn) {
    std::vector<Heard> heard;
    DeviceEvents events;
    Listener proc("proc", heard), procs("procs", heard), kv2s("kv2s", heard), decks("decks", heard);
    events.Subscribe(kDeviceKindProcAmp, 16, proc);
    events.Subscribe(kDeviceKindProcAmp, DeviceEvents::kEveryDevice, procs);
    events.Subscribe(kDeviceKindConverter, DeviceEvents::kEveryDevice, kv2s);
    events.Subscribe(kVtr, DeviceEvents::kEveryDevice, decks);
    for (auto [kind, device] : {std::pair{kDeviceKindProcAmp, 0}, {kDeviceKindProcAmp, 17}, {kDeviceKindConverter, 17}})
        events.Subscribe(kind, device, proc);

    // Unit 16 of each kind, deck 16 and router 8 are four different devices.
    events.Raise(kDeviceKindProcAmp, 16, DeviceChange::Lamps);
    // The row number is turned into a change bit, so row 4 is expected below as DisplayRow4.
    events.Raise(kDeviceKindConverter, 16, DisplayRowChange(4));
    events.Raise(kVtr, 16, DeviceChange::Status);
    events.Raise(kRouter, 8, DeviceChange::CommandLost);
    // Units 17 and 0 lie just outside 1 to 16, so the every-unit observers must stay silent.
    for (auto [kind, device] : {std::pair{kDeviceKindProcAmp, 17}, {kDeviceKindConverter, 0}})
        events.Raise(kind, device, DeviceChange::Lamps);
    EXPECT_EQ(heard, (std::vector<Heard>{{"proc", kDeviceKindProcAmp, 16, DeviceChange::Lamps},
                                         {"procs", kDeviceKindProcAmp, 16, DeviceChange::Lamps},
                                         {"kv2s", kDeviceKindConverter, 16, DeviceChange::DisplayRow4},
                                         {"decks", kVtr, 16, DeviceChange::Status}}));
    EXPECT_TRUE(events.Watched(kDeviceKindConverter, 1));
    // Nobody subscribed to a router in this test, and raising router 8 above does not make routers
    // watched.
    EXPECT_FALSE(events.Watched(kRouter, 1));

    // A row and a fader name their own bit; none outside 1..4.
    EXPECT_EQ(DisplayRowChange(1), DeviceChange::DisplayRow1);
    EXPECT_EQ(FaderChange(3), DeviceChange::Fader3);
    // Names asks whether a bit is present in a combined change. Fader 4 is still found when joined
    // with a display row, so one value can carry both.
    EXPECT_TRUE(Names(DisplayRowChange(2) | FaderChange(4), DeviceChange::Fader4));
    EXPECT_FALSE(Names(DisplayRowChange(2), DeviceChange::DisplayRow3));
    // Values on both sides of the range and a negative one give None, so a bad number cannot pass
    // for some other row or fader.
    for (int outside : {0, 5, -1}) {
        EXPECT_EQ(DisplayRowChange(outside), DeviceChange::None);
        EXPECT_EQ(FaderChange(outside), DeviceChange::None);
    }
}

// Changes the subscriptions from inside a notification. A removal counts at once, even within the
// raise that is running, whereas a newcomer is first told at the next raise.
TEST(DeviceEvents, ObserversMayComeAndGoWhileTheyAreTold) {
    std::vector<Heard> heard;
    DeviceEvents events;
    Listener a("a", heard), b("b", heard), late("late", heard);
    events.Subscribe(kVtr, 3, a);
    events.Subscribe(kVtr, 3, b);
    // The first observer takes the second off and brings in a third while it is told.
    a.on_change = [&] {
        events.Unsubscribe(kVtr, 3, b);
        events.Subscribe(kVtr, 3, late);
    };
    events.Raise(kVtr, 3, DeviceChange::Timecode);
    // b was subscribed when the raise began but is not told, because a removed it first; late is
    // not told yet either.
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", kVtr, 3, DeviceChange::Timecode}}));
    heard.clear();
    // Without this, a would repeat its changes to the subscriptions on the next raise.
    a.on_change = nullptr;
    events.Raise(kVtr, 3, DeviceChange::Timecode);
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", kVtr, 3, DeviceChange::Timecode},
                                         {"late", kVtr, 3, DeviceChange::Timecode}}));
    // An observer that leaves every device while it is told is not told again.
    heard.clear();
    // late removes itself during its own call. The first of the two raises still reaches it, the
    // second reaches only a, which makes three entries in all.
    late.on_change = [&] { events.UnsubscribeAll(late); };
    events.Raise(kVtr, 3, DeviceChange::Status);
    events.Raise(kVtr, 3, DeviceChange::Status);
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", kVtr, 3, DeviceChange::Status},
                                         {"late", kVtr, 3, DeviceChange::Status},
                                         {"a", kVtr, 3, DeviceChange::Status}}));
}

// An exception from one observer must not end the round: it goes to on_observer_fault with the
// kind and device, and the next observer is told.
TEST(DeviceEvents, AnObserverThatThrowsIsReportedAndTheOthersAreStillTold) {
    std::vector<Heard> heard;
    std::vector<std::string> faults;
    DeviceEvents events;
    events.on_observer_fault = [&](int kind, int device, std::string_view what) {
        faults.push_back(std::to_string(kind) + "/" + std::to_string(device) + ": " + std::string(what));
    };
    Listener thrower("thrower", heard), odd("odd", heard), after("after", heard);
    thrower.on_change = [] { throw std::runtime_error("no panel"); };
    // An int carries no what() text, so this case needs a fixed message of its own, where the
    // runtime_error passes on its text.
    odd.on_change = [] { throw 42; };
    events.Subscribe(kRouter, 2, thrower);
    events.Subscribe(kRouter, 2, odd);
    events.Subscribe(kRouter, DeviceEvents::kEveryDevice, after);
    events.Raise(kRouter, 2, DeviceChange::CommandLost);
    // All three are counted because a listener records the call before it throws. The last entry
    // shows that the every-router observer was reached after both faults.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back(), (Heard{"after", kRouter, 2, DeviceChange::CommandLost}));
    // The faults arrive in the order the observers were told. In "2/2" the first number is the
    // router kind and the second is router 2.
    EXPECT_EQ(faults, (std::vector<std::string>{"2/2: no panel", "2/2: an exception that is not a std::exception"}));
}

}  // namespace
}  // namespace qvx
