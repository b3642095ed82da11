// Two stations run as the operator runs them, headless, on two loopback addresses and the real
// clock: the backup copies the master's EventBase into its own open file, takes the automation
// over when the master is stopped and hands it back when the master runs again. The waits are
// generous: two sanitized programs starting on a busy machine can take many seconds.
//
// The stations bind the redundancy link's fixed ports (1890, 1891) and the device link's on their
// network card's address. Those addresses are this test program's own (drawn by its process id,
// never 127.0.0.1 or the demo's), so the check runs beside a running station or demo, and beside
// the same check of another working copy.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "eventbase/eventbase_file.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/eventbase/event_fixtures.h"
#include "tests/support/run_home.h"
#include "tests/support/unit_address.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Program {
    pid_t pid = -1;
    void Start(const fs::path& home) {
        pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(QVX_PROGRAM, QVX_PROGRAM, "--home", home.c_str(), "--headless", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Program() { Stop(); }
};

fs::path Home(const std::string& name) { return qvx_test::RunHome("redundancy", name); }

void WriteIni(const fs::path& home, const std::string& card, const std::string& partner, int role,
              const fs::path& ebf) {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=" + card +
                      "\r\n[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=" + std::to_string(role) +
                      "\r\nEventBase_Master_IP_1=" + partner + "\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=" +
                      ebf.string() + "\r\n";
    for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    std::ofstream(home / "QVX.INI", std::ios::binary) << ini;
}

std::string Logs(const fs::path& home) {
    std::string all;
    const fs::path logs = home / "TARSEL QVX LOGS";
    if (!fs::exists(logs)) return all;
    for (const auto& e : fs::recursive_directory_iterator(logs)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(f), {});
    }
    return all;
}

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return pred();
}

int StoredEvents(const fs::path& ebf) {
    const qvx::EventBaseParse p = qvx::LoadEventBase(ebf.string(), qvx::LoadMoment{qvx::DateSerial(2026, 1, 1), 0});
    return p.table ? p.table->StoredCount() : -1;
}

// An address of this program's own on which the redundancy link's ports are free.
std::string StationAddress(const std::string& not_this) {
    platform::RealClock clock;
    platform::EventLoop loop(clock);
    return qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        if (a == not_this) return false;
        platform::UdpSocket rx(loop), tx(loop);
        return rx.Bind(a, 1890).ok() && tx.Bind(a, 1891).ok();
    });
}

TEST(RedundancyPrograms, TwoStationsMirrorTakeOverAndHandBack) {
    const fs::path master_home = Home("master"), backup_home = Home("backup");
    const fs::path master_ebf = master_home / "schedule.ebf", backup_ebf = backup_home / "copy.ebf";
    qvx::EventTable schedule;
    for (int n = 1; n <= 3; ++n) schedule.Store(eventbase_test::FullEvent(n));
    ASSERT_FALSE(qvx::SaveEventBase(schedule, master_ebf.string()));
    ASSERT_FALSE(qvx::SaveEventBase(qvx::EventTable{}, backup_ebf.string()));
    const std::string master_address = StationAddress("");
    const std::string backup_address = StationAddress(master_address);
    ASSERT_NE(master_address, "");
    ASSERT_NE(backup_address, "");
    ASSERT_EQ(master_address.rfind("127.", 0), 0u);
    ASSERT_NE(master_address.rfind("127.0.", 0), 0u) << "never where a station or the demo may run";
    WriteIni(master_home, master_address, backup_address, 1, master_ebf);
    WriteIni(backup_home, backup_address, master_address, 0, backup_ebf);

    Program master, backup;
    master.Start(master_home);
    backup.Start(backup_home);
    EXPECT_TRUE(WaitUntil([&] { return StoredEvents(backup_ebf) == 3; }, 60s)) << "the copy was not saved";

    master.Stop();
    EXPECT_TRUE(WaitUntil([&] { return Logs(backup_home).find("this station runs the automation") != std::string::npos; }, 60s));

    master.Start(master_home);
    EXPECT_TRUE(WaitUntil([&] { return Logs(backup_home).find("the automation is handed back") != std::string::npos; }, 60s));
    EXPECT_EQ(StoredEvents(backup_ebf), 3);
}

}  // namespace
