// The router simulator reads what a controller sends as the router of each protocol does: the
// take of every protocol the device server speaks (whole or split over reads, told apart by
// itself or set), and the ProBel conversations with their acknowledgements, refusals and
// crosspoint reports, on a pseudo-terminal, a TCP connection with a login, and UDP.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "tools/network_router_sim.h"
#include "tools/router_sim.h"
#include "tests/support/byte_text.h"
#include "tests/support/real_time_wait.h"

using namespace std::chrono_literals;
using qvx::RouterSimCore;
using qvx::RouterSimHex;
using qvx::RouterSimMessage;
using qvx::RouterWire;
using Kind = RouterSimMessage::Kind;

namespace {

using qvx_test::Bytes;

// Reads bytes with a router of the protocol; the messages it read.
std::vector<RouterSimMessage> ReadAll(RouterWire p, const std::string& bytes, bool byte_by_byte = false) {
    // Each call starts with a fresh core, so no half-read message or crosspoint carries over from
    // one row to the next. What Take answers is dropped here; only the messages count.
    RouterSimCore core(p);
    if (byte_by_byte)
        for (char c : bytes) core.Take(std::string(1, c));
    else core.Take(bytes);
    return core.Messages();
}

// Joining the messages with a bar makes a missing or surplus message fail the comparison as surely
// as a wrong text; no messages at all give an empty string.
std::string Describe(const std::vector<RouterSimMessage>& ms) {
    std::string s;
    for (const auto& m : ms) s += (s.empty() ? "" : " | ") + m.Describe();
    return s;
}

// Between DLE STX and DLE ETX: command 02, matrix and level 10 (sent twice because it equals DLE),
// multiplier 00, destination 0B for 12, source 04 for 5, byte count 05, checksum. The count takes
// the doubled 10 once. The checksum brings the sum to zero: 02+10+00+0B+04+05 is 26, so DA.
const std::string kProBelConnect = Bytes({0x10, 0x02, 0x02, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xDA, 0x10, 0x03});
const std::string kDleAck = Bytes({0x10, 0x06});
// Crosspoint connected, matrix 1 level 1, destination 12 (11 on the wire), source 5 (4).
const std::string kProBelConnected = Bytes({0x10, 0x02, 0x04, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xD8, 0x10, 0x03});

}  // namespace

TEST(RouterSim, ReadsTheTakeOfEveryProtocolWholeSplitAndToldApartByItself) {
    struct Row {
        RouterWire protocol;
        std::string bytes;
        const char* want;
        bool told_apart = true;   // Auto reads it the same (Utah Zero Based cannot be told from Utah)
    };
    // The two hex digits before the closing 04 are the two's complement of the sum of the
    // characters after the 01. Here the sum is 387, its low byte 87, and so the digits are 79.
    const std::string gvg7000 = "\x01N0TD\tMON 3\tCAM 1" "79\x04";
    // Numbers are hexadecimal and count from zero: 000B is destination 12 and 0004 is source 5.
    const std::string gvg_native = "\x01N0TI\t000B\t0004" "3D\x04";
    // The literal is cut after its control characters because a hex escape takes in every hex
    // digit that follows: joined, \x16 and 31 would be read as one escape. The names are padded to
    // seven characters on the wire, and the expected text has them without the padding.
    const std::string image = "\x16" "31\x02" "6,MON 3  ,CAM 1  ,CAM 1  ,CAM 1  ,CAM 1  ,CAM 1  \x03" "0A0E\r";
    // Most rows ask for source 5 to destination 12, so the numbering of the protocols can be
    // compared: Tarsel sends B and 4, Evertz 12 and 5. Numbers above 128 test the ProBel
    // multiplier byte: 21 2B 47 is destination 2*128+43+1 = 300 and source 1*128+71+1 = 200. In a
    // PESA message a level with source 000 is left out of the take, and the checksum digits are 30
    // plus each half of the sum's low byte, so 3B is sent as "3;".
    const Row rows[] = {
        {RouterWire::Tarsel, "@ X:01/B,4\r", "Tarsel (Movrin) take: levels 1,2, source 5, destination 12"},
        {RouterWire::Tarsel, "@ X:/12B,0\r", "Tarsel (Movrin) take: source 1, destination 300"},
        {RouterWire::Image, image, "Image take: source \"CAM 1\", destination \"MON 3\""},
        {RouterWire::Utah, Bytes({0x01, 0x43, 0x40}) + "004011\r", "Utah take: levels 1,2, source 5, destination 12"},
        {RouterWire::UtahZeroBased, Bytes({0x01, 0x43, 0x40}) + "005012\r",
         "Utah Zero Based take: levels 1,2, source 5, destination 12", false},
        {RouterWire::Utah, Bytes({0x01, 0x4F, 0x4F}) + "004011\r", "Utah take: levels 1,2,3,4,5,6,7,8, source 5, destination 12"},
        {RouterWire::ProBelMatrix1, kProBelConnect, "ProBel (Matrix 1) take: matrix 1, level 1, source 5, destination 12"},
        {RouterWire::ProBelMatrix0, Bytes({0x10, 0x02, 0x02, 0x02, 0x00, 0x0B, 0x04, 0x05, 0xE8, 0x10, 0x03}),
         "ProBel (Matrix 0) take: matrix 0, level 3, source 5, destination 12"},
        {RouterWire::ProBelMatrix1, Bytes({0x10, 0x02, 0x02, 0x13, 0x21, 0x2B, 0x47, 0x05, 0x53, 0x10, 0x03}),
         "ProBel (Matrix 1) take: matrix 1, level 4, source 200, destination 300"},
        {RouterWire::ProBelMatrix0, Bytes({0x10, 0x02, 0x02, 0x00, 0x00, 0x7F, 0x7A, 0x05, 0x00, 0x10, 0x03}),
         "ProBel (Matrix 0) take: matrix 0, level 1, source 123, destination 128"},
        {RouterWire::Sony, Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x94}), "Sony take: source 5, destination 12"},
        {RouterWire::Gvg7000, gvg7000, "GVG 7000 take: source \"CAM 1\", destination \"MON 3\""},
        {RouterWire::Bts, "ZS011004\r", "BTS take: source 5, destination 12"},
        {RouterWire::Pesa4, "H012005000005000" "25\r\n", "PESA 4 Level take: levels 1,3, source 5, destination 12"},
        {RouterWire::Pesa6, "H012005005005005005005" "59\r\n", "PESA 6 Level take: levels 1,2,3,4,5,6, source 5, destination 12"},
        {RouterWire::Pesa4, "H077000000000777" "3;\r\n", "PESA 4 Level take: level 4, source 777, destination 77"},
        {RouterWire::EsBus, Bytes({0x02, 0x07, 0x42, 0x00, 0x02, 0x00, 0x05, 0x00, 0x0C, 0xA4}), "ES Bus take: level 2, source 5, destination 12"},
        {RouterWire::NVision, Bytes({0xFF, 0xFE, 0x00, 0xF0, 0x00, 0x05, 0x20, 0x01, 0x2C, 0x00, 0x0C, 0x4C}),
         "NVision take: source 300, destination 12"},
        {RouterWire::VideoQuip, Bytes({0xA1, 0x03, 0x03}), "VideoQuip S-103 take: source 3"},
        {RouterWire::Evertz, ".SVA12,5\r", "Evertz / Quartz take: levels 1,2, source 5, destination 12"},
        {RouterWire::Evertz16, ".SVAHIJKLMNOPQ12,5\r",
         "Evertz 16 Levels take: levels 1,2,9,10,11,12,13,14,15,16,17,18, source 5, destination 12"},
        {RouterWire::ProBel02, Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6F}), "ProBel 02 Protocol take: source 5, destination 12"},
        {RouterWire::ProBel02, Bytes({0xFF, 0x02, 0x00, 0x7E, 0x00, 0x00}), "ProBel 02 Protocol take: source 1, destination 127"},
        {RouterWire::GvgNative, gvg_native, "GVG Native Protocol take: source 5, destination 12"},
        {RouterWire::UtahAvs1, Bytes({0x01, 0x47, 0x40}) + "004011" + Bytes({0x22}), "Utah AVS-1 take: source 5, destination 12"},
        {RouterWire::UtahAvs1, Bytes({0x01, 0x47, 0x40}) + "000000" + Bytes({0x26}), "Utah AVS-1 take: source 1, destination 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(qvx::RouterWireName(r.protocol)) + ": " + RouterSimHex(r.bytes));
        EXPECT_EQ(Describe(ReadAll(r.protocol, r.bytes)), r.want);
        // One byte at a time, the core has to keep an unfinished message between calls and must
        // not report it early.
        EXPECT_EQ(Describe(ReadAll(r.protocol, r.bytes, true)), r.want) << "split over reads";
        // Two takes back to back are two messages.
        EXPECT_EQ(ReadAll(r.protocol, r.bytes + r.bytes).size(), 2u);
        // The wanted text begins with the protocol's name, so this also checks which protocol was
        // recognised. Utah Zero Based is left out because its 005012 has the same form as Utah's
        // 004011, which counts from zero, and would be taken for source 6 and destination 13.
        if (r.told_apart) EXPECT_EQ(Describe(ReadAll(RouterWire::Auto, r.bytes, true)), r.want) << "told apart by itself";
    }
}

TEST(RouterSim, DamagedAndStrayBytesAreReportedAndTheNextMessageIsStillRead) {
    struct Row {
        RouterWire protocol;
        std::string bytes;
        std::vector<Kind> want;
    };
    // The last byte brings the sum of the bytes after the leading 02 to zero: they add up to 6C,
    // so it is 94. The first row below sends 95 instead.
    const std::string sony = Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x94});
    const Row rows[] = {
        {RouterWire::Sony, Bytes({0x02, 0x06, 0x31, 0x01, 0x01, 0x22, 0x05, 0x0C, 0x95}), {Kind::BadChecksum}},
        {RouterWire::Sony, "xyz" + sony, {Kind::NotUnderstood, Kind::Take}},
        {RouterWire::Auto, "xyz" + sony + Bytes({0x88}) + kProBelConnect, {Kind::NotUnderstood, Kind::Take, Kind::NotUnderstood, Kind::Take}},
        {RouterWire::ProBel02, Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6E}), {Kind::BadChecksum}},
        // A frame broken off by a new DLE STX is given up; the new frame is read.
        {RouterWire::ProBelMatrix1, Bytes({0x10, 0x02, 0x02, 0x11}) + kProBelConnect, {Kind::NotUnderstood, Kind::Take}},
        {RouterWire::ProBelMatrix1, kDleAck + Bytes({0x10, 0x15}), {Kind::ControllerAck, Kind::ControllerNak}},
        {RouterWire::Pesa4, "H012005000005000" "26\r\n", {Kind::BadChecksum}},
        {RouterWire::UtahAvs1, Bytes({0x01, 0x47, 0x40}) + "004011" + Bytes({0x23}), {Kind::BadChecksum}},
        {RouterWire::Zvk, "anything", {Kind::NotUnderstood}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(qvx::RouterWireName(r.protocol)) + ": " + RouterSimHex(r.bytes));
        // Only the kinds and their order are compared, since the text of a damaged message is not
        // the point here; the descriptions are printed when a row fails.
        std::vector<Kind> kinds;
        for (const auto& m : ReadAll(r.protocol, r.bytes)) kinds.push_back(m.kind);
        EXPECT_EQ(kinds, r.want) << Describe(ReadAll(r.protocol, r.bytes));
    }
    // Nothing waits for ever: a start byte with no end is given up once longer than any message.
    RouterSimCore core(RouterWire::Tarsel);
    core.Take("@ X:" + std::string(100, '0'));
    // An assertion, not an expectation: the next line indexes the first message and must not run
    // on an empty list.
    ASSERT_FALSE(core.Messages().empty());
    EXPECT_EQ(core.Messages()[0].kind, Kind::NotUnderstood);
}

// One core serves the whole test and keeps its crosspoints, so the order of the steps matters: the
// interrogates further down read back what the earlier takes have switched.
TEST(RouterSim, AProBelRouterAcknowledgesReportsRefusesAndAnswersInterrogatesPerLevel) {
    RouterSimCore r(RouterWire::ProBelMatrix1);
    // Connect: ACK, then the crosspoint connected report with the same matrix, level and numbers.
    EXPECT_EQ(RouterSimHex(r.Take(kProBelConnect)), RouterSimHex(kDleAck + kProBelConnected));
    // The arguments are destination, level and matrix, all counted from 1, unlike the numbers on
    // the wire.
    EXPECT_EQ(r.Source(12, 1, 1), 5);
    // A damaged checksum or byte count: NAK, and nothing switches.
    EXPECT_EQ(r.Take(Bytes({0x10, 0x02, 0x02, 0x11, 0x00, 0x0B, 0x06, 0x05, 0xDB, 0x10, 0x03})), Bytes({0x10, 0x15}));
    EXPECT_EQ(r.Take(Bytes({0x10, 0x02, 0x02, 0x11, 0x00, 0x0B, 0x06, 0x04, 0xDA, 0x10, 0x03})), Bytes({0x10, 0x15}));
    // Both refused frames ask for level 2, which nothing has switched yet, so a frame obeyed in
    // spite of its NAK would show here.
    EXPECT_FALSE(r.Source(12, 2, 1));
    // Level 2 of the same destination from source 17 (16 on the wire: a doubled DLE both ways).
    const std::string level2 = RouterSimCore::ProBelFrame(Bytes({0x02, 0x11, 0x00, 0x0B, 0x10}));
    // Makes sure the frame really contains a doubled DLE; without one the next check would say
    // nothing about doubling.
    EXPECT_NE(level2.find(Bytes({0x10, 0x10})), std::string::npos);
    EXPECT_EQ(RouterSimHex(r.Take(level2)),
              RouterSimHex(kDleAck + Bytes({0x10, 0x02, 0x04, 0x11, 0x00, 0x0B, 0x10, 0x10, 0x05, 0xCB, 0x10, 0x03})));
    // Interrogates answer each level's current source with a tally; an untouched destination
    // reports the first input.
    const auto interrogate = [](int level, int destination) {
        // The same split as in a take: destination 300 is 299 on the wire, so the multiplier byte
        // is 2 << 4 = 20 and the remainder 43 = 2B. The matrix is fixed at 1.
        return RouterSimCore::ProBelFrame(Bytes({0x01, 0x10 | (level - 1), ((destination - 1) / 128) << 4, (destination - 1) % 128}));
    };
    EXPECT_EQ(RouterSimHex(r.Take(interrogate(1, 12))),
              RouterSimHex(kDleAck + Bytes({0x10, 0x02, 0x03, 0x10, 0x10, 0x00, 0x0B, 0x04, 0x05, 0xD9, 0x10, 0x03})));
    // Level 2 still has source 17, sent as 10, while level 1 has source 5: the levels of a
    // destination are kept apart.
    EXPECT_EQ(RouterSimHex(r.Take(interrogate(2, 12))),
              RouterSimHex(kDleAck + RouterSimCore::ProBelFrame(Bytes({0x03, 0x11, 0x00, 0x0B, 0x10}))));
    EXPECT_EQ(RouterSimHex(r.Take(interrogate(1, 300))),
              RouterSimHex(kDleAck + RouterSimCore::ProBelFrame(Bytes({0x03, 0x10, 0x20, 0x2B, 0x00}))));
    // The controller's own ACK of a report, and stray bytes, get no answer.
    EXPECT_EQ(r.Take(kDleAck), "");
    // A NAK is for a frame with damaged contents; bytes outside any frame get silence.
    EXPECT_EQ(r.Take("\x55\xAA"), "");
    // Several levels of one take, back to back: each acknowledged and reported in turn.
    const std::string both = kProBelConnect + RouterSimCore::ProBelFrame(Bytes({0x02, 0x11, 0x00, 0x0B, 0x04}));
    const std::string answer = r.Take(both);
    // Only the first level's answer is compared byte for byte. The second is checked through its
    // effect: level 2 moves from source 17 to 5.
    EXPECT_EQ(answer.substr(0, kDleAck.size() + kProBelConnected.size()), kDleAck + kProBelConnected);
    EXPECT_EQ(r.Source(12, 2, 1), 5);
}

// Messages have no end mark here: FF starts one, and the last byte brings the sum of the bytes
// after FF to zero in seven bits. For 02 00 0B 04 the sum is 11, so the checksum is 6F. A connect
// 02 is answered with 04, an interrogate 01 with 03.
TEST(RouterSim, AProBel02RouterReportsConnectsAndTalliesAndIgnoresDamagedMessages) {
    RouterSimCore r(RouterWire::ProBel02);
    EXPECT_EQ(RouterSimHex(r.Take(Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6F}))), RouterSimHex(Bytes({0xFF, 0x04, 0x00, 0x0B, 0x04, 0x6D})));
    EXPECT_EQ(RouterSimHex(r.Take(Bytes({0xFF, 0x01, 0x00, 0x0B, 0x74}))), RouterSimHex(Bytes({0xFF, 0x03, 0x00, 0x0B, 0x04, 0x6E})));
    // The source byte is changed to 07 but the checksum is still the one for 04, so the message is
    // dropped and destination 12 keeps source 5.
    EXPECT_EQ(r.Take(Bytes({0xFF, 0x02, 0x00, 0x0B, 0x07, 0x6F})), "") << "no NAK in this protocol";
    EXPECT_EQ(r.Source(12), 5);
    // Source 130 and destination 200 use the multiplier byte.
    EXPECT_EQ(RouterSimHex(r.Take(RouterSimCore::ProBel02Message(0x02, Bytes({0x11, 0x47, 0x01})))),
              RouterSimHex(RouterSimCore::ProBel02Message(0x04, Bytes({0x11, 0x47, 0x01}))));
    // Multiplier 11 adds 128 to both numbers: 128+71+1 = 200 for the destination and 128+1+1 = 130
    // for the source.
    EXPECT_EQ(r.Source(200), 130);
}

TEST(RouterSim, OnAPseudoTerminalItAnswersAtOnceOrAfterItsDelay) {
    // The answer delay runs on this clock, which moves only when the test advances it, so the 299
    // and 300 ms checks do not depend on the machine's speed.
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    qvx::RouterSim router(loop, RouterWire::ProBelMatrix1);
    ASSERT_TRUE(router.Ok());
    // The port asks for its device path through this function; the port number is ignored because
    // the simulator's terminal is the one device here.
    platform::SerialPort port(loop, [&](int) { return router.DevicePath(); });
    ASSERT_TRUE(port.Open());
    // The line hands bytes over in the kernel's own time: each wait is for what should arrive.
    const auto pump = [&](size_t want) {
        // The result is not checked: if the bytes do not come, the comparison after the call fails
        // and shows what did.
        qvx_test::RunLoopUntil(loop, [&] { return static_cast<size_t>(port.InBufferCount()) >= want; });
    };
    ASSERT_TRUE(port.Output(kProBelConnect.substr(0, 5)));
    // Arrivals holds bytes as they are read, before they make a message, so it shows that the
    // first half is in. Without this wait the check that no message exists yet could pass simply
    // because nothing had arrived.
    ASSERT_TRUE(qvx_test::RunLoopUntil(loop, [&] { return !router.Arrivals().empty(); }));
    EXPECT_TRUE(router.Messages().empty()) << "half a message waits for the rest";
    ASSERT_TRUE(port.Output(kProBelConnect.substr(5)));
    pump(kDleAck.size() + kProBelConnected.size());
    EXPECT_EQ(RouterSimHex(port.Input()), RouterSimHex(kDleAck + kProBelConnected));
    ASSERT_EQ(router.Messages().size(), 1u);
    // The ACK and the connected report go out together as one answer.
    EXPECT_EQ(router.SentAnswers().size(), 1u);

    router.SetAnswerDelayMs(300);
    ASSERT_TRUE(port.Output(kProBelConnect));
    // The message has to be read before the clock moves, because its delay starts then; advanced
    // too early, the clock would not count towards the 300 ms.
    qvx_test::RunLoopUntil(loop, [&] { return router.Messages().size() >= 2; });
    ASSERT_EQ(router.Messages().size(), 2u);
    clock.Advance(299ms);
    // Gives an answer sent too soon the chance to arrive, so that the empty buffer below means
    // something.
    loop.RunOnce(5);
    EXPECT_EQ(port.InBufferCount(), 0) << "not before its delay";
    clock.Advance(1ms);
    pump(kDleAck.size() + kProBelConnected.size());
    EXPECT_EQ(RouterSimHex(port.Input()), RouterSimHex(kDleAck + kProBelConnected));

    // Silent: reads, switches, answers nothing.
    router.SetAnswerDelayMs(0);
    router.SetSilent(true);
    ASSERT_TRUE(port.Output(RouterSimCore::ProBelFrame(Bytes({0x02, 0x10, 0x00, 0x0B, 0x08}))));
    ASSERT_TRUE(qvx_test::RunLoopUntil(loop, [&] { return router.Messages().size() >= 3; }));
    loop.RunOnce(5);
    // The source byte 08 is input 9. The crosspoint has changed although no answer was sent.
    EXPECT_EQ(router.Source(12, 1, 1), 9);
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(NetworkRouterSim, ATcpRouterTakesItsLoginThenCommandsAndAUdpRouterAnswersTheSender) {
    platform::ManualClock clock;
    platform::EventLoop loop(clock);
    // Port 0 lets the system pick a free port, which the clients then ask for with Port().
    qvx::TcpRouterSim tcp(loop, "127.0.0.1", 0, RouterWire::ProBelMatrix1);
    ASSERT_TRUE(tcp.Ok());
    tcp.SetLogin("admin", "s3cret");
    const auto run_until = [&](auto pred) { return qvx_test::RunLoopUntil(loop, pred); };

    // The handler captures this client's address, so a Client has to stay where it was built and
    // must not be copied or moved.
    struct Client {
        explicit Client(platform::EventLoop& loop) : socket(loop) {
            socket.OnDataArrival = [this](const std::string& b) { got += b; };
        }
        platform::TcpSocket socket;
        std::string got;
    };
    {
        Client c(loop);
        ASSERT_TRUE(c.socket.Connect("127.0.0.1", tcp.Port()));
        ASSERT_TRUE(run_until([&] { return c.got == "login: "; })) << c.got;
        // A command before the login is not obeyed, and the name and password may come in one piece.
        ASSERT_TRUE(c.socket.Send("admin\r\n"));
        ASSERT_TRUE(run_until([&] { return c.got == "login: password: "; })) << c.got;
        // The password and the first command share one send, so the router must pass what follows
        // the password line on to the protocol instead of losing it.
        ASSERT_TRUE(c.socket.Send("s3cret\r\n" + kProBelConnect));
        const std::string want = "login: password: logged in\r\n" + kDleAck + kProBelConnected;
        ASSERT_TRUE(run_until([&] { return c.got.size() >= want.size(); })) << c.got;
        EXPECT_EQ(RouterSimHex(c.got), RouterSimHex(want));
        EXPECT_TRUE(tcp.LoggedIn());
    }
    {
        Client c(loop);
        ASSERT_TRUE(c.socket.Connect("127.0.0.1", tcp.Port()));
        ASSERT_TRUE(run_until([&] { return tcp.Connections() == 2 && c.got == "login: "; }));
        // The take directly follows the wrong password, so it is already on its way when the login
        // is refused and must still not be obeyed.
        ASSERT_TRUE(c.socket.Send("admin\r\nwrong\r\n" + kProBelConnect));
        ASSERT_TRUE(run_until([&] { return c.socket.State() != platform::TcpState::Connected; }));
        EXPECT_EQ(c.got, "login: password: login incorrect\r\n");
        // The one message is the first client's take; the list is kept across connections.
        EXPECT_EQ(tcp.Messages().size(), 1u) << "nothing obeyed without the login";
    }
    EXPECT_EQ(tcp.Events().back(), "login \"admin\" refused");

    qvx::UdpRouterSim udp(loop, "127.0.0.1", 0, RouterWire::ProBel02);
    ASSERT_TRUE(udp.Ok());
    platform::UdpSocket controller(loop);
    ASSERT_TRUE(controller.Bind("127.0.0.1", 0));
    std::vector<std::string> answers;
    controller.OnDataArrival = [&](const platform::Datagram& d) { answers.push_back(d.data); };
    // Half a message in one datagram is not waited for: the next datagram is read on its own.
    ASSERT_TRUE(controller.SendTo("127.0.0.1", udp.Port(), Bytes({0xFF, 0x02, 0x00})));
    ASSERT_TRUE(controller.SendTo("127.0.0.1", udp.Port(), Bytes({0xFF, 0x02, 0x00, 0x0B, 0x04, 0x6F})));
    // Exactly one answer is expected, the whole message's: the half gets none. Had the two
    // datagrams been joined, the message list checked below would differ.
    ASSERT_TRUE(run_until([&] { return answers.size() == 1; }));
    EXPECT_EQ(RouterSimHex(answers[0]), RouterSimHex(Bytes({0xFF, 0x04, 0x00, 0x0B, 0x04, 0x6D})));
    ASSERT_EQ(udp.Messages().size(), 2u);
    EXPECT_EQ(udp.Messages()[0].kind, Kind::NotUnderstood);
}
