// A digitize list run end to end on the manual clock: the station's digitizing view records three
// rows from deck 3 (the tape-deck simulator behind an in-process device server, on a
// pseudo-terminal) onto channel 1 of the video-server simulator on loopback. The blocks each
// equipment received, in order, with their tags; the record 4833 ms after the PLAY left; the
// clips the server made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "devices/device_link_subsystem.h"
#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/byte_text.h"
#include "tests/support/timecode_values.h"
#include "tools/tape_deck_sim.h"
#include "tools/video_server_sim.h"

namespace {

using qvx_test::Hex;
using V = std::vector<std::string>;
using platform::MsgAnswer;

class DigitizeRig : public station_test::TestStation {
public:
    // sv2: channel 2 on the simulator too (the protect partner's keys), or "" for no server.
    explicit DigitizeRig(const std::string& sv1 = "SV_Domain=1\r\n", const std::string& more = "",
                         const std::string& sv2 = "", int max_id_length = 8) {
        EXPECT_TRUE(deck.Ok());
        deck.InsertTape();
        deck.SetLongestCueMs(3000);
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()}});
        Quiesce();
        sim = std::make_unique<qvx::VideoServerSim>(loop);
        sim->options().pal = true;
        sim->options().max_id_length = max_id_length;
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        if (!sv2.empty()) sim->AddChannel({2, "127.0.0.1", 0, 2, 1});
        std::string ini = "[General_Settings]\r\nVideo_Standard=PAL\r\n" + more +
                          "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=1\r\n"
                          "VTR_Port=" + std::to_string(ds.Port()) + "\r\n";
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
            if (n == 1)
                ini += sv1 + "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(1)) +
                       "\r\nSV_Channel=1\r\n";
            if (n == 2 && !sv2.empty())
                ini += sv2 + "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(2)) +
                       "\r\nSV_Channel=2\r\n";
        }
        extra_ini = ini;
        Create();
        dl = &st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        dig = &st->AddSubsystem(std::make_unique<qvx::Digitizing>());
        st->Start();
        Step(3000, 10);
        for (int waited = 0; st->splash() != nullptr && waited < 60000; waited += 100) Step(100, 10);
        Step(2000, 10);
        LoginAsAdmin();
        Step(500, 10);
    }
    ~DigitizeRig() {
        st.reset();
        ds.reset();
    }

    // `ms` of the manual clock in steps of `step`, the serial line let settle after each.
    void Step(int ms, int step = 1) {
        for (int i = 0; i < ms; i += step) {
            Advance(step);
            Quiesce();
        }
    }
    void Quiesce() {
        if (!ds.Quiesce(loop, {{1, &deck.line()}})) ADD_FAILURE() << "the deck's serial line did not settle";
    }

    // A view on deck 3 holding the rows (id, som, eom), all selected.
    qvx::frmVTRDIG* ViewWith(const std::vector<std::array<const char*, 3>>& rows) {
        qvx::Timecode none;
        auto* role = st->roles().Find<qvx::DigitizingViewWindow>();
        EXPECT_TRUE(role->OpenDigitizingView(3, none, none));
        Step(20);
        qvx::frmVTRDIG* w = dig->View(1);
        EXPECT_NE(w, nullptr);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            if (r > 1) w->list.Grid.AddItem("");
            const std::string dur = qvx::CalcTimecode(qvx::VideoStandard::Pal, rows[i][2], rows[i][1], qvx::TimecodeOp::Subtract);
            const V cells = {"1", rows[i][0], std::string("Tape ") + rows[i][0], rows[i][1], rows[i][2], dur,
                             "12/31/2027", "", "", "0", "T1", "", ""};
            for (int c = 0; c < 13; ++c) w->list.Grid.SetTextMatrix(r, c, cells[static_cast<size_t>(c)]);
        }
        w->list.SyncChecks();   // the tick boxes over the rows, as a list filled by the view shows them
        return w;
    }

    // A view of three tape rows, TAPE1..TAPE3 a minute apart, recorded without a stripe (the out
    // point is the row's duration).
    qvx::frmVTRDIG* ThreeTapesUnstriped() {
        qvx::frmVTRDIG* w = ViewWith({{{"TAPE1", "00:01:00;00", "00:01:02;00"}},
                                      {{"TAPE2", "00:02:00;00", "00:02:03;00"}},
                                      {{"TAPE3", "00:03:00;00", "00:03:02;00"}}});
        if (!w) return nullptr;
        w->chkTC(0).SetValue(0);
        w->chkTC(1).SetValue(0);
        return w;
    }

    // The view's selected rows digitized: Digitize pressed (its question answered Yes) and the run
    // followed to its end. False where the run did not start or did not end.
    bool DigitizeAll(qvx::frmVTRDIG* w) {
        services.QueueAnswer(MsgAnswer::Yes);
        w->Pill_Click(1);
        Step(300, 5);
        if (!w->run().Running()) {
            ADD_FAILURE() << "the run did not start: " << testing::PrintToString(BoxTexts());
            return false;
        }
        for (int waited = 0; waited < 120000 && w->run().Running(); waited += 100) Step(100, 5);
        if (w->run().Running()) ADD_FAILURE() << "the run did not end; status: " << w->lblSTATUS.Caption();
        return !w->run().Running();
    }

    // The view's list digitized from its first row (the pill clicked), the operator answering Yes
    // to "Digitizing is ready", Yes to the first "Do you want to replace ID?" once `while_read` has
    // run (the time the question is read), and OK to every other box (from then on); followed until
    // the run is over and `settle_ms` more. False where the question never came or the run did not
    // end.
    bool DigitizeAnsweringReplace(qvx::frmVTRDIG* w, std::function<void()> while_read, int settle_ms) {
        replace_asked_ = false;
        box_texts_.clear();
        services.SetOnBox([this, while_read = std::move(while_read)](const platform::MessageBoxRequest& b) -> MsgAnswer {
            box_texts_.push_back(b.text);
            if (b.text.find("Digitizing is ready") != std::string::npos) return MsgAnswer::Yes;
            if (b.text.find("Do you want to replace ID?") != std::string::npos && !replace_asked_) {
                replace_asked_ = true;
                while_read();
                return MsgAnswer::Yes;
            }
            return MsgAnswer::OK;
        });
        w->lblVTRPill(1).Click();
        for (int waited = 0; waited < 60000 && !replace_asked_; waited += 100) Step(100, 5);
        if (!replace_asked_) {
            ADD_FAILURE() << "no replace question: " << testing::PrintToString(box_texts_);
            return false;
        }
        for (int waited = 0; waited < 180000 && w->run().Running(); waited += 100) Step(100, 5);
        Step(settle_ms, 5);
        if (w->run().Running()) ADD_FAILURE() << "the run did not end; status: " << w->lblSTATUS.Caption();
        return !w->run().Running();
    }

    // The channel's received blocks with their tags ("A8 18 ... /8"), polls and periodic requests
    // left out, since the last call.
    V ChannelBlocks(int channel = 1) {
        V out;
        const auto& rx = sim->Channel(channel)->ReceivedDatagrams();
        for (size_t i = channel == 1 ? seen_ : 0; i < rx.size(); ++i) {
            const std::string& d = rx[i].datagram;
            if (d.size() < 6) continue;
            const std::string b = d.substr(5);
            const std::string h = Hex(b);
            static const char* const skip[] = {"61 20 0B", "61 0C 03", "C0 03", "C1 C7", "C0 50", "C0 C0", "C5 CF",
                                               "C4 A4", "C1 A4", "40 41", "28 31", "C8 C1", "CF CF", "CF 44", "CF CC",
                                               "C4 B1", "C1 4C", "C0 4D", "C4 B3", "C4 B4", "C1 51", "C1 50", "60 2E",
                                               "C0 C2", "C8 B1"};
            bool drop = false;
            for (const char* p : skip)
                if (h.rfind(p, 0) == 0) drop = true;
            if (!drop) out.push_back(h + " /" + std::to_string(static_cast<uint8_t>(d[1])));
        }
        if (channel == 1) seen_ = rx.size();
        return out;
    }
    int64_t FirstAt(const std::string& hex_prefix, int64_t after = 0) {
        for (const auto& r : sim->Channel(1)->ReceivedDatagrams())
            if (r.datagram.size() > 5 && Hex(r.datagram.substr(5)).rfind(hex_prefix, 0) == 0 && r.at_ms > after)
                return r.at_ms;
        return -1;
    }
    V DeckBlocks() {
        V rows;
        for (const std::string& b : deck.ReceivedBlocks()) {
            if (b == std::string(qvx::kStatusSensePoll) || b == std::string(qvx::kTimeSenseRequest) ||
                b == std::string(qvx::kStatusSenseRequest))
                continue;
            rows.push_back(Hex(b));
        }
        deck.ClearRecords();
        return rows;
    }

    qvx::TapeDeckSim deck{loop};
    qvx_test::BrindleServer ds{"digitize_e2e"};
    std::unique_ptr<qvx::VideoServerSim> sim;
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::Digitizing* dig = nullptr;
    size_t seen_ = 0;
    bool replace_asked_ = false;
    V box_texts_;
};

TEST(DigitizeEndToEnd, ThreeRowsFromTheDeckOntoTheServer) {
    DigitizeRig t("SV_Domain=1\r\n", "EventBase_Trace=1\r\n");
    qvx::frmVTRDIG* w = t.ThreeTapesUnstriped();
    ASSERT_NE(w, nullptr);
    (void)t.ChannelBlocks();
    (void)t.DeckBlocks();
    ASSERT_TRUE(t.DigitizeAll(w));
    EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(w->list.Grid.TextMatrix(r, 9), "25") << r << " " << w->list.Grid.TextMatrix(r, 2);
    const V ch = t.ChannelBlocks();
    const V want_subsequence = {
        "C8 4A 54 41 50 45 31 00 00 00 /3", "C8 4A 54 41 50 45 32 00 00 00 /3", "C8 4A 54 41 50 45 33 00 00 00 /3",
        "A8 18 54 41 50 45 31 00 00 00 /8", "A0 02 /0", "44 15 00 02 00 00 /0", "20 02 /0",
        "A8 18 54 41 50 45 32 00 00 00 /8", "A0 02 /0", "44 15 00 03 00 00 /0", "20 02 /0",
        "A8 18 54 41 50 45 33 00 00 00 /8", "A0 02 /0", "44 15 00 02 00 00 /0", "20 02 /0",
    };
    size_t at = 0;
    for (const std::string& b : ch)
        if (at < want_subsequence.size() && b == want_subsequence[at]) ++at;
    EXPECT_EQ(at, want_subsequence.size()) << "stopped before " << (at < want_subsequence.size() ? want_subsequence[at] : "")
                                           << " in:\n" << testing::PrintToString(ch);
    // Each row's deck blocks: cue twice to the SOM less the pre-roll, play, stop, standby off.
    const V deck = t.DeckBlocks();
    const V deck_want = {"24 31 00 55 00 00 AA", "24 31 00 55 00 00 AA", "20 01 21", "20 00 20", "20 04 24",
                         "24 31 00 55 01 00 AB", "24 31 00 55 01 00 AB", "20 01 21", "20 00 20", "20 04 24",
                         "24 31 00 55 02 00 AC", "24 31 00 55 02 00 AC", "20 01 21", "20 00 20", "20 04 24"};
    EXPECT_EQ(deck, deck_want);
    // The clips the server made, each as long as its row.
    auto& clips = t.sim->options().Catalogue(1).clips;
    for (const char* id : {"TAPE1", "TAPE2", "TAPE3"}) {
        std::string id8(id);
        id8.resize(8, '\0');
        ASSERT_TRUE(clips.count(id8)) << id;
    }
    EXPECT_EQ(clips[std::string("TAPE2\0\0\0", 8)].duration_frames, 75);
    // The last row's record left 4833 ms after its PLAY left the station.
    const int64_t roll = t.dl->link().DigitizeRollStart(1);
    EXPECT_EQ(t.FirstAt("20 02", roll), roll + qvx::kRecordDelayMs);
    EXPECT_EQ(t.dig->LastLatenessMs(), 0);
    // A digitize start traces nothing (only an automation record or play does): the trace switch
    // on, the channel still gets no trace file.
    for (const auto& e : std::filesystem::directory_iterator(t.home.path()))
        EXPECT_NE(e.path().filename().string().rfind("Trace_SV_", 0), 0u) << e.path();
}

// "ID #:" and "Description:" name the row the run digitizes, and once the run is over the last
// row it took (which a list saved then keeps in its header), not the row typed into before.
TEST(DigitizeEndToEnd, TheIdLabelsNameTheRowBeingDigitized) {
    DigitizeRig t("SV_Domain=1\r\n", "");
    qvx::frmVTRDIG* w = t.ThreeTapesUnstriped();
    ASSERT_NE(w, nullptr);
    w->lblID.SetCaption("TAPE1");   // as the operator's typing into the first row left it
    w->lblDes.SetCaption("Tape TAPE1");
    t.services.SetOnBox([](const platform::MessageBoxRequest& b) {
        return b.text.find("Digitizing is ready") != std::string::npos ? MsgAnswer::Yes : MsgAnswer::OK;
    });
    w->lblVTRPill(1).Click();
    std::vector<std::string> seen;   // the labels whenever the status line names another row
    std::string last_status;
    for (int waited = 0; waited < 120000 && (waited < 1000 || w->run().Running()); waited += 100) {
        t.Step(100, 5);
        const std::string status = w->lblSTATUS.Caption();
        if (status.rfind("Preparing ID: ", 0) == 0 && status != last_status)
            seen.push_back(status.substr(14) + " " + w->lblID.Caption() + " / " + w->lblDes.Caption());
        last_status = status;
    }
    ASSERT_FALSE(w->run().Running());
    EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
    EXPECT_EQ(seen, (V{"TAPE1 TAPE1 / Tape TAPE1", "TAPE2 TAPE2 / Tape TAPE2", "TAPE3 TAPE3 / Tape TAPE3"}));
    EXPECT_EQ(w->lblID.Caption(), "TAPE3");
    EXPECT_EQ(w->lblDes.Caption(), "Tape TAPE3");
}

// The list changed while the run records the second of three rows: the run stays on the row it
// records when the pop-up deletes or inserts rows above it; its own row is not deleted and the
// list is not cleared under it (the operator is told); every row is recorded into its own clip.
TEST(DigitizeEndToEnd, TheRunKeepsItsRowWhenTheListChangesUnderIt) {
    using Act = std::function<void(DigitizeRig&, qvx::frmVTRDIG&)>;
    const auto popup = [](int row, platform::Menu& (*item)(qvx::MDIMain&)) -> Act {
        return [row, item](DigitizeRig& t, qvx::frmVTRDIG& w) {
            w.list.Grid.UserSelectCell(row, 1);
            w.list.Grid.UserMouseDown(platform::kRightButton, 0, 100, 500);
            item(t.w()).Click();
        };
    };
    const auto del = [](qvx::MDIMain& m) -> platform::Menu& { return m.menuVTRPopDelete; };
    const auto blank = [](qvx::MDIMain& m) -> platform::Menu& { return m.menuVTRPopBlank; };
    struct Case {
        const char* what;
        Act act;
        const char* told;   // the warning instead of the change, or ""
        V ids;              // the rows left, each recorded
    };
    const Case cases[] = {
        {"the row above deleted", popup(1, del), "", {"TAPE2", "TAPE3"}},
        {"the row being digitized deleted", popup(2, del),
         "The row being digitized cannot be deleted.  Please wait until it is done or press Stop All.",
         {"TAPE1", "TAPE2", "TAPE3"}},
        {"a blank row added above", popup(1, blank), "", {"TAPE1", "TAPE2", "TAPE3"}},
        // The tick box of the row being recorded cleared: the row is recorded to its end (the
        // deck stopped, the row done) before the run goes on.
        {"the row being digitized unticked",
         [](DigitizeRig&, qvx::frmVTRDIG& w) {
             ASSERT_EQ(w.list.chkGRID(2).Value(), 1);
             w.list.chkGRID(2).Click();
             ASSERT_EQ(w.list.Grid.TextMatrix(2, 0), "0");
         },
         "", {"TAPE1", "TAPE2", "TAPE3"}},
        {"the File page's Clear",
         [](DigitizeRig& t, qvx::frmVTRDIG& w) {
             for (int button : {1, 5, 4}) {   // Main, File, Clear
                 w.list.btMenu(button).Click();
                 t.Step(150, 5);
             }
         },
         "The list cannot be cleared or replaced while it is being digitized.  Please press Stop All first.",
         {"TAPE1", "TAPE2", "TAPE3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigitizeRig t;
        qvx::frmVTRDIG* w = t.ThreeTapesUnstriped();
        ASSERT_NE(w, nullptr);
        t.services.QueueAnswer(MsgAnswer::Yes);
        w->lblVTRPill(1).Click();
        platform::Grid& g = w->list.Grid;
        const auto state = [&](int r) { return std::atoi(g.TextMatrix(r, 9).c_str()); };
        for (int waited = 0; waited < 60000 && !(w->run().Row() == 2 && state(2) >= 10); waited += 100) t.Step(100, 5);
        ASSERT_EQ(w->run().Row(), 2);
        ASSERT_GE(state(2), 10) << "the second row is being digitized";
        const bool told = *c.told != 0;
        if (told) t.services.QueueAnswer(MsgAnswer::OK);
        c.act(t, *w);
        if (told) {
            ASSERT_NE(t.services.LastBox(), nullptr);
            EXPECT_EQ(t.services.LastBox()->text, c.told);
        }
        for (int waited = 0; waited < 120000 && w->run().Running(); waited += 100) t.Step(100, 5);
        ASSERT_FALSE(w->run().Running());
        EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
        V ids;
        for (int r = 1; r < g.Rows(); ++r) {
            if (qvx::DigTrim(g.TextMatrix(r, 1)).empty()) continue;
            ids.push_back(g.TextMatrix(r, 1));
            EXPECT_EQ(g.TextMatrix(r, 9), "25") << g.TextMatrix(r, 1) << ": " << g.TextMatrix(r, 2);
        }
        EXPECT_EQ(ids, c.ids);
        auto& clips = t.sim->options().Catalogue(1).clips;
        EXPECT_EQ(clips[std::string("TAPE2\0\0\0", 8)].duration_frames, 75);
        EXPECT_EQ(clips.count(std::string("TAPE3\0\0\0", 8)), 1u);
    }
}

// A list whose starts are out of order (a row's start moved earlier by the pop-up's Mark In or the
// segment dialog, which do not sort): a row added from the marks while the run records the second
// row sorts the rows the run has not reached among themselves, never a row across the one being
// recorded. Every ready row is recorded, and the added row (no ID asked for it) is not.
TEST(DigitizeEndToEnd, ARowAddedWhileTheRunGoesLeavesNoReadyRowBehindIt) {
    DigitizeRig t;
    qvx::frmVTRDIG* w = t.ViewWith({{{"TAPE1", "00:01:00;00", "00:01:02;00"}},
                                    {{"TAPE2", "00:02:00;00", "00:02:03;00"}},
                                    {{"TAPE4", "00:04:00;00", "00:04:02;00"}},
                                    {{"TAPE3", "00:00:30;00", "00:00:32;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    t.dig->DigitizeNextID[1] = "NEW1";
    t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblVTRPill(1).Click();
    platform::Grid& g = w->list.Grid;
    const auto state = [&](int r) { return std::atoi(g.TextMatrix(r, 9).c_str()); };
    for (int waited = 0; waited < 60000 && !(w->run().Row() == 2 && state(2) >= 10); waited += 100) t.Step(100, 5);
    ASSERT_EQ(w->run().Row(), 2);
    ASSERT_GE(state(2), 10) << "the second row is being digitized";
    // Marks around the first row's place on the tape, then Space: the new row sorts in by its start.
    w->lblMarkIn.Show(qvx_test::TcValue("00:00:10;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("00:00:12;00"));
    w->list.txtHIDE.SetFocus();
    w->list.txtHIDE.UserKey(' ', 0, ' ');
    ASSERT_EQ(g.Rows(), 6) << "the row was added";
    for (int waited = 0; waited < 180000 && w->run().Running(); waited += 100) t.Step(100, 5);
    ASSERT_FALSE(w->run().Running());
    EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
    std::map<std::string, std::string> states;
    for (int r = 1; r < g.Rows(); ++r) states[g.TextMatrix(r, 1)] = g.TextMatrix(r, 9);
    for (const char* id : {"TAPE1", "TAPE2", "TAPE3", "TAPE4"}) EXPECT_EQ(states[id], "25") << id;
    EXPECT_EQ(states["NEW2"], "0");
    auto& clips = t.sim->options().Catalogue(1).clips;
    for (const char* id : {"TAPE1", "TAPE2", "TAPE3", "TAPE4"}) {
        std::string id8(id);
        id8.resize(8, '\0');
        EXPECT_EQ(clips.count(id8), 1u) << id;
    }
    EXPECT_EQ(clips.count(std::string("NEW2\0\0\0\0", 8)), 0u);
}

// The operator picks another deck on the VTR page of the soft menu while a row is being digitized
// from deck 3: the choice is refused with a word, and the row goes on with deck 3, which is stopped
// and put out of standby at its end; the row is recorded whole. After the run the choice is free.
TEST(DigitizeEndToEnd, TheDeckIsHeldWhileTheRunGoes) {
    for (int from_state : {qvx::dig_state::kWaitCue, qvx::dig_state::kRecording}) {
        SCOPED_TRACE(from_state);
        DigitizeRig t;
        qvx::frmVTRDIG* w = t.ViewWith({{{"TAPE1", "00:01:00;00", "00:01:03;00"}}});
        ASSERT_NE(w, nullptr);
        w->chkTC(0).SetValue(0);
        w->chkTC(1).SetValue(0);
        (void)t.DeckBlocks();
        t.services.QueueAnswer(MsgAnswer::Yes);
        w->lblVTRPill(1).Click();
        platform::Grid& g = w->list.Grid;
        const auto state = [&] { return std::atoi(g.TextMatrix(1, 9).c_str()); };
        for (int waited = 0; waited < 60000 && state() < from_state; waited += 5) t.Step(5, 5);
        ASSERT_EQ(state(), from_state);
        const auto pick_deck_4 = [&] {
            for (int button : {1, 2, 5}) {   // Main, VTR page, its fourth deck
                w->list.btMenu(button).Click();
                t.Step(150, 5);
            }
        };
        t.services.QueueAnswer(MsgAnswer::OK);
        pick_deck_4();
        ASSERT_NE(t.services.LastBox(), nullptr);
        EXPECT_EQ(t.services.LastBox()->text,
                  "The VTR cannot be changed while the list is being digitized.  Please press Stop All first.");
        EXPECT_EQ(w->Deck(), 3);
        EXPECT_EQ(w->lblVTR.Caption(), "Deck 3");
        for (int waited = 0; waited < 120000 && w->run().Running(); waited += 100) t.Step(100, 5);
        ASSERT_FALSE(w->run().Running()) << g.TextMatrix(1, 9) << " " << w->lblSTATUS.Caption();
        EXPECT_EQ(g.TextMatrix(1, 9), "25") << g.TextMatrix(1, 2);
        EXPECT_EQ(w->lblSTATUS.Caption(), "Digitizing Complete");
        const V deck = t.DeckBlocks();
        const V tail = {"20 01 21", "20 00 20", "20 04 24"};
        ASSERT_GE(deck.size(), tail.size()) << testing::PrintToString(deck);
        EXPECT_EQ(V(deck.end() - 3, deck.end()), tail) << testing::PrintToString(deck);
        EXPECT_EQ(t.sim->options().Catalogue(1).clips[std::string("TAPE1\0\0\0", 8)].duration_frames, 75);
        pick_deck_4();
        EXPECT_EQ(w->Deck(), 4);
    }
}

// A screen layout saved with the view on deck 4 is loaded while the view digitizes from deck 3:
// the view stays on deck 3 for the run, which records its row whole and stops deck 3.
TEST(DigitizeEndToEnd, ALayoutLoadedDuringTheRunLeavesTheRunsDeck) {
    DigitizeRig t;
    qvx::frmVTRDIG* w = t.ViewWith({{{"TAPE1", "00:01:00;00", "00:01:03;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    const auto pick_deck = [&](int button) {
        for (int b : {1, 2, button}) {   // Main, VTR page, a deck of its first window
            w->list.btMenu(b).Click();
            t.Step(150, 5);
        }
    };
    pick_deck(5);
    ASSERT_EQ(w->Deck(), 4);
    t.services.QueueAnswer(MsgAnswer::OK);
    t.w().menuUserSave.Click();
    ASSERT_NE(t.services.LastBox(), nullptr);
    EXPECT_EQ(t.services.LastBox()->text, "Your screen layout has been saved.");
    pick_deck(4);
    ASSERT_EQ(w->Deck(), 3);
    (void)t.DeckBlocks();
    t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblVTRPill(1).Click();
    platform::Grid& g = w->list.Grid;
    const auto state = [&] { return std::atoi(g.TextMatrix(1, 9).c_str()); };
    for (int waited = 0; waited < 60000 && state() < qvx::dig_state::kRecording; waited += 5) t.Step(5, 5);
    ASSERT_EQ(state(), qvx::dig_state::kRecording);
    t.w().menuUserLoad.Click();
    t.Step(60, 5);
    ASSERT_EQ(t.dig->View(1), w);
    EXPECT_EQ(w->Deck(), 3);
    for (int waited = 0; waited < 120000 && w->run().Running(); waited += 100) t.Step(100, 5);
    ASSERT_FALSE(w->run().Running()) << g.TextMatrix(1, 9) << " " << w->lblSTATUS.Caption();
    EXPECT_EQ(g.TextMatrix(1, 9), "25") << g.TextMatrix(1, 2);
    const V deck = t.DeckBlocks();
    const V tail = {"20 01 21", "20 00 20", "20 04 24"};
    ASSERT_GE(deck.size(), tail.size()) << testing::PrintToString(deck);
    EXPECT_EQ(V(deck.end() - 3, deck.end()), tail) << testing::PrintToString(deck);
}

TEST(DigitizeEndToEnd, StripedRowAndAnUnansweredRecordCue) {
    DigitizeRig t;
    qvx::frmVTRDIG* w = t.ViewWith({{{"NDF1", "00:01:00;00", "00:01:02;00"}}, {{"LOST", "00:02:00;00", "00:02:02;00"}},
                                    {{"NDF3", "00:03:00;00", "00:03:02;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(1);   // stripe the tape's time, non-drop-frame
    t.services.QueueAnswer(MsgAnswer::Yes);
    w->Pill_Click(1);
    t.Step(300, 5);
    ASSERT_TRUE(w->run().Running());
    // The server never answers the second row's record cue.
    for (int waited = 0; waited < 120000 && w->run().Running(); waited += 100) {
        t.sim->Channel(1)->SetRecordCueStatus(w->run().Row() == 2 ? 0 : 1);
        t.Step(100, 5);
    }
    ASSERT_FALSE(w->run().Running()) << "status: " << w->lblSTATUS.Caption();
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), "25") << w->list.Grid.TextMatrix(1, 2);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 9), "99");
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 2), qvx::dig_text::kRecordCueTimeOut);
    EXPECT_EQ(w->list.Grid.TextMatrix(3, 9), "25") << w->list.Grid.TextMatrix(3, 2);
    const V ch = t.ChannelBlocks();
    const auto has = [&](const std::string& b) { return std::find(ch.begin(), ch.end(), b) != ch.end(); };
    EXPECT_TRUE(has("44 15 00 02 01 00 /0")) << "the out point is the row's EOM in tape time";
    EXPECT_TRUE(has("CC B6 00 00 01 00 4E 44 46 31 00 00 00 00 /0")) << testing::PrintToString(ch);
    EXPECT_TRUE(has("CC B6 00 00 03 00 4E 44 46 33 00 00 00 00 /0"));
    EXPECT_FALSE(has("CC B6 00 00 02 00 4C 4F 53 54 00 00 00 00 /0"));
    auto& clips = t.sim->options().Catalogue(1).clips;
    EXPECT_EQ(clips[std::string("NDF1\0\0\0\0", 8)].duration_frames, 50);
    EXPECT_FALSE(clips.count(std::string("LOST\0\0\0\0", 8))) << "nothing was recorded into the failed row";
}

TEST(DigitizeEndToEnd, LongIdUnicodeDomainWithAProtectPartner) {
    DigitizeRig t("SV_Domain=1\r\nSV_Protect_Server=2\r\nSV_Protect_Record=4\r\n",
                  "[VozavIvav_Domain_1]\r\nUnicode=1\r\n", "SV_Domain=1\r\n", 32);
    qvx::frmVTRDIG* w = t.ViewWith({{{"A LONG TAPE ID", "00:01:00;00", "00:01:02;00"}},
                                    {{"SECOND LONG ID", "00:02:00;00", "00:02:02;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    ASSERT_TRUE(t.DigitizeAll(w));
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(w->list.Grid.TextMatrix(r, 9), "25") << r << " " << w->list.Grid.TextMatrix(r, 2);
    const V main = t.ChannelBlocks(1);
    const V partner = t.ChannelBlocks(2);
    const auto in = [](const V& v, const std::string& b) { return std::find(v.begin(), v.end(), b) != v.end(); };
    // The preparation: the extended mode, then the long ID under tag 8; the partner's with "P".
    EXPECT_TRUE(in(main, "CF C4 0E 41 20 4C 4F 4E 47 20 54 41 50 45 20 49 44 /8")) << testing::PrintToString(main);
    EXPECT_TRUE(in(partner, "CF C4 0F 41 20 4C 4F 4E 47 20 54 41 50 45 20 49 44 50 /8")) << testing::PrintToString(partner);
    // The record goes to both, the record cue's handshake to the recording channel alone.
    EXPECT_TRUE(in(main, "20 02 /0"));
    EXPECT_TRUE(in(partner, "20 02 /0"));
    int handshakes = 0;
    for (const auto& r : t.sim->Channel(2)->ReceivedDatagrams())
        if (Hex(r.datagram.substr(5)).rfind("C1 A4 01", 0) == 0) ++handshakes;
    EXPECT_EQ(handshakes, 0);
}


// Row 1's ID is on the server already: the operator is asked whether to replace it and answers
// only after the row's 30 s answer limit failed it and the list went on to the next rows (the
// station's loop runs on inside the box, as the message box's own loop does). The late answer
// touches nothing: no clip is deleted, the rows recorded since keep their clips, and a Yes is told
// it came too late.
TEST(DigitizeEndToEnd, AReplaceQuestionAnsweredAfterTheRowsLimitChangesNothing) {
    struct Case { const char* name; bool until_run_over; MsgAnswer answer; };
    const Case cases[] = {
        {"Yes once the run is over", true, MsgAnswer::Yes},
        {"Yes 40 s on, a later row recording", false, MsgAnswer::Yes},
        {"No 40 s on, a later row recording", false, MsgAnswer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DigitizeRig t;
        qvx::SimClip old;
        old.duration_frames = 250;
        t.sim->options().Catalogue(1).AddClip(std::string("OLD1\0\0\0\0", 8), old);
        qvx::frmVTRDIG* w = t.ViewWith({{{"OLD1", "00:01:00;00", "00:01:02;00"}},
                                        {{"NEXT", "00:02:00;00", "00:02:02;00"}},
                                        {{"THIRD", "00:03:00;00", "00:03:02;00"}}});
        ASSERT_NE(w, nullptr);
        w->chkTC(0).SetValue(0);
        w->chkTC(1).SetValue(0);
        bool asked = false;
        V texts;
        t.services.SetOnBox([&](const platform::MessageBoxRequest& b) -> MsgAnswer {
            texts.push_back(b.text);
            if (b.text.find("Digitizing is ready") != std::string::npos) return MsgAnswer::Yes;
            if (b.text.find("Do you want to replace ID?") == std::string::npos) return MsgAnswer::OK;
            if (asked) return MsgAnswer::No;
            asked = true;
            t.Step(40000, 20);
            for (int waited = 0; c.until_run_over && waited < 120000 && w->run().Running(); waited += 100) t.Step(100, 5);
            return c.answer;
        });
        w->lblVTRPill(1).Click();
        for (int waited = 0; waited < 180000 && (w->run().Running() || !asked); waited += 100) t.Step(100, 5);
        t.Step(5000, 5);
        ASSERT_TRUE(asked) << testing::PrintToString(texts);
        ASSERT_FALSE(w->run().Running());
        EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), "99");
        EXPECT_EQ(w->list.Grid.TextMatrix(1, 2), qvx::dig_text::kIdCreateTimeOut);
        for (int r = 2; r <= 3; ++r) EXPECT_EQ(w->list.Grid.TextMatrix(r, 9), "25") << r << " " << w->list.Grid.TextMatrix(r, 2);
        const V ch = t.ChannelBlocks();
        // Neither the replace's status query (C8 84 under tag 3) nor its deletion went for any ID.
        for (const std::string& b : ch) {
            EXPECT_NE(b.rfind("A8 10", 0), 0u) << "a clip was deleted: " << b;
            EXPECT_FALSE(b.rfind("C8 84", 0) == 0 && b.ends_with("/3")) << "a replace went on: " << b;
        }
        auto& clips = t.sim->options().Catalogue(1).clips;
        EXPECT_EQ(clips[std::string("OLD1\0\0\0\0", 8)].duration_frames, 250);
        EXPECT_EQ(clips[std::string("NEXT\0\0\0\0", 8)].duration_frames, 50);
        EXPECT_EQ(clips[std::string("THIRD\0\0\0", 8)].duration_frames, 50);
        const bool told = std::any_of(texts.begin(), texts.end(), [](const std::string& s) {
            return s.rfind("OLD1 was not replaced", 0) == 0;
        });
        EXPECT_EQ(told, c.answer == MsgAnswer::Yes) << testing::PrintToString(texts);
    }
}

// Row 1's ID is refused (a parent of sub clips; a protected clip the operator agreed to replace;
// on a domain of long IDs a creation the server refuses, or never finishes within the station's
// wait; a cue-up the server never completes) and the operator reads the refusal for 40 s:
// meanwhile the row failed at its limit and the list asked for row 2's ID, which the server never
// answers. The OK ends row 1's creation only: row 2's creation is still under way on the channel
// (no window may start another over it), it keeps waiting for its own answer and fails at its own
// limit, and row 3 is recorded (or, its cue-up never completing either, fails too).
struct RefusalCase {
    const char* name;
    int max_id_length;
    uint16_t subclips;
    bool protect;
    int outcome;   // the status the long-ID creation of row 1 reports at its end (-1: done, 0: never done)
    bool cue_hangs;   // the server's cue-ups never complete
    const char* refusal;
};
const RefusalCase kRefusalCases[] = {
    {"AParentOfSubClips", 8, 2, false, -1, false, "OLD1 is a Parent"},
    {"AProtectedClipReplaced", 8, 0, true, -1, false, "OLD1 is protected"},
    {"ALongIdTheServerRefuses", 32, 0, false, 2, false, "ID OLD1: "},
    {"ALongIdTheServerNeverFinishes", 32, 0, false, 0, false, "SV: 1 did not finish ID OLD1"},
    {"ACueUpTheServerNeverCompletes", 8, 0, false, -1, true, "SV: 1 did not become ready (cue-up of ID OLD1)"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Each case its own test: every one runs minutes of the station's time against the simulators.
class RefusalReadAfterTheRowsLimit : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalReadAfterTheRowsLimit, LeavesTheNextRowsWaitAlone) {
    const RefusalCase& c = GetParam();
    DigitizeRig t("SV_Domain=1\r\n", "", "", c.max_id_length);
    const bool long_ids = c.max_id_length > 8;
    auto& options = t.sim->options();
    options.operation_references = long_ids;
    options.next_operation_outcome = c.outcome;
    if (!long_ids) {
        qvx::SimClip old;
        old.duration_frames = 250;
        old.status_word = c.subclips;
        old.protect = c.protect;
        if (!c.cue_hangs) options.Catalogue(1).AddClip(std::string("OLD1\0\0\0\0", 8), old);
    }
    if (c.cue_hangs) t.sim->Channel(1)->SetSettleDelays(1000000, 0);
    t.sim->Channel(1)->IgnoreRequests(long_ids ? std::string("\xCF\xC4\x04NEXT")
                                               : qvx::server_command::kClipInformation + std::string("NEXT\0\0\0\0", 8),
                                      -1);
    qvx::frmVTRDIG* w = t.ViewWith({{{"OLD1", "00:01:00;00", "00:01:02;00"}},
                                    {{"NEXT", "00:02:00;00", "00:02:02;00"}},
                                    {{"THIRD", "00:03:00;00", "00:03:02;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    bool refused = false;
    V texts;
    t.services.SetOnBox([&](const platform::MessageBoxRequest& b) -> MsgAnswer {
        texts.push_back(b.text);
        if (b.text.find("Digitizing is ready") != std::string::npos) return MsgAnswer::Yes;
        if (b.text.find("Do you want to replace ID?") != std::string::npos) return MsgAnswer::Yes;
        if (b.text.rfind(c.refusal, 0) == 0 && !refused) {
            refused = true;
            t.Step(40000, 20);
        }
        return MsgAnswer::OK;
    });
    w->lblVTRPill(1).Click();
    for (int waited = 0; waited < 60000 && !refused; waited += 100) t.Step(100, 5);
    ASSERT_TRUE(refused) << testing::PrintToString(texts);
    // The box is closed, row 2's creation waits for its answer.
    t.Step(100, 5);
    EXPECT_TRUE(t.st->conversations().CreationUnderWay(1));
    for (int waited = 0; waited < 180000 && w->run().Running(); waited += 100) t.Step(100, 5);
    t.Step(5000, 5);
    ASSERT_FALSE(w->run().Running());
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(w->list.Grid.TextMatrix(r, 9), "99") << r;
        EXPECT_EQ(w->list.Grid.TextMatrix(r, 2), qvx::dig_text::kIdCreateTimeOut) << r;
    }
    EXPECT_EQ(w->list.Grid.TextMatrix(3, 9), c.cue_hangs ? "99" : "25") << w->list.Grid.TextMatrix(3, 2);
    if (!long_ids && !c.cue_hangs) EXPECT_EQ(options.Catalogue(1).clips[std::string("OLD1\0\0\0\0", 8)].duration_frames, 250);
}

INSTANTIATE_TEST_SUITE_P(DigitizeEndToEnd, RefusalReadAfterTheRowsLimit, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Row 1's clip exists and the operator answers the replace question with Yes shortly before the
// row's answer limit; the server then takes a while to cue the channel for it. The row has been
// given up meanwhile and row 2 asked (its server never answers): the late "cued" of row 1's
// recording is not taken as row 2's answer, nor does it write row 2's attributes or out point.
TEST(DigitizeEndToEnd, AGivenUpRowsLateCueIsNotTheNextRowsAnswer) {
    DigitizeRig t("SV_Domain=1\r\n", "", "", 8);
    auto& options = t.sim->options();
    qvx::SimClip old;
    old.duration_frames = 250;
    options.Catalogue(1).AddClip(std::string("OLD1\0\0\0\0", 8), old);
    t.sim->Channel(1)->SetSettleDelays(4000, 0);
    t.sim->Channel(1)->IgnoreRequests(qvx::server_command::kClipInformation + std::string("NEXT\0\0\0\0", 8), -1);
    qvx::frmVTRDIG* w = t.ViewWith({{{"OLD1", "00:01:00;00", "00:01:02;00"}},
                                    {{"NEXT", "00:02:00;00", "00:02:05;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    // Read for 28 of the row's 30 seconds.
    ASSERT_TRUE(t.DigitizeAnsweringReplace(w, [&] { t.Step(28000, 20); }, 5000));
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 2), qvx::dig_text::kIdCreateTimeOut);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 9), "99") << w->list.Grid.TextMatrix(2, 2);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 2), qvx::dig_text::kIdCreateTimeOut);
    // Nothing of row 2 went to the server but its own question: no attributes, no out point.
    int row2_attributes = 0;
    for (const auto& r : t.sim->Channel(1)->ReceivedDatagrams()) {
        const std::string b = r.datagram.size() > 5 ? r.datagram.substr(5) : std::string();
        if (b.rfind("\xCF\x44NEXT", 0) == 0 || b.rfind("\xCF\xCC", 0) == 0) ++row2_attributes;
    }
    EXPECT_EQ(row2_attributes, 0);
}

// The operator answers Yes to replacing row 1's clip a moment before the row's limit, and the
// server answers the status query that follows only after it: by then the row is given up. The
// late answer deletes no clip (row 1's stays, as does row 2's) and cues nothing.
TEST(DigitizeEndToEnd, AReplacementAnsweredAfterTheRowsLimitDeletesNothing) {
    DigitizeRig t("SV_Domain=1\r\n", "", "", 8);
    auto& options = t.sim->options();
    qvx::SimClip old;
    old.duration_frames = 250;
    const std::string old1("OLD1\0\0\0\0", 8), next("NEXT\0\0\0\0", 8);
    options.Catalogue(1).AddClip(old1, old);
    options.Catalogue(1).AddClip(next, old);
    t.sim->Channel(1)->IgnoreRequests(qvx::server_command::kClipInformation + next, -1);
    qvx::frmVTRDIG* w = t.ViewWith({{{"OLD1", "00:01:00;00", "00:01:02;00"}},
                                    {{"NEXT", "00:02:00;00", "00:02:05;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    // Yes a moment before the row's limit (the question came a few milliseconds after the row was
    // asked, on the run's 500 ms tick); the server answers the status query that follows 150 ms
    // later, within the link's resends, and after the limit.
    ASSERT_TRUE(t.DigitizeAnsweringReplace(
        w,
        [&] {
            t.Step(29990, 10);
            t.sim->Channel(1)->SetAnswerDelay(150);
        },
        10000));
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 2), qvx::dig_text::kIdCreateTimeOut);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 2), qvx::dig_text::kIdCreateTimeOut);
    EXPECT_EQ(options.Catalogue(1).clips.count(next), 1u) << "row 2's clip was deleted";
    EXPECT_EQ(options.Catalogue(1).clips.count(old1), 1u) << "row 1's clip was deleted after its row was given up";
}

// On a domain of long IDs the replaced clip is made again by an operation the server reports
// "not done yet" for a while: the operator's Yes came a few seconds before row 1's limit and the
// operation ends after it, when the list has gone on to row 2 (whose server never answers). The
// given-up row's operation does not run on into a recording of row 2's values.
TEST(DigitizeEndToEnd, AGivenUpRowsLongIdOperationDoesNotRunIntoTheNextRow) {
    DigitizeRig t("SV_Domain=1\r\n", "", "", 32);
    auto& options = t.sim->options();
    options.operation_references = true;
    options.operation_ms = 7000;
    qvx::SimClip old;
    old.duration_frames = 250;
    // The channel has taken the Unicode mode block, so its server reads the lookup's four bytes
    // as two UTF-16 characters: the clip is named as the server reads the name.
    old.long_id = "\xE4\xB1\x8F\xE3\x85\x84";
    options.Catalogue(1).max_id_length = 32;
    options.Catalogue(1).AddClip(std::string("S0000001", 8), old);
    t.sim->Channel(1)->IgnoreRequests(std::string("\xCF\xC4\x04NEXT"), -1);
    qvx::frmVTRDIG* w = t.ViewWith({{{"OLD1", "00:01:00;00", "00:01:02;00"}},
                                    {{"NEXT", "00:02:00;00", "00:02:05;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    ASSERT_TRUE(t.DigitizeAnsweringReplace(w, [&] { t.Step(26000, 20); }, 10000));
    // No out point of row 2's five seconds went to the server.
    for (const auto& r : t.sim->Channel(1)->ReceivedDatagrams())
        EXPECT_NE(Hex(r.datagram.substr(5)).rfind("44 15 00 05 00 00", 0), 0u);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 9), "99") << w->list.Grid.TextMatrix(2, 2);
    EXPECT_EQ(w->list.Grid.TextMatrix(2, 2), qvx::dig_text::kIdCreateTimeOut);
}

// The view's 16:9 box decides the aspect of the clips the run records: on a domain of long IDs
// the server's record settings are written back to it when a row's creation is answered,
// whatever an earlier Add ID window chose on the channel.
TEST(DigitizeEndToEnd, TheSixteenByNineBoxSetsTheServersRecordAspect) {
    DigitizeRig t("SV_Domain=1\r\n", "", "", 32);
    t.sim->Channel(1)->AnswerRecordSettings(true);
    t.sim->Channel(1)->SetRecordsWide(false);
    // An Add ID window left the channel's next clip 4:3 before the run.
    t.st->conversations().FollowUp().SetNewIdWide(1, false);
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "16:9 ticked" : "16:9 cleared");
        qvx::frmVTRDIG* w = t.ViewWith({{{wide ? "WIDE1" : "NARROW1", "00:01:00;00", "00:01:02;00"}}});
        ASSERT_NE(w, nullptr);
        w->chkTC(0).SetValue(0);
        w->chkTC(1).SetValue(0);
        w->chk169.SetValue(wide ? 1 : 0);
        ASSERT_TRUE(t.DigitizeAll(w));
        EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), "25") << w->list.Grid.TextMatrix(1, 2);
        EXPECT_EQ(t.sim->Channel(1)->RecordsWide(), wide);
    }
}

}  // namespace

namespace {

// Stop All while channel 1 has not yet taken row 1's record cue (the link goes on asking it), the
// view turned to channel 2 and the run started again there: channel 1's "ready" that comes while
// the new run waits for channel 2's is no answer to it. The deck rolls and channel 2 records only
// once channel 2 itself has taken the cue.
TEST(DigitizeEndToEnd, AnotherChannelsLateRecordCueAnswerIsNotTheRunsOwn) {
    DigitizeRig t("SV_Domain=1\r\n", "", "SV_Domain=1\r\n");
    t.deck.SetLongestCueMs(200);
    qvx::frmVTRDIG* w = t.ViewWith({{{"SLOW1", "00:01:00;00", "00:01:02;00"}}});
    ASSERT_NE(w, nullptr);
    w->chkTC(0).SetValue(0);
    w->chkTC(1).SetValue(0);
    t.sim->Channel(1)->SetRecordCueStatus(0);
    t.sim->Channel(2)->SetRecordCueStatus(0);
    const auto run_until_handshake = [&] {
        for (int waited = 0; waited < 20000 && w->list.Grid.TextMatrix(1, 9) != "14"; waited += 50) t.Step(50, 5);
    };
    t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblVTRPill(1).Click();
    run_until_handshake();
    ASSERT_EQ(w->list.Grid.TextMatrix(1, 9), "14") << w->list.Grid.TextMatrix(1, 2);
    t.Step(600, 5);   // channel 1 is asked, and says "not yet"
    t.services.QueueAnswer(MsgAnswer::Yes);   // "Are you sure you want to stop ...?"
    w->lblVTRPill(1).Click();
    t.Step(300, 5);
    ASSERT_FALSE(w->run().Running());
    w->cmbSV.SetFocus();
    w->cmbSV.UserSelect(1);
    ASSERT_EQ(w->Channel(), 2);
    t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblVTRPill(1).Click();
    // The row's state starts afresh (its ID answered) before the new run reaches the handshake.
    for (int waited = 0; waited < 5000 && w->list.Grid.TextMatrix(1, 9) == "14"; waited += 50) t.Step(50, 5);
    ASSERT_NE(w->list.Grid.TextMatrix(1, 9), "14");
    run_until_handshake();
    ASSERT_EQ(w->list.Grid.TextMatrix(1, 9), "14") << w->list.Grid.TextMatrix(1, 2);
    (void)t.DeckBlocks();
    const size_t seen2 = t.sim->Channel(2)->ReceivedDatagrams().size();
    // Channel 1 takes its old cue now; channel 2 has not taken the new one.
    t.sim->Channel(1)->SetRecordCueStatus(1);
    t.Step(6000, 5);
    V deck = t.DeckBlocks();
    EXPECT_EQ(std::count(deck.begin(), deck.end(), std::string("20 01 21")), 0) << "the deck rolled on channel 1's answer";
    const auto& rx2 = t.sim->Channel(2)->ReceivedDatagrams();
    for (size_t i = seen2; i < rx2.size(); ++i)
        EXPECT_NE(Hex(rx2[i].datagram.substr(5)).rfind("20 02", 0), 0u) << "channel 2 recorded on channel 1's answer";
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), "14");
    // Channel 2's own answer rolls the deck, and channel 2 records.
    t.sim->Channel(2)->SetRecordCueStatus(1);
    for (int waited = 0; waited < 60000 && w->run().Running(); waited += 100) t.Step(100, 5);
    ASSERT_FALSE(w->run().Running());
    EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), "25") << w->list.Grid.TextMatrix(1, 2);
    EXPECT_EQ(t.sim->options().Catalogue(1).clips.count(std::string("SLOW1\0\0\0", 8)), 1u);
}

// The server is slow to take row 1's record cue (it says "not yet", and the link asks again) and
// the operator ends the run meanwhile: Stop All, or Done, after which another view opens in the
// slot, or Stop All and Digitize again on the same channel, whose new run is still having its IDs
// created. The server's "ready" that comes afterwards rolls no deck and records nothing: the run
// is over, and its late answer belongs to nobody (the view now in the slot has run nothing, and
// the new run waits for no record cue yet).
TEST(DigitizeEndToEnd, ARecordCueAnsweredAfterTheRunEndedRollsAndRecordsNothing) {
    enum class End { StopAll, Done, StartedAgain };
    struct Case { const char* name; End end; };
    const Case cases[] = {{"Stop All", End::StopAll},
                          {"Done, and a new view in the slot", End::Done},
                          {"Stop All, and Digitize again while row 1's ID is being created", End::StartedAgain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DigitizeRig t;
        qvx::frmVTRDIG* w = t.ViewWith({{{"SLOW1", "00:01:00;00", "00:01:02;00"}}});
        ASSERT_NE(w, nullptr);
        w->chkTC(0).SetValue(0);
        w->chkTC(1).SetValue(0);
        t.sim->Channel(1)->SetRecordCueStatus(0);
        t.services.QueueAnswer(MsgAnswer::Yes);
        w->lblVTRPill(1).Click();
        for (int waited = 0; waited < 60000 && w->list.Grid.TextMatrix(1, 9) != "14"; waited += 100) t.Step(100, 5);
        ASSERT_EQ(w->list.Grid.TextMatrix(1, 9), "14") << w->list.Grid.TextMatrix(1, 2);
        t.Step(1000, 5);
        const int qc_mode = t.st->conversations().Channel(0)->AddIDTimecodeMode;
        const bool done = c.end == End::Done, again = c.end == End::StartedAgain;
        if (done) {
            w->lblVTRPill(2).Click();
            t.Step(300, 5);
            ASSERT_EQ(t.dig->View(1), nullptr);
            w = t.ViewWith({{{"NEXT1", "00:02:00;00", "00:02:02;00"}}});
            ASSERT_NE(w, nullptr);
        } else {
            t.services.QueueAnswer(MsgAnswer::Yes);   // "Are you sure you want to stop ...?"
            w->lblVTRPill(1).Click();
            t.Step(300, 5);
        }
        ASSERT_FALSE(w->run().Running());
        if (again) {
            // The server is slow with the new run's ID too: the run stays with row 1's creation.
            t.sim->Channel(1)->IgnoreRequests(qvx::server_command::kClipInformation + std::string("SLOW1\0\0\0", 8), -1);
            t.services.QueueAnswer(MsgAnswer::Yes);   // "Digitizing is ready to start. ..."
            w->lblVTRPill(1).Click();
            t.Step(300, 5);
            ASSERT_TRUE(w->run().Running());
        }
        (void)t.DeckBlocks();
        const size_t seen = t.sim->Channel(1)->ReceivedDatagrams().size();
        // The server takes the cue now; the link's question still runs.
        t.sim->Channel(1)->SetRecordCueStatus(1);
        t.Step(8000, 5);
        const V deck = t.DeckBlocks();
        EXPECT_EQ(std::count(deck.begin(), deck.end(), std::string("20 01 21")), 0) << "the deck rolled";
        const auto& rx = t.sim->Channel(1)->ReceivedDatagrams();
        for (size_t i = seen; i < rx.size(); ++i)
            EXPECT_NE(Hex(rx[i].datagram.substr(5)).rfind("20 02", 0), 0u) << "the channel was told to record";
        EXPECT_EQ(w->run().Running(), again);
        EXPECT_EQ(w->lblSTATUS.Caption(), again ? "Adding ID to VozavIvav. SLOW1" : "");
        EXPECT_EQ(w->lblVTRPill(1).Caption(), again ? "Stop All" : "Digitize");
        EXPECT_EQ(w->list.Grid.TextMatrix(1, 9), done ? "0" : "14");
        EXPECT_EQ(t.st->conversations().Channel(0)->AddIDTimecodeMode, qc_mode);
    }
}

}  // namespace
