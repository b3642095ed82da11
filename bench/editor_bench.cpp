// The event editor on a station whose 8 routers each show all 1280 sources and destinations,
// headless, on the manual clock. Both run in one event of the user-interface thread, so their
// time is how long the station reads no socket.
//
//   BM_EditorFormPrep      the new-event defaults: every panel reset, each router panel's lists
//                          refilled for router 1 (4 x 2560 items), the 12 duration lists, the
//                          96 channels of both server panels
//   BM_EditorRouterChoice  one router chosen in a router panel: its 1280 sources and 1280
//                          destinations listed with their icons
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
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

}  // namespace
