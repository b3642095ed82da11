// The soft menu on real panels in a station on the manual clock against the video-server
// simulator: a press shows its button pressed and turns the page 250 ms later, a mark takes the
// channel's time code into the panel's label, and two panels pressed within the 250 ms each turn
// to their own page.
#include <gtest/gtest.h>

#include "channel_views/channel_menu.h"
#include "core/users.h"
#include "tests/panels/panel_fixture.h"

namespace qvx {
namespace {

TEST(ChannelPanelMenu, APressTurnsThePageAndAMarkTakesTheChannelsTimecode) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    const ChannelMenuCaptions main = ChannelMenuPageCaptions(kMainMenuPage);
    const ChannelMenuCaptions mark = ChannelMenuPageCaptions(kMarkMenuPage);
    EXPECT_EQ(p->lblMenu(0).Caption(), main.title);
    EXPECT_EQ(p->lblMenu(3).Caption(), main.buttons[3]);

    p->lblMenu(3).Click();   // "Mark"
    EXPECT_EQ(p->MenuPicture(3), ChannelMenuPressedPicture(kMainMenuPage));
    EXPECT_EQ(p->lblMenu(0).Caption(), main.title);   // not before its 250 ms
    f.t.Advance(300);
    EXPECT_EQ(p->lblMenu(0).Caption(), mark.title);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(p->lblMenu(k).Caption(), mark.buttons[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(p->MenuPicture(k), ChannelMenuReleasedPicture(kMarkMenuPage)) << k;
    }

    // The clip played a while and stopped; "In" marks where the channel stands.
    std::string id = "NEWS01";
    id.resize(8, '\0');
    f.link().SendChannelCommand(1, std::string("\xA8\x04", 2) + id, 0, false);
    f.t.Advance(500);
    f.Transport(1, "\x20\x01", 2000);
    f.Transport(1, "\x20\x00", 1000);
    const std::string now = f.link().Channel(1)->ChannelTimecode.Text();
    ASSERT_NE(now, "00:00:00;00");
    p->shMenu(3).Click();
    f.t.Advance(300);
    EXPECT_EQ(p->lblMarkIn.Caption(), now);
    EXPECT_EQ(f.link().Channel(1)->ChannelMarkIn.Text(), now);
}

TEST(ChannelPanelMenu, TwoPanelsPressedWithinTheDelayEachTurnToTheirOwnPage) {
    PanelFixture f;
    frmSRV* p1 = f.Open();
    frmSRV* p2 = f.Open();
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(p1, p2);
    p1->lblMenu(3).Click();   // Mark
    f.t.Advance(100);
    p2->lblMenu(6).Click();   // Trim
    f.t.Advance(400);
    EXPECT_EQ(p1->lblMenu(0).Caption(), ChannelMenuPageCaptions(kMarkMenuPage).title);
    EXPECT_EQ(p2->lblMenu(0).Caption(), ChannelMenuPageCaptions(kTrimMenuPage).title);

    // A closed panel's slot takes no press, and the other panel still does.
    p2->Unload(platform::UnloadMode::Owner);
    p1->lblMenu(1).Click();   // back to the main page
    f.t.Advance(300);
    EXPECT_EQ(p1->lblMenu(0).Caption(), ChannelMenuPageCaptions(kMainMenuPage).title);
}

// Protect and Trim are entries like the others: the operator's level, which the press asks, is
// enough for them.
TEST(ChannelPanelMenu, AnOperatorProtectsAndTrimsTheLoadedClip) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.LoadAndShow(p);
    UserRecord op;
    op.Name = "op";
    op.Privilege = kOperator;
    f.t.st->users().SetUser(5, op);
    f.t.st->users().SetCurrentUserIndex(5);
    f.t.Advance(1000);
    // The clip played a while: the mark in below lies inside it.
    f.Transport(1, "\x20\x01", 2000);
    f.Transport(1, "\x20\x00", 1000);
    f.sim->Channel(1)->ClearReceived();
    const auto press = [&](int button) {
        p->lblMenu(button).Click();
        f.t.Advance(300);
    };
    const auto sent = [&](uint8_t c1, uint8_t c2) {
        std::vector<std::string> out;
        for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
            if (b.size() >= 2 && static_cast<uint8_t>(b[0]) == c1 && static_cast<uint8_t>(b[1]) == c2) out.push_back(b);
        return out;
    };

    press(2);   // ID
    press(6);   // Protect
    EXPECT_EQ(sent(0xCC, 0x84), std::vector<std::string>{B({0xCC, 0x84}) + Id8("NEWS01") + B({0x00, 0x01, 0x00, 0x01})});

    press(1);   // Main
    press(6);   // Trim
    press(3);   // In, where the clip stands now
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    press(5);   // Front
    EXPECT_EQ(sent(0xA8, 0x11).size(), 1u);
    for (const std::string& text : f.t.BoxTexts()) EXPECT_EQ(text.find("privilege"), std::string::npos) << text;
}

// Trim Front and Back ask first; a clip loaded on the channel while the question is up (by the
// controller or another station) is not trimmed after Yes.
TEST(ChannelPanelMenu, TrimLeavesAClipLoadedWhileTheQuestionIsUp) {
    for (const int button : {5, 6}) {   // Front, Back
        SCOPED_TRACE(button);
        PanelFixture f;
        frmSRV* p = f.Open();
        ASSERT_NE(p, nullptr);
        f.LoadAndShow(p);
        const auto press = [&](int k) {
            p->lblMenu(k).Click();
            f.t.Advance(300);
        };
        f.Transport(1, "\x20\x01", 2000);
        f.Transport(1, "\x20\x00", 1000);
        press(3);   // Mark
        press(3);   // In
        press(4);   // Out
        press(1);   // Main
        press(6);   // Trim
        bool asked = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
            asked = true;
            f.sim->Channel(1)->LoadId(Id8("STING1"));
            f.t.Advance(3000);
            return platform::MsgAnswer::Yes;
        });
        f.sim->Channel(1)->ClearReceived();
        press(button);
        ASSERT_TRUE(asked);
        EXPECT_EQ(f.link().Channel(1)->ChannelLoadedID, Id8("STING1"));
        for (const auto& r : f.sim->Channel(1)->ReceivedDatagrams())
            EXPECT_NE(r.datagram.substr(5, 2), std::string("\xA8\x11", 2)) << "a trim went out";
    }
}

// A trim cuts only from a frame the panel's mark names: a mark taken while the channel's time
// replies came cut short is empty (not the clip's first frame), and a front trim at the clip's
// first frame has nothing to cut (its range would run round midnight through the whole clip).
TEST(ChannelPanelMenu, TrimRefusesAnEmptyMarkAndAFrontAtTheClipsFirstFrame) {
    struct Row {
        const char* name;
        bool played;     // the clip played two seconds before the marks
        bool cut_time;   // the channel's time replies come cut short from then on
        int button;      // 5 Front, 6 Back
        const char* box;   // the refusal, "" when the trim goes out after Yes
    };
    const Row rows[] = {
        {"front, mark in taken without a time code", true, true, 5, "Invalid Mark In Point"},
        {"back, mark out taken without a time code", true, true, 6, "Invalid Mark Out Point"},
        {"front at the clip's first frame", false, false, 5, "Invalid Mark In Point"},
        {"back from a mark out taken as the clip stood", true, false, 6, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PanelFixture f;
        frmSRV* p = f.Open();
        ASSERT_NE(p, nullptr);
        f.LoadAndShow(p);
        const auto press = [&](int k) {
            p->lblMenu(k).Click();
            f.t.Advance(300);
        };
        if (r.played) {
            f.Transport(1, "\x20\x01", 2000);
            f.Transport(1, "\x20\x00", 1000);
        }
        if (r.cut_time) {
            f.sim->Channel(1)->CutTimecodeReplies(-1);
            for (int i = 0; i < 50 && !f.link().Channel(1)->ChannelTimecode.IsBlank(); ++i) f.t.Advance(100);
            ASSERT_TRUE(f.link().Channel(1)->ChannelTimecode.IsBlank());
        }
        press(3);   // Mark
        press(3);   // In
        press(4);   // Out
        EXPECT_EQ(p->lblMarkIn.Caption().empty(), r.cut_time);
        press(1);   // Main
        press(6);   // Trim
        f.t.services.SetOnBox([](const platform::MessageBoxRequest& box) {
            return box.buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::Yes : platform::MsgAnswer::OK;
        });
        f.sim->Channel(1)->ClearReceived();
        const size_t boxes = f.t.BoxTexts().size();
        press(r.button);
        ASSERT_EQ(f.t.BoxTexts().size(), boxes + 1);
        std::vector<std::string> trims;
        for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
            if (b.size() >= 2 && b.substr(0, 2) == B({0xA8, 0x11})) trims.push_back(b);
        if (*r.box) {
            EXPECT_EQ(f.t.BoxTexts().back(), r.box);
            EXPECT_TRUE(trims.empty()) << "a trim went out";
        } else {
            EXPECT_EQ(trims.size(), 1u);
        }
    }
}

// Goto's cues to the marks ask first while the channel records; a panel moved to another channel
// while the question is up shows that channel's marks, which the recording channel is not cued to.
TEST(ChannelPanelMenu, GotoLeavesTheChannelAloneWhenThePanelMovedDuringTheQuestion) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    const auto press = [&](int k) {
        p->lblMenu(k).Click();
        f.t.Advance(300);
    };
    const auto show = [&](int channel) {
        p->cmbCH.SetListIndex(channel - 1);
        p->cmbCH_Click();
        f.t.Advance(500);
    };
    // Channel 2's mark in at four seconds, channel 1's at one.
    show(2);
    f.LoadAndShow(p, 2);
    f.Transport(2, "\x20\x01", 4000);
    f.Transport(2, "\x20\x00", 500);
    press(3);   // Mark
    press(3);   // In
    press(1);   // Main
    show(1);
    f.LoadAndShow(p, 1);
    f.Transport(1, "\x20\x01", 1000);
    f.Transport(1, "\x20\x00", 500);
    press(3);
    press(3);
    press(1);
    ASSERT_NE(f.link().Channel(1)->ChannelMarkIn.Text(), f.link().Channel(2)->ChannelMarkIn.Text());
    f.Transport(1, "\x20\x02", 1000);   // channel 1 records
    press(5);   // Goto
    bool asked = false;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.buttons != platform::MsgButtons::YesNo) return platform::MsgAnswer::None;
        asked = true;
        show(2);   // the controller moves the panel
        return platform::MsgAnswer::Yes;
    });
    f.sim->Channel(1)->ClearReceived();
    press(3);   // cue to mark in
    ASSERT_TRUE(asked);
    for (const auto& r : f.sim->Channel(1)->ReceivedDatagrams())
        EXPECT_NE(r.datagram.substr(5, 2), std::string("\x24\x31", 2)) << "channel 1 was cued";
}

// A press runs a quarter second later on the channel it was checked for: a panel switched to
// another channel within that time runs nothing, so "Protect" pressed for one channel's clip does
// not turn over the protection of the clip the panel shows next.
TEST(ChannelPanelMenu, APressDoesNotRunOnAChannelThePanelMovedToBeforeItsTick) {
    PanelFixture f;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.LoadAndShow(p, 1, "NEWS01");
    f.sim->Channel(2)->LoadId(Id8("STING1"));
    f.t.Advance(1000);
    p->lblMenu(2).Click();   // ID
    f.t.Advance(300);
    ASSERT_EQ(p->lblMenu(0).Caption(), ChannelMenuPageCaptions(kIdMenuPage).title);
    const auto protects = [&](int channel) {
        int n = 0;
        for (const std::string& b : f.sim->Channel(channel)->ReceivedBlocks())
            if (b.size() >= 2 && static_cast<uint8_t>(b[0]) == 0xCC && static_cast<uint8_t>(b[1]) == 0x84) ++n;
        return n;
    };
    f.sim->Channel(1)->ClearReceived();
    f.sim->Channel(2)->ClearReceived();

    p->lblMenu(6).Click();   // Protect, for channel 1's clip
    f.t.Advance(100);
    p->cmbCH.UserSelect(1);  // the operator moves on to channel 2 at once
    f.t.Advance(400);
    EXPECT_EQ(protects(1), 0);
    EXPECT_EQ(protects(2), 0) << "channel 2's clip was protected by a press made for channel 1";
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(p->MenuPicture(k), ChannelMenuReleasedPicture(kIdMenuPage)) << k;

    // A press made for the channel now shown runs on it.
    p->lblMenu(6).Click();
    f.t.Advance(300);
    EXPECT_EQ(protects(2), 1);
    EXPECT_EQ(protects(1), 0);
}

}  // namespace
}  // namespace qvx
