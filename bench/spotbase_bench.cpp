// What the operator waits for in the SpotBase window with a large catalogue (100,000 and 250,000
// clips), drawn by the Qt front end on the offscreen platform: a scroll step, a search keystroke,
// a header sort, a domain switch, and a refresh while clips keep arriving. Each measurement
// includes the grid's repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "forms/forms.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/support/temp_folder.h"
#include "tools/spotbase_demo_sim.h"
#include "vozavivav/clip_record.h"
#include "spotbase/spotbase_window.h"

namespace {

using namespace qvx;

// One station with the SpotBase shown, domains 1 and 2 each holding `clips` clips.
struct BenchStation {
    qvx_test::TempFolder home{"qvx_spotbase_bench"};
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services{home.str(), (home / "logs").string()};
    platform::Desktop desktop;
    std::unique_ptr<Station> st;
    std::unique_ptr<gui::GuiSession> session;
    SpotBase* sb = nullptr;
    QWidget* grid = nullptr;
    int argc = 1;
    char name[16] = "spotbase_bench";
    char* argv[2] = {name, nullptr};

    explicit BenchStation(uint32_t clips) {
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n"
                          "[VozavIvav_Domain_1]\r\nName=Commercials\r\nMax_Records=15\r\n"
                          "[VozavIvav_Domain_2]\r\nName=Promos\r\nMax_Records=15\r\n"
                          "[SV 2]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\nSV_Domain=2\r\n";
        for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        qvx_test::WriteBytes(home / "QVX.INI", ini);
        services.SetOnUnscripted([](const platform::MessageBoxRequest&) {});
        StationOptions options;
        options.hash_cost = PasswordHashCost::Minimum();
        options.ports = StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<Station>(loop, services, desktop, home.str(), options);
        sb = &st->AddSubsystem(std::make_unique<SpotBase>());
        session = std::make_unique<gui::GuiSession>(argc, argv, loop, desktop);
        st->Start();
        clock.Advance(std::chrono::milliseconds(3000));
        for (int d = 1; d <= 2; ++d) Load(d, clips);
        sb->BuildSpotBaseTree();
        st->views().ShowView(ViewKindId::SpotBaseView, true);
        sb->window()->Move(0, 0, 24000, 12600);   // 48 rows
        Settle();
        grid = session->renderer().WidgetOf(sb->window()->gridSB);
    }

    void Load(int domain, uint32_t clips) {
        VozavIvavStore& store = st->clip_store().store();
        const platform::LocalDateTime today = clock.LocalNow();
        store.BeginFullLoad(domain);
        for (uint32_t n = 1; n <= clips; ++n) {
            const SimCatalogueClip c = MakeDemoClip(n, today);
            VozavIvavId r;
            r.ID = c.id8;
            ParseClipInfoBlock(r, c.block, VideoStandard::Ntsc);
            r.OwnParent = r.FamilyID == r.ID;
            store.AddOrUpdateVozavIvavId(domain, r);
        }
        store.DropRowsNotReloaded(domain);
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // The grid drawn now, as the next frame draws it.
    void Paint() {
        QApplication::processEvents();
        if (grid) grid->repaint();
    }
    frmSpotBase& w() { return *sb->window(); }
};

// The station the benchmarks share. Each holds the Qt application (its GUI session), so it must
// be gone before the program's own exit tears down Qt's globals: main empties this before it
// returns (a static owner would destroy the station after Qt, crashing every run at exit).
std::map<uint32_t, std::unique_ptr<BenchStation>> stations;

BenchStation& StationWith(uint32_t clips) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!stations.count(clips)) {
        stations.clear();   // one large station at a time
        stations[clips] = std::make_unique<BenchStation>(clips);
    }
    return *stations[clips];
}

void BM_ScrollStep(benchmark::State& state) {
    BenchStation& s = StationWith(static_cast<uint32_t>(state.range(0)));
    frmSpotBase& w = s.w();
    s.sb->ApplySpotBaseSearch("");
    const int mid = (w.VScroll.Min() + w.VScroll.Max()) / 2;
    w.VScroll.SetValue(mid);
    int step = 1;
    for (auto _ : state) {
        w.VScroll.SetValue(w.VScroll.Value() + step);
        step = -step;
        s.Paint();
    }
}

void BM_SearchKeystroke(benchmark::State& state) {
    BenchStation& s = StationWith(static_cast<uint32_t>(state.range(0)));
    const char* texts[2] = {"Summit PROM", "Summit PROMO"};
    int k = 0;
    for (auto _ : state) {
        s.st->spotbase.SpotBaseSearchText = texts[k];
        s.sb->ApplySpotBaseSearch(texts[k]);
        k ^= 1;
        s.Paint();
    }
    s.sb->ApplySpotBaseSearch("");
}

void BM_HeaderSort(benchmark::State& state) {
    BenchStation& s = StationWith(static_cast<uint32_t>(state.range(0)));
    frmSpotBase& w = s.w();
    s.sb->ApplySpotBaseSearch("");
    const int cols[2] = {1, 8};   // Description, Agency
    int k = 0;
    for (auto _ : state) {
        w.gridSB.UserPointAt(0, cols[k]);
        w.gridSB.Click();
        k ^= 1;
        s.Paint();
    }
}

void BM_DomainSwitch(benchmark::State& state) {
    BenchStation& s = StationWith(static_cast<uint32_t>(state.range(0)));
    frmSpotBase& w = s.w();
    const int roots[2] = {w.treeView.IdOf("P01C01I0"), w.treeView.IdOf("P02C01I0")};
    int k = 0;
    for (auto _ : state) {
        w.treeView.UserNodeClick(roots[k]);
        k ^= 1;
        s.Paint();
    }
}

// Clips keep arriving (100 changed per refresh, as a list or bulk load stores them) while the
// domain is shown: the view is built again and the grid refilled.
void BM_RefreshDuringBulkLoad(benchmark::State& state) {
    BenchStation& s = StationWith(static_cast<uint32_t>(state.range(0)));
    VozavIvavStore& store = s.st->clip_store().store();
    s.w().treeView.UserNodeClick(s.w().treeView.IdOf("P01C01I0"));
    const platform::LocalDateTime today = s.clock.LocalNow();
    uint32_t n = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i, n = n % static_cast<uint32_t>(state.range(0)) + 1) {
            const SimCatalogueClip c = MakeDemoClip(n, today);
            VozavIvavId r;
            r.ID = c.id8;
            ParseClipInfoBlock(r, c.block, VideoStandard::Ntsc);
            r.OwnParent = r.FamilyID == r.ID;
            r.Description = "changed " + std::to_string(n);
            store.AddOrUpdateVozavIvavId(1, r);
        }
        state.ResumeTiming();
        s.sb->RefreshSpotBaseGrid(false, 1);
        s.Paint();
    }
}

}  // namespace

BENCHMARK(BM_ScrollStep)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderSort)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainSwitch)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshDuringBulkLoad)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    stations.clear();   // the stations and their Qt application, before Qt's globals go
    benchmark::Shutdown();
    return 0;
}
