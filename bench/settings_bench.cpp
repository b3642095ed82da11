// How long the station's settings take to save and load: a settings dialog's OK waits for
// SaveSettings, and start-up waits for LoadSettings. Measured on the whole of QVX.INI as a fresh
// station writes it (every section, about 5,400 keys and 125 KB), with the file on the temporary
// folder's disk (the save flushes it to disk every time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/settings_store.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "settings_bench_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void BM_SaveSettings(benchmark::State& state) {
    Folder folder;
    qvx::Settings s;
    s.paths = qvx::IniPathsFor(folder.path.string());
    qvx::LoadSettings(s);
    for (auto _ : state) {
        if (!qvx::SaveSettings(s).ok()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(s.paths.MainIniPath));
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state) {
    Folder folder;
    qvx::Settings s;
    s.paths = qvx::IniPathsFor(folder.path.string());
    qvx::LoadSettings(s);
    qvx::SaveSettings(s);
    for (auto _ : state) {
        qvx::Settings fresh;
        fresh.paths = s.paths;
        benchmark::DoNotOptimize(qvx::LoadSettings(fresh));
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

// The save without the disk: building the table and setting every key in memory.
void BM_SaveSettingsInMemory(benchmark::State& state) {
    qvx::Settings s;
    platform::IniFile empty;
    qvx::LoadSettingsFrom(s, empty);
    for (auto _ : state) {
        platform::IniFile file;
        qvx::SaveSettingsTo(s, file);
        benchmark::DoNotOptimize(file.Bytes());
    }
}
BENCHMARK(BM_SaveSettingsInMemory)->Unit(benchmark::kMicrosecond);

// The load without the disk: building the table and reading every key from the file in memory.
void BM_LoadSettingsInMemory(benchmark::State& state) {
    qvx::Settings s;
    platform::IniFile file;
    qvx::LoadSettingsFrom(s, file);
    qvx::SaveSettingsTo(s, file);
    for (auto _ : state) {
        qvx::Settings fresh;
        benchmark::DoNotOptimize(qvx::LoadSettingsFrom(fresh, file));
    }
    state.counters["keys"] = static_cast<double>(qvx::SettingsTable(s).Keys().size());
}
BENCHMARK(BM_LoadSettingsInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
