// A whole station on the manual clock with the SpotBase view and the ID information window,
// against a video-server simulator serving an 8-byte domain (channel 1: NEWS01), a long-ID
// domain of 32-character IDs with the extra fields (channel 2: "Summer promo 2026" with
// department, title and user field 2, and "Winter promo 2026") and a domain of IDs up to 20
// characters without them (channel 3: "Autumn promo 2026" described "Autumn" by agency "ACME"),
// each channel its own server; creations and renames run by reference. Asked for, channel 4 is a
// second server of the long-ID domain (the promos on two channels).
#pragma once

#include <memory>
#include <string>

#include "tests/support/sub_clip_values.h"
#include "spotbase/spot_info_window.h"
#include "spotbase/spotbase_window.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"
#include "tests/support/byte_text.h"

namespace qvx::spot_info_test {

using station_test::TestStation;

using qvx_test::Id8;

// Channel n (1..3) serves domain n on a server of its own; with port4, channel 4 serves domain 2
// on another.
inline std::string ServerSections(int port1, int port2, int port3, int port4 = 0) {
    std::string ini;
    for (int n = 0; n <= 32; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if ((n >= 1 && n <= 3) || (n == 4 && port4 != 0)) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" +
                   std::to_string(n == 1 ? port1 : n == 2 ? port2 : n == 3 ? port3 : port4) +
                   "\r\nSV_Channel=1\r\nSV_Domain=" + std::to_string(n == 4 ? 2 : n) + "\r\n";
        } else {
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    return ini;
}

struct SpotInfoFixture {
    TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    SpotBase* sb = nullptr;
    IdInformationEditor* editor = nullptr;

    explicit SpotInfoFixture(bool promos_on_two_channels = false) {
        SimOptions options;
        options.operation_references = true;
        options.operation_ms = 200;
        sim = std::make_unique<VideoServerSim>(t.loop, options);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({2, "127.0.0.1", 0, 1, 2});
        sim->AddChannel({3, "127.0.0.1", 0, 1, 3});
        if (promos_on_two_channels) sim->AddChannel({4, "127.0.0.1", 0, 1, 2});
        SimCatalogue& short_ids = sim->options().Catalogue(1);
        SimClip news;
        news.duration_frames = 900;
        news.description = "Evening news";
        news.description.resize(25, '\0');
        news.record_date = SimServerDate(2026, 12, 11);
        news.kill_date = SimServerDate(2027, 1, 10);
        news.type = "NEWS";
        news.type.resize(5, '\0');
        short_ids.AddClip(Id8("NEWS01"), news);
        SimCatalogue& long_ids = sim->options().Catalogue(2);
        long_ids.max_id_length = 40;
        SimClip promo;
        promo.duration_frames = 450;
        promo.long_id = "Summer promo 2026";
        promo.record_date = SimServerDate(2026, 6, 1);
        promo.kill_date = SimServerDate(2026, 9, 30);
        promo.attributes[8] = "Marketing";
        promo.attributes[9] = "Summer campaign";
        promo.attributes[15] = "Spot 2";
        long_ids.AddClip(Id8("S0000001"), promo);
        SimClip other;
        other.long_id = "Winter promo 2026";
        long_ids.AddClip(Id8("S0000002"), other);
        SimCatalogue& medium_ids = sim->options().Catalogue(3);
        medium_ids.max_id_length = 20;
        SimClip autumn;
        autumn.duration_frames = 300;
        autumn.long_id = "Autumn promo 2026";
        autumn.description = std::string("Autumn").append(19, '\0');
        autumn.agency = std::string("ACME").append(11, '\0');
        autumn.record_date = SimServerDate(2026, 9, 1);
        autumn.kill_date = SimServerDate(2026, 11, 30);
        medium_ids.AddClip(Id8("M0000001"), autumn);
        t.extra_ini = ServerSections(sim->Port(1), sim->Port(2), sim->Port(3), promos_on_two_channels ? sim->Port(4) : 0) +
                      "[VozavIvav_Domain_1]\r\nName=News\r\nMax_Records=2\r\n"
                      "[VozavIvav_Domain_2]\r\nName=Promos\r\nMax_Records=2\r\n"
                      "[VozavIvav_Domain_3]\r\nName=Seasons\r\nMax_Records=2\r\n";
        t.Create();
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        editor = &t.st->AddSubsystem(std::make_unique<IdInformationEditor>());
        t.Start();
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        t.LoginAsAdmin();
    }
    IdConversations& conv() { return t.st->conversations(); }
    // The opener's part, as the SpotBase view's double click does it.
    frmSpotInfo& Open(int channel, const std::string& id8, const std::string& id32) {
        conv().AskSpotInfo({channel, id8, id32});
        sb->ShowSpotInfo();
        t.Advance(500);
        return *editor->window();
    }
};

// The channel menu's hand-over for a sub clip of NEWS01 on channel 1, from 1 s to 5 s.
inline void HandOverSubClip(IdConversations& conv) {
    ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
        sub.channel = 1;
        sub.parent_id = Id8("NEWS01");
        sub.som = TimecodeOperand(VideoStandard::Ntsc, "00:00:01;00");
        sub.eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:05;00");
        sub.id = Id8("CLIP9");
    });
}

}  // namespace qvx::spot_info_test
