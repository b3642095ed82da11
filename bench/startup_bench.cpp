// The whole program's start as an operator meets it: exec of `qvx --headless` on a home whose
// EventBase (Last_File, auto-loaded) holds 10,000 events, to the line the program prints once its
// start-up is done (the EventBase loaded and listed, the station ready); beside it exec of
// `qvx --version` to its exit, the floor every start pays (loading the program and its
// libraries), and `qvx --headless` on a home with no EventBase. The three are run in turn, the
// order turned each round, so that a busy machine weighs on each alike; the figures are medians.
//
// After the ready line the station is left running one second more, and the processor time its
// main thread (the thread whose id is the process's) spends in that second is read from
// /proc/PID/task/PID/schedstat (nanoseconds on the processor): the work the start-up left to the
// loop (the event list's rows, the first timers' turns), which the ready line does not count.
//
//   startup_bench [--rounds N] [--events N] [--qvx PROGRAM]
//   startup_bench --prepare HOME [--events N]
//
// Prints one line per round and then the medians: ready with the EventBase, `--version`, their
// ratio, ready with no EventBase, the main thread's milliseconds in the first second after ready
// (with the EventBase and without), and the machine's load average. Figures only; nothing is
// asserted. --prepare only writes the home the measured station gets (QVX.INI and day.ebf) into
// the folder HOME, for a profile of one start (`qvx --headless --home HOME`), and stops.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eventbase/eventbase_file.h"
#include "tests/eventbase/event_fixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A home of its own: the station's card on a loopback address of the benchmark's own (so a
// running demo station is never met), no server channels, the EventBase named as the last file.
// With `folder` the home is written there (made when missing) and kept.
struct StartupHome {
    explicit StartupHome(int events, const fs::path& folder = {}) : keep(!folder.empty()) {
        if (keep) {
            fs::create_directories(folder);
            home = folder;
        } else {
            std::string tmpl = (fs::temp_directory_path() / "qvx_startup_bench_XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) std::abort();
            home = tmpl;
        }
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
        if (!keep) fs::remove_all(home, ec);
    }
    StartupHome(const StartupHome&) = delete;
    StartupHome& operator=(const StartupHome&) = delete;
    bool keep = false;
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

void Finish(Child& c, int signal) {
    if (signal) ::kill(c.pid, signal);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(c.out);
}

// The main thread's time on the processor so far, in nanoseconds (nullopt where the kernel keeps
// no schedstat).
std::optional<double> MainThreadNs(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    std::ifstream in(path);
    double ns = 0;
    if (!(in >> ns)) return std::nullopt;
    return ns;
}

// The processor time of the whole process so far (all its threads, those ended too), in
// milliseconds, from /proc/PID/stat (to the kernel's tick, 10 ms on most).
double ProcessCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::atof(field.c_str());
        if (n == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Milliseconds from exec to the exit of `qvx --version`.
double VersionStart(const std::string& program) {
    const auto begin = Clock::now();
    Child c = Spawn({program, "--version"});
    if (c.pid < 0) {
        std::fprintf(stderr, "startup_bench: %s could not be started\n", program.c_str());
        std::exit(1);
    }
    WaitForLine(c.out, "\n");
    Finish(c, 0);
    return Ms(Clock::now() - begin);
}

struct ReadyStart {
    double ready_ms = 0;        // exec to the ready line
    double cpu_ms = 0;          // the process's processor time to then
    double main_ms = 0;         // its main thread's
    double after_ms = -1;       // the main thread's processor time in the second after it
};

ReadyStart HeadlessStart(const std::string& program, const fs::path& home) {
    ReadyStart r;
    const auto begin = Clock::now();
    Child c = Spawn({program, "--headless", "--home", home.string()});
    if (c.pid < 0) {
        std::fprintf(stderr, "startup_bench: %s could not be started\n", program.c_str());
        std::exit(1);
    }
    const bool ready = WaitForLine(c.out, "running headless");
    const auto at_ready = Clock::now();
    r.ready_ms = Ms(at_ready - begin);
    const std::optional<double> before = MainThreadNs(c.pid);
    r.cpu_ms = ProcessCpuMs(c.pid);
    r.main_ms = before ? *before / 1e6 : -1;
    if (!ready) {
        Finish(c, SIGTERM);
        std::fprintf(stderr, "startup_bench: qvx ended before it was ready\n");
        std::exit(1);
    }
    std::this_thread::sleep_until(at_ready + std::chrono::seconds(1));
    const std::optional<double> after = MainThreadNs(c.pid);
    if (before && after) r.after_ms = (*after - *before) / 1e6;
    Finish(c, SIGTERM);
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int Usage() {
    std::fprintf(stderr, "usage: startup_bench [--rounds N] [--events N] [--qvx PROGRAM] | --prepare HOME [--events N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int events = 10000;
    std::string program = QVX_PROGRAM;
    std::string prepare;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--events") events = std::clamp(std::atoi(argv[++i]), 1, 32766);
        else if (a == "--qvx") program = argv[++i];
        else if (a == "--prepare") prepare = argv[++i];
        else return Usage();
    }
    if (!prepare.empty()) {
        const StartupHome kept(events, prepare);
        return 0;
    }
    // Every datagram stays on this computer, and the station runs without a display.
    ::setenv("QVX_LOOPBACK_ONLY", "1", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    const StartupHome full(events), empty(0);
    std::printf("%s, %d events, %d rounds; load average at the start %s\n", program.c_str(), events, rounds,
                LoadAverage().c_str());
    std::printf("%-6s %10s %10s %10s %10s %10s %12s %12s\n", "round", "ready ms", "cpu ms", "main ms", "version ms",
                "empty ms", "after ready", "empty after");
    std::vector<double> ready, cpu, main_cpu, version, bare, after, bare_after;
    for (int round = 1; round <= rounds; ++round) {
        ReadyStart f, e;
        double v = 0;
        // The order turns each round: what runs first meets the cache as the last left it.
        switch (round % 3) {
            case 1:
                v = VersionStart(program);
                f = HeadlessStart(program, full.home);
                e = HeadlessStart(program, empty.home);
                break;
            case 2:
                f = HeadlessStart(program, full.home);
                e = HeadlessStart(program, empty.home);
                v = VersionStart(program);
                break;
            default:
                e = HeadlessStart(program, empty.home);
                v = VersionStart(program);
                f = HeadlessStart(program, full.home);
                break;
        }
        ready.push_back(f.ready_ms);
        cpu.push_back(f.cpu_ms);
        main_cpu.push_back(f.main_ms);
        version.push_back(v);
        bare.push_back(e.ready_ms);
        after.push_back(f.after_ms);
        bare_after.push_back(e.after_ms);
        std::printf("%-6d %10.1f %10.1f %10.1f %10.1f %10.1f %12.1f %12.1f\n", round, f.ready_ms, f.cpu_ms, f.main_ms, v,
                    e.ready_ms, f.after_ms, e.after_ms);
        std::fflush(stdout);
    }
    const double r = Median(ready), v = Median(version);
    std::printf("median: ready with %d events %.1f ms (processor time to then: all threads %.0f ms, the main thread "
                "%.1f ms), qvx --version %.1f ms, ratio %.2fx; ready with no EventBase %.1f ms\n",
                events, r, Median(cpu), Median(main_cpu), v, v > 0 ? r / v : 0.0, Median(bare));
    if (after.front() < 0) {
        std::printf("main thread in the first second after ready: n/a (no /proc/PID/task/PID/schedstat)\n");
    } else {
        std::printf("main thread in the first second after ready: %.1f ms (max %.1f) with %d events, %.1f ms with "
                    "no EventBase\n",
                    Median(after), *std::max_element(after.begin(), after.end()), events, Median(bare_after));
    }
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return 0;
}
