// The tessary program itself: its command line and its headless run on a program folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/label_editor/test_folder.h"

extern char** environ;

namespace {

const std::filesystem::path kGolden = QVX_GOLDEN_DIR;

// An exit_code still at -1 means the program never started: the pipe or the spawn failed.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
};

// Starts the program with its output on a pipe. When `until` is not empty, the program is sent
// SIGTERM once its output holds that text (or after 20 s, which fails the test).
ProgramRun RunTessary(const std::vector<std::string>& args, const std::string& until = "", bool headless_env = true) {
    std::vector<std::string> argv_s{QVX_TESSARY_PROGRAM};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These pointers aim into the strings of argv_s, so they are taken only once that vector is
    // complete; a later insertion could move the strings and leave them dangling.
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    // No display: the program must not try to open a window.
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (headless_env && (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                             v.rfind("QT_QPA_PLATFORM=", 0) == 0))
            continue;
        env_s.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : env_s) envp.push_back(v.data());
    envp.push_back(nullptr);

    int pipe_fd[2];
    // Close-on-exec keeps both pipe ends out of the program, while the copy that dup2 puts on
    // descriptor 1 stays open there. Only standard output is captured; standard error still goes
    // where the test's own does.
    if (::pipe2(pipe_fd, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fd[1]);
    ProgramRun run;
    if (rc != 0) {
        ::close(pipe_fd[0]);
        return run;
    }
    bool signalled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The search covers all output so far, so a text split between two reads is still found.
        // The flag limits this to one SIGTERM, and reading then goes on to collect what the
        // program prints while it ends.
        if (!until.empty() && !signalled && run.out.find(until) != std::string::npos) {
            ::kill(pid, SIGTERM);
            signalled = true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "tessary did not finish; output so far:\n" << run.out;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{pipe_fd[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the deadline check, which alone decides
        // when to give up.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(pipe_fd[0], buf, sizeof buf);
        // End of file comes once no process holds the write end, which is why the parent closed
        // its own copy right after the spawn.
        if (n <= 0) break;
        run.out.append(buf, static_cast<size_t>(n));
    }
    ::close(pipe_fd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal maps to 128 plus its number, as in a shell: an unhandled SIGTERM (15)
    // gives 143 and the SIGKILL (9) at the deadline 137, so neither passes for a normal exit with
    // 0.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

TEST(TessaryProgram, AnswersHelpAndVersion) {
    // With no text to wait for, no SIGTERM is sent: these runs must end by themselves within the
    // 20 s.
    const ProgramRun help = RunTessary({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--home DIR"), std::string::npos);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const ProgramRun version = RunTessary({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "tessary 1.0.0\n");
    EXPECT_EQ(RunTessary({"--bogus"}).exit_code, 2);
    EXPECT_EQ(RunTessary({"--home", "/nonexistent/tessary/home"}).exit_code, 2);
}

TEST(TessaryProgram, HeadlessRunReportsTheListsAndEndsOnSigterm) {
    tessary_test::TestFolder home;
    std::filesystem::copy_file(kGolden / "RT-IN1.LST", home / "RT-IN1.LST");
    std::filesystem::copy_file(kGolden / "RT-OUT2.LST", home / "RT-OUT2.LST");
    // The third line stops after its second field, so the report below counts 2 records and calls
    // the last one incomplete.
    tessary_test::WriteBytes(home / "RT-OUT3.LST", "#TRUE#,\"\",\"\",1,\"A\"\r\n#TRUE#,\"\",\"\",1,\"B\"\r\n#TRUE#,x\r\n");
    std::filesystem::create_directory(home / "ICONS");
    tessary_test::WriteBytes(home / "ICONS" / "VTR.ICO", tessary_test::IconBytes(1, 2, 3));

    const ProgramRun run = RunTessary({"--headless", "--home", home.path().string()}, "ICONS:");
    // Zero here shows that the program caught SIGTERM and exited normally.
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find("RT-IN1.LST: read, 1280 records\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("RT-IN2.LST: missing\n"), std::string::npos);
    EXPECT_NE(run.out.find("RT-OUT3.LST: cut short; the last record is incomplete, 2 records\n"), std::string::npos);
    EXPECT_NE(run.out.find("ICONS: 1 icon files\n"), std::string::npos);
    EXPECT_NE(run.out.find("Router # 3\nRecord #'s 1/ 2"), std::string::npos) << run.out;
    // Nothing is written by a run without edits.
    EXPECT_FALSE(std::filesystem::exists(home / "RT-IN3.LST"));
}
