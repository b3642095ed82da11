// The run of a digitize list on the manual clock against a scripted station: the ID preparation,
// every state of a row with the exact blocks, tags and order, the record start 4833 ms after the
// PLAY left (also when it waited in the device link's queue), the stripe, the cue count-down, each
// wait's limit and Stop All.
#include <gtest/gtest.h>

#include "tests/digitize/digitize_fake_site.h"

namespace digitize_test {
namespace {

using V = std::vector<std::string>;
namespace ds = qvx::dig_state;

// A run started on `rig` whose IDs were all accepted: timeDIG is on at row 1.
void StartAndAccept(RunRig& r) {
    r.run.Start();
    for (int i = 0; i < 20 && r.run.timeID.Enabled(); ++i) {
        r.Advance(i == 0 ? 1 : 500);
        r.AnswerIds(true);
    }
    (void)r.site.Take();
}

// Ticks of timeDIG until the row's state is `state` (at most `ticks`).
void TickUntil(RunRig& r, int row, int state, int ticks = 40) {
    for (int i = 0; i < ticks && r.rows.Status(row) != std::to_string(state); ++i) r.Advance(500);
    ASSERT_EQ(r.rows.Status(row), std::to_string(state));
}

TEST(DigitizeIdPreparation, PreparesEverySelectedRowAndReadiesThoseAccepted) {
    RunRig r;
    r.rows.Add("1", "AB", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    r.rows.Add("2", "NOTME", "00:00:30;00", "00:00:40;00", "00:00:10;00");   // only 1 is prepared
    r.rows.Add("4294967297", "NOTME", "00:00:30;00", "00:00:40;00", "00:00:10;00");   // not its low bits
    r.rows.Add("1.5", "NOTME", "00:00:30;00", "00:00:40;00", "00:00:10;00");
    r.rows.Add("1", "CD", "00:00:50;00", "00:01:00;00", "00:00:10;00");
    r.rows.Add("1", "EF", "00:01:10;00", "00:01:20;00", "00:00:10;00");
    r.run.Start();
    EXPECT_TRUE(r.view.running);
    r.Advance(1);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 41 42 00 00 00 00 00 00 /3"}));
    EXPECT_EQ(r.view.status, "Adding ID to VozavIvav. AB");
    r.Advance(500);
    EXPECT_TRUE(r.site.Take().empty()) << "no answer yet: the next row waits";
    r.AnswerIds(true);
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 43 44 00 00 00 00 00 00 /3"}));
    r.AnswerIds(false);   // the server refuses CD
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 45 46 00 00 00 00 00 00 /3"}));
    r.AnswerIds(true);
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "1");
    EXPECT_EQ(r.rows.Status(2), "0");
    EXPECT_EQ(r.rows.Status(5), "0");
    EXPECT_EQ(r.rows.Status(6), "1");
    EXPECT_FALSE(r.run.timeID.Enabled());
    EXPECT_TRUE(r.run.timeDIG.Enabled());
    EXPECT_EQ(r.run.Row(), 1);
    // The new-ID fields the reply decoders complete the ID from.
    EXPECT_EQ(r.site.conv[1].AddIDDescription, "Desc EF");
    EXPECT_EQ(r.site.conv[1].AddIDNewID, std::string("EF\0\0\0\0\0\0", 8));
    EXPECT_EQ(r.site.conv[1].AddIDTimecodeMode, 4);
}

TEST(DigitizeIdPreparation, LongIdUnicodeDomainSendsTheExtendedModeFirst) {
    RunRig r;
    r.site.channels[1].long_ids = true;
    r.site.channels[1].unicode = true;
    r.rows.Add("1", "A LONG ID  ", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 B1 00 00 00 02 00 00 00 02 /0", "SV1 CF C4 09 41 20 4C 4F 4E 47 20 49 44 /3"}));
    EXPECT_EQ(r.site.conv[1].AddIDNewID32, "A LONG ID");
}

TEST(DigitizeIdPreparation, WithAProtectPartnerBothMustAccept) {
    RunRig r;
    r.site.channels[1].protect_server = 2;
    r.site.channels[1].protect_record = 4;   // On Digitize View Only
    r.rows.Add("1", "AB", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    r.rows.Add("1", "CD", "00:00:30;00", "00:00:40;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 41 42 00 00 00 00 00 00 /3", "SV2 C8 4A 41 42 50 00 00 00 00 00 /3"}));
    r.AnswerIds(true);
    r.Advance(500);
    (void)r.site.Take();
    // CD: the recording channel accepts, the partner refuses: the row is not ready.
    r.site.conv[1].ChannelIdReplyReceived = r.site.conv[1].ChannelIdAccepted = true;
    r.site.conv[2].ChannelIdReplyReceived = true;
    r.site.conv[2].ChannelIdAccepted = false;
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "1");
    EXPECT_EQ(r.rows.Status(2), "0");
}

TEST(DigitizeIdPreparation, AProtectIdCutBackToTheRecordingIdRefusesTheRowBeforeAnyRequest) {
    RunRig r;
    r.site.channels[1].protect_server = 2;
    r.site.channels[1].protect_record = 1;
    r.rows.Add("1", "ABCDEFGH", "00:00:10;00", "00:00:20;00", "00:00:10;00");   // "ABCDEFGHP" cut to 8
    r.rows.Add("1", "XY", "00:00:30;00", "00:00:40;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 58 59 00 00 00 00 00 00 /3", "SV2 C8 4A 58 59 50 00 00 00 00 00 /3"}));
    EXPECT_EQ(r.rows.Status(1), "99");
    EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kProtectIdClash);
    // In another domain the partner records the same ID: that is no clash.
    RunRig o;
    o.site.channels[1].protect_server = 2;
    o.site.channels[1].protect_record = 1;
    o.site.channels[2].domain = 2;
    o.rows.Add("1", "ABCDEFGH", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    o.run.Start();
    o.Advance(1);
    EXPECT_EQ(o.site.Take().size(), 2u);
}

// Two rows on channel 1 (IDs AB and CD), the run started and its first creation sent.
void StartTwoRows(RunRig& r) {
    r.rows.Add("1", "AB", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    r.rows.Add("1", "CD", "00:00:30;00", "00:00:40;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    (void)r.site.Take();
}

TEST(DigitizeIdPreparation, AnIdAnswerThatNeverComesFailsTheRowAndTheListGoesOn) {
    RunRig r;
    StartTwoRows(r);
    r.Advance(qvx::kIdAnswerLimitMs - 1);
    EXPECT_TRUE(r.site.Take().empty());
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "99");
    EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kIdCreateTimeOut);
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 43 44 00 00 00 00 00 00 /3"}));
}

// A selected row keeps the Status an earlier run (or a saved list) left it, a failure's 99
// included, until this run answers its creation: then the answer is written as for any row.
TEST(DigitizeIdPreparation, AStatusLeftByAnEarlierRunIsWrittenAfresh) {
    struct Case { const char* left; bool accept; const char* want; bool digitized; };
    const Case cases[] = {
        {"99", true, "1", true},
        {"99", false, "0", false},
        {"25", true, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + (c.accept ? " accepted" : " refused"));
        RunRig r;
        r.rows.Add("1", "AB", "00:00:10;00", "00:00:20;00", "00:00:10;00", c.left);
        r.run.Start();
        r.Advance(1);
        EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 41 42 00 00 00 00 00 00 /3"}));
        r.AnswerIds(c.accept);
        r.Advance(500);
        EXPECT_EQ(r.rows.Status(1), c.want);
        EXPECT_EQ(r.run.timeDIG.Enabled(), c.digitized);
        EXPECT_EQ(r.view.running, c.digitized);
    }
}

// An Add ID window's creation as the window hands it over on the channel.
void AddIdWindowCreates(RunRig& r, int channel, const std::string& id) {
    qvx::IdConversations::AddIdVariables v = r.site.AddId(channel);
    v.new_id = std::string(id) + std::string(8 - id.size(), '\0');
    v.timecode_mode = 1;
    v.by_add_id_window = true;
    v.by_gang_add = false;
    v.await_answer = true;
    r.site.SetAddId(channel, v);
}

TEST(DigitizeIdPreparation, AWindowsCreationBetweenTwoLooksIsLeftToItsAnswer) {
    RunRig r;
    StartTwoRows(r);
    r.Advance(200);
    r.AnswerIds(true);
    // Before the run looks again an operator adds an ID on the channel in the Add ID window.
    AddIdWindowCreates(r, 1, "XY");
    // Past the row's limit the window's creation still waits for its own answer: nothing of the
    // run's is written over it and no row is prepared.
    for (int i = 0; i < 2 * qvx::kIdAnswerLimitMs / 500; ++i) r.Advance(500);
    EXPECT_TRUE(r.site.Take().empty());
    EXPECT_FALSE(r.site.conv[1].ChannelIdReplyReceived) << "the window's wait was ended";
    EXPECT_EQ(r.site.conv[1].AddIDNewID, std::string("XY\0\0\0\0\0\0", 8));
    EXPECT_EQ(r.site.conv[1].AddIDTimecodeMode, 1);
    EXPECT_EQ(r.rows.Status(1), "0");
    // The window's answer: the flags are its, not the row's, so the row is not recorded on them.
    r.AnswerIds(true);
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "99");
    EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kIdAnswerLost);
    EXPECT_EQ(r.site.Take(), V({"SV1 C8 4A 43 44 00 00 00 00 00 00 /3"}));
    r.AnswerIds(true);
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(2), "1");
}

TEST(DigitizeIdPreparation, EveryRowRefusedEndsTheRunQuietly) {
    RunRig r;
    r.site.conv[1].AddIDTimecodeMode = 2;
    r.rows.Add("1", "AB", "00:00:10;00", "00:00:20;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    EXPECT_EQ(r.view.status, "Adding ID to VozavIvav. AB");
    r.AnswerIds(false);
    r.Advance(500);
    EXPECT_FALSE(r.view.running);
    EXPECT_FALSE(r.run.timeDIG.Enabled());
    EXPECT_EQ(r.view.status, "") << "no ID is being added any more";
    EXPECT_EQ(r.site.conv[1].AddIDTimecodeMode, 2) << "the saved mode comes back";
}

// A long ID goes to the server cut to 32 characters, never to 32 bytes: a Cyrillic or Japanese
// ID keeps whole characters, as many as an ASCII one would, in the creation (CF C4), in the
// new-ID field the answer completes the clip from and in the preparation before the record cue.
// An 8-byte domain keeps its ClipID8.
TEST(DigitizeIdPreparation, LongIdsAreCutToCharactersNotBytes) {
    const auto repeat = [](const std::string& unit, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += unit;
        return s;
    };
    struct Case {
        const char* name;
        bool long_ids, unicode;
        std::string id, sent;   // the cell, what the server is asked for
    };
    const std::string ascii40 = repeat("ABCDEFGHIJ", 4);
    const std::string cyr20 = repeat("Ж", 20);                 // 40 bytes, 20 characters
    const std::string cyr40 = repeat("ЖЗИЙ", 10);              // 80 bytes, 40 characters
    const std::string jp12 = repeat("日本語", 4);               // 36 bytes, 12 characters
    const std::string jp40 = repeat("日本語字", 10);            // 120 bytes, 40 characters
    const Case cases[] = {
        {"8-byte ASCII", false, false, "ABCDEFGHIJK", "ABCDEFGH"},
        {"long ASCII", true, false, ascii40, ascii40.substr(0, 32)},
        {"long Unicode ASCII", true, true, ascii40, ascii40.substr(0, 32)},
        {"long Unicode Cyrillic of 20", true, true, cyr20, cyr20},
        {"long Unicode Cyrillic of 40", true, true, cyr40, repeat("ЖЗИЙ", 8)},
        {"long Unicode Japanese of 12", true, true, jp12, jp12},
        {"long Unicode Japanese of 40", true, true, jp40, repeat("日本語字", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig r;
        r.site.channels[1].long_ids = c.long_ids;
        r.site.channels[1].unicode = c.unicode;
        r.site.channels[1].max_id_length = c.long_ids ? 32 : 8;
        r.rows.Add("1", c.id, "10:00:10;00", "10:00:20;00", "00:00:10;00");
        r.run.Start();
        r.Advance(1);
        const V created = r.site.Take();
        ASSERT_FALSE(created.empty());
        if (!c.long_ids) {
            EXPECT_EQ(created.back(), "SV1 C8 4A " + Hex(c.sent) + " /3");
            continue;
        }
        EXPECT_EQ(r.site.conv[1].AddIDNewID32, c.sent);
        EXPECT_EQ(created.back(), "SV1 CF C4 " + Hex(std::string(1, static_cast<char>(c.sent.size())) + c.sent) + " /3");
        r.AnswerIds(true);
        r.Advance(500);   // ready: the state machine takes the row
        r.Advance(500);   // state 1: the preparation
        const V prepared = r.site.Take();
        ASSERT_FALSE(prepared.empty());
        EXPECT_EQ(prepared.back(), "SV1 CF C4 " + Hex(std::string(1, static_cast<char>(c.sent.size())) + c.sent) + " /8");
        EXPECT_EQ(r.site.conv[1].LoadIDRequestedID, c.sent);
    }
}

// The state machine hears the preparation acknowledged only through a channel's conversation
// record: a channel the station holds none for has acknowledged nothing, and its row fails at
// the last look, never cued and rolled on a preparation nobody confirmed.
TEST(DigitizeRow, AChannelWithoutAConversationRecordHasAcknowledgedNothing) {
    struct Case {
        const char* name;
        bool protect;
        int missing;
    };
    const Case cases[] = {{"the recording channel", false, 1}, {"the protect partner", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig r;
        if (c.protect) {
            r.site.channels[1].protect_server = 2;
            r.site.channels[1].protect_record = 4;   // On Digitize View Only
        }
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00", "1");
        r.site.no_conversation.insert(c.missing);
        StartAndAccept(r);
        r.Advance(500);
        ASSERT_EQ(r.rows.Status(1), "2") << "the preparation went out";
        for (auto& cv : r.site.conv) cv.ChannelPrepareAcknowledged = true;   // every record held says yes
        for (int i = 0; i < 3; ++i) r.Advance(500);
        EXPECT_EQ(r.rows.Status(1), "5") << "still waiting";
        r.Advance(500);
        EXPECT_EQ(r.rows.Status(1), "6");
        r.Advance(500);
        EXPECT_EQ(r.rows.Status(1), "99");
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kIdPrepareTimeOut);
        for (const std::string& b : r.site.Take()) {
            EXPECT_EQ(b.find("A0 02"), std::string::npos) << b;
            EXPECT_EQ(b.find("VTR3"), std::string::npos) << "the deck is never cued: " << b;
        }
    }
}

// The answer to a row's preparation check reaches the run only while the run still waits for it:
// a row given up at its last look (the next row prepared since) or a run stopped leaves the answer
// nobody's, so it acknowledges neither the row given up nor the next one; the next row's own
// answer does.
TEST(DigitizeRow, APreparationAnswerAfterTheRowIsGivenUpAcknowledgesNothing) {
    using Delivery = qvx::AnswerTickets::Delivery;
    const std::string ab = std::string("AB") + std::string(6, '\0');
    const std::string cd = std::string("CD") + std::string(6, '\0');
    enum class Ending { NextRow, Stop };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {{"the next row prepared", Ending::NextRow}, {"the run stopped", Ending::Stop}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        r.rows.Add("1", "CD", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        StartAndAccept(r);
        r.Advance(500);
        ASSERT_EQ(r.rows.Status(1), "2") << "row 1's preparation went out";
        switch (row.ending) {
            case Ending::NextRow:
                TickUntil(r, 1, ds::kFailed);
                TickUntil(r, 2, ds::kPrepared);
                break;
            case Ending::Stop: r.run.StopAll(true); break;
        }
        EXPECT_EQ(r.site.Answer(1, ab), Delivery::Ended);
        EXPECT_FALSE(r.site.conv[1].ChannelPrepareAcknowledged);
        if (row.ending != Ending::NextRow) continue;
        EXPECT_EQ(r.site.Answer(1, cd), Delivery::Delivered);
        EXPECT_TRUE(r.site.conv[1].ChannelPrepareAcknowledged);
        TickUntil(r, 2, ds::kCue);
    }
}

// The live preparation's answer acknowledges its row, which goes on to its cue at the next tick.
TEST(DigitizeRow, ThePreparationsOwnAnswerAcknowledgesIt) {
    RunRig r;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    StartAndAccept(r);
    r.Advance(500);
    EXPECT_EQ(r.site.Answer(1, std::string("AB") + std::string(6, '\0')), qvx::AnswerTickets::Delivery::Delivered);
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "7");
}

// One row through every state: the blocks, tags and order, the record 4833 ms after the PLAY,
// the non-drop-frame stripe, the deck stopped and the run ended.
TEST(DigitizeRow, EveryStateSendsItsBlocksInOrder) {
    RunRig r;
    r.view.ndf = true;
    r.site.channels[1].loaded_id = "AB" + std::string(6, '\0');
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    StartAndAccept(r);
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 A8 18 41 42 00 00 00 00 00 00 /8"}));
    EXPECT_EQ(r.view.status, "Preparing ID: AB");
    EXPECT_EQ(r.site.conv[1].LoadIDRequestedID, std::string("AB\0\0\0\0\0\0", 8));
    r.site.conv[1].ChannelPrepareAcknowledged = true;
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "7");
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 A0 02 /0", "VTR3 24 31 00 05 00 10 6A /0"}));
    EXPECT_EQ(r.view.cue_time, "VTR Cue Time: 00:04:00;00");
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 44 15 00 20 00 10 /0", "SV1 61 20 0B /0", "VTR3 24 31 00 05 00 10 6A /0"}));
    EXPECT_EQ(r.site.durations[1], "00:00:10;00");
    r.Advance(500);
    EXPECT_TRUE(r.site.Take().empty()) << "the deck is not cued yet";
    r.site.deck.cue_complete = true;
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 61 20 0B /0"})) << "the deck is cued, the channel not yet";
    EXPECT_EQ(r.view.status, "VTR Cued for ID: AB");
    r.site.channels[1].cued = true;
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "10");
    for (int i = 0; i < 4; ++i) {
        r.Advance(500);
        EXPECT_EQ(r.site.Take(), V({"VTR3 61 0C 03 70 /5", "SV1 61 0C 03 /0", "SV1 C0 03 /0"}));
    }
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 C1 A4 01 /2!"}));
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 C1 A4 01 /2!"})) << "asked again each tick until the server answers";
    // The reply follow-up: D5 A4 under the view's number runs the tick at once.
    r.Advance(123);
    r.site.preroll_step = 2;
    r.run.timeDIG_Timer();
    const int64_t play_at = r.clock.NowMs();
    EXPECT_EQ(r.site.Take(), V({"VTR3 20 01 21 /12"}));
    EXPECT_EQ(r.view.status, "Pre-rolling VTR for ID: AB");
    EXPECT_EQ(r.rows.Status(1), "15");
    // 4833 ms after the send, not a tick later.
    r.Advance(qvx::kRecordDelayMs - 1);
    for (const Sent& s : r.site.sent) EXPECT_NE(s.block, "20 02");
    r.site.sent.clear();
    r.Advance(1);
    ASSERT_FALSE(r.site.sent.empty());
    EXPECT_EQ(r.site.sent.back().block, "20 02");
    EXPECT_TRUE(r.site.sent.back().immediate);
    EXPECT_EQ(r.site.sent.back().at, play_at + qvx::kRecordDelayMs);
    EXPECT_EQ(r.run.LastLatenessMs(), 0);
    ASSERT_EQ(r.site.lateness.size(), 1u);
    r.site.sent.clear();
    r.site.channels[1].recording = true;
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "16");
    EXPECT_EQ(r.view.status, "Digitizing ID: AB");
    (void)r.site.Take();
    r.Advance(1000);
    const V stripe = r.site.Take();
    EXPECT_NE(std::find(stripe.begin(), stripe.end(), "SV1 CC B6 00 10 00 10 41 42 00 00 00 00 00 00 /0"), stripe.end());
    EXPECT_EQ(r.site.cleared_cache, std::vector<int>({1}));
    r.site.channels[1].recording = false;
    r.Advance(500);
    EXPECT_EQ(r.rows.Status(1), "17");
    (void)r.site.Take();
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"VTR3 20 00 20 /0"}));
    EXPECT_EQ(r.view.status, "Digitizing done on ID: AB");
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"VTR3 20 04 24 /0"}));
    TickUntil(r, 1, ds::kDone);
    r.Advance(500);
    EXPECT_EQ(r.view.status, "Digitizing Complete");
    EXPECT_FALSE(r.view.running);
    EXPECT_FALSE(r.run.timeDIG.Enabled());
}

// Drives a ready row up to the PLAY and returns the moment it was sent.
int64_t RollRow(RunRig& r, int row = 1) {
    StartAndAccept(r);
    r.Advance(500);
    r.site.conv[1].ChannelPrepareAcknowledged = true;
    r.site.conv[2].ChannelPrepareAcknowledged = true;
    r.site.deck.cue_complete = true;
    r.site.channels[1].cued = r.site.channels[2].cued = true;
    TickUntil(r, row, ds::kHandshake);
    r.Advance(500);
    r.site.preroll_step = 2;
    r.run.timeDIG_Timer();
    return r.clock.NowMs();
}

TEST(DigitizeRecordStart, AQueuedPlayMovesTheRecordToItsRealSend) {
    RunRig r;
    r.site.play_delay = 340;   // the PLAY waited in the card's queue
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    const int64_t queued_at = RollRow(r);
    r.site.sent.clear();
    r.Advance(qvx::kRecordDelayMs + 339);
    for (const Sent& s : r.site.sent) EXPECT_NE(s.block, "20 02") << "sent at " << s.at - queued_at;
    r.site.sent.clear();
    r.Advance(1);
    ASSERT_FALSE(r.site.sent.empty());
    EXPECT_EQ(r.site.sent.front().block, "20 02");
    EXPECT_EQ(r.site.sent.front().at, queued_at + 340 + qvx::kRecordDelayMs);
    EXPECT_EQ(r.run.LastLatenessMs(), 0);
}

TEST(DigitizeRecordStart, TheProtectPartnerRecordsAndStripesWithItsOwnRate) {
    RunRig r;
    r.view.df = true;
    r.site.channels[1].protect_server = 2;
    r.site.channels[1].protect_record = 5;
    r.site.channels[2].domain = 2;
    r.site.channels[1].loaded_id = "AB" + std::string(6, '\0');
    r.site.channels[2].loaded_id = "CD" + std::string(6, '\0');
    r.site.channels[2].rate_code = 0;   // NDF, whatever the box says
    r.rows.Add("1", "AB", "01:00:00;00", "01:00:20;00", "00:00:20;00");
    RollRow(r);
    r.site.sent.clear();
    r.Advance(qvx::kRecordDelayMs);
    V rec;
    for (const Sent& s : r.site.sent)
        if (s.block == "20 02") rec.push_back(s.target);
    EXPECT_EQ(rec, V({"SV1", "SV2"}));
    r.site.channels[1].recording = true;
    r.Advance(500);
    (void)r.site.Take();
    r.Advance(1000);
    const V out = r.site.Take();
    EXPECT_NE(std::find(out.begin(), out.end(), "SV1 CC B6 40 00 00 01 41 42 00 00 00 00 00 00 /0"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "SV2 CC B6 00 00 00 01 43 44 00 00 00 00 00 00 /0"), out.end());
    // The handshake went to the recording channel alone.
}

TEST(DigitizeWaits, EachOpenWaitEndsWithItsOwnReason) {
    {   // The ID is never acknowledged: not the deck's cue time-out.
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        StartAndAccept(r);
        TickUntil(r, 1, ds::kFailed, 10);
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kIdPrepareTimeOut);
    }
    {   // The deck never cues: four minutes of the count-down.
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        StartAndAccept(r);
        r.Advance(500);   // state 1 asks for the acknowledgement
        r.site.conv[1].ChannelPrepareAcknowledged = true;
        TickUntil(r, 1, ds::kWaitCue);
        r.Advance(239000);
        EXPECT_EQ(r.rows.Status(1), "9");
        EXPECT_EQ(r.view.cue_time, "VTR Cue Time: 00:00:15;00");
        r.Advance(1500);
        EXPECT_EQ(r.rows.Status(1), "99");
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kCueTimeOut);
        EXPECT_EQ(r.run.CueTimeoutCount(), 16);
    }
    {   // The channel never says cued after the deck did.
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        StartAndAccept(r);
        r.Advance(500);   // state 1 asks for the acknowledgement
        r.site.conv[1].ChannelPrepareAcknowledged = true;
        r.site.deck.cue_complete = true;
        TickUntil(r, 1, ds::kWaitCue);
        r.Advance(qvx::kChannelCueLimitMs + 1000);
        EXPECT_EQ(r.rows.Status(1), "99");
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kServerCueTimeOut);
    }
    {   // The record cue is never answered: the deck has not rolled.
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        r.rows.Add("1", "CD", "10:00:40;00", "10:00:50;00", "00:00:10;00");
        StartAndAccept(r);
        r.Advance(500);   // state 1 asks for the acknowledgement
        r.site.conv[1].ChannelPrepareAcknowledged = true;
        r.site.deck.cue_complete = true;
        r.site.channels[1].cued = true;
        TickUntil(r, 1, ds::kHandshake);
        r.Advance(qvx::kHandshakeLimitMs + 500);
        EXPECT_EQ(r.rows.Status(1), "99");
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kRecordCueTimeOut);
        for (const std::string& s : r.site.Take()) EXPECT_EQ(s.find("VTR3 20 01"), std::string::npos);
        r.Advance(1000);
        EXPECT_EQ(r.run.Row(), 2) << "the run goes on with the next row";
    }
    {   // The recording never starts: the rolled deck stops.
        RunRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        RollRow(r);
        r.Advance(qvx::kRecordDelayMs);
        (void)r.site.Take();
        r.Advance(qvx::kRecordStartLimitMs + 500);
        EXPECT_EQ(r.rows.Status(1), "99");
        EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kRecordStartTimeOut);
        const V out = r.site.Take();
        EXPECT_NE(std::find(out.begin(), out.end(), "VTR3 20 00 20 /0"), out.end());
    }
}

TEST(DigitizeRow, ServoLostWhileRecordingStopsBothAndFails) {
    RunRig r;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    RollRow(r);
    r.Advance(qvx::kRecordDelayMs);
    r.site.channels[1].recording = true;
    r.Advance(500);
    (void)r.site.Take();
    r.site.deck.servo_lock = false;
    r.Advance(500);
    EXPECT_EQ(r.site.Take(), V({"SV1 61 20 0B /0", "SV1 20 00 /0", "VTR3 20 00 20 /0"}));
    EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kServoProblem);
}

TEST(DigitizeStopAll, StopsEverythingAndNoRecordFollowsARoll) {
    RunRig r;
    r.site.conv[1].AddIDTimecodeMode = 3;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    RollRow(r);
    r.site.sent.clear();
    r.Advance(1000);
    (void)r.site.Take();
    r.run.StopAll(true);
    EXPECT_EQ(r.site.Take(), V({"SV1 20 00 /0", "VTR3 20 00 20 /0"}));
    r.Advance(10000);
    for (const std::string& s : r.site.Take()) EXPECT_EQ(s.find("20 02"), std::string::npos) << s;
    EXPECT_FALSE(r.view.running);
    EXPECT_EQ(r.view.status, "");
    EXPECT_EQ(r.rows.Status(1), "15") << "the rows keep their state";
    EXPECT_EQ(r.site.conv[1].AddIDTimecodeMode, 3);
}

TEST(DigitizeStopAll, LeavesTheTimeCodeModeOfAWindowsCreation) {
    RunRig r;
    r.site.conv[1].AddIDTimecodeMode = 3;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    r.run.Start();
    r.Advance(1);
    r.AnswerIds(true);
    AddIdWindowCreates(r, 1, "XY");
    r.run.StopAll(true);
    EXPECT_EQ(r.site.conv[1].AddIDTimecodeMode, 1) << "the window's creation reads its own mode";
    EXPECT_FALSE(r.view.running);
}

TEST(DigitizeCueCountDown, ShowsTheTimeLeftEveryFifteenSeconds) {
    struct Row { int n; const char* want; };
    const Row rows[] = {{1, "VTR Cue Time: 00:03:45;00"}, {4, "VTR Cue Time: 00:03:00;00"},
                        {9, "VTR Cue Time: 00:01:45;00"}, {16, "VTR Cue Time: 00:00:00;00"}};
    for (const Row& row : rows) EXPECT_EQ(qvx::CueTimeText(row.n).value_or(""), row.want) << row.n;
    EXPECT_FALSE(qvx::CueTimeText(0).has_value());
    EXPECT_FALSE(qvx::CueTimeText(17).has_value());
}

}  // namespace
}  // namespace digitize_test
