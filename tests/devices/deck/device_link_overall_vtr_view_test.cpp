// The overall VTR view on the manual clock: its poll rotation over the decks no other window
// watches, the rows it paints from the decks' status and time, and a deck or device server that
// falls silent. The decks answer through a scripted device server on loopback, or through the
// device server itself driving the tape-deck simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "devices/deck/overall_vtr_view.h"
#include "devices/device_link_subsystem.h"
#include "device_link/vtr_status.h"
#include "devices/router/router_take_panel.h"
#include "platform/udp_socket.h"
#include "station/view_windows.h"
#include "tests/devices/router_deck_rig.h"
#include "tests/devices/scripted_deck_server.h"
#include "tests/station/test_station.h"

using qvx::frmOAVTR;
using qvx::OverallVtrRow;
using deck_server_test::Bytes;
using deck_server_test::ScriptedDeckServer;

namespace {

// A station whose 16 decks all sit on the scripted device server (card 1), but for those that
// `more_ini` sets otherwise.
struct ViewStation {
    station_test::TestStation t;
    ScriptedDeckServer server{t.loop};
    qvx::DeviceLinkSubsystem* dl = nullptr;

    explicit ViewStation(const std::string& more_ini = "") {
        const std::string port = std::to_string(server.socket.LocalPort());
        for (int v = 1; v <= 16; ++v)
            t.extra_ini += "[VTR " + std::to_string(v) + "]\r\nVTR_Label=Deck " + std::to_string(v) +
                           "\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port + "\r\nVTR_Number=" +
                           std::to_string(v) + "\r\n";
        t.extra_ini += more_ini;
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        t.Start();
        t.Advance(50);
    }
    frmOAVTR* Open() {
        t.w().menuViewOAVTR.Click();
        return dynamic_cast<frmOAVTR*>(t.st->views().Window(qvx::ViewKindId::OverallVtrView));
    }
};

OverallVtrRow RowOf(const frmOAVTR& v, int deck) {
    const platform::GridCell* c = v.gridOA.CellAt(deck, 0);
    OverallVtrRow r{v.gridOA.TextMatrix(deck, 1), v.gridOA.TextMatrix(deck, 2), c ? c->back : -1};
    // The whole row carries the colour.
    for (int col = 1; col <= 2; ++col) {
        const platform::GridCell* o = v.gridOA.CellAt(deck, col);
        EXPECT_TRUE(o && c && o->back == c->back) << "deck " << deck << " column " << col;
    }
    return r;
}

std::vector<std::string> LinesOf(const std::string& log, const std::string& text) {
    std::vector<std::string> v;
    size_t at = 0;
    while ((at = log.find(text, at)) != std::string::npos) {
        v.push_back(text);
        at += text.size();
    }
    return v;
}

}  // namespace

TEST(OverallVtrRowOf, ColoursByRecordThenPlayAndShowsNoCommWithoutTime) {
    struct Row {
        const char* name;
        std::string timecode;
        bool record, play;
        OverallVtrRow want;
    };
    const Row rows[] = {
        {"recording wins over playing", "10:00:00;00", true, true, {"10:00:00;00", "Recording", qvx::kOverallVtrRecording}},
        {"playing", "10:00:01;00", false, true, {"10:00:01;00", "Playing", qvx::kOverallVtrPlaying}},
        {"neither", "10:00:02;00", false, false, {"10:00:02;00", "Stopped", qvx::kOverallVtrIdle}},
        {"no time", "", true, false, {"No", "Comm", qvx::kOverallVtrNoComm}},
        {"blank time", "   ", false, true, {"No", "Comm", qvx::kOverallVtrNoComm}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        qvx::VTRStatus s;
        s.Record = r.record;
        s.Play = r.play;
        s.Stop = !r.record && !r.play;
        s.StatusText = qvx::VTRStatusText(s);
        EXPECT_EQ(qvx::OverallVtrRowOf(r.timecode, s), r.want);
    }
}

TEST(OverallVtrView, AsksEveryUnwatchedDeckForStatusThenTimeOnceEveryTwoSeconds) {
    ViewStation s;
    frmOAVTR* v = s.Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->lblFORM.Caption(), "Overall VTR");
    EXPECT_EQ(v->gridOA.TextMatrix(0, 0), "VTR");
    EXPECT_EQ(v->gridOA.TextMatrix(0, 1), "Timecode");
    EXPECT_EQ(v->gridOA.TextMatrix(0, 2), "Status");
    EXPECT_EQ(v->gridOA.TextMatrix(7, 0), "Deck 7");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v->gridOA.ColWidth(c), 1000);
    EXPECT_EQ(v->gridOA.ColAlignment(2), 2);
    s.t.Advance(2010);   // 16 ticks, and the last answers
    const std::vector<std::string> rows = s.server.Rows();
    std::vector<std::string> want;
    for (int d = 1; d <= 16; ++d) {
        want.push_back(std::to_string(d) + ": status");
        want.push_back(std::to_string(d) + ": time");
    }
    EXPECT_EQ(rows, want);
    EXPECT_EQ(v->PollCursor(), 16);

    // Deck 5 on a VTR panel and deck 9 on a digitizing view: the link polls them, the view no more.
    s.t.st->views().SetSelection(qvx::ViewKindId::VtrView, 2, 5);
    s.t.st->views().SetSelection(qvx::ViewKindId::DigitizingView, 1, 9);
    s.t.Advance(2000);
    int view_polls = 0;
    for (const std::string& r : s.server.Rows()) {
        const int deck = std::stoi(r);
        if (deck == 5 || deck == 9) continue;   // the link's own idle polls
        ++view_polls;
    }
    EXPECT_EQ(view_polls, 28);
    // Their rows still show what the link's polls bring.
    s.t.Advance(1500);
    EXPECT_EQ(RowOf(*v, 5).timecode, "10:00:05;00");
    EXPECT_EQ(RowOf(*v, 9).timecode, "10:00:09;00");

    // Reopened, the rotation starts again at deck 1.
    s.t.st->views().SetSelection(qvx::ViewKindId::VtrView, 2, 0);
    s.t.st->views().SetSelection(qvx::ViewKindId::DigitizingView, 1, 0);
    v->imgEXIT.Click();
    s.t.Advance(300);
    EXPECT_FALSE(s.t.st->views().IsOpen(qvx::ViewKindId::OverallVtrView));
    s.server.Rows();
    s.t.Advance(1000);
    EXPECT_TRUE(s.server.Rows().empty());   // closed: nobody polls
    v = s.Open();
    ASSERT_NE(v, nullptr);
    s.t.Advance(130);
    EXPECT_EQ(s.server.Rows(), (std::vector<std::string>{"1: status", "1: time"}));
}

TEST(OverallVtrView, PaintsEachRowFromStatusAndTimeAndShowsASilentDeckAsNoComm) {
    ViewStation s;
    s.t.st->settings().vtrs.VTRNicCard[16] = 3;   // a card without a device-link socket
    s.server.byte1[1] = 0x01;          // deck 1 plays
    s.server.byte1[2] = 0x03;          // deck 2 records (and plays)
    s.server.byte1[3] = 0x20;          // deck 3 stopped
    frmOAVTR* v = s.Open();
    ASSERT_NE(v, nullptr);
    // The first refresh comes 1 ms after the opening, before any answer: every deck "No Comm".
    s.t.Advance(1);
    EXPECT_EQ(RowOf(*v, 1), (OverallVtrRow{"No", "Comm", qvx::kOverallVtrNoComm}));
    s.t.Advance(2000);
    EXPECT_EQ(RowOf(*v, 1), (OverallVtrRow{"10:00:01;00", "Playing", qvx::kOverallVtrPlaying}));
    EXPECT_EQ(RowOf(*v, 2), (OverallVtrRow{"10:00:02;00", "Recording", qvx::kOverallVtrRecording}));
    EXPECT_EQ(RowOf(*v, 3), (OverallVtrRow{"10:00:03;00", "Stopped", qvx::kOverallVtrIdle}));
    // Deck 16 cannot be reached (its card has no address): it is left out of the rotation and
    // shown as not set up, unlogged.
    EXPECT_EQ(RowOf(*v, 16), (OverallVtrRow{"", "Not Set", qvx::kOverallVtrNotSet}));

    // The device server falls silent: each deck is shown as not responding once its poll has gone
    // unanswered, the log says so once per deck, and no poll is reported as a lost command.
    s.server.silent = true;
    int most_queued = 0;
    for (int ms = 0; ms < 12000; ms += 5) {
        s.t.Advance(5);
        most_queued = std::max(most_queued, s.dl->link().QueuedCount(1));
    }
    for (int d = 1; d <= 15; ++d) EXPECT_EQ(RowOf(*v, d), (OverallVtrRow{"No", "Comm", qvx::kOverallVtrNoComm})) << d;
    const std::string log = s.t.Log();
    EXPECT_EQ(LinesOf(log, "VTR 1 is not responding").size(), 1u) << log;
    EXPECT_EQ(LinesOf(log, "VTR 15 is not responding").size(), 1u) << log;
    EXPECT_TRUE(LinesOf(log, "given up").empty()) << log;
    EXPECT_TRUE(LinesOf(log, "is full").empty()) << log;
    EXPECT_TRUE(LinesOf(log, "network card 3").empty()) << log;
    // Polls never pile up in the card's queue ahead of an operator's command: at most one deck's
    // pair waits...
    EXPECT_LE(most_queued, 2);
    s.server.Rows();
    s.dl->SendDeviceServerCommand(qvx::kDeviceKindVtr, 4, qvx::vtr_block::kPlay, 0);
    s.t.Advance(600);
    const std::vector<std::string> rows = s.server.Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "4: other"), rows.end());

    // ...and when the device server answers again, the rows come back.
    s.server.silent = false;
    s.t.Advance(6000);
    EXPECT_EQ(RowOf(*v, 1), (OverallVtrRow{"10:00:01;00", "Playing", qvx::kOverallVtrPlaying}));
    EXPECT_EQ(LinesOf(s.t.Log(), "VTR 1 is responding again").size(), 1u);
}

// Opening the view asks every deck; decks that never answer are not set up anywhere the station
// can tell, so their silence is shown ("No Comm") but never logged as a fault. A deck that has
// answered and then falls silent is logged once, and once again when it answers again.
TEST(OverallVtrView, ADeckThatNeverAnsweredIsNotLoggedAsAFault) {
    ViewStation s;
    s.t.st->settings().vtrs.VTRIPAddress[9] = " ";   // deck 9: no device server set
    s.server.silent = true;
    frmOAVTR* v = s.Open();
    ASSERT_NE(v, nullptr);
    s.t.Advance(12000);
    for (int d = 1; d <= 16; ++d) {
        SCOPED_TRACE("deck " + std::to_string(d));
        if (d == 9) {
            EXPECT_EQ(RowOf(*v, d), (OverallVtrRow{"", "Not Set", qvx::kOverallVtrNotSet}));
            EXPECT_EQ(v->gridOA.CellAt(d, 2)->fore, qvx::kOverallVtrNotSetText);
        } else {
            EXPECT_EQ(RowOf(*v, d), (OverallVtrRow{"No", "Comm", qvx::kOverallVtrNoComm}));
            EXPECT_EQ(v->gridOA.CellAt(d, 2)->fore, platform::kBlack);
        }
    }
    EXPECT_TRUE(LinesOf(s.t.Log(), "is not responding").empty()) << s.t.Log();

    // The device server comes up: the decks answer, nothing to say of decks never missed.
    s.server.silent = false;
    s.t.Advance(6000);
    EXPECT_EQ(RowOf(*v, 1).timecode, "10:00:01;00");
    EXPECT_TRUE(LinesOf(s.t.Log(), "is responding again").empty()) << s.t.Log();

    // Now a deck that falls silent is a fault: said once, and its return once.
    s.server.silent = true;
    s.t.Advance(12000);
    EXPECT_EQ(LinesOf(s.t.Log(), "VTR 1 is not responding").size(), 1u) << s.t.Log();
    EXPECT_TRUE(LinesOf(s.t.Log(), "VTR 9 is not responding").empty());
    s.server.silent = false;
    s.t.Advance(6000);
    EXPECT_EQ(LinesOf(s.t.Log(), "VTR 1 is responding again").size(), 1u) << s.t.Log();
}

TEST(OverallVtrView, ShowsTheTapeDeckSimulatorThroughTheDeviceServer) {
    router_test::RouterDeckRig r;
    r.Start(router_test::StandardLists(), true);
    r.t.w().menuViewOAVTR.Click();
    auto* v = dynamic_cast<frmOAVTR*>(r.t.st->views().Window(qvx::ViewKindId::OverallVtrView));
    ASSERT_NE(v, nullptr);
    r.Step(2100);
    const OverallVtrRow stopped = RowOf(*v, 3);
    EXPECT_EQ(stopped.status, "Stopped");
    // The same time as the deck's own (frames kept apart by ";" at the station).
    EXPECT_EQ(stopped.timecode.substr(0, 8), r.deck->TimecodeText().substr(0, 8));
    EXPECT_EQ(stopped.colour, qvx::kOverallVtrIdle);
    EXPECT_EQ(v->gridOA.TextMatrix(3, 0), "Deck 3");
    // The other decks have no device server address here: never asked, shown as not set up.
    EXPECT_EQ(RowOf(*v, 1), (OverallVtrRow{"", "Not Set", qvx::kOverallVtrNotSet}));
    // Deck 4 is not on the device server, which answers its status with the header alone and its
    // time with "no time": a deck not set up there, shown so and not taken back by the "no time"
    // answers, and never logged as a fault.
    EXPECT_EQ(RowOf(*v, 4), (OverallVtrRow{"", "Not Set", qvx::kOverallVtrNotSet}));
    EXPECT_TRUE(r.dl->link().VTRNotResponding(4));
    EXPECT_TRUE(r.dl->link().VTRNotOnDeviceServer(4));

    r.dl->SendDeviceServerCommand(qvx::kDeviceKindVtr, 3, qvx::vtr_block::kPlay, 0);
    r.Step(2100);
    EXPECT_EQ(r.deck->transport(), qvx::TapeDeckSim::Transport::Playing);
    const OverallVtrRow playing = RowOf(*v, 3);
    EXPECT_EQ(playing.status, "Playing");
    EXPECT_EQ(playing.colour, qvx::kOverallVtrPlaying);
    EXPECT_NE(playing.timecode, stopped.timecode);

    r.dl->SendDeviceServerCommand(qvx::kDeviceKindVtr, 3, qvx::AddVTRChecksum(Bytes({0x20, 0x02})), 0);
    r.Step(2100);
    const OverallVtrRow recording = RowOf(*v, 3);
    EXPECT_EQ(recording.status, "Recording");
    EXPECT_EQ(recording.colour, qvx::kOverallVtrRecording);
    EXPECT_TRUE(r.LogLines("VTR 4 is not responding").empty());
    EXPECT_TRUE(r.LogLines("VTR 4 is responding again").empty());
    EXPECT_TRUE(r.LogLines("VTR 3 is not responding").empty());
}

TEST(OverallVtrView, ALayoutRestoreOpensBothRouterAndDeckViewsWhereTheLayoutSays) {
    station_test::TestStation t;
    station_test::WriteFile(t.home / "SCREEN.INI",
                            "[User_1_Router_View]\r\nOpen=1\r\nLeft=600\r\nTop=660\r\n"
                            "[User_1_Overall_VTR_View]\r\nOpen=1\r\nLeft=7200\r\nTop=120\r\n");
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
    t.Start();
    t.services.QueueAnswer(platform::MsgAnswer::OK);   // router 1 has no lists here
    t.LoginAsAdmin();
    t.Advance(60);
    qvx::ViewWindows& views = t.st->views();
    auto* router = dynamic_cast<qvx::frmRTR*>(views.Window(qvx::ViewKindId::RouterView));
    auto* decks = dynamic_cast<frmOAVTR*>(views.Window(qvx::ViewKindId::OverallVtrView));
    ASSERT_NE(router, nullptr);
    ASSERT_NE(decks, nullptr);
    EXPECT_EQ(router->Left(), 600);
    EXPECT_EQ(router->Top(), 660);
    EXPECT_EQ(decks->Left(), 7200);
    EXPECT_EQ(decks->Top(), 120);
    EXPECT_TRUE(decks->timeMain.Enabled());
    // Both report themselves open at their places to the next layout save.
    EXPECT_TRUE(views.ReportView(qvx::ViewKindId::RouterView, 0).open);
    EXPECT_EQ(views.ReportView(qvx::ViewKindId::OverallVtrView, 0).left, 7200);
}

// Whether a deck is set up is the settings' word as well as the device server's: a deck whose
// address goes is never asked again, and still shows as not set up at the next refresh; with its
// address back it shows what the link knows of it.
TEST(OverallVtrView, ADeckWhoseSettingsChangeIsRedrawnThoughItSaysNothingNew) {
    ViewStation s;
    frmOAVTR* v = s.Open();
    ASSERT_NE(v, nullptr);
    s.t.Advance(3100);
    const OverallVtrRow answered = RowOf(*v, 4);
    ASSERT_NE(answered.status, "Not Set");
    ASSERT_NE(answered.colour, qvx::kOverallVtrNoComm);

    s.t.st->settings().vtrs.VTRIPAddress[4] = "";
    s.t.Advance(1500);
    EXPECT_EQ(RowOf(*v, 4), (OverallVtrRow{"", "Not Set", qvx::kOverallVtrNotSet}));
    EXPECT_EQ(v->gridOA.CellAt(4, 2)->fore, qvx::kOverallVtrNotSetText);

    s.t.st->settings().vtrs.VTRIPAddress[4] = "127.0.0.1";
    s.t.Advance(1500);
    EXPECT_NE(RowOf(*v, 4).status, "Not Set");
    EXPECT_EQ(RowOf(*v, 4).colour, answered.colour);
    EXPECT_EQ(v->gridOA.CellAt(4, 2)->fore, platform::kBlack);
}

namespace {

// Whatever the grid's viewer is told: each change has the grid drawn again.
struct VtrGridChanges : platform::ControlObserver {
    int changes = 0;
    void ControlChanged(platform::Control&, const platform::Change&) override { ++changes; }
    void ControlDestroyed(platform::Control&) override {}
};

}  // namespace

// A print every 1.5 s that finds no deck changed draws nothing (the grid is not even held back
// and let go); a deck whose settings change is drawn at the next.
TEST(OverallVtrView, APrintThatFindsNothingNewDrawsNothing) {
    ViewStation s;
    frmOAVTR* v = s.Open();
    ASSERT_NE(v, nullptr);
    s.t.Advance(3100);
    VtrGridChanges seen;
    v->gridOA.AddObserver(&seen);
    s.t.Advance(3 * qvx::kOverallVtrPrintMs);
    EXPECT_EQ(seen.changes, 0) << "three prints with nothing new";
    s.t.st->settings().vtrs.VTRIPAddress[4] = "";
    s.t.Advance(qvx::kOverallVtrPrintMs);
    EXPECT_GT(seen.changes, 0);
    EXPECT_EQ(RowOf(*v, 4).status, "Not Set");
    EXPECT_TRUE(v->gridOA.Redraw());
    v->gridOA.RemoveObserver(&seen);
}
