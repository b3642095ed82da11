// What the status outputs' tests share: channels made up by the test (the tables a channel's view
// points into), a manual clock with its loop, and a settle step that lets loopback sockets
// deliver what is in flight.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/channel_state.h"
#include "server_link/clip_info_block.h"
#include "server_link/link_tables.h"
#include "status_outputs/channel_readout.h"
#include "tests/support/timecode_values.h"
#include "tests/support/unit_address.h"

namespace status_test {

// One channel made up by a test: its link record and settings, its domain, its transport state
// and the loaded clip's information, as a view shows them.
struct MadeUpChannel {
    qvx::ChannelLinkRecord record;
    qvx::ChannelState state;
    qvx::ChannelReadings readings;
    qvx::ClipInfoSlot clip;
    qvx::LinkChannelConfig config;
    qvx::ServerDomain domain;

    qvx::ChannelView View(int channel = 1) const {
        return {channel, &record, &state, &readings, &clip, &config, &domain};
    }
};

class FakeChannels final : public qvx::ChannelReadout {
public:
    qvx::ChannelView View(int channel) const override {
        return channel >= 0 && channel < 97 ? c[static_cast<size_t>(channel)].View(channel) : qvx::ChannelView{};
    }
    std::array<MadeUpChannel, 97> c;
};

struct Clocked {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};

    // Lets the sockets deliver what is in flight (loopback, so a few short waits do).
    void Settle() {
        for (int i = 0; i < 4; ++i) loop.RunOnce(1);
    }
    // Moves the clock on in steps of `step` ms, settling after each.
    void Pass(int ms, int step = 100) {
        for (int t = 0; t < ms; t += step) {
            clock.Advance(std::chrono::milliseconds(step));
            Settle();
        }
    }
    template <class Pred>
    bool Until(Pred pred) {
        for (int i = 0; i < 2000; ++i) {
            if (pred()) return true;
            loop.RunOnce(1);
        }
        return pred();
    }
};

}  // namespace status_test
