// The editor's settings download against the processing-amplifier simulator on the manual clock:
// the 17 requests in their order under the slot's tag, one a tick; the bar; the slot's texts at
// 2.5 s; a second press starting again; both slots at once; and Make Adjustments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_subsystem.h"
#include "devices/procamp/procamp_values.h"
#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "station/dialog_windows.h"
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
    // Brings the control's tab pages to the front, as the operator does before using it.
    template <class C>
    C& On(C& control) {
        std::vector<std::pair<platform::TabStrip*, int>> pages;
        for (platform::Control* c = &control; c->Container(); c = c->Container())
            if (c->Container()->Kind() == platform::ControlKind::TabStrip)
                pages.emplace_back(static_cast<platform::TabStrip*>(c->Container()), c->ContainerTab());
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) it->first->UserSelectTab(it->second);
        return control;
    }
    // Stores, through the editor, an event whose proc slot 1 sets unit 1 to `settings` at hh:00.
    void StoreProcEvent(const std::string& description, const std::string& hh, const qvx::EventProcRow& settings) {
        Advance(200);   // a moment after the last store, once the editor has put its defaults back
        w().menuEBAdd.Click();
        frmAddEvent& e = *editor->Window();
        e.txtDESC.SetText(description);
        On(e.cmdPROCENABLE(1)).Click();
        On(e.cmbPROC(1)).UserSelect(0);
        On(e.txtPROCSTTIME(1)).SetFocus();
        e.txtPROCSTTIME(1).SetSelStart(0);
        e.txtPROCSTTIME(1).UserTyped(hh);
        On(e.cmbPROCDUR(1)).UserSelect(1);
        e.chkProcDef(1).SetValue(0);   // the settings below, not the unit's defaults
        e.EventProcSettings[1] = settings;
        On(e.cmdOK(1)).Click();
        EXPECT_TRUE(services.Boxes().empty()) << services.LastBox()->text;
    }
    qvx::EventBaseStore& Store() { return *st->FindSubsystem<qvx::EventBaseStore>(); }
    // A double-click on the event in the list, as far as the editor sees it.
    frmAddEvent& OpenEvent(int index) {
        qvx::frmEvent& list = Store().EventWindow();
        list.Show();
        list.Activate();
        Advance(200);
        Store().HandEventToEditor(index);
        st->dialogs().Open(qvx::DialogId::AddEvent);
        return *editor->Window();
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
    EXPECT_EQ(w.pgProc(1).Max(), 16) << "and is full";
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

// A download runs while the operator opens another event: it ends there, the answers still on
// their way do not reach the event now shown, and "Update Event" stores that event's own settings
// (the first one keeps its own too).
TEST(EditorProcDownload, AnotherEventShownEndsTheDownloadAndKeepsItsSettings) {
    DownloadStation t;
    const qvx::EventProcRow first = {1, 101, 102, 103, 104, 0, 0, 0, 2, 3, 81, 82, 83, 84, 0, 0, 0, 0, 0};
    const qvx::EventProcRow second = {2, 77, 78, 79, 80, -1, -1, -1, 4, 4, 91, 92, 93, 94, -1, 1, 2, 3, 4};
    t.StoreProcEvent("First", "08", first);
    t.StoreProcEvent("Second", "09", second);
    ASSERT_EQ(t.Store().table().UBound(), 2);
    frmAddEvent& w = t.OpenEvent(1);
    ASSERT_EQ(w.EventProcSettings[1], first);
    t.unit1.AnswerAfter(300);   // answers are on their way when the other event is chosen
    t.unit1.ClearReceived();
    w.cmdProcGet_Click(1);
    t.Advance(1000);
    t.OpenEvent(2);
    ASSERT_EQ(w.BoundIndex(), 2);
    ASSERT_EQ(w.EventProcSettings[1], second);
    const std::string luma = w.lblProcLuma(1).Caption(), gain = w.lblProcAudGain2L(1).Caption();
    // The reads asked so far (a slow unit has some of them sent again).
    const auto asked = [&] {
        const std::vector<std::string> r = t.Requests(t.unit1, 1);
        return std::set<std::string>(r.begin(), r.end());
    };
    const std::set<std::string> before = asked();
    EXPECT_EQ(before.count("75 10"), 0u) << "the last read was still to come";
    t.Advance(4000);
    EXPECT_EQ(asked(), before) << "the download ended with the event it was for";
    EXPECT_EQ(w.EventProcSettings[1], second);
    EXPECT_EQ(w.lblProcLuma(1).Caption(), luma);
    EXPECT_EQ(w.lblProcAudGain2L(1).Caption(), gain);
    EXPECT_EQ(w.pgProc(1).Value(), 0);
    t.services.ClearBoxes();
    t.On(w.cmdOK(1)).Click();   // Update Event
    EXPECT_TRUE(t.services.Boxes().empty()) << t.services.LastBox()->text;
    const qvx::ProcPart& one = t.Store().table().Event(1)->proc[0];
    const qvx::ProcPart& two = t.Store().table().Event(2)->proc[0];
    EXPECT_EQ(one.Luma, 101);
    EXPECT_EQ(one.Gain2Left, 84);
    EXPECT_EQ(two.VideoSource, 2);
    EXPECT_EQ(two.Luma, 77);
    EXPECT_EQ(two.Gain2Left, 94);
    EXPECT_EQ(two.Delay2B, 4);
}

// A unit slower than the download: what it answers after the last step is still stored in the
// slot's settings (shown at the labels' next rewrite) and goes with the event.
TEST(EditorProcDownload, AnAnswerAfterTheLastStepIsStoredInTheSlot) {
    DownloadStation t;
    frmAddEvent& w = t.Editor();
    t.unit1.SetSetting(proc::kGain2Left, 95);
    w.EventProcSettings[1][13] = 60;   // Gain 2 left before the download
    // Each read waits on the card for its answer, 200 ms: the reads queue up behind one another,
    // and the 17th goes out at about 3.3 s, after the last step.
    t.unit1.AnswerAfter(200);
    t.unit1.ClearReceived();
    w.cmdProcGet_Click(1);
    t.Advance(2500);                    // step 25
    EXPECT_EQ(w.EventProcSettings[1][13], 60) << "not answered yet";
    EXPECT_EQ(w.EventProcSettings[1][0], 3) << "the first answers came in time";
    t.Advance(2000);
    std::vector<std::string> reads = t.Requests(t.unit1, 1);
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());   // each read and its resends
    EXPECT_EQ(reads, kRequests) << "every read went out, in order";
    EXPECT_EQ(w.EventProcSettings[1][13], 95) << "stored when it came";
    w.PROC_PRINT(1);
    EXPECT_EQ(w.lblProcAudGain2L(1).Caption(), qvx::FormatAudioGainDb(95));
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

namespace {

// The two buttons of a proc slot's settings, clicked as the operator clicks them once "Use
// Settings Below" is ticked with the mouse: Get Settings downloads the unit's settings into the
// slot, Make Adjustments opens the unit's panel on the slot's unit.
TEST(EditorProcDownload, TheSettingsButtonsClickedReachTheirHandlers) {
    DownloadStation t;
    t.w().menuEBAdd.Click();
    frmAddEvent& w = *t.editor->Window();
    t.On(w.cmdPROCENABLE(1)).Click();
    t.On(w.cmbPROC(1)).UserSelect(0);
    t.Advance(3000);   // the download that ticking the box starts is not the one looked at
    t.On(w.chkProcSB(1)).UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
    t.Advance(3000);
    ASSERT_TRUE(w.cmdProcGet(1).Enabled());
    struct Row {
        const char* event;
        std::function<void()> raise;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"Get Settings clicked: seventeen requests to the slot's unit",
         [&] {
             t.unit1.ClearReceived();
             t.On(w.cmdProcGet(1)).Click();
             t.Advance(3000);
         },
         [&] { EXPECT_EQ(t.Requests(t.unit1, 1).size(), 17u); }},
        {"Make Adjustments clicked: the panel opens on the slot's unit, the editor stays",
         [&] { t.On(w.cmdProcLoad(1)).Click(); },
         [&] {
             EXPECT_TRUE(t.st->views().IsOpen(qvx::ViewKindId::ProcPanel));
             EXPECT_EQ(t.st->views().Selection(qvx::ViewKindId::ProcPanel, 0), 1);
             EXPECT_TRUE(w.Visible());
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        r.raise();
        r.check();
    }
}

}  // namespace
