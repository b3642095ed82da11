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

// The program with the SpotBase demo on an address of this test's own: channel 10, on the second
// port, is a video server of the long-ID demo domain.
struct Demo {
    qvx_test::TempFolder home{"qvx_sim_demo"};
    const std::string address = qvx_test::NextUnitAddress();
    // A port pair of this run's own (free on this address, which no other program uses).
    const int port = 40000 + static_cast<int>(::getpid() % 20000);
    SimProgram sim;

    // `with_qc`: the QC channel 0 too, on a domain-1 server of its own on port + 2 (its tenth
    // codec, as the station's side below speaks to).
    bool Start(bool with_qc = false) {
        {
            std::ofstream ini(home.path() / "QVX.INI", std::ios::binary);
            ini << "[SV 9]\r\nSV_IP_Address=" << address << "\r\nSV_Port=" << port
                << "\r\nSV_Channel=9\r\nSV_Domain=2\r\n"
                << "[SV 10]\r\nSV_IP_Address=" << address << "\r\nSV_Port=" << port + 1
                << "\r\nSV_Channel=10\r\nSV_Domain=3\r\n";
            if (with_qc)
                ini << "[SV 0]\r\nSV_IP_Address=" << address << "\r\nSV_Port=" << port + 2
                    << "\r\nSV_Channel=10\r\nSV_Domain=1\r\n";
        }
        return sim.Start({"--home", home.path().string(), "--address", address, "--channels", with_qc ? "0,9-10" : "9-10",
                          "--spotbase-demo", std::to_string(port)}) &&
               sim.WaitFor("serving");
    }
};

// A new long ID created by reference, as Add ID and the digitizing rows do: its ClipID8.
std::string Create(Station& st, const std::string& name) {
    if (st.Ask(Lookup(name)) != B({0xD0, 0xC4})) return "(taken)";
    const std::string created =
        st.Ask(B({0xCF, 0xC2, 10 + static_cast<int>(name.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + name);
    if (created.size() != 6 || created.substr(0, 2) != B({0xD4, 0xC2}) || st.Finish(created.substr(2)) != 1)
        return "(not created)";
    const std::string id = st.Ask(B({0xC4, 0xB4}) + created.substr(2));
    return id.size() == 10 && id.substr(0, 2) == B({0xD8, 0xB4}) ? id.substr(2) : "(no ClipID8)";
}

// The long-ID answer DF C3 of a name (one byte a character on this domain).
std::string LongIdAnswer(const std::string& name) { return B({0xDF, 0xC3, static_cast<int>(name.size())}) + name; }

TEST(QvxSimSpotBaseDemo, TheLongIdDomainCreatesRenamesRecordsAndListsAnId) {
    Demo d;
    SimProgram& sim = d.sim;
    const std::string& address = d.address;
    const int port = d.port;
    ASSERT_TRUE(d.Start()) << sim.output;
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
    // The clip just created, not recorded yet, has its long ID: what the panel, the gang rows and
    // the ID information show of the loaded clip.
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Promo 2027"));

    // ID information: the rename, by reference; the old name is gone, the new one leads to the clip.
    EXPECT_EQ(st.Ask(Lookup("Autumn 2027")), B({0xD0, 0xC4}));
    const std::string renamed = st.Ask(B({0xCF, 0xCA, 8 + 11}) + id8 + "Autumn 2027");
    ASSERT_EQ(renamed.substr(0, 2), B({0xD4, 0xCA})) << renamed;
    EXPECT_EQ(st.Finish(renamed.substr(2)), 1);
    EXPECT_EQ(st.Ask(Lookup("Autumn 2027")), B({0xD8, 0xC4}) + id8);
    EXPECT_EQ(st.Ask(Lookup("Promo 2027")), B({0xD0, 0xC4}));
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Autumn 2027"));
    // A name the domain holds already is refused (status 11).
    const std::string taken = st.Ask(B({0xCF, 0xCA, 8 + 11}) + id8 + "Autumn 2027");
    ASSERT_EQ(taken.substr(0, 2), B({0xD4, 0xCA}));
    EXPECT_EQ(st.Finish(taken.substr(2)), 11);

    // The recording makes the clip; the next added-ID list names it with its long ID.
    EXPECT_EQ(st.Ask(B({0xA8, 0x02}) + id8), B({0x10, 0x01}));
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Autumn 2027"));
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

// A digitizing row on the long-ID domain, as the station runs it: the row's ID created (and
// record-cued by the creation's follow-up), its start time code written, then loaded (40 41,
// 28 31), record-cued for the run (A0 02) and given the row's out point in tape time (44 15), as
// on a domain of 8-byte IDs. The clip shows its long ID all along and its start until it is
// recorded, and the recording ends at the out point: one second after it started.
TEST(QvxSimSpotBaseDemo, ALongIdDigitizingRowShowsItsIdAndEndsAtItsTapeOutPoint) {
    Demo d;
    ASSERT_TRUE(d.Start()) << d.sim.output;
    Station st(d.address, d.port + 1);
    const std::string ack = B({0x10, 0x01});
    const std::string id8 = Create(st, "Tape 2027 A");
    ASSERT_EQ(id8.size(), 8u) << id8;
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Tape 2027 A"));
    EXPECT_EQ(st.Ask(B({0xA8, 0x02}) + id8), ack);
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Tape 2027 A"));
    // The row's tape start, 10:00:10;00, as the clip's start of material (field mask bit 0).
    std::string fields(59, '\0');
    fields.replace(0, 4, B({0x00, 0x10, 0x00, 0x10}));
    EXPECT_EQ(st.Ask(B({0xCF, 0x44}) + id8 + B({0x01}) + fields), ack);
    const std::string som = B({0x00, 0x10, 0x00, 0x10});
    std::string info = st.Ask(B({0xC8, 0x4A}) + id8);
    ASSERT_EQ(info.substr(0, 2), B({0xDF, 0x5F})) << info;
    EXPECT_EQ(info.substr(2 + 12, 4), som) << "the clip being made shows what was written to it";

    // The run: the row's ID looked up and loaded, cued, its out point 10:00:11;00, recorded.
    EXPECT_EQ(st.Ask(Lookup("Tape 2027 A")), B({0xD8, 0xC4}) + id8);
    EXPECT_EQ(st.Ask(B({0x40, 0x41})), ack);
    EXPECT_EQ(st.Ask(B({0x28, 0x31}) + id8), ack);
    EXPECT_EQ(st.Ask(B({0xA0, 0x02})), ack);
    EXPECT_EQ(st.Ask(B({0x44, 0x15, 0x00, 0x11, 0x00, 0x10})), ack);
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Tape 2027 A"));
    EXPECT_EQ(st.Ask(B({0x20, 0x02})), ack);
    const auto recording = [&] {
        const std::string status = st.Ask(B({0x61, 0x20, 0x0B}));
        return status.size() > 3 && (static_cast<uint8_t>(status[3]) & 0x02) != 0;
    };
    EXPECT_TRUE(recording());
    bool ended = false;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!ended && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = !recording();
    }
    EXPECT_TRUE(ended) << "the recording did not end at its out point";
    info = st.Ask(B({0xC8, 0x4A}) + id8);
    ASSERT_EQ(info.substr(0, 2), B({0xDF, 0x5F})) << info;
    const int duration = static_cast<uint8_t>(info[2 + 16]) | static_cast<uint8_t>(info[2 + 17]) << 8;
    EXPECT_EQ(duration, 30) << "one second (the program counts 30 frames a second)";
    EXPECT_EQ(st.Ask(B({0xC8, 0xC3}) + id8), LongIdAnswer("Tape 2027 A"));
}

// The demo's QC channel sits on a domain-1 server, while its picons show channels of every
// domain: a clip recorded on the long-ID domain's channel is there for the QC channel to check,
// asked for by the 8-byte ID the recording channel holds.
TEST(QvxSimSpotBaseDemo, TheQcChannelFindsAClipRecordedOnTheLongIdDomain) {
    Demo d;
    ASSERT_TRUE(d.Start(true)) << d.sim.output;
    Station recorder(d.address, d.port + 1);
    const std::string id8 = Create(recorder, "QC Check 1");
    ASSERT_EQ(id8.size(), 8u) << id8;
    const std::string ack = B({0x10, 0x01});
    EXPECT_EQ(recorder.Ask(B({0xA8, 0x02}) + id8), ack);
    EXPECT_EQ(recorder.Ask(B({0x20, 0x02})), ack);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.Ask(B({0x20, 0x00})), ack);

    Station qc(d.address, d.port + 2);
    EXPECT_EQ(qc.Ask(B({0xA8, 0x18}) + id8), B({0x81, 0x18, 1}));
    EXPECT_EQ(qc.Ask(B({0xC8, 0x4A}) + id8).substr(0, 2), B({0xDF, 0x5F}));
    EXPECT_EQ(qc.Ask(B({0xA8, 0x18}) + "NOSUCHID"), B({0x81, 0x18, 0}));
}

}  // namespace
