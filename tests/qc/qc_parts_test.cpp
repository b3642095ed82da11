// The QC view's parts on their own: the picons and the rotation stand on a bare form of a station
// whose QC view is not open, and reach their view only through a fake host that records what they
// ask of it. What the window adds (the presenter, the drops, the panel) is left out, so a part that
// reaches past its host for the view's state fails here rather than behind the window.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qc/qc_layout.h"
#include "qc/qc_picons.h"
#include "qc/qc_rotation.h"
#include "server_link/server_datagram.h"
#include "tests/qc/qc_fixture.h"
#include "tests/support/front_end_events.h"

namespace qvx {
namespace {

using qvx_test::FrontClick;

// What the picons ask of their view: which channel each shows (as the view's presenter keeps it),
// and the presses, choices and page changes they report.
struct FakePiconHost final : QcPiconHost {
    std::array<int, kQcPiconCount + 1> channel{};
    std::vector<int> pressed, chosen;
    int pages_shown = 0;
    int PiconChannel(int picon) const override {
        return picon >= 1 && picon <= kQcPiconCount ? channel[static_cast<size_t>(picon)] : 0;
    }
    void ShowPiconChannel(int picon, int c) override { channel[static_cast<size_t>(picon)] = c; }
    void PiconPressed(int picon) override { pressed.push_back(picon); }
    void PiconChosen(int picon) override { chosen.push_back(picon); }
    void PiconPageShown() override { ++pages_shown; }
};

// What the rotation asks of its view: the picons' channels and member boxes, whether the QC channel
// takes commands, and the blocks it sends there (kept here, never reaching the server).
struct FakeRotationHost final : QcRotationHost {
    std::array<int, kQcPiconCount + 1> channel{};
    std::set<int> members;
    bool takes = true;
    std::vector<std::pair<std::string, int>> sent;
    int PiconChannel(int picon) const override {
        return picon >= 1 && picon <= kQcPiconCount ? channel[static_cast<size_t>(picon)] : 0;
    }
    bool PiconIsMember(int picon) override { return members.count(picon) != 0; }
    bool QcTakesCommands() const override { return takes; }
    void SendToQc(std::string_view block, int tag) override { sent.emplace_back(std::string(block), tag); }
};

// A bare form of the fixture's station for a part's controls, shown so that they take the mouse.
struct PartForm {
    QcFixture f;
    platform::Form form{f.t.desktop, "frmQcParts"};
    PartForm() { form.Show(); }
};

TEST(QcPicons, ReportPressesChoicesAndPagesToTheirHostOnly) {
    PartForm p;
    FakePiconHost host;
    QcPicons picons(p.form, *p.f.t.st, *p.f.qc, host);
    picons.Load(true, 32);
    // The layout's channels go to the host, and only the picons that show one are visible.
    for (int i = 1; i <= kQcPiconCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.channel[static_cast<size_t>(i)], QcArrangePicons(true, 32).picon_channel[static_cast<size_t>(i)]);
        EXPECT_EQ(picons.Picon(i).picPicon.Visible(), host.channel[static_cast<size_t>(i)] >= 1);
    }
    ASSERT_EQ(host.PiconChannel(3), 3);
    EXPECT_EQ(picons.Picon(3).lblPiconSV.Caption(), "SV-3");

    // A click on a picon's label: its press, then one choice, though the tile beneath reports
    // the click as well.
    FrontClick(picons.Picon(3).lblPiconID);
    picons.Picon(3).picPicon.Click();
    EXPECT_EQ(host.pressed, std::vector<int>{3});
    EXPECT_EQ(host.chosen, std::vector<int>{3});
    // A click that comes without a press on that picon (the press went down on another) chooses
    // nothing.
    picons.Picon(5).lblPiconSV.UserMouseDown(platform::kLeftButton, 0, 30, 30);
    picons.Picon(6).lblPiconSV.Click();
    EXPECT_EQ(host.pressed, (std::vector<int>{3, 5}));
    EXPECT_EQ(host.chosen, std::vector<int>{3});

    // The second page's tab: its channels on every picon, and the host told once.
    picons.lblPage(2).UserMouseDown(platform::kLeftButton, 0, 30, 30);
    EXPECT_EQ(picons.Page(), 2);
    EXPECT_EQ(host.pages_shown, 1);
    for (int i : {1, 17, 32}) EXPECT_EQ(host.PiconChannel(i), QcPageChannel(2, i)) << i;
}

TEST(QcRotation, PicksTheRecordingMembersThroughItsHostAlone) {
    PartForm p;
    QcFixture& f = p.f;
    FakeRotationHost host;
    for (int i = 1; i <= 4; ++i) host.channel[static_cast<size_t>(i)] = i;
    host.members = {1, 2, 3};
    // No view is open to have the picons' channels polled: the test has the link poll them as
    // for an open QC view.
    f.link().QCViewChannel = 0;
    for (int ch = 1; ch <= 4; ++ch) f.link().QCPiconShown[static_cast<size_t>(ch)] = true;
    for (int ch : {1, 3}) {   // 2 is a member that does not record, 4 records but is no member
        f.sim->Channel(ch)->LoadId(Id8(ch == 1 ? "LONG1" : "QUART1"));
        f.link().SendChannelCommand(ch, B({0x20, 0x02}), 0, false);
    }
    f.sim->Channel(4)->LoadId(Id8("TEN1"));
    f.link().SendChannelCommand(4, B({0x20, 0x02}), 0, false);
    f.t.Advance(3000);
    ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
    ASSERT_TRUE(f.link().ChannelStates(4)->Recording);
    QcRotation rotation(p.form, *f.t.st, f.qc->server(), host);
    rotation.Load();
    f.Clear(0);

    rotation.chkAuto0.Click();   // on: a step at once
    f.t.Advance(10);
    EXPECT_EQ(rotation.WatchedChannel(), 1);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent[0], std::make_pair(B({0xA8, 0x18}) + Id8("LONG1"), request_tag::kLoadId));
    EXPECT_EQ(host.sent.size(), 1u);
    f.t.Advance(15000);
    EXPECT_EQ(rotation.RotatePosition(), 3);
    EXPECT_EQ(rotation.WatchedChannel(), 3);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.back(), std::make_pair(B({0xA8, 0x18}) + Id8("QUART1"), request_tag::kLoadId));
    // A recording long enough is cued a little behind live and played, through the host as well.
    f.t.Advance(2 * kQcCuePlayMs + 10);
    ASSERT_GE(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[host.sent.size() - 2].first, B({0x20, 0x60}));
    EXPECT_EQ(host.sent.back().first, B({0x20, 0x01}));
    // Nothing of the rotation went to the QC channel's server past its host.
    for (const std::string& b : f.Commands(0)) EXPECT_NE(b.substr(0, 2), B({0xA8, 0x18}));

    // A QC channel that takes no commands: the step picks nothing and sends nothing.
    host.takes = false;
    const size_t before = host.sent.size();
    f.t.Advance(15000);
    EXPECT_EQ(rotation.WatchedChannel(), 3);
    EXPECT_EQ(host.sent.size(), before);
    rotation.Stop();
}

}  // namespace
}  // namespace qvx
