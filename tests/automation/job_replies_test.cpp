// The replies of automation jobs end to end against the simulator: record jobs that find their ID
// free, existing, protected or a parent, play jobs, the head trim of an exact record, the long-ID
// forms, the protect channel's own path and the job table's tag ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "server_link/id_blocks.h"
#include "tests/automation/job_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

const std::string kAck = Bytes({0x10, 0x01});
const std::string kUnicode = Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});

std::string Info(const std::string& family8, uint16_t subclips = 0) {
    std::string b(94, '\0');
    b.replace(0, 8, family8);
    b[8] = 3;
    b[28] = static_cast<char>(subclips >> 8);
    b[29] = static_cast<char>(subclips & 0xFF);
    return Cmd(0xDF, 0x5F) + b;
}

// The ID steps of a job alone: the steps that follow the record cue-up (the out point, the record
// start) and the clip creation by reference have tests of their own (job_follow_up_test.cpp,
// job_creation_chain_test.cpp), so their routes are left empty here and a conversation ends at
// the cue-up's status.
struct IdStepStation : JobStation {
    IdStepStation() {
        for (ReplyRoute r : {ReplyRoute::AutomationOutPoint, ReplyRoute::AutomationRecordStart,
                             ReplyRoute::AutomationLongIdNotFound, ReplyRoute::AutomationCreationReference,
                             ReplyRoute::AutomationOperationStatus, ReplyRoute::AutomationNewId})
            link.dispatcher().SetDecoder(r, nullptr);
    }
};

#define EXPECT_CONVERSATION(got, ...) EXPECT_EQ(Joined(got), Joined(__VA_ARGS__))

std::string StatusOf(IdStepStation& t, int channel) { return Bytes({0x7B, 0x20}) + t.Sim(channel).StatusBytes(); }

// Record job 1 (tag 11) on channel 1, protect channel 2, 8-byte domain.
ServerJob& RecordJob(IdStepStation& t, int index = 1) {
    EXPECT_TRUE(t.jobs.Jobs().Ensure(index));
    ServerJob& j = *t.jobs.Jobs().Job(index);
    j.Channel = 1;
    j.ProtectChannel = 2;
    j.Command = job_command::kRecord;
    j.MainID = Id8("AUTO");
    j.ProtectID = Id8("AUTOP");
    j.Duration = JobTime("00:00:30;00");
    j.Description = "Evening promo";
    return j;
}

std::string Tail(int channel, const std::string& id, const std::string& long_id = "") {
    return " " + std::to_string(channel) + " Duration:00:00:30;00 ID:" + id + " 32 Byte ID:" + long_id +
           " ID Description:Evening promo";
}

TEST(RecordJob, FreeIdIsCuedAndLogged) {
    IdStepStation t;
    t.StartAndSettle();
    RecordJob(t);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTO")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
    EXPECT_EQ(t.log, (Lines{"Automation Event (ID Not Found. Send Record Cue Up).  SV:" + Tail(1, Id8("AUTO"))}));
}

// The QC view's trim asks for the trimmed clip's item under tag 12, job 2's tag. Its answer, the
// item or the server's "no value", is told apart from the job's by its reply code: job 2's record
// conversation on the same channel, asked at the same time, goes on as if alone, and the answer
// neither moves the job nor sends anything.
TEST(RecordJob, TheQcTrimsItemRequestUnderTheJobsTagLeavesTheJobAlone) {
    struct Row { const char* what; const char* clip; std::string answer; };
    const Row rows[] = {
        {"the server keeps the item", "TRIMMED", Cmd(0xDF, 0xC3) + static_cast<char>(7) + "trimmed"},
        {"the server keeps no such clip", "NOCLIP", Cmd(0xD0, 0xC3)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        IdStepStation t;
        t.Catalogue(1).AddClip(Id8("TRIMMED")).attributes[0x0B] = "trimmed";
        t.StartAndSettle();
        const ServerJob& job = RecordJob(t, 2);
        t.ClearExchanges();
        const std::string item = Cmd(0xC9, 0xC3) + Id8(r.clip) + static_cast<char>(0x0B);
        t.link.SendChannelCommand(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 12, false);
        t.link.SendChannelCommand(1, item, 12, false);
        t.Advance(300);
        EXPECT_CONVERSATION(t.Exchanges(1),
                            (Lines{Tx(12, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(12, Cmd(0xD0, 0x00)),
                                   Tx(12, item), Rx(12, r.answer),
                                   Tx(12, Cmd(0xA8, 0x02) + Id8("AUTO")), Rx(12, kAck),
                                   Tx(12, kStatusRequest), Rx(12, StatusOf(t, 1))}));
        EXPECT_EQ(t.log, (Lines{"Automation Event (ID Not Found. Send Record Cue Up).  SV:" + Tail(1, Id8("AUTO"))}));
        EXPECT_EQ(job.MainID, Id8("AUTO"));
        EXPECT_TRUE(t.boxes.empty());
    }
}

// A preset record is cued at the job's preset in point: the value's fields go out as BCD, frames
// first, the frames byte with the drop-frame flag of Preset_Drop_Frame (on by default).
TEST(RecordJob, AFreeIdIsCuedAtThePresetInPoint) {
    IdStepStation t;
    t.StartAndSettle();
    ServerJob& job = RecordJob(t);
    job.TimecodeType = 1;
    job.PresetTimecode = JobTime("01:02:03;04");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(0, TimecodeModeBlock(1)), Rx(0, kAck),
                               Tx(11, Cmd(0xAC, 0x02) + Bytes({0x44, 0x03, 0x02, 0x01}) + Id8("AUTO")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
}

TEST(RecordJob, ExistingIdIsReplacedAndTheReplacementIsLogged) {
    IdStepStation t;
    t.Catalogue(1).AddClip(Id8("AUTO"));
    t.StartAndSettle();
    RecordJob(t).TimecodeType = 3;   // VITC 1
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Info(Id8("AUTO"))),
                               Tx(11, Cmd(0xC8, 0x84) + Id8("AUTO")), Rx(11, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(11, Cmd(0xA8, 0x10) + Id8("AUTO")), Rx(11, kAck),
                               Tx(0, Bytes({0xC1, 0xB7, 0x02})), Rx(0, kAck),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTO")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
    // The clip that was there is gone: the station writes that it replaced it.
    EXPECT_EQ(t.log, (Lines{"Automation Event (Replace existing ID).  SV:" + Tail(1, Id8("AUTO"))}));
}

// An earlier event on the same executor (so under the same job tag) asked about its own ID; the
// server answers after a later event took the job with another ID. Neither the "free" answer nor
// the existing clip's information or status cues, deletes or records the later event's ID: its
// own answers decide.
TEST(RecordJob, AnAnswerAboutAnEarlierEventsIdLeavesTheJobAlone) {
    struct Row { const char* what; std::string asked; std::string reply; bool exists; };
    const Row rows[] = {
        {"ID free", Cmd(0xC8, 0x4A) + Id8("EARLY"), Cmd(0xD0, 0x00), false},
        {"ID exists", Cmd(0xC8, 0x4A) + Id8("EARLY"), Info(Id8("EARLY")), true},
        {"ID status", Cmd(0xC8, 0x84) + Id8("EARLY"), Bytes({0xD2, 0x84, 0, 0}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IdStepStation t;
        t.Catalogue(1).AddClip(Id8("AUTO"));
        if (row.exists) t.Catalogue(1).AddClip(Id8("EARLY"));
        t.StartAndSettle();
        RecordJob(t);
        t.jobs.AwaitSideStep(11, 1, Cmd(0xC8, 0x4A) + Id8("AUTO"));   // the later event's own first request
        EXPECT_CONVERSATION(t.Converse(1, row.asked, 11), (Lines{Tx(11, row.asked), Rx(11, row.reply)}));
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("AUTO")), 1u);
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("EARLY")), row.exists ? 1u : 0u);
        EXPECT_FALSE(t.Sim(1).Cued());
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0].rfind("EARLY: ", 0), 0u) << t.log[0];
    }
}

TEST(RecordJob, ProtectedIdTakesANumberedId) {
    IdStepStation t;
    t.Catalogue(1).AddClip(Id8("AUTO")).protect = true;
    t.StartAndSettle();
    ServerJob& job = RecordJob(t);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Info(Id8("AUTO"))),
                               Tx(11, Cmd(0xC8, 0x84) + Id8("AUTO")), Rx(11, Bytes({0xD2, 0x84, 0, 1})),
                               Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO1")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTO1")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
    EXPECT_TRUE(job.MainIncrement);
    EXPECT_EQ(job.MainIncrementCount, 1);
    EXPECT_EQ(job.MainID, Id8("AUTO1"));
    EXPECT_EQ(job.ProtectID, Id8("AUTOP"));   // the other side is untouched
    EXPECT_EQ(t.log, (Lines{"Automation Event (Request Incremented ID).  SV:" + Tail(1, Id8("AUTO1")),
                            "Automation Event (ID Not Found. Send Record Cue Up).  SV:" + Tail(1, Id8("AUTO1"))}));
}

// A status answer cut before its protect flag does not let the job delete the clip it names: the
// clip stays and the job records under a numbered ID, as for a protected clip.
TEST(RecordJob, AStatusCutBeforeItsProtectFlagKeepsTheClipAndTakesANumberedId) {
    IdStepStation t;
    t.Catalogue(1).AddClip(Id8("AUTO")).protect = true;
    t.StartAndSettle();
    t.Sim(1).CutIdStatusReplies(1);
    ServerJob& job = RecordJob(t);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Info(Id8("AUTO"))),
                               Tx(11, Cmd(0xC8, 0x84) + Id8("AUTO")), Rx(11, Bytes({0xD2, 0x84, 0})),
                               Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO1")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTO1")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
    EXPECT_EQ(t.Catalogue(1).clips.count(Id8("AUTO")), 1u);
    EXPECT_TRUE(job.MainIncrement);
    EXPECT_EQ(job.MainID, Id8("AUTO1"));
}

TEST(RecordJob, ParentOfSubClipsIsNumberedAtOnceUntilAFreeIdIsFound) {
    IdStepStation t;
    t.Catalogue(1).AddClip(Id8("AUTO")).status_word = 2;
    t.Catalogue(1).AddClip(Id8("AUTO1")).status_word = 1;
    t.StartAndSettle();
    ServerJob& job = RecordJob(t);
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("AUTO"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO")), Rx(11, Info(Id8("AUTO"), 2)),
                               Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO1")), Rx(11, Info(Id8("AUTO1"), 1)),
                               Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO2")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTO2")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 1))}));
    EXPECT_EQ(job.MainIncrementCount, 2);
}

// A block cut short tells no sub-clip count (the slot keeps the one of the clip before, here none):
// the job never replaces on its word but takes a numbered ID, as for a parent.
TEST(RecordJob, ABlockCutShortTakesANumberedId) {
    for (size_t length : {size_t{0}, size_t{29}, size_t{30}, size_t{93}}) {
        SCOPED_TRACE(length);
        IdStepStation t;
        t.Catalogue(1).AddClip(Id8("AUTO")).status_word = 2;
        t.StartAndSettle();
        ServerJob& job = RecordJob(t);
        LinkRecords::ClipInfo(t.decoders, kClipInfoJob)->ClipInfoRequestedID = Id8("PREV");
        t.decoders.DecodeClipInfo(1, kClipInfoJob, Info(Id8("PREV")).substr(2));
        ASSERT_EQ(t.decoders.ClipInfo(kClipInfoJob)->ClipInfoFlags, 0);
        t.ClearExchanges();
        std::string reply = Info(Id8("AUTO"), 2);
        reply.resize(2 + length);
        ServerReplyContext r = DecoderStation::Reply(1, reply, 11);
        t.link.dispatcher().Run(RouteReply(ReplyCode(reply), 11), r);
        t.Advance(300);
        const Lines got = t.Exchanges(1);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTO1")));
        EXPECT_EQ(job.MainID, Id8("AUTO1"));
        EXPECT_EQ(t.Catalogue(1).clips.count(Id8("AUTO")), 1u);
    }
}

// A job whose clip is a parent takes a numbered ID: the number goes on after whole characters of
// the domain's kind and the request goes out, as UTF-16 on the Unicode domain, as Windows-1252 on
// the single-byte long-ID domain, as the ClipID8's eight bytes on the 8-byte one.
TEST(RecordJob, ANumberedIdKeepsWholeCharacters) {
    const auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string u = "\xC3\x9C", o = "\xC3\x96", zhe = "\xD0\x96";
    const std::string news = "\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9\xE9\x80\x9F\xE5\xA0\xB1";   // ニュース速報
    struct Case { const char* what; int channel, domain; std::string id, numbered, wire; };
    const Case cases[] = {
        {"cjk, Unicode", 3, 2, news + news, news + news + "1", Utf16le(news + news + "1")},
        {"cyrillic, Unicode", 3, 2, times(zhe, 32), times(zhe, 31) + "1", Utf16le(times(zhe, 31) + "1")},
        {"umlauts, single-byte", 5, 3, times(u, 18), times(u, 18) + "1", std::string(18, '\xDC') + "1"},
        {"ascii, single-byte", 5, 3, "EVENING NEWS", "EVENING NEWS1", "EVENING NEWS1"},
        {"umlauts, 8-byte", 1, 1, "NEWS" + o + o, "NEWS" + o + "1" + std::string(1, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdStepStation t;
        t.StartAndSettle();
        ServerJob& job = RecordJob(t, 4);
        job.Channel = c.channel;
        job.ProtectChannel = 0;
        const bool long_ids = c.domain != 1;
        (long_ids ? job.MainLongID : job.MainID) = c.id;
        t.ClearExchanges();
        const std::string reply = Info(Id8("EN000001"), 2);   // a parent of two sub clips
        ServerReplyContext r = DecoderStation::Reply(c.channel, reply, 14, c.domain);
        t.link.dispatcher().Run(RouteReply(ReplyCode(reply), 14), r);
        t.Advance(300);
        EXPECT_EQ(long_ids ? job.MainLongID : job.MainID, c.numbered);
        const std::string request = long_ids ? Cmd(0xCF, 0xC4) + static_cast<char>(c.wire.size()) + c.wire
                                             : Cmd(0xC8, 0x4A) + c.numbered;
        const Lines got = t.Exchanges(c.channel);
        EXPECT_NE(std::find(got.begin(), got.end(), Tx(14, request)), got.end()) << Tx(14, request) << "\n" << Joined(got);
        EXPECT_TRUE(t.boxes.empty());   // nothing refused as a text the domain cannot carry
    }
}

TEST(RecordJob, ProtectChannelRepliesTakeTheProtectPath) {
    IdStepStation t;
    t.StartAndSettle();
    ServerJob& job = RecordJob(t);
    EXPECT_CONVERSATION(t.Converse(2, Cmd(0xC8, 0x4A) + Id8("AUTOP"), 11),
                        (Lines{Tx(11, Cmd(0xC8, 0x4A) + Id8("AUTOP")), Rx(11, Cmd(0xD0, 0x00)),
                               Tx(11, Cmd(0xA8, 0x02) + Id8("AUTOP")), Rx(11, kAck),
                               Tx(11, kStatusRequest), Rx(11, StatusOf(t, 2))}));
    EXPECT_TRUE(t.Exchanges(1).empty());
    EXPECT_EQ(t.log, (Lines{"Automation Event (Protect) (ID Not Found. Send Record Cue Up).  SV:" + Tail(2, Id8("AUTOP"))}));
    EXPECT_EQ(job.MainID, Id8("AUTO"));
}

TEST(RecordJob, LongIdIsLookedUpAndTheExistingClipReplacedByName) {
    IdStepStation t;
    t.Catalogue(2).AddClip(Id8("EN000001"), [] {
        SimClip c;
        c.long_id = "Evening News";
        return c;
    }());
    t.StartAndSettle();
    ServerJob& job = RecordJob(t, 4);
    job.Channel = 3;
    job.ProtectChannel = 0;
    job.MainID = "Evening News";
    job.MainLongID = "Evening News";
    job.Aspect = 2;
    // An Add ID window's creation under way on the channel keeps its values: the job does not
    // write the channel's aspect while it runs.
    IdConversations::AddIdVariables running = t.conv.AddId(3);
    running.new_id32 = "Window clip";
    running.aspect169 = false;
    running.await_answer = true;
    t.conv.SetAddId(3, running);
    const std::string lookup = Cmd(0xCF, 0xC4) + static_cast<char>(12) + "Evening News";
    EXPECT_CONVERSATION(t.Converse(3, lookup, 14),
                        (Lines{Tx(14, Cmd(0xCF, 0xC4) + static_cast<char>(24) + Utf16("Evening News")),
                               Rx(14, Cmd(0xD8, 0xC4) + Id8("EN000001")),
                               Tx(3, Bytes({0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF})), Rx(3, kAck),
                               Tx(14, Cmd(0xC8, 0x4A) + Id8("EN000001")), Rx(14, Info(Id8("EN000001"))),
                               Tx(14, Cmd(0xC8, 0x84) + Id8("EN000001")), Rx(14, Bytes({0xD2, 0x84, 0, 0})),
                               Tx(14, Cmd(0xA8, 0x10) + Id8("EN000001")), Rx(14, kAck),
                               Tx(0, kUnicode), Rx(0, Bytes({0xDF, 0xB1, 10}) + "SIM 3.00.0"),
                               Tx(14, Cmd(0xCF, 0xC2) + static_cast<char>(34) + std::string(10, '\0') + Utf16("Evening News")),
                               Rx(14, Cmd(0xD8, 0xB4) + "S0000001")}));
    EXPECT_EQ(job.MainID, Id8("EN000001"));
    EXPECT_EQ(t.conv.AddId(3).new_id32, "Window clip");
    EXPECT_FALSE(t.conv.AddId(3).aspect169) << "the window's creation's aspect is left as it was";
    EXPECT_EQ(t.log, (Lines{"Automation Event (Replace existing ID).  SV: 3 Duration:00:00:30;00 ID:" + Id8("EN000001") +
                            " 32 Byte ID:Evening News ID Description:Evening promo"}));
}

// An earlier event on the same executor looked up its own long ID, or asked whether its own
// 8-byte ID exists; the server answers after a later event took the job with another ID. The
// answer neither takes the earlier clip's ClipID8 into the job nor loads, plays, asks about or
// creates anything under the later event's ID: its own answers decide.
TEST(JobAnswers, ALookupOrExistenceAnswerAboutAnEarlierEventsIdLeavesTheJobAlone) {
    // `asked` is the earlier event's ID: a long ID looked up on channels 3 and 4, an 8-byte ID
    // whose existence is asked on channel 1.
    struct Row { const char* what; int command; int channel; std::string asked; std::string reply; };
    const Row rows[] = {
        {"record, the earlier name taken", job_command::kRecord, 3, "Morning News", Cmd(0xD8, 0xC4) + Id8("MN000001")},
        {"record, the earlier name free", job_command::kRecord, 4, "Noon News", Cmd(0xD0, 0xC4)},
        {"play, the earlier name taken", job_command::kPlay, 3, "Morning News", Cmd(0xD8, 0xC4) + Id8("MN000001")},
        {"play, the earlier ID there", job_command::kPlay, 1, "EARLY", Bytes({0x81, 0x18, 1})},
        {"play, the earlier ID not there", job_command::kPlay, 1, "GONE", Bytes({0x81, 0x18, 0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        JobStation t;
        t.Catalogue(1).AddClip(Id8("SPOT"));
        t.Catalogue(1).AddClip(Id8("EARLY"));
        SimClip named;
        named.long_id = "Morning News";
        t.Catalogue(2).AddClip(Id8("MN000001"), named);
        t.StartAndSettle();
        ASSERT_TRUE(t.jobs.Jobs().Ensure(2));
        ServerJob& job = *t.jobs.Jobs().Job(2);
        job.Command = row.command;
        job.Channel = row.channel;
        job.ProtectChannel = 0;
        job.Duration = JobTime("00:00:30;00");
        const bool long_ids = row.channel >= 3;
        const std::string present = long_ids ? "Evening News" : Id8("SPOT");
        job.MainID = present;
        job.MainLongID = present;
        const std::string asked = long_ids ? Cmd(0xCF, 0xC4) + static_cast<char>(row.asked.size()) + row.asked
                                           : Cmd(0xA8, 0x18) + Id8(row.asked);
        const std::string wire = long_ids ? Cmd(0xCF, 0xC4) + static_cast<char>(2 * row.asked.size()) + Utf16(row.asked)
                                          : asked;
        // The earlier event asked its name; the later event, taking the job, asked its own.
        if (long_ids) {
            t.jobs.AwaitSideLookup(2, row.channel, row.asked);
            t.jobs.AwaitSideLookup(2, row.channel, present);
        } else {
            t.jobs.AwaitSideStep(12, row.channel, asked);
            t.jobs.AwaitSideStep(12, row.channel, Cmd(0xA8, 0x18) + present);
        }
        EXPECT_CONVERSATION(t.Converse(row.channel, asked, 12), (Lines{Tx(12, wire), Rx(12, row.reply)}));
        EXPECT_EQ(job.MainID, present);
        EXPECT_EQ(t.Sim(row.channel).transport(), SimCodec::Transport::Stopped);
        EXPECT_EQ(t.Catalogue(long_ids ? 2 : 1).clips.size(), long_ids ? 1u : 2u);
        EXPECT_EQ(t.log.size(), 1u);
        if (!t.log.empty()) EXPECT_EQ(t.log[0].rfind(row.asked + ": ", 0), 0u) << t.log[0];
    }
}

TEST(ExactRecord, SecondLookTrimsTheHeadRecordedBeforeTheStartTime) {
    IdStepStation t;
    SimClip& rec = t.Catalogue(1).AddClip(Id8("EXACT"));
    rec.som_frames = int64_t{10} * 3600 * 30;   // 10:00:00;00
    t.StartAndSettle();
    ServerJob& job = RecordJob(t, 3);
    job.Command = job_command::kExactRecord;
    job.MainID = Id8("EXACT");
    job.StartTime = JobTime("10:00:05;00");
    const Lines got = t.Converse(1, Cmd(0xC8, 0x4A) + Id8("EXACT"), 113);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2], Tx(113, Cmd(0xA8, 0x11) + Bytes({0x00, 0x00, 0x00, 0x10}) + Bytes({0x29, 0x04, 0x00, 0x10})));
    EXPECT_EQ(t.log, (Lines{"Automation Event (Trim head of exact record).  SV:" + Tail(1, Id8("EXACT"))}));

    // The second look at an earlier event's recording on the same executor, answered after this
    // event took the job, trims nothing: its clip started elsewhere.
    t.Catalogue(1).AddClip(Id8("EARLY")).som_frames = int64_t{9} * 3600 * 30;
    t.jobs.AwaitSideStep(113, 1, Cmd(0xC8, 0x4A) + Id8("EXACT"));   // this event's own second look
    EXPECT_EQ(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("EARLY"), 113).size(), 2u);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0].rfind("EARLY: ", 0), 0u) << t.log[0];
    t.log.clear();

    // Any other command ignores its second look.
    job.Command = job_command::kRecord;
    EXPECT_EQ(t.Converse(1, Cmd(0xC8, 0x4A) + Id8("EXACT"), 113).size(), 2u);
    EXPECT_TRUE(t.log.empty());
}

TEST(PlayJob, ExistingIdIsLoadedAndPlayedOnBothKindsOfDomain) {
    IdStepStation t;
    t.Catalogue(1).AddClip(Id8("SPOT"));
    SimClip named;
    named.long_id = "Evening News";
    t.Catalogue(2).AddClip(Id8("EN000001"), named);
    t.StartAndSettle();
    ServerJob& job = RecordJob(t, 2);
    job.Command = job_command::kPlay;
    job.MainID = Id8("SPOT");
    EXPECT_CONVERSATION(t.Converse(1, Cmd(0xA8, 0x18) + Id8("SPOT"), 12),
                        (Lines{Tx(12, Cmd(0xA8, 0x18) + Id8("SPOT")), Rx(12, Bytes({0x81, 0x18, 1})),
                               Tx(12, Bytes({0x40, 0x41})), Rx(12, kAck),
                               Tx(12, Cmd(0x28, 0x31) + Id8("SPOT")), Rx(12, kAck),
                               Tx(12, Bytes({0x20, 0x01})), Rx(12, kAck)}));
    EXPECT_EQ(t.log, (Lines{"Automation Event (Load and play).  SV:" + Tail(1, Id8("SPOT"))}));
    EXPECT_EQ(t.Sim(1).transport(), SimCodec::Transport::Playing);

    job.Channel = 3;
    job.ProtectChannel = 0;
    job.MainLongID = "Evening News";
    const Lines got = t.Converse(3, Cmd(0xCF, 0xC4) + static_cast<char>(12) + "Evening News", 12);
    const Lines want = {Tx(12, Cmd(0xCF, 0xC4) + static_cast<char>(24) + Utf16("Evening News")),
                        Rx(12, Cmd(0xD8, 0xC4) + Id8("EN000001")),
                        Tx(12, Bytes({0x40, 0x41})), Rx(12, kAck),
                        Tx(12, Cmd(0x28, 0x31) + Id8("EN000001")), Rx(12, kAck)};
    EXPECT_CONVERSATION((Lines(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), want.size())))), want);
    // Then four status requests with tag 0 and the play.
    ASSERT_EQ(got.size(), want.size() + 10);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[want.size() + 2 * k], Tx(0, kStatusRequest));
    EXPECT_EQ(got[want.size() + 8], Tx(12, Bytes({0x20, 0x01})));
    EXPECT_EQ(t.log, (Lines{"Automation Event (Load and play).  SV: 3 Duration:00:00:30;00 ID:" + Id8("EN000001") +
                            " 32 Byte ID:Evening News ID Description:Evening promo"}));
}

TEST(PlayJob, MissingIdIsLoggedAndNothingSent) {
    IdStepStation t;
    t.StartAndSettle();
    ServerJob& job = RecordJob(t, 2);
    job.Command = job_command::kPlay;
    EXPECT_EQ(t.Converse(2, Cmd(0xA8, 0x18) + Id8("AUTOP"), 12).size(), 2u);
    EXPECT_EQ(t.log, (Lines{"Automation Event (Protect) (ID did not exist so do nothing).  SV:" + Tail(2, Id8("AUTOP"))}));
}

TEST(ServerJobs, NoJobAboveOneHundredSoThatTagRangesNeverMeet) {
    ServerJobs jobs;
    EXPECT_TRUE(jobs.Ensure(100));
    EXPECT_FALSE(jobs.Ensure(101));   // its first tag, 111, is job 1's second-request tag
    EXPECT_FALSE(jobs.Ensure(0));
    EXPECT_EQ(jobs.Job(101), nullptr);
    EXPECT_EQ(jobs.Job(0), nullptr);   // tag 10 addresses no job
    EXPECT_EQ(jobs.Count(), 100);
    EXPECT_EQ(JobRequestTag(100), 110);
    EXPECT_EQ(JobSecondRequestTag(100), 210);
    for (int index = 1; index <= kMaxServerJob; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ServerJobOfTag(JobRequestTag(index)), index);
        EXPECT_EQ(ServerJobOfTag(JobSecondRequestTag(index)), index);
    }
}

TEST(ServerJobs, RepliesWithTagsOfNoJobChangeNothing) {
    IdStepStation t;
    t.StartAndSettle();
    RecordJob(t, 1);
    t.ClearExchanges();
    // A not-found answer to the second look of job 1 (tag 111) is no go-ahead for job 101.
    for (const auto& [code, tag] : std::vector<std::pair<std::string, int>>{
             {Cmd(0xD0, 0x00), 111}, {Cmd(0xD0, 0x00), 10}, {Bytes({0xD2, 0x84, 0, 1}), 120},
             {Bytes({0x81, 0x18, 1}), 150}, {Cmd(0xD8, 0xC4) + Id8("X"), 200}, {Info(Id8("X")), 250}}) {
        SCOPED_TRACE(tag);
        ServerReplyContext r = DecoderStation::Reply(1, code, tag);
        t.link.dispatcher().Run(RouteReply(ReplyCode(code), tag), r);
    }
    t.Advance(100);
    EXPECT_TRUE(t.Exchanges(1).empty());
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(t.jobs.Jobs().Job(1)->MainID, Id8("AUTO"));
}

TEST(ServerJobOfTag, FindsJobsByTagRange) {
    struct Row { int tag; int job; };
    const Row rows[] = {{0, 0}, {9, 0}, {10, 0}, {11, 1}, {110, 100}, {111, 1}, {255, 145}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(ServerJobOfTag(r.tag), r.job);
    }
}

// Every reply under a job's first tags takes the job conversation's route; the windows' tags and
// the tags above 110 keep theirs.
TEST(JobRoutes, AJobsTagsTakeTheJobConversationsRoutes) {
    struct Row { int code; int tag; ReplyRoute want; };
    const Row rows[] = {
        {reply_code::kStatus, 0, ReplyRoute::StatusFollowUp},
        {reply_code::kStatus, 10, ReplyRoute::StatusFollowUp},
        {reply_code::kStatus, 11, ReplyRoute::AutomationOutPoint},
        {reply_code::kStatus, 110, ReplyRoute::AutomationOutPoint},
        {reply_code::kStatus, 111, ReplyRoute::AutomationRecordStart},
        {reply_code::kClipInformation, 9, ReplyRoute::ClipInformation},
        {reply_code::kClipInformation, 10, ReplyRoute::AutomationClipInformation},
        {reply_code::kIdNotFound, 9, ReplyRoute::IdNotFound},
        {reply_code::kIdNotFound, 11, ReplyRoute::AutomationIdNotFound},
        {reply_code::kIdNotFound, 111, ReplyRoute::IdNotFound},
        {reply_code::kIdStatus, 10, ReplyRoute::NoDecoder},
        {reply_code::kIdStatus, 50, ReplyRoute::AutomationIdStatus},
        {reply_code::kIdStatus, 120, ReplyRoute::IdStatusForPanels},
        {reply_code::kIdExistence, 5, ReplyRoute::IdExistence},
        {reply_code::kIdExistence, 12, ReplyRoute::AutomationIdExistence},
        {reply_code::kLongIdLookup, 3, ReplyRoute::LongIdLookup},
        {reply_code::kLongIdLookup, 110, ReplyRoute::AutomationLongIdLookup},
        {reply_code::kLongIdNotFound, 3, ReplyRoute::MoreServerReplies},
        {reply_code::kLongIdNotFound, 13, ReplyRoute::AutomationLongIdNotFound},
        {reply_code::kCreationReference, 13, ReplyRoute::AutomationCreationReference},
        {reply_code::kCreationReference, 9, ReplyRoute::MoreServerReplies},
        {reply_code::kOperationStatus, 13, ReplyRoute::AutomationOperationStatus},
        {reply_code::kOperationStatus, 111, ReplyRoute::MoreServerReplies},
        {reply_code::kNewId, 13, ReplyRoute::AutomationNewId},
        {reply_code::kNewId, 6, ReplyRoute::MoreServerReplies},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.code) + " tag " + std::to_string(r.tag));
        EXPECT_EQ(RouteReply(r.code, r.tag), r.want);
    }
    // The second dispatcher still names its entry for each code, whatever the first route.
    EXPECT_EQ(RouteFollowUpCode(reply_code::kNewId), FollowUpRoute::NewId);
    EXPECT_EQ(RouteFollowUpCode(reply_code::kOperationStatus), FollowUpRoute::OperationStatus);
}

// A recording job that stops while its record settings (asked under the creations' tag, shared
// with the windows) are still unanswered ends its wait there and then, not at the wait's limit:
// the channel's creation is no longer the job's, and the answer, when it comes, writes nothing
// back. A job that goes on gets its answer written back in its clip's 16:9.
TEST(RecordJob, AStoppedJobsRecordSettingsAnswerReachesNobody) {
    enum class Stop { None, ActionEnds, AutomationGoes };
    struct Row {
        const char* what;
        Stop stop;
    };
    const Row rows[] = {{"the job goes on", Stop::None},
                        {"the job's action ends", Stop::ActionEnds},
                        {"the automation goes", Stop::AutomationGoes}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConversationStation t;
        t.conv.FollowUp().Attach();
        t.Catalogue(2).AddClip(Id8("EN000001"), [] {
            SimClip c;
            c.long_id = "Evening News";
            return c;
        }());
        auto jobs = std::make_unique<ServerJobConversation>(t.link, t.decoders, t.conv, t.loop);
        jobs->Attach();
        t.StartAndSettle();
        t.Sim(3).AnswerRecordSettings(true);
        t.Sim(3).SetRecordsWide(false);
        t.Sim(3).IgnoreRequests(Bytes({0xC5, 0xCF}), -1);   // the answer is slow to come
        ASSERT_TRUE(jobs->Jobs().Ensure(4));
        ServerJob& job = *jobs->Jobs().Job(4);
        job.Channel = 3;
        job.Command = job_command::kRecord;
        job.MainID = job.MainLongID = "Evening News";
        job.Aspect = 2;
        t.Converse(3, Cmd(0xCF, 0xC4) + static_cast<char>(12) + "Evening News", 14);
        ASSERT_EQ(t.conv.RunningCreationId(3, true), "Evening News");
        if (row.stop == Stop::ActionEnds) jobs->StopJob(4);
        if (row.stop == Stop::AutomationGoes) jobs.reset();
        const bool stopped = row.stop != Stop::None;
        EXPECT_EQ(t.conv.CreationUnderWay(3), !stopped);
        t.ClearExchanges();
        std::string settings(43, '\0');   // 4:3, as the server records
        t.conv.FollowUp().DecodeMoreServerReplies(DecoderStation::Reply(3, Bytes({0xDF, 0xCF, 43}) + settings, 3));
        t.Advance(300);
        const Lines lines = t.Exchanges(3);
        const auto writes = std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.rfind(Tx(3, Cmd(0xCF, 0xCF)), 0) == 0; });
        EXPECT_EQ(writes, stopped ? 0 : 1) << Joined(lines);
        EXPECT_EQ(t.Sim(3).RecordsWide(), !stopped);
    }
}

// A job conversation that goes gives its routes back: a later job reply is dropped, never handed
// to an object that is gone.
TEST(JobRoutes, AConversationThatGoesLeavesItsRoutesEmpty) {
    ConversationStation t;
    {
        ServerJobConversation jobs{t.link, t.decoders, t.conv, t.loop};
        jobs.Attach();
        EXPECT_TRUE(static_cast<bool>(t.link.dispatcher().Decoder(ReplyRoute::AutomationNewId)));
    }
    for (ReplyRoute r : {ReplyRoute::AutomationOutPoint, ReplyRoute::AutomationRecordStart,
                         ReplyRoute::AutomationClipInformation, ReplyRoute::AutomationNewId}) {
        SCOPED_TRACE(static_cast<int>(r));
        EXPECT_FALSE(t.link.dispatcher().Run(r, DecoderStation::Reply(1, Cmd(0xD8, 0xB4) + "S0000001", 11)));
    }
}

}  // namespace
}  // namespace qvx
