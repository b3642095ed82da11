// The EventBase at the size of a busy station: 10,000 events saved to and loaded from an .ebf
// file, one refill of the event list (the window's grid on a headless station), the rows alone,
// and one tick of the next-event countdowns (96 channels over the whole table).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "eventbase/countdown.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"
#include "tests/eventbase/event_fixtures.h"

namespace {

constexpr int kEvents = 10000;

qvx::EventTable BigTable() {
    qvx::EventTable t;
    for (int n = 0; n < kEvents; ++n) {
        qvx::EventRecord e = eventbase_test::FullEvent(n % 300);
        e.server[0].Server = static_cast<int16_t>(1 + n % 96);
        e.overall.Status = static_cast<int16_t>(n % 7);
        *t.Event(t.Append()) = e;
    }
    return t;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

const qvx::LoadMoment kMoment{qvx::DateSerial(2024, 6, 5), 50400};

void BM_SaveEventBase(benchmark::State& state) {
    const qvx::EventTable t = BigTable();
    const std::string path = TempPath("eventbase_bench_save");
    for (auto _ : state) {
        if (qvx::SaveEventBase(t, path)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveEventBase)->Unit(benchmark::kMillisecond);

void BM_LoadEventBase(benchmark::State& state) {
    const std::string path = TempPath("eventbase_bench_load");
    qvx::SaveEventBase(BigTable(), path);
    for (auto _ : state) {
        qvx::EventBaseParse p = qvx::LoadEventBase(path, kMoment);
        if (!p.table || p.table->UBound() != kEvents) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(p);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadEventBase)->Unit(benchmark::kMillisecond);

// The same without the disk: building the file's bytes, and reading them.
void BM_WriteEventBaseBytes(benchmark::State& state) {
    const qvx::EventTable t = BigTable();
    for (auto _ : state) {
        std::string bytes = qvx::WriteEventBaseBytes(t);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteEventBaseBytes)->Unit(benchmark::kMillisecond);

void BM_ParseEventBaseBytes(benchmark::State& state) {
    const std::string bytes = qvx::WriteEventBaseBytes(BigTable());
    for (auto _ : state) {
        qvx::EventBaseParse p = qvx::ParseEventBaseBytes(bytes, kMoment);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ParseEventBaseBytes)->Unit(benchmark::kMillisecond);

// A station without a screen, its event list window made, 10,000 events in its table.
struct HeadlessStation {
    HeadlessStation() : folder(TempPath("eventbase_bench_home")), services(folder, folder) {
        std::filesystem::create_directories(folder);
        // A network card on this computer and no servers: the start-up has nothing to ask.
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
        for (int c = 0; c <= 96; ++c)
            ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        std::ofstream(folder + "/QVX.INI", std::ios::binary) << ini;
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        st = std::make_unique<qvx::Station>(loop, services, desktop, folder, options);
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        st->Start();
        store->table() = BigTable();
        store->EventWindow();
    }
    ~HeadlessStation() {
        st.reset();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    platform::Desktop desktop;
    std::unique_ptr<qvx::Station> st;
    qvx::EventBaseStore* store = nullptr;
};

void BM_FillEventGrid(benchmark::State& state) {
    HeadlessStation h;
    h.store->view.EventSortColumn = static_cast<int16_t>(state.range(0));
    for (auto _ : state) h.store->FillEventGrid();
    state.counters["rows"] = h.store->EventWindow().gridEvent.Rows() - 1;
}
BENCHMARK(BM_FillEventGrid)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_BuildEventGridRows(benchmark::State& state) {
    const qvx::EventTable t = BigTable();
    qvx::Settings settings;
    qvx::EventGridChoice choice;
    choice.today = kMoment.today;
    for (auto _ : state) {
        auto rows = qvx::BuildEventGridRows(t, settings, qvx::StringTable::Station(), choice);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BuildEventGridRows)->Unit(benchmark::kMillisecond);

void BM_CountdownTick(benchmark::State& state) {
    const qvx::EventTable t = BigTable();
    for (auto _ : state) {
        for (int ch = 1; ch <= 96; ++ch) {
            std::string s = qvx::GetNextEventCountdown(t, ch, kMoment.today + 1, kMoment.now_seconds);
            benchmark::DoNotOptimize(s);
        }
    }
}
BENCHMARK(BM_CountdownTick)->Unit(benchmark::kMillisecond);

}  // namespace
