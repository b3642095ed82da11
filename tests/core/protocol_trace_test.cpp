#include "core/protocol_trace.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "tests/core/temp_home.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;
using platform::LocalDateTime;
using qvx_test::ReadBytes;
using qvx_test::TempHome;

LocalDateTime At(int h, int m, int s, int ms) { return {2026, 5, 4, h, m, s, ms, 1}; }

TEST(TraceLine, MarksDirectionAndResendAndWritesEveryByteInHex) {
    const std::string datagram("\x31\x05\x07\x21\x00\x20\x01", 7);
    const struct { int16_t direction; int16_t resend; const char* want; } rows[] = {
        {-1, 0, "13:34:56_48896.3_TX_= 31 5 7 21 0 20 1"},
        {-1, -1, "13:34:56_48896.3_RETRY_TX_= 31 5 7 21 0 20 1"},
        {-1, 5, "13:34:56_48896.3_RETRY_TX_= 31 5 7 21 0 20 1"},
        {0, 0, "13:34:56_48896.3_RX_= 31 5 7 21 0 20 1"},
        {1, -1, "13:34:56_48896.3_RX_= 31 5 7 21 0 20 1"},   // resend flag only for sent
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.direction) + "/" + std::to_string(r.resend));
        EXPECT_EQ(TraceLine(At(13, 34, 56, 300), r.direction, datagram, r.resend), r.want);
    }
    EXPECT_EQ(TraceLine(At(1, 0, 0, 0), 0, std::string("\x00\x0A\xFF\x10\x0F", 5), 0),
              "01:00:00_3600_RX_= 0 A FF 10 F");
    EXPECT_EQ(TraceLine(At(1, 0, 0, 0), -1, "", 0), "01:00:00_3600_TX_=");
}

TEST(TraceLine, SecondsSinceMidnightInShortestSinglePrecisionForm) {
    const struct { LocalDateTime t; const char* want; } rows[] = {
        {At(12, 34, 56, 520), "45296.52"},
        {At(12, 34, 56, 523), "45296.52"},   // 7 significant digits at most
        {At(13, 34, 56, 300), "48896.3"},
        {At(0, 0, 0, 0), "0"},
        {At(0, 0, 0, 1), "0.001"},
        {At(0, 0, 1, 250), "1.25"},
        {At(0, 2, 3, 456), "123.456"},
        {At(10, 0, 0, 0), "36000"},
        {At(23, 59, 59, 999), "86400"},      // as single precision rounds it
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        EXPECT_EQ(TraceSecondsText(r.t), r.want);
    }
}

class TraceFiles : public ::testing::Test {
protected:
    TempHome home;
    platform::ManualClock clock{At(13, 34, 56, 300)};
    ServerChannelSettings channels;
    ProtocolTrace trace{clock, home.str(), channels};
    const std::string header =
        "\r\nSTART OF NEW EVENT FOR SV7 (Studio 2 Rec).\r\n\r\n"
        "Time, Seconds From Midnight, TX=QVX Sent and RX=QVX Receive, 4 Byte UDP Header, 1 Byte "
        "Codec (Zero Based), Command Data\r\n\r\n";

    void SetUp() override { channels.ChannelLabel[7] = "Studio 2 Rec"; }
};

TEST_F(TraceFiles, AnActionsTraceIsByteExact) {
    trace.OpenTraceFile(7);
    EXPECT_EQ(trace.ChannelTrace(7), true);
    const uint8_t sent[] = {0x31, 0x05, 0x07, 0x21, 0x00, 0x20, 0x01};
    trace.WriteTraceLine(7, -1, sent, 0);
    clock.Advance(50ms);
    trace.WriteTraceLine(7, -1, sent, -1);
    clock.Advance(12ms);
    trace.WriteTraceLine(7, 0, std::string("\x31\x05\x07\x21\x00\x10\x01", 7), 0);
    trace.CloseTraceFile(7);
    EXPECT_EQ(trace.ChannelTrace(7), false);
    trace.WriteTraceLine(7, 0, std::string("\x01", 1), 0);   // closed: dropped

    EXPECT_EQ(ReadBytes(home / "Trace_SV_7_20260504.txt"),
              header +
                  "13:34:56_48896.3_TX_= 31 5 7 21 0 20 1\r\n"
                  "13:34:56_48896.35_RETRY_TX_= 31 5 7 21 0 20 1\r\n"
                  "13:34:56_48896.36_RX_= 31 5 7 21 0 10 1\r\n");
}

TEST_F(TraceFiles, EachActionAppendsAnOpeningBlockToTheDaysFile) {
    trace.OpenTraceFile(7);
    trace.OpenTraceFile(7);   // already open: nothing, the open file is kept
    trace.CloseTraceFile(7);
    clock.Advance(1000ms);
    trace.OpenTraceFile(7);
    trace.WriteTraceLine(7, 0, std::string("\xAB", 1), 0);
    trace.CloseTraceFile(7);
    EXPECT_EQ(ReadBytes(home / "Trace_SV_7_20260504.txt"),
              header + header + "13:34:57_48897.3_RX_= AB\r\n");
}

TEST_F(TraceFiles, ATraceRunningPastMidnightStaysInItsFirstFile) {
    clock.SetLocal({2026, 5, 4, 23, 59, 59, 900, 1});
    trace.OpenTraceFile(7);
    clock.Advance(200ms);
    trace.WriteTraceLine(7, -1, std::string("\x20\x01", 2), 0);
    trace.WriteTraceNote(7, "00:00:00_0.1_EVENT_START_= SV7");   // a note goes with the lines
    trace.CloseTraceFile(7);
    EXPECT_EQ(ReadBytes(home / "Trace_SV_7_20260504.txt"),
              header + "00:00:00_0.1_TX_= 20 1\r\n00:00:00_0.1_EVENT_START_= SV7\r\n");
    EXPECT_FALSE(std::filesystem::exists(home / "Trace_SV_7_20260505.txt"));

    trace.OpenTraceFile(7);   // the next action opens the new day's file
    trace.CloseTraceFile(7);
    EXPECT_EQ(ReadBytes(home / "Trace_SV_7_20260505.txt"), header);
}

TEST_F(TraceFiles, MarksFollowOpeningAndClosingOnly) {
    EXPECT_EQ(trace.ChannelTrace(0), false);
    trace.SetTraceEnabled(true);
    EXPECT_EQ(trace.ChannelTrace(0), true);

    // Lines for a channel that was never opened create nothing; closing it changes nothing.
    trace.WriteTraceLine(3, -1, std::string("\x20", 1), 0);
    trace.CloseTraceFile(3);
    EXPECT_EQ(trace.ChannelTrace(3), false);
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));

    // Channel 0 (the QC channel) has a file of its own; closing it leaves the switch alone.
    trace.OpenTraceFile(0);
    EXPECT_TRUE(trace.IsOpen(0));
    trace.CloseTraceFile(0);
    EXPECT_EQ(trace.ChannelTrace(0), true);

    // Out of range: ignored.
    trace.OpenTraceFile(97);
    trace.OpenTraceFile(-1);
    EXPECT_EQ(trace.ChannelTrace(97), false);
    trace.WriteTraceLine(97, 0, std::string("\x01", 1), 0);
}

TEST_F(TraceFiles, ATraceThatCannotOpenStaysUnmarked) {
    ProtocolTrace nowhere{clock, home / "missing folder", channels};
    nowhere.OpenTraceFile(7);
    EXPECT_EQ(nowhere.ChannelTrace(7), false);
    nowhere.WriteTraceLine(7, -1, std::string("\x20", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(home / "missing folder"));
}

TEST_F(TraceFiles, LabelsAreWrittenInTheStationsCodePage) {
    channels.ChannelLabel[12] = "Régie Ж";
    trace.OpenTraceFile(12);
    trace.CloseAll();
    EXPECT_EQ(trace.IsOpen(12), false);
    const std::string text = ReadBytes(home / "Trace_SV_12_20260504.txt");
    EXPECT_NE(text.find("START OF NEW EVENT FOR SV12 (R\xE9gie ?).\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// A datagram line or a note the disk had no room for is taken back whole (a file-size limit a
// few bytes on stands in for the full disk), so the next line begins a line of its own; a note
// goes only into a file the trace made.
TEST_F(TraceFiles, ALineOrNoteTheDiskHadNoRoomForIsTakenBackWhole) {
    const uint8_t sent[] = {0x31, 0x05, 0x07, 0x21, 0x00, 0x20, 0x01};
    struct Row { const char* name; std::function<void(ProtocolTrace&)> write; };
    const Row rows[] = {
        {"datagram line", [&](ProtocolTrace& t) { t.WriteTraceLine(7, -1, sent, 0); }},
        {"note", [](ProtocolTrace& t) { t.WriteTraceNote(7, "13:34:56_48896.3_EVENT_START_= SV7"); }},
    };
    const std::string path = home / "Trace_SV_7_20260504.txt";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(path);
        trace.OpenTraceFile(7);
        const std::string before = ReadBytes(path);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        limited.rlim_cur = before.size() + 5;
        void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        r.write(trace);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(ReadBytes(path), before);
        // With room again, the line is written whole after what was there.
        r.write(trace);
        const std::string after = ReadBytes(path);
        ASSERT_GT(after.size(), before.size());
        EXPECT_EQ(after.substr(0, before.size()), before);
        EXPECT_EQ(after.find("\r\n", before.size()), after.size() - 2) << after.substr(before.size());
        trace.CloseTraceFile(7);
    }
    // Not traced, or the file gone with the trace open: no note, and no file made.
    trace.WriteTraceNote(7, "closed");
    trace.OpenTraceFile(7);
    std::filesystem::remove(path);
    trace.WriteTraceNote(7, "gone");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace qvx
