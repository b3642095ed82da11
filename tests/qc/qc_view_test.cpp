// The QC view in a station on the manual clock against the video-server simulator on loopback:
// opening with its layout and pages, a picon's pick (load, cue Cue_Back_Time before the end,
// play), the checks before a pick and a drop, auto-rotation's order, the picon watchdog, the
// panel's transport buttons, record gesture and keys, and the soft menu's goto, protect and trim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/channel_panels.h"
#include "qc/qc_layout.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/qc/qc_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/front_end_events.h"
#include "tools/video_server_sim.h"
#include "server_link/link_records.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

std::vector<std::string> Blocks(std::initializer_list<std::string> b) { return b; }

// --- Opening -----------------------------------------------------------------------------------------------

TEST(QcView, OpensInTheSettingsLayoutWithEveryShownChannelARotationMember) {
    struct Row {
        const char* general;
        int width, height;
        std::vector<int> shown;   // picons shown
        bool pages;
    };
    const Row rows[] = {
        {"QC_Channels=4\r\nQC_Vertical=1\r\n", 7365, 5970, {1, 2, 3, 4}, false},
        {"QC_Channels=8\r\nQC_Vertical=0\r\n", 14715, 4575, {1, 2, 3, 4, 8, 9, 10, 11}, false},
        {"QC_Channels=10\r\nQC_Vertical=1\r\n", 9210, 12885, {}, true},   // 10 is taken as 32
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.general);
        QcFixture f(r.general);
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Width(), r.width);
        EXPECT_EQ(v->Height(), r.height);
        EXPECT_EQ(f.link().QCViewChannel, 0);
        std::vector<int> want = r.shown;
        if (want.empty())
            for (int p = 1; p <= 32; ++p) want.push_back(p);
        for (int p = 1; p <= 32; ++p) {
            const bool shown = std::find(want.begin(), want.end(), p) != want.end();
            EXPECT_EQ(v->Picon(p).picPicon.Visible(), shown) << p;
            EXPECT_EQ(v->Picon(p).chkAuto.Value(), shown ? 1 : 0) << p;
        }
        EXPECT_EQ(v->Picon(1).lblPiconSV.Caption(), "SV-1");
        EXPECT_EQ(v->lblPage(1).Visible(), r.pages);
        EXPECT_EQ(v->lblFORM.Caption(), "QC SV-0");
        EXPECT_EQ(v->panel.MenuPage(), 1);
        EXPECT_EQ(v->panel.lblMenu(0).Caption(), "Main Menu");
    }
}

// The link polls the channels of the picons in view: the page the operator picks, the first when
// the view opens.
TEST(QcView, TheLinkPollsTheChannelsOfThePiconsInView) {
    QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n");
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(200);
    auto polled = [&f] {
        std::vector<int> out;
        for (int c = 0; c <= kMaxChannel; ++c)
            if (f.link().QCPiconShown[static_cast<size_t>(c)]) out.push_back(c);
        return out;
    };
    const std::vector<int> first = polled();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.front(), 1);
    EXPECT_EQ(first.back(), 32);
    v->lblPage(3).UserMouseDown(platform::kLeftButton, 0, 10, 10);
    v->lblPage(3).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    const std::vector<int> third = polled();
    ASSERT_EQ(third.size(), 32u);
    EXPECT_EQ(third.front(), 65);
    EXPECT_EQ(third.back(), 96);
}

// A page picked brings its channels' picon polls at once, not at the resting send pump's next
// look for new work.
TEST(QcView, APagePickedIsPolledAtOnce) {
    QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n", "", false, 40);
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(1000);
    for (int c = 33; c <= 40; ++c) f.Clear(c);
    v->lblPage(2).UserMouseDown(platform::kLeftButton, 0, 10, 10);
    v->lblPage(2).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    ASSERT_TRUE(f.link().QCPiconShown[33]);
    f.t.Advance(3);
    EXPECT_FALSE(f.sim->Channel(33)->ReceivedDatagrams().empty());
}

TEST(QcView, PagesMapPiconsToThirtyTwoChannelsEachAndClearThePicons) {
    QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n");
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(2000);
    v->Page_MouseDown(3);
    EXPECT_EQ(v->PiconChannel(1), 65);
    EXPECT_EQ(v->PiconChannel(32), 96);
    EXPECT_EQ(v->Picon(1).lblPiconSV.Caption(), "SV-65");
    EXPECT_EQ(v->Picon(1).lblPiconStat.Caption(), "Disabled");
    EXPECT_EQ(v->Picon(1).lblPiconTC.Caption(), "00:00:00:00");
    f.t.Advance(5);   // the countdown row is filled at once
    EXPECT_EQ(v->Picon(1).lblPiconEB.Caption(), "Next --:--:--:--");
    // A pick on page 3 chooses channel 64 + the picon's index (66 has no server: nothing loads).
    EXPECT_EQ(v->PiconChannel(2), 66);
    v->lblPiconSV_Click(2);
    EXPECT_EQ(v->WatchedChannel(), 0);
    v->Page_MouseDown(1);
    EXPECT_EQ(v->PiconChannel(5), 5);
    // Closing forgets the page; the place is kept for the rest of the run.
    v->Move(1200, 900, v->Width(), v->Height());
    v->Page_MouseDown(2);
    v->imgEXIT.Click();
    f.t.Advance(50);
    EXPECT_EQ(f.qc->View(), nullptr);
    EXPECT_EQ(f.link().QCViewChannel, -1);
    frmQC* again = f.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PiconChannel(1), 1);
    EXPECT_EQ(again->Left(), 1200);
    EXPECT_EQ(again->Top(), 900);
}

// A page picked leaves no meter bars of the channel its picon showed before: a picon whose new
// channel reports no levels (one with no server) shows none, and a page picked again draws its
// channels' levels as they come.
TEST(QcView, APagePickedShowsNoMeterOfTheChannelsItLeft) {
    QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n");
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.t.Advance(2000);
    ASSERT_FALSE(v->Picon(1).picPiconMeter.Drawing().empty());   // channel 1's levels
    const auto press_page = [&](int page) {
        v->lblPage(page).UserMouseDown(platform::kLeftButton, 0, 10, 10);
        v->lblPage(page).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    };
    press_page(2);
    ASSERT_EQ(v->PiconChannel(1), 33);
    EXPECT_TRUE(v->Picon(1).picPiconMeter.Drawing().empty());
    f.t.Advance(3000);
    EXPECT_TRUE(v->Picon(1).picPiconMeter.Drawing().empty());   // channel 33 has no server
    press_page(1);
    f.t.Advance(2000);
    EXPECT_FALSE(v->Picon(1).picPiconMeter.Drawing().empty());
}

// A picon shows its channel's loaded ID at each loaded-ID reply, not only when the link asks the
// clip's information again (its cached ID turned over, every third poll): a view opened on loaded
// channels, a page chosen again and a watchdog mark whose fault has passed all show the ID within
// a poll of the picon's channel. On a long-ID domain the picon shows the long ID.
TEST(QcView, PiconsShowTheLoadedIdAtEachLoadedIdReply) {
    struct Row {
        const char* name;
        int max_id_length;
        std::function<void(QcFixture&, frmQC&)> then;   // after the view opened and settled
        const char* picon1;
        const char* picon2;
    };
    const Row rows[] = {
        {"opened on loaded channels", 8, [](QcFixture&, frmQC&) {}, "LONG1", "TEN1"},
        {"a page chosen again", 8,
         [](QcFixture& f, frmQC& v) {
             f.t.Advance(9000);
             for (int page : {2, 1}) {
                 v.lblPage(page).UserMouseDown(platform::kLeftButton, 0, 10, 10);
                 v.lblPage(page).UserMouseUp(platform::kLeftButton, 0, 10, 10);
             }
             ASSERT_EQ(v.Picon(1).lblPiconID.Caption(), "");
         },
         "LONG1", "TEN1"},
        {"a frozen time code moving again", 8,
         [](QcFixture& f, frmQC& v) {
             f.link().SendChannelCommand(2, B({0x20, 0x02}), 0, false);
             f.sim->Channel(2)->FreezeTimecode(true);
             f.t.Advance(16000);
             ASSERT_EQ(v.Picon(2).lblPiconID.Caption(), "KRT FAULT");
             f.sim->Channel(2)->FreezeTimecode(false);
             f.t.Advance(1000);   // the watchdog sees it move
         },
         "LONG1", "TEN1"},
        {"a long-ID domain", 40, [](QcFixture&, frmQC&) {}, "Evening News 1900", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f("QC_Channels=32\r\nQC_Vertical=1\r\n", "", false, 8, r.max_id_length);
        f.sim->Channel(1)->LoadId(Id8("LONG1"));
        f.sim->Channel(2)->LoadId(Id8("TEN1"));
        f.t.Advance(12000);   // the link has polled the channels for a while before the view opens
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        ASSERT_NO_FATAL_FAILURE(r.then(f, *v));
        // One loaded-ID poll of a channel that only a picon shows (3 s), and its answer.
        f.t.Advance(3500);
        EXPECT_EQ(v->Picon(1).lblPiconID.Caption(), r.picon1);
        if (r.picon2) EXPECT_EQ(v->Picon(2).lblPiconID.Caption(), r.picon2);
    }
}

// --- Picks ----------------------------------------------------------------------------------------------

TEST(QcPick, LoadsTheChannelsClipCuesTenSecondsBeforeItsEndAndPlays) {
    QcFixture f;
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(1, "LONG1");
    ASSERT_EQ(f.t.st->decoders().ClipInfo(1)->ClipInfoEOM.Text(), "00:05:00;00");
    f.Clear(0);
    v->lblPiconSV_Click(1);
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0xA8, 0x18}) + Id8("LONG1")}));
    EXPECT_EQ(f.CommandTags(0), std::vector<int>({5}));
    f.t.Advance(150);   // 250 ms: the cue to 00:04:50;00
    std::vector<std::string> c = f.Commands(0);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[1], B({0x24, 0x31, 0x00, 0x50, 0x04, 0x00}));
    f.t.Advance(250);   // 500 ms: play
    c = f.Commands(0);
    std::vector<std::string> plays;
    for (const std::string& b : c)
        if (b == B({0x20, 0x60}) || b == B({0x20, 0x01})) plays.push_back(b);
    EXPECT_EQ(plays, Blocks({B({0x20, 0x60}), B({0x20, 0x01})}));
    EXPECT_EQ(v->WatchedChannel(), 1);
    EXPECT_FALSE(v->timeCuePlay.Enabled());
}

TEST(QcPick, OnALongIdDomainTheQcChannelLoadsTheLongId) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 48);
    frmQC* v = f.Open();
    f.t.Advance(3000);
    const LinkChannelConfig* qc = f.link().ChannelConfig(0);
    ASSERT_TRUE(qc && f.link().Domain(qc->domain) && f.link().Domain(qc->domain)->ExtendedIDs);
    f.LoadOn(1, "LONG1");
    ASSERT_EQ(CleanIDText(f.link().Channel(1)->ChannelLoadedID32), "Evening News 1900");
    f.Clear(0);
    v->lblPiconSV_Click(1);
    f.t.Advance(100);
    const auto loads = f.WithHead(0, B({0xCF, 0xC4}));
    ASSERT_EQ(loads.size(), 1u);
    // The domain's texts travel as UTF-16: the length counts its bytes, after the code-page block.
    std::string utf16;
    for (char ch : std::string("Evening News 1900")) utf16 += std::string{ch, '\0'};
    EXPECT_EQ(loads[0].first, B({0xCF, 0xC4, 34}) + utf16);
    EXPECT_EQ(loads[0].second, 5);
    EXPECT_FALSE(f.WithHead(0, B({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2})).empty());
    EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x18})).empty());
}

// On a long-ID domain a picon whose channel knows no long ID for its clip (the server answered that
// it has none, and the placeholder stands there; or it gave an empty one) is loaded by the clip's
// 8-byte ID: the placeholder names no clip, and asking for it loaded nothing and raised a refusal,
// at each rotation step too.
TEST(QcPick, OnALongIdDomainAClipWithoutALongIdIsLoadedByItsEightByteId) {
    struct Row {
        const char* name;
        const char* long_id;   // what channel 1 shows the clip by; nullptr: as its server answered
    };
    const Row rows[] = {{"the server has no long ID", "??????????"}, {"an empty long ID", nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 48);
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        f.t.Advance(3000);
        f.LoadOn(1, "QUART1");
        if (r.long_id) LinkRecords::Channel(f.link(), 1)->ChannelLoadedID32 = r.long_id;
        else ASSERT_EQ(f.link().Channel(1)->ChannelLoadedID32, "");
        f.Clear(0);
        f.t.services.ClearBoxes();
        platform::Label& picon = v->Picon(1).lblPiconSV;
        picon.UserMouseDown(platform::kLeftButton, 0, 10, 10);
        picon.UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
        f.t.Advance(1000);
        EXPECT_TRUE(f.WithHead(0, B({0xCF, 0xC4})).empty());
        const auto loads = f.WithHead(0, B({0xA8, 0x18}));
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].first, B({0xA8, 0x18}) + Id8("QUART1"));
        EXPECT_EQ(loads[0].second, 5);
        EXPECT_EQ(f.link().Channel(0)->ChannelLoadedID, Id8("QUART1")) << "the QC channel holds the clip";
        EXPECT_TRUE(f.t.services.Boxes().empty());
    }
}

// A pick by hand: the picon's channel label pressed and released.
void PickByHand(frmQC& v, int picon) {
    platform::Label& label = v.Picon(picon).lblPiconSV;
    label.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    label.UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
}

// A pick the QC channel's server cannot load says which ID it asked for, and by the long ID the
// picon's channel shows the clip by (what the operator saw), not only the 8-byte form.
TEST(QcPick, AClipTheQcServerLacksIsNamedByTheIdAskedAndTheNameTheOperatorSaw) {
    QcFixture f;
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(1, "LONG1");
    // Channel 1 shows its clip by a long ID, as a long-ID domain's channel does; the QC channel's
    // server has no such clip.
    LinkRecords::Channel(f.link(), 1)->ChannelLoadedID32 = "Evening News 1900";
    ASSERT_TRUE(f.sim->options().RemoveClip(Id8("LONG1")));
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    PickByHand(*v, 1);
    f.t.Advance(300);
    EXPECT_EQ(f.Commands(0).front(), B({0xA8, 0x18}) + Id8("LONG1"));
    ASSERT_NE(f.t.services.LastBox(), nullptr);
    EXPECT_EQ(f.t.services.LastBox()->text, "LONG1 (Evening News 1900) does not exist in the VozavIvav.");
}

// A clip picked from a picon whose channel shows it by a long ID, onto a QC channel whose domain
// keeps 8-byte IDs, is shown on the QC panel by that long ID (what the operator picked, and the
// trim's question names), not by the server's 8-byte ID, a name the operator sees nowhere else.
// Another clip loaded on the QC channel afterwards (a drop) shows its own ID.
TEST(QcPick, AClipPickedByALongIdIsShownByItOnAnEightByteQcChannel) {
    QcFixture f;
    frmQC* v = f.Open();
    ASSERT_NE(v, nullptr);
    f.LoadOn(1, "LONG1");
    LinkRecords::Channel(f.link(), 1)->ChannelLoadedID32 = "Evening News 1900";
    PickByHand(*v, 1);
    f.t.Advance(4000);
    ASSERT_EQ(f.link().Channel(0)->ChannelLoadedID, Id8("LONG1"));
    EXPECT_EQ(v->panel.lblID.Caption(), "Evening News 1900");

    f.LoadOn(0, "TEN1");
    f.t.Advance(4000);
    EXPECT_EQ(v->panel.lblID.Caption(), "TEN1");
}

// A domain of IDs up to 20 characters (no extra fields, no Unicode) is a long-ID domain too: the
// QC channel asks for the picon's clip by its long ID.
TEST(QcPick, OnADomainOfIdsUpTo20CharactersTheQcChannelLoadsTheLongId) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", false, 8, 20);
    frmQC* v = f.Open();
    f.t.Advance(3000);
    const LinkChannelConfig* qc = f.link().ChannelConfig(0);
    const ServerDomain* d = qc ? f.link().Domain(qc->domain) : nullptr;
    ASSERT_TRUE(d && d->LongIDs && !d->ExtendedIDs);
    f.LoadOn(1, "LONG1");
    // The long ID as the channel reports it (single-byte text on this domain).
    LinkRecords::Channel(f.link(), 1)->ChannelLoadedID32 = "Evening News 1900";
    f.t.fail_unscripted = false;   // what the server answers the lookup is not looked at here
    f.Clear(0);
    v->lblPiconSV_Click(1);
    f.t.Advance(100);
    const auto loads = f.WithHead(0, B({0xCF, 0xC4}));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].first, B({0xCF, 0xC4, 17}) + "Evening News 1900");
    EXPECT_EQ(loads[0].second, 5);
    EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x18})).empty());
}

TEST(QcPick, ARecordingOfThreeHundredFramesOrFewerIsOnlyLoaded) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(2, "SHORT1");
    f.Clear(0);
    v->lblPiconSV_Click(2);
    f.t.Advance(1000);
    EXPECT_EQ(f.Commands(0), Blocks({B({0xA8, 0x18}) + Id8("SHORT1")}));
}

TEST(QcPick, NothingIsLoadedWithoutAnIdOrOnALockedSilentOrUnprivilegedQcChannel) {
    struct Row {
        const char* name;
        const char* sv0;
        bool load_picon;
        bool silence_qc;
    };
    const Row rows[] = {
        {"picon with nothing loaded", "", false, false},
        {"key-locked QC channel", "SV_Key_Lock=1\r\n", true, false},
        {"QC channel off line", "", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", r.sv0);
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        if (r.load_picon) f.LoadOn(3, "LONG1");
        if (r.silence_qc) {
            f.sim->Channel(0)->GoSilent(true);
            f.t.Advance(7000);
            ASSERT_FALSE(f.link().Channel(0)->ChannelOnline);
        }
        f.Clear(0);
        v->lblPiconSV_Click(3);
        f.t.Advance(1000);
        EXPECT_TRUE(f.Commands(0).empty());
        EXPECT_FALSE(v->timeCuePlay.Enabled());
    }
}

// --- Rotation ---------------------------------------------------------------------------------------------

TEST(QcRotation, StepsThroughTheRecordingMembersInPiconOrder) {
    QcFixture f;
    frmQC* v = f.Open();
    for (int ch : {1, 3}) {
        f.sim->Channel(ch)->LoadId(Id8(ch == 1 ? "LONG1" : "QUART1"));
        f.link().SendChannelCommand(ch, B({0x20, 0x02}), 0, false);
    }
    f.t.Advance(3000);
    ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
    ASSERT_TRUE(f.link().ChannelStates(3)->Recording);
    v->Picon(3).chkAuto.SetValue(1);
    v->chkAuto0.Click();   // on: a step at once
    f.t.Advance(10);
    EXPECT_EQ(v->RotatePosition(), 1);
    EXPECT_EQ(v->WatchedChannel(), 1);
    f.t.Advance(15000);
    EXPECT_EQ(v->RotatePosition(), 3);
    EXPECT_EQ(v->WatchedChannel(), 3);
    f.t.Advance(15000);
    EXPECT_EQ(v->RotatePosition(), 1);   // wraps past the members that do not record
    // A member taken out of the list is passed over.
    v->Picon(3).chkAuto.SetValue(0);
    f.t.Advance(15000);
    EXPECT_EQ(v->WatchedChannel(), 1);
    // A press on a picon stops the rotation before the pick.
    v->Picon(2).lblPiconSV.OnMouseDown(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(v->chkAuto0.Value(), 0);
}

TEST(QcRotation, TheOnlyRecordingMemberIsLoadedAgainOnlyForANewRecording) {
    QcFixture f;
    frmQC* v = f.Open();
    f.sim->Channel(2)->LoadId(Id8("LONG1"));
    f.link().SendChannelCommand(2, B({0x20, 0x02}), 0, false);
    f.t.Advance(3000);
    v->chkAuto0.Click();
    f.t.Advance(3000);   // loaded on the QC channel through the link's follow-up
    ASSERT_EQ(f.link().Channel(0)->ChannelLoadedID, f.link().Channel(2)->ChannelLoadedID);
    f.Clear(0);
    f.t.Advance(15000);
    for (const std::string& b : f.Commands(0)) EXPECT_NE(b.substr(0, 2), B({0xA8, 0x18}));
}

// Without an operator's rights (nobody logged on, or a logged-on user whose stored level in
// USER.INI is no level: the check reads 1..3 only) the rotation loads nothing and asks nothing.
TEST(QcRotation, WithoutAnOperatorsRightsTheRotationLoadsNothingAndAsksNothing) {
    struct Row {
        const char* name;
        int16_t level;   // the logged-on user's stored level; 0: logged off
    };
    const Row rows[] = {{"nobody logged on", 0}, {"stored level 4", 4}, {"stored level 9", 9}, {"stored level -1", -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f;
        frmQC* v = f.Open();
        f.sim->Channel(1)->LoadId(Id8("LONG1"));
        f.link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);
        f.t.Advance(3000);
        if (r.level == 0) {
            f.t.w().LogOff();
        } else {
            UserTable& users = f.t.st->users();
            UserRecord u = users.User(users.CurrentUserIndex());
            u.Privilege = r.level;
            users.SetUser(users.CurrentUserIndex(), u);
        }
        f.Clear(0);
        v->chkAuto0.Click();
        f.t.Advance(31000);   // the first step and two more: no box (an unscripted one fails the test)
        EXPECT_TRUE(f.Commands(0).empty());
        EXPECT_TRUE(f.t.BoxTexts().empty());
        // A pick by hand asks the privilege check, which says why it refuses.
        f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        v->lblPiconSV_Click(1);
        f.t.Advance(100);
        EXPECT_EQ(f.t.BoxTexts().size(), 1u);
        EXPECT_TRUE(f.Commands(0).empty());
    }
}

// --- The watchdog -------------------------------------------------------------------------------------------

TEST(QcWatchdog, SilentChannelsAndFrozenTimeCodesShowOnTheirPicons) {
    QcFixture f;
    frmQC* v = f.Open();
    f.t.Advance(2000);
    // Channel 4 answered and then went silent.
    f.sim->Channel(4)->GoSilent(true);
    f.t.Advance(8000);
    EXPECT_EQ(v->Picon(4).lblPiconID.Caption(), "NO COMM.");
    const platform::Color first = v->Picon(4).picPicon.BackColor();
    f.t.Advance(500);
    EXPECT_NE(v->Picon(4).picPicon.BackColor(), first);   // blinking
    // Channel 5 records with a time code that stands still: "KRT FAULT" after 13 s.
    f.sim->Channel(5)->LoadId(Id8("LONG1"));
    f.link().SendChannelCommand(5, B({0x20, 0x02}), 0, false);
    f.t.Advance(2000);
    ASSERT_TRUE(f.link().ChannelStates(5)->Recording);
    // The tall layout of 8 shows channels 5..8 on picons 6..9.
    ASSERT_EQ(v->PiconChannel(6), 5);
    f.sim->Channel(5)->FreezeTimecode(true);
    f.t.Advance(12000);
    EXPECT_NE(v->Picon(6).lblPiconID.Caption(), "KRT FAULT");
    f.t.Advance(2000);
    EXPECT_EQ(v->Picon(6).lblPiconID.Caption(), "KRT FAULT");
    // A stopped channel whose time code stands still is no fault.
    EXPECT_NE(v->Picon(7).lblPiconID.Caption(), "KRT FAULT");
    EXPECT_NE(v->Picon(7).lblPiconID.Caption(), "NO COMM.");
}

// --- Drops --------------------------------------------------------------------------------------------------

TEST(QcDrop, LoadsOnTheQcChannelAndThePartnerInItsOwnDomainsForm) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "SV_Protect_Server=6\r\nSV_Protect_Play=1\r\n");
    frmQC* v = f.Open();
    f.t.Advance(2000);
    f.Clear(0);
    f.Clear(6);
    v->DropClip({"LONG1", "LONG1"});
    f.t.Advance(200);
    const auto loads = f.WithHead(0, B({0xC8, 0x4A}));
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0].first, B({0xC8, 0x4A}) + Id8("LONG1"));
    EXPECT_EQ(loads[0].second, 5);
    // The partner's domain keeps 8-character IDs: the ID's existence check, not a clip item.
    ASSERT_FALSE(f.Commands(6).empty());
    EXPECT_EQ(f.Commands(6).at(0), B({0xA8, 0x18}) + Id8("LONG1"));
    // An empty or all-NUL ID loads nothing.
    f.Clear(0);
    v->DropClip({std::string(8, '\0'), ""});
    v->DropClip({"", ""});
    f.t.Advance(200);
    for (const auto& [block, tag] : f.WithHead(0, B({0xC8, 0x4A}))) EXPECT_NE(tag, 5);
}

// A drop on play loads the clip and then plays it: the load itself (40 41, 28 31) follows the
// server's answer to the drop's clip information request, so play waits for that answer (and the
// partner's) or it would reach the server first and the load would stop it. An answer that never
// comes ends the wait at its limit; a drop that loads nothing presses play at once; a later drop
// elsewhere on the view only loads.
TEST(QcDrop, ADropOnPlayPlaysTheClipOnceItsLoadsAreAnswered) {
    using Transport = SimCodec::Transport;
    struct Row {
        const char* name;
        std::string sv0;          // more keys of the QC channel's section
        std::string id8, id32;    // the dragged clip
        int silent_partner;       // a protect partner that never answers (0: none)
        int advance_ms;           // the play has reached the QC channel by then
        bool loads;               // the clip is loaded before the play
        bool second_drop;         // the clip is dropped again on Stop before the answers come
        bool pick = false;        // picon 1 (channel 1 holds TEN1, too short to cue and play) is
                                  // chosen before the answers come: the drop's play is not pressed
        bool stop_first = false;  // the clip was dropped on Stop just before, still unanswered: that
                                  // load's answer names the same clip and is not the play's
    };
    const Row rows[] = {
        {"a clip: loaded, then played", "", Id8("LONG1"), "LONG1", 0, kPlayAfterLoadLimitMs / 2, true, false},
        {"a protect partner that never answers: played at the limit", "SV_Protect_Server=6\r\nSV_Protect_Play=1\r\n",
         Id8("LONG1"), "LONG1", 6, kPlayAfterLoadLimitMs + 100, true, false},
        {"an empty drag: nothing loaded, play still pressed", "", std::string(8, '\0'), "", 0, 100, false, false},
        {"a later drop on Stop: loaded, nothing played", "SV_Protect_Server=6\r\nSV_Protect_Play=1\r\n",
         Id8("LONG1"), "LONG1", 6, 2 * kPlayAfterLoadLimitMs, true, true},
        {"a picon chosen meanwhile: its clip loaded, nothing played", "SV_Protect_Server=6\r\nSV_Protect_Play=1\r\n",
         Id8("LONG1"), "LONG1", 6, 2 * kPlayAfterLoadLimitMs, true, false, true},
        {"the same clip dropped on Stop just before: played after both loads", "", Id8("LONG1"), "LONG1", 0,
         kPlayAfterLoadLimitMs / 2, true, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", r.sv0, false, 8, 8, true);
        frmQC* v = f.Open();
        ASSERT_NE(v, nullptr);
        ASSERT_NE(f.spotbase, nullptr);
        f.t.st->spotbase.SpotBaseDomain = 1;
        f.t.Advance(2000);
        if (r.silent_partner) f.sim->Channel(r.silent_partner)->GoSilent();
        if (r.pick) f.LoadOn(1, "TEN1");
        f.spotbase->DragClipID = r.id8;
        f.spotbase->DragClipID32 = r.id32;
        f.t.Advance(1000);
        f.Clear(0);
        if (r.stop_first) v->panel.transport.btStop.UserDragDrop(*v, 10, 10);
        v->panel.transport.btPlay.UserDragDrop(*v, 10, 10);
        if (r.second_drop) v->panel.transport.btStop.UserDragDrop(*v, 10, 10);
        if (r.pick) {
            v->Picon(1).lblPiconSV.UserMouseDown(platform::kLeftButton, 0, 10, 10);
            v->Picon(1).lblPiconSV.UserMouseClickRelease(platform::kLeftButton, 0, 10, 10);
        }
        f.t.Advance(r.advance_ms);
        // Where each first reached the server, and how often play was asked.
        const std::vector<std::string> blocks = f.sim->Channel(0)->ReceivedBlocks();
        const auto first = [&](const std::string& block) {
            const auto it = std::find(blocks.begin(), blocks.end(), block);
            return it == blocks.end() ? -1 : static_cast<int>(it - blocks.begin());
        };
        const int ask = first(B({0xC8, 0x4A}) + Id8("LONG1")), load = first(B({0x28, 0x31}) + Id8("LONG1"));
        const int cue = first(B({0x20, 0x60})), play = first(B({0x20, 0x01}));
        const auto plays = std::count(blocks.begin(), blocks.end(), B({0x20, 0x01}));
        EXPECT_FALSE(v->PlayWaitsForLoad());
        if (!r.loads) {
            EXPECT_EQ(ask, -1);
            EXPECT_EQ(plays, 1);
            continue;
        }
        ASSERT_GE(ask, 0);
        if (r.pick) {   // the channel loads the last clip asked for
            EXPECT_EQ(plays, 0);
            EXPECT_EQ(f.sim->Channel(0)->LoadedId(), Id8("TEN1"));
            EXPECT_NE(f.sim->Channel(0)->transport(), Transport::Playing);
            continue;
        }
        ASSERT_GT(load, ask);
        if (r.second_drop) {
            EXPECT_EQ(cue, -1);
            EXPECT_EQ(plays, 0);
            EXPECT_NE(f.sim->Channel(0)->transport(), Transport::Playing);
            continue;
        }
        EXPECT_GT(cue, load) << "the load reaches the server before the play";
        const auto last_load = std::find(blocks.rbegin(), blocks.rend(), B({0x28, 0x31}) + Id8("LONG1"));
        EXPECT_GT(cue, static_cast<int>(blocks.rend() - last_load) - 1) << "no load after the play";
        EXPECT_GT(play, cue);
        EXPECT_EQ(plays, 1);
        EXPECT_EQ(f.sim->Channel(0)->transport(), Transport::Playing);
        EXPECT_EQ(f.sim->Channel(0)->LoadedId(), Id8("LONG1"));
    }
}

// --- Transport ------------------------------------------------------------------------------------------------

TEST(QcTransport, EachButtonQueuesItsBlocks) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    struct Row {
        const char* name;
        std::function<void()> press;
        std::vector<std::string> blocks;
    };
    const Row rows[] = {
        {"play", [&] { v->panel.transport.btPlay_Click(); }, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {"fast forward", [&] { v->panel.transport.btFF_Click(); }, {B({0x20, 0x10})}},
        {"rewind", [&] { v->panel.transport.btRew_Click(); }, {B({0x20, 0x20})}},
        {"start", [&] { v->panel.transport.btStart_Click(); }, {B({0x20, 0x31})}},
        {"frame forward", [&] { v->panel.transport.btFrFw_Click(); }, {B({0xC1, 0x01, 0x01}), B({0xC1, 0x01, 0x01})}},
        {"frame reverse", [&] { v->panel.transport.btFrRev_Click(); }, {B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})}},
        {"pause in shuttle", [&] { v->panel.transport.btPause_Click(); }, {B({0x21, 0x13, 0x00})}},
        {"reverse play", [&] { v->panel.transport.btPlRev_Click(); }, {B({0x21, 0x22, 0x40})}},
        {"eject",
         [&] { v->panel.btEject_Click(); },
         {B({0x40, 0x20}), B({0x40, 0x40}), B({0x40, 0x20}), B({0x40, 0x40}), B({0xA4, 0x02, 0, 0, 0, 0})}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f.t.Advance(1000);
        f.Clear(0);
        r.press();
        f.t.Advance(120);
        std::vector<std::string> got = f.Commands(0);
        got.resize(std::min(got.size(), r.blocks.size()));
        EXPECT_EQ(got, r.blocks);
    }
}

TEST(QcTransport, StopEndsARecordingOrAStoppedChannelWithEjectElseStops) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    f.link().SendChannelCommand(0, B({0x20, 0x01}), 0, false);   // playing
    f.t.Advance(1000);
    f.Clear(0);
    v->panel.transport.btStop_Click();
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x20, 0x00})}));
    f.t.Advance(1000);   // stopped now
    f.Clear(0);
    v->panel.transport.btStop_Click();
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x20, 0x0F})}));
}

TEST(QcTransport, EndCuesBeforeTheEndAndPlaysAQuarterSecondLaterUnlessTheClipIsShort) {
    struct Row {
        const char* clip;
        std::vector<std::string> click;   // after the single click and 500 ms
    };
    const Row rows[] = {
        {"QUART1", {B({0x24, 0x31, 0x00, 0x15, 0x00, 0x00}), B({0x20, 0x60}), B({0x20, 0x01})}},
        {"TEN1", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clip);
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, r.clip);
        f.Clear(0);
        v->panel.btEnd_Click();
        f.t.Advance(500);
        EXPECT_EQ(f.Commands(0), r.click);
    }
    // A double click within the quarter second: two cues, no play; the second to the end itself.
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "QUART1");
    f.Clear(0);
    v->panel.btEnd_Click();
    f.t.Advance(100);
    v->panel.btEnd_DblClick();
    f.t.Advance(500);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x24, 0x31, 0x00, 0x15, 0x00, 0x00}), B({0x24, 0x31, 0x00, 0x25, 0x00, 0x00})}));
}

// A blank back time is read as its key's default, as the channel panels read it: End and a
// picon's pick cue ten seconds before the end, not to 00:00:00;00 nor to the end itself.
TEST(QcTransport, EndAndThePickReadABlankCueBackTimeAsItsDefault) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\nCue_Back_Time=\r\n");
    frmQC* v = f.Open();
    f.LoadOn(0, "QUART1");
    f.Clear(0);
    qvx_test::FrontClick(v->panel.transport.btEnd);
    f.t.Advance(500);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x24, 0x31, 0x00, 0x15, 0x00, 0x00}), B({0x20, 0x60}), B({0x20, 0x01})}));
    f.LoadOn(1, "LONG1");
    f.Clear(0);
    qvx_test::FrontClick(v->Picon(1).lblPiconSV);
    f.t.Advance(250);
    const std::vector<std::string> c = f.Commands(0);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[1], B({0x24, 0x31, 0x00, 0x50, 0x04, 0x00}));
}

// End cues near the end of the clip loaded on the QC channel and plays it: a QC channel ejected
// since it held a long clip (its clip information still holds that clip's duration) is neither
// cued nor played, which would set the empty channel playing.
TEST(QcTransport, EndOnAnEjectedChannelNeitherCuesNorPlays) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "QUART1");
    qvx_test::FrontClick(v->panel.transport.btEject);
    f.t.Advance(3000);
    ASSERT_TRUE(f.link().Channel(0)->ChannelLoadedID.empty());
    f.Clear(0);
    qvx_test::FrontClick(v->panel.transport.btEnd);
    f.t.Advance(500);
    EXPECT_TRUE(f.Commands(0).empty());
    EXPECT_FALSE(v->panel.timeChase.Enabled());
}

TEST(QcTransport, LoopIsRefusedWhileRecordingAndForClipsOfNinetyFramesOrLess) {
    struct Row {
        const char* clip;
        bool record;
        const char* box;   // "" none
        bool looping;
    };
    const Row rows[] = {
        {"LOOP90", false, "The currently loaded ID must be at least three seconds long.", false},
        {"LOOP91", false, "", true},
        {"LONG1", true, "This feature is not available at this time.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clip);
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, r.clip);
        if (r.record) {
            f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);
            f.t.Advance(1000);
        }
        if (*r.box) f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        v->panel.btLoop_Click();
        const std::vector<std::string> boxes = f.t.BoxTexts();
        if (*r.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), r.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(f.link().Channel(0)->ChannelLoopMode, r.looping);
    }
}

TEST(QcTransport, RecordNeedsTheLeftButtonHeldAndFollowsThePanelsRecordRules) {
    {
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        f.Clear(0);
        v->panel.btRec_MouseDown(platform::kRightButton);
        f.t.Advance(100);
        EXPECT_TRUE(f.Commands(0).empty());
        v->panel.btRec_MouseDown(platform::kLeftButton);
        v->panel.btRec_MouseDown(platform::kRightButton);
        f.t.Advance(100);
        EXPECT_EQ(f.Commands(0), Blocks({B({0x20, 0x02})}));
        v->panel.btRec_MouseUp(platform::kLeftButton);
        EXPECT_FALSE(v->panel.LeftButtonHeld());
    }
    {
        // A play-only QC channel refuses to record, with the guard's message.
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "SV_Function=1\r\n");
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        f.Clear(0);
        f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        v->panel.btRec_MouseDown(platform::kLeftButton);
        v->panel.btRec_MouseDown(platform::kRightButton);
        f.t.Advance(100);
        EXPECT_TRUE(f.Commands(0).empty());
        EXPECT_EQ(f.t.BoxTexts().size(), 1u);
    }
    {
        // A QC channel that records already, Record_Termination on: the gesture sends nothing and
        // asks nothing (a Yes to "are you sure?" would start nothing either).
        QcFixture f;
        frmQC* v = f.Open();
        ASSERT_TRUE(f.t.st->settings().general.RecordTermination);
        f.LoadOn(0, "LONG1");
        f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);
        f.t.Advance(1000);
        ASSERT_TRUE(f.link().ChannelStates(0)->Recording);
        f.Clear(0);
        f.t.services.ClearBoxes();
        v->panel.transport.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
        v->panel.transport.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
        v->panel.transport.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
        v->panel.transport.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
        f.t.Advance(100);
        EXPECT_TRUE(f.Commands(0).empty());
        EXPECT_TRUE(f.t.BoxTexts().empty());
    }
}

TEST(QcKeys, KeysDriveTheQcChannelButNotWhileItRecords) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    const VideoStandard vs = VideoStandard::Ntsc;
    struct Row {
        int key;
        bool press;   // a character (KeyPress) or a key code (KeyDown)
        std::vector<std::string> blocks;
    };
    // Both cases of a letter do the same, but for the cue keys: n cues to the mark in, N to the
    // mark out (marks 00:00:10;00 and 00:01:00;00 here).
    const Row rows[] = {
        {'c', true, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {'C', true, {B({0x20, 0x60}), B({0x20, 0x01})}},
        {'x', true, {B({0x20, 0x10})}},
        {'X', true, {B({0x20, 0x10})}},
        {'Z', true, {B({0x20, 0x20})}},
        {'z', true, {B({0x20, 0x20})}},
        {'b', true, {B({0x21, 0x22, 0x40})}},
        {'B', true, {B({0x21, 0x22, 0x40})}},
        {' ', true, {B({0x21, 0x13, 0x00})}},
        {'n', true, {B({0x24, 0x31, 0x00, 0x10, 0x00, 0x00})}},
        {'N', true, {B({0x24, 0x31, 0x00, 0x00, 0x01, 0x00})}},
        {40, false, {B({0x20, 0x60}), B({0x20, 0x01})}},   // down arrow, the channel not playing: play
        {'q', true, {}},
        {'5', true, {}},
        {114, false, {}},   // F3
        {38, false, {}},    // up arrow
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        v->panel.lblMarkIn.Show(Timecode::FromTextFields(vs, "00:00:10;00"));
        v->panel.lblMarkOut.Show(Timecode::FromTextFields(vs, "00:01:00;00"));
        f.link().SendChannelCommand(0, B({0x20, 0x00}), 0, false);   // stopped again
        f.t.Advance(1000);
        f.Clear(0);
        if (r.press) v->panel.Form_KeyPress(r.key);
        else v->panel.Form_KeyDown(r.key);
        f.t.Advance(100);
        std::vector<std::string> got = f.Commands(0);
        got.resize(std::min(got.size(), r.blocks.size() + 1));
        // The reverse-play poll (60 2E) is not a command of the key.
        EXPECT_EQ(got, r.blocks);
    }
    // The mark keys send nothing: the marks take the QC channel's time code.
    f.link().SendChannelCommand(0, B({0x20, 0x01}), 0, false);
    f.t.Advance(1500);
    ASSERT_TRUE(f.link().ChannelStates(0)->Playing);
    f.Clear(0);
    for (int key : {'M', 'm'}) {
        v->panel.lblMarkIn.Show(Timecode::FromTextFields(vs, "00:00:10;00"));
        v->panel.Form_KeyPress(key);
        EXPECT_EQ(v->panel.lblMarkIn.Caption(), f.link().Channel(0)->ChannelTimecode.Text()) << static_cast<char>(key);
        f.t.Advance(700);
    }
    for (int key : {',', '<'}) {
        v->panel.lblMarkOut.Show(Timecode::FromTextFields(vs, "00:01:00;00"));
        v->panel.Form_KeyPress(key);
        EXPECT_EQ(v->panel.lblMarkOut.Caption(), f.link().Channel(0)->ChannelTimecode.Text()) << static_cast<char>(key);
        f.t.Advance(700);
    }
    EXPECT_NE(v->panel.lblMarkIn.Caption(), "00:00:10;00");
    EXPECT_TRUE(f.Commands(0).empty());
    // Down arrow on a playing channel pauses it.
    v->panel.Form_KeyDown(40);
    f.t.Advance(100);
    ASSERT_FALSE(f.Commands(0).empty());
    EXPECT_EQ(f.Commands(0).front(), B({0x21, 0x13, 0x00}));

    f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);
    f.t.Advance(1000);
    ASSERT_TRUE(f.link().ChannelStates(0)->Recording);
    f.Clear(0);
    v->panel.Form_KeyPress('c');
    v->panel.Form_KeyDown(40);
    f.t.Advance(100);
    EXPECT_TRUE(f.Commands(0).empty());
}

TEST(QcKeys, OnLineThenNotRecordingThenKeyLockThenPrivilegeAndOnlyThePrivilegeSpeaks) {
    struct Row {
        const char* name;
        const char* sv0;
        bool silent, recording;
        size_t boxes;   // privilege messages: one for each of the two key events
    };
    const Row rows[] = {
        {"idle channel, nobody logged on: each event asks", "", false, false, 2},
        {"off line comes before the privilege", "", true, false, 0},
        {"recording comes before the privilege", "", false, true, 0},
        {"key lock comes before the privilege", "SV_Key_Lock=1\r\n", false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", r.sv0);
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        if (r.recording) {
            f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);
            f.t.Advance(1000);
            ASSERT_TRUE(f.link().ChannelStates(0)->Recording);
        }
        if (r.silent) {
            f.sim->Channel(0)->GoSilent(true);
            f.t.Advance(7000);
            ASSERT_FALSE(f.link().Channel(0)->ChannelOnline);
        }
        f.t.w().LogOff();
        f.t.services.ClearBoxes();
        for (size_t i = 0; i < r.boxes; ++i) f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        f.Clear(0);
        v->panel.Form_KeyDown('C');   // a character key raises both events
        v->panel.Form_KeyPress('c');
        f.t.Advance(100);
        EXPECT_EQ(f.t.BoxTexts().size(), r.boxes);
        EXPECT_TRUE(f.Commands(0).empty());
    }
}

// The pointer at `angle` degrees (clockwise from straight up) on the view's knob.
void KnobTo(frmQC& v, int angle, int button = platform::kLeftButton) {
    const double w = v.panel.Knob.Width(), h = v.panel.Knob.Height(), rad = angle * 3.141592653589793 / 180;
    v.panel.Knob_MouseMove(button, static_cast<int>(w / 2 + 0.4 * w * std::sin(rad)), static_cast<int>(h / 2 - 0.4 * h * std::cos(rad)));
}

TEST(QcKnob, JogCountsTheStepsOfEachTickAndStopsOnAQuietOne) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    v->panel.btMode_Click(kSearchModeJog);
    f.t.Advance(100);
    f.Clear(0);
    KnobTo(*v, 75);   // step 5
    f.t.Advance(100);   // a tick: one step
    f.Clear(0);
    KnobTo(*v, 95);    // step 6
    KnobTo(*v, 105);   // step 7: two steps within the tick
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x22, 0x11, 0x20, 0x00})}));
    EXPECT_EQ(v->panel.KnobPicture(), 7);
    f.Clear(0);
    f.t.Advance(100);   // a quiet tick: jog still, and the timer stops
    EXPECT_EQ(f.Commands(0), Blocks({B({0x21, 0x11, 0x00})}));
    EXPECT_FALSE(v->panel.timeJOG.Enabled());
    EXPECT_EQ(v->panel.KnobPicture(), 1);
}

TEST(QcKnob, ShuttleAndVariableSpeedSendTheirStillOnRelease) {
    struct Row {
        int mode;
        std::string still;
    };
    const Row rows[] = {{kSearchModeVar, B({0x21, 0x12, 0x00})}, {kSearchModeShuttle, B({0x21, 0x13, 0x00})}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        v->panel.btMode_Click(r.mode);
        f.t.Advance(100);
        f.Clear(0);
        KnobTo(*v, 60, platform::kRightButton);   // a drag with the right button does nothing
        f.t.Advance(100);
        EXPECT_TRUE(f.Commands(0).empty());
        KnobTo(*v, 60);
        f.t.Advance(100);
        EXPECT_EQ(f.Commands(0).size(), 1u);   // the block of the step, 50 ms after the move
        f.Clear(0);
        v->panel.Knob_MouseUp(platform::kRightButton);   // any button lets go
        f.t.Advance(30);
        EXPECT_TRUE(f.Commands(0).empty());
        f.t.Advance(70);
        EXPECT_EQ(f.Commands(0), Blocks({r.still}));
        EXPECT_EQ(f.qc->knob_shared().KnobLastAngle, 180);
    }
}

TEST(QcLamps, TheButtonsFollowTheQcChannelsStatus) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    v->panel.transport.btPlay_Click();
    EXPECT_EQ(v->Picture(ViewControl::btPlay, 0), 33);   // pressed at once
    f.t.Advance(1500);
    EXPECT_EQ(v->Picture(ViewControl::btPlay, 0), 36);   // lit by the status
    EXPECT_EQ(v->Picture(ViewControl::btStop, 0), 47);
    EXPECT_EQ(v->Picture(ViewControl::imgSLR, 0), 63);
    EXPECT_EQ(v->panel.lblEE.Caption(), "Out");
    v->panel.transport.btStop_Click();
    f.t.Advance(1500);
    EXPECT_EQ(v->Picture(ViewControl::btPlay, 0), 35);
    EXPECT_EQ(v->Picture(ViewControl::imgSLM, 0), 61);
}

TEST(QcLamps, ReversePlayIsPolledUntilTheServerSaysItEnded) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    f.sim->Channel(0)->SetReversePlaying(true);
    v->panel.transport.btPlRev_Click();
    f.t.Advance(1000);
    EXPECT_GE(f.WithHead(0, B({0x60, 0x2E})).size(), 3u);
    EXPECT_TRUE(v->panel.timePLREV.Enabled());
    EXPECT_EQ(v->Picture(ViewControl::btPlRev, 0), 40);
    f.sim->Channel(0)->SetReversePlaying(false);
    f.t.Advance(600);
    EXPECT_FALSE(v->panel.timePLREV.Enabled());
    EXPECT_EQ(v->Picture(ViewControl::btPlRev, 0), 39);
}

TEST(QcLamps, NoCommunicationBlinksWhileTheQcChannelIsSilent) {
    QcFixture f;
    frmQC* v = f.Open();
    f.t.Advance(2000);
    EXPECT_FALSE(v->panel.lblWARNING.Visible());
    f.sim->Channel(0)->GoSilent(true);
    f.t.Advance(7000);
    ASSERT_FALSE(f.link().Channel(0)->ChannelOnline);
    const bool first = v->panel.lblWARNING.Visible();
    f.t.Advance(500);
    EXPECT_NE(v->panel.lblWARNING.Visible(), first);
    f.t.Advance(500);
    EXPECT_EQ(v->panel.lblWARNING.Visible(), first);
    EXPECT_EQ(v->panel.lblWARNING.Caption(), "NO COMMUNICATION");
    // Every button is ignored without a word.
    f.Clear(0);
    v->panel.transport.btPlay_Click();
    v->panel.transport.btStart_Click();
    f.t.Advance(100);
    EXPECT_TRUE(f.Commands(0).empty());
}

TEST(QcKeys, FunctionKeyFourWithoutAClipAsksForOne) {
    QcFixture f;
    frmQC* v = f.Open();
    f.t.Advance(2000);
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    v->panel.Form_KeyDown(115);
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(f.t.BoxTexts()[0], "Please load an ID.");
}

TEST(QcProgress, TheBarShowsTheClipsPositionAndAFullBarForARecordingWithoutDuration) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    EXPECT_EQ(v->panel.LitProgressSegments(), 0);   // at the clip's start
    f.link().SendChannelCommand(0, B({0x20, 0x02}), 0, false);   // records, no duration chosen
    f.t.Advance(1500);
    ASSERT_TRUE(f.link().ChannelStates(0)->Recording);
    EXPECT_EQ(v->panel.LitProgressSegments(), 90);
}

// --- Soft menu, trim and protect --------------------------------------------------------------------------------

TEST(QcMenu, PagesTurnAndGotoCuesToTheMark) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    v->panel.MenuPress(5);
    EXPECT_EQ(v->panel.MenuPicture(5), 84);
    f.t.Advance(260);
    EXPECT_EQ(v->panel.MenuPage(), 5);
    EXPECT_EQ(v->panel.lblMenu(0).Caption(), "Goto Menu");
    EXPECT_EQ(v->panel.MenuPicture(1), 81);
    v->panel.lblMarkIn.Show(Timecode::FromText(VideoStandard::Ntsc, "01:02:03;04"));
    f.Clear(0);
    v->panel.RunQCMenuCommand(3);
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0x24, 0x31, 0x04, 0x03, 0x02, 0x01})}));
    // Buttons without an entry do nothing and the page stays.
    v->panel.RunQCMenuCommand(2);
    v->panel.RunQCMenuCommand(5);
    EXPECT_EQ(v->panel.MenuPage(), 5);
    v->panel.RunQCMenuCommand(1);
    EXPECT_EQ(v->panel.MenuPage(), 1);
}

TEST(QcMenu, ProtectWithNoIdLoadedAsksForOneAndSendsNothing) {
    QcFixture f;
    frmQC* v = f.Open();
    f.t.Advance(2000);
    f.Clear(0);
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    v->panel.ToggleQCClipProtect();
    f.t.Advance(100);
    EXPECT_TRUE(f.Commands(0).empty());
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(f.t.BoxTexts()[0], "Please load an ID.");
    // With a clip loaded the protect flag goes on.
    f.LoadOn(0, "LONG1");
    f.Clear(0);
    v->panel.ToggleQCClipProtect();
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0xCC, 0x84}) + Id8("LONG1") + B({0x00, 0x01, 0x00, 0x01})}));
}

// Time left on the QC panel never wraps round a day. A recording watched behind live is a clip
// whose end the QC channel's server does not know yet: the channel plays on past it, and the time
// left is 00:00:00;00, not the end plus a day less the time code. A finished clip counts down.
TEST(QcView, TimeLeftOfAClipPlayedPastItsKnownEndIsZeroNotAWrappedDay) {
    QcFixture f;
    frmQC* v = f.Open();
    f.sim->Channel(1)->LoadId(Id8("REC101"));
    f.link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);
    f.LoadOn(2, "LONG1");
    f.t.Advance(20000);
    ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
    struct Row { const char* name; int picon; bool past_end; };
    for (const Row& r : {Row{"recording behind live", 1, true}, Row{"finished clip near its end", 2, false}}) {
        SCOPED_TRACE(r.name);
        v->lblPiconSV_Click(r.picon);
        f.t.Advance(4000);
        ASSERT_TRUE(f.link().ChannelStates(0)->Playing);
        const std::string left = v->panel.lblDurRem.Caption();
        EXPECT_NE(left.substr(0, 3), "23:");
        if (r.past_end) {
            EXPECT_EQ(left, "00:00:00;00");
            EXPECT_EQ(f.link().Channel(0)->ChannelTimeRemaining.Text().substr(0, 3), "23:") << "the table counts round the day";
        } else {
            const FrameCount frames = Timecode::FromText(VideoStandard::Ntsc, left).FramesAt(VideoStandard::Ntsc);
            EXPECT_GT(frames, 0);
            EXPECT_LE(frames, 10 * 30);
        }
    }
}

// The PROTECT lamp shows what the server reports of the clip on the QC channel: lit red while
// it is protected, light grey once Protect has lifted it, and filled either way (a lamp that
// only outlines its colour reads grey whatever it holds).
TEST(QcLamps, ProtectLampFollowsTheClipsProtectionOnTheServer) {
    QcFixture f;
    f.sim->options().clips[Id8("LONG1")].protect = true;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    ASSERT_TRUE(f.t.st->decoders().Readings(0)->ClipProtected);
    EXPECT_TRUE(v->panel.shProtect.Filled());
    EXPECT_EQ(v->panel.shProtect.FillColor(), platform::Rgb(255, 0, 0));
    v->panel.ToggleQCClipProtect();
    f.t.Advance(6000);
    EXPECT_FALSE(f.sim->options().clips[Id8("LONG1")].protect);
    EXPECT_EQ(v->panel.shProtect.FillColor(), platform::Rgb(192, 192, 192));
    v->panel.ToggleQCClipProtect();
    f.t.Advance(6000);
    EXPECT_EQ(v->panel.shProtect.FillColor(), platform::Rgb(255, 0, 0));
    // Every lamp, ring and button face of the panel shows its fill.
    QcPanel& p = v->panel;
    TransportStrip& t = p.transport;
    for (const platform::Shape* s : {&p.shKey, &t.shBT(1), &t.shBT(QcPanel::kButtons), &p.shMode(1), &p.btMenu(1),
                                     &v->imgPage(1), &p.imgSLM, &p.shTCBack})
        EXPECT_TRUE(s->Filled()) << s->Name();
}

TEST(QcMenu, InfoReadsTheClipThroughTheQcChannel) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    IdConversations& c = f.t.st->conversations();
    c.AskSpotInfo({5, c.SpotInfoAsked().id8, c.SpotInfoAsked().id32});   // the channel of the last other opener
    v->panel.ShowQCMenuPage(2);
    v->panel.RunQCMenuCommand(4);
    EXPECT_EQ(c.SpotInfoAsked().channel, 0);
    EXPECT_EQ(c.SpotInfoAsked().id8, Id8("LONG1"));
    // With nothing loaded, a press of the menu's Info: the message, and nothing handed over (a
    // window open on the earlier clip keeps it).
    v->panel.btEject_Click();
    f.t.Advance(3000);
    c.AskSpotInfo({5, c.SpotInfoAsked().id8, c.SpotInfoAsked().id32});
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    qvx_test::FrontClick(v->panel.btMenu(4));
    f.t.Advance(1000);
    EXPECT_EQ(f.t.BoxTexts().back(), "Please load an ID.");
    EXPECT_EQ(c.SpotInfoAsked().channel, 5);
    EXPECT_EQ(c.SpotInfoAsked().id8, Id8("LONG1"));
}

TEST(QcTrim, FrontAndBackSendTheirRangeThenAskForTheClipItem) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "", true);   // 25 frames a second
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    const auto tc = [](const char* text) { return Timecode::FromText(VideoStandard::Pal, text); };
    struct Row {
        const char* name;
        bool front;
        const char* som;
        const char* eom;
        const char* mark;
        const char* box;   // the message shown instead, "" when the question is answered Yes
        std::string range;
    };
    const Row rows[] = {
        {"front", true, "00:00:00:00", "00:05:00:00", "00:00:10:00", "", B({0xA8, 0x11, 0, 0, 0, 0, 0x24, 0x09, 0, 0})},
        {"back", false, "00:00:00:00", "00:00:30:00", "00:00:20:00", "", B({0xA8, 0x11, 0, 0x20, 0, 0, 0, 0x30, 0, 0})},
        {"front at the start: nothing to cut", true, "00:00:00:00", "00:05:00:00", "00:00:00:00", "Invalid Mark In Point", ""},
        {"back past the end", false, "00:00:00:00", "00:00:30:00", "00:00:30:01", "Invalid Mark Out Point", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        v->panel.lblSom.Show(tc(r.som));
        v->panel.lblEom.Show(tc(r.eom));
        (r.front ? v->panel.lblMarkIn : v->panel.lblMarkOut).Show(tc(r.mark));
        const size_t boxes = f.t.BoxTexts().size();
        f.t.services.QueueAnswer(*r.box ? platform::MsgAnswer::OK : platform::MsgAnswer::Yes);
        f.Clear(0);
        v->panel.TrimQCClip(r.front);
        f.t.Advance(100);
        ASSERT_EQ(f.t.BoxTexts().size(), boxes + 1);
        if (*r.box) {
            EXPECT_EQ(f.t.BoxTexts().back(), r.box);
            EXPECT_TRUE(f.Commands(0).empty());
            continue;
        }
        EXPECT_EQ(f.Commands(0), Blocks({r.range, B({0xC9, 0xC3}) + Id8("LONG1") + B({0x0B})}));
        EXPECT_EQ(f.CommandTags(0), std::vector<int>({0, 12}));
    }
}


// The trim menu's Front and Back, pressed through the menu's buttons: another clip loaded on the
// QC channel while the question is up (by a controller or another station) is not trimmed after
// Yes, neither with the points asked about nor with the new clip's.
TEST(QcTrim, AClipLoadedWhileTheQuestionIsUpIsNotTrimmed) {
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front);
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        const auto tc = [](const char* text) { return Timecode::FromText(VideoStandard::Ntsc, text); };
        v->panel.lblMarkIn.Show(tc("00:00:05;00"));
        v->panel.lblMarkOut.Show(tc("00:00:08;00"));
        const auto press = [&](int button) {
            v->panel.lblMenu(button).Click();
            f.t.Advance(300);
        };
        press(1);   // Main
        press(6);   // Trim
        bool asked = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
            asked = true;
            f.LoadOn(0, "TEN1");
            return platform::MsgAnswer::Yes;
        });
        f.Clear(0);
        press(front ? 5 : 6);
        ASSERT_TRUE(asked);
        EXPECT_EQ(f.link().Channel(0)->ChannelLoadedID, Id8("TEN1"));
        EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x11})).empty());
        EXPECT_TRUE(f.WithHead(0, B({0xC9, 0xC3})).empty());
    }
}

// The rotation picks another recording while the trim question is up, and the QC channel's server
// loads it before the station has heard which clip the channel holds. The range carries no ID: it
// would trim the recording picked at the points asked for the clip before it.
TEST(QcTrim, ARecordingPickedByTheRotationWhileTheQuestionIsUpIsNotTrimmed) {
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front);
        QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\nQC_Rotate=0\r\n");   // a step every 5 s
        frmQC* v = f.Open();
        for (int ch : {1, 2}) {
            f.sim->Channel(ch)->LoadId(Id8(ch == 1 ? "LONG1" : "QUART1"));
            f.link().SendChannelCommand(ch, B({0x20, 0x02}), 0, false);
        }
        f.t.Advance(3000);
        v->chkAuto0.Click();   // the first step picks channel 1's recording
        f.t.Advance(3000);
        ASSERT_EQ(f.link().Channel(0)->ChannelLoadedID, Id8("LONG1"));
        const auto tc = [](const char* text) { return Timecode::FromText(VideoStandard::Ntsc, text); };
        v->panel.lblSom.Show(tc("00:00:00;00"));
        v->panel.lblEom.Show(tc("00:05:00;00"));
        v->panel.lblMarkIn.Show(tc("00:00:05;00"));
        v->panel.lblMarkOut.Show(tc("00:00:08;00"));
        const auto press = [&](int button) {
            v->panel.lblMenu(button).Click();
            f.t.Advance(300);
        };
        press(1);   // Main
        press(6);   // Trim
        bool asked = false;
        std::string held_at_yes;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
            asked = true;
            // Yes once the rotation's next step has loaded channel 2's recording on the QC
            // channel's server.
            for (int i = 0; i < 6000 && f.WithHead(0, B({0x28, 0x31}) + Id8("QUART1")).empty(); ++i) f.t.Advance(1);
            held_at_yes = f.link().Channel(0)->ChannelLoadedID;
            return platform::MsgAnswer::Yes;
        });
        f.Clear(0);
        press(front ? 5 : 6);
        ASSERT_TRUE(asked);
        ASSERT_FALSE(f.WithHead(0, B({0x28, 0x31}) + Id8("QUART1")).empty());
        ASSERT_EQ(held_at_yes, Id8("LONG1")) << "the station had not yet heard of the new clip";
        f.t.Advance(2000);
        EXPECT_EQ(f.link().Channel(0)->ChannelLoadedID, Id8("QUART1"));
        EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x11})).empty()) << "the recording picked was trimmed";
        EXPECT_TRUE(f.WithHead(0, B({0xC9, 0xC3})).empty());
    }
}

// The IN and OUT buttons take the QC channel's time code; while its time replies come cut short
// that is empty, and a trim from such a mark is refused: it names no frame, and counted as
// 00:00:00;00 a back trim from it cut the whole clip away.
TEST(QcTrim, AMarkTakenWithoutATimeCodeIsNoTrimPoint) {
    struct Row {
        const char* name;
        bool cut_time;   // the channel's time replies come cut short before the marks
        bool front;
        const char* box;   // the refusal, "" when the trim goes out after Yes
    };
    const Row rows[] = {
        {"back from an empty mark out", true, false, "Invalid Mark Out Point"},
        {"front to an empty mark in", true, true, "Invalid Mark In Point"},
        {"back from a mark out taken as the clip stood", false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        f.link().SendChannelCommand(0, B({0x20, 0x01}), 0, false);
        f.t.Advance(2000);
        f.link().SendChannelCommand(0, B({0x20, 0x00}), 0, false);
        f.t.Advance(1000);
        if (r.cut_time) {
            f.sim->Channel(0)->CutTimecodeReplies(-1);
            for (int i = 0; i < 50 && !f.link().Channel(0)->ChannelTimecode.IsBlank(); ++i) f.t.Advance(100);
            ASSERT_TRUE(f.link().Channel(0)->ChannelTimecode.IsBlank());
        }
        qvx_test::FrontClick(v->panel.btENIN);
        qvx_test::FrontClick(v->panel.btENOUT);
        f.t.Advance(300);
        EXPECT_EQ(v->panel.lblMarkOut.Caption().empty(), r.cut_time);
        const auto press = [&](int button) {
            v->panel.lblMenu(button).Click();
            f.t.Advance(300);
        };
        press(1);   // Main
        press(6);   // Trim
        f.t.services.SetOnBox([](const platform::MessageBoxRequest& box) {
            return box.buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::Yes : platform::MsgAnswer::OK;
        });
        f.Clear(0);
        const size_t boxes = f.t.BoxTexts().size();
        press(r.front ? 5 : 6);
        ASSERT_EQ(f.t.BoxTexts().size(), boxes + 1);
        if (*r.box) {
            EXPECT_EQ(f.t.BoxTexts().back(), r.box);
            EXPECT_TRUE(f.WithHead(0, B({0xA8, 0x11})).empty()) << "a trim went out";
        } else {
            EXPECT_EQ(f.WithHead(0, B({0xA8, 0x11})).size(), 1u);
        }
    }
}

TEST(QcTrim, AProtectedClipStopsBothSidesBeforeTheQuestionAndNoSendsNothing) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    const auto tc = [](const char* text) { return Timecode::FromText(VideoStandard::Ntsc, text); };
    v->panel.lblSom.Show(tc("00:00:00;00"));
    v->panel.lblEom.Show(tc("00:05:00;00"));
    v->panel.lblMarkIn.Show(tc("00:00:10;00"));
    v->panel.lblMarkOut.Show(tc("00:04:00;00"));
    // No: the question names the ID as the view shows it, No is its default, nothing goes out.
    f.Clear(0);
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    v->panel.TrimQCClip(false);
    f.t.Advance(100);
    const platform::MessageBoxRequest* ask = f.t.services.LastBox();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text, "Are you sure?  Press yes to TRIM ID " + v->panel.lblID.Caption());
    EXPECT_EQ(ask->title, "Warning!");
    EXPECT_EQ(ask->buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(ask->icon, platform::MsgIcon::Question);
    EXPECT_EQ(ask->default_button, 2);
    EXPECT_TRUE(f.Commands(0).empty());
    // A mark outside the clip: the critical "Trim Error".
    v->panel.lblMarkIn.Show(tc("00:06:00;00"));
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    v->panel.TrimQCClip(true);
    ASSERT_NE(f.t.services.LastBox(), nullptr);
    EXPECT_EQ(f.t.services.LastBox()->text, "Invalid Mark In Point");
    EXPECT_EQ(f.t.services.LastBox()->title, "Trim Error");
    EXPECT_EQ(f.t.services.LastBox()->icon, platform::MsgIcon::Critical);
    v->panel.lblMarkIn.Show(tc("00:00:10;00"));
    // Protected on the server: both sides stop before the question; Protect then lifts it.
    v->panel.ToggleQCClipProtect();
    f.t.Advance(3000);
    ASSERT_TRUE(f.t.st->decoders().Readings(0)->ClipProtected);
    for (bool front : {true, false}) {
        SCOPED_TRACE(front);
        f.Clear(0);
        f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        v->panel.TrimQCClip(front);
        f.t.Advance(100);
        EXPECT_EQ(f.t.services.LastBox()->text, "The clip you are trying to trim is protected.  Operation aborted.");
        EXPECT_EQ(f.t.services.LastBox()->title, "Trim Error!");
        EXPECT_EQ(f.t.services.LastBox()->icon, platform::MsgIcon::Question);
        EXPECT_TRUE(f.Commands(0).empty());
    }
    v->panel.ToggleQCClipProtect();
    f.t.Advance(100);
    EXPECT_EQ(f.Commands(0), Blocks({B({0xCC, 0x84}) + Id8("LONG1") + B({0x00, 0x01, 0x00, 0x00})}));
}

TEST(QcMenu, MarkAndSubclipCommandsHandTheQcChannelsClipOver) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    IdConversations& c = f.t.st->conversations();
    f.link().SendChannelCommand(0, B({0x20, 0x01}), 0, false);
    f.t.Advance(1500);
    const std::string now = f.link().Channel(0)->ChannelTimecode.Text();
    f.Clear(0);
    for (int page : {3, 4, 6}) {
        SCOPED_TRACE(page);
        v->panel.ShowQCMenuPage(page);
        v->panel.lblMarkIn.Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:01;00"));
        v->panel.lblMarkOut.Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:01;00"));
        v->panel.RunQCMenuCommand(3);
        v->panel.RunQCMenuCommand(4);
        EXPECT_EQ(v->panel.lblMarkIn.Caption(), now);
        EXPECT_EQ(v->panel.lblMarkOut.Caption(), now);
        EXPECT_EQ(v->panel.MenuPage(), page);
    }
    EXPECT_TRUE(f.Commands(0).empty());
    // Subclip (mark page) and Add (sub-clip page) hand over the marks, the channel and the parent.
    for (int page : {3, 4}) {
        SCOPED_TRACE(page);
        v->panel.ShowQCMenuPage(page);
        v->panel.lblMarkIn.Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:20;00"));
        v->panel.lblMarkOut.Show(Timecode::FromText(VideoStandard::Ntsc, "00:00:10;00"));   // before the in: not tested here
        ChangeSubClip(c, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = 9;
            sub.parent_id.clear();
        });
        v->panel.RunQCMenuCommand(page == 3 ? 2 : 5);
        EXPECT_EQ(c.SubClip().channel, 0);
        EXPECT_EQ(c.SubClip().som.Text(), "00:00:20;00");
        EXPECT_EQ(c.SubClip().eom.Text(), "00:00:10;00");
        EXPECT_EQ(CleanIDText(c.SubClip().parent_id), "LONG1");
    }
    // While a creation holds the sub-clip road (a segmenting batch waits for its server), the
    // menu's Subclip is refused with a word and leaves the values the batch wrote as they are.
    v->panel.ShowQCMenuPage(3);
    ASSERT_TRUE(c.SubClipBusy().Take("segmenting view 1", "SUBA"));
    ChangeSubClip(c, [&](IdConversations::SubClipVariables& sub) {
        sub.channel = 1;
        sub.parent_id = "PARENT01";
    });
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    v->panel.lblMenu(2).UserMouseDown(1, 0, 30, 30);
    v->panel.lblMenu(2).UserMouseClickRelease(1, 0, 30, 30);
    f.t.Advance(500);
    EXPECT_EQ(c.SubClip().channel, 1);
    EXPECT_EQ(c.SubClip().parent_id, "PARENT01");
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text,
              "Sub clip SUBA (segmenting view 1) is still being created.  Please try again when it is done.");
}

TEST(QcKnob, ModeButtonsSendTheirStillAndAKeyLockSilencesKnobModesMenuAndKeys) {
    {
        QcFixture f;
        frmQC* v = f.Open();
        f.LoadOn(0, "LONG1");
        struct Row {
            int mode;
            ViewControl button;
            std::string block;
        };
        const Row rows[] = {{kSearchModeJog, ViewControl::btJog, B({0x21, 0x11, 0x00})},
                            {kSearchModeShuttle, ViewControl::btSH, B({0x21, 0x13, 0x00})},
                            {kSearchModeVar, ViewControl::btVar, B({0x21, 0x12, 0x00})}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.mode);
            f.Clear(0);
            v->panel.btMode_Click(r.mode);
            EXPECT_EQ(f.link().jog_shuttle().SearchMode(0), r.mode);
            EXPECT_EQ(v->Picture(r.button, 0), 1);
            f.t.Advance(100);
            EXPECT_EQ(f.Commands(0), Blocks({r.block}));
        }
        // Pause follows only the knob mode: with none set it sends nothing, but shows its press.
        f.link().jog_shuttle().SetSearchMode(0, 0);
        f.Clear(0);
        v->panel.transport.btPause_Click();
        f.t.Advance(100);
        EXPECT_TRUE(f.Commands(0).empty());
        EXPECT_EQ(v->Picture(ViewControl::btPause, 0), 29);
        // IN and OUT ask no privilege.
        f.t.w().LogOff();
        f.t.services.ClearBoxes();
        v->panel.btENIN_Click();
        v->panel.btENOUT_Click();
        EXPECT_TRUE(f.t.BoxTexts().empty());
        EXPECT_EQ(v->panel.lblMarkIn.Caption(), f.link().Channel(0)->ChannelTimecode.Text());
    }
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "SV_Key_Lock=1\r\n");
    frmQC* v = f.Open();
    f.LoadOn(0, "LONG1");
    f.t.w().LogOff();   // a key lock speaks before the privilege: no box at all
    f.t.services.ClearBoxes();
    f.qc->knob_shared().KnobLastAngle = 0;
    f.Clear(0);
    v->panel.btMode_Click(kSearchModeJog);
    v->panel.Knob_MouseMove(platform::kLeftButton, 10, 10);
    v->panel.Knob_MouseUp(platform::kLeftButton);
    v->panel.MenuPress(2);
    v->panel.Form_KeyPress('c');
    f.t.Advance(400);
    EXPECT_TRUE(f.Commands(0).empty());
    EXPECT_TRUE(f.t.BoxTexts().empty());
    EXPECT_EQ(f.qc->knob_shared().KnobLastAngle, 180);   // the release still rests the knob
    EXPECT_EQ(v->panel.MenuPage(), 1);
}

TEST(QcView, WatchdogMarksThePiconWhoseClipTheQcChannelHolds) {
    QcFixture f;
    frmQC* v = f.Open();
    f.LoadOn(1, "LONG1", 100);
    f.LoadOn(2, "TEN1", 100);
    f.LoadOn(0, "LONG1");
    EXPECT_EQ(v->Picon(1).lblPiconSV.BackColor(), kQcPiconYellow);
    EXPECT_EQ(v->Picon(2).lblPiconSV.BackColor(), kQcPiconGrey);
}

TEST(QcView, SettingsSavedRetitleAndRepaintTheKeyLampWithinAProgressTick) {
    QcFixture f("QC_Channels=8\r\nQC_Vertical=1\r\n", "SV_Key_Lock=1\r\n");
    frmQC* v = f.Open();
    f.t.Advance(1000);
    EXPECT_EQ(v->panel.shKey.FillColor(), platform::Rgb(255, 0, 0));   // locked from the start
    f.t.st->settings().channels.ChannelLabel[0] = "QC-A";
    f.t.st->settings().channels.ChannelKeyLock[0] = false;
    v->ChannelLabelsChanged();
    f.t.Advance(400);
    EXPECT_EQ(v->lblFORM.Caption(), "QC QC-A");
    EXPECT_EQ(v->panel.shKey.FillColor(), platform::Rgb(192, 192, 192));
}

TEST(QcView, OpenedOnALoadedClipTheMarksReadZero) {
    QcFixture f;
    f.LoadOn(0, "LONG1");
    frmQC* v = f.Open();
    f.t.Advance(3000);
    EXPECT_EQ(v->panel.lblEom.Caption(), "00:05:00;00");
    EXPECT_EQ(v->panel.lblMarkIn.Caption(), "00:00:00;00");
    EXPECT_EQ(v->panel.lblMarkOut.Caption(), "00:00:00;00");
}

TEST(QcView, TheTitleBarFollowsTheWindowsWidth) {
    QcFixture f;
    frmQC* v = f.Open();
    const int w = v->Width();
    EXPECT_EQ(v->picFORM.Width(), w - 30);
    EXPECT_EQ(v->imgFORM.Width(), w - 1835);
    EXPECT_EQ(v->lblFORM.Width(), w - 1835);
    EXPECT_EQ(v->imgEXIT.Left(), w - 410);
}

// The view opens again where it was last closed; a screen layout that opens it places it where
// the layout says, also after it was closed once in the run.
TEST(QcView, ReopensWhereItWasClosedAndALayoutPlacesItWhereTheLayoutSays) {
    QcFixture f;
    f.t.w().cmdTB(0).Click();
    f.t.Advance(100);
    frmQC* v = f.qc->View();
    ASSERT_NE(v, nullptr);
    v->Move(1000, 2000, v->Width(), v->Height());
    v->imgEXIT.Click();
    f.t.Advance(10);
    ASSERT_EQ(f.qc->View(), nullptr);

    f.t.w().cmdTB(0).Click();
    f.t.Advance(100);
    v = f.qc->View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Left(), 1000);
    EXPECT_EQ(v->Top(), 2000);
    v->imgEXIT.Click();
    f.t.Advance(10);

    station_test::WriteFile(f.t.home / "SCREEN.INI", "[Special_2_QC_View]\r\nOpen=1\r\nLeft=300\r\nTop=450\r\n");
    f.t.w().menuUserLoadSpecial(2).Click();
    f.t.Advance(200);
    v = f.qc->View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Left(), 300);
    EXPECT_EQ(v->Top(), 450);
    EXPECT_EQ(v->Width(), QcArrangePicons(true, 8).width);   // the size its load chose
}

TEST(QcDrop, TheWindowAndItsPanelTakeDropsButNotThePiconsTabsOrLamps) {
    QcFixture f;
    frmQC* v = f.Open();
    QcPanel& p = v->panel;
    TransportStrip& t = p.transport;
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             v, &t.btEject, &t.btEnd, &p.btENIN, &p.btENOUT, &t.btFF, &t.btFrFw, &t.btFrRev, &t.btLoop,
             &t.btPause, &t.btPlay, &t.btPlRev, &t.btRec, &t.btRew, &t.btStart, &t.btStop, &p.Knob,
             &p.shMode(1), &p.shMode(2), &p.shMode(3), &p.Label15(1), &p.Label15(3), &p.btMenu(1), &p.btMenu(6), &p.lblMenu(0), &p.lblMenu(6),
             &p.lblID, &p.lblDes, &p.lblDur, &p.lblDurRem, &p.lblSom, &p.lblEom, &p.lblMarkIn, &p.lblMarkOut,
             &p.lblDF, &p.lblTC(1), &p.lblTC(4), &p.lblGeneral(0), &p.lblGeneral(16), &p.picMeter, &p.picPROG})
        EXPECT_TRUE(static_cast<bool>(c->OnDragDrop)) << c->Name();
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &v->Picon(1).picPicon, &v->Picon(1).lblPiconSV, &v->Picon(1).lblPiconID, &v->Picon(1).chkAuto,
             &v->lblPage(1), &v->imgPage(1), &v->lblFORM, &v->chkAuto0, &p.shKey, &p.shProtect, &p.lbTop(1), &p.lbBot(7)})
        EXPECT_FALSE(static_cast<bool>(c->OnDragDrop)) << c->Name();
}

}  // namespace
}  // namespace qvx
