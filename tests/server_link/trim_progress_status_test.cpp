// The trim senders against the simulator, the progress arithmetic of the panels' progress bars
// and the channel status line a partner station asks for.
#include <gtest/gtest.h>

#include <string>

#include "server_link/channel_progress.h"
#include "server_link/server_command.h"
#include "server_link/status_texts.h"
#include "server_link/trim_senders.h"
#include "tests/server_link/decoder_test_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;


std::string LastBlock(SimCodec& codec) {
    const auto blocks = codec.ReceivedBlocks();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (!it->empty() && static_cast<uint8_t>((*it)[0]) == server_command::kTrim.Code() >> 8) return *it;
    return {};
}

TEST(TrimSenders, SendTheTrimBlockWithTheTwoTimecodes) {
    struct Row {
        bool pal;
        bool front;
        const char* first;
        const char* second;
        std::string want;
    };
    const Row rows[] = {
        // A front trim keeps the clip up to the frame before the mark in.
        {false, true, "01:00:00;00", "01:00:10;05", Bytes({0xA8, 0x11, 0x00, 0x00, 0x00, 0x01, 0x04, 0x10, 0x00, 0x01})},
        // ... and before midnight comes the last frame of 23:59:59, at either rate.
        {false, true, "00:00:00;00", "00:00:00;00", Bytes({0xA8, 0x11, 0x00, 0x00, 0x00, 0x00, 0x29, 0x59, 0x59, 0x23})},
        {true, true, "10:20:30;12", "00:00:00;00", Bytes({0xA8, 0x11, 0x12, 0x30, 0x20, 0x10, 0x24, 0x59, 0x59, 0x23})},
        {true, true, "00:00:10;00", "00:01:00;00", Bytes({0xA8, 0x11, 0x00, 0x10, 0x00, 0x00, 0x24, 0x59, 0x00, 0x00})},
        // A back trim keeps the clip from the mark out to its end, as they stand; no drop-frame bit.
        {false, false, "01:02:03;29", "01:05:00;00", Bytes({0xA8, 0x11, 0x29, 0x03, 0x02, 0x01, 0x00, 0x00, 0x05, 0x01})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.first) + (r.front ? " front " : " back ") + r.second + (r.pal ? " PAL" : ""));
        TestStation t;
        t.Serve(1);
        t.config.station.video_standard_pal = r.pal;
        t.Start();
        const VideoStandard vs = StandardOf(r.pal);
        const Timecode first = Timecode::FromTextFields(vs, r.first), second = Timecode::FromTextFields(vs, r.second);
        if (r.front) SendTrimFront(t.link, 1, first, second);
        else SendInOut(t.link, 1, first, second);
        t.Advance(20);
        EXPECT_EQ(LastBlock(t.Sim(1)), r.want);
        // Tag 0, to the channel alone.
        ASSERT_FALSE(t.Sim(1).ReceivedDatagrams().empty());
        EXPECT_EQ(t.Sim(1).ReceivedDatagrams().back().datagram[1], '\0');
    }
}

TEST(TrimSenders, GoToTheChannelAloneNeverToItsProtectPartner) {
    TestStation t;
    LinkChannelConfig& main = t.Serve(1);
    t.Serve(2, 2);
    main.protect_server = 2;
    main.protect_play = 1;
    main.protect_record = 1;
    t.Start();
    SendInOut(t.link, 1, Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:01;00"),
              Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:02;00"));
    t.Advance(20);
    EXPECT_FALSE(LastBlock(t.Sim(1)).empty());
    EXPECT_TRUE(LastBlock(t.Sim(2)).empty());
}

TEST(ComputeProgress, ThePositionBetweenStartAndEndAsAWholePercentage) {
    struct Row {
        const char* start;
        const char* position;
        const char* end;
        int want;
        VideoStandard vs = VideoStandard::Ntsc;
    };
    const Row rows[] = {
        {"00:00:00;00", "00:00:05;00", "00:00:10;00", 50},
        {"01:00:00;00", "01:00:00;00", "01:01:00;00", 0},     // at the start
        {"01:00:00;00", "00:59:00;00", "01:01:00;00", 0},     // before it
        {"01:00:00;00", "01:01:00;00", "01:01:00;00", 100},   // at the end
        {"01:00:00;00", "02:00:00;00", "01:01:00;00", 100},   // past it
        {"01:00:00;00", "01:00:30;00", "01:00:00;00", 0},     // start equals end
        {"23:59:00;00", "00:00:00;00", "00:01:00;00", 50},    // across midnight
        {"23:59:00;00", "23:59:30;00", "00:01:00;00", 25},
        {"23:59:00;00", "12:00:00;00", "00:01:00;00", 100},   // past the end of a span over midnight
        {"23:59:00;00", "23:59:00;00", "00:01:00;00", 0},
        {"23:59:00;00", "00:00:00;00", "00:01:00;00", 50, VideoStandard::Pal},
        {"00:00:00;00", "00:00:01;00", "00:00:08;00", 13},    // 12.5 %: a half rounds up
        {"00:00:00;00", "00:00:01;00", "00:00:03;00", 33},
        {"00:00:00;00", "00:00:02;00", "00:00:03;00", 67},
        {"00:00:00;00", "00:00:00;01", "10:00:00;00", 0},     // a trace of progress shows nothing yet
        {"00:00:00;00", "00:00:05;00", "0:00:10;00", 0},      // not eleven characters
        {"", "00:00:05;00", "00:00:10;00", 0},
        {"00:00:00;00", "00:00:05;00 ", "00:00:10;00", 0},
        {"xx:yy:zz;ww", "00:00:05;00", "00:00:10;00", 50},   // fields that are no numbers read 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.start) + " / " + r.position + " / " + r.end);
        EXPECT_EQ(ComputeProgress(r.vs, r.start, r.position, r.end), r.want);
    }
}

TEST(ComputeProgress, NinetySegmentsRoundHalvesToEven) {
    const std::pair<int, int> rows[] = {{0, 0}, {100, 90}, {50, 45}, {45, 40}, {55, 50}, {5, 4}, {15, 14}, {1, 1}, {99, 89}};
    for (auto [percent, segments] : rows) EXPECT_EQ(ProgressSegments(percent), segments) << percent;
}

TEST(ComputeProgress, AChannelsProgressThroughItsClipOrItsRecording) {
    DecoderStation t;
    t.Serve(1);
    t.Start();
    ChannelLinkRecord& c = t.Ch(1);
    ClipInfoSlot& clip = *LinkRecords::ClipInfo(t.decoders, 1);
    ChannelState& state = *LinkRecords::States(t.link, 1);
    clip.ClipInfoSOM = TcValue("10:00:00;00");
    clip.ClipInfoEOM = TcValue("10:00:40;00");
    c.ChannelTimecode = TcValue("10:00:10;00");
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 1), 25);
    // Recording: the share of the planned duration, 100 without one.
    state.Recording = true;
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 1), 100);
    c.ChannelRecordDuration = "00:00:00;00";
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 1), 100);
    c.ChannelRecordDuration = "00:00:20;00";
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 1), 50);
    // A recording planned across midnight.
    clip.ClipInfoSOM = TcValue("23:50:00;00");
    c.ChannelRecordDuration = "00:20:00;00";
    c.ChannelTimecode = TcValue("00:05:00;00");
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 1), 75);
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, 97), 0);
    EXPECT_EQ(ChannelProgress(t.link, t.decoders, -1), 0);
}

TEST(ChannelStatusLine, SevenFieldsEachEndedByFF) {
    DecoderStation t;
    LinkChannelConfig& cc = t.Serve(4, 3);
    cc.label = "Studio Ä";
    t.Start();
    ChannelLinkRecord& c = t.Ch(4);
    c.ChannelLoadedID = std::string("PROMO\0\0\0", 8);
    c.ChannelLoadedID32 = "PROMO-Été";
    LinkRecords::ClipInfo(t.decoders, 4)->ClipInfoDescription = "Evening news";
    LinkRecords::States(t.link, 4)->StatusText = "PLAY";
    const std::string ff(1, '\xFF');
    EXPECT_EQ(BuildChannelStatusLine(t.link, t.decoders, 4),
              "Studio \xC4" + ff + "127.0.0.1" + ff + "3" + ff + std::string("PROMO\0\0\0", 8) + ff + "Evening news" + ff +
                  "PROMO-\xC9t\xE9" + ff + "PLAY" + ff);
}

TEST(ChannelStatusLine, NothingLoadedLeavesTheClipFieldsEmpty) {
    DecoderStation t;
    t.Serve(2).label = "SV2";
    t.Start();
    // The description of the clip ejected before stays in its slot, but it describes nothing now.
    LinkRecords::ClipInfo(t.decoders, 2)->ClipInfoDescription = "Old clip";
    LinkRecords::States(t.link, 2)->StatusText = "STOP";
    const std::string ff(1, '\xFF');
    EXPECT_EQ(BuildChannelStatusLine(t.link, t.decoders, 2),
              "SV2" + ff + "127.0.0.1" + ff + "1" + ff + ff + ff + ff + "STOP" + ff);
    EXPECT_EQ(BuildChannelStatusLine(t.link, t.decoders, 97), "");
}

TEST(ChannelStatusLine, AFieldNeverCarriesTheFieldEnd) {
    DecoderStation t;
    t.Serve(3).label = "Salle ÿ";   // the one letter Windows-1252 writes as FF
    t.Start();
    t.Ch(3).ChannelLoadedID = std::string("A\xFF" "B\0\0\0\0\0", 8);
    const std::string line = BuildChannelStatusLine(t.link, t.decoders, 3);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\xFF'), 7);
    EXPECT_EQ(line.substr(0, 8), "Salle ?\xFF");
}

}  // namespace
}  // namespace qvx
