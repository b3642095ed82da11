// The timecode reader's lines and the clock they set: only the last complete line of a read,
// only well-formed plausible times, never around midnight, never the second the clock shows;
// a refusal of the clock service is logged once and the device server goes on.
#include <gtest/gtest.h>

#include "device_server/timecode_reader.h"
#include "tests/device_server/test_device_server.h"

using namespace brindle_test;
using brindle::ReaderTime;

TEST(TimecodeReader, LinesAreTakenWholeAndOnlyPlausibleTimesPass) {
    struct Row { const char* what; std::string buffer; std::optional<ReaderTime> want; std::string tail; };
    const Row rows[] = {
        {"one line", "\n12:34:56\r", ReaderTime{12, 34, 56}, ""},
        {"the second of two, the third's start stays", "\n12:34:56\r\n12:34:57\r\n12:3", ReaderTime{12, 34, 57}, "\n12:3"},
        {"no CR yet", "\n12:34:56", std::nullopt, "\n12:34:56"},
        {"first minute of the day", "\n00:00:30\r", std::nullopt, ""},
        {"last minute of the day", "\n23:59:59\r", std::nullopt, ""},
        {"00:01 is fine", "\n00:01:00\r", ReaderTime{0, 1, 0}, ""},
        {"hour 24", "\n24:00:00\r", std::nullopt, ""},
        {"minute 60", "\n12:60:00\r", std::nullopt, ""},
        {"second 60", "\n12:00:60\r", std::nullopt, ""},
        {"nine characters", "\n1:34:56\r", std::nullopt, ""},
        {"eleven characters", "\n112:34:56\r", std::nullopt, ""},
        {"no LF", "x12:34:56\r", std::nullopt, ""},
        {"other separators", "\n12.34.56\r", std::nullopt, ""},
        {"not digits", "\n1 :34:5x\r", std::nullopt, ""},
        {"a bad last line spoils a good earlier one", "\n12:34:56\r\n99:99:99\r", std::nullopt, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string buffer = r.buffer;
        EXPECT_EQ(brindle::TakeTimecodeReaderLine(buffer), r.want);
        EXPECT_EQ(buffer, r.tail);
    }
}

namespace {

struct ReaderFixture {
    TestDeviceServer t;
    qvx::RouterSim* reader = nullptr;   // a pty peer that writes what the reader sends
    ReaderFixture() {
        reader = &t.AddRouter(3, 1, 1);
        t.Section(3, "Port_Enable=1\r\nDevice_Type=3\r\nID_Number=1\r\nProtocol=1\r\n");
        t.Start();
    }
    void Send(const std::string& text) {
        reader->line().Write(text);
        for (int i = 0; i < 200 && t.ds->pump().comPORT(3).InBufferCount() < static_cast<int>(text.size()); ++i)
            t.loop.RunOnce(1);
        t.Step(std::chrono::milliseconds(40));
    }
};

}  // namespace

TEST(TimecodeReader, SetsTheTimeOfDayButNotTheDate) {
    ReaderFixture f;   // the clock shows 2026-03-14 10:00:00
    f.Send("\n12:34:56\r");
    ASSERT_EQ(f.t.services.ClockSets().size(), 1u);
    const platform::LocalDateTime set = f.t.services.ClockSets()[0];
    EXPECT_EQ(set.year, 2026);
    EXPECT_EQ(set.month, 3);
    EXPECT_EQ(set.day, 14);
    EXPECT_EQ(set.hour, 12);
    EXPECT_EQ(set.minute, 34);
    EXPECT_EQ(set.second, 56);

    // The clock already shows that second: nothing is set.
    const platform::LocalDateTime now = f.t.clock.LocalNow();
    char line[16];
    std::snprintf(line, sizeof line, "\n%02d:%02d:%02d\r", now.hour, now.minute, now.second);
    f.Send(line);
    EXPECT_EQ(f.t.services.ClockSets().size(), 1u);

    // Two lines and the start of a third: the second is used, the third completes later.
    f.Send("\n13:00:01\r\n13:00:02\r\n13:0");
    ASSERT_EQ(f.t.services.ClockSets().size(), 2u);
    EXPECT_EQ(f.t.services.ClockSets()[1].second, 2);
    f.Send("0:03\r\n23:59:");
    ASSERT_EQ(f.t.services.ClockSets().size(), 3u);
    EXPECT_EQ(f.t.services.ClockSets()[2].second, 3);
}

TEST(TimecodeReader, AroundMidnightTheTimeGoesToTheDayNearestTheClock) {
    // A clock minutes off across midnight: the reader's time belongs to the day that puts it
    // nearest the clock, never a whole day back or on.
    struct Row {
        platform::LocalDateTime clock;
        const char* line;
        int day, hour, minute;
    };
    const Row rows[] = {
        {{2026, 3, 14, 23, 57, 30, 0, 6}, "\n00:01:30\r", 15, 0, 1},   // slow clock: the reader is past midnight
        {{2026, 3, 15, 0, 2, 30, 0, 0}, "\n23:58:30\r", 14, 23, 58},   // fast clock: the reader is before it
        {{2026, 3, 14, 12, 0, 0, 0, 6}, "\n00:05:00\r", 14, 0, 5},     // twelve hours off: the clock's own day
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line + 1);
        ReaderFixture f;
        f.t.clock.SetLocal(r.clock);
        f.Send(r.line);
        ASSERT_EQ(f.t.services.ClockSets().size(), 1u);
        const platform::LocalDateTime set = f.t.services.ClockSets()[0];
        EXPECT_EQ(set.year, 2026);
        EXPECT_EQ(set.month, 3);
        EXPECT_EQ(set.day, r.day);
        EXPECT_EQ(set.hour, r.hour);
        EXPECT_EQ(set.minute, r.minute);
    }
}

TEST(TimecodeReader, ARefusedClockIsLoggedOnceAndTheServerGoesOn) {
    ReaderFixture f;
    f.t.services.SetClockResult(platform::ClockSetResult::NotPermitted);
    f.Send("\n12:34:56\r");
    f.Send("\n12:34:58\r");
    const std::string log = qvx_test::ReadBytes(f.t.home / "Brindle_20260314.TXT");
    const std::string line = "Timecode reader on Com port 3: the clock could not be set to 12:34:56";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("Timecode reader", log.find(line) + 1), std::string::npos) << "logged once";
    f.t.services.SetClockResult(platform::ClockSetResult::Set);
    f.Send("\n12:35:00\r");
    EXPECT_EQ(f.t.ds->timecode_reader().ClockSets(), 1);
}
