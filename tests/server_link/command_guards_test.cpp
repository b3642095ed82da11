/*
 * Pins what the channel guards decide and which message boxes they show on the way, with a
 * scripted operator in place of real dialogs. A test puts the channel's state in a GuardChannel
 * and, for CheckChannelCommand, the command's traits in a GuardRequest, then passes both with the
 * services from Boxes. The guard calls back into Boxes for its messages, so the return value and
 * the recorded boxes are checked together. The protect partner and protect ID tests need no
 * services: their results are compared for given arguments alone. Table rows share no state, as
 * recorder and channel are built anew for each row.
 */
#include "server_link/command_guards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace qvx {
namespace {

// Records every box and answers questions as scripted.
struct Boxes {
    // Kept in the order shown, so a test can tell no box from one, and one from a second that
    // should not have come.
    std::vector<MessageBoxRequest> shown;
    // Given only to boxes whose buttons are not plain Ok; a plain notice gets Ok whatever is
    // scripted here.
    BoxAnswer answer = BoxAnswer::Yes;
    // The callback holds a pointer to this object, so the Boxes must outlive the services it
    // returns. The tests pass the result straight into the guard call while their local Boxes is
    // still alive.
    LinkServices Services() {
        LinkServices s;
        s.message_box = [this](const MessageBoxRequest& b) {
            shown.push_back(b);
            return b.buttons == BoxButtons::Ok ? BoxAnswer::Ok : answer;
        };
        return s;
    }
};

// These texts are compared whole with the box shown, so a change of wording or spacing in the
// guards must be repeated here.
const std::string kOffLine =
    "This function can't be executed because the server channel is off line (no communication).";
const std::string kKeyLock =
    "This function can't be executed because this server channel has the key lock on.";
const std::string kPlayOnly =
    "This function can't be executed because this server channel is for play only.";
const std::string kInRecord =
    "This server channel is currently in record.  Are you sure you would like to proceed?";

// Each row sets four channel states and four command traits. The order of the checks matters as
// much as their outcome: where two reasons to refuse apply, the row's one expected text tells
// which was met first.
TEST(CheckChannelCommand, DecidesAndShowsAtMostOneBox) {
    struct Row {
        const char* name;
        bool online, key_lock, recording, play_only;
        // As the rows show, limited lifts the off-line refusal but not the key lock or play-only
        // ones. Quiet hides the boxes but keeps the refusals, and where a question would be asked
        // the command goes ahead, even with No scripted.
        bool record, limited, quiet, ends_recording;
        BoxAnswer answer;
        bool want;
        std::string box;   // "" = no box
    };
    // The row with a record on a recording play-only channel shows the order: the in-record
    // question comes first and is answered Yes, then play only refuses. The result is false, yet
    // the question stays the only box.
    const Row rows[] = {
        {"online, nothing in the way", true, false, false, false, false, false, false, false,
         BoxAnswer::Yes, true, ""},
        {"offline", false, false, false, false, false, false, false, false, BoxAnswer::Yes, false,
         kOffLine},
        {"offline with key lock: only the off-line box", false, true, false, false, false, false,
         false, false, BoxAnswer::Yes, false, kOffLine},
        {"quiet offline", false, false, false, false, false, false, true, false, BoxAnswer::Yes,
         false, ""},
        {"limited offline lets the command go", false, false, false, false, false, true, false,
         false, BoxAnswer::Yes, true, ""},
        {"key lock", true, true, false, false, false, false, false, false, BoxAnswer::Yes, false,
         kKeyLock},
        {"limited key lock", false, true, false, false, false, true, false, false, BoxAnswer::Yes,
         false, kKeyLock},
        {"quiet limited key lock", true, true, false, false, false, true, true, false,
         BoxAnswer::Yes, false, ""},
        {"ends a recording, operator says yes", true, false, true, false, false, false, false,
         true, BoxAnswer::Yes, true, kInRecord},
        {"ends a recording, operator says no", true, false, true, false, false, false, false,
         true, BoxAnswer::No, false, kInRecord},
        {"ends a recording, quiet caller goes ahead", true, false, true, false, false, false,
         true, true, BoxAnswer::No, true, ""},
        {"recording but the command does not end it", true, false, true, false, false, false,
         false, false, BoxAnswer::No, true, ""},
        {"play only refuses a record", true, false, false, true, true, false, false, false,
         BoxAnswer::Yes, false, kPlayOnly},
        {"play only takes a play", true, false, false, true, false, false, false, false,
         BoxAnswer::Yes, true, ""},
        {"play only refuses a record after a yes, without a second box", true, false, true, true,
         true, false, false, true, BoxAnswer::Yes, false, kInRecord},
        {"limited play only refuses a record", false, false, false, true, true, true, false,
         false, BoxAnswer::Yes, false, kPlayOnly},
        {"offline play-only record: off-line box only", false, false, false, true, true, false,
         false, false, BoxAnswer::Yes, false, kOffLine},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Boxes boxes;
        boxes.answer = r.answer;
        GuardChannel ch;
        ch.online = r.online;
        ch.key_lock = r.key_lock;
        ch.recording = r.recording;
        // Function 1 is what the guard takes as play only; 0 stands here for a channel without
        // that limit.
        ch.function = r.play_only ? 1 : 0;
        GuardRequest rq;
        rq.record = r.record;
        rq.limited = r.limited;
        rq.quiet = r.quiet;
        rq.ends_recording = r.ends_recording;
        // The true turns on the question about ending a recording; the next test passes false for
        // the same argument.
        EXPECT_EQ(CheckChannelCommand(ch, rq, true, boxes.Services()), r.want);
        if (r.box.empty()) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // A fatal check, because the lines below index the first box and would read past an
            // empty vector.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, r.box);
            EXPECT_EQ(boxes.shown[0].title, "Warning!");
            EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Exclamation);
            EXPECT_EQ(boxes.shown[0].default_button, 2);
        }
    }
}

// No is scripted on purpose: had the question been asked, the answer would have refused the
// command. A true result with no box therefore shows that the switch skips the question itself.
TEST(CheckChannelCommand, RecordTerminationOffAsksNothing) {
    Boxes boxes;
    boxes.answer = BoxAnswer::No;
    GuardChannel ch;
    ch.online = true;
    ch.recording = true;
    GuardRequest rq;
    rq.ends_recording = true;
    EXPECT_TRUE(CheckChannelCommand(ch, rq, false, boxes.Services()));
    EXPECT_TRUE(boxes.shown.empty());
}

// A channel with its default delay passes without a box. With 12 seconds left and 30 configured
// the record is refused, and the text must say 30.
TEST(CheckRecordDelay, NamesTheConfiguredDelayNotTheSecondsLeft) {
    Boxes boxes;
    GuardChannel ch;
    EXPECT_TRUE(CheckRecordDelay(ch, 30, boxes.Services()));
    EXPECT_TRUE(boxes.shown.empty());
    ch.record_delay_seconds = 12;
    EXPECT_FALSE(CheckRecordDelay(ch, 30, boxes.Services()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "This channel has just finished recording.  Your administrator has requires you to "
              "wait 30 seconds between records.");
    EXPECT_EQ(boxes.shown[0].title, "Please Wait Before Starting A New Record.");
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::None);
    EXPECT_EQ(boxes.shown[0].buttons, BoxButtons::Ok);
}

// With nothing running the scripted No has no effect, since no question is put. When a channel
// both records and plays, the one box speaks of the recording.
TEST(ConfirmInterruptChannel, AsksOnlyWhenSomethingRuns) {
    // The asks column is a fragment looked for in the box text; nullptr means that no box may
    // appear.
    struct Row { bool recording, playing; BoxAnswer answer; bool want; const char* asks; };
    const Row rows[] = {
        {false, false, BoxAnswer::No, true, nullptr},
        {true, false, BoxAnswer::No, false, "currently recording"},
        {true, true, BoxAnswer::Yes, true, "currently recording"},
        {false, true, BoxAnswer::No, false, "currently playing"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.recording) + std::to_string(r.playing));
        Boxes boxes;
        boxes.answer = r.answer;
        GuardChannel ch;
        ch.recording = r.recording;
        ch.playing = r.playing;
        EXPECT_EQ(ConfirmInterruptChannel(ch, boxes.Services()), r.want);
        if (!r.asks) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find(r.asks), std::string::npos);
            EXPECT_EQ(boxes.shown[0].default_button, 2);
        }
    }
}

// A play is judged by the play mode alone: play mode 0 with record mode 1 gives false. A record is
// judged by the record mode and, from mode 2 on, by where it came from: mode 4 refuses the server
// view but takes the digitize view. Modes 0 and 9 take no record from any source, and a command
// that is neither play nor record is refused whatever the modes.
TEST(ProtectPartnerTakes, FollowsTheProtectModes) {
    struct Row { bool play, record; int pplay, precord; bool server, digitize, eventbase; bool want; };
    const Row rows[] = {
        {true, false, 1, 0, false, false, false, true},
        {true, false, 2, 1, false, false, false, false},   // QC chase follows by itself
        {true, false, 0, 1, false, false, false, false},
        {false, true, 0, 1, false, false, false, true},
        {false, true, 0, 2, true, false, false, false},    // panel record, EventBase-only mode
        {false, true, 0, 2, false, false, true, true},
        {false, true, 0, 3, true, false, false, true},
        {false, true, 0, 4, true, false, false, false},
        {false, true, 0, 4, false, true, false, true},
        {false, true, 0, 5, false, true, false, true},
        {false, true, 0, 5, false, false, true, false},
        {false, true, 0, 0, true, true, true, false},
        {false, true, 0, 9, true, true, true, false},
        {false, false, 1, 1, true, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.pplay) + "/" + std::to_string(r.precord));
        // The flags are built up from None, so a row may name several sources at once, as the
        // refusing rows for modes 0 and 9 do.
        ProtectCopy command = ProtectCopy::None;
        if (r.play) command = command | ProtectCopy::Play;
        if (r.record) command = command | ProtectCopy::Record;
        if (r.server) command = command | ProtectCopy::FromServerView;
        if (r.digitize) command = command | ProtectCopy::FromDigitizeView;
        if (r.eventbase) command = command | ProtectCopy::FromEventBase;
        EXPECT_EQ(ProtectPartnerTakes(command, r.pplay, r.precord), r.want);
    }
}

// On the same domain blanks around the ID are trimmed before the suffix is added; on another
// domain the ID comes back with its blanks. With a limit of 8 and a one-byte suffix, SPOTNEWSXY
// keeps its first seven bytes, SPOTNEW, and becomes SPOTNEWP.
TEST(ProtectChannelID, AppendsTheSuffixOnTheSameDomain) {
    struct Row { int main_domain, protect_domain; std::string id; std::string want; };
    const Row rows[] = {
        {1, 1, "NEWS", "NEWSP"},
        {1, 1, "  NEWS  ", "NEWSP"},
        {1, 1, "SPOTNEWSXY", "SPOTNEWP"},     // too long: shortened, the suffix kept
        {1, 1, "SPOTNEWS", "SPOTNEWP"},       // exactly the limit: still within it
        {1, 1, "SPOTNEW", "SPOTNEWP"},
        {1, 2, "  NEWS", "  NEWS"},           // another domain: unchanged
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(ProtectChannelID(r.main_domain, r.protect_domain, r.id, 8, "P", IdMeasure::Bytes), r.want);
    }
}

TEST(ProtectChannelID, NeverEqualsTheMainIdOnTheSameDomain) {
    // Whatever the ID and the suffix, the protect recording on the same domain must not take the
    // main recording's ID, also after the main ID is cut to the domain's length.
    // On an 8-byte domain the length is the ClipID8's bytes, on the others characters; either way
    // the cut falls between whole characters.
    const IdMeasure bytes = IdMeasure::Bytes, chars = IdMeasure::Characters;
    const std::string o = "\xC3\x96";   // Ö, two bytes
    struct Row { std::string id; int max; IdMeasure measure; std::string append; std::string want; };
    // Room for the ID is the limit less the suffix, in the row's measure. SPOTNE plus Ö is eight
    // bytes; P leaves seven, which would split the Ö, so the result is SPOTNEP, one byte short of
    // the limit. With a limit of 4, _PROT is itself cut to _PR to leave room for the A.
    const Row rows[] = {
        {"ABCDEFGHIJ", 8, bytes, "PR", "ABCDEFPR"},
        {"ABCDEFGH", 8, bytes, "_PROT", "ABC_PROT"},
        {"ABCDEFGH", 4, bytes, "_PROT", "A_PR"},     // a suffix longer than the ID room keeps one ID character
        {std::string(40, 'X'), 32, chars, "P", std::string(31, 'X') + "P"},
        // Lengths count characters: sixteen Cyrillic letters fit a 32-character domain whole.
        {"\xD0\x96\xD0\x96\xD0\x96\xD0\x96", 4, chars, "P", "\xD0\x96\xD0\x96\xD0\x96P"},
        // An 8-byte domain: a two-byte suffix takes two bytes of the ID's room.
        {"SPOTNEWS", 8, bytes, o, "SPOTNE" + o},
        {"SPOTNEW", 8, bytes, o, "SPOTNE" + o},
        {"NEWS", 8, bytes, o + o, "NEWS" + o + o},
        {"SPOTNE" + o, 8, bytes, "P", "SPOTNEP"},   // the ID's own two-byte letter goes whole
        {"\xE9\x80\x9F\xE5\xA0\xB1", 8, bytes, "P", "\xE9\x80\x9F\xE5\xA0\xB1P"},
        {"\xE9\x80\x9F\xE5\xA0\xB1\xE9\x80\x9F", 8, bytes, "P", "\xE9\x80\x9F\xE5\xA0\xB1P"},
        // A long-ID domain counts the letters.
        {"SPOTNEWS", 8, chars, o, "SPOTNEW" + o},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id + " " + r.append);
        const std::string got = ProtectChannelID(1, 1, r.id, r.max, r.append, r.measure);
        EXPECT_EQ(got, r.want);
        EXPECT_LE(IdLength(got, r.measure), static_cast<size_t>(r.max));
        // Cutting the result again must change nothing, or a later cut to the domain's length
        // could take the suffix off.
        EXPECT_EQ(CutId(got, static_cast<size_t>(r.max), r.measure), got);
        // The comparison is with the main ID as cut, not as typed: ABCDEFGHIJ is cut to ABCDEFGH,
        // which must differ from ABCDEFPR.
        EXPECT_NE(got, CutId(r.id, static_cast<size_t>(r.max), r.measure));
    }
}

}  // namespace
}  // namespace qvx
