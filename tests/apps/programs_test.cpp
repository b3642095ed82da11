// The three programs as an operator starts them: each runs on a fresh program folder, writes
// nothing there but what it should, and stops cleanly on SIGTERM, headless and on Qt's offscreen
// screen. A second station on the same folder is refused. The station and the device server find
// a settings file naming a network card on a loopback address of this test program's own: they
// bind their fixed ports there, never where a running station or the demo sits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_home.h"
#include "tests/support/unit_address.h"

namespace fs = std::filesystem;

namespace {

struct Child {
    Child() = default;
    Child(Child&& o) noexcept : pid(o.pid), out(o.out), output(std::move(o.output)) {
        o.pid = -1;
        o.out = -1;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid = -1;
    int out = -1;   // standard output and error, merged
    std::string output;

    // Reads what the program printed until `want` appears or the time is up.
    bool WaitFor(const std::string& want, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output.find(want) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return output.find(want) != std::string::npos;
            output.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    // Reads the rest of what an ended program printed: all of it is in the pipe, up to its end,
    // however late this process comes to read it (bounded all the same).
    void ReadToEnd() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return;
            output.append(buf, static_cast<size_t>(n));
        }
    }

    // Waits until the program has taken SIGTERM over (its signal watcher blocks the signal and
    // reads it from its loop), so that a stop sent now is the program's own clean stop however
    // busy the machine is; false when that did not happen in time.
    bool WaitUntilItHandlesSigterm(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("SigBlk:", 0) != 0) continue;
                const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
                if (mask & (1ULL << (SIGTERM - 1))) return true;
            }
            ::usleep(10000);
        }
        return false;
    }

    // Waits for the program to end; its exit status, or -1 when it did not end in time.
    int Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
};

Child Start(const std::string& program, const std::vector<std::string>& args, bool offscreen) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        if (offscreen) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            ::unsetenv("QT_QPA_PLATFORM");
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    c.out = fds[0];
    return c;
}

fs::path FreshHome(const std::string& name) { return qvx_test::RunHome("programs", name); }

// The settings file of a station or device server whose only network card is on an address of
// this program's own (and, for the station, no server channel set); tessary binds nothing. The
// file's name, or "" when none is written.
std::string OwnNetwork(const std::string& program, const fs::path& home) {
    const std::string card = qvx_test::NextUnitAddress();
    if (program == "qvx") {
        std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=" + card + "\r\n";
        for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        std::ofstream(home / "QVX.INI", std::ios::binary) << ini;
        return "QVX.INI";
    }
    if (program == "brindle") {
        std::ofstream(home / "Brindle.INI", std::ios::binary)
            << "[Network_Settings]\r\nCard_1_IP=" << card << "\r\nCard_1_Port=0\r\n";
        return "Brindle.INI";
    }
    return "";
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// brindle keeps its daily log in the program folder: one file named by the day, which is the day
// the run started or (a run across midnight) the next; `found` says which the folder holds.
std::set<std::string> FilesAfter(const std::set<std::string>& files, const std::string& program,
                                  const std::set<std::string>& found) {
    std::set<std::string> want = files;
    if (program == "brindle") {
        const std::time_t now = std::time(nullptr);
        std::string name;
        for (const std::time_t t : {now, now - 24 * 3600}) {
            char day[16];
            std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&t));
            name = std::string("Brindle_") + day + ".TXT";
            if (found.count(name)) break;
        }
        want.insert(found.count(name) ? name : std::string("Brindle_") + "<today>.TXT");
    }
    return want;
}

struct ProgramRow {
    const char* name;
    const char* path;
    std::set<std::string> files_after;   // what the program leaves in a fresh folder
};

const ProgramRow kPrograms[] = {
    {"qvx", QVX_PROGRAM, {"QVX.lock", "TARSEL QVX LOGS"}},   // the lock and the activity log
    {"brindle", BRINDLE_PROGRAM, {}},
    {"tessary", TESSARY_PROGRAM, {}},
};

// Each run of the program tests keeps its homes apart: a second run in the same tree (or a second
// test asking for the same name) gets a home of its own and leaves the first one's files alone,
// and an output folder another user made, which this user may not write, sends the home to the
// temporary folder instead of failing the test.
TEST(ProgramHomes, TwoRunsNeverShareOrEmptyEachOthersHome) {
    const fs::path first = FreshHome("qvx-headless");
    std::ofstream(first / "QVX.INI") << "[General_Settings]\r\n";
    const fs::path second = FreshHome("qvx-headless");
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first / "QVX.INI"));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_TRUE(fs::is_empty(second));

    if (::geteuid() == 0) return;   // root writes every folder
    const fs::path other = FreshHome("another-users-output");
    fs::create_directories(other / "programs");
    fs::permissions(other / "programs", fs::perms::owner_read | fs::perms::owner_exec);
    const char* was = std::getenv("QVX_TEST_OUTPUT");
    const std::string kept = was ? was : "";
    ::setenv("QVX_TEST_OUTPUT", other.c_str(), 1);
    fs::path home;
    EXPECT_NO_THROW(home = FreshHome("qvx-headless"));
    if (was) ::setenv("QVX_TEST_OUTPUT", kept.c_str(), 1); else ::unsetenv("QVX_TEST_OUTPUT");
    fs::permissions(other / "programs", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(home));
    std::ofstream(home / "QVX.INI") << "[General_Settings]\r\n";
    EXPECT_TRUE(fs::exists(home / "QVX.INI"));
}

TEST(Programs, RunHeadlessAndStopOnSigterm) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const fs::path home = FreshHome(std::string(p.name) + "-headless");
        std::set<std::string> files = p.files_after;
        if (const std::string ini = OwnNetwork(p.name, home); !ini.empty()) files.insert(ini);
        Child c = Start(p.path, {"--home", home.string(), "--headless"}, false);
        ASSERT_GT(c.pid, 0);
        // tessary reports the lists it read; the others say they run.
        ASSERT_TRUE(c.WaitFor(p.name == std::string("tessary") ? "ICONS:" : "(Ctrl-C stops it)",
                              std::chrono::seconds(20)))
            << c.output;
        ::kill(c.pid, SIGTERM);
        EXPECT_EQ(c.Wait(std::chrono::seconds(20)), 0) << c.output;
        {
            const auto entries = Entries(home);
            EXPECT_EQ(entries, FilesAfter(files, p.name, entries));
        }
        if (p.name == std::string("qvx")) {
            // The station's day in its activity log: one file, started and closed.
            const auto logs = Entries(home / "TARSEL QVX LOGS");
            ASSERT_EQ(logs.size(), 1u);
            std::ifstream in(home / "TARSEL QVX LOGS" / *logs.begin(), std::ios::binary);
            const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(log.find(" Program Started\r\n"), std::string::npos) << log;
            EXPECT_NE(log.find(" Program Closing\r\n"), std::string::npos) << log;
        }
    }
}

TEST(Programs, WithoutADisplayTheyFallBackToHeadless) {
    const fs::path home = FreshHome("qvx-nodisplay");
    OwnNetwork("qvx", home);
    Child c = Start(QVX_PROGRAM, {"--home", home.string()}, false);
    ASSERT_TRUE(c.WaitFor("(Ctrl-C stops it)", std::chrono::seconds(20))) << c.output;
    EXPECT_NE(c.output.find("no display found"), std::string::npos) << c.output;
    ::kill(c.pid, SIGTERM);
    EXPECT_EQ(c.Wait(std::chrono::seconds(20)), 0);
}

TEST(Programs, RunOnTheOffscreenScreenAndStopOnSigterm) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const fs::path home = FreshHome(std::string(p.name) + "-gui");
        std::set<std::string> files = p.files_after;
        if (const std::string ini = OwnNetwork(p.name, home); !ini.empty()) files.insert(ini);
        Child c = Start(p.path, {"--home", home.string()}, true);
        ASSERT_GT(c.pid, 0);
        // Give the window time to come up; then a stop must still be clean. The stop is sent once
        // the program handles it, not after a guessed time.
        c.WaitFor("\x01never", std::chrono::milliseconds(1500));
        ASSERT_TRUE(c.WaitUntilItHandlesSigterm(std::chrono::seconds(20))) << c.output;
        ::kill(c.pid, SIGTERM);
        EXPECT_EQ(c.Wait(std::chrono::seconds(20)), 0) << c.output;
        {
            const auto entries = Entries(home);
            EXPECT_EQ(entries, FilesAfter(files, p.name, entries));
        }
    }
}

TEST(Programs, ASecondStationOnTheSameFolderIsRefused) {
    const fs::path home = FreshHome("qvx-twice");
    OwnNetwork("qvx", home);
    Child first = Start(QVX_PROGRAM, {"--home", home.string(), "--headless"}, false);
    ASSERT_TRUE(first.WaitFor("(Ctrl-C stops it)", std::chrono::seconds(20))) << first.output;
    Child second = Start(QVX_PROGRAM, {"--home", home.string(), "--headless"}, false);
    EXPECT_EQ(second.Wait(std::chrono::seconds(20)), 1);
    second.ReadToEnd();
    EXPECT_NE(second.output.find("Program already running"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(
                  "This program is already running.  Please check if it has been minimized."),
              std::string::npos);
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(std::chrono::seconds(20)), 0);
}

TEST(Programs, AnswerHelpVersionAndBadOptions) {
    struct Row { const char* path; std::vector<std::string> args; int rc; const char* says; };
    const Row rows[] = {
        {QVX_PROGRAM, {"--version"}, 0, "qvx 3.0.70"},
        {QVX_PROGRAM, {"--help"}, 0, "--home DIR"},
        {BRINDLE_PROGRAM, {"--version"}, 0, "brindle "},
        {TESSARY_PROGRAM, {"--version"}, 0, "tessary 1.0.0"},
        {QVX_PROGRAM, {"--frobnicate"}, 2, "unknown option"},
        {QVX_PROGRAM, {"--home", "/nonexistent/qvx-home"}, 2, "does not exist"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + r.args[0]);
        Child c = Start(r.path, r.args, false);
        EXPECT_EQ(c.Wait(std::chrono::seconds(20)), r.rc);
        c.ReadToEnd();
        EXPECT_NE(c.output.find(r.says), std::string::npos) << c.output;
    }
}

}  // namespace
