// The station's own clip-list path: a station whose channel 1 (domain 1) is served by the video
// server simulator on loopback starts, nobody logs on, and once the splash has closed the
// domain's clip table holds the simulator's catalogue, every row through the link, the ID
// conversations and the clip store that the station owns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server_link/server_link.h"
#include "station/splash_window.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"
#include "vozavivav/clip_store_link.h"

using namespace station_test;
using qvx::SimClip;
using qvx::VideoServerSim;

namespace {

std::string Id8(const std::string& id) {
    std::string s = id;
    s.resize(8, '\0');
    return s;
}

std::string ClipName(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "CLP%03d", n);
    return b;
}

// QVX.INI's server sections: channel 1 on the simulator, every other channel the station knows
// by default without an address (so the link sends only to loopback).
std::string ServerSections(int sim_port) {
    std::string ini;
    for (int n = 0; n <= 32; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if (n == 1) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim_port) +
                   "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        } else {
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    return ini;
}

constexpr int kClips = 40;

TEST(ClipStoreWiring, AfterTheSplashDomainOnesClipTableHoldsTheServersCatalogue) {
    TestStation t;
    VideoServerSim sim{t.loop};
    sim.AddChannel({1, "127.0.0.1", 0, 1, 1});
    for (int n = 1; n <= kClips; ++n) {
        SimClip c;
        c.duration_frames = 300 + n;
        sim.options().Catalogue(1).AddClip(Id8(ClipName(n)), c);
    }
    sim.options().storage_count_second = kClips;   // the list's start announces its length
    t.extra_ini = ServerSections(sim.Port(1));
    t.Start();
    EXPECT_NE(t.Log().find("Program Started"), std::string::npos) << t.Log();
    ASSERT_NE(t.st->clip_store().store().Table(1), nullptr);
    EXPECT_EQ(t.st->clip_store().store().Table(1)->RowCount, 0);

    // Three seconds on the splash opens; the watchdogs bring channel 1 online, the domain elects
    // it as its list channel and its list is read while the splash counts it.
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    int waited = 0;
    int bar_max = 0, bar_value = 0;   // the domain's bar as the splash last showed it
    while (t.st->splash() != nullptr && waited < 60000) {
        bar_max = t.st->splash()->progBarMB(1).Max();
        bar_value = t.st->splash()->progBarMB(1).Value();
        t.Advance(100);
        waited += 100;
    }
    ASSERT_EQ(t.st->splash(), nullptr) << "the splash never closed";
    // The bar is sized by the count the list's start announces, and stands full at its end.
    EXPECT_EQ(bar_max, kClips);
    EXPECT_EQ(bar_value, kClips);
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 0);   // nobody logged on
    t.Advance(2000);

    qvx::VozavIvavStore& store = t.st->clip_store().store();
    ASSERT_EQ(store.Table(1)->RowCount, kClips);
    for (int n : {1, kClips / 2, kClips}) {
        SCOPED_TRACE(n);
        EXPECT_NE(store.FindRow(1, Id8(ClipName(n))), 0);
    }
    EXPECT_FALSE(t.st->link().Domain(1)->ListInProgress);
    // The splash's close started the domain's paging for the IDs added later.
    EXPECT_TRUE(t.st->clip_store().paging().timeMB(1)->Enabled());

    // A clip recorded on the server afterwards reaches the table through the paging.
    sim.options().Catalogue(1).AddClip(Id8("NEW001"), SimClip{});
    t.Advance(6000);
    EXPECT_EQ(store.Table(1)->RowCount, kClips + 1);
    EXPECT_NE(store.FindRow(1, Id8("NEW001")), 0);
    EXPECT_TRUE(t.services.Boxes().empty());
}

}  // namespace
