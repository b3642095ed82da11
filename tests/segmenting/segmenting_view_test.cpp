// The segmenting view in a station on the manual clock, its channel 1 (and 13) served by the
// video-server simulator on loopback: the start-up from a channel panel's marks, the click cue and
// the pop-up's play and pause as the server receives them, the sub-clip batch one request at a
// time (8-byte and long-ID Unicode domains), splits of the loaded clip, and the list files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "segment_lists/vsc_file.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_link.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace {

using platform::MsgAnswer;
using qvx_test::Hex;
using V = std::vector<std::string>;

std::string Id8(std::string id) {
    id.resize(8, '\0');
    return id;
}

constexpr int64_t kTenHours = 10LL * 3600 * 30;   // 10:00:00;00 at 30 frames a second

struct SegFixture {
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    Segmenting* seg = nullptr;
    std::filesystem::path folder;

    // long_unicode: domain 1 takes long IDs and Unicode texts; login: the administrator logs in.
    explicit SegFixture(bool long_unicode = false, bool login = true) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->options().max_id_length = long_unicode ? 64 : 8;   // 33 and more: Unicode stays on
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({13, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.som_frames = kTenHours;
        news.duration_frames = 1800;   // one minute
        news.description = "Evening news";
        news.description.resize(25, '\0');
        news.agency = "AP";
        news.agency.resize(15, '\0');
        sim->options().AddClip(Id8("NEWS01"), news);
        SimClip eight = news;
        sim->options().AddClip(Id8("EVENING8"), eight);
        SimClip longer = news;
        longer.duration_frames = 18000;   // ten minutes
        sim->options().AddClip(Id8("LONG10"), longer);
        std::string ini;
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
            if (n == 1 || n == 13)
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(n)) +
                       "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
            else
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
        if (long_unicode) ini += "[VozavIvav_Domain_1]\r\nUnicode=1\r\n";
        t.extra_ini = ini;
        t.Create();
        seg = &t.st->AddSubsystem(std::make_unique<Segmenting>());
        t.Start();
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        if (login) t.LoginAsAdmin();
        t.Advance(500);
        folder = std::filesystem::temp_directory_path() /
                 ("segmenting_test_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder);
    }
    ~SegFixture() {
        t.st.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A view from the View menu, started, on `channel`, with `clip` loaded there and shown.
    frmPgmSeg* Open(int channel = 1, const std::string& clip = "NEWS01") {
        const int slot = t.st->views().OpenNewView(ViewKindId::SegmentingView);
        if (slot == 0) return nullptr;
        t.Advance(20);
        frmPgmSeg* w = seg->View(slot);
        if (!w) return nullptr;
        if (channel != 1) w->SelectChannel(channel);
        Load(*w, channel, clip);
        return w;
    }
    void Load(frmPgmSeg& w, int channel, const std::string& clip) {
        sim->Channel(channel)->LoadId(Id8(clip));
        for (int i = 0; i < 100 && (w.lblID.Caption() != clip || w.lblDes.Caption().empty()); ++i) t.Advance(100);
        t.Advance(500);
        sim->Channel(channel)->ClearReceived();
    }
    void Menu(frmPgmSeg& w, int button) {
        w.btMenu_Click(button);
        t.Advance(150);
    }
    void Pill(frmPgmSeg& w, int pill) {
        w.Pill_Click(pill);
        t.Advance(250);
    }
    // Rows as cells (selected, id, som, eom); duration from the two points.
    void Rows(frmPgmSeg& w, const std::vector<std::array<const char*, 4>>& rows) {
        w.list.Grid.SetRows(static_cast<int>(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const std::string dur = CalcTimecode(VideoStandard::Ntsc, rows[i][3], rows[i][2], TimecodeOp::Subtract);
            const V cells = {rows[i][0], rows[i][1], "Part", rows[i][2], rows[i][3], dur, "12/31/2027", "AP", "", "0"};
            for (int c = 0; c < 10; ++c) w.list.Grid.SetTextMatrix(r, c, cells[static_cast<size_t>(c)]);
        }
        w.list.SyncChecks();
    }
    // The blocks channel `ch` received with their tags, the link's polls left out.
    V Blocks(int ch = 1) {
        V out;
        for (const auto& r : sim->Channel(ch)->ReceivedDatagrams()) {
            if (r.datagram.size() < 6) continue;
            const std::string h = Hex(r.datagram.substr(5));
            static const char* const polls[] = {"61 20 0B", "61 0C 03", "C0 03", "C1 C7", "C0 50", "C0 C0", "C5 CF",
                                                "C4 A4", "C8 C1", "CF CF", "C4 B1", "C1 4C", "C0 4D", "C4 B3", "C4 B4",
                                                "C1 51", "C1 50", "60 2E", "C0 C2", "C0 C3", "CF 44", "CF CC"};
            bool poll = false;
            for (const char* p : polls)
                if (h.rfind(p, 0) == 0) poll = true;
            const int tag = static_cast<uint8_t>(r.datagram[1]);
            // The link's own look at the loaded clip (its information, its text attributes).
            if (h.rfind("C8 84", 0) == 0 || (h.rfind("C8 4A", 0) == 0 && tag == 0)) poll = true;
            if (!poll) out.push_back(h + " /" + std::to_string(tag));
        }
        return out;
    }
    std::string Box() { return t.services.LastBox() ? t.services.LastBox()->text : std::string(); }
};

std::string Bcd(const char* tc) {
    const TimecodeBcd b = TimecodeToBcd(tc, false);
    return Hex(std::string(b.begin(), b.end()));
}

TEST(SegmentingView, TwelveSlotsAndTheChannelPanelsHandOver) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblFORM.Caption(), "Server Segmenting");
    EXPECT_EQ(w->lblSVPill(1).Caption(), "Subclip");
    EXPECT_EQ(w->lblSV.Caption(), "SV-1");
    EXPECT_EQ(w->lblID.Caption(), "NEWS01");
    EXPECT_EQ(w->lblDes.Caption(), "Evening news");
    EXPECT_EQ(f.seg->SegmentNextID[1], "NEWS01") << "the next ID follows the loaded clip";
    for (int n = 2; n <= 12; ++n) ASSERT_NE(f.t.st->views().OpenNewView(ViewKindId::SegmentingView), 0) << n;
    EXPECT_EQ(f.t.st->views().OpenNewView(ViewKindId::SegmentingView), 0) << "a thirteenth opens nothing";
    for (int n = 2; n <= 12; ++n) f.t.st->views().CloseView(ViewKindId::SegmentingView, n);
    f.t.Advance(20);

    // A channel panel's segment command: its channel and marks, one row counted on from the clip.
    ViewHandOver& h = f.t.st->views().handover();
    h.SegmentingStartChannel = 1;
    h.SubClipSOM = Timecode::FromText(VideoStandard::Ntsc, "10:00:10;00");
    h.SubClipEOM = Timecode::FromText(VideoStandard::Ntsc, "10:00:20;00");
    f.t.st->roles().Find<SegmentingViewWindows>()->OpenSegmentingView(2);
    f.t.Advance(20);
    frmPgmSeg* v = f.seg->View(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->lblMarkIn.Caption(), "10:00:10;00");
    EXPECT_EQ(v->Row(1), V({"1", "NEWS02", "", "10:00:10;00", "10:00:20;00", "00:00:10;00", v->Row(1)[6], "AP", "", "0"}));
    EXPECT_TRUE(v->ListModified());
}

TEST(SegmentingView, ALeftClickCuesToTheRowsStartOrEnd) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}},
                {{"1", "A3", "10:00:07;00", "10:00:08;00"}}, {{"1", "A4", "", ""}}});
    struct Case {
        int row, col;
        std::string want;   // "" when nothing is sent
    };
    const Case cases[] = {
        {1, 1, "24 31 " + Bcd("10:00:01;02") + " /0"}, {1, 3, "24 31 " + Bcd("10:00:01;02") + " /0"},
        {1, 4, "24 31 " + Bcd("10:00:03;04") + " /0"}, {1, 8, "24 31 " + Bcd("10:00:03;04") + " /0"},
        {4, 1, ""},   // a blank point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        f.sim->Channel(1)->ClearReceived();
        w->list.Grid.SetRow(c.row);
        w->list.Grid.SetCol(c.col);
        w->Grid_MouseDown(platform::kLeftButton);
        f.t.Advance(300);
        EXPECT_EQ(f.Blocks(), c.want.empty() ? V{} : V{c.want});
    }
    // Dragging from row 1 to row 3 cues to rows 2 and 3 in turn.
    f.sim->Channel(1)->ClearReceived();
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(1);
    w->Grid_MouseMove(platform::kLeftButton, 2);
    w->Grid_MouseMove(platform::kLeftButton, 3);
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"24 31 " + Bcd("10:00:05;00") + " /0", "24 31 " + Bcd("10:00:07;00") + " /0"}));
    // A right click opens the pop-up and cues nothing.
    f.sim->Channel(1)->ClearReceived();
    w->Grid_MouseDown(platform::kRightButton);
    f.t.Advance(300);
    EXPECT_TRUE(f.Blocks().empty());
    EXPECT_EQ(f.seg->SegmentingPopupView, 1);
}

TEST(SegmentingView, WithNobodyLoggedInAClickOnlySelects) {
    SegFixture f(false, false);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}}});
    w->list.Grid.SetRow(2);
    w->list.Grid.SetCol(1);
    w->Grid_MouseDown(platform::kLeftButton);
    f.t.Advance(300);
    EXPECT_TRUE(f.Blocks().empty());
    EXPECT_EQ(w->list.Grid.RowSel(), 2);
    // The Subclip pill asks for the operator's level like the pop-up's Create Sub Clip.
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*w, 1);
    EXPECT_NE(f.Box().find("privilege"), std::string::npos) << f.Box();
    EXPECT_FALSE(w->BatchRunning());
}

TEST(SegmentingView, PlayThenPauseInTheKnobModeAndShuttleBeyondTheTwelvePanels) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    w->PopupPlayPause();
    f.t.Advance(1000);
    EXPECT_EQ(f.Blocks(), V({"20 60 /0", "20 01 /0"}));
    ASSERT_TRUE(f.t.st->link().ChannelStates(1)->Playing);
    f.sim->Channel(1)->ClearReceived();
    f.t.st->link().jog_shuttle().SetSearchMode(1, kSearchModeNone);
    w->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"21 13 00 /0"}));
    EXPECT_EQ(f.t.st->link().jog_shuttle().SearchMode(1), kSearchModeShuttle) << "an unset mode becomes shuttle";
    f.t.st->link().jog_shuttle().SetSearchMode(1, kSearchModeJog);
    f.sim->Channel(1)->ClearReceived();
    w->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"21 11 00 /0"}));

    // Channel 13 has no panel of its own: it pauses in shuttle, whatever panel 13 would say.
    frmPgmSeg* w13 = f.Open(13);
    ASSERT_NE(w13, nullptr);
    w13->PopupPlayPause();
    f.t.Advance(1000);
    ASSERT_TRUE(f.t.st->link().ChannelStates(13)->Playing);
    f.sim->Channel(13)->ClearReceived();
    w13->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(13), V({"21 13 00 /0"}));
}

// The batch over rows 2 and 5 of 6: one request at a time, the next only after the server has
// answered the one before, the batch over after the last.
void BatchOverRowsTwoAndFive(bool long_unicode) {
    SegFixture f(long_unicode);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"0", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:04;00"}},
                {{"0", "SUB3", "10:00:04;00", "10:00:05;00"}}, {{"0", "SUB4", "10:00:05;00", "10:00:06;00"}},
                {{"1", "SUB5", "10:00:06;00", "10:00:09;00"}}, {{"0", "SUB6", "10:00:09;00", "10:00:10;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.Pill(*w, 1);
    EXPECT_EQ(f.Box(), "All virtual subclips are valid.  Would you like to create them as real subclips now?");
    ASSERT_TRUE(w->BatchRunning());
    const std::string query = long_unicode ? "CF C4" : "C8 4A";
    const std::string make = long_unicode ? "CF C2" : "CF 85";
    // Walk the clock and note the order of the queries and the creations the server received.
    V order;
    size_t seen = 0;
    for (int ms = 0; ms < 20000 && w->BatchRunning(); ms += 10) {
        f.t.Advance(10);
        const V b = f.Blocks();
        for (; seen < b.size(); ++seen) {
            const bool tag6 = b[seen].size() > 3 && b[seen].compare(b[seen].size() - 3, 3, " /6") == 0;
            if (b[seen].rfind(query, 0) == 0 && tag6) order.push_back("query " + b[seen]);
            if (b[seen].rfind(make, 0) == 0) order.push_back("make");
        }
    }
    EXPECT_FALSE(w->BatchRunning()) << "the batch ends after the last selected row";
    ASSERT_EQ(order.size(), 4u) << testing::PrintToString(order);
    // On a Unicode domain the link carries the ID as UTF-16LE, its count in bytes.
    const auto query_of = [&](const char* id) {
        return "query " + (long_unicode ? "CF C4 08 " + Hex(std::string(id) == "SUB2" ? std::string("S\0U\0B\0" "2\0", 8)
                                                                                          : std::string("S\0U\0B\0" "5\0", 8))
                                        : "C8 4A " + Hex(Id8(id))) +
               " /6";
    };
    EXPECT_EQ(order[0], query_of("SUB2"));
    EXPECT_EQ(order[1], "make") << "row 5 waited for row 2's answer";
    EXPECT_EQ(order[2], query_of("SUB5"));
    EXPECT_EQ(order[3], "make");
    if (long_unicode) {
        const V all = f.Blocks();
        EXPECT_TRUE(std::find(all.begin(), all.end(), "C8 B1 00 00 00 02 00 00 00 02 /0") != all.end());
        EXPECT_NE(f.sim->options().FindLongId("SUB2"), "");
        EXPECT_NE(f.sim->options().FindLongId("SUB5"), "");
        EXPECT_EQ(f.sim->options().FindLongId("SUB3"), "");
    } else {
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), 1u);
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB5")), 1u);
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB3")), 0u);
        EXPECT_EQ(f.sim->options().clips.at(Id8("SUB5")).som_frames, kTenHours + 6 * 30);
    }
    EXPECT_EQ(w->BatchRow(), 7) << "the row counter reached the grid's row count";
}

TEST(SegmentingBatch, RowsTwoAndFiveOfSixOneRequestInFlight) { BatchOverRowsTwoAndFive(false); }
TEST(SegmentingBatch, RowsTwoAndFiveOfSixOnALongIdUnicodeDomain) { BatchOverRowsTwoAndFive(true); }

TEST(SegmentingBatch, RefusalsBeforeAnyRequest) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 4>> rows;
        const char* box;
    };
    const Case cases[] = {
        {"none selected", {{{"0", "SUB1", "10:00:01;00", "10:00:02;00"}}}, "There are no valid virtual ID's selected."},
        {"untypeable", {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB\"2", "10:00:02;00", "10:00:03;00"}}},
         "The ID holds characters that cannot be used in an ID. (SUB\"2)"},
        {"after the parent's end", {{{"1", "SUB1", "10:00:30;00", "10:01:00;01"}}},
         "The EOM is invalid.  It ends after the parents EOM. (SUB1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Rows(*w, c.rows);
        f.sim->Channel(1)->ClearReceived();
        f.t.services.QueueAnswer(MsgAnswer::OK);
        f.Pill(*w, 1);
        if (c.box) EXPECT_EQ(f.Box(), c.box);
        EXPECT_FALSE(w->BatchRunning());
        f.t.Advance(1000);
        EXPECT_TRUE(f.Blocks().empty()) << testing::PrintToString(f.Blocks());
    }
    // A ZTA segment of an eight-character parent: cut to eight bytes it is the parent itself.
    f.Load(*w, 1, "EVENING8");
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "EVENING801", "10:00:02;00", "10:00:03;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*w, 1);
    EXPECT_EQ(f.Box(), "ID name cannot be the same as the parent.  Please enter a different name. (EVENING801)");
    EXPECT_FALSE(w->BatchRunning());
    f.t.Advance(1000);
    EXPECT_TRUE(f.Blocks().empty());
}

TEST(SegmentingBatch, OneBatchAtATimeAndNeverPastTheLastRow) {
    SegFixture f;
    frmPgmSeg* a = f.Open();
    frmPgmSeg* b = f.Open();
    ASSERT_NE(b, nullptr);
    f.sim->Channel(1)->GoSilent();   // the first request is never answered
    f.Rows(*a, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:03;00"}},
                {{"1", "SUB3", "10:00:03;00", "10:00:04;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.Pill(*a, 1);
    ASSERT_TRUE(a->BatchRunning());
    f.t.Advance(600);
    EXPECT_EQ(a->BatchRow(), 1);
    // A second view's batch is refused while the first runs.
    f.Rows(*b, {{{"1", "OTHER1", "10:00:01;00", "10:00:02;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*b, 1);
    EXPECT_EQ(f.Box(), "Another segmenting view is creating its subclips.  Please try again when it is done.");
    EXPECT_FALSE(b->BatchRunning());
    // The list shrinks under the waiting batch: it ends at the last row there is.
    a->list.Grid.SetRows(2);
    f.sim->Channel(1)->GoSilent(false);
    for (int ms = 0; ms < 15000 && a->BatchRunning(); ms += 100) f.t.Advance(100);
    EXPECT_FALSE(a->BatchRunning());
    EXPECT_EQ(a->BatchRow(), 2);
    EXPECT_EQ(f.seg->BatchView(), 0);
}

TEST(SegmentingSplit, OneMinuteAndTenMinuteClips) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Menu(*w, 4);   // Split
    EXPECT_EQ(w->list.lblMenu(3).Caption(), "00:00:15;00");
    f.Menu(*w, 3);   // 15 s on the one-minute clip
    ASSERT_EQ(w->list.Grid.Rows(), 5);
    EXPECT_EQ(w->Row(1), V({"1", "NEWS02", "Evening news", "10:00:00;00", "10:00:15;00", "00:00:15;00", w->Row(1)[6], "AP",
                            "", "0"}));
    EXPECT_EQ(w->Row(4)[1], "NEWS05");
    EXPECT_EQ(w->Row(4)[4], "10:01:00;00") << "the last ends at the clip's end";
    EXPECT_TRUE(w->ListModified());

    f.Load(*w, 1, "LONG10");
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);   // 5 s on the ten-minute clip
    EXPECT_EQ(w->list.Grid.Rows(), 101);
    EXPECT_EQ(f.Box(), "The split command is limited to 100 subclips.  100 subclips have been made.");
    std::string id = "LONG10";
    for (int i = 0; i < 100; ++i) id = IncrementID(id, 8);
    EXPECT_EQ(w->Row(100)[1], id) << "each piece's ID counted on from the one before";
    EXPECT_EQ(w->Row(100)[4], "10:08:20;00");
}

TEST(SegmentingFiles, SaveOpenImportAndWhatAFailedReadLeaves) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "NEWS10", "10:00:01;00", "10:00:02;00"}}, {{"0", "NEWS9", "10:00:02;00", "10:00:03;00"}}});
    w->SetListModified(true);
    const std::string path = (f.folder / "list.vsc").string();
    f.Menu(*w, 5);   // File
    EXPECT_EQ(w->list.lblMenu(6).ToolTipText(), "Open text file or ZTA Clip Tracker file.");
    f.t.services.QueueSaveFile(path);
    f.Menu(*w, 4);   // Save
    EXPECT_FALSE(w->ListModified());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const VscContents c = ReadVirtualSubclipFile(bytes, VscReader::Segmenting, SystemTimeZoneBiasMinutes(), VideoStandard::Ntsc);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.header.parent_id, "NEWS01");
    EXPECT_EQ(c.header.parent_description, "Evening news");

    // Open keeps the file's IDs, sorted by ID as numbers and texts.
    f.Rows(*w, {{{"1", "X", "10:00:05;00", "10:00:06;00"}}});
    f.t.services.QueueOpenFile(path);
    f.Menu(*w, 2);
    ASSERT_EQ(w->list.Grid.Rows(), 3);
    EXPECT_EQ(w->Row(1)[1], "NEWS10");
    EXPECT_EQ(w->Row(2)[1], "NEWS9");
    // Import numbers the rows on from the loaded clip, in file order.
    f.t.services.QueueOpenFile(path);
    f.Menu(*w, 3);
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_EQ(w->Row(1)[3], "10:00:01;00");
    EXPECT_EQ(w->Row(2)[1], "NEWS03");

    // A file that cannot be opened leaves the list and its modified flag as they were.
    w->SetListModified(true);
    f.t.services.QueueOpenFile((f.folder / "missing.vsc").string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_NE(f.Box().find("missing.vsc"), std::string::npos) << f.Box();
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_TRUE(w->ListModified());
    // A ZTA export refused at line 11 likewise, with its message.
    const std::string zta = (f.folder / "single.txt").string();
    {
        std::ofstream out(zta, std::ios::binary);
        out << "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSINGLE SEG  P\r\n--\r\n";
    }
    f.t.services.QueueOpenFile(zta);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 6);
    EXPECT_EQ(f.t.services.LastBox()->title, "ZTA File Error!");
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_TRUE(w->ListModified());
    // Open with no clip loaded: the warning, no dialog.
    f.Menu(*w, 5);   // Clear
    const size_t dialogs = f.t.services.FileDialogs().size();
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_EQ(f.Box(), "A valid ID must be loaded before opening a virtual subclip file.");
    EXPECT_EQ(f.t.services.FileDialogs().size(), dialogs);
}

TEST(SegmentingView, ACancelledSaveOnClosingKeepsTheView) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    w->SetListModified(true);
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueSaveFile(std::nullopt);
    f.Pill(*w, 2);   // Done
    EXPECT_EQ(f.t.services.LastBox()->text, "Would you like to save these virtual subclips before exiting?  (SV-1)");
    f.t.Advance(20);
    EXPECT_TRUE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
    EXPECT_TRUE(w->ListModified());
    // No: the list is let go and the view closes.
    f.t.services.QueueAnswer(MsgAnswer::No);
    f.Pill(*w, 2);
    f.t.Advance(20);
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
}

}  // namespace
}  // namespace qvx
