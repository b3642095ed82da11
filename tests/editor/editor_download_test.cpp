// The editor's settings download against the processing-amplifier simulator on the manual clock:
// the 17 requests in their order under the slot's tag, one a tick; the bar; the slot's texts at
// 2.5 s; a second press starting again; both slots at once; and Make Adjustments.
#include <gtest/gtest.h>

#include <memory>

#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"
#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
#include "eventbase/eventbase_store.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tests/support/unit_address.h"
#include "tools/procamp_sim.h"

namespace {

using qvx::frmAddEvent;
namespace proc = qvx::proc;

// A station with the store, the processing amplifiers and the editor: units 1 and 2 on
// simulators at addresses of their own.
struct DownloadStation : station_test::TestStation {
    qvx::ProcAmpSim unit1{loop};
    qvx::ProcAmpSim unit2{loop};
    qvx::EventEditor* editor = nullptr;

    DownloadStation() {
        const std::string a1 = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return unit1.Listen(a, 4750).ok(); });
        const std::string a2 = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return unit2.Listen(a, 4750).ok(); });
        EXPECT_NE(a1, "");
        EXPECT_NE(a2, "");
        extra_ini = "[PROC 1]\r\nPROC_Label=Ingest 1\r\nPROC_IP_Address=" + a1 + "\r\nPROC_Port=4750\r\n" +
                    "[PROC 2]\r\nPROC_Label=Ingest 2\r\nPROC_IP_Address=" + a2 + "\r\nPROC_Port=4750\r\n";
        Create();
        st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        editor = &st->AddSubsystem(std::make_unique<qvx::EventEditor>());
        st->Start();
        Advance(3000);
        for (int waited = 0; st->splash() != nullptr && waited < 60000; waited += 100) Advance(100);
        LoginAsAdmin();
        Advance(500);
        // What the units hold now.
        unit1.SetSetting(proc::kVideoSource, 3);
        unit1.SetSetting(proc::kLuma, 100);
        unit1.SetSetting(proc::kBlack, 128);
        unit1.SetSetting(proc::kChroma, 140);
        unit1.SetSetting(proc::kHue, 128);
        unit1.SetSetting(proc::kAudio1Source, 5);
        unit1.SetSetting(proc::kAudio2Source, 1);
        unit1.SetSetting(proc::kGain1Right, 90);
        unit1.SetDelay(proc::kAudio1Delay, 0, 7);
        unit1.SetDelay(proc::kAudio2Delay, 0, 0);
        unit2.SetSetting(proc::kVideoSource, 4);
    }
    // An editor with both proc slots on units 1 and 2.
    frmAddEvent& Editor() {
        w().menuEBAdd.Click();
        frmAddEvent& e = *editor->Window();
        for (int s = 1; s <= 2; ++s) {
            e.cmdPROCENABLE(s).Click();
            e.cmbPROC(s).SetListIndex(s - 1);
        }
        return e;
    }
    // The requests a unit received under a tag.
    static std::vector<std::string> Requests(const qvx::ProcAmpSim& unit, int tag) {
        std::vector<std::string> v;
        for (const qvx::ProcAmpReceived& r : unit.Received())
            if (r.tag == tag) v.push_back(qvx_test::Hex(r.payload));
        return v;
    }
};

const std::vector<std::string> kRequests = {
    "2A 10", "8A 10", "4E 10", "B9 10", "21 10", "22 10", "23 10", "24 10", "62 10",
    "63 10", "76 10", "64 12 02 00 00", "71 12 02 00 00", "72 10", "73 10", "74 10", "75 10"};

TEST(EditorProcDownload, SeventeenRequestsOneATickTheBarAndTheTextsAtTwoAndAHalfSeconds) {
    DownloadStation t;
    frmAddEvent& w = t.Editor();
    t.unit1.ClearReceived();
    w.cmdProcGet_Click(1);
    t.Advance(99);
    EXPECT_TRUE(t.Requests(t.unit1, 1).empty()) << "nothing before the first tick";
    for (int n = 1; n <= 17; ++n) {
        t.Advance(n == 1 ? 1 : 100);
        EXPECT_EQ(t.Requests(t.unit1, 1).size(), static_cast<size_t>(n)) << "tick " << n;
    }
    EXPECT_EQ(t.Requests(t.unit1, 1), kRequests);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "") << "the texts wait for the end";
    t.Advance(700);   // 2.4 s: step 24
    EXPECT_EQ(w.pgProc(1).Value(), 16) << "17 answers; the bar stops at 16";
    t.Advance(99);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "");
    t.Advance(1);     // 2.5 s: step 25
    EXPECT_EQ(w.pgProc(1).Value(), 0);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "SDI");
    EXPECT_EQ(w.lblProcA1SRC(1).Caption(), "Mute");
    EXPECT_EQ(w.lblProcA1DLY(1).Caption(), "Delay In");
    EXPECT_EQ(w.lblProcA2DLY(1).Caption(), "No Delay");
    const qvx::EventProcRow& v = w.EventProcSettings[1];
    EXPECT_EQ(v[1], 100);
    EXPECT_EQ(v[3], 140);
    EXPECT_EQ(v[10], 90);
    EXPECT_EQ(v[15], 0) << "the delay's first byte";
    EXPECT_EQ(v[16], 7) << "and its second";
    EXPECT_TRUE(t.Requests(t.unit2, 2).empty());
    t.Advance(1000);
    EXPECT_EQ(t.Requests(t.unit1, 1).size(), 17u) << "the download is over";
}

TEST(EditorProcDownload, ASecondPressStartsAgainAndBothSlotsRunTogetherEachToItsOwnEnd) {
    DownloadStation t;
    frmAddEvent& w = t.Editor();
    t.unit1.ClearReceived();
    t.unit2.ClearReceived();
    w.cmdProcGet_Click(1);
    t.Advance(500);
    w.cmdProcGet_Click(2);
    t.Advance(500);
    w.cmdProcGet_Click(1);   // slot 1 again, 1 s after its first press
    // Slot 2 ends 2.5 s after its press (3.0 s), slot 1 2.5 s after its second (3.5 s).
    t.Advance(1999);
    EXPECT_EQ(w.lblProcVidIn(2).Caption(), "");
    EXPECT_EQ(w.pgProc(2).Value(), 16);
    t.Advance(1);
    EXPECT_EQ(w.lblProcVidIn(2).Caption(), "DV");
    EXPECT_EQ(w.pgProc(2).Value(), 0);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "");
    t.Advance(500);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "SDI");
    const std::vector<std::string> one = t.Requests(t.unit1, 1), two = t.Requests(t.unit2, 2);
    ASSERT_EQ(one.size(), 10u + 17u) << "ten of the first, then all seventeen again";
    EXPECT_EQ(std::vector<std::string>(one.begin() + 10, one.end()), kRequests);
    EXPECT_EQ(two, kRequests);
    EXPECT_TRUE(t.Requests(t.unit1, 2).empty());
    t.Advance(3000);
    EXPECT_EQ(t.Requests(t.unit1, 1).size(), 27u);
    EXPECT_EQ(t.Requests(t.unit2, 2).size(), 17u);
}

TEST(EditorProcDownload, MakeAdjustmentsOpensThePanelOnTheSlotsUnit) {
    DownloadStation t;
    frmAddEvent& w = t.Editor();
    w.cmbPROC(1).SetListIndex(2);
    w.cmdProcLoad_Click(1);
    EXPECT_EQ(t.st->views().Selection(qvx::ViewKindId::ProcPanel, 0), 3);
    EXPECT_TRUE(t.st->views().IsOpen(qvx::ViewKindId::ProcPanel));
    EXPECT_TRUE(w.Visible()) << "the editor stays open";
}

}  // namespace
