// The ID information window in a whole station on the manual clock, against the video-server
// simulator: opened from the SpotBase view's double click, it reads the clip from its server and
// shows it; OK writes back what the operator changed and closes it; on a long-ID domain a rename
// runs through the server's rename by reference and ends with the window closed and the clip
// renamed, or, for a name the server already has, with the window open and the old name back.
#include <gtest/gtest.h>

#include <memory>

#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"
#include "vozavivav/spot_info_window.h"
#include "vozavivav/spotbase_window.h"

using namespace station_test;

namespace qvx {
namespace {

std::string Id8(std::string id) {
    id.resize(8, '\0');
    return id;
}

// Channel 1 serves domain 1 (8-byte IDs), channel 2 domain 2 (long IDs), each its own server.
std::string ServerSections(int port1, int port2) {
    std::string ini;
    for (int n = 0; n <= 32; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if (n == 1 || n == 2) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(n == 1 ? port1 : port2) +
                   "\r\nSV_Channel=1\r\nSV_Domain=" + std::to_string(n) + "\r\n";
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

    SpotInfoFixture() {
        SimOptions options;
        options.operation_references = true;
        options.operation_ms = 200;
        sim = std::make_unique<VideoServerSim>(t.loop, options);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({2, "127.0.0.1", 0, 1, 2});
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
        t.extra_ini = ServerSections(sim->Port(1), sim->Port(2)) +
                      "[VozavIvav_Domain_1]\r\nName=News\r\nMax_Records=2\r\n"
                      "[VozavIvav_Domain_2]\r\nName=Promos\r\nMax_Records=2\r\n";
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
        conv().SpotInfoID = id8;
        conv().SpotInfoID32 = id32;
        conv().SpotInfoChannel = channel;
        sb->ShowSpotInfo();
        t.Advance(500);
        return *editor->window();
    }
};

TEST(SpotInfoWindow, ShowsTheClipAndWritesBackWhatTheOperatorChanged) {
    SpotInfoFixture f;
    ASSERT_TRUE(f.sb->ShowSpotInfo);
    frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.Caption(), "ID Information");
    EXPECT_EQ(w.txtID.Text(), "NEWS01");
    EXPECT_FALSE(w.txtID.Enabled());   // 8-byte IDs cannot be renamed here
    EXPECT_EQ(w.txtDESC.Text().substr(0, 12), "Evening news");
    EXPECT_EQ(w.cmbTYPE.Text().substr(0, 4), "NEWS");
    EXPECT_EQ(w.lblDUR.Caption(), "00:00:30;00");
    EXPECT_FALSE(w.txtTitle.Visible());   // the compact layout: no text attributes
    EXPECT_EQ(f.conv().SpotInfo, &w);

    w.txtDESC.UserSetText("Late evening news");
    w.cmbTYPE.SetText("PRG");
    w.cmdOK.Click();
    EXPECT_FALSE(w.Loaded());
    EXPECT_EQ(f.conv().SpotInfo, nullptr);
    f.t.Advance(500);
    const SimClip& clip = f.sim->options().Catalogue(1).clips[Id8("NEWS01")];
    EXPECT_EQ(clip.description.substr(0, 17), "Late evening news");
    EXPECT_EQ(clip.type.substr(0, 3), "PRG");
}

TEST(SpotInfoWindow, ARenameOnALongIdDomainEndsWithTheWindowClosedOrTheOldNameBack) {
    struct Row { const char* new_name; bool renamed; };
    const Row rows[] = {{"Summer promo 2026 HD", true}, {"Winter promo 2026", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.new_name);
        SpotInfoFixture f;
        ASSERT_TRUE(f.t.st->link().Domain(2)->LongIDs);
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        EXPECT_TRUE(w.txtID.Enabled());
        EXPECT_TRUE(w.txtTitle.Visible());
        EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
        // The clip's text attributes, read one by one from its server.
        EXPECT_EQ(w.txtDepartment.Text(), "Marketing");
        EXPECT_EQ(w.txtTitle.Text(), "Summer campaign");
        EXPECT_EQ(w.txtFIELD(2).Text(), "Spot 2");
        EXPECT_EQ(w.txtFIELD(1).Text(), "");
        w.txtID.UserSetText(row.new_name);
        w.txtTitle.UserSetText("Summer");
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        if (!row.renamed) f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the name is taken
        w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());   // the rename's end closes it
        f.t.Advance(2000);
        const SimClip& clip = f.sim->options().Catalogue(2).clips[Id8("S0000001")];
        if (row.renamed) {
            EXPECT_FALSE(w.Loaded());
            EXPECT_EQ(clip.long_id, row.new_name);
            EXPECT_EQ(clip.attributes.at(9), "Summer");
        } else {
            EXPECT_TRUE(w.Loaded());
            EXPECT_EQ(clip.long_id, "Summer promo 2026");
            EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
            const platform::MessageBoxRequest* box = f.t.services.LastBox();
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text.find("ID already exists and cannot be replaced!"), std::string::npos) << box->text;
            w.cmdCancel.Click();
            EXPECT_FALSE(w.Loaded());
        }
    }
}

}  // namespace
}  // namespace qvx
