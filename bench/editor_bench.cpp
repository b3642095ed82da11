// The event editor on a station whose 8 routers each show all 1280 sources and destinations,
// headless, on the manual clock. Both run in one event of the user-interface thread, so their
// time is how long the station reads no socket.
//
//   BM_EditorFormPrep      the new-event defaults: every panel reset, each router panel's lists
//                          refilled for router 1 (4 x 2560 items), the 12 duration lists, the
//                          96 channels of both server panels
//   BM_EditorRouterChoice  one router chosen in a router panel: its 1280 sources and 1280
//                          destinations listed with their icons
//   BM_EditorCommit        Update Event on an EventBase of 10,000 events: the checks, the
//                          assembly of the twelve slots, the conflict check against every
//                          stored event, the store and the stored event's row in the event list
//   BM_EventCsvImport      a planned-recordings file of 10,000 lines read into the CSV import
//                          window's grid (read, split, Windows-1252 to UTF-8, 120,000 cells)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
#include "eventbase/event_csv_window.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "router_labels/router_label_lists.h"
#include "station/dialog_windows.h"
#include "station/router_lists.h"
#include "station/station.h"

#include "bench_station.h"

namespace {

std::string EditorIni() {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    for (int c = 0; c <= 96; ++c)
        ini += "[SV " + std::to_string(c) + "]\r\nSV_Label=Channel " + std::to_string(c) +
               "\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    return ini;
}

struct BenchStation : bench::BenchHome {
    qvx::frmAddEvent* editor = nullptr;

    BenchStation() : BenchHome("editor_bench", EditorIni()) {
        st->AddSubsystem(std::make_unique<qvx::EventEditor>());
        Start();
        qvx::RouterLabelTables& t = st->router_lists().tables();
        for (int r = 1; r <= 8; ++r) {
            for (int i = 1; i <= qvx::kRouterRecords; ++i) {
                qvx::RouterInputRecord* in = t.Input(r, i);
                in->Show = true;
                in->Label = "IN" + std::to_string(i);
                in->Description = "Source " + std::to_string(i) + " of router " + std::to_string(r);
                in->Icon = "cam.ico";
                qvx::RouterOutputRecord* out = t.Output(r, i);
                out->Show = true;
                out->Label = "OUT" + std::to_string(i);
                out->Description = "Destination " + std::to_string(i);
            }
        }
        editor = dynamic_cast<qvx::frmAddEvent*>(st->dialogs().Open(qvx::DialogId::AddEvent));
    }
};

void BM_EditorFormPrep(benchmark::State& state) {
    BenchStation s;
    for (auto _ : state) {
        s.editor->FORM_PREP();
        benchmark::DoNotOptimize(s.editor->imgcmbSRC(4).ListCount());
    }
}
BENCHMARK(BM_EditorFormPrep)->Unit(benchmark::kMillisecond);

void BM_EditorRouterChoice(benchmark::State& state) {
    BenchStation s;
    int router = 1;
    for (auto _ : state) {
        router = router == 1 ? 7 : 1;   // list positions: routers 2 and 8
        s.editor->cmbRTR(1).SetListIndex(router);
        benchmark::DoNotOptimize(s.editor->imgcmbDES(1).ListCount());
    }
}
BENCHMARK(BM_EditorRouterChoice)->Unit(benchmark::kMillisecond);

// An EventBase of 10,000 events over the coming month, every day, each a recording on one of
// channels 2..96 at its own minute of the day; the editor shows event 5,000 with a server slot
// on channel 1, which no other event uses, and a router slot.
void BM_EditorCommit(benchmark::State& state) {
    BenchStation s;
    qvx::EventBaseStore& store = s.st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
    s.st->users().SetCurrentUserIndex(1);
    qvx::EventTable& table = store.table();
    const qvx::DateValue today = store.Today();
    constexpr int kEvents = 10000;
    table.Reserve(kEvents + 1);
    qvx::EventRecord e;
    e.overall.FromDate = today;
    e.overall.ToDate = today + 30 * qvx::kOneDay;
    e.overall.Days.fill(true);
    e.overall.Active = qvx::kActiveActive;
    for (int i = 1; i <= kEvents; ++i) {
        const int minute = i % 1380;
        char start[16];
        std::snprintf(start, sizeof start, "%02d:%02d:00;00", minute / 60, minute % 60);
        e.overall.StartTime = start;
        e.overall.Sort = qvx::FormatDateYmd(today) + start;
        e.overall.Description = "Event " + std::to_string(i);
        qvx::ServerPart& sv = e.server[0];
        sv.head.Enabled = true;
        sv.head.StartTime = start;
        sv.head.Duration = "00:01:00;00";
        sv.head.StartSeconds = minute * 60.0;
        sv.head.EndSeconds = minute * 60.0 + 60;
        sv.head.Days.fill(true);
        sv.Server = static_cast<int16_t>(2 + i % 95);
        sv.Command = 2;
        table.Store(e);
    }
    qvx::frmAddEvent& w = *s.editor;
    w.Show();
    w.cmdSVENABLE(1).Click();
    w.txtSVSTTIME(1).SetFocus();
    w.txtSVSTTIME(1).SetSelStart(0);
    w.txtSVSTTIME(1).UserTyped("2330");
    w.cmbSVDUR(1).UserSelect(6);
    w.txtID(1).SetText("NEWS");
    for (int d = 0; d < 7; ++d) {
        platform::CheckBox* days[] = {&w.chkSUN, &w.chkMON, &w.chkTUE, &w.chkWED, &w.chkTHU, &w.chkFRI, &w.chkSAT};
        days[d]->SetValue(1);
    }
    w.cmdRTRENABLE(1).Click();
    w.cmbRTR(1).SetListIndex(1);
    w.BindEvent(kEvents / 2);
    for (auto _ : state) {
        w.cmdOK(1).Click();
        if (w.Visible()) {
            const platform::MessageBoxRequest* box = s.services.LastBox();
            state.SkipWithError(box ? box->text.c_str() : "the commit was refused");
            break;
        }
        state.PauseTiming();
        w.Show();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(table.UBound());
}
BENCHMARK(BM_EditorCommit)->Unit(benchmark::kMillisecond);

void BM_EventCsvImport(benchmark::State& state) {
    bench::BenchHome s("csv_bench", EditorIni());
    qvx::EventBaseStore& store = s.st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
    s.Start();
    const std::filesystem::path file = s.home / "plan.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Start Date,Overall Description,Server Start Time,Server Duration,Server ID,Server Channel,"
               "Server Description,Server Agency,Router Start Time,Router Number,Router Source,Router Destination\r\n";
        for (int n = 0; n < 10000; ++n)
            out << (n % 12 + 1) << "/" << (n % 28 + 1) << "/2027,Caf\xe9 feed " << n << ",10:00:00;00,00:30:00;00,ID"
                << n << "," << (n % 96 + 1) << ",Planned recording " << n << ",AP,09:59:00;00," << (n % 8 + 1)
                << ",CAM" << (n % 40) << ",TX" << (n % 8) << "\r\n";
    }
    qvx::frmEventCSV window(*s.st, store);
    for (auto _ : state) {
        window.LOAD_CSV_FILE(file.string());
        benchmark::DoNotOptimize(window.gridCSV.Rows());
    }
}
BENCHMARK(BM_EventCsvImport)->Unit(benchmark::kMillisecond);

}  // namespace
