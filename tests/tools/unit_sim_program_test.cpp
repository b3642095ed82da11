// The programs around the processing-amplifier and converter simulators: their options, the units
// of a station home they serve (those on the address they are given), and that each unit is
// served on that address, a converter on ports 4750 and 4751 whatever its port setting says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/ini_file.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "tests/support/unit_address.h"
#include "tools/unit_sim_program.h"

using namespace qvx;

// Each row is one command line and what must come of it. A missing value, a host name other than
// localhost, a number above 255 in the address and an unknown option are all refused.
TEST(UnitSimProgram, ReadsItsOptions) {
    // In rows with ok false, home and address are placeholders: the loop moves on before comparing
    // them.
    struct Row {
        std::vector<std::string> args;
        bool ok;
        const char* home;
        const char* address;
        bool help;
    };
    // Options left out keep their defaults, "." and 127.0.0.1. Spaces around an address are
    // dropped, and localhost is read as 127.0.0.1.
    const Row rows[] = {
        {{}, true, ".", "127.0.0.1", false},
        {{"--address", "127.0.0.3"}, true, ".", "127.0.0.3", false},
        {{"--home", "demo", "--address", " 127.0.0.2 "}, true, "demo", "127.0.0.2", false},
        {{"--address", "localhost"}, true, ".", "127.0.0.1", false},
        {{"--help"}, true, ".", "127.0.0.1", true},
        {{"--address"}, false, "", "", false},
        {{"--address", "converter.local"}, false, "", "", false},
        {{"--address", "127.0.0.300"}, false, "", "", false},
        {{"--port", "4750"}, false, "", "", false},
    };
    for (const Row& r : rows) {
        std::string joined;
        for (const auto& a : r.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        const auto o = ReadUnitSimOptions(r.args, error);
        ASSERT_EQ(o.has_value(), r.ok) << error;
        // The assertion above has settled that this refusal was expected. It must come with a
        // message, and there are no options to read, so the row ends here.
        if (!o) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->home, r.home);
        EXPECT_EQ(o->address, r.address);
        EXPECT_EQ(o->help, r.help);
    }
}

TEST(UnitSimProgram, ServesTheUnitsOnItsAddressOnly) {
    platform::IniFile ini;
    // Each section tries one case: the defaults, spaces around the address with a port and number
    // of its own, another address, localhost, a number of five digits, and an empty address.
    ini.Parse("[PROC 1]\r\nPROC_IP_Address=127.0.0.2\r\nPROC_Label=One\r\n"
              "[PROC 2]\r\nPROC_IP_Address= 127.0.0.2 \r\nPROC_Port=4751\r\nPROC_DCN_Number=0A000102\r\n"
              "[PROC 3]\r\nPROC_IP_Address=127.0.0.3\r\n"
              "[PROC 4]\r\nPROC_IP_Address=localhost\r\n"
              "[PROC 5]\r\nPROC_IP_Address=127.0.0.2\r\nPROC_DCN_Number=12345\r\n"
              "[PROC 6]\r\nPROC_IP_Address=\r\n");
    const UnitSimProgram program = ProcAmpSimProgram();
    std::vector<std::string> problems;
    // Units 1, 2 and 5 carry this address, but unit 5 is left out for its number, so two remain,
    // in the order of their sections.
    const auto on2 = UnitsOnAddress(ini, program, "127.0.0.2", problems);
    ASSERT_EQ(on2.size(), 2u);
    EXPECT_EQ(on2[0].number, 1);
    EXPECT_EQ(on2[0].label, "One");
    // Unit 1 sets neither port nor number, so this port and the four bytes below are the defaults.
    EXPECT_EQ(on2[0].port, 4750);
    EXPECT_EQ(on2[0].dcn, (std::array<uint8_t, 4>{0x50, 0x57, 0x20, 0x1C}));
    EXPECT_EQ(on2[1].number, 2);
    EXPECT_EQ(on2[1].port, 4751);
    // The eight hex digits 0A000102 are read in pairs, giving one byte for each pair.
    EXPECT_EQ(on2[1].dcn, (std::array<uint8_t, 4>{0x0A, 0x00, 0x01, 0x02}));
    // Units 3, 4 and 6 are passed over without a word; being on another address or on none is no
    // problem to report.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unit 5"), std::string::npos);

    problems.clear();
    // Unit 4 is found through localhost. Unit 6, whose address is empty, is not taken to be on
    // 127.0.0.1.
    const auto on1 = UnitsOnAddress(ini, program, "127.0.0.1", problems);
    ASSERT_EQ(on1.size(), 1u);
    EXPECT_EQ(on1[0].number, 4);
    EXPECT_TRUE(UnitsOnAddress(ini, program, "127.0.0.9", problems).empty());
}

TEST(UnitSimProgram, EachUnitIsServedOnTheAddressGiven) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    // Sockets move data only while the loop runs, so the test turns it by hand, six passes at a
    // time without waiting.
    const auto deliver = [&] {
        for (int i = 0; i < 6; ++i) loop.RunOnce(0);
    };

    // A converter: ports 4750 and 4751 on the address, whatever KV2_Port says; a second
    // converter on the same address cannot have them.
    const UnitSimProgram converters = ConverterSimProgram();
    UnitSimStarted kv2;
    const std::string there = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        // Unit 1 asks for port 5000 and still gets 4750 and 4751, so unit 2 finds them taken. One
        // started unit out of two is therefore the wanted result.
        kv2 = StartUnitSims(loop, converters, a, {{1, {0x4B, 0x56, 0x20, 0x02}, "Conv 1", 5000}, {2, {1, 2, 3, 4}, "", 4750}});
        return kv2.units.size() == 1;
    });
    ASSERT_NE(there, "");
    ASSERT_EQ(kv2.out.size(), 1u);
    EXPECT_EQ(kv2.out[0], "unit 1 on " + there + ":4750, display on 4751");
    ASSERT_EQ(kv2.errors.size(), 1u);
    // Only the start of the message is compared; the reason that follows is left open.
    EXPECT_EQ(kv2.errors[0].rfind("unit 2 on " + there + ": ", 0), 0u);
    platform::TcpSocket display(loop);
    std::string got;
    display.OnConnect = [&] { (void)display.Send(std::string(1, '\0')); };
    // TCP may deliver the reply in pieces, so they are joined.
    display.OnDataArrival = [&](const std::string& bytes) { got += bytes; };
    ASSERT_TRUE(display.Connect(there, 4751).ok());
    // Stops at the first bytes received, or after 20 rounds so that a silent unit fails the test
    // instead of hanging it.
    for (int i = 0; i < 20 && got.empty(); ++i) deliver();
    EXPECT_GE(got.size(), 536u);
    // These are the four number bytes given to unit 1: 4B 56 20 02.
    EXPECT_EQ(got.substr(0, 4), "KV \x02");

    // A processing amplifier on its port setting, answering there.
    const UnitSimProgram procs = ProcAmpSimProgram();
    UnitSimStarted proc;
    const std::string here = qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        // Unit 4 has port 0, which is refused by the name of its setting, while unit 3 starts all
        // the same.
        proc = StartUnitSims(loop, procs, a, {{3, {0x50, 0x57, 0x20, 0x1C}, "", 4750}, {4, {0x50, 0x57, 0x20, 0x1D}, "", 0}});
        return proc.units.size() == 1;
    });
    ASSERT_NE(here, "");
    EXPECT_EQ(proc.out, (std::vector<std::string>{"unit 3 on " + here + ":4750"}));
    EXPECT_EQ(proc.errors, (std::vector<std::string>{"unit 4 on " + here + ": PROC_Port is not a port number"}));
    platform::UdpSocket station(loop);
    // Port 0 lets the system choose any free port for the station's end.
    ASSERT_TRUE(station.Bind("127.0.0.1", 0).ok());
    std::vector<std::string> answers;
    station.OnDataArrival = [&](const platform::Datagram& d) { answers.push_back(d.host.Text()); };
    // A read of luma for unit 3: 55 50 57 20 1C 32 32 03 00 00 02 21 10 01 7D AA.
    const std::string read = {0x55, 0x50, 0x57, 0x20, 0x1C, 0x32, 0x32, 0x03, 0x00, 0x00, 0x02, 0x21, 0x10, 0x01, 0x7D,
                              static_cast<char>(0xAA)};
    ASSERT_TRUE(station.SendTo(here, 4750, read).ok());
    deliver();
    // Exactly one answer, sent from the address that was asked.
    EXPECT_EQ(answers, std::vector<std::string>{here});
}
