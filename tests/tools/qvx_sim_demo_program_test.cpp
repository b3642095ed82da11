// The qvx-sim program with the SpotBase demo: a channel set on the demo's second port is a video
// server of the long-ID demo domain. The whole ID editor journey runs against it as a station
// would speak to it: the new long ID looked up (not there), created by reference, its ClipID8
// fetched, renamed by reference, recorded, listed with the added IDs; and the domain's clip file
// carries the demo clips and the new one.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/unit_address.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

// The program, run until the test ends.
struct SimProgram {
    pid_t pid = -1;
    int out = -1;
    std::string output;

    bool Start(const std::vector<std::string>& args) {
        int o[2];
        if (::pipe2(o, O_CLOEXEC) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(o[1], 1);
            ::dup2(o[1], 2);
            std::vector<char*> argv{const_cast<char*>(QVX_SIM_PROGRAM)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(QVX_SIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(o[1]);
        out = o[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
        return pid > 0;
    }
    // Waits (at most 120 s: the demo makes its catalogues first) for the text in the output.
    bool WaitFor(const std::string& text) {
        const auto until = Clock::now() + std::chrono::seconds(120);
        char buf[1024];
        while (Clock::now() < until) {
            ssize_t n;
            while ((n = ::read(out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
            if (output.find(text) != std::string::npos) return true;
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            pollfd p{out, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        return false;
    }
    ~SimProgram() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int st = 0;
            ::waitpid(pid, &st, 0);
        }
        if (out >= 0) ::close(out);
    }
};

sockaddr_in Address(const std::string& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

// The station's side: one datagram out, its answer back (the command block of it).
struct Station {
    int fd = -1;
    sockaddr_in server{};
    int seq = 0;
    Station(const std::string& host, int port) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in me = Address(host, 0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me);
        server = Address(host, port);
    }
    ~Station() { ::close(fd); }
    // Codec byte 9: the server's tenth codec (SV_Channel 10).
    std::string Ask(const std::string& block) {
        const std::string d = B({'1', 0, 1, '0' + (++seq % 10), 9}) + block;
        for (int attempt = 0; attempt < 5; ++attempt) {
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) > 0) {
                char buf[2048];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 5) return std::string(buf + 5, static_cast<size_t>(n - 5));
            }
        }
        return "(no answer)";
    }
    // Asks for an operation's status until it is no longer 0 (running); the last status.
    int Finish(const std::string& reference) {
        for (int i = 0; i < 100; ++i) {
            const std::string a = Ask(B({0xC4, 0xB3}) + reference);
            if (a.size() < 6 || a.substr(0, 2) != B({0xD4, 0xB3})) return -1;
            const int status = static_cast<uint8_t>(a[4]) << 8 | static_cast<uint8_t>(a[5]);
            if (status != 0) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
};

std::string Lookup(const std::string& name) { return B({0xCF, 0xC4, static_cast<int>(name.size())}) + name; }

TEST(QvxSimSpotBaseDemo, TheLongIdDomainCreatesRenamesRecordsAndListsAnId) {
    qvx_test::TempFolder home("qvx_sim_demo");
    const std::string address = qvx_test::NextUnitAddress();
    // A port pair of this run's own (free on this address, which no other program uses).
    const int port = 40000 + static_cast<int>(::getpid() % 20000);
    {
        std::ofstream ini(home.path() / "QVX.INI", std::ios::binary);
        ini << "[SV 9]\r\nSV_IP_Address=" << address << "\r\nSV_Port=" << port << "\r\nSV_Channel=9\r\nSV_Domain=2\r\n"
            << "[SV 10]\r\nSV_IP_Address=" << address << "\r\nSV_Port=" << port + 1
            << "\r\nSV_Channel=10\r\nSV_Domain=3\r\n";
    }
    SimProgram sim;
    ASSERT_TRUE(sim.Start({"--home", home.path().string(), "--address", address, "--channels", "9-10",
                           "--spotbase-demo", std::to_string(port)}));
    ASSERT_TRUE(sim.WaitFor("serving")) << sim.output;
    EXPECT_NE(sim.output.find("channel 10 on " + address + ":" + std::to_string(port + 1)), std::string::npos)
        << sim.output;

    Station st(address, port + 1);
    EXPECT_EQ(st.Ask(B({0xC0, 0xC3})), B({0xD1, 0xC3, 33}));   // IDs of 32 characters, extra fields

    // Add ID: the new name is free; the creation answers with a reference, then the ClipID8.
    EXPECT_EQ(st.Ask(Lookup("Promo 2027")), B({0xD0, 0xC4}));
    const std::string created = st.Ask(B({0xCF, 0xC2, 10 + 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "Promo 2027");
    ASSERT_EQ(created.size(), 6u) << created;
    ASSERT_EQ(created.substr(0, 2), B({0xD4, 0xC2}));
    EXPECT_EQ(st.Finish(created.substr(2)), 1);
    const std::string id = st.Ask(B({0xC4, 0xB4}) + created.substr(2));
    ASSERT_EQ(id.size(), 10u) << id;
    ASSERT_EQ(id.substr(0, 2), B({0xD8, 0xB4}));
    const std::string id8 = id.substr(2);
    EXPECT_EQ(st.Ask(Lookup("Promo 2027")), B({0xD8, 0xC4}) + id8);

    // ID information: the rename, by reference; the old name is gone, the new one leads to the clip.
    EXPECT_EQ(st.Ask(Lookup("Autumn 2027")), B({0xD0, 0xC4}));
    const std::string renamed = st.Ask(B({0xCF, 0xCA, 8 + 11}) + id8 + "Autumn 2027");
    ASSERT_EQ(renamed.substr(0, 2), B({0xD4, 0xCA})) << renamed;
    EXPECT_EQ(st.Finish(renamed.substr(2)), 1);
    EXPECT_EQ(st.Ask(Lookup("Autumn 2027")), B({0xD8, 0xC4}) + id8);
    EXPECT_EQ(st.Ask(Lookup("Promo 2027")), B({0xD0, 0xC4}));
    // A name the domain holds already is refused (status 11).
    const std::string taken = st.Ask(B({0xCF, 0xCA, 8 + 11}) + id8 + "Autumn 2027");
    ASSERT_EQ(taken.substr(0, 2), B({0xD4, 0xCA}));
    EXPECT_EQ(st.Finish(taken.substr(2)), 11);

    // The recording makes the clip; the next added-ID list names it with its long ID.
    EXPECT_EQ(st.Ask(B({0xA8, 0x02}) + id8), B({0x10, 0x01}));
    EXPECT_EQ(st.Ask(B({0x20, 0x02})), B({0x10, 0x01}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(st.Ask(B({0x20, 0x00})), B({0x10, 0x01}));
    EXPECT_EQ(st.Ask(B({0xC1, 0x4C, 0x22})), B({0xDF, 0x4C, 8 + 11}) + id8 + "Autumn 2027");
    EXPECT_EQ(st.Ask(B({0xC0, 0x4D})), B({0xD0, 0x4D}));
    const std::string info = st.Ask(B({0xC8, 0x4A}) + id8);
    ASSERT_EQ(info.substr(0, 2), B({0xDF, 0x5F}));

    // The domain's clip file: the 3,000 demo clips and the new one.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in me = Address(address, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof me;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&me), &len);
    const int listen_port = ntohs(me.sin_port);
    int parts[4] = {};
    std::sscanf(address.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    EXPECT_EQ(st.Ask(B({0xCF, 0xA0, 0x10, 0x01, parts[0], parts[1], parts[2], parts[3], listen_port >> 8,
                        listen_port & 0xFF, 0x24, 0, 0, 0, 0, 0, 0, 0, 0})),
              B({0x10, 0x01}));
    pollfd p{listener, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 20000), 0);
    const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(conn, 0);
    std::string file;
    char buf[65536];
    for (;;) {
        pollfd q{conn, POLLIN, 0};
        if (::poll(&q, 1, 20000) <= 0) break;
        const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0) break;
        file.append(buf, static_cast<size_t>(n));
    }
    ::close(conn);
    ::close(listener);
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + static_cast<size_t>(i)]);
        return v;
    };
    ASSERT_GE(file.size(), 20u);
    size_t at = le32(0);   // past the header chunk
    int records = 0;
    while (at + 8 <= file.size() && le32(at) != 8) {
        ++records;
        at += le32(at);
    }
    EXPECT_EQ(file.substr(at + 4, 4), "LMBE");
    EXPECT_EQ(records, 3001);
    EXPECT_NE(file.find(id8), std::string::npos);
    EXPECT_NE(file.find(Utf16("Autumn 2027")), std::string::npos);
    EXPECT_NE(file.find(Utf16("_00001")), std::string::npos);   // the first demo clip's long name
}

}  // namespace
