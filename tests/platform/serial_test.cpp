#include "platform/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "tests/support/real_time_wait.h"

using namespace std::chrono_literals;
using platform::SerialPort;
using platform::SerialSettings;
using platform::StopBits;

TEST(ParseSerialSettings, AcceptsWhatALineCanDoAndRefusesTheRest) {
    struct Row { const char* text; bool ok; SerialSettings want; const char* error_part; };
    const Row rows[] = {
        {"38400,n,8,1", true, {38400, 'n', 8, StopBits::One}, ""},
        {"9600,E,7,2", true, {9600, 'e', 7, StopBits::Two}, ""},
        {" 19200 , o , 8 , 1 ", true, {19200, 'o', 8, StopBits::One}, ""},
        {"110,m,5,1.5", true, {110, 'm', 5, StopBits::OnePointFive}, ""},
        {"256000,s,6,1", true, {256000, 's', 6, StopBits::One}, ""},   // no Bnnn constant
        {"14400,n,8,1", true, {14400, 'n', 8, StopBits::One}, ""},
        {",o,8,1", false, {}, "no baud rate"},   // a list position outside its range
        {"38400,,8,1", false, {}, "no parity"},
        {"38400,n,,1", false, {}, "no data bits"},
        {"38400,n,8,", false, {}, "no stop bits"},
        {"38400,x,8,1", false, {}, "parity"},
        {"38400,no,8,1", false, {}, "parity"},
        {"38400,n,4,1", false, {}, "data bits"},
        {"38400,n,9,1", false, {}, "data bits"},
        {"38400,n,8,3", false, {}, "stop bits"},
        {"38400,n,8,1.5", false, {}, "1.5 stop bits need 5 data bits"},
        {"38k4,n,8,1", false, {}, "not a number"},
        {"-9600,n,8,1", false, {}, "baud rate"},
        {"10,n,8,1", false, {}, "out of range"},
        {"99999999999,n,8,1", false, {}, "not a number"},
        {"38400,n,8", false, {}, "expected"},
        {"38400,n,8,1,x", false, {}, "too many"},
        {"", false, {}, "expected"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        const auto p = platform::ParseSerialSettings(r.text);
        ASSERT_EQ(p.settings.has_value(), r.ok) << p.error;
        if (r.ok) {
            EXPECT_EQ(*p.settings, r.want);
            EXPECT_TRUE(p.error.empty());
        } else {
            EXPECT_NE(p.error.find(r.error_part), std::string::npos) << p.error;
            EXPECT_NE(p.error.find(r.text), std::string::npos) << "the error names the text";
        }
    }
}

TEST(ComPortPaths, DefaultIsTtySAndSettingsMoveSinglePorts) {
    EXPECT_EQ(platform::DefaultComPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::DefaultComPortPath(32), "/dev/ttyS31");
    EXPECT_EQ(platform::DefaultComPortPath(0), "");
    const auto paths = platform::ComPortPathsWith({{3, "/dev/ttyUSB0"}});
    EXPECT_EQ(paths(3), "/dev/ttyUSB0");
    EXPECT_EQ(paths(4), "/dev/ttyS3");
}

TEST(SetLineSettings, BuildsARawLineWithTheFramingAsked) {
    struct Row { SerialSettings s; tcflag_t set; tcflag_t clear; bool standard_speed; speed_t speed; };
    const Row rows[] = {
        {{38400, 'n', 8, StopBits::One}, CS8, PARENB | PARODD | CMSPAR | CSTOPB, true, B38400},
        {{9600, 'e', 7, StopBits::Two}, CS7 | PARENB | CSTOPB, PARODD | CMSPAR, true, B9600},
        {{19200, 'o', 8, StopBits::One}, CS8 | PARENB | PARODD, CMSPAR | CSTOPB, true, B19200},
        {{1200, 'm', 8, StopBits::One}, CS8 | PARENB | PARODD | CMSPAR, CSTOPB, true, B1200},
        {{300, 's', 6, StopBits::One}, CS6 | PARENB | CMSPAR, PARODD | CSTOPB, true, B300},
        {{110, 'n', 5, StopBits::OnePointFive}, CS5 | CSTOPB, PARENB, true, B110},
        {{14400, 'n', 8, StopBits::One}, CS8, PARENB, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.s.baud) + r.s.parity + std::to_string(r.s.data_bits));
        termios tio{};
        // Start from a cooked, flow-controlled line with the opposite framing everywhere.
        tio.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP;
        tio.c_oflag = OPOST | ONLCR;
        tio.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        tio.c_cflag = CRTSCTS | (r.clear & ~CSIZE);
        EXPECT_EQ(platform::SetLineSettings(tio, r.s), r.standard_speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, r.set & CSIZE);
        EXPECT_EQ(tio.c_cflag & r.set, r.set);
        EXPECT_EQ(tio.c_cflag & (r.clear | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        if (r.standard_speed) EXPECT_EQ(cfgetospeed(&tio), r.speed);
    }
}

namespace {

// A pseudo-terminal pair: the port under test opens the slave, the test plays the equipment on
// the master.
struct PtyPort : ::testing::Test {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    int master = -1;
    std::string slave_path;

    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slave_path = ::ptsname(master);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        if (master >= 0) ::close(master);
    }
    platform::ComPortPaths Paths() {
        return platform::ComPortPathsWith({{3, slave_path}, {4, "/dev/qvx-no-such-port"}});
    }
    // The equipment's side: bytes the port wrote, waiting (real time, bounded) for them.
    std::string ReadMaster(size_t want) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + qvx_test::kHandOverLimit;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // A pseudo-terminal hands bytes over asynchronously; let the loop wait for them (bounded).
    bool Settle(const std::function<bool()>& done) { return qvx_test::RunLoopUntil(loop, done); }
};

}  // namespace

TEST_F(PtyPort, OpensWithTheSettingsAppliedAsRawLine) {
    // A pseudo-terminal always reports 8 bits without parity enable; the other framing bits,
    // the speed and the raw mode show through.
    struct Row { const char* text; tcflag_t set; tcflag_t clear; int baud; };
    const Row rows[] = {
        {"38400,n,8,1", 0, PARODD | CMSPAR | CSTOPB, 38400},
        {"9600,e,7,2", CSTOPB, PARODD | CMSPAR, 9600},
        {"19200,o,8,1", PARODD, CMSPAR | CSTOPB, 19200},
        {"1200,m,8,1", PARODD | CMSPAR, CSTOPB, 1200},
        {"300,s,6,1", CMSPAR, PARODD | CSTOPB, 300},
        {"110,n,5,1.5", CSTOPB, PARODD, 110},
        {"14400,n,8,1", 0, CSTOPB, 14400},     // no Bnnn constant: set through termios2
        {"256000,n,8,2", CSTOPB, 0, 256000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        SerialPort port(loop, Paths());
        ASSERT_TRUE(port.SetCommPort(3));
        ASSERT_TRUE(port.SetSettings(r.text));
        port.SetDTREnable(true);
        port.SetRTSEnable(false);
        const auto opened = port.Open();
        ASSERT_TRUE(opened) << opened.error;
        termios tio{};
        ASSERT_EQ(::tcgetattr(master, &tio), 0);   // the master sees the slave's line settings
        EXPECT_EQ(tio.c_cflag & r.set, r.set);
        EXPECT_EQ(tio.c_cflag & r.clear, 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(platform::SerialLineSpeed(master), r.baud);
    }
}

namespace {

// Whether the line carries the terminal's exclusive-use flag, read through a descriptor of our
// own; nullopt when it cannot be read (an ordinary user's process is refused while it is set).
std::optional<bool> HeldExclusively(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    int held = 0;
    const int r = ::ioctl(fd, TIOCGEXCL, &held);
    ::close(fd);
    if (r != 0) return std::nullopt;
    return held != 0;
}

constexpr uid_t kNobody = 65534;

// Starts `body` in a child process of an ordinary user and returns the child (-1 when it could not
// start); the child's exit code is what `body` returns. A test run as root hands the line to the
// nobody user and runs the child as that user, so that the root run meets what the operator's
// device server meets.
pid_t StartAsOrdinaryUser(const std::string& path, const std::function<int()>& body) {
    if (::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNobody) != 0) return -1;
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(250);
    ::_exit(body());
}

// The child's exit code; -1 when it did not end by itself.
int ExitCodeOf(pid_t child) {
    if (child < 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// How a program of an ordinary user fares opening COM 3 as the device server does.
enum PortOpenOutcome { kOpened = 0, kInUse = 1, kOtherFailure = 2 };
int OpenComPort3(const platform::ComPortPaths& paths) {
    // A loop of the child's own: the parent's loop is not the child's to touch.
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    SerialPort port(loop, paths);
    if (!port.SetCommPort(3)) return kOtherFailure;
    const platform::SerialStatus s = port.Open();
    if (s) return kOpened;
    return s.error.find("in use") != std::string::npos ? kInUse : kOtherFailure;
}

// The errno an ordinary user's process meets opening the line itself (0 when it opens).
int OrdinaryUsersOpen(const std::string& path) {
    return ExitCodeOf(StartAsOrdinaryUser(path, [&] {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    }));
}

}  // namespace

// A device server run by an ordinary user closes its port when the deck goes silent and opens it
// again: the line must be free for it (and for any other program) once the port is closed, while
// the far end of the line stays as it was. While the port is open, the lock keeps it to its
// program: a second device server is told the port is in use.
TEST_F(PtyPort, AClosedPortLeavesTheLineFreeForAnOrdinaryUsersReopen) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        SerialPort port(loop, Paths());
        ASSERT_TRUE(port.SetCommPort(3));
        const auto opened = port.Open();
        ASSERT_TRUE(opened) << opened.error;
        const platform::ComPortPaths paths = Paths();
        EXPECT_EQ(ExitCodeOf(StartAsOrdinaryUser(slave_path, [&] { return OpenComPort3(paths); })), kInUse);
        // The line itself carries no flag that could outlive the port.
        EXPECT_EQ(HeldExclusively(slave_path), std::optional<bool>(false));

        port.Close();
        EXPECT_EQ(HeldExclusively(slave_path), std::optional<bool>(false));
        const int e = OrdinaryUsersOpen(slave_path);
        EXPECT_EQ(e, 0) << (e > 0 ? std::strerror(e) : "the check could not run");
        // The next round opens the port again, as the device server does when the deck returns.
    }
}

// A device server killed without closing its ports (SIGKILL, a crash) leaves nothing on the line:
// started again by the same ordinary user while the far end (the deck, a simulator) stays open, it
// opens the port at once.
TEST_F(PtyPort, APortWhoseHolderWasKilledOpensForTheSameUsersNextProgram) {
    const platform::ComPortPaths paths = Paths();
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t holder = StartAsOrdinaryUser(slave_path, [&] {
        ::close(ready[0]);
        platform::ManualClock clock;
        platform::EventLoop loop(clock);
        SerialPort port(loop, paths);
        const bool opened = port.SetCommPort(3) && port.Open();
        const char said = opened ? 'y' : 'n';
        (void)!::write(ready[1], &said, 1);
        for (;;) ::pause();   // holds the port until it is killed
        return 0;
    });
    ::close(ready[1]);
    ASSERT_GT(holder, 0);
    char said = 0;
    pollfd p{ready[0], POLLIN, 0};
    const bool heard = ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(heard) << "the first device server did not report";
    ASSERT_EQ(said, 'y') << "the first device server could not open the port";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(ExitCodeOf(StartAsOrdinaryUser(slave_path, [&] { return OpenComPort3(paths); })), kOpened)
        << "the port is refused to the device server started again";
    EXPECT_EQ(HeldExclusively(slave_path), std::optional<bool>(false));
}

TEST_F(PtyPort, RoundTripsBinaryBytesBothWays) {
    SerialPort port(loop, Paths());
    port.SetCommPort(3);
    port.SetSettings("38400,o,8,1");
    int arrivals = 0;
    port.OnDataArrival = [&] { ++arrivals; };
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.InBufferCount(), 0);

    // A tape-deck command: binary, with bytes that a cooked line would eat or translate.
    const std::string command("\x20\x01\x21\x0d\x0a\x00\x11\x13\x03\xff", 10);
    ASSERT_TRUE(port.Output(command));
    EXPECT_EQ(ReadMaster(command.size()), command);

    const std::string reply("\x7a\x20\x00\x0d\x0a\x04\x1a\xff", 8);
    ASSERT_EQ(::write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_TRUE(Settle([&] { return port.InBufferCount() == static_cast<int>(reply.size()); }));
    EXPECT_EQ(port.Input(), reply);
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_EQ(port.Input(), "");

    // Data-arrival driven by the loop, without the program polling.
    ::write(master, "abc", 3);
    const int before = arrivals;
    ASSERT_TRUE(Settle([&] { return arrivals > before; }));
    EXPECT_EQ(port.Input(), "abc");

    // New settings apply to the open port at once.
    ASSERT_TRUE(port.SetSettings("9600,n,8,1"));
    termios tio{};
    ::tcgetattr(master, &tio);
    EXPECT_EQ(tio.c_cflag & PARODD, 0u);
    EXPECT_EQ(platform::SerialLineSpeed(master), 9600);

    port.Close();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.Output("x"));
}

TEST_F(PtyPort, FailuresComeBackAsErrorTexts) {
    SerialPort port(loop, Paths());
    // Refused settings leave the old ones in place.
    ASSERT_TRUE(port.SetSettings("38400,n,8,1"));
    const auto bad = port.SetSettings(",o,8,1");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("no baud rate"), std::string::npos);
    EXPECT_EQ(port.Settings(), "38400,n,8,1");

    EXPECT_FALSE(port.SetCommPort(0));
    ASSERT_TRUE(port.SetCommPort(4));
    const auto missing = port.Open();
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("COM4"), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("/dev/qvx-no-such-port"), std::string::npos) << missing.error;
    EXPECT_FALSE(port.PortOpen());

    ASSERT_TRUE(port.SetCommPort(3));
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.Open());          // already open
    EXPECT_FALSE(port.SetCommPort(5));  // not while open
    EXPECT_EQ(port.CommPort(), 3);

    // One program per port.
    SerialPort second(loop, Paths());
    second.SetCommPort(3);
    const auto busy = second.Open();
    EXPECT_FALSE(busy);
    EXPECT_NE(busy.error.find("in use"), std::string::npos) << busy.error;

    // The equipment goes away: reported once, no spinning, the port stays usable to close.
    std::string error;
    port.OnError = [&](const std::string& e) { error = e; };
    ::close(master);
    master = -1;
    ASSERT_TRUE(Settle([&] { return !error.empty(); }));
    EXPECT_EQ(port.InBufferCount(), 0);
    port.Close();
}

TEST_F(PtyPort, ALossReportOfAnEarlierOpeningNeverReachesThePortOpenedAgain) {
    // The port follows its path to whichever line is there now, as a program's COM port follows a
    // device name that a replugged adapter or a restarted simulator takes again.
    std::string path = slave_path;
    SerialPort port(loop, [&path](int) { return path; });
    port.SetCommPort(3);
    std::vector<std::string> errors;
    port.OnError = [&](const std::string& e) { errors.push_back(e); };
    ASSERT_TRUE(port.Open());

    // The line hangs up; the program notices it in a read of its own, closes the port and opens
    // it again on the new line before the loop reports the old loss.
    ::close(master);
    master = -1;
    EXPECT_EQ(port.InBufferCount(), 0);
    port.Close();
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    path = ::ptsname(master);
    ASSERT_TRUE(port.Open());
    for (int i = 0; i < 5; ++i) loop.RunOnce(0);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The new line works, and its own loss is reported.
    ASSERT_EQ(::write(master, "ok", 2), 2);
    ASSERT_TRUE(Settle([&] { return port.InBufferCount() == 2; }));
    EXPECT_EQ(port.Input(), "ok");
    ::close(master);
    master = -1;
    ASSERT_TRUE(Settle([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PtyPort, BytesOfAPortWhoseReadsAreNotWatchedWaitForTheProgramsOwnRead) {
    SerialPort port(loop, Paths());
    port.SetCommPort(3);
    int arrivals = 0;
    port.OnDataArrival = [&] { ++arrivals; };
    std::vector<std::string> errors;
    port.OnError = [&](const std::string& e) { errors.push_back(e); };
    port.SetReadsWatched(false);
    ASSERT_TRUE(port.Open());
    // A second descriptor on the line sees what waits in the system for the port.
    const int peek = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peek, 0);
    const auto waiting_in_system = [peek] {
        int n = 0;
        return ::ioctl(peek, FIONREAD, &n) == 0 ? n : -1;
    };
    const auto send = [this](std::string_view bytes) {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };

    // Handed over to the line, the bytes wake nothing: the loop has nothing to do.
    ASSERT_TRUE(send("reply"));
    ASSERT_TRUE(Settle([&] { return waiting_in_system() == 5; }));
    for (int i = 0; i < 3; ++i) loop.RunOnce(0);
    EXPECT_FALSE(loop.HasWork());
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(port.BufferedCount(), 0);
    // The program's read takes them.
    EXPECT_EQ(port.InBufferCount(), 5);
    EXPECT_EQ(port.Input(), "reply");

    // Kept across openings; watched again, bytes are read as they come.
    port.Close();
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.ReadsWatched());
    port.SetReadsWatched(true);
    ASSERT_TRUE(send("abc"));
    ASSERT_TRUE(Settle([&] { return arrivals > 0; }));
    EXPECT_EQ(port.BufferedCount(), 3);
    EXPECT_EQ(port.Input(), "abc");

    // Not watched, a line that hangs up is noticed at the program's next read, and reported once.
    port.SetReadsWatched(false);
    ::close(peek);
    ::close(master);
    master = -1;
    for (int i = 0; i < 3; ++i) loop.RunOnce(0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(port.InBufferCount(), 0);
    ASSERT_TRUE(Settle([&] { return !errors.empty(); }));
    for (int i = 0; i < 3; ++i) loop.RunOnce(0);
    EXPECT_EQ(errors.size(), 1u);
}
