// A segment list of 10,000 rows read into a segmenting view: the .vsc file parsed (ByteCodes
// decoded, no time-zone shift) and the rows filled into the view's grid sorted by ID, numbers as
// numbers. The reading alone is measured apart.
//
//   BM_ReadVscFile            the file's 10,000 records into rows
//   BM_ReadVscIntoSortedGrid  the same, then into the view's grid, sorted by ID
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "forms/forms.h"
#include "bench_station.h"
#include "segment_lists/vsc_file.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "station/view_windows.h"

namespace {

constexpr int kRows = 10000;

// Rows in the order an operator's list might hold them: IDs counted on from a clip, shuffled.
std::string TenThousandRowFile() {
    std::vector<qvx::SegmentFields> rows;
    for (int i = 0; i < kRows; ++i) {
        const int n = (i * 7919) % kRows;   // a fixed shuffle
        qvx::SegmentFields r;
        r[0] = "1";
        r[1] = "PROMO" + std::to_string(n);
        r[2] = "Segment " + std::to_string(n) + " of the evening news";
        const int s = 36000 + n;   // seconds from 10:00:00
        char som[16], eom[16];
        std::snprintf(som, sizeof som, "%02d:%02d:%02d;00", s / 3600 % 24, s / 60 % 60, s % 60);
        std::snprintf(eom, sizeof eom, "%02d:%02d:%02d;15", s / 3600 % 24, s / 60 % 60, s % 60);
        r[3] = som;
        r[4] = eom;
        r[5] = "00:00:00;15";
        r[6] = "12/31/2027";
        r[7] = "AP";
        r[8] = "PKG";
        r[9] = "0";
        rows.push_back(r);
    }
    return qvx::WriteVirtualSubclipFile({"PROMO", "Evening news", 0}, rows);
}

void BM_ReadVscFile(benchmark::State& state) {
    const std::string file = TenThousandRowFile();
    for (auto _ : state) {
        qvx::VscContents c = qvx::ReadVirtualSubclipFile(file, qvx::VscReader::Segmenting, 0, qvx::VideoStandard::Pal);
        benchmark::DoNotOptimize(c.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadVscFile)->Unit(benchmark::kMillisecond);

void BM_ReadVscIntoSortedGrid(benchmark::State& state) {
    const std::string file = TenThousandRowFile();
    std::string ini = "[General_Settings]\r\nVideo_Standard=PAL\r\n";
    bench::BenchHome h("segmenting_bench", ini);
    auto& seg = h.st->AddSubsystem(std::make_unique<qvx::Segmenting>());
    h.Start();
    const int slot = h.st->views().OpenNewView(qvx::ViewKindId::SegmentingView);
    h.clock.Advance(std::chrono::milliseconds(20));
    h.loop.RunOnce(0);
    qvx::frmPgmSeg* w = seg.View(slot);
    if (!w) {
        state.SkipWithError("no segmenting view");
        return;
    }
    for (auto _ : state) {
        qvx::VscContents c = qvx::ReadVirtualSubclipFile(file, qvx::VscReader::Segmenting, 0, qvx::VideoStandard::Pal);
        w->FillFromFile(c.rows);
        benchmark::DoNotOptimize(w->list.Grid.Rows());
    }
    if (w->list.Grid.Rows() != kRows + 1 || w->list.Grid.TextMatrix(1, 1) != "PROMO0" ||
        w->list.Grid.TextMatrix(kRows, 1) != "PROMO9999")
        state.SkipWithError("the grid does not hold the sorted list");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadVscIntoSortedGrid)->Unit(benchmark::kMillisecond);

}  // namespace
