// The processing-amplifier simulator answers framed requests as the unit does and drops frames a
// unit would not take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tools/procamp_sim.h"

using namespace qvx;

namespace {

// The sum is taken over the plain body and appended, high byte first, before escaping. A checksum
// byte equal to 55, AA or F0 is therefore escaped like any other, and the two end marks stay
// unique. A body adding up to 392 gets 01 88.
std::string Frame(std::string body_before_checksum) {
    unsigned sum = 0;
    for (char c : body_before_checksum) sum += static_cast<uint8_t>(c);
    body_before_checksum.push_back(static_cast<char>(sum >> 8));
    body_before_checksum.push_back(static_cast<char>(sum & 0xFF));
    std::string out = "\x55";
    for (char c : body_before_checksum) {
        const auto b = static_cast<uint8_t>(c);
        if (b == 0xF0) out += "\xF0\x03";
        else if (b == 0x55) out += "\xF0\x01";
        else if (b == 0xAA) out += "\xF0\x02";
        else out.push_back(c);
    }
    return out + "\xAA";
}

// The first four bytes address the unit and the next four the sender; an answer carries the two
// groups the other way round. The length is one byte, counted before escaping, so a payload may
// hold at most 255 bytes.
std::string Request(const std::string& payload, int dcn_last = 0x1C, int tag = 0) {
    std::string b = {0x50, 0x57, 0x20, static_cast<char>(dcn_last), 0x32, 0x32, 0x01, static_cast<char>(tag), 0x00,
                     static_cast<char>(payload.size())};
    return Frame(b + payload);
}

// The loop takes the clock, and the simulator and socket take the loop, so the members must stay
// in this order.
struct Rig {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    ProcAmpSim sim{loop};
    platform::UdpSocket station{loop};
    std::vector<std::string> got;
    Rig() {
        EXPECT_TRUE(sim.Listen().ok());
        EXPECT_TRUE(station.Bind("127.0.0.1", 0).ok());
        station.OnDataArrival = [this](const platform::Datagram& d) { got.push_back(d.data); };
    }
    void Send(const std::string& datagram) {
        (void)station.SendTo("127.0.0.1", sim.Port(), datagram);
        // One pass need not bring the request in and the answer back, so several are run.
        for (int i = 0; i < 4; ++i) loop.RunOnce(0);
    }
};

}  // namespace

TEST(ProcAmpSim, AnswersReadsWithTheSourceAddressInFront) {
    Rig r;
    r.Send(Request(std::string("\x21\x10", 2), 0x1C, 0x0D));
    ASSERT_EQ(r.got.size(), 1u);
    const std::string want = Frame(std::string("\x32\x32\x01\x0D\x50\x57\x20\x1C\x00\x03\x21\x21\x80", 13));
    EXPECT_EQ(r.got[0], want);
}

TEST(ProcAmpSim, DropsFramesAUnitWouldNotTake) {
    Rig r;
    std::string bad_sum = Request(std::string("\x21\x10", 2));
    // The byte before the closing AA is the low checksum byte, 7B here; 7A needs no escape either,
    // so only the sum is wrong.
    bad_sum[bad_sum.size() - 2] = static_cast<char>(bad_sum[bad_sum.size() - 2] ^ 1);
    r.Send(bad_sum);
    r.Send(Request(std::string("\x21\x10", 2), 0x1D));   // another unit's address
    r.Send(std::string("\x21\x10", 2));                   // no frame at all
    EXPECT_TRUE(r.got.empty());
    EXPECT_TRUE(r.sim.Received().empty());
}

TEST(ProcAmpSim, KeysAndKnobWorkTheFrontPanel) {
    Rig r;
    // Bytes of the 16-byte key block count from 1: key(5, 0x02) sets index 4.
    const auto key = [](int byte, int bit) {
        std::string p = {static_cast<char>(0xF5), 0x02, 0x10};
        std::string k(16, '\0');
        k[static_cast<size_t>(byte - 1)] = static_cast<char>(bit);
        return p + k;
    };
    r.Send(Request(key(5, 0x02)));   // Hue
    EXPECT_EQ(r.sim.Selected(), 0x24);
    // Byte 8 of the block is 80 and bytes 9 to 12 are FF. No control is named: Hue moves because
    // the key before it selected it.
    std::string knob = {static_cast<char>(0xF5), 0x02, 0x10, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(0x80),
                        static_cast<char>(0xFF), static_cast<char>(0xFF), static_cast<char>(0xFF), static_cast<char>(0xFF),
                        0, 0, 0, 0};
    r.Send(Request(knob));
    EXPECT_EQ(r.sim.Setting(0x24), 127);
    EXPECT_NE(r.sim.DisplayTexts()[2].find("HUE"), std::string::npos);
    // The lamp block lights Hue's key (byte 5, 0x20) and the SDI input (byte 2, 0x80).
    EXPECT_EQ(static_cast<uint8_t>(r.sim.LampBlock()[4]) & 0x20, 0x20);
    EXPECT_EQ(static_cast<uint8_t>(r.sim.LampBlock()[1]) & 0x80, 0x80);
    // The payload begins with the start mark's value, so Frame sends it as F0 01.
    r.Send(Request(std::string("\x55\x01\x01", 3)));   // key pad locked
    r.Send(Request(key(5, 0x01)));
    EXPECT_EQ(r.sim.Selected(), 0x24);
    EXPECT_TRUE(r.sim.KeyPadLocked());
}
