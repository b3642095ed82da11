// The brindle program itself, run headless as a service: its start-up failures on standard
// error, a station served end to end from a deck on a pseudo-terminal, and a clean stop on
// SIGTERM with the close in its log.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/device_link_protocol.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/support/temp_folder.h"
#include "tools/tape_deck_sim.h"

namespace {

// Runs the built program as a child process and checks it from outside, through its console
// output, its UDP answers, its exit status and its log files. The test writes a settings file,
// starts the child on that folder, and then turns its own event loop, because the simulated deck
// and the station socket both live in this process. Output collects in one string through a pipe
// and is complete only after a successful stop, so the checks on messages and logs come last.
struct Brindle {
    pid_t pid = -1;
    int out = -1;
    std::string output;
    void Start(const std::string& home) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid = ::fork();
        // The child sends standard output and standard error into the same pipe. The original
        // descriptors close on exec, but the dup2 copies stay open. If exec fails the child exits
        // with 127, which Stop() then returns.
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            ::execl(BRINDLE_PROGRAM, BRINDLE_PROGRAM, "--home", home.c_str(), "--headless", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // Non-blocking, so Drain() returns once the pipe is empty instead of waiting for the
        // program to write more.
        out = fds[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }
    void Drain() {
        char buf[1024];
        ssize_t n;
        while ((n = ::read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    }
    int Stop() {
        ::kill(pid, SIGTERM);
        // Up to 2000 looks 10 ms apart, about 20 seconds, before giving up with -1; pid then stays
        // set and the destructor kills the child.
        for (int i = 0; i < 2000; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // The child has been reaped, so its number must not be signalled again by the
                // destructor.
                pid = -1;
                Drain();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }
    ~Brindle() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
};

int FreeUdpPort(platform::EventLoop& loop) {
    platform::UdpSocket s(loop);
    s.Bind("127.0.0.1", 0);
    return s.LocalPort();
}

// The daily logs in the folder, oldest day first (a run across midnight writes two).
std::string DailyLogs(const std::filesystem::path& home) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home)) {
        const std::string n = e.path().filename().string();
        // 8 characters of prefix, 8 of date and 4 of extension make 20, as in
        // Brindle_20260314.TXT; the size test also keeps substr(16) in range.
        if (n.rfind("Brindle_", 0) == 0 && n.size() == 20 && n.substr(16) == ".TXT") names.insert(n);
    }
    std::string all;
    for (const std::string& n : names) all += qvx_test::ReadBytes(home / n);
    return all;
}

}  // namespace

TEST(BrindleProgram, ServesAStationFromADeckAndReportsEveryStartUpFailure) {
    qvx_test::TempFolder home("brindle_program");
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    qvx::TapeDeckSim deck(loop);
    ASSERT_TRUE(deck.Ok());
    // 12:34:56 is 45296 seconds; at 25 frames a second plus 7 that makes frame 1132407.
    deck.SetFrames(((12 * 60 + 34) * 60 + 56) * 25 + 7);
    const int port = FreeUdpPort(loop);
    std::string ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=" + std::to_string(port) + "\r\n";
    for (int n = 1; n <= 32; ++n) {
        ini += "[Com_Port_" + std::to_string(n) + "]\r\n";
        // Port 3 is the working deck, port 4 names a device that does not exist, and port 5 has a
        // zero baud rate, which must be reported as a settings problem.
        if (n == 3) ini += "Port_Enable=1\r\nDevice_Type=1\r\nID_Number=1\r\nDevice_Path=" + deck.DevicePath() + "\r\n";
        else if (n == 4) ini += "Port_Enable=1\r\nDevice_Path=/dev/brindle-no-such-port\r\n";
        else if (n == 5) ini += "Port_Enable=1\r\nBaud_Rate=0\r\nDevice_Path=/dev/brindle-no-such-port-either\r\n";
        else ini += "Port_Enable=0\r\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(home / "Brindle.INI", std::ios::binary) << ini;

    Brindle b;
    b.Start(home.str());
    platform::UdpSocket station(loop);
    ASSERT_TRUE(station.Bind("127.0.0.1", 0));
    std::string answer;
    station.OnDataArrival = [&](const platform::Datagram& d) { answer = d.data; };
    const std::string header = qvx::BuildDeviceServerHeader({0, 1, '1', qvx::kEquipmentVtr, 1});
    // Poll the device server until the deck's time is in its cache (the deck answers its polls
    // from this process's loop).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        answer.clear();
        station.SendTo("127.0.0.1", port, header + std::string(qvx::kTimeSenseRequest));
        for (int i = 0; i < 20; ++i) loop.RunOnce(5);
        // Emptying the pipe on each pass keeps a full pipe from blocking the program's writes.
        b.Drain();
        // A 6-byte header and a 7-byte time reply; a shorter answer means asking again.
        if (answer.size() == 13) break;
    }
    ASSERT_EQ(answer.size(), 13u) << b.output;
    EXPECT_EQ(answer.substr(0, 6), header);
    // The time starts two bytes into the reply, at index 8, and runs from frames up to hours, so
    // minutes are at 10 and hours at 11.
    EXPECT_EQ(static_cast<uint8_t>(answer[11]), 0x12);   // the deck's hours in BCD
    EXPECT_EQ(static_cast<uint8_t>(answer[10]), 0x34);

    EXPECT_EQ(b.Stop(), 0) << b.output;
    EXPECT_NE(b.output.find("brindle: start-up failure: There is a problem opening communication port # 4."),
              std::string::npos) << b.output;
    EXPECT_NE(b.output.find("brindle: start-up failure: There is a problem with the communication settings on port# 5."),
              std::string::npos) << b.output;
    EXPECT_NE(b.output.find("(Ctrl-C stops it)"), std::string::npos);
    const std::string log = DailyLogs(home.str());
    EXPECT_NE(log.find(" Program Started.  Device Server KRT Version 2.15\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Program Closed.\r\n"), std::string::npos) << log;
}
