// A station with the channel panels and the overview windows (the Overall Server View and the two
// Remaining Space views), on the manual clock, whose channels 1..served are each served by the
// video-server simulator on loopback; every channel is labelled "SV-n". The other channels have
// no server and stay off line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "eventbase/event_record.h"
#include "eventbase/eventbase_store.h"
#include "panels/channel_overviews.h"
#include "panels/channel_panels.h"
#include "panels/overall_server_view.h"
#include "panels/remaining_space_views.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace qvx {

struct OverviewFixture {
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    ChannelOverviews* overviews = nullptr;
    ChannelPanels* panels = nullptr;
    EventBaseStore* store = nullptr;
    int served = 0;

    // extra: more sections of QVX.INI (General_Settings keys go in their own section); eventbase:
    // the station keeps an EventBase, whose next-event countdowns the views show.
    explicit OverviewFixture(int served_channels = 4, std::string extra = "", bool eventbase = false)
        : served(served_channels) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        for (int n = 1; n <= served; ++n) sim->AddChannel({n, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.duration_frames = 18000;   // ten minutes at 30 frames a second
        news.description = "Evening news";
        news.description.resize(25, '\0');
        sim->options().AddClip(Id8("NEWS01"), news);
        t.extra_ini = ChannelSections(*sim, served) + extra;
        t.Create();
        if (eventbase) store = &t.st->AddSubsystem(std::make_unique<EventBaseStore>());
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        overviews = &t.st->AddSubsystem(std::make_unique<ChannelOverviews>());
        StartAndLogIn(t);
    }

    static std::string Id8(std::string id) { return qvx::Id8(std::move(id)); }

    // A server event on the channel today, starting `seconds_ahead` from the station's clock.
    static EventRecord ServerEventIn(const platform::LocalDateTime& now, int channel, int seconds_ahead) {
        EventRecord e;
        const DateValue today = DateOf(now);
        e.overall.FromDate = today - kOneDay;
        e.overall.ToDate = today + kOneDay;
        e.overall.Days.fill(true);
        e.overall.Active = kActiveActive;
        e.overall.Description = "News on SV-" + std::to_string(channel);
        e.overall.Sort = FormatDateYmd(e.overall.FromDate) + "08:00:00;00";   // a stored event, not a free slot
        ServerPart& p = e.server[0];
        p.head.Enabled = true;
        p.head.StartSeconds = now.hour * 3600 + now.minute * 60 + now.second + seconds_ahead;
        p.Server = static_cast<int16_t>(channel);
        return e;
    }

    ViewWindows& views() { return t.st->views(); }
    ServerLink& link() { return t.st->link(); }

    // The Overall Server View opened from the View menu (it loads at once).
    frmOASRV* OpenOverall() {
        t.w().menuViewOA.Click();
        return overviews->OverallView();
    }
    frmHDSpace* OpenRemainingTime() {
        t.w().menuViewRS.Click();
        return overviews->RemainingTimeView();
    }
    frmHDSpace2* OpenDiskSpace() {
        t.w().menuViewRS2.Click();
        return overviews->DiskSpaceView();
    }

    // Sends a transport block to a channel as a panel would, and lets the server answer.
    void Transport(int channel, const char* block, int settle_ms = 200) {
        link().SendChannelCommand(channel, std::string(block, 2), 0, false);
        t.Advance(settle_ms);
    }

    // When each datagram whose command block begins with `block` reached the channel's server
    // (milliseconds of the station's clock), with its request tag.
    struct Arrival {
        int64_t at_ms;
        int tag;
    };
    std::vector<Arrival> Arrivals(int channel, const std::string& block) {
        std::vector<Arrival> v;
        SimCodec* codec = sim->Channel(channel);
        if (!codec) return v;
        for (const SimCodec::Received& r : codec->ReceivedDatagrams()) {
            // Header (4 bytes: station, tag, channel, sequence), codec byte, then the block.
            if (r.datagram.size() >= 5 + block.size() && r.datagram.compare(5, block.size(), block) == 0)
                v.push_back({r.at_ms, static_cast<uint8_t>(r.datagram[1])});
        }
        return v;
    }
};

}  // namespace qvx
