// The presenters of the channel views driven by the decoders: what the panels, segmenting views
// and the QC view draw of a channel's changes, and that a channel no view shows draws nothing.
#include <gtest/gtest.h>

#include "channel_views/channel_panel_presenter.h"
#include "channel_views/qc_view_presenter.h"
#include "channel_views/segmenting_view_presenter.h"
#include "server_link/reply_follow_up.h"
#include "tests/channel_views/view_station.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/timecode_values.h"
#include "text/code_page.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;


using VC = ViewControl;

// The conversations and the status follow-ups behind the decoders, as in the station.
struct FollowUpStation : ConversationStation {
    FollowUpStation() { conv.FollowUp().Attach(); }
};

// End to end: the idle status poll of a shown channel lights its panel's buttons and its picons.
TEST(ChannelPresenters, TheServersTransportReachesThePanelsButtonsAndThePicons) {
    FollowUpStation t;
    t.StartAndSettle();
    RecordingView panel, qc;
    ChannelPanelPresenter shown(t.decoders, panel, 2);
    shown.Show(1);
    t.link.WindowChannel[2] = 1;
    QCViewPresenter qc_view(t.decoders, qc);
    qc_view.Show(0);
    qc_view.ShowPicon(4, 1);
    qc_view.ShowPicon(5, 2);
    t.link.QCViewChannel = 0;
    // As the QC view marks the channels of the picons in view, which the link polls.
    t.link.QCPiconShown[1] = t.link.QCPiconShown[2] = true;

    t.Catalogue(1).AddClip(Id8("SPOT")).duration_frames = 900;
    t.Sim(1).LoadId(Id8("SPOT"));
    t.link.SendChannelCommand(1, Bytes({0x20, 0x01}), 0, false);   // play
    t.Advance(1000);
    ASSERT_TRUE(t.link.ChannelStates(1)->Playing);
    EXPECT_EQ(panel.Picture(VC::btPlay, 0), 36);
    EXPECT_EQ(panel.Picture(VC::btStop, 0), 47);
    EXPECT_EQ(panel.Picture(VC::imgSLM, 0), 60);   // moving
    EXPECT_EQ(panel.Caption(VC::lblEE), "Out");
    EXPECT_EQ(qc.Fill(VC::picPicon, 4), platform::Rgb(0, 255, 0));
    EXPECT_EQ(qc.Caption(VC::lblPiconStat, 4), t.link.ChannelStates(1)->StatusText);
    // The open QC view has the idle channel 2 of a picon in view asked too: stopped, its picon grey.
    EXPECT_EQ(qc.Fill(VC::picPicon, 5), platform::Rgb(128, 128, 128));
    EXPECT_EQ(qc.Caption(VC::lblPiconStat, 5), t.link.ChannelStates(2)->StatusText);
    EXPECT_EQ(qc.Picture(VC::btPlay, 0), 0);                     // the QC panel's lamps are not these
}

TEST(ChannelPresenters, AChannelThatNoViewShowsDrawsNothing) {
    ViewStation t;
    RecordingView panel, qc;
    ChannelPanelPresenter& p = t.OpenPanel(panel, 1, 5);
    t.OpenQCView(qc).ShowPicon(3, 5);
    const auto replies = [&](int ch) {
        t.decoders.DecodeTimecodeReply(DecoderStation::Reply(ch, Bytes({0x74, 0x04, 1, 2, 3, 4})));
        t.decoders.DecodeNothingLoadedReply(DecoderStation::Reply(ch, Bytes({0xD0, 0x03})));
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(ch, Bytes({0xD4, 0x51, 0x20, 0, 0x10, 0}), 1));
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(ch, Bytes({0xD8, 0x51, 1, 0, 2, 0, 3, 0, 4, 0}), 0));
        t.decoders.DecodeGeneralReply(DecoderStation::Reply(ch, Bytes({0xD4, 0x50, 2}), 0));
    };
    replies(6);
    EXPECT_EQ(panel.writes + qc.writes, 0);
    EXPECT_TRUE(panel.strokes.empty() && qc.strokes.empty());
    // The state is kept all the same, for a view that opens on the channel later.
    EXPECT_EQ(t.Ch(6).ChannelTimecode.Text(), "04:03:02;01");
    EXPECT_EQ(t.decoders.Readings(6)->MeterLevels.Bars, 2);
    EXPECT_EQ(t.decoders.Readings(6)->FaderLevels.Bars, 4);
    EXPECT_EQ(t.Ch(6).ChannelAudioCount, 2);

    // The panel moves to another channel and the QC view closes: channel 5 draws nothing either.
    p.Show(7);
    t.CloseQCView();
    EXPECT_FALSE(t.decoders.Events().Watched(5));
    replies(5);
    EXPECT_EQ(panel.writes + qc.writes, 0);
    EXPECT_TRUE(panel.strokes.empty() && qc.strokes.empty());
    replies(7);
    EXPECT_EQ(panel.TimecodeShown(), "04:03:02;01");
    EXPECT_EQ(panel.Visible(VC::imgTWOCH), 1);
    EXPECT_FALSE(panel.strokes.empty());
}

// The clip's information (the ID status for the panels, D2 84 under tag 0) on every view of the
// channel; an extended-ID domain's description comes with its attributes, not from the block.
TEST(ChannelPresenters, ClipInformationReachesEveryViewOfTheChannel) {
    struct Row { const char* name; int channel; int domain; bool described; };
    const Row rows[] = {{"short IDs", 1, 1, true}, {"extended IDs", 3, 2, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ConversationStation t;
        t.StartAndSettle();
        RecordingView panel, seg, qc;
        ChannelPanelPresenter shown(t.decoders, panel, 1);
        shown.Show(r.channel);
        SegmentingViewPresenter segmenting(t.decoders, seg);
        segmenting.Show(r.channel);
        QCViewPresenter qc_view(t.decoders, qc);
        qc_view.Show(r.channel);
        ClipInfoSlot& clip = *LinkRecords::ClipInfo(t.decoders, r.channel);
        clip.ClipInfoSOM = TcValue("10:00:00;00");
        clip.ClipInfoEOM = TcValue("10:00:30;00");
        clip.ClipInfoDuration = TcValue("00:00:30;00");
        clip.ClipInfoDescription = "Evening promo";
        clip.ClipInfoRateCode = 2;
        t.link.dispatcher().Run(ReplyRoute::IdStatusForPanels,
                                DecoderStation::Reply(r.channel, Bytes({0xD2, 0x84, 0, 1}), 0, r.domain));
        for (RecordingView* v : {&panel, &qc}) {
            EXPECT_EQ(v->Caption(VC::lblSom), "10:00:00;00");
            EXPECT_EQ(v->Caption(VC::lblEom), "10:00:30;00");
            EXPECT_EQ(v->Caption(VC::lblDur), "00:00:30;00");
            EXPECT_EQ(v->Caption(VC::lblDF), "PAL");
            EXPECT_EQ(v->Fill(VC::shProtect), platform::Rgb(255, 0, 0));
            EXPECT_EQ(v->Caption(VC::lblDes), r.described ? "Evening promo" : "<unset>");
        }
        EXPECT_EQ(seg.Caption(VC::lblDes), r.described ? "Evening promo" : "<unset>");
        EXPECT_EQ(seg.Caption(VC::lblSom), "<unset>");
        EXPECT_TRUE(t.decoders.Readings(r.channel)->ClipProtected);
    }
}

// The description of the clip loaded on a channel, end to end from the server, on the channel's
// panel, segmenting view and QC view, by the kind of the channel's domain: on 8-byte and 9-32-
// character domains the clip information block's (without the NULs that pad its field); on
// extended-ID domains (33 characters and more, Unicode or not) the description attribute asked
// for after the clip's information, since the block's 25 characters are not the clip's
// description there.
TEST(ChannelPresenters, TheLoadedClipsDescriptionReachesEveryViewOnEveryDomainKind) {
    struct Row { const char* kind; int channel; int domain; bool unicode; const char* shown; };
    const Row rows[] = {
        {"8-byte IDs", 1, 1, false, "Spot f\u00fcr K\u00f6ln"},
        {"long IDs of 9-32", 5, 3, false, "Spot f\u00fcr K\u00f6ln"},
        {"extended IDs", 7, 4, false, "Abendnachrichten f\u00fcr K\u00f6ln, mit dem Wetter von morgen"},
        {"extended Unicode IDs", 3, 2, true, "\u0412\u0435\u0447\u0435\u0440\u043d\u0438\u0435 "
                                            "\u043d\u043e\u0432\u043e\u0441\u0442\u0438 with the weather of tomorrow"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        FollowUpStation t;
        // Domain 4: extended IDs without Unicode, served on channel 7.
        t.sim.options().Catalogue(4).max_id_length = 40;
        t.ServeOn(7, 1, 4);
        SimClip clip;
        clip.duration_frames = 900;
        clip.long_id = r.domain == 1 ? "" : "Evening spot";
        clip.description = Utf8ToWindows1252("Spot f\u00fcr K\u00f6ln");   // the rest of the field NULs
        clip.attributes[12] = r.unicode ? Utf16le(r.shown) : Utf8ToWindows1252(r.shown);
        t.Catalogue(r.domain).AddClip(Id8("SPOT"), clip);
        t.StartAndSettle();
        t.link.SendChannelCommand(7, kStatusRequest, 0, false);
        t.Advance(500);

        RecordingView panel, seg, qc;
        ChannelPanelPresenter shown(t.decoders, panel, 1);
        shown.Show(r.channel);
        t.link.WindowChannel[1] = r.channel;
        SegmentingViewPresenter segmenting(t.decoders, seg);
        segmenting.Show(r.channel);
        QCViewPresenter qc_view(t.decoders, qc);
        qc_view.Show(r.channel);
        t.Sim(r.channel).LoadId(Id8("SPOT"));
        t.link.SendChannelCommand(r.channel, Cmd(0xC0, 0x03), 0, false);   // the loaded ID asked
        t.Advance(2000);
        EXPECT_EQ(panel.Caption(VC::lblDes), r.shown);
        EXPECT_EQ(seg.Caption(VC::lblDes), r.shown);
        EXPECT_EQ(qc.Caption(VC::lblDes), r.shown);
        EXPECT_EQ(panel.Caption(VC::lblDur), "00:00:30;00");
        EXPECT_EQ(t.decoders.ClipInfo(r.channel)->ClipInfoDescription, r.shown);
    }
}

}  // namespace
}  // namespace qvx
