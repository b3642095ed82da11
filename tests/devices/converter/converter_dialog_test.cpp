// The converter settings dialog: what it shows, the refusal of the KV 1 model, what it stores
// (trimmed texts, whole numbers, list positions) and that the link then uses what it stored.
#include <filesystem>

#include "devices/converter/converter_protocol.h"
#include "tests/devices/converter/converter_fixture.h"
#include "tests/support/front_end_events.h"
#include "tests/support/temp_folder.h"

using namespace qvx;
using namespace converter_test;
using platform::MsgAnswer;

TEST(ConverterSettingsDialog, ShowsTheStoredSettings) {
    // Unit 3 is given in the file, while units 1 and 2 come from the fixture. The presets, network
    // cards and routers are stored counting from 1, so preset 10 is list entry 9 and router 2 is
    // entry 1. The model is stored as the list position itself.
    ConverterStation s("[KV2 3]\r\nKV2_Label=Conv 3\r\nKV2_Type=2\r\nKV2_Preset_Unity=10\r\nKV2_Nic_Card=1\r\n"
                       "KV2_SDI_Source_Input=43\r\nKV2_SDI_Source_Router=2\r\n");
    frmSetKV2& d = s.OpenDialog();
    EXPECT_EQ(d.Caption(), "KV1 / KV2 / KV3 Settings");
    // Tabs count from 0 and units from 1, so tab 15 belongs to unit 16.
    EXPECT_EQ(d.tab1.TabCaption(0), "#1");
    EXPECT_EQ(d.tab1.TabCaption(15), "#16");
    EXPECT_EQ(d.cmdOK.Caption(), "Apply And Save");
    EXPECT_EQ(d.txtLBL(1).Text(), "Conv 1");
    EXPECT_EQ(d.cmbType(1).ListIndex(), 1);
    EXPECT_EQ(d.cmbType(3).ListIndex(), 2);
    EXPECT_EQ(d.cmbType(3).List(2), "KV 3");
    EXPECT_EQ(d.cmbPreset(3).ListIndex(), 9);
    EXPECT_EQ(d.cmbPreset(3).List(9), "Preset 10");
    EXPECT_EQ(d.cmbNIC(3).ListIndex(), 0);
    EXPECT_EQ(d.cmbNIC(3).List(0), "127.0.0.1");
    EXPECT_EQ(d.txtSDIIN(3).Text(), "43");
    EXPECT_EQ(d.cmbSDIINRTR(3).ListIndex(), 1);
    EXPECT_EQ(d.txtDCN(1).Text(), "4B562002");
}

TEST(ConverterSettingsDialog, RefusesTheFirstModelOnceAndThenSavesAll) {
    ConverterStation s;
    frmSetKV2& d = s.OpenDialog();
    d.tab1.UserSelectTab(4);
    // Two units are set to the refused model to show that one box is enough. The tab in front is
    // that of unit 5, and it must still be in front after the refusal.
    d.cmbType(5).SetListIndex(0);
    d.cmbType(9).SetListIndex(0);
    d.txtLBL(2).SetText("  Studio B  ");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_EQ(s.t.BoxTexts().size(), 1u);
    EXPECT_EQ(s.t.BoxTexts()[0], "KV1 is not yet supported.  Please check with Tarsel for the latest QVX");
    EXPECT_EQ(s.t.services.Boxes()[0].box.title, "KV1 Error");
    EXPECT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    // The label of unit 2 was valid, yet it is not stored. The models of all units have to pass
    // before anything is taken over, so a refusal leaves no half-saved settings.
    EXPECT_EQ(s.units().KV2Label[2], "KV2# 2");
    EXPECT_EQ(d.tab1.Tab(), 4);

    d.cmbType(5).SetListIndex(1);
    d.cmbType(9).SetListIndex(2);
    // List positions are stored plus one here: network card entry 1 becomes 2, preset entry 9
    // becomes 10 and router entry 0 becomes 1.
    d.cmbNIC(2).SetListIndex(1);
    d.cmbPreset(2).SetListIndex(9);
    d.cmbSDIOUTRTR(2).SetListIndex(0);
    // The number fields accept free text. "12ab" is read up to the letters as 12, an empty text
    // gives 0, "7.6" rounds to 8, and "99999" ends up as 0.
    d.txtSDIIN(2).SetText("12ab");
    d.txtSDIOUT(2).SetText("");
    d.txtCMPIN(2).SetText("7.6");
    d.txtCMPOUT(2).SetText("99999");
    d.chkKL(2).SetValue(1);
    d.txtDCN(2).SetText(" 0A000102 ");
    d.cmdOK.Click();
    // Still the one box from the first attempt, so the second Apply went through without a
    // question.
    EXPECT_EQ(s.t.BoxTexts().size(), 1u);
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    const KV2UnitSettings& u = s.units();
    EXPECT_EQ(u.KV2Label[2], "Studio B");
    EXPECT_EQ(u.KV2Type[5], 1);
    EXPECT_EQ(u.KV2Type[9], 2);
    EXPECT_EQ(u.KV2NicCard[2], 2);
    EXPECT_EQ(u.KV2PresetUnity[2], 10);
    EXPECT_EQ(u.KV2SdiDestinationRouter[2], 1);
    EXPECT_EQ(u.KV2SdiSourceInput[2], 12);
    EXPECT_EQ(u.KV2SdiDestinationOutput[2], 0);
    EXPECT_EQ(u.KV2CmpSourceInput[2], 8);
    EXPECT_EQ(u.KV2CmpDestinationOutput[2], 0);
    EXPECT_EQ(u.KV2KeyLock[2], true);
    EXPECT_EQ(u.KV2DcnNumber[2], "0A000102");
    const std::string ini = station_test::ReadFile(s.t.home / "QVX.INI");
    EXPECT_NE(ini.find("KV2_Preset_Unity=10"), std::string::npos);
}

// A QVX.INI that cannot be written is told; the link goes on with the units of the file, the
// dialog keeps the edits, and Cancel leaves everything as it was.
TEST(ConverterSettingsDialog, AFileThatCannotBeWrittenLeavesTheUnitsOfTheFile) {
    ConverterStation s;
    const std::filesystem::path ini = s.t.home / "QVX.INI";
    // Blocked before the dialog opens, so that the save is the step that fails and not an earlier
    // one.
    qvx_test::BlockFile(ini);
    frmSetKV2& d = s.OpenDialog();
    d.txtLBL(2).SetText("Studio B");
    d.txtIP(2).SetText("10.9.9.9");
    s.t.services.QueueAnswer(MsgAnswer::OK);
    d.cmdOK.Click();
    ASSERT_FALSE(s.t.BoxTexts().empty());
    EXPECT_NE(s.t.BoxTexts().back().find("could not be saved to QVX.INI"), std::string::npos);
    EXPECT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    EXPECT_EQ(d.txtLBL(2).Text(), "Studio B");
    // The edits live only in the dialog. The units in use keep the values of the file, so the link
    // does not run on settings that would be gone after a restart.
    EXPECT_EQ(s.units().KV2Label[2], "KV2# 2");
    EXPECT_NE(s.units().KV2IPAddress[2], "10.9.9.9");
    d.cmdCANCEL.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    EXPECT_EQ(s.units().KV2Label[2], "KV2# 2");
    EXPECT_NE(s.units().KV2IPAddress[2], "10.9.9.9");
}

TEST(ConverterSettingsDialog, CancelAndAnotherWindowCloseUnsaved) {
    ConverterStation s;
    {
        frmSetKV2& d = s.OpenDialog();
        d.txtLBL(1).SetText("Changed");
        d.cmdCANCEL.Click();
    }
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    EXPECT_EQ(s.units().KV2Label[1], "Conv 1");
    frmSetKV2& d = s.OpenDialog();
    d.txtLBL(1).SetText("Changed");
    // Opening another window takes the place of Cancel here, and it must discard the edit in the
    // same way.
    s.OpenPanel();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    EXPECT_EQ(s.units().KV2Label[1], "Conv 1");
}

TEST(ConverterSettingsDialog, TheLinkUsesWhatTheDialogStored) {
    ConverterStation s;
    // A second converter with its own number. The four bytes are what the text 0A000102 entered
    // below stands for, two hex digits to a byte.
    ConverterSim other(s.t.loop, {0x0A, 0x00, 0x01, 0x02});
    const std::string there = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return other.Listen(a).ok(); });
    ASSERT_NE(there, "");
    frmSetKV2& d = s.OpenDialog();
    d.txtIP(1).SetText(there);
    d.txtDCN(1).SetText("0A000102");
    d.cmdOK.Click();
    // The panel is opened after the save, so its connection is made with the new address. A client
    // on the second simulator and none on the first shows that the old one is no longer used.
    frmKV2& p = s.OpenPanel();
    ASSERT_TRUE(s.AdvanceUntil([&] { return p.stream().Connected(); }));
    EXPECT_EQ(other.Clients(), 1);
    EXPECT_EQ(s.sim.Clients(), 0);
    p.imgBUT_MouseDown(2);
    p.imgBUT_MouseUp(2);
    s.Advance(20);
    EXPECT_EQ(other.Received().size(), 1u);
    EXPECT_TRUE(s.sim.Received().empty());
}

TEST(ConverterSettingsDialog, ListsWithNothingChosenStoreNoModelAndNoPreset) {
    // The stored values stand for no choice: -1 for the model, which is a list position, and 0 for
    // the others, which count from 1. All of them show as entry -1, and saving must turn them back
    // into the same values.
    ConverterStation s("[KV2 4]\r\nKV2_Type=-1\r\nKV2_Preset_Unity=0\r\nKV2_Nic_Card=0\r\nKV2_SDI_Source_Router=0\r\n");
    frmSetKV2& d = s.OpenDialog();
    EXPECT_EQ(d.cmbType(4).ListIndex(), -1);
    EXPECT_EQ(d.cmbPreset(4).ListIndex(), -1);
    EXPECT_EQ(d.cmbNIC(4).ListIndex(), -1);
    EXPECT_EQ(d.cmbSDIINRTR(4).ListIndex(), -1);
    // No box is expected, since only list entry 0 is the refused model and -1 is not taken for it.
    d.cmdOK.Click();
    EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
    EXPECT_EQ(s.units().KV2Type[4], -1);
    EXPECT_EQ(s.units().KV2PresetUnity[4], 0);
    EXPECT_EQ(s.units().KV2NicCard[4], 0);
    EXPECT_EQ(s.units().KV2SdiSourceRouter[4], 0);
}

// The dialog's own boxes, the KV1 refusal and a failed save: though the front end takes the
// activation to the box's window and back, the dialog stays open with what was typed, and active
// again.
TEST(ConverterSettingsDialog, ItsOwnBoxesLeaveItOpenWithWhatWasTyped) {
    struct Row {
        bool kv1;
        const char* told;
    };
    const Row rows[] = {
        {true, "KV1 is not yet supported."},
        {false, "could not be saved to QVX.INI"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.told);
        ConverterStation s;
        // The file is blocked in both rows. In the first one the last box is still the model
        // refusal, which shows that the refusal comes before any attempt to save.
        qvx_test::BlockFile(s.t.home / "QVX.INI");
        frmSetKV2& d = s.OpenDialog();
        d.txtLBL(2).SetText("Studio B");
        if (r.kv1) d.cmbType(2).SetListIndex(0);
        // Activating the main window from inside the box plays the front end's part. The dialog
        // closes when another window takes over, so without an exception for its own boxes it
        // would vanish here.
        s.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            s.t.w().UserActivated();
            return MsgAnswer::OK;
        });
        qvx_test::FrontClick(d.cmdOK);
        // The handler is taken out once the click is done, so that a later box would not move the
        // activation again.
        s.t.services.SetOnBox(nullptr);
        s.t.Advance(10);
        ASSERT_FALSE(s.t.BoxTexts().empty());
        EXPECT_NE(s.t.BoxTexts().back().find(r.told), std::string::npos) << s.t.BoxTexts().back();
        ASSERT_TRUE(s.t.st->dialogs().IsOpen(DialogId::SetKV2));
        // The address is compared because an open dialog alone could also be a new one, opened
        // after the first had closed and lost its text.
        EXPECT_EQ(s.t.st->dialogs().Window(DialogId::SetKV2), &d);
        EXPECT_TRUE(d.IsActive());
        EXPECT_EQ(d.txtLBL(2).Text(), "Studio B");
    }
}
