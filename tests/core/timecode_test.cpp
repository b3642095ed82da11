/*
 * Fixes the arithmetic, text and byte forms of time codes at 25 and 30 frames per second. Text or
 * reply bytes are read into a value, which is either a plain frame count or a set of fields kept
 * as received; calculations work on counts and are written back as text. Many operations exist
 * both for texts and for values, and the tests run the two side by side so that they cannot drift
 * apart. The last part feeds single keys through the edit filter and checks text, caret and key
 * code after each.
 */
#include "core/timecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvx;
// The standard is passed to the calls and no global rate is set, so both rates can be mixed within
// one test.
constexpr auto kPal = VideoStandard::Pal;
constexpr auto kNtsc = VideoStandard::Ntsc;

// Used in trace messages only, to show which rate a failing row ran at.
std::string Name(VideoStandard s) { return s == kPal ? "25 fps" : "30 fps"; }

TEST(FrameRate, FollowsTheVideoStandardAtEveryCall) {
    // A day is 86400 seconds, times 25 or 30. The rate counts as a full 30, with no frame numbers
    // dropped, so an hour has 108000 frames.
    EXPECT_EQ(FramesPerDay(kPal), 2160000);
    EXPECT_EQ(FramesPerDay(kNtsc), 2592000);
    EXPECT_EQ(FramesPerMinute(kPal), 1500);
    EXPECT_EQ(FramesPerHour(kNtsc), 108000);
    EXPECT_EQ(StandardOf(true), kPal);
    EXPECT_EQ(StandardOf(false), kNtsc);
}

TEST(TimecodeToFrames, CountsFieldsAtEitherRate) {
    struct Row { const char* tc; FrameCount pal, ntsc; };
    // Fields are weighted and summed without a range check. For 23:59:59;24 that is 86399 seconds
    // times the rate plus 24: 2159999 at 25 and 2591994 at 30.
    const Row rows[] = {
        {"01:00:00;00", 90000, 108000},
        {"00:00:01;05", 30, 35},
        {"00:00:00;30", 30, 30},            // out of range counts as it is
        {"00:00:01:05", 30, 35},            // separators are not looked at
        {"00:01", 1500, 1800},              // missing fields read 0
        {"", 0, 0},
        {"ab:cd:ef;gh", 0, 0},
        {"23:59:59;24", 2159999, 2591994},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tc);
        EXPECT_EQ(TimecodeToFrames(kPal, r.tc), r.pal);
        EXPECT_EQ(TimecodeToFrames(kNtsc, r.tc), r.ntsc);
    }
}

TEST(TimecodeValue, ReadsAndWritesTextOnlyAtItsEdges) {
    struct Row { VideoStandard s; const char* in; FrameCount frames; const char* out; };
    // Reading accepts more than writing shows. Thirty frames at 25 come out as one second and five
    // frames, and a negative count is kept in Frames() although its text is the empty value.
    const Row rows[] = {
        {kPal, "10:00:00;24", 900024, "10:00:00;24"},
        {kNtsc, "10:00:00;29", 1080029, "10:00:00;29"},
        {kPal, "00:00:00;30", 30, "00:00:01;05"},      // an out-of-range field carries on writing
        {kPal, "", 0, "00:00:00;00"},
        {kPal, "-1:00:00;00", -90000, "00:00:00;00"},   // below zero writes as the empty value
        {kNtsc, "25:00:00;00", 2700000, "25:00:00;00"},  // hours are not limited
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " " + r.in);
        const Timecode t = Timecode::FromText(r.s, r.in);
        EXPECT_EQ(t.Frames(), r.frames);
        EXPECT_EQ(t.Standard(), r.s);
        EXPECT_EQ(t.Text(), r.out);
    }
}

TEST(TimecodeValue, CountsAndComparesAsTimesAtEitherRate) {
    const Timecode a = Timecode::FromText(kPal, "23:30:00;00");
    const Timecode b = Timecode::FromText(kPal, "01:00:00;10");
    EXPECT_EQ((a + b).Text(), "24:30:00;10");
    EXPECT_EQ((a + b).WithinDay().Text(), "00:30:00;10");
    // The difference is negative, minus 22:29:59;15, and WithinDay adds a day to it to reach
    // 01:30:00;10.
    EXPECT_EQ((b - a).WithinDay().Text(), "01:30:00;10");
    EXPECT_EQ(Timecode::Minutes(kNtsc, 90).Text(), "01:30:00;00");
    EXPECT_EQ(Timecode::Day(kPal).Frames(), FramesPerDay(kPal));
    EXPECT_LT(b, a);
    // Values of different rates compare by the time they stand for, not by their counts. 24 of 25
    // against 29 of 30 can be decided in whole numbers: 24 * 30 = 720 is less than 29 * 25 = 725.
    EXPECT_EQ(Timecode(kPal, 25), Timecode(kNtsc, 30));   // one second at either rate
    EXPECT_LT(Timecode(kPal, 24), Timecode(kNtsc, 29));   // 0.96 s before 0.966 s
    EXPECT_GT(Timecode(kPal, 1), Timecode(kNtsc, 1));
    // 29 * 25 / 30 is 24.17, which gives 24. Rounding goes down below zero too, so -1 becomes -1
    // where plain integer division would give 0.
    EXPECT_EQ(Timecode(kNtsc, 29).At(kPal).Frames(), 24);   // whole frames, rounded down
    EXPECT_EQ(Timecode(kNtsc, -1).At(kPal).Frames(), -1);
    EXPECT_EQ((Timecode(kPal, 25) + Timecode(kNtsc, 30)).Text(), "00:00:02;00");   // the left's rate
}

TEST(CalcTimecode, AddsAndSubtractsWithinTheDay) {
    struct Row { VideoStandard s; const char* a; const char* op; const char* b; const char* want; };
    // A result below zero or of 24 hours and more gives the empty value; nothing wraps here. An
    // operand must have eleven characters, which is why 12:00:00;0 fails although its fields could
    // be read.
    const Row rows[] = {
        {kPal, "00:00:10;20", "+", "00:00:00;10", "00:00:11;05"},
        {kNtsc, "00:00:10;20", "+", "00:00:00;10", "00:00:11;00"},
        {kPal, "00:00:05;00", "-", "00:00:10;00", "00:00:00;00"},
        {kPal, "23:30:00;00", "+", "01:00:00;00", "00:00:00;00"},   // the sum reaches 24 hours
        {kNtsc, "23:30:00;00", "+", "01:00:00;00", "00:00:00;00"},
        {kPal, "12:00:00;00", "-", "12:00:00;00", "00:00:00;00"},
        {kPal, "12:00:00;00", " +", "00:00:00;01", "00:00:00;00"},  // two characters
        {kPal, "12:00:00;00", "*", "00:00:00;01", "00:00:00;00"},
        {kPal, "12:00:00;00", " ", "00:00:00;01", "00:00:00;00"},
        {kPal, "12:00:00;00", "", "00:00:00;01", "00:00:00;00"},
        {kPal, "12:00:00;0", "+", "00:00:00;01", "00:00:00;00"},    // ten characters
        {kPal, "10:00:00;24", "+", "00:00:00;01", "10:00:01;00"},
        {kNtsc, "10:00:00;29", "+", "00:00:00;01", "10:00:01;00"},
        {kPal, "23:59:59;24", "+", "00:00:00;00", "23:59:59;24"},
        {kPal, "01:00:00;00", "-", "00:00:00;01", "00:59:59;24"},
        {kNtsc, "01:00:00;00", "-", "00:00:00;01", "00:59:59;29"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " " + r.a + " [" + r.op + "] " + r.b);
        // The operator as text is read at the edge; no operator leaves "00:00:00;00".
        const std::optional<TimecodeOp> op = TimecodeOpFromText(r.op);
        // The expected text is the same whether the operator is unknown or the calculation is
        // refused, so a caller cannot tell these two from a true zero.
        EXPECT_EQ(op ? CalcTimecode(r.s, r.a, r.b, *op) : TimecodeText(kEmptyTimecode), r.want);
        if (op) {   // the values' arithmetic gives what the texts' does
            // TimecodeOperand has to carry the text's length rule over to the value, otherwise the
            // ten-character row would give 12:00:00;01 here.
            EXPECT_EQ(CalcTimecode(r.s, TimecodeOperand(r.s, r.a), TimecodeOperand(r.s, r.b), *op).Text(), r.want);
        }
    }
}

TEST(CalcTimecodeWrap, WrapsAtMidnightOnlyWhenAsked) {
    struct Row { VideoStandard s; const char* a; const char* op; const char* b; bool wrap; const char* want; };
    // With wrap a day is added or taken off at most once: 99 + 99 hours is 198, less 24 is 174.
    // Without wrap a sum may pass 24 hours, but a negative result still ends at zero.
    const Row rows[] = {
        {kPal, "01:00:00;00", "-", "02:00:00;00", true, "23:00:00;00"},
        {kPal, "23:30:00;00", "+", "01:00:00;00", true, "00:30:00;00"},
        {kPal, "23:30:00;00", "+", "01:00:00;00", false, "24:30:00;00"},
        {kPal, "01:00:00;00", "-", "02:00:00;00", false, "00:00:00;00"},
        {kPal, "00:00:00;00", "-", "00:00:00;01", true, "23:59:59;24"},
        {kNtsc, "00:00:00;00", "-", "00:00:00;01", true, "23:59:59;29"},
        {kPal, "12:00:00;00", "+", "12:00:00;00", true, "00:00:00;00"},
        {kPal, "99:00:00;00", "+", "99:00:00;00", false, "198:00:00;00"},
        {kPal, "99:00:00;00", "+", "99:00:00;00", true, "174:00:00;00"},   // 24 hours off once
        {kNtsc, "01:00:00;00", "-", "02:00:00;00", true, "23:00:00;00"},
        {kPal, "01:00:00;00", "x", "02:00:00;00", true, "00:00:00;00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " " + r.a + " " + r.op + " " + r.b + (r.wrap ? " wrap" : ""));
        const std::optional<TimecodeOp> op = TimecodeOpFromText(r.op);
        EXPECT_EQ(op ? CalcTimecodeWrap(r.s, r.a, r.b, *op, r.wrap) : TimecodeText(kEmptyTimecode), r.want);
        if (op) {
            // Same row through values instead of texts; both forms must agree on wrapping and on
            // the clamp at zero.
            EXPECT_EQ(CalcTimecodeWrap(r.s, TimecodeOperand(r.s, r.a), TimecodeOperand(r.s, r.b), *op, r.wrap).Text(),
                      r.want);
        }
    }
}

using Bytes = std::vector<uint8_t>;

TEST(TimecodeBcd, EncodesFieldsAsBcdBytesFramesFirst) {
    // Bytes run from frames to hours, and each decimal digit takes four bits, so 56 seconds is
    // 0x56.
    EXPECT_EQ(TimecodeToBcd("12:34:56;07", false), (TimecodeBcd{0x07, 0x56, 0x34, 0x12}));
    // The flag adds bit 0x40 to the frames byte alone: 0x07 becomes 0x47.
    EXPECT_EQ(TimecodeToBcd("12:34:56;07", true), (TimecodeBcd{0x47, 0x56, 0x34, 0x12}));
    // A negative hours field has no BCD form and is sent as 0.
    EXPECT_EQ(TimecodeToBcd("-1:00:00;00", false), (TimecodeBcd{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(TimecodeToBcd("", false), (TimecodeBcd{0, 0, 0, 0}));
    struct Row { VideoStandard s; const char* tc; TimecodeBcd want; };
    // One frame is taken off before encoding, with the borrow running through the fields. At 25
    // frames 10:00:00;00 becomes 09:59:59;24, and midnight goes back to the last frame of the day.
    const Row rows[] = {
        {kPal, "10:00:00;00", {0x24, 0x59, 0x59, 0x09}},
        {kNtsc, "10:00:00;00", {0x29, 0x59, 0x59, 0x09}},
        {kPal, "00:00:00;00", {0x24, 0x59, 0x59, 0x23}},
        {kNtsc, "00:00:00;00", {0x29, 0x59, 0x59, 0x23}},
        {kPal, "12:34:56;07", {0x06, 0x56, 0x34, 0x12}},
        {kPal, "12:34:00;00", {0x24, 0x59, 0x33, 0x12}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " " + r.tc);
        EXPECT_EQ(TimecodeToBcdLessOneFrame(r.s, r.tc), r.want);
    }
}

TEST(TimecodeBcd, DecodesWithTheFlagBitsCleared) {
    struct Row { Bytes b; const char* plain; const char* keep_hours; };
    // Plain reading keeps the low six bits of frames and hours and the low seven of seconds and
    // minutes. So 0x92 as hours is 0x12, read as 12, while the other reading takes the whole byte
    // and shows 92. Anything but four bytes gives an empty text.
    const Row rows[] = {
        {{0x47, 0x56, 0x34, 0x92}, "12:34:56;07", "92:34:56;07"},
        {{0x00, 0x00, 0x30, 0x45}, "05:30:00;00", "45:30:00;00"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "03:07:07;03", "00:07:07;03"},   // 0xFF whole reads 0
        {{0x3A, 0x0B, 0x00, 0x00}, "00:00:00;03", "00:00:00;03"},
        {{0x00, 0x00, 0x00, 0xA3}, "23:00:00;00", "00:00:00;00"},   // whole, 0xA3 reads 0
        {{0x24, 0x59, 0x59, 0x23}, "23:59:59;24", "23:59:59;24"},
        {{0x00, 0x00, 0x00}, "", ""},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.b));
        EXPECT_EQ(BcdToTimecode(r.b), r.plain);
        EXPECT_EQ(BcdToTimecodeKeepHourFlags(r.b), r.keep_hours);
    }
    // Digits are read from the left and stop at the first one above 9. 0x3A is therefore 3 and not
    // 30, and 0xA3 is 0 because its first digit already fails.
    EXPECT_EQ(BcdByteValue(0x3A), 3);
    EXPECT_EQ(BcdByteValue(0x0B), 0);
    EXPECT_EQ(BcdByteValue(0xA3), 0);
    EXPECT_EQ(BcdByteValue(0x59), 59);
    EXPECT_EQ(BcdByteValue(0x1E), 1);
}

TEST(TimecodeBcd, LongFormCarriesHoursOfAnyLength) {
    // The fifth byte holds the hours above 99: 0x01 before 0x45 reads as 145. The five bytes after
    // it do not affect the text, and a four-byte reply is refused with an empty text.
    EXPECT_EQ(LongBcdToTimecode(Bytes{0x00, 0x00, 0x30, 0x45, 0x01, 9, 9, 9, 9, 9}), "145:30:00;00");
    EXPECT_EQ(LongBcdToTimecode(Bytes{0x47, 0x56, 0x34, 0x12, 0x00, 0, 0, 0, 0, 0}), "12:34:56;07");
    EXPECT_EQ(LongBcdToTimecode(Bytes{0x00, 0x00, 0x00, 0x99, 0x99, 0, 0, 0, 0, 0}), "9999:00:00;00");
    EXPECT_EQ(LongBcdToTimecode(Bytes{0x00, 0x00, 0x30, 0x45}), "");
}

// Replies are kept as values that show and send back exactly what came: a count would carry an
// odd field into the next second, read a digit above 9 otherwise or lose the long hours.
TEST(TimecodeValueOfReply, KeepsTheFieldsAsReceived) {
    struct Row { const char* name; VideoStandard s; Bytes b; const char* text; FrameCount frames; TimecodeBcd back; };
    // Frame 29 at 25 shows its field unchanged, yet counts as 86399 * 25 + 29 = 2160004, five past
    // the last frame of the day. The bytes sent back come from the fields as read, so 0x3A returns
    // as 0x03 and flag bits are gone.
    const Row rows[] = {
        {"plain", kPal, {0x05, 0x30, 0x10, 0x08}, "08:10:30;05", 735755, {0x05, 0x30, 0x10, 0x08}},
        {"frame 27 at 25", kPal, {0x27, 0x00, 0x00, 0x00}, "00:00:00;27", 27, {0x27, 0, 0, 0}},
        {"frame 29 at 25", kPal, {0x29, 0x59, 0x59, 0x23}, "23:59:59;29", 2159999 + 5, {0x29, 0x59, 0x59, 0x23}},
        {"seconds 75", kNtsc, {0x00, 0x75, 0x00, 0x00}, "00:00:75;00", 2250, {0x00, 0x75, 0, 0}},
        {"minutes 79", kNtsc, {0x00, 0x00, 0x79, 0x00}, "00:79:00;00", 142200, {0, 0, 0x79, 0}},
        {"digit above 9", kPal, {0x3A, 0x1E, 0x00, 0x00}, "00:00:01;03", 28, {0x03, 0x01, 0, 0}},
        {"drop-frame bit", kNtsc, {0x45, 0x00, 0x00, 0x00}, "00:00:00;05", 5, {0x05, 0, 0, 0}},
        {"too short", kPal, {0x01, 0x02, 0x03}, "", 0, {0, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Timecode t = TimecodeFromBcd(r.s, r.b);
        EXPECT_EQ(t.Text(), r.text);
        EXPECT_EQ(t.Text(), BcdToTimecode(r.b));
        // TextLength must agree with the real text, including 0 for a reply that was too short,
        // because the operand rule depends on the length.
        EXPECT_EQ(t.TextLength(), t.Text().size());
        EXPECT_EQ(t.Frames(), r.frames);
        EXPECT_EQ(t.FramesAt(r.s), TimecodeToFrames(r.s, t.Text()));
        EXPECT_EQ(TimecodeToBcd(t, false), r.back);
        // Encoding straight from the value and encoding its text must give the same bytes.
        EXPECT_EQ(TimecodeToBcd(t, false), TimecodeToBcd(t.Text(), false));
        // Arithmetic reads the fields as the text's arithmetic reads the text.
        const std::string one = "00:00:01;00";
        // The reply is tried as the left operand with wrap and as the right operand without it, so
        // both positions follow the text rules. The blank value of the short reply must be refused
        // just as an empty text is.
        for (TimecodeOp op : {TimecodeOp::Add, TimecodeOp::Subtract}) {
            EXPECT_EQ(CalcTimecodeWrap(r.s, t, Timecode::FromText(r.s, one), op, true).Text(),
                      CalcTimecodeWrap(r.s, t.Text(), one, op, true));
            EXPECT_EQ(CalcTimecode(r.s, Timecode::FromText(r.s, "10:00:00;00"), t, op).Text(),
                      CalcTimecode(r.s, "10:00:00;00", t.Text(), op));
        }
    }
    // Durations of 40 hours and more keep their hours with the flags read whole or the long form.
    const Timecode left = TimecodeFromBcdKeepHourFlags(kPal, Bytes{0x00, 0x00, 0x30, 0x45});
    EXPECT_EQ(left.Text(), "45:30:00;00");
    EXPECT_EQ(left.Frames(), TimecodeToFrames(kPal, "45:30:00;00"));
    const Timecode long_left = TimecodeFromLongBcd(kPal, Bytes{0x00, 0x00, 0x30, 0x45, 0x01, 9, 9, 9, 9, 9});
    EXPECT_EQ(long_left.Text(), "145:30:00;00");
    // Three hour digits make twelve characters, one more than an operand may have.
    EXPECT_EQ(long_left.TextLength(), 12u);
    // Too long to be an operand, as its text is.
    EXPECT_EQ(CalcTimecodeWrap(kPal, long_left, Timecode(kPal, 0), TimecodeOp::Add, false).Text(), "00:00:00;00");
    // A text read into a value keeps its fields when asked; what arithmetic makes shows its count.
    const Timecode odd = Timecode::FromTextFields(kPal, "00:00:00;27");
    // FromTextFields keeps frame 27 as typed, while FromText turns the same text into a count and
    // shows 00:00:01;02. Adding zero has that effect as well, since a sum no longer carries
    // fields.
    EXPECT_EQ(odd.Text(), "00:00:00;27");
    EXPECT_EQ((odd + Timecode(kPal, 0)).Text(), "00:00:01;02");
    EXPECT_TRUE(odd.SameText(Timecode::FromTextFields(kPal, "00:00:00;27")));
    EXPECT_EQ(Timecode::FromText(kPal, "00:00:00;27").Text(), "00:00:01;02");
    // SameText compares what is shown and == compares the time. These two values are equal as 27
    // frames but read differently, so the check on the next line succeeds where this one must not.
    EXPECT_FALSE(odd.SameText(Timecode(kPal, 27)));
    EXPECT_EQ(odd, Timecode(kPal, 27));
    // A blank value shows nothing at all, whereas a count of zero shows 00:00:00;00.
    EXPECT_FALSE(Timecode::Blank(kPal).SameText(Timecode(kPal, 0)));
    EXPECT_EQ(Timecode(kPal, -3).Text(), "00:00:00;00");
    // FramesAt counts from the shown fields. A count of -3 shows as zero and so gives 0, while the
    // kept field -1 further down stays negative in both text and count.
    EXPECT_EQ(Timecode(kPal, -3).FramesAt(kPal), 0);
    EXPECT_EQ(Timecode::FromTextFields(kPal, "-1:00:00;00").Text(), "-1:00:00;00");
    EXPECT_EQ(Timecode::FromTextFields(kPal, "-1:00:00;00").FramesAt(kPal), TimecodeToFrames(kPal, "-1:00:00;00"));
    // The fields' text, of two digits or more.
    EXPECT_EQ(FormatTimecode(5, 6, 7, 8), "05:06:07;08");
    EXPECT_EQ(FormatTimecode(99, 59, 0, 99), "99:59:00;99");
    EXPECT_EQ(FormatTimecode(100, 0, 0, 0), "100:00:00;00");
    // The sign takes one of the two places, so -1 gets no zero in front.
    EXPECT_EQ(FormatTimecode(-1, 0, -10, 0), "-1:00:-10;00");
}

TEST(TimecodeSeconds, ConvertsBothWays) {
    struct Row { VideoStandard s; const char* text; double want; };
    // A frame lasts 0.04 s at 25 and a rounded 0.033 s at 30, hence 12 frames at 30 add 0.396 and
    // not 0.4. The frames may be left out and blanks around the text are ignored, but a text of
    // only two fields counts as 0.
    const Row rows[] = {
        {kPal, "01:00:00", 3600}, {kNtsc, "01:00:00", 3600},
        {kPal, "00:00:10;12", 10.48}, {kNtsc, "00:00:10;12", 10.396},
        {kNtsc, "00:00:00;29", 0.957}, {kPal, "", 0},
        {kPal, " 01:00:00 ", 3600}, {kPal, "01:00", 0}, {kPal, "23:59:59;24", 86399.96},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " \"" + r.text + "\"");
        EXPECT_DOUBLE_EQ(TimecodeToSeconds(r.s, r.text), r.want);
    }
    struct Back { double seconds; const char* want; };
    // The result is the last whole second before the given time: 3600.5 gives 3600, but exactly
    // 3600 gives 3599. The frames are written as 00 and times up to one second give zero, so this
    // does not undo TimecodeToSeconds.
    const Back backs[] = {
        {3600.5, "01:00:00;00"}, {3600, "00:59:59;00"}, {61, "00:01:00;00"}, {1, "00:00:00;00"},
        {0.5, "00:00:00;00"}, {-5, "00:00:00;00"}, {59.2, "00:00:59;00"}, {60, "00:00:59;00"},
        {172800, "47:59:59;00"}, {3725.4, "01:02:05;00"},
    };
    for (const auto& b : backs) {
        SCOPED_TRACE(b.seconds);
        EXPECT_EQ(SecondsToTimecode(b.seconds), b.want);
    }
}

// The seconds of a value are those of its text: its fields, at the given rate's frame length.
TEST(TimecodeSeconds, OfAValueAsOfItsText) {
    struct Row { VideoStandard s; const char* text; double want; };
    const Row rows[] = {
        {kPal, "01:00:00", 3600}, {kNtsc, "00:00:10;12", 10.396}, {kPal, "00:00:10;12", 10.48},
        {kNtsc, "00:00:00;29", 0.957}, {kPal, "23:59:59;24", 86399.96}, {kPal, "00:00:01;27", 2.08},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " \"" + r.text + "\"");
        // The value is built at 30 on purpose: only the rate passed to the call may set the frame
        // length. At 25, 00:00:01;27 is 1 + 27 * 0.04 = 2.08.
        EXPECT_DOUBLE_EQ(TimecodeSeconds(r.s, Timecode::FromTextFields(VideoStandard::Ntsc, r.text)), r.want);
        EXPECT_DOUBLE_EQ(TimecodeSeconds(r.s, Timecode::FromTextFields(r.s, r.text)), TimecodeToSeconds(r.s, r.text));
    }
    // A value made by arithmetic counts as its text shows; a blank one as nothing.
    EXPECT_DOUBLE_EQ(TimecodeSeconds(kPal, Timecode(kPal, 262)), 10.48);
    EXPECT_DOUBLE_EQ(TimecodeSeconds(kPal, Timecode::Blank(kPal)), 0);
}

// One key through the filter: the text, caret and key code afterwards.
struct KeyResult { std::string text; int16_t caret; int16_t key; std::string shared; };
// The filter changes key, caret and shared text through its parameters, so local copies are handed
// in and returned together with the text. The shared text starts as a marker word, which would
// show up if a call left it alone.
KeyResult Key(VideoStandard s, const std::string& text, int caret, int key, int selection = 0) {
    int16_t k = static_cast<int16_t>(key);
    int16_t c = static_cast<int16_t>(caret);
    std::string shared = "untouched";
    std::string out = FilterTimecodeKey(s, text, k, c, static_cast<int16_t>(selection), shared);
    return {out, c, k, shared};
}

TEST(FilterTimecodeKey, TypesDigitsWhereATimecodeAllowsThem) {
    constexpr int BS = 8;
    struct Row {
        VideoStandard s; const char* text; int caret; int key; int sel;
        const char* want; int want_caret;
    };
    // A digit replaces the one at the caret, and the caret then steps over a separator: 2 typed at
    // 1 lands at 3. A digit that would make a field too large is refused with text and caret
    // unchanged, as 5 after ;2 is at 25 but not at 30. Backspace writes 0 instead of removing, so
    // the length stays eleven.
    const Row rows[] = {
        {kPal, "00:00:00;00", 0, '1', 0, "10:00:00;00", 1},
        {kPal, "10:00:00;00", 1, '2', 0, "12:00:00;00", 3},
        {kPal, "00:00:00;00", 8, '2', 0, "00:00:00;20", 10},
        {kPal, "00:00:00;20", 10, '5', 0, "00:00:00;20", 10},      // frame 25 does not exist at 25
        {kNtsc, "00:00:00;20", 10, '5', 0, "00:00:00;25", 11},
        {kPal, "19:00:00;00", 0, '2', 0, "19:00:00;00", 0},        // 29 hours
        {kPal, "12:34:56;07", 11, BS, 0, "12:34:56;00", 10},
        {kPal, "12:34:56;00", 10, BS, 0, "12:34:56;00", 8},
        {kPal, "12:34:56;00", 8, BS, 0, "12:34:50;00", 7},
        {kPal, "12:34:56;07", 3, '0', 5, "12:00:00;07", 3},        // selection fill
        {kPal, "12:34:56;07", 0, '1', 11, "11:11:11;11", 0},
        {kPal, "12:34:56;07", 2, '2', 3, "12:22:56;07", 3},        // caret 2 steps past the ":"
        {kPal, "12:34:56;07", 3, '5', 5, "12:54:56;07", 4},        // "5" ignores the selection
        {kPal, "12:34:56;07", 0, 'a', 0, "12:34:56;07", 0},        // a letter is refused
        {kPal, "12:34:56;07", 0, BS, 0, "02:34:56;07", 0},
        {kPal, "12:34:56;07", 3, BS, 0, "12:04:56;07", 2},
        {kPal, "12:34:56;07", 11, '3', 0, "12:34:56;03", 11},      // at the end: the last digit
        {kPal, "12:34:56;07", 2, '6', 0, "12:34:56;07", 2},        // minutes tens at most 5
        {kPal, "12:34:56;07", 5, '9', 0, "12:34:56;07", 5},        // past ":" to seconds tens: at most 5
        {kPal, "12:34:56;07", 5, '4', 0, "12:34:46;07", 7},
        {kPal, "20:00:00;00", 1, '4', 0, "20:00:00;00", 1},        // 24 hours
        {kPal, "20:00:00;00", 1, '3', 0, "23:00:00;00", 3},
        {kPal, "00:00:00;05", 9, '2', 0, "00:00:00;05", 9},        // frames 25 at 25 fps
        {kNtsc, "00:00:00;05", 9, '2', 0, "00:00:00;25", 10},
        {kPal, "00:00:00;00", 9, '3', 0, "00:00:00;00", 9},        // frames tens at most 2
        {kPal, "00:00:00;00", -4, '1', 0, "10:00:00;00", 1},
        {kPal, "00:00:00;00", 40, '1', 0, "00:00:00;01", 11},
        {kPal, "", 0, '1', 0, "", 1},                              // nothing to overwrite
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(Name(r.s) + " \"" + r.text + "\" caret " + std::to_string(r.caret) + " key " +
                     std::to_string(r.key) + " sel " + std::to_string(r.sel));
        const KeyResult k = Key(r.s, r.text, r.caret, r.key, r.sel);
        EXPECT_EQ(k.text, r.want);
        EXPECT_EQ(k.caret, r.want_caret);
        // The key code comes back as 0 for accepted and refused keys alike, so whoever passes it
        // on has no character left to insert a second time.
        EXPECT_EQ(k.key, 0);
        EXPECT_EQ(k.shared, r.want);   // the shared edit text follows every call
    }
}

}  // namespace
