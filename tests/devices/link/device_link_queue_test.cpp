// The station's device link on a manual clock, against loopback sockets that stand in for the
// device servers and record every datagram.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "core/settings.h"
#include "device_link/device_link.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/support/byte_text.h"

using namespace qvx;

namespace {

using qvx_test::Bytes;

struct QueueRig;

// The windows on the decks, as the VTR panels follow the link's changes: the slots showing the
// deck paint a shown status and show a shown time; every lost command is noted.
struct Windows : DeviceObserver {
    QueueRig* r = nullptr;
    void DeviceChanged(int kind, int device, DeviceChange what) override;
};

struct QueueRig : DeviceLinkSite, DeviceLinkSockets {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    VTRSettings vtrs;
    RouterSettings routers;
    platform::UdpSocket card1{loop}, card2{loop};   // wsDS(1), wsDS(2)
    platform::UdpSocket server{loop};               // the device server
    platform::UdpSocket stranger{loop};             // anyone else on the network
    std::vector<std::string> got;
    std::vector<int64_t> at;
    std::vector<std::string> log;
    std::vector<std::pair<int, LostReason>> lost;
    std::vector<std::pair<int, int>> taken;   // kind, device of each CommandTaken
    std::array<int16_t, 9> vtr_views{}, dig_views{};
    std::vector<std::pair<int, int>> painted;
    std::vector<std::pair<int, std::string>> panel_time;
    std::unique_ptr<DeviceLink> link;
    Windows windows;

    QueueRig() {
        EXPECT_TRUE(card1.Bind("127.0.0.1", 0).ok());
        EXPECT_TRUE(card2.Bind("127.0.0.1", 0).ok());
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        EXPECT_TRUE(stranger.Bind("127.0.0.1", 0).ok());
        for (int v = 1; v <= kVtrCount; ++v) {
            vtrs.VTRNicCard[v] = 1;
            vtrs.VTRIPAddress[v] = "127.0.0.1";
            vtrs.VTRPort[v] = std::to_string(server.LocalPort());
            vtrs.VTRNumber[v] = static_cast<int16_t>(v + 20);
        }
        for (int r = 1; r <= kRouterCount; ++r) {
            routers.RTRNicCard[r] = 1;
            routers.RTRIPAddress[r] = "localhost";
            routers.RTRPort[r] = std::to_string(server.LocalPort());
            routers.RTRNumber[r] = static_cast<int16_t>(r + 40);
        }
        server.OnDataArrival = [this](const platform::Datagram& d) {
            got.push_back(d.data);
            at.push_back(clock.NowMs());
        };
        link = std::make_unique<DeviceLink>(loop, vtrs, routers, *this, this);
        windows.r = this;
        link->Events().Subscribe(kDeviceKindVtr, DeviceEvents::kEveryDevice, windows);
        link->Events().Subscribe(kDeviceKindRouter, DeviceEvents::kEveryDevice, windows);
        card1.OnDataArrival = [this](const platform::Datagram& d) { link->wsDS_DataArrival(1, d); };
        card2.OnDataArrival = [this](const platform::Datagram& d) { link->wsDS_DataArrival(2, d); };
    }
    platform::UdpSocket* wsDS(int c) override { return c == 1 ? &card1 : c == 2 ? &card2 : nullptr; }
    int VTRViewSelection(int w) const override { return vtr_views[static_cast<size_t>(w)]; }
    int DigitizeViewVTR(int w) const override { return dig_views[static_cast<size_t>(w)]; }
    void WriteLog(std::string_view l) override { log.emplace_back(l); }
    void Deliver() {
        for (int i = 0; i < 4; ++i) loop.RunOnce(0);
    }
    void Advance(int ms) {
        clock.Advance(std::chrono::milliseconds(ms));
        Deliver();
    }
    void Pump(int card = 1) {
        link->SendDeviceServerCommand(0, card, "", 0);
        Deliver();
    }
    void Send(int kind, int device, const std::string& payload, int tag = 0) {
        link->SendDeviceServerCommand(kind, device, payload, tag);
        Deliver();
    }
    // The device server answers a datagram it got: its header and a payload.
    void Answer(const std::string& request, const std::string& payload, platform::UdpSocket* from = nullptr,
                int card = 1) {
        platform::UdpSocket& s = from ? *from : server;
        (void)s.SendTo("127.0.0.1", (card == 1 ? card1 : card2).LocalPort(), request.substr(0, 6) + payload);
        Deliver();
    }
};

void Windows::DeviceChanged(int kind, int device, DeviceChange what) {
    if (Names(what, DeviceChange::CommandTaken)) r->taken.emplace_back(kind, device);
    if (Names(what, DeviceChange::CommandLost)) {
        const LostCommand& l = r->link->LastLost(kind, device);
        r->lost.emplace_back(l.card, l.why);
    }
    if (kind != kDeviceKindVtr || !Names(what, DeviceChange::Shown)) return;
    for (int w = 1; w <= 8; ++w) {
        if (r->vtr_views[static_cast<size_t>(w)] != device) continue;
        if (Names(what, DeviceChange::Status)) r->painted.emplace_back(w, device);
        if (Names(what, DeviceChange::Timecode)) r->panel_time.emplace_back(w, r->link->VTRTimecode(device).Text());
    }
}

std::string StatusReply(std::initializer_list<int> status) { return Bytes({0x7B, 0x20}) + Bytes(status) + Bytes({0}); }

}  // namespace

TEST(DeviceLink, HeaderBytesAndSequenceDigitsShareOneCounter) {
    QueueRig r;
    // The first header after start-up carries "1", the tenth "0", the eleventh "1" again.
    std::string digits;
    for (int i = 0; i < 11; ++i) digits += r.link->BuildDeviceServerHeader(3, 0)[3];
    EXPECT_EQ(digits, "12345678901");

    QueueRig q;
    q.Send(1, 5, Bytes({0x20, 0x01, 0x21}), 13);
    ASSERT_EQ(q.got.size(), 1u);
    EXPECT_EQ(q.got[0], Bytes({0x31, 13, 5, '1', 1, 25, 0x20, 0x01, 0x21}));
    q.Answer(q.got[0], std::string(kDeviceServerAck));
    q.Send(2, 3, "C 11111111000700121234567812345678");
    ASSERT_EQ(q.got.size(), 2u);
    EXPECT_EQ(q.got[1].substr(0, 6), Bytes({0x31, 0, 3, '2', 2, 43}));
    EXPECT_EQ(q.got[1].substr(6), "C 11111111000700121234567812345678");
}

TEST(DeviceLink, ResendsFourTimesFiftyMillisecondsApartThenReportsTheCommandLost) {
    QueueRig r;
    r.Send(1, 2, Bytes({0x20, 0x00, 0x20}));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.link->Retries(1), 4);
    r.Advance(1000);
    ASSERT_EQ(r.got.size(), 5u);
    for (size_t i = 1; i < r.got.size(); ++i) {
        EXPECT_EQ(r.got[i], r.got[0]);
        EXPECT_EQ(r.at[i] - r.at[i - 1], 50);
    }
    EXPECT_EQ(r.link->Retries(1), 0);
    ASSERT_EQ(r.lost.size(), 1u);
    EXPECT_EQ(r.lost[0].second, LostReason::NoAnswer);
    ASSERT_FALSE(r.log.empty());
    EXPECT_NE(r.log.back().find("VTR 2"), std::string::npos);
}

TEST(DeviceLink, AnAnswerByItsFirstFourBytesClearsTheCardAndTheQueueKeepsItsOrder) {
    QueueRig r;
    r.Send(1, 1, Bytes({0x20, 0x01, 0x21}));
    r.Send(1, 2, Bytes({0x20, 0x00, 0x20}));
    r.Send(2, 1, "C 11111111000100011111111122222222");
    EXPECT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.link->QueuedCount(1), 2);
    r.Answer(r.got[0], std::string(kDeviceServerAck));
    EXPECT_EQ(r.link->Retries(1), 0);
    r.Pump();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1][2], 2);
    r.Answer(r.got[1], "");   // a bare header acknowledges too
    r.Pump();
    ASSERT_EQ(r.got.size(), 3u);
    EXPECT_EQ(r.got[2][4], 2);
    EXPECT_TRUE(r.lost.empty());
}

TEST(DeviceLink, AFullQueueDropsTheNewestWaitingMessageAndSaysSo) {
    QueueRig r;
    r.Send(1, 1, Bytes({0x20, 0x01, 0x21}));   // in flight
    for (int i = 0; i < 10; ++i) r.Send(1, 2, Bytes({0x20, 0x01, 0x21}), 0);
    EXPECT_TRUE(r.lost.empty());
    EXPECT_EQ(r.link->QueuedCount(1), 10);
    r.Send(1, 3, Bytes({0x20, 0x00, 0x20}));   // the eleventh replaces the tenth
    ASSERT_EQ(r.lost.size(), 1u);
    EXPECT_EQ(r.lost[0].second, LostReason::QueueFull);
    EXPECT_EQ(r.link->QueueEntry(1, 9).Device, 3);
    EXPECT_EQ(r.link->QueueEntry(1, 8).Device, 2);
    EXPECT_EQ(r.link->QueuedCount(1), 10);
}

TEST(DeviceLink, ADeviceOnNoCardIsReportedNotSent) {
    QueueRig r;
    r.vtrs.VTRNicCard[4] = 7;
    r.Send(1, 4, Bytes({0x20, 0x01, 0x21}));
    EXPECT_TRUE(r.got.empty());
    ASSERT_EQ(r.lost.size(), 1u);
    EXPECT_EQ(r.lost[0].second, LostReason::NoCard);
}

TEST(DeviceLink, IdlePollsAlternateStatusAndTimeOverTheShownDecksOfTheCard) {
    QueueRig r;
    r.Pump();
    EXPECT_TRUE(r.got.empty());   // nothing shown: an idle card sends nothing
    r.vtr_views[2] = 3;
    r.dig_views[4] = 5;
    r.vtr_views[5] = 5;           // shown twice: polled as one deck
    r.vtr_views[6] = 7;
    r.vtrs.VTRNicCard[7] = 2;     // polled only through card 2
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        if (i == 4) {
            // Each deck's status and time have been asked: the next of each is due a frame
            // (NTSC) after the last.
            r.Advance(33);
            r.Pump();
            EXPECT_EQ(r.got.size(), 4u) << "a deck asked again within its frame";
            r.Advance(1);
        }
        r.Pump();
        ASSERT_EQ(r.got.size(), static_cast<size_t>(i + 1));
        const std::string& g = r.got.back();
        order.push_back(std::to_string(static_cast<int>(g[2])) + (g.substr(6) == kStatusSenseRequest ? "s" : "t"));
        EXPECT_EQ(g[1], 0);
        EXPECT_EQ(static_cast<uint8_t>(g[5]), g[2] + 20);
        r.Answer(g, std::string(kDeviceServerAck));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"3s", "5s", "3t", "5t", "3s"}));
    r.Pump(2);
    ASSERT_EQ(r.got.size(), 6u);
    EXPECT_EQ(r.got.back()[2], 7);
}

TEST(DeviceLink, StatusRepliesFillTheTableAndRepaintOnlyForOrdinaryTags) {
    QueueRig r;
    r.vtr_views[1] = 4;
    r.vtr_views[3] = 4;
    r.Pump();
    r.Answer(r.got.back(), StatusReply({0, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(r.link->Status(4).Play);
    EXPECT_TRUE(r.link->Status(4).ServoLock);
    EXPECT_EQ(r.link->Status(4).StatusText, "Playing");
    EXPECT_EQ(r.painted, (std::vector<std::pair<int, int>>{{1, 4}, {3, 4}}));
    // A scheduled command's status reply (tag 1) updates without painting.
    r.painted.clear();
    r.Send(1, 4, Bytes({0x61, 0x20, 0x06, 0x87}), 1);
    r.Answer(r.got.back(), StatusReply({0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(r.link->Status(4).Stop);
    EXPECT_TRUE(r.painted.empty());
}

TEST(DeviceLink, TimeRepliesWriteTheTimecodeAndThePanels) {
    QueueRig r;
    r.vtr_views[2] = 6;
    r.Pump();                                    // status first
    r.Answer(r.got.back(), std::string(kDeviceServerAck));
    r.Pump();                                    // then time
    ASSERT_EQ(r.got.back().substr(6), kTimeSenseRequest);
    r.Answer(r.got.back(), Bytes({0x74, 0x04, 0x24, 0x59, 0x58, 0x23, 0}));
    EXPECT_EQ(r.link->VTRTimecode(6).Text(), "23:58:59;24");
    ASSERT_EQ(r.panel_time.size(), 1u);
    EXPECT_EQ(r.panel_time[0], (std::pair<int, std::string>{2, "23:58:59;24"}));
    // 74 20 is ignored; 74 FF empties the time but leaves the labels.
    r.Pump();
    r.Pump();
    r.Answer(r.got.back(), Bytes({0x74, 0x20}));
    EXPECT_EQ(r.link->VTRTimecode(6).Text(), "23:58:59;24");
    r.Answer(r.got.back(), Bytes({0x74, 0xFF}));
    EXPECT_EQ(r.link->VTRTimecode(6).Text(), "");
    EXPECT_EQ(r.panel_time.size(), 1u);
}

TEST(DeviceLink, AnAnswerFromAnotherAddressOfTheDeviceServerIsTaken) {
    QueueRig r;
    r.vtr_views[1] = 2;
    r.Pump();
    // The device server answers from another port than the one the station sends to: the
    // answer is known by its header.
    r.Answer(r.got.back(), StatusReply({0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}), &r.stranger);
    EXPECT_EQ(r.link->Retries(1), 0);
    EXPECT_TRUE(r.link->Status(2).Play);
    EXPECT_EQ(r.painted, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(r.link->UnmatchedAnswers(), 0u);
}

// A late answer to an earlier message (its sequence digit differs from the message in flight)
// leaves the card waiting for its own answer, but the deck's status or time it carries is stored.
TEST(DeviceLink, ALateAnswerLeavesTheCardWaitingButItsStatusOrTimeIsStored) {
    struct Row {
        const char* what;
        std::string payload;
        std::function<void(QueueRig&)> check;
    };
    const Row rows[] = {
        {"a status reply", StatusReply({0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](QueueRig& r) {
             EXPECT_TRUE(r.link->Status(2).Play);
             EXPECT_EQ(r.painted, (std::vector<std::pair<int, int>>{{1, 2}}));
         }},
        {"a time reply", Bytes({0x74, 0x04, 0x24, 0x59, 0x58, 0x23, 0}),
         [](QueueRig& r) {
             EXPECT_EQ(r.link->VTRTimecode(2).Text(), "23:58:59;24");
             EXPECT_EQ(r.panel_time, (std::vector<std::pair<int, std::string>>{{1, "23:58:59;24"}}));
         }},
        {"a time reply without its time field", Bytes({0x74, 0x04, 0x24}),
         [](QueueRig& r) {
             EXPECT_EQ(r.link->VTRTimecode(2).Text(), "");
             EXPECT_EQ(r.panel_time, (std::vector<std::pair<int, std::string>>{{1, ""}}));
         }},
        {"a bare header (the status request's answer without status)", "",
         [](QueueRig& r) {
             EXPECT_FALSE(r.link->VTRNotResponding(2)) << "it answers no message in flight";
             EXPECT_TRUE(r.painted.empty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QueueRig r;
        r.vtr_views[1] = 2;
        r.Pump();
        const std::string first = r.got.back();
        r.Answer(first, std::string(kDeviceServerAck));
        r.Pump();
        ASSERT_EQ(r.got.size(), 2u);
        const std::string second = r.got.back();
        r.painted.clear();
        r.panel_time.clear();
        r.Answer(first, row.payload);
        EXPECT_EQ(r.link->Retries(1), 4) << "the card still waits for the answer to its last message";
        EXPECT_EQ(r.link->LastSent(1), second);
        EXPECT_EQ(r.link->UnmatchedAnswers(), 1u);
        row.check(r);
        r.Answer(second, std::string(kDeviceServerAck));
        EXPECT_EQ(r.link->Retries(1), 0);
    }
}

TEST(DeviceLink, ASilentDeckIsMarkedNotRespondingAndLosesItsTimecode) {
    QueueRig r;
    r.vtr_views[1] = 2;
    r.Pump();
    r.Answer(r.got.back(), std::string(kDeviceServerAck));
    r.Pump();
    r.Answer(r.got.back(), Bytes({0x74, 0x00, 0x00, 0x00, 0x00, 0x10, 0}));
    EXPECT_EQ(r.link->VTRTimecode(2).Text(), "10:00:00;00");
    // From now on nobody answers: the poll is given up after its sends.
    r.Pump();
    for (int i = 0; i < 6; ++i) {
        r.Advance(50);
        r.Pump();
    }
    EXPECT_TRUE(r.link->VTRNotResponding(2));
    EXPECT_EQ(r.link->VTRTimecode(2).Text(), "");
    EXPECT_EQ(r.panel_time.back(), (std::pair<int, std::string>{1, ""}));
    EXPECT_TRUE(r.lost.empty());   // polls are not commands: the deck's state tells it
    // The next answer brings it back.
    r.Answer(r.got.back(), Bytes({0x74, 0x00, 0x00, 0x00, 0x00, 0x10, 0}));
    EXPECT_FALSE(r.link->VTRNotResponding(2));
}

TEST(DeviceLink, ADigitizingPlayStampsTheRollStartWhenItLeaves) {
    QueueRig r;
    r.Send(1, 1, Bytes({0x20, 0x00, 0x20}));   // in flight
    r.Advance(10);
    r.Send(1, 1, Bytes({0x20, 0x01, 0x21}), 13);
    EXPECT_EQ(r.link->DigitizeRollStart(3), 0);   // not when queued
    r.Advance(20);
    r.Answer(r.got.back(), std::string(kDeviceServerAck));
    r.Pump();
    const int64_t sent = r.clock.NowMs();
    EXPECT_EQ(r.link->DigitizeRollStart(3), sent);
    r.Advance(50);                                  // a resend does not stamp again
    EXPECT_EQ(r.link->DigitizeRollStart(3), sent);
}

TEST(DeviceLink, AStatusPollAnsweredWithoutStatusMarksTheDeckSilent) {
    QueueRig r;
    r.vtr_views[1] = 9;
    r.Pump();
    ASSERT_EQ(r.got.back().substr(6), kStatusSenseRequest);
    r.Answer(r.got.back(), "");   // the device server has no status of the deck
    EXPECT_EQ(r.link->Retries(1), 0);
    EXPECT_TRUE(r.link->VTRNotResponding(9));
    r.Pump();
    r.Answer(r.got.back(), Bytes({0x74, 0x00, 0x01, 0x00, 0x00, 0x10, 0}));
    EXPECT_FALSE(r.link->VTRNotResponding(9));
    EXPECT_EQ(r.link->VTRTimecode(9).Text(), "10:00:00;01");
}

// The device server answers what it cannot carry out with its refusal, 11 12 and the reason. Like
// any answer it stops the resends; unlike the acknowledgement it is no command done: the command
// is logged and kept as lost, with the reason, and its ticket tells the sender so.
TEST(DeviceLink, ARefusalStopsTheResendsAndIsKeptAsTheLostCommandWithItsReason) {
    struct Row {
        int kind, device;
        std::string payload;
        std::string answer;
        DeviceCommandFate fate;
        std::string log;   // "" for none
    };
    const std::string take = "C 11111111000700121234567812345678";
    const Row rows[] = {
        {2, 2, take, BuildRefusal(RefusalReason::NoPort), DeviceCommandFate::Refused,
         "Device link: the device server refused the command for router 2 on card 1 (no open port or network link "
         "serves it); the command was not carried out"},
        {2, 3, take, BuildRefusal(RefusalReason::NoBuilder), DeviceCommandFate::Refused,
         "Device link: the device server refused the command for router 3 on card 1 (its protocol cannot carry the "
         "take); the command was not carried out"},
        {1, 4, Bytes({0x20, 0x01, 0x21}), BuildRefusal(RefusalReason::NotResponding), DeviceCommandFate::Refused,
         "Device link: the device server refused the command for VTR 4 on card 1 (the deck is not responding); the "
         "command was not carried out"},
        {1, 4, Bytes({0x20, 0x01, 0x21}), BuildRefusal(RefusalReason::NoPort), DeviceCommandFate::Refused,
         "Device link: the device server refused the command for VTR 4 on card 1 (no open port or network link "
         "serves it); the command was not carried out"},
        {2, 2, take, std::string(kDeviceServerAck), DeviceCommandFate::Taken, ""},
        {1, 4, Bytes({0x20, 0x01, 0x21}), std::string(kDeviceServerAck), DeviceCommandFate::Taken, ""},
        {1, 4, Bytes({0x20, 0x01, 0x21}), "", DeviceCommandFate::Taken, ""},   // a bare header acknowledges too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log.empty() ? "taken" : row.log);
        QueueRig r;
        const int ticket = r.link->SendDeviceServerCommand(row.kind, row.device, row.payload, 0);
        r.Deliver();
        ASSERT_GT(ticket, 0);
        EXPECT_EQ(r.link->FateOf(ticket), DeviceCommandFate::Waiting);
        ASSERT_EQ(r.got.size(), 1u);
        r.Answer(r.got[0], row.answer);
        r.Advance(1000);
        EXPECT_EQ(r.got.size(), 1u) << "no resends after an answer";
        EXPECT_EQ(r.link->Retries(1), 0);
        EXPECT_EQ(r.link->FateOf(ticket), row.fate);
        const LostCommand& lost = r.link->LastLost(row.kind, row.device);
        if (row.fate == DeviceCommandFate::Refused) {
            EXPECT_EQ(r.lost, (std::vector<std::pair<int, LostReason>>{{1, LostReason::Refused}}));
            EXPECT_TRUE(r.taken.empty());
            EXPECT_EQ(lost.why, LostReason::Refused);
            EXPECT_EQ(lost.refusal, static_cast<RefusalReason>(row.answer[2]));
            EXPECT_EQ(lost.message.Message, r.got[0]);
            EXPECT_EQ(lost.message.Ticket, ticket);
            EXPECT_EQ(r.log, std::vector<std::string>{row.log});
        } else {
            EXPECT_TRUE(r.lost.empty());
            EXPECT_EQ(r.taken, (std::vector<std::pair<int, int>>{{row.kind, row.device}}));
            EXPECT_TRUE(lost.message.Message.empty());
            EXPECT_TRUE(r.log.empty());
        }
    }
}

// A command given up after its five sends whose device server answers it only after the card has
// sent on (a deck's poll went out meanwhile) was taken after all; the card still waits for the
// answer to its own message.
TEST(DeviceLink, ACommandGivenUpAndAnsweredAfterTheCardSentOnIsTakenAfterAll) {
    struct Row {
        const char* what;
        std::string answer;
        DeviceCommandFate fate;
    };
    const Row rows[] = {
        {"the acknowledgement", std::string(kDeviceServerAck), DeviceCommandFate::Taken},
        {"a refusal", BuildRefusal(RefusalReason::NoPort), DeviceCommandFate::Lost},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QueueRig r;
        const int ticket = r.link->SendDeviceServerCommand(2, 3, "C 11111111000700121234567812345678", 0);
        r.Deliver();
        ASSERT_EQ(r.got.size(), 1u);
        const std::string take = r.got[0];
        r.Advance(250);   // the first send, four resends, given up
        EXPECT_EQ(r.link->FateOf(ticket), DeviceCommandFate::Lost);
        r.vtr_views[1] = 2;
        r.Pump();         // the deck's poll goes out
        ASSERT_EQ(r.got.size(), 6u);
        const std::string poll = r.got.back();
        r.Answer(take, row.answer);
        r.Answer(take, row.answer);   // the answer to a resend as well
        EXPECT_EQ(r.link->FateOf(ticket), row.fate);
        const size_t taken = row.fate == DeviceCommandFate::Taken ? 1u : 0u;
        EXPECT_EQ(r.taken, (std::vector<std::pair<int, int>>(taken, {kDeviceKindRouter, 3})));
        EXPECT_EQ(r.link->Retries(1), 4) << "the poll still waits for its answer";
        EXPECT_EQ(r.link->LastSent(1), poll);
    }
}

TEST(DeviceLink, EveryQueuedCommandHasATicketThatEndsTakenRefusedOrLost) {
    QueueRig r;
    EXPECT_EQ(r.link->FateOf(0), DeviceCommandFate::Unknown);
    // Never answered: lost after its resends.
    const int silent = r.link->SendDeviceServerCommand(1, 2, Bytes({0x20, 0x00, 0x20}), 0);
    r.Advance(1000);
    EXPECT_EQ(r.link->FateOf(silent), DeviceCommandFate::Lost);
    // No card to go through: lost at once.
    r.vtrs.VTRNicCard[5] = 7;
    const int nowhere = r.link->SendDeviceServerCommand(1, 5, Bytes({0x20, 0x01, 0x21}), 0);
    EXPECT_EQ(r.link->FateOf(nowhere), DeviceCommandFate::Lost);
    EXPECT_GT(nowhere, silent);
    // Pushed out of a full queue.
    r.got.clear();
    r.Send(1, 1, Bytes({0x20, 0x01, 0x21}));   // in flight
    std::vector<int> waiting;
    for (int i = 0; i < 10; ++i) waiting.push_back(r.link->SendDeviceServerCommand(1, 2, Bytes({0x20, 0x01, 0x21}), 0));
    r.link->SendDeviceServerCommand(1, 3, Bytes({0x20, 0x00, 0x20}), 0);
    EXPECT_EQ(r.link->FateOf(waiting.back()), DeviceCommandFate::Lost);
    EXPECT_EQ(r.link->FateOf(waiting.front()), DeviceCommandFate::Waiting);
    // The idle poll of a deck carries none: a refused poll is a silent deck, not a lost command.
    QueueRig q;
    q.vtr_views[1] = 6;
    q.Pump();
    ASSERT_EQ(q.got.size(), 1u);
    q.Answer(q.got[0], BuildRefusal(RefusalReason::NotResponding));
    EXPECT_TRUE(q.lost.empty());
    EXPECT_TRUE(q.taken.empty());
    EXPECT_TRUE(q.link->VTRNotResponding(6));
}

// A device server slower than the first resend answers the send and the resend, both under the
// message's header. The message has one answer: the second neither refuses nor takes it again,
// so a refusal is logged and told once, and a take raises one CommandTaken.
TEST(DeviceLink, TheAnswerToAResendAfterTheMessageWasAnsweredIsNoSecondAnswer) {
    struct Row {
        const char* what;
        std::string answer;
        size_t lost, taken, log;
    };
    const Row rows[] = {
        {"a refusal", BuildRefusal(RefusalReason::NoPort), 1, 0, 1},
        {"an acknowledgement", std::string(kDeviceServerAck), 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QueueRig r;
        const int ticket = r.link->SendDeviceServerCommand(2, 2, "C 11111111000700121234567812345678", 0);
        r.Deliver();
        r.Advance(kDeviceServerResendMs);
        ASSERT_EQ(r.got.size(), 2u) << "sent and resent";
        ASSERT_EQ(r.got[0], r.got[1]);
        r.Answer(r.got[0], row.answer);
        r.Answer(r.got[1], row.answer);
        r.Advance(1000);
        EXPECT_EQ(r.got.size(), 2u) << "no resends after an answer";
        EXPECT_EQ(r.link->FateOf(ticket), row.answer == kDeviceServerAck ? DeviceCommandFate::Taken
                                                                         : DeviceCommandFate::Refused);
        EXPECT_EQ(r.lost.size(), row.lost);
        EXPECT_EQ(r.taken.size(), row.taken);
        EXPECT_EQ(r.log.size(), row.log);
    }
}
