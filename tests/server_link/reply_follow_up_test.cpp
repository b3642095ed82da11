// The reply follow-up against the simulator on the manual clock: the record sequences that status
// replies drive (manual and crash; the automation's: tests/automation/job_follow_up_test.cpp),
// their bounded waits, the
// operation references, reverse play and the channel's record aspect. Domain 1 has 8-byte IDs
// (channels 1 and 2), domain 2 long IDs on a Unicode server (channels 3 and 4).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "server_link/link_records.h"
#include "tests/support/sub_clip_values.h"
#include "server_link/id_conversation_records.h"

namespace qvx {
namespace {

const std::string kRecord = Bytes({0x20, 0x02});

std::string OutPoint(int h, int m, int s, int f) {
    auto bcd = [](int v) { return static_cast<int>((v / 10) << 4 | (v % 10)); };
    return Bytes({0x44, 0x15, bcd(f), bcd(s), bcd(m), bcd(h)});
}

// The panels' crash notices, and the channel views as they hear of the reverse-play lamp and
// the record aspect, write what they are told into `changes`.
struct FollowUpStation : ConversationStation, CrashRecordNotices, ChannelObserver {
    ReplyFollowUp& follow = conv.FollowUp();
    std::vector<std::string> changes;

    FollowUpStation() {
        follow.Attach();
        add_id_unloads = &changes;
        link.roles().Register<CrashRecordNotices>(*this);
        decoders.Events().Subscribe(ChannelEvents::kEveryChannel, *this);
    }
    ~FollowUpStation() { decoders.Events().UnsubscribeAll(*this); }
    void HideCrashNotice(int ch) override { changes.push_back("hide crash " + std::to_string(ch)); }
    void ChannelChanged(int ch, ChannelChange what) override {
        const ChannelReadings* readings = decoders.Readings(ch);
        if (!readings) return;
        if (Names(what, ChannelChange::ReversePlay))
            changes.push_back("reverse " + std::to_string(ch) + (readings->ReversePlayLit ? " on" : " off"));
        if (Names(what, ChannelChange::RecordAspect))
            changes.push_back("aspect " + std::to_string(ch) + (readings->RecordWide ? " 16:9" : " 4:3"));
    }

    // How many sent lines equal the line.
    int SentCount(const Lines& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool SentContaining(const Lines& lines, int tag, std::string_view text) {
        const std::string head = "> " + std::to_string(tag) + ": ";
        const std::string hex = Hex(text);
        for (const auto& l : lines)
            if (l.rfind(head, 0) == 0 && l.find(hex) != std::string::npos) return true;
        return false;
    }
};

TEST(FollowUpRoutes, TheTwentyTwoCodesInTheirOrderAndNothingElse) {
    const std::pair<std::vector<int>, FollowUpRoute> cases[] = {
        {{0xD4, 0x51}, FollowUpRoute::Levels2},       {{0xDF, 0x51, 4}, FollowUpRoute::LevelsCounted},
        {{0xD0, 0xC4}, FollowUpRoute::LongIdNotFound}, {{0x72, 0x2E, 0, 0x9C}, FollowUpRoute::ReversePlay},
        {{0xD4, 0xC2, 1, 2, 3, 4}, FollowUpRoute::CreationReference},
        {{0xD4, 0xB3, 0}, FollowUpRoute::OperationStatus}, {{0xDC, 0x81}, FollowUpRoute::Accepted},
        {{0xDF, 0xCF}, FollowUpRoute::RecordSettingsCounted},
        // Exact two-byte codes: a near code, a lone first byte, the first dispatcher's own code.
        {{0xD4, 0x52}, FollowUpRoute::None},          {{0xD4}, FollowUpRoute::None},
        {{}, FollowUpRoute::None},                    {{0x7B, 0x20}, FollowUpRoute::None},
    };
    for (const auto& [bytes, route] : cases) {
        std::string p;
        for (int b : bytes) p += static_cast<char>(b);
        EXPECT_EQ(RouteFollowUp(p), route) << Hex(p);
    }
}

// A manual recording prepared by the Add ID window, on a server that takes its time to cue up:
// the station asks again until the cue-up shows, sets the out point, writes the attributes and
// closes the window; on an 8-byte and on a long-ID Unicode domain.
TEST(StatusFollowUp, ManualRecordingWaitsForCueUpThenSetsItsOutPointAndWritesAttributes) {
    for (int channel : {1, 3}) {
        FollowUpStation t;
        t.StartAndSettle();
        t.Sim(channel).SetSettleDelays(300, 0);
        ChannelConversation& cv = t.Conv(channel);
        cv.AddIDNewID = Id8("NEWS0001");
        cv.AddIDNewID32 = "NEWS0001";
        cv.AddIDDuration = "00:00:30;00";
        cv.AddIDTimecodeMode = 1;
        cv.AddIDPresetTimecode = "01:00:00;00";
        cv.AddIDDescription = "Evening news";
        t.ClearExchanges();
        t.link.SendChannelCommand(channel, Bytes({0xA8, 0x02}) + cv.AddIDNewID, 3, false);
        t.link.SendChannelCommand(channel, kStatusRequest, 3, false);
        t.Advance(1500);
        const Lines lines = t.Exchanges(channel);
        SCOPED_TRACE(Joined(lines));
        // Asked again while the cue-up was not complete, then the preset plus the duration.
        EXPECT_GE(t.SentCount(lines, Tx(3, kStatusRequest)), 3);
        EXPECT_EQ(t.SentCount(lines, Tx(4, OutPoint(1, 0, 30, 0))), 1);
        EXPECT_EQ(cv.AddIDPresetTimecode, "00:00:00;00");
        // 8-byte domains take the description in the fixed fields; the long-ID Unicode domain in
        // its text attributes, with the recording source.
        if (channel == 1) {
            EXPECT_TRUE(t.SentContaining(lines, 0, Bytes({0xCF, 0x44}) + cv.AddIDNewID));
            EXPECT_TRUE(t.SentContaining(lines, 0, "Evening news"));
        } else {
            EXPECT_TRUE(t.SentContaining(lines, 0, Utf16("Evening news")));
            EXPECT_TRUE(t.SentContaining(lines, 0, "SV-B1-QVX_MAN"));
        }
        EXPECT_EQ(t.changes, Lines{"unload frmAddID"});
        EXPECT_TRUE(cv.ChannelIdAccepted);
        EXPECT_TRUE(t.boxes.empty());
    }
}

TEST(StatusFollowUp, OpenEndedRecordingSetsNoOutPoint) {
    FollowUpStation t;
    t.StartAndSettle();
    ChannelConversation& cv = t.Conv(1);
    cv.AddIDNewID = Id8("OPEN0001");
    cv.AddIDOpenEndedRecord = true;
    t.ClearExchanges();
    t.link.SendChannelCommand(1, Bytes({0xA8, 0x02}) + cv.AddIDNewID, 3, false);
    t.link.SendChannelCommand(1, kStatusRequest, 3, false);
    t.Advance(500);
    const Lines lines = t.Exchanges(1);
    EXPECT_FALSE(t.SentContaining(lines, 4, Bytes({0x44, 0x15})));
    EXPECT_EQ(t.SentCount(lines, Tx(4, kStatusRequest)), 0);
    EXPECT_EQ(t.changes, Lines{"unload frmAddID"});
}

TEST(StatusFollowUp, LoopRecordingMarksTheClipOnceTheOutPointShows) {
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(2).SetSettleDelays(0, 200);
    ChannelConversation& cv = t.Conv(2);
    cv.AddIDNewID = Id8("LOOP0001");
    cv.AddIDLoopRecord = true;
    cv.AddIDDuration = "00:01:00;00";
    t.ClearExchanges();
    t.link.SendChannelCommand(2, Bytes({0xA8, 0x02}) + cv.AddIDNewID, 3, false);
    t.link.SendChannelCommand(2, kStatusRequest, 3, false);
    t.Advance(1500);
    const Lines lines = t.Exchanges(2);
    SCOPED_TRACE(Joined(lines));
    EXPECT_EQ(t.SentCount(lines, Tx(4, OutPoint(0, 1, 0, 0))), 1);
    EXPECT_GE(t.SentCount(lines, Tx(4, kStatusRequest)), 2);
    EXPECT_EQ(t.SentCount(lines, Tx(4, Bytes({0xCC, 0x84}) + cv.AddIDNewID + Bytes({0, 2, 0, 2}))), 1);
}

TEST(StatusFollowUp, CrashRecordingStartsOnlyOnceTheOutPointIsSetAndLogs) {
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(1).SetSettleDelays(100, 300);
    t.follow.Settings.crash_record_duration = "05:00:00;00";
    ChannelConversation& cv = t.Conv(1);
    cv.ChannelNextRecordID = Id8("CRASH001");
    cv.CrashRecordName = "Crash-SV-A1";
    t.ClearExchanges();
    t.link.SendChannelCommand(1, Bytes({0xA8, 0x02}) + cv.ChannelNextRecordID, 9, false);
    t.link.SendChannelCommand(1, kStatusRequest, 9, false);
    t.Advance(2000);
    const Lines lines = t.Exchanges(1);
    SCOPED_TRACE(Joined(lines));
    EXPECT_EQ(t.SentCount(lines, Tx(9, OutPoint(5, 0, 0, 0))), 1);
    EXPECT_GE(t.SentCount(lines, Tx(8, kStatusRequest)), 2);
    EXPECT_EQ(t.SentCount(lines, Tx(9, kRecord)), 1);
    EXPECT_EQ(t.Sim(1).transport(), SimCodec::Transport::Recording);
    EXPECT_TRUE(t.SentContaining(lines, 0, Bytes({0xCF, 0x44}) + cv.ChannelNextRecordID));
    EXPECT_EQ(t.changes, Lines{"hide crash 1"});
    ASSERT_FALSE(t.log.empty());
    EXPECT_EQ(t.log.back(), "Crash Record!  Channel=SV-A1 ID=" + cv.ChannelNextRecordID + " / Crash-SV-A1");
    EXPECT_EQ(t.link.Channel(1)->ChannelRecordDuration, "05:00:00;00");
}

// Every wait is bounded: a channel that never cues up is asked for a while, then the operator and
// the log are told which ID the recording was for, and the station stops asking.
TEST(StatusFollowUp, AWaitThatNeverEndsIsAbandonedWithAMessageNamingTheId) {
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(3).SetSettleDelays(600000, 0);
    ChannelConversation& cv = t.Conv(3);
    cv.AddIDNewID = Id8("S0000001");
    cv.AddIDNewID32 = "Long news item";
    cv.AddIDDuration = "00:00:30;00";
    t.Converse(3, Bytes({0xA8, 0x02}) + cv.AddIDNewID, 3, 50);
    t.link.SendChannelCommand(3, kStatusRequest, 3, false);
    t.Advance(kStatusWaitLimitMs + 2000);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NE(t.boxes[0].text.find("Long news item"), std::string::npos) << t.boxes[0].text;
    EXPECT_FALSE(t.log.empty());
    t.ClearExchanges();
    t.Advance(1000);
    EXPECT_EQ(t.SentCount(t.Exchanges(3), Tx(3, kStatusRequest)), 0);
    EXPECT_TRUE(t.changes.empty());
}

// A crash recording the server refuses is named as the server knows it: the long name on a
// domain of long IDs, the 8-byte ID elsewhere.
TEST(StatusFollowUp, ARefusedCrashRecordIsNamedByTheIdItWasCreatedUnder) {
    struct Case {
        int channel;
        std::string named;
    };
    for (const Case& c : {Case{3, "Crash-SV-C7"}, Case{1, "CRASH007"}}) {
        SCOPED_TRACE(c.channel);
        FollowUpStation t;
        t.StartAndSettle();
        ChannelConversation& cv = t.Conv(c.channel);
        cv.ChannelNextRecordID = Id8("CRASH007");
        cv.CrashRecordName = "Crash-SV-C7";
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(c.channel, Bytes({0xD4, 0xC2, 0, 0, 0, 7}), 9));
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(c.channel, Bytes({0xD4, 0xB3, 0, 0, 0, 2}), 9));
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_NE(t.boxes[0].text.find("crash record " + c.named + ":"), std::string::npos) << t.boxes[0].text;
    }
}

// A crash recording whose cue-up or out point the server never confirms is given up with a box
// that names it as its refusal does: the long name on a domain of long IDs, the letters of its
// 8-byte ID elsewhere, without the NULs that pad that ID on the wire.
TEST(StatusFollowUp, AGivenUpCrashRecordIsNamedByTheIdItWasCreatedUnder) {
    struct Case {
        int channel;
        int tag;
        std::string step;
        std::string named;
    };
    const Case cases[] = {
        {1, 9, "cue-up", "7"},
        {1, 8, "out point", "7"},
        {3, 9, "cue-up", "Crash-SV-C7"},
        {3, 8, "out point", "Crash-SV-C7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + ", " + c.step);
        FollowUpStation t;
        t.StartAndSettle();
        t.follow.Settings.crash_record_duration = "05:00:00;00";
        ChannelConversation& cv = t.Conv(c.channel);
        // The server's ClipID8 of the recording: a short one, padded with NULs.
        cv.ChannelNextRecordID = Id8(c.channel == 1 ? "7" : "C7");
        cv.CrashRecordName = "Crash-SV-C7";
        t.Converse(c.channel, Bytes({0xA8, 0x02}) + cv.ChannelNextRecordID, 0, 50);
        t.Sim(c.channel).CutStatusReplies(-1);
        t.ClearExchanges();
        t.link.SendChannelCommand(c.channel, kStatusRequest, c.tag, false);
        t.Advance(kStatusWaitLimitMs + 1000);
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_EQ(t.boxes[0].text, "SV: " + std::to_string(c.channel) + " did not become ready (" + c.step +
                                       " of crash record " + c.named +
                                       ") within 10 seconds.  The request has been abandoned.");
    }
}

// A wait that ended without a word (its status question lost, the station gone on) does not cut
// short the next operation under that channel and tag: the server's new reference starts a wait of
// its own, asked again 50 ms after its first "not finished".
TEST(StatusFollowUp, ANewOperationAfterOneThatEndedSilentlyIsAskedAgain) {
    struct Case {
        const char* what;
        int tag;
        std::string reference;   // the reply that names the pending operation
    };
    const Case cases[] = {
        {"rename", 2, Bytes({0xD4, 0xCA})},      {"new clip", 3, Bytes({0xD4, 0xC2})},
        {"sub clip", 6, Bytes({0xD4, 0xC2})},    {"deletion", 7, Bytes({0xD4, 0x4F})},
        {"crash record", 9, Bytes({0xD4, 0xC2})},
    };
    const std::string ask = Bytes({0xC4, 0xB3});
    const std::string not_finished = Bytes({0xD4, 0xB3, 0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowUpStation t;
        t.StartAndSettle();
        t.Sim(1).IgnoreRequests(ask, -1);   // the server never answers the status question
        const std::string first = Bytes({0, 0, 0, 1}), second = Bytes({0, 0, 0, 2});
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, c.reference + first, c.tag));
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, not_finished, c.tag));
        t.Advance(60000);
        t.ClearExchanges();
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, c.reference + second, c.tag));
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, not_finished, c.tag));
        t.Advance(100);
        const Lines lines = t.Exchanges(1);
        SCOPED_TRACE(Joined(lines));
        // The first question and the next (the link's resends of the unanswered ones among them).
        EXPECT_GE(t.SentCount(lines, Tx(c.tag, ask + second)), 2);
        EXPECT_TRUE(t.boxes.empty());   // nothing abandoned
        EXPECT_TRUE(t.log.empty());
    }
}

// A deletion that the server refuses is named by the ID of the delete queued on the channel under
// the deletion tag, whoever queued it: the SpotBase view's clip as the view showed it, a gang
// abort's recording after it, never the other's.
TEST(StatusFollowUp, ARefusedDeletionNamesTheClipOfTheDeleteQueuedOnTheChannel) {
    struct Row {
        const char* name;
        bool gang_after;    // a gang abort's delete is queued on the channel after the SpotBase's
        const char* named;
    };
    const Row rows[] = {
        {"the SpotBase view's deletion", false, "deletion of ID Evening News: "},
        {"a gang abort's delete after it", true, "deletion of ID GANG0001: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FollowUpStation t;
        SimCatalogue& server = t.Catalogue(2);
        SimClip news;
        news.long_id = "Evening News";
        server.AddClip(Id8("EN000001"), news);
        server.AddClip(Id8("GANG0001"));
        t.sim.options().operation_references = true;
        t.StartAndSettle();
        t.sim.options().operation_outcome = r.gang_after ? 1 : 5;
        LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("EN000001");
        ASSERT_TRUE(t.conv.AskDeletion({3, Id8("EN000001"), "Evening News"}));
        t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 7, 1000);
        if (r.gang_after) {
            ASSERT_TRUE(t.boxes.empty());
            t.sim.options().operation_outcome = 5;
            t.conv.QueueDeletion(3, Id8("GANG0001"), "GANG0001", true);
            t.Advance(1000);
        }
        SCOPED_TRACE(Joined(t.Exchanges(3)));
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_EQ(t.boxes[0].text.rfind(r.named, 0), 0u) << t.boxes[0].text;
        ASSERT_FALSE(t.log.empty());
        EXPECT_NE(t.log.back().find(r.named), std::string::npos) << t.log.back();
    }
}

// A deletion begun on a channel while the server still works at an earlier one there (the
// SpotBase view's next clip, or a gang abort's recording) keeps each operation's answers its own:
// the earlier clip is asked about until its server reports it, and a refusal names the clip it
// refuses, whichever of the two the server refuses.
TEST(StatusFollowUp, TwoDeletionsUnderWayOnOneChannelAreEachAnsweredForTheirOwnClip) {
    struct Row {
        const char* name;
        bool gang_second;     // the second delete is a gang abort's, not the SpotBase view's
        bool first_refused;   // the server refuses the first deletion (else the second)
        const char* named;
    };
    const Row rows[] = {
        {"the first refused, a second SpotBase deletion", false, true, "deletion of ID Evening News: "},
        {"the first refused, a gang abort's delete", true, true, "deletion of ID Evening News: "},
        {"the second refused", false, false, "deletion of ID Morning News: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FollowUpStation t;
        SimCatalogue& server = t.Catalogue(2);
        SimClip evening, morning;
        evening.long_id = "Evening News";
        morning.long_id = "Morning News";
        server.AddClip(Id8("EN000001"), evening);
        server.AddClip(Id8("EN000002"), morning);
        t.sim.options().operation_references = true;
        t.StartAndSettle();
        t.sim.options().operation_ms = 1500;
        t.sim.options().next_operation_outcome = r.first_refused ? 5 : 1;
        t.sim.options().operation_outcome = r.first_refused ? 1 : 5;
        // The first deletion: the server takes its time and answers "not yet".
        LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("EN000001");
        ASSERT_TRUE(t.conv.AskDeletion({3, Id8("EN000001"), "Evening News"}));
        t.Converse(3, Cmd(0xC8, 0x4A) + Id8("EN000001"), 7, 400);
        ASSERT_TRUE(t.boxes.empty());
        // The second, while the server still works at the first.
        if (r.gang_second) {
            t.conv.QueueDeletion(3, Id8("EN000002"), "Morning News", true);
            t.Advance(100);
        } else {
            LinkRecords::ClipInfo(t.decoders, kClipInfoDeletion)->ClipInfoRequestedID = Id8("EN000002");
            ASSERT_TRUE(t.conv.AskDeletion({3, Id8("EN000002"), "Morning News"}));
            t.link.SendChannelCommand(3, Cmd(0xC8, 0x4A) + Id8("EN000002"), 7, false);
        }
        t.Advance(4000);
        SCOPED_TRACE(Joined(t.Exchanges(3)));
        EXPECT_EQ(t.boxes.size(), 1u);
        if (!t.boxes.empty()) EXPECT_EQ(t.boxes[0].text.rfind(r.named, 0), 0u) << t.boxes[0].text;
        EXPECT_EQ(std::count_if(t.log.begin(), t.log.end(),
                                [](const std::string& l) { return l.rfind("SV: 3 deletion of ID", 0) == 0; }),
                  1);
        // Each operation was asked about until its server reported it (the simulated server carries
        // an operation out when it is asked about once done): the one done is gone, the refused kept.
        EXPECT_EQ(server.clips.count(Id8("EN000001")), r.first_refused ? 1u : 0u);
        EXPECT_EQ(server.clips.count(Id8("EN000002")), r.first_refused ? 0u : 1u);
    }
}

// Two flows waiting on one channel each keep their own repeated request.
TEST(StatusFollowUp, TwoWaitsOnOneChannelEachKeepTheirRequest) {
    FollowUpStation t;
    t.StartAndSettle();
    t.ClearExchanges();
    t.link.SendChannelCommandDelayed(1, kStatusRequest, 5);
    t.link.SendChannelCommandDelayed(1, kStatusRequest, 7);
    t.link.SendChannelCommandDelayed(1, kStatusRequest, 5);
    t.Advance(300);
    const Lines lines = t.Exchanges(1);
    EXPECT_EQ(t.SentCount(lines, Tx(5, kStatusRequest)), 1);
    EXPECT_EQ(t.SentCount(lines, Tx(7, kStatusRequest)), 1);
}

// A status reply cut short of its eleven status bytes says nothing of the flags a record step
// waits for (the channel's earlier flags must not be read as its answer), but it is an answer:
// the step asks again, so a server whose replies stay cut is given up after the wait's bound
// with the message and the log line, and one cut reply only delays the step.
TEST(StatusFollowUp, AStatusReplyCutShortIsAskedAgainWithinTheWaitsBound) {
    struct Case {
        const char* what;
        int tag;            // the status request's tag: the step that waits
        bool loop;          // a loop recording (its out point step waits for the flag)
        std::string next;   // what the step sends once a whole reply shows its flag
        int next_tag;
    };
    const Case cases[] = {
        {"manual cue-up", 3, false, OutPoint(0, 0, 5, 0), 4},
        {"loop recording's out point", 4, true, Bytes({0xCC, 0x84}) + Id8("SHORT001") + Bytes({0, 2, 0, 2}), 4},
        {"crash cue-up", 9, false, OutPoint(5, 0, 0, 0), 9},
        {"crash out point", 8, false, kRecord, 9},
    };
    for (const Case& c : cases) {
        for (const int cut : {-1, 1}) {
            SCOPED_TRACE(std::string(c.what) + (cut < 0 ? ", every reply cut" : ", one reply cut"));
            FollowUpStation t;
            t.StartAndSettle();
            t.follow.Settings.crash_record_duration = "05:00:00;00";
            ChannelConversation& cv = t.Conv(1);
            cv.AddIDNewID = Id8("SHORT001");
            cv.AddIDDuration = "00:00:05;00";
            cv.AddIDLoopRecord = c.loop;
            cv.ChannelNextRecordID = Id8("SHORT001");
            // The codec is cued with its out point set; the first reply of the step comes cut.
            t.Converse(1, Bytes({0xA8, 0x02}) + Id8("SHORT001"), 0, 50);
            t.Converse(1, OutPoint(0, 0, 5, 0), 0, 50);
            t.Sim(1).CutStatusReplies(cut);
            // The flags of an earlier whole reply are not the cut reply's answer.
            LinkRecords::States(t.link, 1)->Cued = true;
            LinkRecords::States(t.link, 1)->OutSet = true;
            t.ClearExchanges();
            t.link.SendChannelCommand(1, kStatusRequest, c.tag, false);
            t.Advance(300);
            Lines lines = t.Exchanges(1);
            SCOPED_TRACE(Joined(lines));
            EXPECT_GE(t.SentCount(lines, Tx(c.tag, kStatusRequest)), 2);
            if (cut > 0) {
                EXPECT_EQ(t.SentCount(lines, Tx(c.next_tag, c.next)), 1);
                EXPECT_TRUE(t.boxes.empty());
                continue;
            }
            EXPECT_EQ(t.SentCount(lines, Tx(c.next_tag, c.next)), 0);
            t.Advance(kStatusWaitLimitMs);
            t.ExpectStatusWaitAbandoned("SHORT001");
            // Given up: no further question.
            t.ClearExchanges();
            t.Advance(1000);
            EXPECT_EQ(t.SentCount(t.Exchanges(1), Tx(c.tag, kStatusRequest)), 0);
        }
    }
}

TEST(StatusFollowUp, IdleStatusKeepsTheLevelRequestInStepWithTheOutput) {
    FollowUpStation t;
    t.StartAndSettle();
    // Nothing loaded: the output shows the input, so the settling status asked for input levels.
    EXPECT_TRUE(t.follow.Channel(1)->ChannelLastEE);
    Lines lines = t.Converse(1, kStatusRequest, 0, 200);
    EXPECT_EQ(t.SentCount(lines, Tx(0, Bytes({0xC1, 0x51, 0x02}))), 0);
    t.Sim(1).LoadId(Id8("CLIP0001"));
    lines = t.Converse(1, kStatusRequest, 0, 200);
    EXPECT_EQ(t.SentCount(lines, Tx(0, Bytes({0xC1, 0x51, 0x03}))), 1);
    lines = t.Converse(1, kStatusRequest, 0, 200);
    EXPECT_EQ(t.SentCount(lines, Tx(0, Bytes({0xC1, 0x51, 0x03}))), 0);
}

TEST(FollowUpReplies, ReversePlayLampFollowsTheServer) {
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(1).SetReversePlaying(true);
    t.Converse(1, Bytes({0x60, 0x2E}), 0, 100);
    EXPECT_TRUE(t.follow.Channel(1)->ReversePlayLit);
    t.Sim(1).SetReversePlaying(false);
    t.Converse(1, Bytes({0x60, 0x2E}), 0, 100);
    EXPECT_FALSE(t.follow.Channel(1)->ReversePlayLit);
    EXPECT_EQ(t.changes, (Lines{"reverse 1 on", "reverse 1 off"}));
    // A reply without its second data byte says nothing.
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, Bytes({0x72, 0x2E, 0x00})));
    EXPECT_EQ(t.changes.size(), 2u);
}

// A view that comes to the channel while a reverse play runs (a panel opened on it) is told at
// the next answer of the poll, though the lamp's state has not changed since the last one.
TEST(FollowUpReplies, AViewOpenedDuringAReversePlayIsToldAtTheNextAnswer) {
    struct LateView : ChannelObserver {
        DecoderStation& station;
        Lines seen;
        explicit LateView(DecoderStation& s) : station(s) {}
        void ChannelChanged(int ch, ChannelChange what) override {
            if (Names(what, ChannelChange::ReversePlay))
                seen.push_back(std::string("reverse ") + (station.decoders.Readings(ch)->ReversePlayLit ? "on" : "off"));
        }
    };
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(1).SetReversePlaying(true);
    t.Converse(1, Bytes({0x60, 0x2E}), 0, 100);
    LateView view(t);
    t.decoders.Events().Subscribe(1, view);
    t.Converse(1, Bytes({0x60, 0x2E}), 0, 100);
    EXPECT_EQ(view.seen, Lines{"reverse on"});
    t.Sim(1).SetReversePlaying(false);
    t.Converse(1, Bytes({0x60, 0x2E}), 0, 100);
    EXPECT_EQ(view.seen, (Lines{"reverse on", "reverse off"}));
    t.decoders.Events().UnsubscribeAll(view);
}

// The record aspect: learnt from both forms of the record settings, and written back under the
// clip creation's tag when the new clip wants the other aspect; the simulator checks the count.
TEST(FollowUpReplies, RecordSettingsAreLearntAndWrittenBackForTheNewClip) {
    for (bool counted : {false, true}) {
        FollowUpStation t;
        t.StartAndSettle();
        t.Sim(1).AnswerRecordSettings(true);
        t.Sim(1).SetRecordsWide(true);
        const std::string ask = counted ? Bytes({0xC5, 0xCF, 0, 0, 3, 0xFF, 0xFF}) : Bytes({0xC0, 0xC0});
        t.Converse(1, ask, 0, 100);
        EXPECT_TRUE(t.follow.Channel(1)->ChannelRecordWide);
        EXPECT_TRUE(t.Sim(1).RecordsWide());   // tag 0 only learns
        t.follow.Channel(1)->ChannelNewIDWide = false;
        Lines lines = t.Converse(1, ask, 3, 200);
        SCOPED_TRACE(Joined(lines));
        EXPECT_FALSE(t.Sim(1).RecordsWide());
        EXPECT_EQ(t.SentCount(lines, Rx(3, Bytes({0x10, 0x01}))), 1);
        // Already as wanted: nothing is written.
        lines = t.Converse(1, ask, 3, 200);
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_EQ(t.changes, (Lines{"aspect 1 16:9", "aspect 1 4:3"}));
    }
}

// The counted record settings as short as they may be: the count byte and eleven data bytes, the
// last of them the aspect. A block that ends before the aspect says nothing.
TEST(FollowUpReplies, CountedRecordSettingsEndingAtTheAspectByteAreRead) {
    struct Case {
        const char* what;
        size_t data_bytes;   // after the count byte; the last one is the aspect (01)
        int tag;
        bool wide_after;
        Lines sent;
    };
    const std::string written = Bytes({0xCF, 0xCF, 0x10, 0x00, 0x00, 0x03, 0xFF, 0xFF}) + std::string(11, '\0');
    const Case cases[] = {
        {"eleven data bytes, tag 0: learnt", 11, 0, true, {}},
        {"eleven data bytes, tag 3: written back as 4:3", 11, 3, true, {Tx(3, written)}},
        {"ten data bytes: no aspect", 10, 0, false, {}},
        {"ten data bytes under tag 3: nothing written", 10, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowUpStation t;
        t.StartAndSettle();
        t.follow.Channel(1)->ChannelNewIDWide = false;
        const std::string data = std::string(c.data_bytes - 1, '\0') + '\x01';
        t.ClearExchanges();
        t.follow.DecodeMoreServerReplies(
            DecoderStation::Reply(1, Bytes({0xDF, 0xCF}) + static_cast<char>(c.data_bytes) + data, c.tag));
        t.Advance(100);
        Lines sent;
        for (const std::string& l : t.Exchanges(1))
            if (l.rfind("> ", 0) == 0) sent.push_back(l);
        EXPECT_EQ(t.follow.Channel(1)->ChannelRecordWide, c.wide_after);
        EXPECT_EQ(sent, c.sent);
    }
}

// A long-ID recording on the Unicode domain from the server's new ID to the out point: the new ID
// is cued, the status follow-up waits for the cue-up and sets the out point.
TEST(FollowUpReplies, NewIdIsCuedAndTheRecordingPreparedOnALongIdDomain) {
    FollowUpStation t;
    t.StartAndSettle();
    t.Sim(3).SetSettleDelays(150, 0);
    ChannelConversation& cv = t.Conv(3);
    cv.AddIDNewID32 = "Evening news long";
    cv.AddIDDuration = "00:00:20;00";
    t.ClearExchanges();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, Bytes({0xD8, 0xB4}) + "S0000042", 3, 2));
    t.Advance(1000);
    const Lines lines = t.Exchanges(3);
    SCOPED_TRACE(Joined(lines));
    EXPECT_EQ(cv.AddIDNewID, "S0000042");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Tx(3, Bytes({0xA8, 0x02}) + "S0000042"));
    EXPECT_EQ(t.SentCount(lines, Tx(4, OutPoint(0, 0, 20, 0))), 1);
    EXPECT_EQ(t.Sim(3).LoadedId(), "S0000042");
    EXPECT_EQ(t.changes, Lines{"unload frmAddID"});
}

// The new ID of an Add ID (or gang Add ID) recording starts that window's progress display from
// its first step, as the ID-not-found and ID-status replies do; the gang Add ID window's only on
// the opening whose OK sent the set-up, not on one opened afresh since.
TEST(FollowUpReplies, NewIdStartsTheAddIdProgressDisplayFromItsFirstStep) {
    struct Case {
        const char* what;
        bool add_window, gang_window;
        bool gang_sent;   // the open gang Add ID window's OK sent the set-up
        Lines events;
        int step_after;
    };
    const Case cases[] = {
        {"Add ID window", true, false, false, {"frmAddID.timeFirm"}, 0},
        {"gang Add ID window", false, true, true, {"frmGangAdd.timeFirm"}, 0},
        {"gang Add ID window opened afresh", false, true, false, {}, 7},
        {"no window waits", false, false, false, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowUpStation t;
        t.StartAndSettle();
        ChannelConversation& cv = t.Conv(3);
        cv.AddIDNewID32 = "Evening news long";
        cv.AddIDDuration = "00:00:20;00";
        cv.AddIDByAddIDWindow = c.add_window;
        cv.AddIDByGangAdd = c.gang_window;
        t.conv.GangAddWindowShown(c.gang_window);
        if (c.gang_sent) t.conv.GangAddSetUpSent();
        IdConversationRecords::FirmwareProgress(t.conv) = 7;   // left by an earlier recording's display
        t.events.clear();
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(3, Bytes({0xD8, 0xB4}) + "S0000042", 3, 2));
        EXPECT_EQ(t.events, c.events);
        EXPECT_EQ(t.conv.FirmwareProgress(), c.step_after);
    }
}

// The status of a pending operation: asked again while pending (bounded), the next step when done,
// the server's error named with the ID otherwise.
TEST(FollowUpReplies, OperationStatusAsksAgainContinuesOrReportsWithTheId) {
    FollowUpStation t;
    t.StartAndSettle();
    const std::string ref = Bytes({0, 0, 0x12, 0x34});
    t.follow.Channel(1)->AddIDCreatedRef = ref;
    t.Conv(1).AddIDNewID32 = "Evening news";
    auto status = [](int s) { return Bytes({0xD4, 0xB3, 0, 0, s >> 8, s & 0xFF}); };
    // Pending: asked again 50 ms later under the same tag.
    t.ClearExchanges();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(0), 3));
    t.Advance(100);
    Lines lines = t.Exchanges(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Tx(3, Bytes({0xC4, 0xB3}) + ref));
    // Done: the new ID is asked for.
    t.ClearExchanges();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(1), 3));
    t.Advance(100);
    lines = t.Exchanges(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Tx(3, Bytes({0xC4, 0xB4}) + ref));
    // Failed: the operator learns which ID, and the digitizing side that the ID was refused.
    t.ClearExchanges();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(6), 3));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NE(t.boxes[0].text.find("Evening news"), std::string::npos) << t.boxes[0].text;
    EXPECT_TRUE(t.Conv(1).ChannelIdReplyReceived);
    EXPECT_FALSE(t.Conv(1).ChannelIdAccepted);
    EXPECT_FALSE(t.log.empty());
    // A reply without its status word is ignored.
    t.ClearExchanges();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, Bytes({0xD4, 0xB3, 0, 0}), 3));
    t.Advance(100);
    EXPECT_TRUE(t.Exchanges(1).empty());
    EXPECT_TRUE(t.boxes.empty());
    // A pending operation that never finishes is abandoned with a message after the bound.
    t.ClearExchanges();
    for (int ms = 0; ms <= kStatusWaitLimitMs + 100; ms += 100) {
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(0), 3));
        t.Advance(100);
    }
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NE(t.boxes[0].text.find("Evening news"), std::string::npos);
}

// A recording ID the server refuses stops the progress of the window waiting on that channel (the
// gang Add ID window only while the opening that sent the set-up is open), before the operator is
// told; so does a wait given up.
TEST(FollowUpReplies, ARefusedRecordingIdStopsTheWaitingWindowsProgress) {
    struct Case {
        const char* what;
        bool add_window, gang_window, gang_open;
        bool gang_sent;   // the gang Add ID window's OK sent the set-up since it was opened
        bool give_up;     // the server answers "not finished" past the bound instead of refusing
        Lines events;
    };
    const Case cases[] = {
        {"Add ID window", true, false, false, false, false, {"frmAddID.timeFirm off"}},
        {"gang Add ID window", false, true, true, true, false, {"frmGangAdd.timeFirm off"}},
        {"gang Add ID window closed", false, true, false, true, false, {}},
        {"gang Add ID window opened afresh", false, true, true, false, false, {}},
        {"no window waits", false, false, true, true, false, {}},
        {"Add ID window, wait given up", true, false, false, false, true, {"frmAddID.timeFirm off"}},
    };
    auto status = [](int s) { return Bytes({0xD4, 0xB3, 0, 0, s >> 8, s & 0xFF}); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowUpStation t;
        t.StartAndSettle();
        t.follow.Channel(1)->AddIDCreatedRef = Bytes({0, 0, 0x12, 0x34});
        ChannelConversation& cv = t.Conv(1);
        cv.AddIDNewID32 = "Evening news";
        cv.AddIDByAddIDWindow = c.add_window;
        cv.AddIDByGangAdd = c.gang_window;
        cv.ChannelIdReplyReceived = false;
        cv.ChannelIdAccepted = true;
        t.conv.GangAddWindowShown(c.gang_open);
        if (c.gang_sent) t.conv.GangAddSetUpSent();
        IdConversationRecords::FirmwareProgress(t.conv) = 7;
        t.events.clear();
        if (c.give_up) {
            for (int ms = 0; ms <= kStatusWaitLimitMs + 100; ms += 100) {
                t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(0), 3));
                t.Advance(100);
            }
        } else {
            t.follow.DecodeMoreServerReplies(DecoderStation::Reply(1, status(2), 3));
        }
        EXPECT_EQ(t.events, c.events);
        EXPECT_EQ(t.conv.FirmwareProgress(), c.events.empty() ? 7 : 0);
        ASSERT_EQ(t.boxes.size(), 1u);
        if (!c.give_up) EXPECT_EQ(t.boxes[0].text, "ID Evening news: Operation aborted. No File.");
        EXPECT_TRUE(cv.ChannelIdReplyReceived);
        EXPECT_FALSE(cv.ChannelIdAccepted);
    }
}

// A handler put in front of the second dispatcher (as the clip store's list attribute handler is)
// keeps its place whether the follow-up attaches before or after it.
TEST(FollowUpReplies, AHandlerInFrontOfTheSecondDispatcherKeepsItsPlace) {
    for (bool front_first : {true, false}) {
        DecoderStation t;
        IdConversations conv{t.link, t.decoders, t.loop};
        conv.Attach();
        std::vector<std::string> seen;
        auto put_in_front = [&] {
            ReplyDecoder before = t.link.dispatcher().Decoder(ReplyRoute::MoreServerReplies);
            t.link.dispatcher().SetDecoder(ReplyRoute::MoreServerReplies, [&seen, before](const ServerReplyContext& r) {
                seen.push_back("front " + Hex(r.payload.substr(0, 2)));
                if (r.payload.substr(0, 2) != Bytes({0xDF, 0xC3}) && before) before(r);
            });
        };
        if (front_first) put_in_front();
        conv.FollowUp().Attach();
        if (!front_first) put_in_front();
        // The follow-up's own attribute decoder would tell the channel's views of a long ID.
        struct Views : ChannelObserver {
            std::vector<std::string>& seen;
            explicit Views(std::vector<std::string>& s) : seen(s) {}
            void ChannelChanged(int, ChannelChange what) override {
                if (Names(what, ChannelChange::LoadedLongId)) seen.push_back("attribute");
            }
        } views{seen};
        t.decoders.Events().Subscribe(ChannelEvents::kEveryChannel, views);
        t.link.dispatcher().Run(ReplyRoute::MoreServerReplies, DecoderStation::Reply(1, Bytes({0xD1, 0xC2, 1})));
        t.link.dispatcher().Run(ReplyRoute::MoreServerReplies, DecoderStation::Reply(1, Bytes({0xDF, 0xC3, 0})));
        EXPECT_EQ(seen, (Lines{"front D1 C2", "front DF C3"}));
        EXPECT_EQ(t.link.Channel(1)->ChannelFormatClass, 1);
        t.decoders.Events().UnsubscribeAll(views);
    }
}

TEST(FollowUpReplies, FormatClassIsStoredAndUnknownCodesChangeNothing) {
    FollowUpStation t;
    t.StartAndSettle();
    t.follow.DecodeMoreServerReplies(DecoderStation::Reply(2, Bytes({0xD1, 0xC2, 0x02})));
    EXPECT_EQ(t.link.Channel(2)->ChannelFormatClass, 2);
    t.ClearExchanges();
    for (const std::string& p : {Bytes({0xD4, 0x52, 1, 2, 3, 4}), Bytes({0xD4}), Bytes({0xDC, 0x81})})
        t.follow.DecodeMoreServerReplies(DecoderStation::Reply(2, p, 3));
    t.Advance(100);
    EXPECT_TRUE(t.Exchanges(2).empty());
}

// --- The server knows no clip under the long ID looked up ----------------------------------------

const std::string kAutoInput = Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF});
const std::string kUnicodeFirst = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});

std::string LookupBlock(std::string_view name) {
    return Bytes({0xCF, 0xC4}) + static_cast<char>(name.size()) + std::string(name);
}
// A block with a count byte and a text after `fixed` bytes, as it goes on the wire.
std::string Counted(std::string head, std::string_view fixed, std::string_view text) {
    return head + static_cast<char>(fixed.size() + text.size()) + std::string(fixed) + std::string(text);
}

// The station's sent lines, in their order.
Lines SentOf(const Lines& lines) {
    Lines out;
    for (const auto& l : lines)
        if (l.rfind("> ", 0) == 0) out.push_back(l);
    return out;
}

// Each originator of the lookup gets its own answer to "not found": the creation of the new
// clip (with the channel's input, the Unicode block of a Unicode domain and the time-code mode
// before it), the rename, the operator's warning, or nothing.
TEST(LongIdNotFound, EachAskerGetsItsCreationRenameWarningOrNothing) {
    struct Case {
        const char* name;
        int channel;     // where the lookup goes
        int tag;
        std::function<void(FollowUpStation&)> prepare;
        int target;      // where the answer's commands go
        Lines sent;      // after the lookup, on the target
        std::string box;
        std::string asked = "Late News";   // the long ID looked up: the one the asker holds
    };
    const std::string zeros(10, '\0');
    const Case cases[] = {
        {"add ID, Unicode domain", 3, 3,
         [](FollowUpStation& t) { t.Conv(3).AddIDNewID32 = "Late News"; }, 3,
         {Tx(3, kAutoInput), Tx(0, kUnicodeFirst), Tx(3, Counted(Bytes({0xCF, 0xC2}), zeros, Utf16("Late News")))}, ""},
        {"add ID, 8-byte domain, time of day, no auto input", 1, 3,
         [](FollowUpStation& t) {
             t.Conv(1).AddIDNewID32 = "LATE";
             t.Conv(1).AddIDTimecodeMode = 2;
             LinkRecords::Config(t.link, 1)->auto_input = false;
         },
         1, {Tx(3, Bytes({0xC0, 0xC0})), Tx(0, Bytes({0xC1, 0xB7, 0x08})), Tx(3, Counted(Bytes({0xCF, 0xC2}), zeros, "LATE"))}, "", "LATE"},
        {"crash record", 3, 9, [](FollowUpStation& t) { t.Conv(3).CrashRecordName = "Crash-B"; }, 3,
         {Tx(0, kUnicodeFirst), Tx(9, Counted(Bytes({0xCF, 0xC2}), zeros, Utf16("Crash-B")))}, "", "Crash-B"},
        {"sub clip on the other channel", 3, 6,
         [](FollowUpStation& t) {
             ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
                 sub.channel = 4;
                 sub.parent_id = "PARENT01";
                 sub.id32 = "Part Two";
             });
         },
         4, {Tx(0, kUnicodeFirst), Tx(6, Counted(Bytes({0xCF, 0xC2}), std::string(2, '\0') + "PARENT01", Utf16("Part Two")))}, "", "Part Two"},
        {"rename", 3, 2,
         [](FollowUpStation& t) {
             t.Catalogue(2).AddClip("EN000001");   // the server holds the clip it renames
             t.conv.AskRename({.channel = 3, .id8 = "EN000001", .new_id = "Late News"});
         },
         3, {Tx(2, Counted(Bytes({0xCF, 0xCA}), "EN000001", Utf16("Late News")))}, ""},
        // The warning names the long ID the lookup asked, whatever load the channel asked since.
        {"load request", 1, 5, [](FollowUpStation& t) { t.Conv(1).LoadIDRequestedID = Id8("GONE"); }, 1, {},
         "Late News does not exist in the VozavIvav."},
        {"tape digitizing", 1, 8, [](FollowUpStation&) {}, 1, {}, ""},
        {"tag 10", 1, 10, [](FollowUpStation&) {}, 1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowUpStation t;
        t.StartAndSettle();
        c.prepare(t);
        t.ClearExchanges();
        t.link.SendChannelCommand(c.channel, LookupBlock(c.asked), c.tag, false);
        t.Advance(400);
        const Lines lookup = t.Exchanges(c.channel);
        SCOPED_TRACE(Joined(lookup));
        ASSERT_GE(lookup.size(), 2u);
        EXPECT_EQ(lookup[1], Rx(c.tag, Bytes({0xD0, 0xC4})));
        Lines sent = SentOf(t.Exchanges(c.target));
        if (c.target == c.channel) sent.erase(sent.begin());   // the lookup itself
        // What this answer sends comes first; the creation's own conversation follows it.
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << Joined(sent);
        } else {
            ASSERT_GE(sent.size(), c.sent.size());
            EXPECT_EQ(Joined(Lines(sent.begin(), sent.begin() + static_cast<long>(c.sent.size()))), Joined(c.sent));
        }
        if (c.box.empty()) {
            EXPECT_TRUE(t.boxes.empty());
        } else {
            ASSERT_EQ(t.boxes.size(), 1u);
            EXPECT_EQ(t.boxes[0].text, c.box);
            EXPECT_EQ(t.boxes[0].title, "Warning!");
        }
    }
}

// The server says a name is free after its asker gave it up at its limit and went on to another
// name (a digitizing row's ID, a sub clip, a crash recording's name): the present name is not
// created on that answer, before its own lookup; the activity log names the name answered.
TEST(LongIdNotFound, AnAnswerAboutAnEarlierNameCreatesNothing) {
    struct Case { const char* name; int tag; };
    const Case cases[] = {{"add ID", 3}, {"sub clip", 6}, {"crash record", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowUpStation t;
        t.StartAndSettle();
        t.Conv(3).AddIDNewID32 = "Next Row";
        t.Conv(3).CrashRecordName = "Crash-B";
        ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.parent_id = "PARENT01";
            sub.id32 = "Part Two";
        });
        t.ClearExchanges();
        // The earlier name was asked; its asker has asked for the present name since.
        t.conv.AwaitCreationLookup(3, c.tag, LookupBlock("Early Name"));
        t.conv.AwaitCreationLookup(3, c.tag, LookupBlock(c.tag == 3 ? "Next Row" : c.tag == 6 ? "Part Two" : "Crash-B"));
        t.link.SendChannelCommand(3, LookupBlock("Early Name"), c.tag, false);
        t.Advance(400);
        const Lines lookup = t.Exchanges(3);
        SCOPED_TRACE(Joined(lookup));
        ASSERT_GE(lookup.size(), 2u);
        EXPECT_EQ(lookup[1], Rx(c.tag, Bytes({0xD0, 0xC4})));
        EXPECT_EQ(SentOf(t.Exchanges(3)).size(), 1u);   // the lookup alone
        EXPECT_TRUE(SentOf(t.Exchanges(0)).empty());
        EXPECT_TRUE(t.boxes.empty());
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0].rfind("Early Name: ", 0), 0u) << t.log[0];
    }
}

// No long ID for the clip just loaded: the channel's long ID becomes the placeholder; an answer
// to anyone else's request changes nothing.
// A new clip's ID comes in eight bytes; a damaged answer with more or fewer cues no recording
// (whose ID would take the place of the preset or status bytes) and makes no sub clip (whose
// parent and marks would shift): it is written to the activity log and the creator's own limit
// ends its wait.
TEST(NewIdReply, ADamagedNewIdIsLoggedAndNothingIsCuedOrMade) {
    struct Case { const char* what; int tag; std::string fixed; std::string data; };
    const std::string zeros(10, '\0');
    const Case cases[] = {
        {"add ID, short", 3, zeros, "S00001"},
        {"add ID, long", 3, zeros, "S000000001"},
        {"sub clip, short", 6, std::string(2, '\0') + "PARENT01", "S00001"},
        {"sub clip, long", 6, std::string(2, '\0') + "PARENT01", "S000000001"},
        {"crash record, short", 9, zeros, "S0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowUpStation t;
        t.Catalogue(2).AddClip("PARENT01");
        t.StartAndSettle();
        t.Conv(3).AddIDNewID32 = "Late News";
        t.Conv(3).AddIDNewID = Id8("BEFORE");
        t.Conv(3).CrashRecordName = "Late News";
        ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.parent_id = "PARENT01";
            sub.id32 = "Late News";
            sub.id = Id8("BEFORE");
        });
        t.sim.options().next_new_id_data = c.data;
        t.ClearExchanges();
        t.link.SendChannelCommand(3, Counted(Bytes({0xCF, 0xC2}), c.fixed, "Late News"), c.tag, false);
        t.Advance(400);
        const Lines lines = t.Exchanges(3);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);
        if (lines.size() >= 2) EXPECT_EQ(lines[1], Rx(c.tag, Bytes({0xD8, 0xB4}) + c.data));
        EXPECT_EQ(t.log, (Lines{"SV: 3 gave a new clip's ID in " + std::to_string(c.data.size()) +
                                " bytes, not 8; the answer was ignored."}));
        EXPECT_EQ(t.Conv(3).AddIDNewID, Id8("BEFORE"));
        EXPECT_EQ(t.conv.SubClip().id, Id8("BEFORE"));
    }
}

// A creation given up at its limit (a digitizing row's ID, a sub clip, a crash recording) is
// answered after the channel, or the sub-clip variables, went on to another name: its reference,
// its status and its new ClipID8 are not taken for the present creation's, which would cue the
// recording into the earlier clip or re-mark the earlier sub clip with the present one's parent,
// marks and attributes.
TEST(CreationReplies, AnAnswerAboutACreationGivenUpLeavesThePresentOneAlone) {
    const std::string ref = Bytes({0, 1, 0, 1});   // the simulator's first reference
    const std::string zeros(10, '\0');
    const std::string sub_head = std::string(2, '\0') + "PARENT01";
    struct Row { const char* what; int tag; std::string head; int step; };   // step: 0 reference, 1 status, 2 new ID
    const Row rows[] = {
        {"add ID, reference", 3, zeros, 0},   {"add ID, status", 3, zeros, 1},   {"add ID, new ID", 3, zeros, 2},
        {"sub clip, reference", 6, sub_head, 0}, {"sub clip, status", 6, sub_head, 1}, {"sub clip, new ID", 6, sub_head, 2},
        {"crash record, reference", 9, zeros, 0}, {"crash record, status", 9, zeros, 1}, {"crash record, new ID", 9, zeros, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FollowUpStation t;
        t.sim.options().operation_references = true;
        t.sim.options().operation_ms = 300;
        t.Catalogue(2).AddClip("PARENT01");
        t.StartAndSettle();
        t.Conv(3).AddIDNewID32 = "Later";
        t.Conv(3).AddIDNewID = Id8("BEFORE");
        t.Conv(3).CrashRecordName = "Later";
        ChangeSubClip(t.conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 3;
            sub.parent_id = "PARENT01";
            sub.id32 = "Later";
            sub.id = Id8("BEFORE");
        });
        const std::string earlier = Counted(Bytes({0xCF, 0xC2}), row.head, "Earlier");
        std::string asked = earlier;
        if (row.step > 0) {
            // The earlier creation's reference came, its operation ran and is done by now.
            t.link.SendChannelCommand(3, earlier, 0, false);
            t.Advance(600);
            t.link.SendChannelCommand(3, Cmd(0xC4, 0xB3) + ref, 0, false);
            t.Advance(200);
            asked = (row.step == 1 ? Cmd(0xC4, 0xB3) : Cmd(0xC4, 0xB4)) + ref;
        }
        if (row.step == 0) {
            // The earlier creation asked by its request's ticket; the channel went on to the later one's.
            t.conv.AwaitCreationRequest(3, row.tag, LongIdCreationBlock(row.head, "Earlier"));
            t.conv.AwaitCreationRequest(3, row.tag, LongIdCreationBlock(row.head, "Later"));
        }
        t.ClearExchanges();
        t.log.clear();
        t.link.SendChannelCommand(3, asked, row.tag, false);
        t.Advance(2000);
        if (row.step == 0) EXPECT_EQ(t.link.tickets().Waiting(TicketKind::CreationRequest, 3, row.tag), 1u);
        const Lines lines = t.Exchanges(3);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);
        EXPECT_EQ(t.Conv(3).AddIDNewID, Id8("BEFORE"));
        EXPECT_EQ(t.conv.SubClip().id, Id8("BEFORE"));
        EXPECT_EQ(t.log, (Lines{"SV: 3 the server's answer about a creation given up came after the channel went on to "
                                "another; nothing was done."}));
    }
}

TEST(NoExtendedId, TheLoadedClipsLongIdBecomesThePlaceholderOnlyForTheLoadRequest) {
    FollowUpStation t;
    t.StartAndSettle();
    ServerReplyContext r;
    const std::string payload = Bytes({0xD0, 0xC3});
    r.payload = payload;
    r.channel = 1;
    r.domain = 1;
    LinkRecords::Channel(t.link, 1)->ChannelLoadedID32 = "Before";
    r.tag = 1;
    t.follow.DecodeMoreServerReplies(r);
    EXPECT_EQ(t.link.Channel(1)->ChannelLoadedID32, "Before");
    r.tag = 0;
    t.follow.DecodeMoreServerReplies(r);
    EXPECT_EQ(t.link.Channel(1)->ChannelLoadedID32, "??????????");
}

}  // namespace
}  // namespace qvx
