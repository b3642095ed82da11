// The tape-deck and router simulator programs themselves: their options, the links they make for
// the device server's settings (and take away again when stopped), and a link they cannot make,
// which ends the program with the reason instead of leaving the device server a path to nowhere.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// One run of a simulator program, its standard output and error kept apart.
struct Program {
    // Above zero only while there is a child not yet reaped; Exited sets it back to -1, which Stop
    // and the destructor read as nothing left to signal.
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    // Grows over the whole run, so a text that arrives split over two reads is still found.
    std::string output;
    std::string errors;
    int status = -1;   // exit status, 128 + signal, or -1 while it runs

    // Forks and runs the program with its output and error on two pipes. The child's own pipe ends
    // close at execv through O_CLOEXEC, leaving just its descriptors 1 and 2; a program that
    // cannot be run shows as status 127.
    void Start(const std::string& program, const std::vector<std::string>& args) {
        int o[2];
        int e[2];
        ASSERT_EQ(::pipe2(o, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(e, O_CLOEXEC), 0);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(o[1], 1);
            ::dup2(e[1], 2);
            // execv wants a null-ended array of char pointers; they point into the caller's
            // strings, which last until the new program replaces the child.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(o[1]);
        ::close(e[1]);
        // The read ends are made non-blocking because Drain reads until nothing is left, which
        // would otherwise hang on a quiet program.
        out = o[0];
        err = e[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
        ::fcntl(err, F_SETFL, O_NONBLOCK);
    }
    // Takes what both pipes hold now; a read ends its loop with 0 at the end of the pipe or -1
    // when it is empty for the moment.
    void Drain() {
        char buf[1024];
        ssize_t n;
        while ((n = ::read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
        while ((n = ::read(err, buf, sizeof buf)) > 0) errors.append(buf, static_cast<size_t>(n));
    }
    // Reaps the child without blocking. Once reaped, its number may be given to another process,
    // so pid is cleared and status holds the result.
    bool Exited() {
        if (pid <= 0) return true;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) != pid) return false;
        pid = -1;
        // A program killed by an unhandled SIGTERM (15) gives 143, so a 0 from Stop means it ended
        // by itself.
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        // Picks up what the program wrote between the last read and its end.
        Drain();
        return true;
    }
    // Waits (at most 10 s) until the program has ended or its output holds the text.
    void WaitFor(const std::string& text) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            Drain();
            // An empty text waits for the end alone. Running out of time is not reported here:
            // status stays -1 for the caller to check.
            if (Exited() || (!text.empty() && output.find(text) != std::string::npos)) return;
            // Output wakes the loop early; the 20 ms limit lets it look again for an exit.
            pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
            ::poll(p, 2, 20);
        }
    }
    // Returns -1 when the program outlasts the wait; the destructor then kills it.
    int Stop() {
        if (pid > 0) ::kill(pid, SIGTERM);
        WaitFor("");
        return status;
    }
    // A failed ASSERT leaves the test early, so a program still running is killed and reaped here.
    ~Program() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
        if (err >= 0) ::close(err);
    }
};

struct Sim {
    const char* name;
    const char* path;
};
const Sim kSims[] = {{"qvx-deck-sim", QVX_DECK_SIM_PROGRAM}, {"qvx-router-sim", QVX_ROUTER_SIM_PROGRAM}};

TEST(SerialSimProgram, LinksEachLineAndTakesTheLinksAwayWhenStopped) {
    for (const Sim& sim : kSims) {
        SCOPED_TRACE(sim.name);
        qvx_test::TempFolder folder("serial_sim");
        const std::string prefix = (folder / "LINE").string();
        Program p;
        p.Start(sim.path, {"--count", "2", "--link", prefix});
        p.WaitFor("simulator running");
        ASSERT_EQ(p.status, -1) << p.output << p.errors;
        for (const char* n : {"1", "2"}) {
            const std::filesystem::path link = prefix + n;
            ASSERT_TRUE(std::filesystem::is_symlink(link)) << link;
            // rfind from position 0 matches at the start only, so this is a prefix check.
            EXPECT_EQ(std::filesystem::read_symlink(link).string().rfind("/dev/pts/", 0), 0u);
            EXPECT_NE(p.output.find("(linked as " + link.string() + ")"), std::string::npos) << p.output;
        }
        EXPECT_EQ(p.Stop(), 0) << p.errors;
        // symlink_status looks at the link itself; following it would report a dangling link as
        // gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(prefix + "1")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(prefix + "2")));
    }
}

TEST(SerialSimProgram, ALinkIntoAMissingFolderEndsTheProgramWithTheReason) {
    for (const Sim& sim : kSims) {
        SCOPED_TRACE(sim.name);
        qvx_test::TempFolder folder("serial_sim");
        const std::string missing = (folder / "no-such-folder").string();
        Program p;
        p.Start(sim.path, {"--link", missing + "/LINE"});
        // Waiting for the text of a successful start makes a wrong success fail at once, not after
        // 10 s.
        p.WaitFor("simulator running");
        ASSERT_NE(p.status, -1) << "still running: " << p.output;
        EXPECT_EQ(p.status, 2);
        EXPECT_NE(p.errors.find(missing), std::string::npos) << p.errors;
        EXPECT_EQ(p.output.find("simulator running"), std::string::npos) << p.output;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(SerialSimProgram, ALinkThatCannotBeMadeEndsTheProgramAndRemovesTheLinksMade) {
    // Line 2's link would stand where a folder is: the system refuses it.
    for (const Sim& sim : kSims) {
        SCOPED_TRACE(sim.name);
        qvx_test::TempFolder folder("serial_sim");
        const std::string prefix = (folder / "LINE").string();
        std::filesystem::create_directory(prefix + "2");
        // The inner folder keeps LINE2 from being empty, so a plain remove or rename cannot clear
        // it out of the way.
        std::filesystem::create_directory(prefix + "2/inside");
        Program p;
        p.Start(sim.path, {"--count", "3", "--link", prefix});
        p.WaitFor("simulator running");
        ASSERT_NE(p.status, -1) << "still running: " << p.output;
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.errors.find(prefix + "2"), std::string::npos) << p.errors;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(prefix + "1")));
        EXPECT_TRUE(std::filesystem::is_directory(prefix + "2/inside"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(prefix + "3")));
    }
}

TEST(SerialSimProgram, ReadsItsOptions) {
    struct Row {
        std::vector<std::string> args;
        int status;           // the exit status; -1: it runs
        const char* output;   // text expected on stdout
    };
    // For refused options the expected output is empty, which find matches in any text; their
    // check is the status and the usage text on stderr.
    const Row rows[] = {
        {{"--help"}, 0, "usage: "},
        {{"-h"}, 0, "--link PREFIX"},
        {{"--count", "0"}, 2, ""},
        {{"--count", "33"}, 2, ""},
        {{"--count", "2x"}, 2, ""},
        {{"--count"}, 2, ""},
        {{"--delay", "-1"}, 2, ""},
        {{"--delay", "soon"}, 2, ""},
        {{"--link", ""}, 2, ""},
        {{"--linked", "x"}, 2, ""},
        {{"--count", "2", "--delay", "0"}, -1, "simulator running"},
    };
    for (const Sim& sim : kSims) {
        for (const Row& r : rows) {
            std::string joined = std::string(sim.name) + " ";
            // The quotes keep an empty argument visible in the trace.
            for (const auto& a : r.args) joined += "\"" + a + "\" ";
            SCOPED_TRACE(joined);
            Program p;
            p.Start(sim.path, r.args);
            p.WaitFor("simulator running");
            EXPECT_EQ(p.status, r.status) << p.errors;
            EXPECT_NE(p.output.find(r.output), std::string::npos) << p.output;
            if (r.status == 2) {
                EXPECT_NE(p.errors.find("usage: "), std::string::npos) << p.errors;
            }
            if (r.status == -1) {
                EXPECT_EQ(p.Stop(), 0);
            }
        }
    }
    // Each program names the options of its own kind of equipment.
    Program deck;
    deck.Start(QVX_DECK_SIM_PROGRAM, {"--help"});
    // Waits for the exit, so the help text is complete when searched.
    deck.WaitFor("");
    EXPECT_NE(deck.output.find("--time"), std::string::npos);
    Program router;
    router.Start(QVX_ROUTER_SIM_PROGRAM, {"--help"});
    router.WaitFor("");
    EXPECT_NE(router.output.find("--protocol"), std::string::npos);
    EXPECT_EQ(router.output.find("--time"), std::string::npos);
}

}  // namespace
