// The whole program's start as an operator meets it: exec of `qvx --headless` on a home whose
// EventBase (Last_File, auto-loaded) holds 10,000 events, to the line the program prints once its
// start-up is done (the EventBase loaded and listed, the station ready); beside it exec of
// `qvx --version` to its exit, the floor every start pays (loading the program and its
// libraries). Both run in the same process so that their figures are comparable on a busy machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eventbase/eventbase_file.h"
#include "tests/eventbase/event_fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A home of its own: the station's card on a loopback address of the benchmark's own (so a
// running demo station is never met), no server channels, the EventBase named as the last file.
struct StartupHome {
    explicit StartupHome(int events) {
        std::string tmpl = (fs::temp_directory_path() / "qvx_startup_bench_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        home = tmpl;
        const std::string ebf = (home / "day.ebf").string();
        qvx::EventTable t;
        t.Reserve(events + 1);
        for (int n = 0; n < events; ++n) {
            qvx::EventRecord e = eventbase_test::FullEvent(n % 300);
            e.server[0].Server = static_cast<int16_t>(1 + n % 96);
            *t.Event(t.Append()) = e;
        }
        if (events > 0 && qvx::SaveEventBase(t, ebf)) std::abort();
        std::ofstream ini(home / "QVX.INI", std::ios::binary);
        ini << "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.88.1\r\n";
        // Never the computer's clock from a server's, whatever answers (the benchmark may run as root).
        ini << "[General_Settings]\r\nUpdate_PC_Clock=0\r\n";
        if (events > 0) ini << "EventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" << ebf << "\r\n";
    }
    ~StartupHome() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path home;
};

struct Child {
    pid_t pid = -1;
    int out = -1;   // the child's standard output
};

Child Spawn(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::setenv("QVX_LOOPBACK_ONLY", "1", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    c.out = pipe_fds[0];
    return c;
}

// Reads the child's output until a line holds `marker` (true) or the output ends (false).
bool WaitForLine(int fd, const char* marker) {
    std::string seen;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(marker) != std::string::npos) return true;
    }
}

// Ends the child and gives its processor time (user and system) in seconds.
double Finish(Child& c, int signal) {
    if (signal) ::kill(c.pid, signal);
    int status = 0;
    struct rusage usage {};
    ::wait4(c.pid, &status, 0, &usage);
    ::close(c.out);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_ExecToReady(benchmark::State& state) {
    const StartupHome h(static_cast<int>(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        Child c = Spawn({QVX_PROGRAM, "--headless", "--home", h.home.string()});
        if (c.pid < 0) {
            state.SkipWithError("qvx could not be started");
            break;
        }
        const bool ready = WaitForLine(c.out, "running headless");
        const auto end = Clock::now();
        cpu += Finish(c, SIGTERM);
        if (!ready) {
            state.SkipWithError("qvx ended before it was ready");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.counters["events"] = static_cast<double>(state.range(0));
    // The program's own processor time to its end (the shut-down after the signal included): the
    // part of the start a loaded machine does not stretch.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExecToReady)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExecVersion(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        Child c = Spawn({QVX_PROGRAM, "--version"});
        if (c.pid < 0) {
            state.SkipWithError("qvx could not be started");
            break;
        }
        WaitForLine(c.out, "\n");
        cpu += Finish(c, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExecVersion)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
