// The clip store at catalogue sizes: a full load of a domain into all 21 sorted indexes (what a
// bulk clip file or a full clip list does at start-up), and a filtered, sorted view over a large
// catalogue (what the SpotBase grid asks on every new filter or sort column).
//
// BM_ColdLoad measures what a station start does: each run is a fresh process (this program
// started again with --cold-load), which sizes the store, loads the catalogue and places every
// row in every index, all of it timed, with or without transparent huge pages. It reports the
// store's peak memory and the cost per clip. A cold load can be run by hand too:
//   vozavivav_bench --cold-load 1000000 [--no-huge-pages]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/clock.h"
#include "server_link/server_domain.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {
namespace {

// Clips as a news and commercials catalogue holds them: unique IDs, descriptions from a few
// hundred phrases with numbers, a few dozen agencies and types, random durations and dates, the
// user fields mostly empty.
std::vector<VozavIvavId> MakeCatalogue(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
    static const char* words[] = {"Evening", "news", "promo", "Spot", "weather", "Cup", "final",
                                  "highlights", "interview", "Car", "dealer", "summer", "SALE",
                                  "opener", "bumper", "trailer"};
    std::vector<VozavIvavId> out;
    out.reserve(static_cast<size_t>(n));
    char buf[64];   // room for any int the formats below could print
    for (int i = 0; i < n; ++i) {
        VozavIvavId r;
        std::snprintf(buf, sizeof buf, "%c%07d", 'A' + pick(26), pick(10000000));
        r.ID = std::string(buf, 8);
        r.ID[7] = static_cast<char>('0' + i % 10);
        std::snprintf(buf, sizeof buf, "%08d", i);   // unique
        r.ID = std::string(1, static_cast<char>('A' + pick(26))) + std::string(buf + 1, 7);
        r.ExtID = std::string(words[pick(16)]) + "_" + std::to_string(pick(1000000));
        r.FamilyID = pick(5) ? r.ID : out.empty() ? r.ID : out[static_cast<size_t>(pick(static_cast<int>(out.size())))].ID;
        r.OwnParent = r.FamilyID == r.ID;
        r.ExtFamilyID = r.ExtID;
        r.Description = std::string(words[pick(16)]) + " " + words[pick(16)] + " " + std::to_string(pick(500));
        std::snprintf(buf, sizeof buf, "00:%02d:%02d;%02d", pick(5), pick(60), pick(30));
        r.Duration = buf;
        r.SOM = pick(4) ? "00:00:00;00" : "01:00:00;00";
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", 1 + pick(12), 1 + pick(28), 2024 + pick(4));
        r.KillDate = pick(3) ? DateSerial(2027, 12, 31) : ParseClipDate(buf).value_or(qvx::DateValue{});
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d 10:00:00", 1 + pick(12), 1 + pick(28), 2020 + pick(6));
        r.RecordDate = ParseClipDate(buf).value_or(qvx::DateValue{});
        r.Agency = pick(5) ? "Agency " + std::to_string(pick(40)) : "";
        r.ClipType = pick(4) ? std::string("T") + std::to_string(pick(12)) : "";
        r.VideoFormat = pick(2) ? "16:9 ProRes" : "4:3 DV25";
        r.UserName = pick(2) ? "operator" + std::to_string(pick(8)) : "";
        r.UF1 = pick(10) ? "" : "campaign " + std::to_string(pick(100));
        r.Title = pick(3) ? "" : std::string(words[pick(16)]) + " " + std::to_string(pick(100));
        out.push_back(std::move(r));
    }
    return out;
}

struct Bench {
    platform::ManualClock clock;
    std::array<ServerDomain, 9> domains{};
    struct Site : VozavIvavStoreSite {
        std::array<ServerDomain, 9>& domains;
        explicit Site(std::array<ServerDomain, 9>& d) : domains(d) {}
        ServerDomain* StoreDomain(int d) override { return &domains[static_cast<size_t>(d)]; }
    } site{domains};
    VozavIvavStore store;
    explicit Bench(int32_t capacity)
        : store(clock, nullptr, VideoStandard::Ntsc, site) {
        std::array<int32_t, 9> caps{};
        caps[1] = capacity;
        store.AllocateVozavIvav(caps);
        domains[1].LongIDs = true;
    }
};

void BM_FullLoadIntoAllIndexes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<VozavIvavId> clips = MakeCatalogue(n, 11);
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Bench>(n + 1);
        b->domains[1].ListInProgress = true;
        state.ResumeTiming();
        for (const VozavIvavId& c : clips) b->store.AddOrUpdateVozavIvavId(1, c);
        benchmark::DoNotOptimize(b->store.Table(1)->RowCount);
        state.PauseTiming();
        if (b->store.Table(1)->RowCount != n) state.SkipWithError("rows missing");
        state.counters["full_compares_per_clip"] =
            static_cast<double>(b->store.FullComparisons()) / n;
        b.reset();   // freeing the catalogue is not part of the load
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FullLoadIntoAllIndexes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterAndSortView(benchmark::State& state) {
    const int n = 100000;
    Bench b(n + 1);
    for (const VozavIvavId& c : MakeCatalogue(n, 12)) b.store.AddOrUpdateVozavIvavId(1, c);
    // A search over several columns (new filter: every row tested), then a change of sort
    // column and direction (no re-test).
    const char* filters[] = {"CODE LIKE '*news*' OR DESCRIPTION LIKE '*news*' OR AGENCY LIKE '*news*'",
                             "DESCRIPTION LIKE '*SALE*' OR TITLE LIKE '*sale*'"};
    int k = 0;
    int32_t shown = 0;
    for (auto _ : state) {
        b.store.BuildVozavIvavView(1, filters[k % 2], 1 + k % 20, k % 3 != 0);
        shown = b.store.Table(1)->ViewCount;
        ++k;
    }
    state.counters["rows_shown"] = shown;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FilterAndSortView)->Unit(benchmark::kMillisecond);

void BM_ResortOnly(benchmark::State& state) {
    const int n = 100000;
    Bench b(n + 1);
    for (const VozavIvavId& c : MakeCatalogue(n, 13)) b.store.AddOrUpdateVozavIvavId(1, c);
    b.store.BuildVozavIvavView(1, "DESCRIPTION LIKE '*news*'", 0, true);
    int k = 0;
    for (auto _ : state) {
        b.store.BuildVozavIvavView(1, "DESCRIPTION LIKE '*news*'", k % 21, true);
        ++k;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResortOnly)->Unit(benchmark::kMillisecond);

// The most memory this process has held resident, in bytes: the kernel's high-water mark of this
// program's own memory (getrusage's figure would also count the memory of the benchmark process
// that started it, which the child shares until it runs this program again).
size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return static_cast<size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    }
    return 0;
}

// Resident memory of this process now, in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// What a station start does with a catalogue: size the store and load it. Kept out of line so
// that an instruction count can be taken of it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*::ColdLoad(*'
//       vozavivav_bench --cold-load 100000
// stored_at: when every row was stored, before the rows were placed in the indexes.
[[gnu::noinline]] std::unique_ptr<Bench> ColdLoad(const std::vector<VozavIvavId>& clips,
                                                  std::chrono::steady_clock::time_point& stored_at) {
    const int n = static_cast<int>(clips.size());
    auto b = std::make_unique<Bench>(n + 1);
    b->domains[1].ListInProgress = true;
    for (const VozavIvavId& c : clips) b->store.AddOrUpdateVozavIvavId(1, c);
    stored_at = std::chrono::steady_clock::now();
    b->store.FlushPendingRows(1);
    b->domains[1].ListInProgress = false;
    return b;
}

// The child side of BM_ColdLoad: prints "<ms> <peak bytes> <full compares per clip>".
int ColdLoadChild(int n, bool huge_pages) {
#ifdef PR_SET_THP_DISABLE
    if (!huge_pages) (void)prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
    std::vector<VozavIvavId> clips = MakeCatalogue(n, 11);
    const size_t before = ResidentBytes();
    rusage at_start{};
    getrusage(RUSAGE_SELF, &at_start);
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point stored_at;
    std::unique_ptr<Bench> b = ColdLoad(clips, stored_at);
    const int32_t rows = b->store.Table(1)->RowCount;
    const auto end = std::chrono::steady_clock::now();
    if (rows != n) return 2;
    // Where the memory lies, for whoever runs a cold load by hand.
    const VozavIvavTable& t = *b->store.Table(1);
    size_t index_bytes = 0;
    for (int i = 1; i <= kVozavIvavIndexCount; ++i) index_bytes += t.Index[static_cast<size_t>(i)].BytesHeld();
    std::fprintf(stderr, "rows stored in %.1f ms, placed in the indexes in %.1f ms\n",
                 std::chrono::duration<double, std::milli>(stored_at - start).count(),
                 std::chrono::duration<double, std::milli>(end - stored_at).count());
    std::fprintf(stderr, "rows %zu B each, %.1f MiB stored; texts %.1f MiB (%zu distinct); indexes %.1f MiB (%.0f B a clip)\n",
                 sizeof(VozavIvavRow), static_cast<double>(t.Rows.size() * sizeof(VozavIvavRow)) / 1048576.0,
                 static_cast<double>(t.Texts.BytesHeld()) / 1048576.0, t.Texts.Count(),
                 static_cast<double>(index_bytes) / 1048576.0, static_cast<double>(index_bytes) / n);
    // A fingerprint of every index's order, so that two builds can be seen to order alike.
    uint64_t orders = 0xcbf29ce484222325ULL;
    for (int i = 1; i <= kVozavIvavIndexCount; ++i) {
        t.Index[static_cast<size_t>(i)].Walk(true, [&](int32_t row) {
            orders = (orders ^ static_cast<uint64_t>(row)) * 0x100000001b3ULL;
            return true;
        });
    }
    std::fprintf(stderr, "orders fingerprint %016llx\n", static_cast<unsigned long long>(orders));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
    std::fprintf(stderr, "load: %.1f ms user, %.1f ms system, %ld page faults\n",
                 (seconds(usage.ru_utime) - seconds(at_start.ru_utime)) * 1000.0,
                 (seconds(usage.ru_stime) - seconds(at_start.ru_stime)) * 1000.0,
                 usage.ru_minflt - at_start.ru_minflt);
    const size_t peak = PeakResidentBytes();
    std::printf("%.3f %zu %.3f\n", std::chrono::duration<double, std::milli>(end - start).count(),
                peak > before ? peak - before : 0,
                static_cast<double>(b->store.FullComparisons()) / n);
    return 0;
}

char* g_self = nullptr;

void BM_ColdLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool huge = state.range(1) != 0;
    const std::string count = std::to_string(n);
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv = {g_self, const_cast<char*>("--cold-load"), const_cast<char*>(count.c_str())};
        if (!huge) argv.push_back(const_cast<char*>("--no-huge-pages"));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string text;
        char buf[256];
        for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(got));
        close(out[0]);
        int status = 0;
        if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the loading process failed");
            return;
        }
        double ms = 0, per_clip_compares = 0;
        size_t peak = 0;
        if (std::sscanf(text.c_str(), "%lf %zu %lf", &ms, &peak, &per_clip_compares) != 3) {
            state.SkipWithError("no figures from the loading process");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        state.counters["us_per_clip"] = ms * 1000.0 / n;
        state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
        state.counters["MiB_per_100k"] = static_cast<double>(peak) / (1024.0 * 1024.0) * 100000.0 / n;
        state.counters["full_compares_per_clip"] = per_clip_compares;
    }
}
BENCHMARK(BM_ColdLoad)
    ->ArgNames({"clips", "huge_pages"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvx

int main(int argc, char** argv) {
    qvx::g_self = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "--cold-load") == 0) {
        const bool huge = !(argc >= 4 && std::strcmp(argv[3], "--no-huge-pages") == 0);
        return qvx::ColdLoadChild(std::atoi(argv[2]), huge);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
