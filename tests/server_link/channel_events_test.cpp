// The change notifications of the channels: who hears of a change, in which order, and what
// happens when an observer comes, goes or throws while it is told.
#include "server_link/channel_events.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qvx {
namespace {

// Several listeners share one vector of Heard entries, so it shows the calls in the order they
// were made across listeners, not per listener. A test subscribes the listeners, raises changes
// and compares the whole vector with an expected sequence, which the memberwise equality makes
// possible. Listeners hold a pointer to the vector, so it is declared before them and outlives
// them.
struct Heard {
    std::string who;
    int channel;
    ChannelChange what;
    bool operator==(const Heard&) const = default;
};

struct Listener : ChannelObserver {
    std::string name;
    std::vector<Heard>* heard;
    // Left empty, the listener only records; a test sets it to change subscriptions or throw from
    // inside the call.
    std::function<void()> on_change;
    Listener(std::string n, std::vector<Heard>& h) : name(std::move(n)), heard(&h) {}
    void ChannelChanged(int channel, ChannelChange what) override {
        // The entry goes in before on_change runs, so a listener whose callback throws still
        // counts as told.
        heard->push_back({name, channel, what});
        if (on_change) on_change();
    }
};

TEST(ChannelEvents, OnlyTheObserversOfTheChannelHearAndEachOnce) {
    std::vector<Heard> heard;
    ChannelEvents events;
    Listener a("a", heard), b("b", heard), every("every", heard);
    events.Subscribe(5, a);
    events.Subscribe(5, a);   // the same subscription
    events.Subscribe(6, b);
    events.Subscribe(5, b);
    events.Subscribe(ChannelEvents::kEveryChannel, every);
    // A bad number must leave no trace: a is heard once on channel 5 below and not at all on 7.
    for (int bad : {-2, 97, 1000}) events.Subscribe(bad, a);   // no such channel

    events.Raise(5, ChannelChange::Timecode);
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", 5, ChannelChange::Timecode},
                                         {"b", 5, ChannelChange::Timecode},
                                         {"every", 5, ChannelChange::Timecode}}));
    heard.clear();
    // Two flags joined with | arrive as one call carrying both, not as one call per flag.
    events.Raise(7, ChannelChange::Meters | ChannelChange::Faders);
    EXPECT_EQ(heard, (std::vector<Heard>{{"every", 7, ChannelChange::Meters | ChannelChange::Faders}}));
    heard.clear();
    // The every-channel listener is still subscribed here, and even it hears nothing for a number
    // that is no channel.
    for (int bad : {-1, -2, 97}) events.Raise(bad, ChannelChange::Transport);
    EXPECT_TRUE(heard.empty());

    // b held channels 5 and 6 and loses both at once. After the next line only a on channel 5 is
    // left.
    events.UnsubscribeAll(b);
    events.Unsubscribe(ChannelEvents::kEveryChannel, every);
    EXPECT_TRUE(events.Watched(5));
    EXPECT_FALSE(events.Watched(6));
    EXPECT_FALSE(events.Watched(0));
    events.Raise(6, ChannelChange::Transport);
    events.Raise(5, ChannelChange::Transport);
    EXPECT_EQ(heard, (std::vector<Heard>{{"a", 5, ChannelChange::Transport}}));
}

TEST(ChannelEvents, ObserversMayComeAndGoWhileTheyAreTold) {
    std::vector<Heard> heard;
    ChannelEvents events;
    Listener first("first", heard), second("second", heard), late("late", heard);
    events.Subscribe(3, first);
    events.Subscribe(3, second);
    // The first takes the second off and brings in a late one: the second is not told any more,
    // the late one only from the next change on.
    first.on_change = [&] {
        events.Unsubscribe(3, second);
        events.Subscribe(3, late);
        // The listener takes itself off during its own call, so Raise must bear its list changing
        // under it.
        events.Unsubscribe(3, first);
    };
    events.Raise(3, ChannelChange::LoadedId);
    EXPECT_EQ(heard, (std::vector<Heard>{{"first", 3, ChannelChange::LoadedId}}));
    heard.clear();
    events.Raise(3, ChannelChange::NothingLoaded);
    EXPECT_EQ(heard, (std::vector<Heard>{{"late", 3, ChannelChange::NothingLoaded}}));
}

TEST(ChannelEvents, AnObserverThatThrowsIsReportedAndTheOthersAreStillTold) {
    std::vector<Heard> heard;
    std::vector<std::string> faults;
    ChannelEvents events;
    events.on_observer_fault = [&](int channel, std::string_view what) {
        faults.push_back(std::to_string(channel) + ": " + std::string(what));
    };
    Listener broken("broken", heard), fine("fine", heard), odd("odd", heard);
    broken.on_change = [] { throw std::runtime_error("no such control"); };
    // An int has no what(), so the hook gets a fixed text instead.
    odd.on_change = [] { throw 42; };
    events.Subscribe(9, broken);
    events.Subscribe(9, odd);
    events.Subscribe(9, fine);
    events.Raise(9, ChannelChange::ClipInfo);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back().who, "fine");
    EXPECT_EQ(faults, (std::vector<std::string>{"9: no such control", "9: an exception that is not a std::exception"}));
}

}  // namespace
}  // namespace qvx
