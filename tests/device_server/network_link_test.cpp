// Routers on the network: the TCP router's connect, blind login, drop and reconnect; the UDP
// router's datagrams; takes that wait for a connection; and one take of each protocol family
// through the whole chain from the station to a router on a serial line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device_server/network_link.h"
#include "tests/device_server/test_device_server.h"
#include "tests/support/unit_address.h"
#include "tools/network_router_sim.h"

using namespace brindle_test;
using qvx::kEquipmentRouter;

namespace {

std::string NetSection(int n, int port, int port_type, int id, int protocol, const std::string& user = "",
                       const std::string& password = "") {
    return "[Network_Port_" + std::to_string(n) + "]\r\nPort_Enable=1\r\nIP_Address=127.0.0.1\r\nIP_Port=" +
           std::to_string(port) + "\r\nPort_Type=" + std::to_string(port_type) + "\r\nDevice_Type=2\r\nID_Number=" +
           std::to_string(id) + "\r\nProtocol=" + std::to_string(protocol) + "\r\nUser_Name=" + user +
           "\r\nUser_Password=" + password + "\r\n";
}

const std::string kSonyTake = qvx::BuildRouterTake({{true}, 5, 12, "CAM 1", "MON 3"});
const std::string kSonyBytes = Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x94});

std::string Ack(const std::string& req) { return Hex(req.substr(0, 6) + Bytes({0x10, 0x01})); }
std::string NoPort(const std::string& req) { return Hex(req.substr(0, 6) + Bytes({0x11, 0x12, 0x01})); }

}  // namespace

TEST(NetworkLink, TcpRouterLogsInBlindOneLinePerSecondAndGetsItsTakesAgainAfterADrop) {
    TestDeviceServer t;
    qvx::TcpRouterSim router(t.loop);
    ASSERT_TRUE(router.Ok());
    t.ini += NetSection(1, router.Port(), 0, 5, brindle::kProtocolSony, "  admin ", "s3cret");
    t.Start();
    brindle::NetworkLink& net = t.ds->network();
    EXPECT_EQ(net.SocketState(1), 0);

    // Not connected: the station is told the take cannot be carried out, not that it was done.
    std::string req = t.station.Datagram(kEquipmentRouter, 5, kSonyTake);
    EXPECT_EQ(Hex(t.Ask(req)), NoPort(req));
    EXPECT_TRUE(t.ds->RouterQueue(5).Empty());

    t.Step(1000ms);   // the connect timer's first tick
    ASSERT_TRUE(Until(t, [&] { return net.SocketState(1) == 7 && router.Connected(); }));
    EXPECT_EQ(net.LoginStep(1), 1);
    req = t.station.Datagram(kEquipmentRouter, 5, kSonyTake);
    EXPECT_EQ(Hex(t.Ask(req)), NoPort(req)) << "no take before the login lines";
    EXPECT_EQ(router.Received(), "");

    t.Step(1000ms);
    ASSERT_TRUE(Until(t, [&] { return router.Received() == "admin\r\n"; })) << router.Received();
    t.Step(1000ms);
    ASSERT_TRUE(Until(t, [&] { return router.Received() == "admin\r\ns3cret\r\n"; })) << router.Received();
    EXPECT_EQ(router.Arrivals().size(), 2u);
    EXPECT_EQ(router.Arrivals()[1].at_ms - router.Arrivals()[0].at_ms, 1000);

    req = t.station.Datagram(kEquipmentRouter, 5, kSonyTake);
    EXPECT_EQ(Hex(t.Ask(req)), Ack(req));
    t.Step(1ms);
    ASSERT_TRUE(Until(t, [&] { return router.ReceivedOn(1) == "admin\r\ns3cret\r\n" + kSonyBytes; }));

    // The router drops the line: the next tick closes, the one after reconnects and logs in again.
    router.Drop();
    ASSERT_TRUE(Until(t, [&] { return net.SocketState(1) > 7; }));
    // A take queued meanwhile waits for the connection.
    t.ds->QueueRouterCommand(5, "WAIT");
    t.Step(1000ms);
    EXPECT_EQ(net.SocketState(1), 0);
    t.Step(1000ms);
    ASSERT_TRUE(Until(t, [&] { return net.SocketState(1) == 7 && router.Connections() == 2; }));
    t.Step(2000ms);
    t.Step(1ms);
    ASSERT_TRUE(Until(t, [&] { return router.ReceivedOn(2) == "admin\r\ns3cret\r\nWAIT"; })) << router.ReceivedOn(2);

    const std::string log = qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT");
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << "the password is never logged";
    EXPECT_NE(log.find("Network device 1: the connection to 127.0.0.1 was lost; reconnecting."), std::string::npos) << log;
}

TEST(NetworkLink, AnAccentedLoginGoesOutInTheSettingsFilesOwnBytesAndAnEchoedPasswordIsNotLogged) {
    TestDeviceServer t;
    qvx::TcpRouterSim router(t.loop);
    ASSERT_TRUE(router.Ok());
    // Brindle.INI holds one byte a character: "opérateur" and "café" with the byte E9.
    router.SetLogin("op\xe9rateur", "caf\xe9");
    router.SetAnswer("caf\xe9");   // a router that echoes every line back
    t.ini += NetSection(1, router.Port(), 0, 5, brindle::kProtocolSony, "op\xe9rateur", "caf\xe9");
    t.Start();
    t.Step(1000ms);
    ASSERT_TRUE(Until(t, [&] { return router.Connected(); }));
    t.Step(1000ms);
    t.Step(1000ms);
    ASSERT_TRUE(Until(t, [&] { return router.Received() == "op\xe9rateur\r\ncaf\xe9\r\n"; }))
        << Hex(router.Received());
    EXPECT_TRUE(Until(t, [&] { return router.LoggedIn(); }));
    t.Step(1ms);
    const std::string log = t.Log();
    EXPECT_EQ(log.find("63 61 66 E9"), std::string::npos) << "the echoed password is starred out: " << log;
}

// Starts the device server with network device 1 a router on `router` that logs in as "admin" with
// the password "secret99", and waits until both login lines reached the router.
bool StartLoggedIn(TestDeviceServer& t, qvx::TcpRouterSim& router) {
    if (!router.Ok()) return false;
    t.ini += NetSection(1, router.Port(), 0, 5, brindle::kProtocolSony, "admin", "secret99");
    t.Start();
    t.Step(1000ms);
    if (!Until(t, [&] { return router.Connected(); })) return false;
    t.Step(1000ms);
    t.Step(1000ms);
    return Until(t, [&] { return router.Received() == "admin\r\nsecret99\r\n"; });
}

TEST(NetworkLink, APasswordEchoedAPieceARead_IsNeverLoggedAndOtherAnswersAre) {
    TestDeviceServer t;
    qvx::TcpRouterSim router(t.loop);
    ASSERT_TRUE(StartLoggedIn(t, router));
    brindle::NetworkLink& net = t.ds->network();
    // The router echoes the password line one byte a read, then a read that ends like the
    // password begins, then the rest of that text, then its prompt.
    uint64_t read = net.BytesRead(1);
    for (const std::string piece : {"s", "e", "c", "r", "e", "t", "9", "9", "\r\n", "se", "ven\r\n", "OK> "}) {
        router.SendNow(piece);
        read += piece.size();
        ASSERT_TRUE(Until(t, [&] { return net.BytesRead(1) == read; })) << piece;
        t.Step(1ms);
    }
    const std::string log = t.Log();
    for (const char* piece : {"\"s\"", "\"e\"", "\"9\"", "secret", "ecret"})
        EXPECT_EQ(log.find(piece), std::string::npos) << piece << " is in the log: " << log;
    EXPECT_NE(log.find("answered: \"********\""), std::string::npos) << log;
    // What a read ended with while it could begin the password is starred whatever followed it;
    // the rest of the answer is logged.
    EXPECT_NE(log.find("answered: \"**ven\\r\\n\""), std::string::npos) << "what is not the password is logged: " << log;
    EXPECT_NE(log.find("answered: \"OK> \""), std::string::npos) << log;
}

// A router whose echo of the password stops part-way (its buffer full, a line dropped) and goes
// on with something else: the bytes of the password it did send back are never logged.
TEST(NetworkLink, AnEchoOfThePasswordThatStopsPartWayIsStarredAsFarAsItWent) {
    TestDeviceServer t;
    qvx::TcpRouterSim router(t.loop);
    ASSERT_TRUE(StartLoggedIn(t, router));
    brindle::NetworkLink& net = t.ds->network();

    struct Row { std::vector<std::string> reads; const char* logged; };
    const Row rows[] = {
        {{"secr", "ACK\r\n"}, "****ACK\\r\\n"},              // four bytes echoed, then its acknowledgement
        {{"secret9", "\r\nOK"}, "*******\\r\\nOK"},          // all but the last byte
        {{"s", "e", "c", "NAK"}, "***NAK"},                     // a byte a read, then a refusal
        {{"se", "secret99\r\n"}, "**********\\r\\n"},        // stopped, then echoed whole
    };
    uint64_t read = net.BytesRead(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.logged);
        for (const std::string& piece : r.reads) {
            router.SendNow(piece);
            read += piece.size();
            ASSERT_TRUE(Until(t, [&] { return net.BytesRead(1) == read; })) << piece;
            t.Step(1ms);
        }
        const std::string log = t.Log();
        EXPECT_NE(log.find(std::string("answered: \"") + r.logged + "\""), std::string::npos) << log;
        for (const char* piece : {"secr", "ecre", "cret", "et9", "t99"})
            EXPECT_EQ(log.find(piece), std::string::npos) << piece << " is in the log: " << log;
    }
}

// An echo that stops part-way inside one read, at the start of the read or of a line, is starred
// as far as it went; the same letters later, once the echo was seen, are the router's own.
TEST(NetworkLink, AnEchoOfThePasswordThatStopsPartWayInOneReadIsStarred) {
    struct Row { const char* read; const char* logged; };
    const Row rows[] = {
        {"secrACK\r\n", "****ACK\\r\\n"},
        {"sNAK\r\n", "*NAK\\r\\n"},
        {"admin\r\nsecreOK\r\n", "admin\\r\\n*****OK\\r\\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.read);
        TestDeviceServer t;
        qvx::TcpRouterSim router(t.loop);
        ASSERT_TRUE(StartLoggedIn(t, router));
        brindle::NetworkLink& net = t.ds->network();
        const std::string piece = r.read;
        const uint64_t before = net.BytesRead(1);
        router.SendNow(piece);
        ASSERT_TRUE(Until(t, [&] { return net.BytesRead(1) == before + piece.size(); }));
        t.Step(1ms);
        const std::string log = t.Log();
        EXPECT_NE(log.find(std::string("answered: \"") + r.logged + "\""), std::string::npos) << log;
        for (const char* bit : {"secr", "secre", "sNAK"})
            EXPECT_EQ(log.find(bit), std::string::npos) << bit << " is in the log: " << log;
    }
}

TEST(NetworkLink, TakesWaitingTooLongForTheConnectionAreReportedNotSent) {
    TestDeviceServer t;
    qvx::TcpRouterSim router(t.loop);
    const int port = router.Port();
    router.StopListening();   // the router is switched off
    t.ini += NetSection(2, port, 0, 7, brindle::kProtocolSony, "", "ignored");
    t.Start();
    t.ds->QueueRouterCommand(7, "A");
    t.ds->QueueRouterCommand(7, "B");
    t.Step(1000ms);
    Until(t, [&] { return t.ds->network().SocketState(2) == 9; });
    t.Step(std::chrono::milliseconds(brindle::NetworkLink::kStaleTakeMs));
    EXPECT_TRUE(t.ds->RouterQueue(7).Empty());
    EXPECT_EQ(t.ds->LastNotice(), "Network device 2: 2 takes for router 7 not sent: no connection for 10 seconds.");
    const std::string log = qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT");
    EXPECT_NE(log.find("Network device 2: cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << log;

    // Switched on again: connected within a second, no login (blank user name, password or not).
    ASSERT_TRUE(router.Listen());
    t.Step(2000ms);
    ASSERT_TRUE(Until(t, [&] { return t.ds->network().SocketState(2) == 7 && router.Connected(); }));
    EXPECT_EQ(t.ds->network().LoginStep(2), 0);
    const std::string req = t.station.Datagram(kEquipmentRouter, 7, kSonyTake);
    EXPECT_EQ(Hex(t.Ask(req)), Ack(req));
    t.Step(3000ms);
    ASSERT_TRUE(Until(t, [&] { return router.Received() == kSonyBytes; })) << Hex(router.Received());
}

// A router whose address takes no connection and answers nothing (its listener's queue is full,
// so the system drops the attempts, as for a router switched off behind a gateway): the attempt
// is given up at its limit and tried afresh, so the router is reached within seconds of taking
// connections again, not once the system has stopped trying two minutes later.
TEST(NetworkLink, AConnectionTheRouterLeavesUnansweredIsTriedAfreshAtItsLimit) {
    const qvx_test::SilentListener router;
    ASSERT_FALSE(router.address.empty());
    const std::string& silent = router.address;
    const std::string& port = router.port;

    TestDeviceServer t;
    std::string section = NetSection(3, 1, 0, 4, brindle::kProtocolSony);
    section.replace(section.find("127.0.0.1"), 9, silent);
    section.replace(section.find("IP_Port=1"), 9, "IP_Port=" + port);
    t.ini += section;
    t.Start();
    brindle::NetworkLink& net = t.ds->network();
    t.Step(1000ms);   // the connect timer's first tick asks for the connection
    EXPECT_EQ(net.SocketState(3), 6);
    t.Step(std::chrono::milliseconds(brindle::NetworkLink::kConnectLimitMs - 1000));
    EXPECT_EQ(net.SocketState(3), 6) << "still within the limit";
    t.Step(1000ms);   // the limit: given up
    EXPECT_EQ(net.SocketState(3), 0);
    EXPECT_EQ(t.ds->LastNotice(), "Network device 3: cannot connect to " + silent + ":" + port + "; trying again.");
    t.Step(1000ms);   // and asked afresh
    EXPECT_EQ(net.SocketState(3), 6);

    // The router takes connections again: the next attempt after the limit is answered.
    const int taken = ::accept(router.listener, nullptr, nullptr);
    ASSERT_GE(taken, 0);
    t.Step(std::chrono::milliseconds(brindle::NetworkLink::kConnectLimitMs));
    t.Step(1000ms);
    EXPECT_TRUE(Until(t, [&] { return net.SocketState(3) == 7; }));
    ::close(taken);
}

TEST(NetworkLink, UdpRouterGetsEachTakeAsOneDatagramOnePerPass) {
    TestDeviceServer t;
    qvx::UdpRouterSim router(t.loop);
    ASSERT_TRUE(router.Ok());
    t.ini += NetSection(3, router.Port(), 1, 9, brindle::kProtocolProBel02, "user", "pw");
    t.Start();
    const std::string req = t.station.Datagram(kEquipmentRouter, 9, qvx::BuildRouterTake({{}, 5, 12, "", ""}));
    EXPECT_EQ(Hex(t.Ask(req)), Ack(req));
    t.Step(1ms);
    ASSERT_TRUE(Until(t, [&] { return router.Datagrams().size() == 1; }));
    EXPECT_EQ(Hex(router.Datagrams()[0].bytes), Hex(Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6F})));

    for (const char* m : {"1", "2", "3", "4", "5"}) t.ds->QueueRouterCommand(9, m);
    for (int i = 0; i < 5; ++i) t.Step(1ms);
    ASSERT_TRUE(Until(t, [&] { return router.Datagrams().size() == 6; }));
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(router.Datagrams()[i].bytes, std::to_string(i));
        if (i > 1) EXPECT_EQ(router.Datagrams()[i].at_ms - router.Datagrams()[i - 1].at_ms, 1);
    }
    t.Step(3000ms);   // no login, nothing else, ever
    EXPECT_EQ(router.Datagrams().size(), 6u);
}

TEST(NetworkLink, OneTakeOfEachProtocolFamilyReachesItsSerialRouterByteForByte) {
    TestDeviceServer t;
    struct Family { int com; int id; int protocol; std::string want; };
    const Family families[] = {
        {1, 1, brindle::kProtocolSony, kSonyBytes},
        {2, 2, brindle::kProtocolProBelMatrix0, Bytes({0x10, 0x02, 0x02, 0x00, 0x00, 0x0B, 0x04, 0x05, 0xEA, 0x10, 0x03})},
        {3, 3, brindle::kProtocolPesa4, "H012005000000000" + std::string("20") + "\r\n"},
        {4, 4, brindle::kProtocolTarsel, "@ X:0/B,4\r"},
        {5, 5, brindle::kProtocolUtahAvs1, Bytes({0x01, 0x47, 0x40, 0x30, 0x30, 0x34, 0x30, 0x31, 0x31, 0x22})},
    };
    for (const Family& f : families) t.AddRouter(f.com, f.id, f.protocol);
    t.Start();
    for (const Family& f : families) {
        SCOPED_TRACE(f.protocol);
        const std::string req = t.station.Datagram(kEquipmentRouter, static_cast<uint8_t>(f.id), kSonyTake);
        EXPECT_EQ(Hex(t.Ask(req)), Ack(req));
    }
    t.Step(700ms);   // each port's first reply interval runs out, then its take goes
    for (const Family& f : families) {
        SCOPED_TRACE(f.protocol);
        EXPECT_EQ(Hex(t.routers[f.com]->Received()), Hex(f.want));
    }
}

TEST(NetworkLink, AnAddressTheSocketsRefuseIsReportedOnceAndNothingStops) {
    TestDeviceServer t;
    t.ini += NetSection(4, 70000, 0, 3, brindle::kProtocolSony);
    t.ini += NetSection(5, 70001, 1, 4, brindle::kProtocolSony);
    t.Start();
    t.Step(3000ms);
    const std::string log = qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT");
    const std::string tcp = "Network device 4: cannot connect to 127.0.0.1:70000";
    ASSERT_NE(log.find(tcp), std::string::npos) << log;
    EXPECT_EQ(log.find(tcp, log.find(tcp) + 1), std::string::npos) << "reported once, retried quietly";
    EXPECT_NE(log.find("Network device 5: address 127.0.0.1:70001 cannot be used"), std::string::npos) << log;
    const std::string req = t.station.Datagram(kEquipmentRouter, 4, kSonyTake);
    EXPECT_EQ(Hex(t.Ask(req)), NoPort(req));
}
