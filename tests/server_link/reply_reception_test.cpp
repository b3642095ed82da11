// Reply reception: coming online, acceptance, list-channel election and the first dispatcher.
#include <gtest/gtest.h>

#include "tests/server_link/link_test_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

TEST(RouteReply, EveryReplyCodeGoesToItsDecoder) {
    struct Row { int code; int tag; ReplyRoute want; };
    const Row rows[] = {
        {0xD84C, 1, ReplyRoute::ListFirstId},      {0xD04C, 1, ReplyRoute::ListEmpty},
        {0xD84D, 2, ReplyRoute::ListNextId},       {0xD04D, 3, ReplyRoute::ListEnd},
        {0xDF4C, 21, ReplyRoute::ListFirstLongId}, {0xDF4D, 22, ReplyRoute::ListNextLongId},
        {0xD1C3, 0, ReplyRoute::IdSizes},
        // A job's tags (11..110) are the automation's job conversation's.
        {0x7B20, 0, ReplyRoute::StatusFollowUp},   {0x7B20, 10, ReplyRoute::StatusFollowUp},
        {0x7B20, 110, ReplyRoute::AutomationOutPoint},
        {0x7B20, 111, ReplyRoute::AutomationRecordStart},
        {0x7404, 0, ReplyRoute::Timecode},         {0xD803, 0, ReplyRoute::LoadedId},
        {0xD003, 0, ReplyRoute::NothingLoaded},
        {0xDF5F, 0, ReplyRoute::ClipInformation},  {0xDF5F, 9, ReplyRoute::ClipInformation},
        {0xDF5F, 10, ReplyRoute::AutomationClipInformation},
        {0xD000, 3, ReplyRoute::IdNotFound},
        {0xD284, 1, ReplyRoute::IdStatusForLists}, {0xD284, 7, ReplyRoute::IdStatusForLists},
        {0xD284, 0, ReplyRoute::IdStatusForPanels}, {0xD284, 8, ReplyRoute::IdStatusForPanels},
        {0xD284, 11, ReplyRoute::AutomationIdStatus}, {0xD284, 111, ReplyRoute::IdStatusForPanels},
        {0xD284, 9, ReplyRoute::NoDecoder},
        {0xD284, 10, ReplyRoute::NoDecoder},
        {0xD084, 0, ReplyRoute::IdStatusUnknownId}, {0xDFB1, 1, ReplyRoute::ServerInformation},
        {0x8118, 5, ReplyRoute::IdExistence},      {0xD8C4, 2, ReplyRoute::LongIdLookup},
        {0x1001, 0, ReplyRoute::MoreServerReplies}, {0xD4A4, 0, ReplyRoute::MoreServerReplies},
        {-1, 0, ReplyRoute::MoreServerReplies},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.code) + " tag " + std::to_string(r.tag));
        EXPECT_EQ(RouteReply(r.code, r.tag), r.want);
    }
}

TEST(ReplyReception, ComingOnlineAsksForTheFormatClassOnce) {
    TestStation t;
    t.Serve(4).domain = 2;
    t.Serve(5).domain = 3;
    t.config.domains[3].unicode = true;
    t.Start();
    for (int ch : {4, 5}) t.link.SendChannelCommand(ch, kPlay, 0, false);
    t.Advance(200);
    for (int ch : {4, 5}) t.link.SendChannelCommand(ch, kPlay, 0, false);
    t.Advance(200);
    const std::string unicode_mode = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});
    for (int ch : {4, 5}) {
        SCOPED_TRACE(ch);
        int format_requests = 0, unicode_requests = 0;
        for (const auto& r : t.Sim(ch).ReceivedDatagrams()) {
            if (r.datagram.substr(5) == Bytes({0xC0, 0xC2})) {
                ++format_requests;
                EXPECT_EQ(r.datagram[1], 1);   // tag 1
            }
            unicode_requests += r.datagram.substr(5) == unicode_mode ? 1 : 0;
        }
        EXPECT_EQ(format_requests, 1);
        EXPECT_EQ(unicode_requests, ch == 5 ? 1 : 0);
        EXPECT_TRUE(t.link.Online(ch));
    }
}

// A station double of the server on the channel's own address and port: it hands the link
// datagrams as the socket event would.
platform::Datagram FromServer(TestStation& t, int channel, std::string data) {
    return platform::Datagram{std::move(data), platform::Ipv4Address{0x7F000001}, t.sim.Port(channel)};   // 127.0.0.1
}

TEST(ReplyReception, AnAnswerIsAcceptedOnceAndStaleAnswersAreDropped) {
    TestStation t;
    t.Serve(2).domain = 0;   // no list election in the way
    t.Start();
    t.Ch(2).ChannelOnline = true;   // nothing to ask on coming online
    t.link.timeBuffer().SetEnabled(false);
    int decoded = 0;
    t.link.dispatcher().SetDecoder(ReplyRoute::MoreServerReplies, [&](const ServerReplyContext&) { ++decoded; });
    t.Sim(2).GoSilent();
    t.link.SendChannelCommand(2, kPlay, 0, false);
    const std::string first = t.Ch(2).ChannelLastSent;
    const std::string answer = first.substr(0, 5) + Bytes({0x10, 0x01});
    t.link.wsSV_DataArrival(2, FromServer(t, 2, answer));
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(t.Ch(2).ChannelClearToSend, 0);
    t.link.wsSV_DataArrival(2, FromServer(t, 2, answer));   // the answer to a resend
    EXPECT_EQ(decoded, 1);

    // An immediate command replaces the datagram in flight: a late answer to the old one is stale.
    t.link.SendChannelCommand(2, kPlay, 0, false);
    const std::string replaced = t.Ch(2).ChannelLastSent;
    t.link.SendChannelCommand(2, Bytes({0x20, 0x00}), 0, true);
    t.link.wsSV_DataArrival(2, FromServer(t, 2, replaced.substr(0, 5) + Bytes({0x10, 0x01})));
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(t.Ch(2).ChannelClearToSend, 4);

    // An empty datagram neither marks anything nor is decoded.
    t.link.wsSV_DataArrival(2, FromServer(t, 2, ""));
    EXPECT_EQ(decoded, 1);
}

// The sequence digit has ten values: a server that leaves ten datagrams of one tag unanswered
// (a stall of a few seconds, too short for the silence watchdog) brings the digit of its last
// answer round again. The answer to the datagram then in flight is that datagram's, not a late
// copy of the old one: it is taken and decoded, and the datagram is not resent.
TEST(ReplyReception, AnAnswerIsTakenWhenTheHeaderOfTheLastAnswerComesRoundAgain) {
    TestStation t;
    t.Serve(2).domain = 0;   // no list election in the way
    t.Start();
    t.link.SendChannelCommand(2, kPlay, 0, false);   // brings the channel online; the server plays
    t.Advance(300);
    ASSERT_TRUE(t.link.Online(2));
    t.link.SendChannelCommand(2, kPlay, 0, false);   // answered after the format class (tag 1)
    t.Advance(300);
    const std::string last_answer = t.Ch(2).ChannelLastReplyHeader;
    ASSERT_EQ(last_answer.size(), 4u);
    ASSERT_EQ(last_answer[1], 0);   // tag 0, as the requests below
    EXPECT_FALSE(t.link.ChannelStates(2)->Playing);   // no status asked yet

    // The server stalls while the station sends tag-0 commands, each resent and given up, until
    // the next header built is the last answer's.
    t.Sim(2).GoSilent();
    int unanswered = 0;
    while ('0' + (t.Ch(2).ChannelSequence + 1) % 10 != last_answer[3]) {
        t.link.SendChannelCommand(2, kPlay, 0, false);
        t.Advance(300);
        ++unanswered;
    }
    ASSERT_EQ(unanswered, 9);
    t.Sim(2).GoSilent(false);
    t.Sim(2).ClearReceived();
    t.link.SendChannelCommand(2, kStatusRequest, 0, false);
    ASSERT_EQ(t.Ch(2).ChannelLastSent.substr(0, 4), last_answer);
    t.Advance(300);

    EXPECT_TRUE(t.link.ChannelStates(2)->Playing);   // the status answer was decoded
    EXPECT_EQ(t.Ch(2).ChannelClearToSend, 0);
    EXPECT_EQ(t.Sim(2).ReceivedCount(), 1u);         // and the request went out once
}

TEST(ReplyReception, ForeignSendersAreToldApartByAddressAndPortAsNumbers) {
    TestStation t;
    t.Serve(2).domain = 0;
    t.Start();
    const int port = t.sim.Port(2);
    t.log.clear();
    const auto from = [&](uint32_t address, int p) {
        t.link.wsSV_DataArrival(2, platform::Datagram{"x", platform::Ipv4Address{address}, p});
    };
    from(0x7F000001, port + 1);    // the server's address, another port
    from(0x7F000002, port);        // another address, the server's port
    from(0x0A000001, port);        // 10.0.0.1
    from(0x7F000001, port + 1);    // the first again, within the minute: counted only
    EXPECT_EQ(t.Ch(2).ForeignDatagrams, 4u);
    ASSERT_EQ(t.log.size(), 3u);
    const std::string p = std::to_string(port);
    EXPECT_NE(t.log[0].find("from 127.0.0.1:" + std::to_string(port + 1) + ","), std::string::npos);
    EXPECT_NE(t.log[1].find("from 127.0.0.2:" + p + ","), std::string::npos);
    EXPECT_NE(t.log[2].find("from 10.0.0.1:" + p + ","), std::string::npos);
}

TEST(ReplyReception, AForeignSenderForgottenWhileTheTableIsPrunedStillHasItsDropsCounted) {
    // A full table of senders, all quiet for a minute: the next datagram of one of them prunes
    // the table, itself included, and its line still says how many were dropped before.
    TestStation t;
    t.Serve(2).domain = 0;
    t.Start();
    const auto from = [&](uint32_t address) {
        t.link.wsSV_DataArrival(2, platform::Datagram{"x", platform::Ipv4Address{address}, 9});
    };
    for (uint32_t n = 0; n < 256; ++n) from(0x7F000100 + n);   // 127.0.1.0 .. 127.0.1.255
    from(0x7F000100);
    from(0x7F000100);
    t.Advance(60000);
    t.log.clear();
    from(0x7F000100);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_NE(t.log[0].find("from 127.0.1.0:9,"), std::string::npos);
    EXPECT_NE(t.log[0].find("; 2 more from there in the last minute."), std::string::npos);
}

TEST(ReplyReception, StatusIsDecodedBeforeTheFollowUpTheTagAsksFor) {
    TestStation t;
    t.Serve(3);
    t.config.station.manual_record_delay_time = 30;
    t.Start();
    std::vector<std::pair<ReplyRoute, bool>> seen;
    for (ReplyRoute r : {ReplyRoute::StatusFollowUp, ReplyRoute::AutomationRecordStart})
        t.link.dispatcher().SetDecoder(r, [&, r](const ServerReplyContext& c) {
            seen.push_back({r, t.link.ChannelStates(c.channel)->Recording});
        });
    t.link.SendChannelCommand(3, Bytes({0x20, 0x02}), 0, false);   // record
    t.Advance(50);
    t.link.SendChannelCommand(3, kStatusRequest, 3, false);
    t.Advance(50);
    t.link.SendChannelCommand(3, kStatusRequest, 120, false);
    t.Advance(50);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(ReplyRoute::StatusFollowUp, true));
    EXPECT_EQ(seen[1], std::make_pair(ReplyRoute::AutomationRecordStart, true));
    EXPECT_EQ(t.link.ChannelStates(3)->StatusText, "Recording");
    EXPECT_EQ(t.link.ChannelStates(3)->RecordDelaySeconds, 30);
}

TEST(ReplyReception, FirstAcceptedReplyOfADomainElectsItsListChannel) {
    TestStation t;
    t.Serve(0).domain = 1;
    t.Serve(4).domain = 1;
    t.Start();
    t.link.SendChannelCommand(0, kPlay, 0, false);   // the QC channel never pages lists
    t.Advance(100);
    EXPECT_EQ(t.link.Domain(1)->ListChannel, 0);
    t.link.SendChannelCommand(4, kPlay, 0, false);
    t.Advance(500);
    EXPECT_EQ(t.link.Domain(1)->ListChannel, 4);
    std::vector<std::string> preparation;
    for (const auto& b : t.Sim(4).ReceivedBlocks())
        if (b[0] == '\xC1' || b == Bytes({0xC0, 0xC3})) preparation.push_back(b);
    const std::string c1c705 = Bytes({0xC1, 0xC7, 0x05});
    EXPECT_EQ(preparation, (std::vector<std::string>{c1c705, c1c705, c1c705, Bytes({0xC0, 0xC3}),
                                                     Bytes({0xC1, 0xC7, 0x00})}));
}

TEST(ReplyReception, ElectionCountsAbandonsAndElectsAgain) {
    TestStation t;
    t.Serve(4).domain = 2;
    t.Serve(5).domain = 2;
    t.Start();
    t.link.timeBuffer().SetEnabled(false);
    ServerDomain& d = *LinkRecords::Domain(t.link, 2);
    const auto accept = [&](int ch) {
        t.Sim(ch).GoSilent();
        t.link.SendChannelCommand(ch, kPlay, 0, true);
        t.link.wsSV_DataArrival(ch, FromServer(t, ch, t.Ch(ch).ChannelLastSent.substr(0, 5) + Bytes({0x10, 0x01})));
    };
    d.ListChannel = 4;
    d.ListElectionCount = 99;
    accept(5);
    EXPECT_EQ(d.ListElectionCount, 100);
    accept(5);
    EXPECT_EQ(d.ListElectionCount, 0);
    EXPECT_EQ(d.ListChannel, 0);
    accept(5);
    EXPECT_EQ(d.ListChannel, 5);
    EXPECT_EQ(d.ListElectionCount, 1);

    // A domain whose clip store was kept after a loss: the new list channel sends nothing.
    d.ListChannel = 0;
    d.ListElectionCount = 0;
    d.ListKept = true;
    const size_t queued_before = t.Ch(4).queued;
    accept(4);
    EXPECT_EQ(d.ListChannel, 4);
    EXPECT_EQ(d.ListElectionCount, 200);
    EXPECT_LE(t.Ch(4).queued, queued_before + 1);   // the format-class request only
}

TEST(PeriodicRequests, ServerClockIsNotAskedAroundMidnight) {
    struct Row { int hour, minute; bool asks; };
    const Row rows[] = {{23, 55, false}, {0, 3, false}, {0, 5, true}, {12, 0, true}, {23, 50, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.hour) + ":" + std::to_string(r.minute));
        TestStation t({2026, 1, 1, r.hour, r.minute, 0, 0, 4});
        t.Serve(0);
        t.Start();
        t.link.timeRequest_Timer();
        bool asked = false;
        for (const auto& slot : t.Ch(0).ChannelQueue)
            asked = asked || (slot.size() > 5 && slot.substr(5) == Bytes({0xC0, 0xA4}));
        asked = asked || t.Ch(0).ChannelLastSent.substr(5) == Bytes({0xC0, 0xA4});
        EXPECT_EQ(asked, r.asks);
        EXPECT_EQ(t.link.timeRequest().Interval(), 30000);
    }
}

TEST(PeriodicRequests, LowTimeWarningOnOnlineChannelsBelowTheThreshold) {
    struct Row { const char* left; bool online; int hours; bool warns; };
    const Row rows[] = {
        {"01:59:59;24", true, 2, true},
        {"02:00:00;00", true, 2, false},
        {"01:00:00;00", false, 2, false},   // offline: ignored
        {"01:00:00;00", true, 0, false},    // warning off
        {"1:00:00;00", true, 2, false},     // not 11 characters
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.left);
        TestStation t;
        t.config.station.video_standard_pal = true;
        t.config.station.sv_low_time_warning = r.hours;
        struct WarningCalls : LowTimeWarningView {
            std::vector<bool> calls;
            void LowTimeWarning(bool on) override { calls.push_back(on); }
        } warning;
        t.link.roles().Register<LowTimeWarningView>(warning);
        t.Start();
        t.Ch(7).ChannelOnline = r.online;
        // As a reply leaves it: a time of another length than eleven characters is none.
        t.Ch(7).ChannelRecordTimeLeft = TimecodeOperand(VideoStandard::Pal, r.left);
        t.link.timeRequest_Timer();
        EXPECT_EQ(warning.calls, std::vector<bool>{r.warns});
    }
}

TEST(SendWithProtect, RepeatsOnThePartnerAsItsSettingsAsk) {
    TestStation t;
    LinkChannelConfig& main = t.Serve(1);
    main.protect_server = 2;
    main.protect_record = 3;   // on server view only
    main.protect_play = 1;
    t.Serve(2).function = 1;   // the partner plays only
    t.Start();
    t.link.timeBuffer().SetEnabled(false);
    t.link.SendWithProtect(1, kPlay, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
    EXPECT_EQ(t.Ch(2).ChannelLastSent.substr(5), kPlay);
    t.link.queue().Answered(2);
    t.Ch(2).ChannelLastSent.clear();
    // A record is not repeated on a play-only partner, silently.
    t.link.SendWithProtect(1, Bytes({0x20, 0x02}), 0, ProtectCopy::Record | ProtectCopy::FromServerView);
    EXPECT_TRUE(t.Ch(2).ChannelLastSent.empty());
    EXPECT_TRUE(t.boxes.empty());
}

TEST(ServerLinkGuards, ChannelGuardsReadTheLinksTables) {
    TestStation t;
    t.Serve(1).key_lock = true;
    t.Start();
    EXPECT_FALSE(t.link.CheckChannelCommand(1, CommandCheck::Play));
    ASSERT_EQ(t.boxes.size(), 1u);   // offline comes first
    EXPECT_EQ(t.boxes[0].text,
              "This function can't be executed because the server channel is off line (no communication).");
    EXPECT_TRUE(t.link.CheckChannelCommand(200, CommandCheck::Play));
}

}  // namespace
}  // namespace qvx
