// The EventBase at the size of a busy station: 10,000 events (and 20,000 and 30,000, the table's
// reach) saved to and loaded from an .ebf file, the disk's own part of a save (write and fsync of
// the same bytes), the start-up load and a mirror copy from the partner station, one refill of
// the event list (the window's grid on a headless station), the rows alone, and one tick of the
// next-event countdowns (96 channels over the whole table, in one walk, and as it was, one walk
// per channel), runs failing at one moment marked in the list, and one event stored by the editor
// or deleted in a list of 1,500 and 10,000 (its row alone, and the whole list as it once was).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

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

qvx::EventTable BigTable(int events = kEvents) {
    qvx::EventTable t;
    t.Reserve(events + 1);
    for (int n = 0; n < events; ++n) {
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
    const qvx::EventTable t = BigTable(static_cast<int>(state.range(0)));
    const std::string path = TempPath("eventbase_bench_save");
    for (auto _ : state) {
        if (qvx::SaveEventBase(t, path)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveEventBase)->Arg(kEvents)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The disk's part of a save: the bytes of the file written with write(2) in the save's buffer-fulls
// and made durable with fsync, no formatting; and the same without the fsync.
void BM_FileWriteAndFsync(benchmark::State& state) {
    const std::string bytes = qvx::WriteEventBaseBytes(BigTable(kEvents));
    const std::string path = TempPath("eventbase_bench_disk");
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        bool ok = true;
        for (size_t at = 0; at < bytes.size() && ok; at += 1 << 18) {
            const size_t n = std::min<size_t>(1 << 18, bytes.size() - at);
            ok = ::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
        }
        if (sync && ::fsync(fd) != 0) ok = false;
        ::close(fd);
        if (!ok) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_FileWriteAndFsync)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Second argument: the threads the file's pieces are read on (1: one pass, a buffer-full at a time).
void BM_LoadEventBase(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    const std::string path = TempPath("eventbase_bench_load");
    qvx::SaveEventBase(BigTable(events), path);
    qvx::ParallelRead how = qvx::DefaultParallelRead();
    how.threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        qvx::EventBaseParse p = qvx::LoadEventBase(path, kMoment, qvx::kEventBaseReadChunk, how);
        if (!p.table || p.table->UBound() != events) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(p);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadEventBase)
    ->ArgsProduct({{kEvents, 20000, 30000}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same without the disk: building the file's bytes, and reading them; growth to the table's
// reach.
void BM_WriteEventBaseBytes(benchmark::State& state) {
    const qvx::EventTable t = BigTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes = qvx::WriteEventBaseBytes(t);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteEventBaseBytes)->Arg(kEvents)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_ParseEventBaseBytes(benchmark::State& state) {
    const std::string bytes = qvx::WriteEventBaseBytes(BigTable(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        qvx::EventBaseParse p = qvx::ParseEventBaseBytes(bytes, kMoment);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ParseEventBaseBytes)->Arg(kEvents)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);

// A station without a screen, its event list window made, 10,000 events in its table.
struct HeadlessStation {
    explicit HeadlessStation(int events = kEvents)
        : folder(TempPath("eventbase_bench_home")), services(folder, folder) {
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
        store->table() = BigTable(events);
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

// Runs of N events failing at one moment (8, and 96: one on every channel): each marks its
// event's row in the list ("Failed: "), and the list shows them once the moment has passed (the
// loop run a few milliseconds). The marks are taken away again outside the timing (a run of the
// next day starts).
void BM_RunFailuresMarked(benchmark::State& state) {
    HeadlessStation h;
    const int failures = static_cast<int>(state.range(0));
    const int stride = kEvents / failures;
    for (auto _ : state) {
        for (int k = 0; k < failures; ++k) h.store->MarkRunFailed(1 + k * stride, h.store->Today());
        h.clock.Advance(std::chrono::milliseconds(qvx::kEventRowsDelayMs + 1));
        state.PauseTiming();
        if (!h.store->RunFailed(1)) state.SkipWithError("no mark");
        h.clock.SetLocal(h.clock.LocalNow().Plus(86400000));   // the next day, with no day of ticks
        for (int k = 0; k < failures; ++k) h.store->RunStarting(1 + k * stride);
        h.clock.Advance(std::chrono::milliseconds(qvx::kEventRowsDelayMs + 1));
        state.ResumeTiming();
    }
    state.counters["rows"] = h.store->EventWindow().gridEvent.Rows() - 1;
}
BENCHMARK(BM_RunFailuresMarked)->Arg(8)->Arg(96)->Unit(benchmark::kMillisecond);

// The editor stores an event whose From date it changed (its row moves between its place and the
// top of the list, sorted by From), in a list of 1,500 and of 10,000 events: the row moved alone,
// and (the second argument 1) the whole list built again, as every store once did.
void BM_EditorStoresEvent(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    HeadlessStation h(events);
    const bool whole = state.range(1) != 0;
    qvx::EventTable& table = h.store->table();
    int k = 0;
    for (auto _ : state) {
        // Each event moves to the top and back again.
        const int index = 1 + ((k / 2) * 7919) % events;
        qvx::EventRecord e = *std::as_const(table).Event(index);
        e.overall.FromDate = e.overall.FromDate + (k % 2 == 0 ? 4000 : -4000) * qvx::kOneDay;
        e.overall.Sort = qvx::FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        table.Store(e, index);
        if (whole) {
            h.store->FillEventGrid();
        } else {
            h.store->EditorStoredEvent(index);
        }
        ++k;
    }
    state.counters["rows"] = h.store->EventWindow().gridEvent.Rows() - 1;
}
BENCHMARK(BM_EditorStoresEvent)->Args({1500, 0})->Args({1500, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// An event deleted from the list (Delete in the list, or a One Time event's end), in a list of
// 1,500 and of 10,000 events: its row taken out alone, and (1) the whole list built again, as
// every delete once did. The event is stored again outside the timing.
void BM_DeleteEvent(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    HeadlessStation h(events);
    const bool whole = state.range(1) != 0;
    qvx::EventTable& table = h.store->table();
    int k = 0;
    for (auto _ : state) {
        const int index = 1 + (k++ * 7919) % events;
        const qvx::EventRecord e = *std::as_const(table).Event(index);
        if (whole) {
            table.Free(index);
            h.store->FillEventGrid();
        } else {
            h.store->DeleteEvent(index);
        }
        state.PauseTiming();
        table.Store(e, 0);
        h.store->EditorStoredEvent(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = h.store->EventWindow().gridEvent.Rows() - 1;
}
BENCHMARK(BM_DeleteEvent)->Args({1500, 0})->Args({1500, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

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
    qvx::ChannelCountdowns countdowns;
    for (auto _ : state) {
        qvx::GetNextEventCountdowns(t, kMoment.today + qvx::kOneDay, kMoment.now_seconds, countdowns);
        benchmark::DoNotOptimize(countdowns);
    }
}
BENCHMARK(BM_CountdownTick)->Unit(benchmark::kMillisecond);

// The countdowns as the station filled them before: one walk of the table per channel.
void BM_CountdownTickPerChannel(benchmark::State& state) {
    const qvx::EventTable t = BigTable();
    for (auto _ : state) {
        for (int ch = 1; ch <= 96; ++ch) {
            std::string s = qvx::GetNextEventCountdown(t, ch, kMoment.today + qvx::kOneDay, kMoment.now_seconds);
            benchmark::DoNotOptimize(s);
        }
    }
}
BENCHMARK(BM_CountdownTickPerChannel)->Unit(benchmark::kMillisecond);

// The start-up's load of Last_File into a running station's store (the file read and parsed, the
// table handed over).
void BM_StartupLoad(benchmark::State& state) {
    HeadlessStation h;
    const std::string path = h.folder + "/startup.ebf";
    qvx::SaveEventBase(BigTable(), path);
    for (auto _ : state) {
        if (h.store->LoadForStartup(path)) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond);

// A complete copy of the partner station's table takes this one's place: the list refilled and
// the copy saved into the open EventBase file (fsync included). The copy handed over is made
// outside the timing.
void BM_MirrorCopy(benchmark::State& state) {
    HeadlessStation h;
    const std::string path = h.folder + "/mirror.ebf";
    h.store->ShowEventBaseFile(path);
    const qvx::EventTable partner = BigTable();
    for (auto _ : state) {
        state.PauseTiming();
        qvx::EventTable copy = partner;
        state.ResumeTiming();
        h.store->ApplyMirror(std::move(copy));
    }
}
BENCHMARK(BM_MirrorCopy)->Unit(benchmark::kMillisecond);

// The table of one moment the master keeps for a backup's copy when the copy begins (the
// redundancy link answers the whole copy from it): one copy of the table on the main thread.
void BM_CopySnapshot(benchmark::State& state) {
    const qvx::EventTable table = BigTable();
    for (auto _ : state) {
        auto kept = std::make_shared<const qvx::EventTable>(table);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_CopySnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
