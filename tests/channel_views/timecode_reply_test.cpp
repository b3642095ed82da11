// Time code and loaded-ID replies: the channel tables, the time left and what the panels,
// segmenting views and the QC view show.
#include <gtest/gtest.h>

#include "tests/channel_views/view_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;


using VC = ViewControl;

std::string TimecodeReply(int f, int s, int m, int h) { return Bytes({0x74, 0x04, f, s, m, h}); }
const std::string kId = std::string("PROMO1\0\0", 8);

TEST(TimecodeReply, BcdTimecodeReachesTheTablesAndEveryWindowShowingTheChannel) {
    ViewStation t;
    RecordingView panel, other_panel, seg, qc;
    t.OpenPanel(panel, 3, 5);
    t.OpenPanel(other_panel, 4, 6);
    t.OpenSegmentingView(seg, 2, 5);
    t.OpenQCView(qc).ShowPicon(7, 5);
    LinkRecords::ClipInfo(t.decoders, 5)->ClipInfoEOM = TcValue("10:30:00;00");

    t.decoders.DecodeTimecodeReply(DecoderStation::Reply(5, TimecodeReply(0x45, 0x30, 0x10, 0x08)));
    EXPECT_EQ(t.Ch(5).ChannelTimecode.Text(), "08:10:30;05");   // the drop-frame bit is not shown
    EXPECT_EQ(t.Ch(5).ChannelTimeRemaining.Text(), "02:19:29;25");
    EXPECT_EQ(panel.TimecodeShown(), "08:10:30;05");
    EXPECT_EQ(panel.Caption(VC::lblTC, 1), "08:");
    EXPECT_EQ(panel.Caption(VC::lblTC, 4), "05");
    EXPECT_EQ(panel.Caption(VC::lblDurRem), "02:19:29;25");
    EXPECT_EQ(seg.TimecodeShown(), "08:10:30;05");
    EXPECT_EQ(qc.Caption(VC::lblPiconTC, 7), "08:10:30;05");
    EXPECT_EQ(qc.Caption(VC::lblTC, 1), "<unset>");      // the QC panel shows channel 0
    EXPECT_EQ(other_panel.writes, 0);

    // Channel 0 with the QC view open: only the QC view's own panel.
    t.decoders.DecodeTimecodeReply(DecoderStation::Reply(0, TimecodeReply(0, 0, 0, 0x09)));
    EXPECT_EQ(qc.TimecodeShown(), "09:00:00;00");
    EXPECT_EQ(panel.TimecodeShown(), "08:10:30;05");
    // With the QC view closed nothing is shown, the tables still fill.
    t.CloseQCView();
    t.decoders.DecodeTimecodeReply(DecoderStation::Reply(0, TimecodeReply(0, 0, 0, 0x10)));
    EXPECT_EQ(qc.TimecodeShown(), "09:00:00;00");
    EXPECT_EQ(t.Ch(0).ChannelTimecode.Text(), "10:00:00;00");
    t.decoders.DecodeTimecodeReply(DecoderStation::Reply(5, TimecodeReply(1, 2, 3, 4)));
    EXPECT_EQ(qc.Caption(VC::lblPiconTC, 7), "08:10:30;05");   // picons only while it is open
}

TEST(TimecodeReply, TimeLeftOfTheClipOrOfTheRecording) {
    struct Row { const char* name; bool recording; const char* duration; const char* som; const char* eom; const char* want; };
    const Row rows[] = {
        {"playing", false, "", "10:00:00;00", "10:30:00;00", "00:20:00;00"},
        {"playing past the end", false, "", "09:00:00;00", "10:00:00;00", "23:50:00;00"},
        {"recording, no duration", true, "", "10:00:00;00", "00:00:00;00", "00:00:00;00"},
        {"recording, zero duration", true, " 00:00:00;00 ", "10:00:00;00", "00:00:00;00", "00:00:00;00"},
        {"recording", true, "01:00:00;00", "10:00:00;00", "00:00:00;00", "00:50:00;00"},
        {"recording over midnight", true, "02:00:00;00", "23:00:00;00", "00:00:00;00", "00:50:00;00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ViewStation t;
        LinkRecords::States(t.link, 2)->Recording = r.recording;
        t.Ch(2).ChannelRecordDuration = r.duration;
        LinkRecords::ClipInfo(t.decoders, 2)->ClipInfoSOM = TcValue(r.som);
        LinkRecords::ClipInfo(t.decoders, 2)->ClipInfoEOM = TcValue(r.eom);
        // 10:10:00;00, or 00:10:00;00 for the recording that passed midnight.
        const int hours = std::string(r.name) == "recording over midnight" ? 0x00 : 0x10;
        t.decoders.DecodeTimecodeReply(DecoderStation::Reply(2, TimecodeReply(0, 0, 0x10, hours)));
        EXPECT_EQ(t.Ch(2).ChannelTimeRemaining.Text(), r.want);
    }
}

// What the panels show as Remaining never wraps round a day: a time code past the clip's end (or
// past a recording's planned length), or any time code with no clip loaded, leaves nothing, and
// reads 00:00:00;00 on the channel panel and the QC view's panel alike. A clip that runs over
// midnight still counts down across it. The channel's table keeps the day-wrapped count.
TEST(TimecodeReply, RemainingShownNeverWrapsToADay) {
    struct Row {
        const char* name;
        bool recording;
        bool loaded;
        const char* duration;
        const char* som;
        const char* eom;
        int f, s, m, h;          // the time code, BCD
        const char* shown;
    };
    const Row rows[] = {
        {"playing", false, true, "", "10:00:00;00", "10:30:00;00", 0, 0, 0x10, 0x10, "00:20:00;00"},
        {"played past its end", false, true, "", "09:00:00;00", "10:00:00;00", 0, 0, 0x10, 0x10, "00:00:00;00"},
        {"no clip loaded", false, false, "", "", "", 0x08, 0x16, 0x00, 0x00, "00:00:00;00"},
        {"a clip over midnight", false, true, "", "23:59:00;00", "00:01:00;00", 0, 0x30, 0x59, 0x23, "00:01:30;00"},
        {"at the clip's end", false, true, "", "10:00:00;00", "10:30:00;00", 0, 0, 0x30, 0x10, "00:00:00;00"},
        {"recording", true, true, "01:00:00;00", "10:00:00;00", "", 0, 0, 0x10, 0x10, "00:50:00;00"},
        {"recording past its length", true, true, "00:05:00;00", "10:00:00;00", "", 0, 0, 0x10, 0x10, "00:00:00;00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ViewStation t;
        RecordingView panel, qc;
        t.OpenPanel(panel, 1, 2);
        t.OpenQCView(qc);
        for (int ch : {0, 2}) {
            LinkRecords::States(t.link, ch)->Recording = r.recording;
            t.Ch(ch).ChannelRecordDuration = r.duration;
            if (r.loaded) {
                LinkRecords::ClipInfo(t.decoders, ch)->ClipInfoSOM = TcValue(r.som);
                LinkRecords::ClipInfo(t.decoders, ch)->ClipInfoEOM = TcValue(r.eom);
            } else {
                t.decoders.DecodeNothingLoadedReply(DecoderStation::Reply(ch, Bytes({0xD0, 0x03})));
            }
            t.decoders.DecodeTimecodeReply(DecoderStation::Reply(ch, TimecodeReply(r.f, r.s, r.m, r.h)));
        }
        EXPECT_EQ(panel.Caption(VC::lblDurRem), r.shown);
        EXPECT_EQ(qc.Caption(VC::lblDurRem), r.shown);
    }
}

// Odd fields show as the server sent them, and the time left is counted from the fields as read.
TEST(TimecodeReply, OddFieldsShowAsReceived) {
    struct Row { const char* name; bool pal; int f, s, m, h; const char* shown; const char* left; };
    const Row rows[] = {
        {"frame 27 at 25", true, 0x27, 0x00, 0x00, 0x10, "10:00:00;27", "00:29:58;23"},
        {"frame 29 at 25", true, 0x29, 0x59, 0x59, 0x09, "09:59:59;29", "00:29:59;21"},
        {"seconds 75", false, 0x00, 0x75, 0x00, 0x10, "10:00:75;00", "00:28:45;00"},
        {"a digit above 9", false, 0x3A, 0x1E, 0x00, 0x10, "10:00:01;03", "00:29:58;27"},
        {"hour flags", false, 0x00, 0x00, 0x00, 0xD0, "10:00:00;00", "00:30:00;00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ViewStation t;
        t.config.station.video_standard_pal = r.pal;
        t.Start();
        RecordingView panel;
        t.OpenPanel(panel, 1, 4);
        LinkRecords::ClipInfo(t.decoders, 4)->ClipInfoEOM = TcValue("10:30:00;00");
        t.decoders.DecodeTimecodeReply(DecoderStation::Reply(4, TimecodeReply(r.f, r.s, r.m, r.h)));
        EXPECT_EQ(t.Ch(4).ChannelTimecode.Text(), r.shown);
        EXPECT_EQ(panel.TimecodeShown(), r.shown);
        EXPECT_EQ(t.Ch(4).ChannelTimeRemaining.Text(), r.left);
        EXPECT_EQ(panel.Caption(VC::lblDurRem), r.left);
    }
}

TEST(TimecodeReply, DataOfAnotherLengthEmptiesTheTimecode) {
    ViewStation t;
    RecordingView panel;
    t.OpenPanel(panel, 1, 2);
    t.decoders.DecodeTimecodeReply(DecoderStation::Reply(2, Bytes({0x74, 0x04, 1, 2, 3})));
    EXPECT_EQ(t.Ch(2).ChannelTimecode.Text(), "");
    EXPECT_EQ(t.Ch(2).ChannelTimeRemaining.Text(), "00:00:00;00");
    EXPECT_EQ(panel.TimecodeShown(), "");
}

// The panels show a new ID once; the QC picons show it at every reply (a watchdog's mark or a
// page's empty label gives way to it), while the clip information is still asked only once.
TEST(LoadedIdReply, ANewIdAsksForItsClipInformationOnce) {
    ViewStation t;
    t.Serve(3);
    t.Start();
    RecordingView panel, seg, qc;
    t.OpenPanel(panel, 2, 3);
    t.OpenSegmentingView(seg, 1, 3);
    t.OpenQCView(qc).ShowPicon(2, 3);
    const std::string reply = Bytes({0xD8, 0x03}) + kId;
    t.decoders.DecodeLoadedIdReply(DecoderStation::Reply(3, reply));
    qc.SetCaption(VC::lblPiconID, 2, "KRT FAULT");
    t.decoders.DecodeLoadedIdReply(DecoderStation::Reply(3, reply));
    EXPECT_EQ(t.Ch(3).ChannelLoadedID, kId);
    EXPECT_EQ(t.Ch(3).ChannelCachedID, kId);
    EXPECT_EQ(t.decoders.ClipInfo(3)->ClipInfoRequestedID, kId);
    EXPECT_EQ(panel.Caption(VC::lblID), "PROMO1");
    EXPECT_EQ(seg.Caption(VC::lblID), "PROMO1");
    EXPECT_EQ(qc.Caption(VC::lblPiconID, 2), "PROMO1");
    EXPECT_EQ(panel.writes, 1);   // the second reply shows nothing again on the panels
    EXPECT_EQ(seg.writes, 1);
    t.Advance(300);
    int asked = 0;
    for (const auto& b : t.Sim(3).ReceivedBlocks()) asked += b == Bytes({0xC8, 0x4A}) + kId ? 1 : 0;
    EXPECT_EQ(asked, 1);
}

TEST(LoadedIdReply, LongIdDomainsAskForTheLongIdAndShowNothingYet) {
    ViewStation t;
    t.Serve(3).domain = 2;
    t.Start();
    LinkRecords::Domain(t.link, 2)->LongIDs = true;
    RecordingView panel;
    t.OpenPanel(panel, 2, 3);
    t.decoders.DecodeLoadedIdReply(DecoderStation::Reply(3, Bytes({0xD8, 0x03}) + kId, 0, 2));
    EXPECT_EQ(panel.writes, 0);
    t.Advance(300);
    std::vector<std::string> asked;
    for (const auto& b : t.Sim(3).ReceivedBlocks())
        if (b.size() == 10 && (b[0] == '\xC8')) asked.push_back(b.substr(0, 2));
    EXPECT_EQ(asked, (std::vector<std::string>{Bytes({0xC8, 0x4A}), Bytes({0xC8, 0xC3})}));
}

TEST(NothingLoadedReply, ClearsTheClipButKeepsTheCache) {
    ViewStation t;
    t.Serve(4);
    t.Start();
    RecordingView panel, qc;
    t.OpenPanel(panel, 1, 4);
    t.OpenQCView(qc).ShowPicon(2, 4);
    t.decoders.DecodeLoadedIdReply(DecoderStation::Reply(4, Bytes({0xD8, 0x03}) + kId));
    t.Ch(4).ChannelLoadedID32 = "PROMO ONE";
    t.Ch(4).ChannelMarkIn = TcValue("10:00:00;00");
    LinkRecords::ClipInfo(t.decoders, 4)->ClipInfoEOM = TcValue("10:10:00;00");

    t.decoders.DecodeNothingLoadedReply(DecoderStation::Reply(4, Bytes({0xD0, 0x03})));
    EXPECT_EQ(t.Ch(4).ChannelLoadedID, "");
    EXPECT_EQ(t.Ch(4).ChannelLoadedID32, "");
    EXPECT_EQ(t.Ch(4).ChannelMarkIn.Text(), "00:00:00;00");
    EXPECT_EQ(t.decoders.ClipInfo(4)->ClipInfoEOM.Text(), "00:00:00;00");
    EXPECT_EQ(t.Ch(4).ChannelCachedID, kId);
    for (VC c : {VC::lblSom, VC::lblEom, VC::lblDur, VC::lblDurRem, VC::lblMarkIn, VC::lblMarkOut,
                 VC::lblSubSOM, VC::lblSubEOM})
        EXPECT_EQ(panel.Caption(c), "00:00:00;00") << ViewControlName(c);
    for (VC c : {VC::lblID, VC::lblDes, VC::lblDF}) EXPECT_EQ(panel.Caption(c), "") << ViewControlName(c);
    EXPECT_EQ(panel.Fill(VC::shProtect), platform::Rgb(192, 192, 192));
    EXPECT_EQ(qc.Caption(VC::lblPiconID, 2), "");
    EXPECT_EQ(qc.Caption(VC::lblPiconTC, 2), "00:00:00:00");   // as the picon starts
    EXPECT_EQ(qc.Caption(VC::lblID), "<unset>");   // the QC panel shows channel 0

    // The same clip loaded again brings no new request while the cache holds it.
    t.Advance(300);
    t.Sim(4).ClearReceived();
    t.decoders.DecodeLoadedIdReply(DecoderStation::Reply(4, Bytes({0xD8, 0x03}) + kId));
    t.Advance(300);
    for (const auto& b : t.Sim(4).ReceivedBlocks()) EXPECT_NE(b.substr(0, 2), Bytes({0xC8, 0x4A}));
}

// A channel with nothing loaded answers its polls with a zero time code and a no-ID reply, by
// turns: its picons keep the time code as the replies write it instead of flipping between
// "00:00:00;00" and the empty "00:00:00:00" at each poll. A channel whose time code is not zero
// (a clip just taken off) shows the empty time code.
TEST(NothingLoadedReply, APiconAtZeroKeepsItsTimeCodeAsTheRepliesWriteIt) {
    ViewStation t;
    t.Serve(4);
    t.Start();
    RecordingView qc;
    t.OpenQCView(qc).ShowPicon(2, 4);
    const auto timecode = [&](int seconds) {
        t.decoders.DecodeTimecodeReply(DecoderStation::Reply(4, TimecodeReply(0, seconds, 0, 0)));
    };
    timecode(0x12);
    ASSERT_EQ(qc.Caption(VC::lblPiconTC, 2), "00:00:12;00");
    t.decoders.DecodeNothingLoadedReply(DecoderStation::Reply(4, Bytes({0xD0, 0x03})));
    EXPECT_EQ(qc.Caption(VC::lblPiconTC, 2), "00:00:00:00");
    timecode(0);
    ASSERT_EQ(qc.Caption(VC::lblPiconTC, 2), "00:00:00;00");
    const int writes = qc.writes;
    for (int poll = 0; poll < 3; ++poll) {
        t.decoders.DecodeNothingLoadedReply(DecoderStation::Reply(4, Bytes({0xD0, 0x03})));
        EXPECT_EQ(qc.Caption(VC::lblPiconTC, 2), "00:00:00;00");
        timecode(0);
    }
    EXPECT_GT(qc.writes, writes);   // the presenter still writes what it shows
}

// End to end: a channel playing a clip on the simulated server, shown on a panel.
TEST(TimecodeReply, APlayingChannelsTimecodeAndLoadedIdReachTheTablesFromTheServer) {
    ViewStation t;
    t.Serve(6);
    t.Start();
    t.link.StartWatchdogs();
    RecordingView panel;
    t.OpenPanel(panel, 1, 6);
    // The clip information block of the loaded clip fills the channel's slot (the ID information
    // reply does this in the station).
    t.link.dispatcher().SetDecoder(ReplyRoute::ClipInformation, [&](const ServerReplyContext& r) {
        t.decoders.DecodeClipInfo(r.domain, r.channel, r.payload.substr(2));
    });
    SimClip clip;
    clip.som_frames = 10LL * 3600 * 30;          // 10:00:00;00
    clip.duration_frames = 30LL * 60 * 30;       // 30 minutes
    t.sim.options().clips[kId] = clip;
    SimCodec& codec = t.Sim(6);
    codec.LoadId(kId);
    codec.SetFrames(10LL * 3600 * 30, t.loop.NowMs());
    // Play: the server's time code runs from 10:00:00;00.
    t.link.SendChannelCommand(6, Bytes({0x20, 0x01}), 0, false);
    t.Advance(2000);

    EXPECT_TRUE(t.link.Online(6));
    EXPECT_EQ(t.Ch(6).ChannelLoadedID, kId);
    EXPECT_EQ(panel.Caption(VC::lblID), "PROMO1");
    EXPECT_EQ(t.decoders.ClipInfo(6)->ClipInfoEOM.Text(), "10:30:00;00");
    EXPECT_TRUE(t.decoders.ClipInfo(6)->ClipInfoMatch);
    // The last time code answered lies within a poll of the server's own.
    const int64_t server = codec.Frames(t.loop.NowMs());
    const int64_t shown = TimecodeToFrames(VideoStandard::Ntsc, t.Ch(6).ChannelTimecode.Text());
    EXPECT_GE(shown, 10LL * 3600 * 30 + 30);
    EXPECT_LE(server - shown, 10);
    EXPECT_EQ(panel.TimecodeShown(), t.Ch(6).ChannelTimecode.Text());
    EXPECT_EQ(t.Ch(6).ChannelTimeRemaining.Text(),
              CalcTimecode(VideoStandard::Ntsc, "10:30:00;00", t.Ch(6).ChannelTimecode.Text(), TimecodeOp::Subtract));
    EXPECT_EQ(panel.Caption(VC::lblDurRem), t.Ch(6).ChannelTimeRemaining.Text());
}

}  // namespace
}  // namespace qvx
