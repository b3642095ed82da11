// What the channel views show of the reply follow-up's changes: the loaded clip's long ID, or the
// placeholder when the server has none, and the reverse-play lamp with its poll.
#include <gtest/gtest.h>

#include "channel_views/channel_panel_presenter.h"
#include "channel_views/qc_view_presenter.h"
#include "channel_views/segmenting_view_presenter.h"
#include "server_link/reply_follow_up.h"
#include "tests/channel_views/recording_view.h"
#include "tests/server_link/conversation_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using VC = ViewControl;

struct ViewsStation : ConversationStation {
    ReplyFollowUp& follow = conv.FollowUp();
    RecordingView panel, other_panel, segmenting, qc;
    ChannelPanelPresenter shown{decoders, panel, 1};
    ChannelPanelPresenter elsewhere{decoders, other_panel, 2};
    SegmentingViewPresenter seg{decoders, segmenting};
    QCViewPresenter qc_view{decoders, qc};

    ViewsStation() {
        follow.Attach();
        shown.Show(3);
        elsewhere.Show(1);
        seg.Show(3);
        qc_view.Show(0);
        qc_view.ShowPicon(7, 3);
        link.QCViewChannel = 0;
    }
    void Follow(int channel, const std::string& payload, int tag = 0) {
        follow.DecodeMoreServerReplies(DecoderStation::Reply(channel, payload, tag, channel == 3 || channel == 4 ? 2 : 1));
    }
};

// D0 C3: the server has no long ID for the clip loaded on the channel. Every view of the channel
// shows the placeholder (the ID labels of panels, segmenting views and picons), panels and the QC
// panel empty their description and marks; a view of another channel is untouched.
TEST(ChannelViewsLongId, NoLongIdShowsThePlaceholderOnEveryViewOfTheChannel) {
    ViewsStation t;
    t.panel.SetCaption(VC::lblDes, 0, "old description");
    t.segmenting.SetCaption(VC::lblDes, 0, "old description");
    t.panel.SetCaption(VC::lblSom, 0, "01:00:00;00");
    const int other_writes = t.other_panel.writes;
    t.Follow(3, Bytes({0xD0, 0xC3}));
    EXPECT_EQ(t.link.Channel(3)->ChannelLoadedID32, "??????????");
    struct Row { const char* view; RecordingView* v; VC control; int index; const char* want; };
    const Row rows[] = {
        {"panel", &t.panel, VC::lblID, 0, "??????????"},
        {"panel", &t.panel, VC::lblDes, 0, ""},
        {"panel", &t.panel, VC::lblSom, 0, "00:00:00;00"},
        {"panel", &t.panel, VC::lblEom, 0, "00:00:00;00"},
        {"segmenting", &t.segmenting, VC::lblID, 0, "??????????"},
        {"segmenting", &t.segmenting, VC::lblDes, 0, ""},
        {"QC picon 7", &t.qc, VC::lblPiconID, 7, "??????????"},
        {"QC panel", &t.qc, VC::lblID, 0, "<unset>"},   // the QC panel shows channel 0
    };
    for (const Row& r : rows) EXPECT_EQ(r.v->Caption(r.control, r.index), r.want) << r.view << " " << ViewControlName(r.control);
    EXPECT_EQ(t.other_panel.writes, other_writes);

    // Only the answer to the loaded-ID question (tag 0) says so.
    LinkRecords::Channel(t.link, 3)->ChannelLoadedID32 = "Evening News";
    t.Follow(3, Bytes({0xD0, 0xC3}), 1);
    EXPECT_EQ(t.link.Channel(3)->ChannelLoadedID32, "Evening News");
    EXPECT_EQ(t.panel.Caption(VC::lblID), "??????????");

    // The QC channel 0: the QC panel, not the picons.
    t.Follow(0, Bytes({0xD0, 0xC3}));
    EXPECT_EQ(t.qc.Caption(VC::lblID), "??????????");
    EXPECT_EQ(t.qc.Caption(VC::lblSom), "00:00:00;00");
}

// The long ID, once the server names it, replaces the ClipID8 in the ID labels of the channel's
// views; the ClipID8 of a newly loaded clip comes first, the long ID after it.
TEST(ChannelViewsLongId, TheLongIdOfTheLoadedClipReplacesItsClipId8) {
    ViewsStation t;
    LinkRecords::Channel(t.link, 3)->ChannelLoadedID = Id8("S0000042");
    t.decoders.Events().Raise(3, ChannelChange::LoadedId);
    EXPECT_EQ(t.panel.Caption(VC::lblID), "S0000042");
    LinkRecords::Channel(t.link, 3)->ChannelLoadedID32 = "Abendnachrichten – spät";
    t.decoders.Events().Raise(3, ChannelChange::LoadedLongId);
    for (RecordingView* v : {&t.panel, &t.segmenting}) EXPECT_EQ(v->Caption(VC::lblID), "Abendnachrichten – spät");
    EXPECT_EQ(t.qc.Caption(VC::lblPiconID, 7), "Abendnachrichten – spät");
    EXPECT_EQ(t.other_panel.Caption(VC::lblID), "<unset>");
}

// An ID with an accented letter, from the server to the ID labels of every view of the channel:
// the ClipID8 of D8 03 is the server's single-byte text on every domain kind, the long ID of DF C3
// the domain's (Windows-1252, or UTF-16 in Unicode mode); each reads as its letters.
TEST(ChannelViewsLongId, AnAccentedIdReadsAsItsLettersOnEveryDomainKind) {
    struct Row { const char* name; int channel; int domain; bool unicode; const char* long_id; const char* want; };
    const Row rows[] = {
        {"8-byte IDs, single-byte", 1, 1, false, "", "CAFÉ"},
        {"8-byte IDs, Unicode", 1, 1, true, "", "CAFÉ"},
        {"long IDs, single-byte", 5, 3, false, "CAFÉ CRÈME", "CAFÉ CRÈME"},
        {"long IDs, Unicode", 3, 2, true, "CAFÉ ΚΑΦΕ", "CAFÉ ΚΑΦΕ"},
    };
    const std::string id8("CAF\xC9\0\0\0\0", 8);   // "CAFÉ" as the server's bytes
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConversationStation t;
        t.conv.FollowUp().Attach();
        t.config.domains[r.domain].unicode = r.unicode;
        RecordingView panel, segmenting, qc;
        ChannelPanelPresenter shown{t.decoders, panel, 1};
        SegmentingViewPresenter seg{t.decoders, segmenting};
        QCViewPresenter qc_view{t.decoders, qc};
        shown.Show(r.channel);
        seg.Show(r.channel);
        qc_view.Show(0);
        qc_view.ShowPicon(4, r.channel);
        t.link.QCViewChannel = 0;
        SimClip clip;
        clip.long_id = r.long_id;
        t.Catalogue(r.domain).AddClip(id8, clip);
        t.Sim(r.channel).LoadId(id8);
        t.StartAndSettle();
        t.link.SendChannelCommand(r.channel, Bytes({0xC0, 0x03}), 0, false);
        t.Advance(500);
        ASSERT_EQ(t.link.Channel(r.channel)->ChannelLoadedID, id8);
        EXPECT_EQ(panel.Caption(VC::lblID), r.want);
        EXPECT_EQ(segmenting.Caption(VC::lblID), r.want);
        EXPECT_EQ(qc.Caption(VC::lblPiconID, 4), r.want);
    }
}

// Reverse play against the simulator: the poll's answer keeps the panel's button lit while the
// server plays backwards, and turns it off and stops the poll when it no longer does.
TEST(ChannelViewsReversePlay, ThePanelsButtonFollowsTheServerAndItsPollStops) {
    ViewsStation t;
    t.StartAndSettle();
    t.Sim(3).SetReversePlaying(true);
    t.link.SendChannelCommand(3, Bytes({0x60, 0x2E}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.panel.Picture(VC::btPlRev, 0), 40);
    EXPECT_EQ(t.panel.timers.count({VC::timePLREV, 0}), 0u);   // the poll goes on
    EXPECT_EQ(t.other_panel.Picture(VC::btPlRev, 0), 0);
    t.Sim(3).SetReversePlaying(false);
    t.link.SendChannelCommand(3, Bytes({0x60, 0x2E}), 0, false);
    t.Advance(200);
    EXPECT_EQ(t.panel.Picture(VC::btPlRev, 0), 39);
    ASSERT_EQ(t.panel.timers.count({VC::timePLREV, 0}), 1u);
    EXPECT_FALSE((t.panel.timers[{VC::timePLREV, 0}]));
    // The QC view's own button follows its channel 0 the same way; panels are not touched.
    t.Follow(0, Bytes({0x72, 0x2E, 0x00, 0x9C}));
    EXPECT_EQ(t.qc.Picture(VC::btPlRev, 0), 40);
    t.Follow(0, Bytes({0x72, 0x2E, 0x00, 0x00}));
    EXPECT_EQ(t.qc.Picture(VC::btPlRev, 0), 39);
    EXPECT_FALSE((t.qc.timers[{VC::timePLREV, 0}]));
    EXPECT_EQ(t.panel.Picture(VC::btPlRev, 0), 39);
}

}  // namespace
}  // namespace qvx
