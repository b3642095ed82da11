// Brindle.INI (the fresh file a save creates, odd values, the overflow that stops a load, what a
// save keeps) and the daily log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "device_server/device_server_log.h"
#include "device_server/device_server_settings.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/ini_file.h"
#include "tests/support/temp_folder.h"

using namespace brindle;
using namespace std::chrono_literals;
using qvx_test::ReadBytes;
using qvx_test::TempFolder;

namespace {
const std::filesystem::path kGolden = QVX_GOLDEN_DIR;
const std::filesystem::path kFixtures = QVX_FIXTURE_DIR;
}  // namespace

TEST(DeviceServerSettings, AFreshStartSavesTheGoldenFileByteForByte) {
    TempFolder home;
    DeviceServerSettings s;
    ASSERT_FALSE(LoadDeviceServerSettings((home / kSettingsFileName).string(), s));   // no file: defaults
    EXPECT_FALSE(std::filesystem::exists(home / kSettingsFileName)) << "a load never creates the file";
    ASSERT_FALSE(SaveDeviceServerSettings((home / kSettingsFileName).string(), s));
    EXPECT_EQ(ReadBytes(home / kSettingsFileName), ReadBytes(kGolden / "Brindle.INI"));

    // The defaults as an operator sees them.
    EXPECT_TRUE(s.ComPorts[1].Enabled);
    EXPECT_EQ(s.ComPorts[1].DeviceType, kDeviceTypeRouter);
    EXPECT_FALSE(s.ComPorts[2].Enabled);
    EXPECT_EQ(s.ComPorts[2].DeviceId, 2);
    for (int n = 3; n <= 18; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(s.ComPorts[n].Enabled);
        EXPECT_EQ(s.ComPorts[n].DeviceType, kDeviceTypeVtr);
        EXPECT_EQ(s.ComPorts[n].DeviceId, n - 2);
        EXPECT_EQ(BuildComSettingsString(s.ComPorts[n].BaudRate, s.ComPorts[n].DataBits, s.ComPorts[n].Parity,
                                         s.ComPorts[n].StopBits), "38400,o,8,1");
    }
    EXPECT_EQ(BuildComSettingsString(s.ComPorts[1].BaudRate, s.ComPorts[1].DataBits, s.ComPorts[1].Parity,
                                     s.ComPorts[1].StopBits), "9600,n,8,1");
    EXPECT_EQ(s.NetworkDevices[5].DeviceId, 5);
    EXPECT_TRUE(s.AllowedStations.empty());

    // Loading the saved file gives the same tables.
    DeviceServerSettings again;
    ASSERT_FALSE(LoadDeviceServerSettings((home / kSettingsFileName).string(), again));
    EXPECT_EQ(again.NetworkCards, s.NetworkCards);
    EXPECT_EQ(again.ComPorts, s.ComPorts);
    EXPECT_EQ(again.NetworkDevices, s.NetworkDevices);
}

TEST(DeviceServerSettings, OddValuesLoadByTheNumberAndBooleanRules) {
    DeviceServerSettings s;
    ASSERT_FALSE(LoadDeviceServerSettings((kFixtures / "odd_values.INI").string(), s));
    EXPECT_EQ(s.NetworkCards[1].IpAddress, "127.0.0.1");
    EXPECT_EQ(s.NetworkCards[1].Port, "890");
    EXPECT_EQ(s.NetworkCards[2].IpAddress, "10.0.0.7");
    EXPECT_EQ(s.NetworkCards[2].Port, "7890");
    EXPECT_EQ(s.NetworkCards[3].IpAddress, "");

    EXPECT_TRUE(s.ComPorts[1].Enabled);          // " 1"
    EXPECT_EQ(s.ComPorts[1].BaudRate, 2);        // 2.5 rounds to even
    EXPECT_EQ(s.ComPorts[1].Parity, 0);          // present but empty: 0, not the default
    EXPECT_FALSE(s.ComPorts[2].Enabled);         // "-1"
    EXPECT_EQ(s.ComPorts[2].BaudRate, 4);        // 3.5 rounds to even
    EXPECT_EQ(s.ComPorts[2].DataBits, 0);        // "abc"
    EXPECT_EQ(s.ComPorts[2].StopBits, 1);        // "01"
    EXPECT_TRUE(s.ComPorts[2].RtsEnabled);       // "1.0"
    // An unknown device type makes the whole port a disabled standard VTR port.
    EXPECT_EQ(s.ComPorts[5], StandardVtrPort());
    EXPECT_FALSE(s.ComPorts[6].Enabled);         // "yes"
    EXPECT_FALSE(s.ComPorts[6].DtrEnabled);      // "2"
    EXPECT_EQ(s.ComPorts[6].DeviceType, kDeviceTypeTimecodeReader);
    EXPECT_EQ(s.ComPorts[6].Protocol, 99);       // not range-checked
    EXPECT_EQ(s.ComDevicePaths[6], "/dev/ttyUSB3");
    EXPECT_EQ(s.ComDevicePaths[7], "");

    const NetworkDeviceSettings& d = s.NetworkDevices[2];
    EXPECT_TRUE(d.Enabled);
    EXPECT_EQ(d.IpAddress, "10.1.2.3");
    EXPECT_EQ(d.Port, "4000");
    EXPECT_EQ(d.PortType, 1);
    EXPECT_EQ(d.DeviceId, 12);
    EXPECT_EQ(d.Protocol, 20);
    EXPECT_EQ(d.UserName, "ops");
    EXPECT_EQ(d.Password, "secret word");
    EXPECT_EQ(s.AllowedStations, (std::vector<std::string>{"192.168.90.20", "10.0.0.9"}));
}

TEST(DeviceServerSettings, ANumberBeyondSixteenBitsStopsTheLoadWithOverflow) {
    DeviceServerSettings s;   // as at start-up: zero, false, empty
    const LoadFailure f = LoadDeviceServerSettings((kFixtures / "overflow.INI").string(), s);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, "Overflow");
    EXPECT_EQ(s.NetworkCards[1].IpAddress, "127.0.0.1");
    EXPECT_TRUE(s.ComPorts[1].Enabled);            // read before the failing key
    EXPECT_FALSE(s.ComPorts[3].Enabled);
    EXPECT_EQ(s.ComPorts[3].DeviceType, kDeviceTypeVtr);   // the key before ID_Number
    EXPECT_EQ(s.ComPorts[3].DeviceId, 0);          // the failing key keeps what it held
    // Every later key is still read: a dialog's Save writes the whole table back to the file.
    EXPECT_EQ(s.ComPorts[3].Protocol, 4);
    EXPECT_EQ(s.ComPorts[4], DefaultDeviceServerSettings().ComPorts[4]);
    EXPECT_EQ(s.NetworkDevices[8], DefaultDeviceServerSettings().NetworkDevices[8]);
}

TEST(DeviceServerSettings, ASaveKeepsThisComputersSectionsAndBlanksLineBreaks) {
    TempFolder home;
    const std::string path = (home / kSettingsFileName).string();
    std::filesystem::copy_file(kFixtures / "odd_values.INI", path);
    DeviceServerSettings s;
    ASSERT_FALSE(LoadDeviceServerSettings(path, s));
    s.NetworkDevices[2].UserName = "A\r\nB";
    ASSERT_FALSE(SaveDeviceServerSettings(path, s));
    platform::IniFile f;
    ASSERT_TRUE(f.Load(path));
    EXPECT_EQ(f.Get("Network_Port_2", "User_Name", "?"), "A  B");
    EXPECT_EQ(f.Get("Stations", "Station_3", "?"), "10.0.0.9");
    EXPECT_EQ(f.Get("Com_Port_6", "Device_Path", "?"), "/dev/ttyUSB3");
    EXPECT_EQ(f.Get("Com_Port_5", "Device_Type", "?"), "1");   // the reset port is written as held
    EXPECT_EQ(f.Get("Com_Port_1", "Port_Enable", "?"), "1");
    EXPECT_EQ(f.Get("Com_Port_2", "RTS", "?"), "1");
}

TEST(BuildComSettingsString, JoinsTheFourListPositions) {
    struct Row { int baud, data, parity, stop; const char* want; };
    const Row rows[] = {
        {10, 4, 3, 1, "38400,o,8,1"},
        {6, 4, 2, 1, "9600,n,8,1"},
        {13, 1, 1, 2, "256000,e,5,1.5"},
        {1, 3, 1, 3, "110,e,7,2"},
        {10, 4, 0, 1, "38400,,8,1"},      // a position outside its list leaves its piece empty
        {0, 4, 3, 1, ",o,8,1"},
        {14, 5, 4, 4, ",,,"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        EXPECT_EQ(BuildComSettingsString(r.baud, r.data, r.parity, r.stop), r.want);
    }
}

TEST(DeviceServerLog, WritesTimedLinesAndStartsANewFileAfterMidnight) {
    TempFolder home;
    platform::ManualClock clock(platform::LocalDateTime{2026, 3, 14, 23, 59, 59, 500, 6});
    platform::EventLoop loop(clock);
    DeviceServerLog log(clock, home.str());
    log.WriteDeviceServerLog("Program Started.  Device Server KRT Version 2.15");
    clock.Advance(400ms);
    log.WriteDeviceServerLog(std::string("Tarsel Router: @ X:0/1,2\r", 25));
    clock.Advance(200ms);
    log.WriteDeviceServerLog("Program Closed.");
    EXPECT_EQ(ReadBytes(home / "Brindle_20260314.TXT"),
              "23:59:59 Program Started.  Device Server KRT Version 2.15\r\n"
              "23:59:59 Tarsel Router: @ X:0/1,2\r\r\n");
    EXPECT_EQ(ReadBytes(home / "Brindle_20260315.TXT"), "00:00:00 Program Closed.\r\n");

    // A log that cannot be written loses the line and nothing else happens.
    DeviceServerLog lost(clock, (home / "no such folder").string());
    lost.WriteDeviceServerLog("lost");
    EXPECT_FALSE(std::filesystem::exists(home / "no such folder"));
}

// A line the disk had no room for is taken back whole (a file-size limit a few bytes on stands in
// for the full disk), so the next line begins a line of its own, as in the station's log.
TEST(DeviceServerLog, ALineTheDiskHadNoRoomForIsTakenBackWhole) {
    TempFolder home;
    platform::ManualClock clock(platform::LocalDateTime{2026, 3, 14, 9, 5, 7, 0, 6});
    DeviceServerLog log(clock, home.str());
    log.WriteDeviceServerLog("Program Started.");
    const std::filesystem::path path = home / "Brindle_20260314.TXT";
    const std::string before = ReadBytes(path);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = before.size() + 5;
    void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    log.WriteDeviceServerLog("Tarsel Router: @ X:0/1,2");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(ReadBytes(path), before);
    log.WriteDeviceServerLog("Program Closed.");
    EXPECT_EQ(ReadBytes(path), before + "09:05:07 Program Closed.\r\n");
}
