// The processing-amplifier sender on a manual clock, against a loopback socket that stands in for
// the unit and records every datagram.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_link/device_frame.h"
#include "devices/procamp/procamp_link.h"
#include "devices/procamp/procamp_protocol.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tests/support/byte_text.h"

using namespace qvx;

namespace {

using qvx_test::Bytes;

// The payload of a frame the station sent (unstuffed), and its source bytes.
struct Sent {
    int unit, tag;
    std::string payload;
};
Sent Open(const std::string& datagram) {
    const DeviceFrameView f = ReadDeviceFrame(datagram);
    return {*f.At(8), *f.At(9), f.Slice(12, *f.At(11))};
}

// An answer as a unit frames it: addresses swapped.
std::string AnswerTo(const std::string& sent, const std::string& payload) {
    const DeviceFrameView f = ReadDeviceFrame(sent);
    std::string body = f.Slice(6, 4) + f.Slice(2, 4) + std::string(1, '\0');
    body.push_back(static_cast<char>(payload.size()));
    body += payload;
    unsigned sum = 0;
    for (char c : body) sum += static_cast<uint8_t>(c);
    body.push_back(static_cast<char>(sum >> 8));
    body.push_back(static_cast<char>(sum & 0xFF));
    return "\x55" + StuffFrameBytes(body) + "\xAA";
}

struct Rig : ProcLinkSite, ProcAnswers {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    ProcUnitSettings units;
    platform::UdpSocket card{loop};   // wsPROC(1)
    platform::UdpSocket unit{loop};   // the processing amplifier
    std::vector<std::string> got;     // datagrams the unit received
    std::vector<int64_t> at;          // and when
    std::vector<std::string> answers; // payloads the sender handed on
    int panel = 0;
    std::unique_ptr<ProcLink> link;

    Rig() {
        EXPECT_TRUE(card.Bind("127.0.0.1", 0).ok());
        EXPECT_TRUE(unit.Bind("127.0.0.1", 0).ok());
        for (int n = 1; n <= kProcUnitCount; ++n) {
            const auto i = static_cast<size_t>(n);
            units.ProcNicCard[i] = 1;
            units.ProcDcnNumber[i] = "5057201C";
            units.ProcIPAddress[i] = "127.0.0.1";
            units.ProcPort[i] = std::to_string(unit.LocalPort());
        }
        unit.OnDataArrival = [this](const platform::Datagram& d) {
            got.push_back(d.data);
            at.push_back(clock.NowMs());
        };
        link = std::make_unique<ProcLink>(loop, units, *this, *this);
        card.OnDataArrival = [this](const platform::Datagram& d) { link->wsPROC_DataArrival(1, d); };
    }
    platform::UdpSocket* wsPROC(int c) override { return c == 1 ? &card : nullptr; }
    int ProcPanelUnit() const override { return panel; }
    void ProcAnswer(int, const DeviceFrameView& f) override { answers.push_back(f.Slice(12, 3)); }
    void Deliver() {
        for (int i = 0; i < 4; ++i) loop.RunOnce(0);
    }
    void Advance(int ms) {
        clock.Advance(std::chrono::milliseconds(ms));
        Deliver();
    }
    void Pump() { link->SendProcCommand(false, 1, "", 0); }
    void Send(int u, const std::string& payload, int tag = 0) {
        link->SendProcCommand(true, u, payload, tag);
        Deliver();
    }
    // The unit answers the last datagram it got, or another one it got, from its own socket.
    void Answer(const std::string& payload) { AnswerTo(got.back(), payload); }
    void AnswerTo(const std::string& datagram, const std::string& payload) {
        (void)unit.SendTo("127.0.0.1", card.LocalPort(), ::AnswerTo(datagram, payload));
        Deliver();
    }
};

}  // namespace

TEST(ProcLink, SendsAtOnceOnAClearCardAndResendsFourTimes) {
    Rig r;
    r.Send(3, Bytes({0x21, 0x10}));
    ASSERT_EQ(r.got.size(), 1u);   // in the same call
    EXPECT_EQ(r.link->ProcRetries(1), 4);
    r.Advance(1000);
    ASSERT_EQ(r.got.size(), 5u);   // the first send and four resends, 50 ms apart
    for (size_t i = 1; i < r.got.size(); ++i) {
        EXPECT_EQ(r.got[i], r.got[0]);
        EXPECT_EQ(r.at[i] - r.at[i - 1], 50);
    }
    EXPECT_EQ(r.link->ProcRetries(1), 0);
    EXPECT_FALSE(r.link->timePROCCTS(1)->Enabled());
}

TEST(ProcLink, AnAnswerClearsTheCardAndTheNextFrameGoesOnThePump) {
    Rig r;
    r.Send(3, Bytes({0x21, 0x10}));
    r.Send(3, Bytes({0x22, 0x10}));   // queued behind the frame in flight
    EXPECT_EQ(r.got.size(), 1u);
    r.Answer(Bytes({0x21, 0x21, 0x80}));
    EXPECT_EQ(r.link->ProcRetries(1), 0);
    EXPECT_FALSE(r.link->timePROCCTS(1)->Enabled());
    ASSERT_EQ(r.answers.size(), 1u);
    r.Pump();
    r.Deliver();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(Open(r.got[1]).payload, Bytes({0x22, 0x10}));
}

TEST(ProcLink, OnlyTheAnswerToTheFrameInFlightClearsTheCardAndOnlyUnitsAreHeard) {
    struct Row {
        const char* what;
        int reply_unit_delta;   // another unit byte in the answered source
        int reply_tag_delta;
        bool from_elsewhere;    // a socket on another address
        bool clears;
        bool decoded;
    };
    const Row rows[] = {
        {"the answer", 0, 0, false, true, true},
        {"another unit's answer, from that unit's address", 1, 0, false, false, true},
        {"an answer to another requester", 0, 1, false, false, true},
        {"the right bytes from another address", 0, 0, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        r.Send(5, Bytes({0x21, 0x10}), 11);
        std::string sent = r.got.back();
        DeviceFrameView f = ReadDeviceFrame(sent);
        std::string body = f.bytes.substr(1, f.bytes.size() - 2);   // without start and end
        body[6] = static_cast<char>(body[6] + row.reply_unit_delta);
        body[7] = static_cast<char>(body[7] + row.reply_tag_delta);
        const std::string forged = "\x55" + StuffFrameBytes(body) + "\xAA";
        std::string answer = AnswerTo(forged, Bytes({0x21, 0x21, 0x40}));
        platform::UdpSocket other(r.loop);
        if (row.from_elsewhere) {
            ASSERT_TRUE(other.Bind("127.0.0.2", 0).ok());
            (void)other.SendTo("127.0.0.1", r.card.LocalPort(), answer);
        } else {
            (void)r.unit.SendTo("127.0.0.1", r.card.LocalPort(), answer);
        }
        r.Deliver();
        EXPECT_EQ(r.link->ProcRetries(1), row.clears ? 0 : 4);
        EXPECT_EQ(r.link->timePROCCTS(1)->Enabled(), !row.clears);
        EXPECT_EQ(r.answers.size(), row.decoded ? 1u : 0u);
    }
}

TEST(ProcLink, LateAndSecondAnswersAreDecodedButClearNoOtherFrame) {
    struct Row {
        const char* what;
        int wait_ms;   // from the first send of frame A to its answer
    };
    const Row rows[] = {
        {"a second answer to a resent frame", 50},
        {"an answer to the fourth resend", 200},
        {"an answer after the resends ran out", 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        r.Send(3, Bytes({0x21, 0x10}));   // frame A
        const std::string a = r.got.back();
        r.Advance(row.wait_ms);
        r.AnswerTo(a, Bytes({0x21, 0x21, 0x80}));
        EXPECT_EQ(r.link->ProcRetries(1), 0);
        EXPECT_FALSE(r.link->timePROCCTS(1)->Enabled());
        r.Send(4, Bytes({0x22, 0x10}));   // frame B, of another unit, goes out at once
        EXPECT_EQ(r.link->ProcRetries(1), 4);
        r.AnswerTo(a, Bytes({0x21, 0x21, 0x81}));   // A answered again, or late
        EXPECT_EQ(r.link->ProcRetries(1), 4);       // B is still in flight
        EXPECT_TRUE(r.link->timePROCCTS(1)->Enabled());
        EXPECT_EQ(r.answers, (std::vector<std::string>{Bytes({0x21, 0x21, 0x80}), Bytes({0x21, 0x21, 0x81})}));
    }
}

TEST(ProcLink, TheQueueKeepsCallOrderAndTheNewestTakesTheLastSlot) {
    Rig r;
    r.Send(1, Bytes({0x21, 0x10}));   // in flight
    for (int k = 1; k <= 11; ++k) r.link->SendProcCommand(true, 1, Bytes({0x21, 0x01, k}), 0);
    // Ten calls fill slots 0..9; the eleventh replaces the tenth in the last slot.
    std::vector<int> order;
    for (int sends = 0; sends < 13; ++sends) {
        r.Answer(Bytes({0x21, 0x21, 0x00}));
        r.Pump();
        r.Deliver();
        const Sent s = Open(r.got.back());
        if (s.payload.size() == 3 && static_cast<int>(r.got.size()) - 1 == sends + 1) order.push_back(static_cast<uint8_t>(s.payload[2]));
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));
}

// A requester that gives up (a download left for another event) takes its waiting frames out; the
// frame in flight runs out its resends, and the other requesters' frames keep their order.
TEST(ProcLink, DroppingARequestersFramesKeepsTheOthersInTheirOrder) {
    Rig r;
    r.Send(1, Bytes({0x2A, 0x10}), 11);   // in flight
    const std::vector<std::pair<int, int>> queued = {{1, 11}, {1, 2}, {2, 11}, {1, 11}, {1, 2}, {1, 11}};
    for (size_t k = 0; k < queued.size(); ++k)
        r.link->SendProcCommand(true, queued[k].first, Bytes({0x21, 0x01, static_cast<int>(k)}), queued[k].second);
    r.link->DropQueued(1, 11);
    r.link->SendProcCommand(true, 1, Bytes({0x21, 0x01, 9}), 11);   // a fresh frame after the drop
    std::vector<int> order;
    for (int sends = 0; sends < 6; ++sends) {
        r.Answer(Bytes({0x21, 0x21, 0x00}));
        r.Pump();
        r.Deliver();
        const Sent s = Open(r.got.back());
        if (s.payload.size() == 3 && static_cast<int>(r.got.size()) - 1 == sends + 1) order.push_back(static_cast<uint8_t>(s.payload[2]));
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 9})) << "unit 1's frames under tag 11 are gone; unit 2's stays";
}

TEST(ProcLink, TheSelfSetupGetsItsLongIntervalWhereverItIsSent) {
    {
        SCOPED_TRACE("sent at once");
        Rig r;
        r.Send(2, kProcSelfSetupPayload);
        EXPECT_EQ(r.link->timePROCCTS(1)->Interval(), 3000);
        r.Advance(2999);
        EXPECT_EQ(r.got.size(), 1u);
        r.Advance(1);
        EXPECT_EQ(r.got.size(), 2u);
    }
    {
        SCOPED_TRACE("queued behind another frame: it keeps its own interval, the other frame 50 ms");
        Rig r;
        r.Send(2, Bytes({0x21, 0x10}));
        r.Answer(Bytes({0x21, 0x21, 0}));
        r.link->SendProcCommand(true, 2, Bytes({0x22, 0x10}), 0);   // clear card: sent at once
        r.Deliver();
        r.link->SendProcCommand(true, 2, kProcSelfSetupPayload, 0);
        EXPECT_EQ(r.link->timePROCCTS(1)->Interval(), 50);
        r.Answer(Bytes({0x22, 0x21, 0}));
        r.Pump();
        r.Deliver();
        EXPECT_EQ(Open(r.got.back()).payload, kProcSelfSetupPayload);
        EXPECT_EQ(r.link->timePROCCTS(1)->Interval(), 3000);
    }
}

TEST(ProcLink, AnIdleCardPollsThePanelsUnitRowByRow) {
    Rig r;
    r.Pump();
    r.Deliver();
    EXPECT_TRUE(r.got.empty());   // no panel: nothing
    r.panel = 4;
    r.units.ProcNicCard[4] = 2;
    r.Pump();
    r.Deliver();
    EXPECT_TRUE(r.got.empty());   // the panel's unit is on another card
    r.units.ProcNicCard[4] = 1;
    std::vector<int> polled;
    for (int k = 0; k < 6; ++k) {
        r.Pump();
        r.Deliver();
        const Sent s = Open(r.got.back());
        EXPECT_EQ(s.unit, 4);
        EXPECT_EQ(s.payload[1], 0x10);
        polled.push_back(static_cast<uint8_t>(s.payload[0]));
        r.Answer(std::string{s.payload[0], 0x22, 0x00});
    }
    EXPECT_EQ(polled, (std::vector<int>{0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF0}));
}

TEST(ProcLink, UnitsThatCannotBeReachedSendNothing) {
    struct Row {
        const char* what;
        int unit;
        const char* dcn;
        int card;
    };
    const Row rows[] = {
        {"a DCN number of 7 digits", 2, "5057201", 1},
        {"a blank DCN number", 2, "   ", 1},
        {"no network card", 2, "5057201C", 0},
        {"a converter's number", 17, "5057201C", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        if (row.unit <= kProcUnitCount) {
            r.units.ProcDcnNumber[static_cast<size_t>(row.unit)] = row.dcn;
            r.units.ProcNicCard[static_cast<size_t>(row.unit)] = static_cast<int16_t>(row.card);
        }
        r.Send(row.unit, Bytes({0x21, 0x10}));
        r.Pump();
        r.Deliver();
        EXPECT_TRUE(r.got.empty());
        EXPECT_EQ(r.link->ProcRetries(1), 0);
    }
}

TEST(ProcLink, AnAnswerIsMatchedOnItsUnstuffedSourceAddress) {
    // Tag 0x55 and unit 0x0A... : the tag travels escaped (F0 01) in both directions.
    Rig r;
    r.Send(3, Bytes({0x21, 0x10}), 0x55);
    ASSERT_NE(r.got.back().find(std::string("\x32\x32\x03\xF0\x01", 5)), std::string::npos);
    r.Answer(Bytes({0x21, 0x21, 0x80}));
    EXPECT_EQ(r.link->ProcRetries(1), 0);
    EXPECT_EQ(r.answers.size(), 1u);
}

// A unit slower than the resends answers a frame once for every send. The card has moved on to the
// next frame of the same unit and requester by the time the second answer comes: that answer names
// the earlier frame's parameter and leaves the next frame in flight, so that a next frame the unit
// never heard is still resent; the next frame's own answer clears the card.
TEST(ProcLink, AnEarlierFramesSecondAnswerLeavesTheNextFrameOfItsUnitInFlight) {
    struct Row {
        const char* what;
        std::string next;       // the next frame's payload
        std::string answer;     // its answer, once resent
    };
    const Row rows[] = {
        {"a download's next read", Bytes({0x22, 0x10}), Bytes({0x22, 0x21, 0x80})},
        {"a front-panel key", ProcKeyPayload(8, KeyHold::Press), Bytes({0xF5, 0x21, 0x00})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        r.Send(3, Bytes({0x21, 0x10}));   // frame A
        const std::string a = r.got.back();
        r.link->SendProcCommand(true, 3, row.next, 0);   // frame B waits behind it
        r.Advance(50);                    // A resent
        ASSERT_EQ(r.got.size(), 2u);
        r.AnswerTo(a, Bytes({0x21, 0x21, 0x80}));   // the first send's answer
        r.Pump();
        r.Deliver();
        ASSERT_EQ(r.got.size(), 3u);
        ASSERT_EQ(Open(r.got.back()).payload, row.next);
        r.AnswerTo(a, Bytes({0x21, 0x21, 0x80}));   // the resend's answer
        EXPECT_EQ(r.link->ProcRetries(1), 4) << "A's second answer cleared B";
        EXPECT_TRUE(r.link->timePROCCTS(1)->Enabled());
        r.Advance(50);
        ASSERT_EQ(r.got.size(), 4u) << "B, never answered, was not resent";
        EXPECT_EQ(Open(r.got.back()).payload, row.next);
        r.Answer(row.answer);
        EXPECT_EQ(r.link->ProcRetries(1), 0);
        EXPECT_EQ(r.answers.size(), 3u);   // every answer decoded
    }
}

// An answer that names a parameter no frame sent before it had (a unit that names its AGC answer
// otherwise than the read) still clears the frame in flight.
TEST(ProcLink, AnAnswerNamingAParameterNoEarlierFrameHadStillClearsTheCard) {
    Rig r;
    r.Send(3, Bytes({0x21, 0x10}));
    r.Advance(50);
    r.Answer(Bytes({0x21, 0x21, 0x80}));
    r.Send(3, Bytes({0xB9, 0x10}));
    ASSERT_EQ(r.link->ProcRetries(1), 4);
    r.Answer(Bytes({0xBA, 0x21, 0x01}));
    EXPECT_EQ(r.link->ProcRetries(1), 0);
    EXPECT_FALSE(r.link->timePROCCTS(1)->Enabled());
}
