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
#include "core/umd_settings.h"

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

// UMD.INI as a full station writes it: four displays set up on each of the 97 channels (97
// sections of 64 keys, about 6,300 lines). The server settings dialog's Apply And Save writes it
// whole over the file there (and flushes it to disk); start-up reads it.
qvx::UmdSettings FullUmdTable() {
    qvx::UmdSettings table;
    for (int c = 0; c < qvx::kServerChannelCount; ++c) {
        for (int j = 1; j <= qvx::kUmdDisplays; ++j) {
            qvx::UmdDisplaySettings& d = table.At(c, j);
            d.IPAddress = "127.0.6." + std::to_string(j);
            d.TCPPort = std::to_string(9800 + j);
            d.VirtualGPI = static_cast<int16_t>(c * 4 + j);
            d.TallyType = qvx::kTallyRecording;
            d.Address = std::to_string(c);
            d.Line = {qvx::kLineId, qvx::kLineStatus, qvx::kLineTimecode};
        }
    }
    return table;
}

void BM_UmdLoadFile(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / qvx::kUmdIniName).string();
    const qvx::UmdSettings table = FullUmdTable();
    if (!qvx::SaveUmdSettingsFile(path, table).ok()) state.SkipWithError("save failed");
    for (auto _ : state) {
        const qvx::UmdSettings read = qvx::LoadUmdSettingsFile(path);
        if (!(read == table)) state.SkipWithError("read back another table");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_UmdLoadFile)->Unit(benchmark::kMillisecond);

void BM_UmdSaveFile(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / qvx::kUmdIniName).string();
    const qvx::UmdSettings table = FullUmdTable();
    qvx::SaveUmdSettingsFile(path, table);
    for (auto _ : state) {
        if (!qvx::SaveUmdSettingsFile(path, table).ok()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_UmdSaveFile)->Unit(benchmark::kMillisecond);

// The same without the disk: the table from a parsed file, and the table into a parsed file.
void BM_UmdReadInMemory(benchmark::State& state) {
    platform::IniFile file;
    qvx::PutUmdSettings(FullUmdTable(), file);
    for (auto _ : state) benchmark::DoNotOptimize(qvx::UmdSettingsFrom(file));
}
BENCHMARK(BM_UmdReadInMemory)->Unit(benchmark::kMicrosecond);

void BM_UmdWriteInMemory(benchmark::State& state) {
    const qvx::UmdSettings table = FullUmdTable();
    platform::IniFile file;
    qvx::PutUmdSettings(table, file);
    for (auto _ : state) {
        qvx::PutUmdSettings(table, file);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_UmdWriteInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
