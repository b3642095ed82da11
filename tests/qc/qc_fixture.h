// A station with the channel panels and the QC view, on the manual clock, whose channels 0 (the
// QC channel) to `served` are served by the video-server simulator on loopback (ephemeral ports),
// each labelled "SV-n", with a few clips of known lengths in the catalogue; the view's own commands
// are told apart from the link's polls by their first bytes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panels/channel_panels.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "server_link/server_link.h"
#include "spotbase/spotbase_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"

namespace qvx {

// The blocks of the view's own commands, told apart from the link's polls by their first bytes.
inline const std::vector<std::string> kCommandHeads = {
    B({0xA8, 0x18}), B({0xCF, 0xC4}), B({0x24, 0x31}), B({0x20}), B({0x21}), B({0x22}), B({0xC1, 0x01}),
    B({0xC1, 0x02}), B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02}), B({0xCC, 0x84}), B({0xA8, 0x11}),
    B({0xC9, 0xC3}), B({0xA0, 0x06})};

// A datagram's block. The clip-information request C8 4A is left out: the link asks it of a
// loaded clip, and of a clip whose load is answered, on its own (QcDrop looks at it apart).
inline bool IsCommand(const std::string& block, int tag = 0) {
    (void)tag;
    for (const std::string& h : kCommandHeads)
        if (block.compare(0, h.size(), h) == 0) return true;
    return false;
}

struct QcFixture {
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    QcViews* qc = nullptr;
    SpotBase* spotbase = nullptr;   // the SpotBase view, whose drag a drop takes (when asked for)
    int served = 8;   // channels 0..served on the simulator

    // general: keys of General_Settings; sv0: more keys of channel 0's section.
    explicit QcFixture(const std::string& general = "QC_Channels=8\r\nQC_Vertical=1\r\n", const std::string& sv0 = "",
                       bool pal = false, int served_channels = 8, int max_id_length = 8, bool with_spotbase = false)
        : served(served_channels) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->options().pal = pal;
        sim->options().max_id_length = max_id_length;   // 33 and more: the domain names clips by long IDs
        for (int n = 0; n <= served; ++n) sim->AddChannel({n, "127.0.0.1", 0, 1, 1});
        const int fps = pal ? 25 : 30;
        AddClip("LONG1", 5 * 60 * fps);   // ends at 00:05:00;00
        AddClip("SHORT1", 250);
        AddClip("TEN1", 10 * fps);
        AddClip("QUART1", 25 * fps);
        AddClip("LOOP90", 90);
        AddClip("LOOP91", 91);
        sim->options().clips[Id8("LONG1")].long_id = "Evening News 1900";
        std::string ini = "[General_Settings]\r\n" + general + (pal ? "Video_Standard=PAL\r\n" : "");
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
            if (n == 0) ini += sv0;
            if (n <= served)
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(n)) +
                       "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
            else
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
        t.extra_ini = ini;
        t.Create();
        t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        qc = &t.st->AddSubsystem(std::make_unique<QcViews>());
        if (with_spotbase) spotbase = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        StartAndLogIn(t);
    }

    void AddClip(const std::string& id, int64_t frames) {
        SimClip c;
        c.duration_frames = frames;
        sim->options().AddClip(Id8(id), c);
    }

    frmQC* Open() {
        t.st->views().ShowView(ViewKindId::QcView, true);
        t.Advance(100);
        return qc->View();
    }
    ServerLink& link() { return t.st->link(); }

    // Loads a clip on a channel's server, and lets the station learn of it.
    void LoadOn(int channel, const std::string& id, int settle_ms = 3000) {
        sim->Channel(channel)->LoadId(Id8(id));
        t.Advance(settle_ms);
    }
    // The view's commands that reached a channel's server since the last Clear, in order.
    std::vector<std::string> Commands(int channel) {
        std::vector<std::string> v;
        for (const auto& r : sim->Channel(channel)->ReceivedDatagrams())
            if (r.datagram.size() > 5 && IsCommand(r.datagram.substr(5), static_cast<uint8_t>(r.datagram[1])))
                v.push_back(r.datagram.substr(5));
        return v;
    }
    void Clear(int channel) { sim->Channel(channel)->ClearReceived(); }
    // The blocks beginning with `head` that reached a channel's server, with their tags.
    std::vector<std::pair<std::string, int>> WithHead(int channel, const std::string& head) {
        std::vector<std::pair<std::string, int>> v;
        for (const auto& r : sim->Channel(channel)->ReceivedDatagrams())
            if (r.datagram.size() > 5 && r.datagram.compare(5, head.size(), head) == 0)
                v.emplace_back(r.datagram.substr(5), static_cast<uint8_t>(r.datagram[1]));
        return v;
    }
    // The request tag each of a channel's commands came with.
    std::vector<int> CommandTags(int channel) {
        std::vector<int> v;
        for (const auto& r : sim->Channel(channel)->ReceivedDatagrams())
            if (r.datagram.size() > 5 && IsCommand(r.datagram.substr(5), static_cast<uint8_t>(r.datagram[1])))
                v.push_back(static_cast<uint8_t>(r.datagram[1]));
        return v;
    }
};

}  // namespace qvx
