// A station with the channel panels, on the manual clock, whose channels 1 and 2 are served by
// the video-server simulator on loopback; every channel is labelled "SV-n" so that the panel's
// captions can be told apart. The other channels have no server and stay off line.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "panels/channel_panel.h"
#include "panels/channel_panels.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/channel_views/menu_role_doubles.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace qvx {

// A byte string from numbers, for the blocks the panels send.
inline std::string B(std::initializer_list<int> bytes) { return qvx_test::Bytes(bytes); }

// A block that moves the channel: play, pause, stop and the like (20 xx, 21 xx) or a frame step
// (C1 01, C1 02); the panels' polls (C1 51) are none.
inline bool MovesTheChannel(const std::string& block) {
    if (block.empty()) return false;
    if (block[0] == '\x20' || block[0] == '\x21') return true;
    return block.size() >= 2 && block[0] == '\xC1' && (block[1] == '\x01' || block[1] == '\x02');
}

// A clip ID as the server keeps it: eight bytes, padded with zero bytes.
using qvx_test::Id8;

// The 97 channel sections of QVX.INI, each channel labelled "SV-n": channels 1..served on the
// simulator (channel 1 with the keys sv1 too), the others with no server.
inline std::string ChannelSections(const VideoServerSim& sim, int served, const std::string& sv1 = "") {
    std::string ini;
    for (int n = 0; n <= 96; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
        if (n == 1) ini += sv1;
        if (n >= 1 && n <= served)
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim.Port(n)) +
                   "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        else
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    }
    return ini;
}

// Starts the created station, waits out its splash and logs in as the administrator. The login
// restores the screen layout one window a tick, closing what it does not list.
inline void StartAndLogIn(station_test::TestStation& t) {
    t.Start();
    t.Advance(3000);
    for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
    t.Advance(2000);
    t.LoginAsAdmin();
    t.Advance(500);
}

struct PanelFixture {
    LockTableDouble locks;   // another application's channel locks, none until a test sets them
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    ChannelPanels* panels = nullptr;

    // extra: more sections of QVX.INI; sv1: more keys of channel 1's section; join: what joins
    // the station right after the panels (a subsystem built on them), before it starts.
    using Join = std::function<void(Station&, ChannelPanels&)>;
    explicit PanelFixture(std::string extra = "", std::string sv1 = "", const Join& join = {}) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({2, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.duration_frames = 1800;   // one minute at 30 frames a second
        news.description = "Evening news";
        news.description.resize(25, '\0');
        sim->options().AddClip(Id8("NEWS01"), news);
        SimClip sting;
        sting.duration_frames = 90;   // three seconds at 30 frames a second
        sim->options().AddClip(Id8("STING1"), sting);
        t.extra_ini = ChannelSections(*sim, 2, sv1) + extra;
        t.Create();
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        if (join) join(*t.st, *panels);
        t.st->roles().Register<ChannelLockTable>(locks);
        StartAndLogIn(t);
    }

    ViewWindows& views() { return t.st->views(); }
    ServerLink& link() { return t.st->link(); }
    // Opens a panel as the menu entry does and lets its first tick run.
    frmSRV* Open() {
        const int slot = views().OpenNewView(ViewKindId::ServerView);
        EXPECT_NE(slot, 0) << "no free slot";
        if (slot == 0) return nullptr;
        t.Advance(20);
        EXPECT_TRUE(views().IsOpen(ViewKindId::ServerView, slot)) << "slot " << slot;
        EXPECT_NE(views().Window(ViewKindId::ServerView, slot), nullptr) << "slot " << slot;
        return panels->Panel(slot);
    }
    // Loads the clip on the channel and waits until the panel shows its description.
    void LoadAndShow(frmSRV* panel, int channel = 1, const std::string& id = "NEWS01") {
        sim->Channel(channel)->LoadId(Id8(id));
        for (int i = 0; i < 100 && panel->lblDes.Caption().empty(); ++i) t.Advance(100);
    }
    // Sends a transport block to a channel as a panel would, and lets the server answer.
    void Transport(int channel, const char* block, int settle_ms = 1000) {
        link().SendChannelCommand(channel, std::string(block, 2), 0, false);
        t.Advance(settle_ms);
    }
};

// Channel 2 is channel 1's protect partner, following its play and record commands ("On All"
// unless a test says else).
inline std::string ProtectKeys(int play = 1, int record = 1) {
    return "SV_Protect_Server=2\r\nSV_Protect_Play=" + std::to_string(play) +
           "\r\nSV_Protect_Record=" + std::to_string(record) + "\r\n";
}

// The fixture with a panel open on channel 1, its first second run and what channels 1 and 2
// received until then cleared.
struct OpenPanelFixture : PanelFixture {
    frmSRV* p = nullptr;

    explicit OpenPanelFixture(std::string sv1 = ProtectKeys(), std::string extra = "", const Join& join = {})
        : PanelFixture(std::move(extra), std::move(sv1), join) {
        p = Open();
        t.Advance(1000);
        Clear();
    }
    void Clear() {
        sim->Channel(1)->ClearReceived();
        sim->Channel(2)->ClearReceived();
    }
};

}  // namespace qvx
