// A station with the channel panels, the automation (its problem windows) and gang control, on
// the manual clock, whose channels 1..served are each served by the video-server simulator on
// loopback; every channel is labelled "SV-n". `channel_keys` adds keys to a channel's section
// (protect partners, key locks); `general` adds General_Settings keys; `locks` says which channels
// another application holds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "id_editors/id_editors.h"
#include "panels/channel_panels.h"
#include "gang/gang_control.h"
#include "gang/gang_window.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "spotbase/spotbase_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"

namespace qvx {

namespace gang_test {
// A command block as the bytes the server receives.
inline std::string S(const ServerCommand& c) { return std::string(std::string_view(c)); }
}  // namespace gang_test

struct GangFixture {
    LockTableDouble locks;   // another application's channel locks, none until a test sets them
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    GangControl* gang = nullptr;
    Automation* automation = nullptr;
    SpotBase* spotbase = nullptr;   // the SpotBase view, whose drag a row takes (when asked for)
    frmGang* w = nullptr;
    int served = 0;

    explicit GangFixture(int served_channels = 6, std::string general = "",
                         std::map<int, std::string> channel_keys = {}, bool with_spotbase = false)
        : served(served_channels) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        for (int n = 1; n <= served; ++n) sim->AddChannel({n, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.duration_frames = 1800;
        sim->options().AddClip(Id8("NEWS01"), news);
        std::string ini;
        for (int n = 0; n <= 96; ++n) {
            const auto it = channel_keys.find(n);
            const std::string keys = it != channel_keys.end() ? it->second : std::string();
            ini += "[SV " + std::to_string(n) + "]\r\n" + keys;
            if (keys.find("SV_Label=") == std::string::npos) ini += "SV_Label=SV-" + std::to_string(n) + "\r\n";
            if (n >= 1 && n <= served)
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(n)) +
                       "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
            else
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
        t.extra_ini = ini + "[General_Settings]\r\n" + general;
        t.Create();
        if (with_spotbase) spotbase = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        automation = &t.st->AddSubsystem(std::make_unique<Automation>());
        t.st->AddSubsystem(std::make_unique<IdEditors>());
        gang = &t.st->AddSubsystem(std::make_unique<GangControl>());
        t.st->roles().Register<ChannelLockTable>(locks);
        StartAndLogIn(t);
    }

    ServerLink& link() { return t.st->link(); }
    ServerReports& reports() { return gang->reports(); }
    GangState& state() { return gang->state(); }

    frmGang* Open() {
        t.w().menuViewGang.Click();
        w = gang->Window();
        return w;
    }

    // A membership as a pill sets it: the open window shows it (its row follows the channel).
    void Member(int channel, uint8_t membership) { gang->SetMembership(channel, membership); }

    // Lets every channel answer a status, time code and loaded-ID request (the gang window's poll
    // needs 96 x 3 ticks of 20 ms for a full round; the link's own polls do the rest).
    void Settle(int ms = 1500) { t.Advance(ms); }

    // Starts the channel's codec as a panel would (a play or record command straight to the link).
    void Transport(int channel, const std::string& block) {
        link().SendChannelCommand(channel, block, 0, false);
        t.Advance(200);
    }

    // The command blocks that reached a channel's server since the last Clear, with their request
    // tags, in arrival order; the link's and the window's polls left out.
    struct Block {
        std::string block;
        int tag;
        bool operator==(const Block&) const = default;
    };
    std::vector<Block> Blocks(int channel) {
        std::vector<Block> v;
        SimCodec* codec = sim->Channel(channel);
        if (!codec) return v;
        for (const SimCodec::Received& r : codec->ReceivedDatagrams()) {
            if (r.datagram.size() < 5) continue;
            // Header (4 bytes: station, tag, channel, sequence), codec byte, then the block.
            const std::string block = r.datagram.substr(5);
            if (IsPoll(block)) continue;
            v.push_back({block, static_cast<uint8_t>(r.datagram[1])});
        }
        return v;
    }
    std::vector<std::string> BlockTexts(int channel) {
        std::vector<std::string> v;
        for (const Block& b : Blocks(channel)) v.push_back(b.block);
        return v;
    }
    static bool IsPoll(const std::string& block) {
        for (const char* p : {"\x61\x20\x0B", "\x61\x0C\x03", "\xC0\x03", "\xC1\x51", "\xC0\x50", "\xC8\x4A", "\xC1\xC7",
                              "\xC0\xC2", "\xC0\xC3", "\xC4\xB1", "\xC0\xA4", "\x60\x2E", "\xC8\xC3", "\xC0\xC0",
                              "\xC5\xCF", "\xC8\x84", "\xC1\x4C", "\xC0\x4D"})
            if (block.rfind(p, 0) == 0) return true;
        return false;
    }
    void Clear() {
        for (int n = 1; n <= served; ++n)
            if (SimCodec* c = sim->Channel(n)) c->ClearReceived();
    }
    // The blocks of datagrams that begin with `prefix`, with their tags, on the channel.
    std::vector<Block> BlocksStarting(int channel, const std::string& prefix) {
        std::vector<Block> v;
        SimCodec* codec = sim->Channel(channel);
        if (!codec) return v;
        for (const SimCodec::Received& r : codec->ReceivedDatagrams())
            if (r.datagram.size() >= 5 && r.datagram.compare(5, prefix.size(), prefix) == 0)
                v.push_back({r.datagram.substr(5), static_cast<uint8_t>(r.datagram[1])});
        return v;
    }

    // The Start All gesture on btPlRec(index): left press, right press, left release.
    void Gesture(int index) {
        w->btPlRec_MouseDown(index, platform::kLeftButton);
        w->btPlRec_MouseDown(index, platform::kRightButton);
        w->btPlRec_MouseUp(index, platform::kLeftButton);
    }
};

}  // namespace qvx
