// The panel's own behaviour: the knob's geometry and direction, fader limits and links, the read-
// back after a unit change, the window sizes; and the settings dialog's fields.
#include <cmath>
#include <filesystem>

#include "forms/forms_pictures.h"
#include "tests/devices/procamp/procamp_fixture.h"
#include "tests/support/front_end_events.h"
#include "tests/support/temp_folder.h"

using namespace qvx;
using namespace procamp_test;

TEST(ProcKnob, AnglesAndPositionsAroundTheKnob) {
    const int w = 1305, h = 1245;
    struct Row {
        const char* what;
        int x, y;
        int angle, position;
    };
    const Row rows[] = {
        {"the centre", 652, 622, 0, 1},
        {"straight up", 652, 0, 0, 1},
        {"exactly right", w, 622, 90, 6},
        {"exactly left", 0, 622, 270, 16},
        {"exactly below", 652, h, 180, 11},
        {"upper right, 45 degrees", 652 + 300, 622 - 300, 45, 4},
        {"upper left", 652 - 300, 622 - 300, 314, 18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ProcKnobAngle(r.x, r.y, w, h), r.angle);
        EXPECT_EQ(ProcKnobPosition(r.angle), r.position);
    }
    const std::pair<int, int> positions[] = {{8, 1}, {9, 2}, {26, 2}, {27, 3}, {333, 20}, {350, 20}, {351, 1}};
    for (const auto& [a, p] : positions) EXPECT_EQ(ProcKnobPosition(a), p) << a;
}

TEST(ProcKnob, DirectionFromThePositionJumpAndOneStepPerPause) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    const auto to_position = [&](int pos) {
        const double a = (pos - 1) * 18 * 3.141592653589793 / 180;
        p.KNOB_MouseMove(platform::kLeftButton, static_cast<int>(652 + 500 * std::sin(a)),
                         static_cast<int>(622 - 500 * std::cos(a)));
    };
    struct Row {
        int to;
        bool clockwise;
    };
    for (const Row r : {Row{2, true}, Row{10, true}, Row{11, false}, Row{20, false}}) {
        SCOPED_TRACE(r.to);
        s.sim.ClearReceived();
        p.KNOB_MouseDown();
        to_position(1);
        s.Advance(50);
        EXPECT_TRUE(s.FrontPanelMessages().empty());   // the first move only records
        to_position(r.to);
        EXPECT_EQ(p.KnobPicture(), r.to);
        s.Advance(60);
        ASSERT_EQ(s.FrontPanelMessages().size(), 1u);
        EXPECT_EQ(s.FrontPanelMessages()[0], FrontPanelKnobPayload(r.clockwise ? 1 : -1));
        p.KNOB_MouseUp(platform::kLeftButton);
        EXPECT_EQ(p.KnobPicture(), 1);
    }
    // Moves that follow within 25 ms send one step; a right-button release sends Enter.
    s.sim.ClearReceived();
    p.KNOB_MouseDown();
    to_position(1);
    to_position(2);
    s.Advance(10);
    to_position(3);
    s.Advance(10);
    to_position(4);
    s.Advance(100);
    p.KNOB_MouseUp(platform::kRightButton);
    s.Advance(100);
    ASSERT_EQ(s.FrontPanelMessages().size(), 2u);
    EXPECT_EQ(s.FrontPanelMessages()[1], ProcKeyPayload(1, KeyHold::Press));
}

TEST(ProcFaders, LimitsLinksAndTheReadBackAfterAUnitChange) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    s.Advance(3000);   // the read-back has put every fader at the unit's 0 dB
    const auto gain_writes = [&] {
        std::vector<std::string> v;
        for (const auto& r : s.sim.Received())
            if (r.payload.size() == 3 && static_cast<uint8_t>(r.payload[1]) == 0x01) v.push_back(r.payload);
        return v;
    };
    // A step that would go past an end is ignored; the knob stays.
    p.imgFADER_MouseDown(1, 60);
    p.imgFADER_MouseMove(1, platform::kLeftButton, 60 + 1230);
    EXPECT_EQ(p.imgFADER(1).Left(), 2400);
    p.imgFADER_MouseMove(1, platform::kLeftButton, 60 - 1210);
    EXPECT_EQ(p.imgFADER(1).Left(), 2400);

    // Faders 1 and 3 linked: dragging 3 takes 1 along and sends both, 1 first; 2 stays.
    p.chkFADER(1).Click();
    p.chkFADER(3).Click();
    s.sim.ClearReceived();
    p.imgFADER_MouseDown(3, 60);
    p.imgFADER_MouseMove(3, platform::kLeftButton, 60 - 600);
    EXPECT_EQ(p.imgFADER(3).Left(), 1800);
    EXPECT_EQ(p.imgFADER(1).Left(), 1800);
    EXPECT_EQ(p.imgFADER(2).Left(), 2400);
    s.Advance(150);
    EXPECT_EQ(gain_writes(), (std::vector<std::string>{Bytes({0x72, 0x01, 108}), Bytes({0x74, 0x01, 108})}));

    // A unit change parks the faders; the first read goes out 250 ms later.
    p.Pill_Click(1);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.imgFADER(i).Left(), 1200);
    s.sim.ClearReceived();
    const auto reads = [&] {
        int n = 0;
        for (const auto& r : s.sim.Received()) n += r.payload == Bytes({0x72, 0x10});
        return n;
    };
    s.Advance(240);
    EXPECT_EQ(reads(), 0);
    s.Advance(20);
    EXPECT_EQ(reads(), 1);
}

TEST(ProcPanelWindow, SizesAndPills) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    EXPECT_EQ(p.Width(), 15360);
    EXPECT_EQ(p.Height(), 1860);
    EXPECT_FALSE(p.lineSplit.Visible());
    p.imgSIZE_Click();
    EXPECT_EQ(p.Height(), 3195);
    EXPECT_TRUE(p.lineSplit.Visible());
    p.imgSize2_Click();
    EXPECT_EQ(p.Width(), 4900);
    EXPECT_EQ(p.Height(), 1860);
    EXPECT_FALSE(p.shKey.Visible());
    EXPECT_FALSE(p.lblTBX(1).Visible());
    p.imgSIZE_Click();
    p.imgSize2_Click();
    EXPECT_EQ(p.Width(), 15360);
    EXPECT_EQ(p.Height(), 3195);
    EXPECT_TRUE(p.shKey.Visible());

    p.Pill_DblClick(5);
    EXPECT_EQ(p.Unit(), 5);
    EXPECT_EQ(p.Height(), 1860);
    EXPECT_EQ(p.imgPROCPill(5).Picture(), platform::kPicPillGreen);
    EXPECT_EQ(p.imgPROCPill(1).Picture(), platform::kPicPillOff);
    EXPECT_EQ(p.lblFORM.Caption(), "Proc# 5");
    EXPECT_EQ(p.lblPROCPill(1).Caption(), "Ingest 1");
    // The panel's unit is what the layout saves; closing the panel stops the polls.
    EXPECT_EQ(s.t.st->views().ReportView(ViewKindId::ProcPanel, 0).channel, 5);
    p.imgEXIT.Click();
    EXPECT_EQ(s.procs->ProcPanelUnit(), 0);
    s.Advance(10);
    s.sim.ClearReceived();
    s.Advance(100);
    EXPECT_TRUE(s.sim.Received().empty());
}

TEST(ProcSettingsDialog, FieldsKeyFiltersAndApplyAndSave) {
    ProcStation s;
    frmSetProc& d = s.OpenDialog();
    EXPECT_EQ(d.Caption(), "TBX 410/510 Settings");
    EXPECT_EQ(d.tab1.TabCaption(15), "Proc. 16");
    EXPECT_EQ(d.txtLBL(1).Text(), "Ingest 1");
    EXPECT_EQ(d.txtDCN(3).Text(), "5057201C");
    EXPECT_EQ(d.txtSDIIN(3).Text(), "43");
    EXPECT_EQ(d.cmbNIC(3).ListIndex(), 0);
    EXPECT_EQ(d.cmbNIC(3).List(0), "127.0.0.1");

    d.tab1.UserSelectTab(1);   // the operator types on the tab of unit 2
    d.txtDCN(2).SetText("");
    d.txtDCN(2).UserTyped("0a1g2B");
    EXPECT_EQ(d.txtDCN(2).Text(), "0A12B");
    d.txtIP(2).SetText("");
    d.txtIP(2).UserTyped("10.x0.1");
    EXPECT_EQ(d.txtIP(2).Text(), "10.0.1");
    d.txtSDIOUT(2).SetText("");
    d.txtSDIOUT(2).UserTyped("-12");
    EXPECT_EQ(d.txtSDIOUT(2).Text(), "12");
    d.txtLBCMPIN(2).SetText("");
    d.txtLBCMPIN(2).UserTyped("A,\"B");
    EXPECT_EQ(d.txtLBCMPIN(2).Text(), "AB");
    d.txtLBL(2).SetText("  Studio B  ");
    d.chkKL(2).SetValue(1);
    d.cmbNIC(2).SetListIndex(-1);
    d.cmdOK.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetProc));
    const ProcUnitSettings& u = s.units();
    EXPECT_EQ(u.ProcLabel[2], "Studio B");
    EXPECT_EQ(u.ProcKeyLock[2], true);
    EXPECT_EQ(u.ProcNicCard[2], 0);
    EXPECT_EQ(u.ProcDcnNumber[2], "0A12B");
    EXPECT_EQ(u.ProcSdiDestinationOutput[2], 12);
    const std::string ini = station_test::ReadFile(s.t.home / "QVX.INI");
    EXPECT_NE(ini.find("PROC_Nic_Card=0"), std::string::npos);
}

// The failed save's box is the dialog's own: though the front end takes the activation to the
// box's window and back, the dialog stays open with what was typed, and active again.
TEST(ProcSettingsDialog, AFailedSaveLeavesItOpenWithWhatWasTyped) {
    ProcStation s;
    qvx_test::BlockFile(s.t.home / "QVX.INI");
    frmSetProc& d = s.OpenDialog();
    d.txtLBL(2).SetText("Studio B");
    s.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
        s.t.w().UserActivated();
        return platform::MsgAnswer::OK;
    });
    qvx_test::FrontClick(d.cmdOK);
    s.t.services.SetOnBox(nullptr);
    s.t.Advance(10);
    ASSERT_FALSE(s.t.BoxTexts().empty());
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    ASSERT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetProc));
    EXPECT_EQ(s.t.st->dialogs().Window(DialogId::SetProc), &d);
    EXPECT_TRUE(d.IsActive());
    EXPECT_EQ(d.txtLBL(2).Text(), "Studio B");
}

// A QVX.INI that cannot be written is told; the units of the file stay in force, the dialog keeps
// the edits, and Cancel leaves everything as it was.
TEST(ProcSettingsDialog, AFileThatCannotBeWrittenLeavesTheUnitsOfTheFile) {
    ProcStation s;
    const std::filesystem::path ini = s.t.home / "QVX.INI";
    qvx_test::BlockFile(ini);
    frmSetProc& d = s.OpenDialog();
    d.txtLBL(2).SetText("Studio B");
    d.txtIP(2).SetText("10.9.9.9");
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_FALSE(s.t.BoxTexts().empty());
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    EXPECT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetProc));
    EXPECT_EQ(d.txtLBL(2).Text(), "Studio B");
    const std::string label = s.units().ProcLabel[2];
    EXPECT_NE(label, "Studio B");
    EXPECT_NE(s.units().ProcIPAddress[2], "10.9.9.9");
    d.cmdCANCEL.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetProc));
    EXPECT_EQ(s.units().ProcLabel[2], label);
    EXPECT_NE(s.units().ProcIPAddress[2], "10.9.9.9");
}

TEST(ProcSettingsDialog, ClosesUnsavedWhenAnotherWindowIsActivated) {
    ProcStation s;
    frmSetProc& d = s.OpenDialog();
    d.txtLBL(1).SetText("Changed");
    s.OpenPanel();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetProc));
    EXPECT_EQ(s.units().ProcLabel[1], "Ingest 1");
}
