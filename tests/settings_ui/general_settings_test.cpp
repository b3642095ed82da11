// The general settings: what a station shows, the rules between its controls, the timecode and
// number boxes, the lists without an entry, and what "Apply And Save" applies at once (station
// role, frame rate, controller port, layout names, fonts and grids).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/timecode.h"
#include "platform/serial_port.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "tests/settings_ui/settings_station.h"
#include "tests/support/front_end_events.h"
#include "tests/station/fake_roles.h"
#include "vozavivav/clip_store_link.h"

using namespace settings_test;
using qvx::DialogId;
using qvx::frmSetGen;

namespace {

frmSetGen& OpenGen(SettingsStation& t) { return t.Open<frmSetGen>(DialogId::SetGen); }

// Counts the font notices a test receives. It is registered by its address, so the test that
// declares it as a local has to take it off the dialogs' list again before it goes out of scope.
struct FontsListener : qvx::SettingsListener {
    int fonts = 0;
    void FontsChanged() override { ++fonts; }
};

// The equipment's end of a pseudo-terminal: the station opens the other end as its COM port.
class Pty {
public:
    // Opens the master end and publishes the slave's path only after grantpt and unlockpt have
    // both succeeded, since the slave cannot be opened before that. On a failure path_ stays
    // empty, which the tests assert against before they build a station. O_NOCTTY keeps the
    // terminal from becoming the test process's controlling terminal.
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
    }
    // Closing the master hangs up the slave end, so a Pty has to outlive the station that uses its
    // path. The tests declare it before the station, and locals are destroyed in reverse order.
    ~Pty() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

}  // namespace

TEST(GeneralSettings, AFreshStationShowsTheDefaults) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    EXPECT_EQ(d.Caption(), "General Settings");
    EXPECT_EQ(d.SSTab1.Tab(), 0);
    const std::vector<std::string> tabs = {"VozavIvav Colors", "EventBase", "Durations", "Other", "Fonts", "Gang"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.SSTab1.TabCaption(i), tabs[static_cast<size_t>(i)]);
    // The control arrays count from 1 and this table from 0, hence the n - 1 below: lblSBCOLOR(4)
    // is compared with the fourth value, 65280.
    const int sb[] = {12632256, 9756653, 255, 65280, 8388863, 33023, 16776960, 8421440, 16744576};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(d.lblSBCOLOR(n).BackColor(), sb[n - 1]) << n;
    const int eb[] = {12632256, 65280, 16384, 16711808, 128, 65535, 255, 8421440};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(d.lblEVCOLOR(n).BackColor(), eb[n - 1]) << n;
    EXPECT_EQ(d.lblSBCOLOR(1).Caption(), "PARENT");
    EXPECT_EQ(d.lblEVCOLOR(7).Caption(), "Event Not Active");
    struct Row { platform::ComboBox* list; const char* shown; };
    // Each list is compared by the text it shows, not by its index, so this also pins how a stored
    // number is turned into an entry, such as a rotation of "15" or a channel count shown as
    // "32+".
    const Row rows[] = {
        {&d.cmbCustomColor, "Disabled"}, {&d.cmbEBYellow, "02:00:00;00"}, {&d.cmbEBRed, "01:00:00;00"},
        {&d.cmbSVMAX, "05:00:00;00"},    {&d.cmbLowTime, "05:00:00;00"},  {&d.cmbUDP, "UDP 1"},
        {&d.cmbSEARCH, "Com Port 2"},    {&d.cmbSearchType, "QK-310"},    {&d.cmbQCCount, "32+"},
        {&d.cmbQCRotate, "15"},          {&d.cmbGangChannels, "16"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.list->Name());
        EXPECT_EQ(r.list->Text(), r.shown);
    }
    EXPECT_EQ(d.chkNTSC.Value(), 1);
    EXPECT_EQ(d.chkPAL.Value(), 0);
    EXPECT_EQ(d.chkQCVer.Value(), 1);
    EXPECT_EQ(d.chkQCHor.Value(), 0);
    EXPECT_EQ(d.txtKillDays.Text(), "30");
    EXPECT_EQ(d.txtAddKillDays.Text(), "0");
    EXPECT_EQ(d.txtPC.Text(), "00:00:15;00");
    EXPECT_EQ(d.txtDur(16).Text(), "02:00:00;00");
    EXPECT_EQ(d.txtSEGDur(5).Text(), "00:10:00;00");
    EXPECT_EQ(d.txtCrashDur.Text(), "05:00:00;00");
    EXPECT_EQ(d.txtCrashPrefix.Text(), "Crash-");
    EXPECT_EQ(d.chkEBRedEnable.Value(), 0);
    // A role is chosen even while redundancy is off. The three options are merely disabled, so
    // ticking the box later starts from "Master System" and not from an empty choice.
    EXPECT_TRUE(d.optEBRedundancy(1).Value());
    for (int i = 0; i <= 2; ++i) EXPECT_FALSE(d.optEBRedundancy(i).Enabled());
    EXPECT_FALSE(d.txtEBMaster(1).Enabled());
    EXPECT_FALSE(d.lblEBMaster(2).Enabled());
    EXPECT_EQ(d.lblFONT(1).Caption(), "Arial Narrow");
    EXPECT_EQ(d.lblFONT(3).Font().bold, true);
    EXPECT_TRUE(t.services.Boxes().empty());
}

// Two conditions together enable the master address boxes: redundancy is ticked, and the role is 0
// or 2. Role 1 is the master itself and needs no address. The clicks below go through the roles 0,
// 2, 1 and 0 and then untick redundancy, which disables the boxes but must not empty them.
TEST(GeneralSettings, TheRedundancyControlsFollowTheBoxAndTheRole) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(1);
    d.chkEBRedEnable.Click();
    EXPECT_TRUE(d.optEBRedundancy(0).Enabled());
    EXPECT_FALSE(d.txtEBMaster(1).Enabled());   // "Master System" is chosen
    d.optEBRedundancy(0).Click();
    EXPECT_TRUE(d.txtEBMaster(1).Enabled());
    EXPECT_TRUE(d.lblEBMaster(2).Enabled());
    d.optEBRedundancy(2).Click();
    EXPECT_TRUE(d.txtEBMaster(2).Enabled());
    d.optEBRedundancy(1).Click();
    EXPECT_FALSE(d.txtEBMaster(2).Enabled());
    d.optEBRedundancy(0).Click();
    d.txtEBMaster(1).SetText("10.1.1.1");
    d.chkEBRedEnable.Click();
    for (int i = 0; i <= 2; ++i) EXPECT_FALSE(d.optEBRedundancy(i).Enabled());
    EXPECT_FALSE(d.txtEBMaster(1).Enabled());
    EXPECT_EQ(d.txtEBMaster(1).Text(), "10.1.1.1");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    // The contents of the disabled boxes are stored all the same.
    EXPECT_EQ(t.IniValue("General_Settings", "EventBase_Master_IP_1"), "10.1.1.1");
    EXPECT_EQ(t.IniValue("General_Settings", "EventBase_Master"), "0");
}

// The expected flag follows one rule: the station is the active master unless redundancy is on and
// the role is 0 or 2. The first three rows show that the role counts for nothing while redundancy
// is off.
TEST(GeneralSettings, AStationRoleTakesEffectAtOnce) {
    struct Row { bool redundancy; int role; bool master_active; };
    const Row rows[] = {
        {false, 0, true}, {false, 1, true}, {false, 2, true},
        {true, 0, false}, {true, 1, true},  {true, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.redundancy) + " " + std::to_string(r.role));
        SettingsStation t;
        // The flag starts as the opposite of what the row expects, so a pass proves that the Apply
        // set it. For redundancy with role 0 it starts true and has to end false.
        t.st->run.MasterActive = !r.master_active;
        frmSetGen& d = OpenGen(t);
        d.SSTab1.UserSelectTab(1);
        if (r.redundancy) d.chkEBRedEnable.Click();
        // The value is set directly and not by a click because the options are disabled in the
        // rows without redundancy, and those rows need a role chosen too.
        d.optEBRedundancy(r.role).SetValue(true);
        d.cmdOK.Click();
        t.RunUntilIniWritten();
        EXPECT_EQ(t.st->run.MasterActive, r.master_active);
        EXPECT_EQ(t.st->CheckMasterStation(false), r.master_active);
    }
}

// A Redundant System that has taken the automation over from its silent master keeps it when the
// general settings are stored (a colour changed, say): the automation would otherwise stop until
// the link counted the master's silence out again. A change of role still takes effect at once.
TEST(GeneralSettings, StoringTheSettingsLeavesATakenOverAutomationRunning) {
    // The flag running is MasterActive before the Apply. With the role left at 0 it has to come
    // out as it went in, true or false. With a new role it is worked out afresh: role 2 stops a
    // running automation, role 1 leaves it on.
    struct Row { const char* name; bool running; int new_role; bool master_active; };
    const Row rows[] = {
        {"taken over, stays a Redundant System", true, 0, true},
        {"not taken over", false, 0, false},
        {"taken over, becomes a Client System", true, 2, false},
        {"taken over, becomes the Master System", true, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SettingsStation t;
        qvx::GeneralSettings& g = t.st->settings().general;
        // Redundancy and role 0 are put in force before the dialog opens, so an Apply with role 0
        // is no change of role. That is the difference from the test above, where redundancy is
        // first ticked in the dialog and role 0 therefore ends with the flag false.
        g.EventBaseRedundancy = true;
        g.EventBaseMaster = 0;
        t.st->run.MasterActive = r.running;
        frmSetGen& d = OpenGen(t);
        d.SSTab1.UserSelectTab(1);
        ASSERT_EQ(d.chkEBRedEnable.Value(), 1);
        if (r.new_role != 0) d.optEBRedundancy(r.new_role).Click();
        d.cmdOK.Click();
        t.RunUntilIniWritten();
        EXPECT_EQ(t.st->run.MasterActive, r.master_active);
    }
}

TEST(GeneralSettings, PairedBoxesAlwaysHaveExactlyOneTicked) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.chkNTSC.Click();   // clicking the ticked box hands the tick over
    EXPECT_EQ(d.chkNTSC.Value(), 0);
    EXPECT_EQ(d.chkPAL.Value(), 1);
    d.chkNTSC.Click();
    EXPECT_EQ(d.chkPAL.Value(), 0);
    d.chkQCHor.Click();
    EXPECT_EQ(d.chkQCVer.Value(), 0);
    d.chkQCHor.Click();
    EXPECT_EQ(d.chkQCVer.Value(), 1);
}

TEST(GeneralSettings, NtscToPalChangesTheFrameArithmeticAtOnce) {
    SettingsStation t;
    // This is a reference to the station's live settings, not a copy, so the same expression gives
    // the new standard after the Apply.
    const qvx::GeneralSettings& g = t.st->settings().general;
    EXPECT_EQ(qvx::CalcTimecode(qvx::StandardOf(g.VideoStandardPal), "00:00:00;24", "00:00:00;01", qvx::TimecodeOp::Add), "00:00:00;25");
    // A server's clip information with SOM 00:00:00;24 and a duration of one frame at 29.97
    // frames a second, as the clip store reads it into a clip record.
    std::string block(97, '\0');
    // The length 8 is needed because the id holds NUL bytes. Without it the literal would end
    // after "CLIP", and replacing eight bytes by four would shorten the block from 97 to 93 bytes.
    block.replace(0, 8, std::string("CLIP\0\0\0\0", 8));
    block[8] = 0x03;
    block[12] = 0x24;
    block[16] = 0x01;
    block[44] = 0x01;
    // Parses the same block into a fresh record on each call, with the id taken from the block's
    // own first eight bytes. Since the block never changes, a different EOM after the Apply can
    // come only from the frame rate the clip store works with.
    const auto clip_store_eom = [&] {
        qvx::VozavIvavId rec;
        rec.ID = block.substr(0, 8);
        t.st->clip_store().store().ParseClipInfo(1, rec, block);
        return rec.EOM;
    };
    EXPECT_EQ(clip_store_eom(), "00:00:00;25");
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.chkPAL.Click();
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(g.VideoStandardPal, true);
    // PAL has 25 frames a second, numbered 00 to 24, so one frame after ;24 is the next full
    // second. At the NTSC rate the same sum gave frame ;25.
    EXPECT_EQ(qvx::CalcTimecode(qvx::StandardOf(g.VideoStandardPal), "00:00:00;24", "00:00:00;01", qvx::TimecodeOp::Add), "00:00:01;00");
    EXPECT_EQ(clip_store_eom(), "00:00:01;00");
    EXPECT_EQ(t.IniValue("General_Settings", "Video_Standard"), "PAL");
}

// The boxes are taken from three tabs and go through the same steps: a paste, an accepted digit,
// Delete, a cleared text and a refused letter. Only the accepted digit may leave a trace, and the
// last check shows that it reaches the file.
TEST(GeneralSettings, TimecodeBoxesChangeOnlyThroughAcceptedKeys) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    struct Box { int tab; platform::TextBox* box; };
    const Box boxes[] = {
        {2, &d.txtDur(3)}, {2, &d.txtSEGDur(2)}, {2, &d.txtPC}, {3, &d.txtCrashDur}, {5, &d.txtGang},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.box->FullName());
        d.SSTab1.UserSelectTab(b.tab);
        const std::string before = b.box->Text();
        // A paste before any key was typed in the box is undone.
        b.box->UserSetText("12:34:56;00");
        EXPECT_EQ(b.box->Text(), before);
        b.box->UserFocus();
        b.box->UserSelect(0, 0);
        b.box->UserTyped("1");
        // Typing replaces the character at the caret and does not insert one, so the length and
        // the separators stay. "00:00:15;00" becomes "10:00:15;00".
        EXPECT_EQ(b.box->Text().substr(0, 2), "1" + before.substr(1, 1));
        // From here on this is the text to fall back to. Clearing the box has to bring back the
        // last accepted text with its new first digit, not the text the dialog opened with.
        const std::string typed = b.box->Text();
        EXPECT_FALSE(b.box->UserKeyDown(platform::kKeyDelete, 0));
        EXPECT_EQ(b.box->Text(), typed);
        b.box->UserSetText("");
        EXPECT_EQ(b.box->Text(), typed);
        b.box->UserTyped("x");
        EXPECT_EQ(b.box->Text(), typed);
    }
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(t.IniValue("General_Settings", "Default_Duration_3").substr(0, 1), "1");
}

TEST(GeneralSettings, KillDayBoxesTakeDigitsAndAnEmptyOrTooLargeBoxKeepsItsSetting) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.txtKillDays.SetText("");
    d.txtKillDays.UserTyped("4a5");
    EXPECT_EQ(d.txtKillDays.Text(), "45");
    d.txtAddKillDays.SetText("");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(t.st->settings().general.EventBaseKillDays, 45);
    EXPECT_EQ(t.st->settings().general.AddIDKillDays, 0);
    // The setting was 0 so far, so an emptied box that stored a zero would have looked the same as
    // one that kept its setting. With 7 in force the two can be told apart in the checks that
    // follow.
    t.st->settings().general.AddIDKillDays = 7;
    frmSetGen& again = OpenGen(t);
    // 40000 is beyond 32767, the largest value a 16-bit setting can hold, so the box counts as
    // having no usable number and the 7 stays.
    again.txtAddKillDays.SetText("40000");
    again.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(t.st->settings().general.AddIDKillDays, 7);

    // A paste goes past the key filter: a text that is no whole number keeps the setting too.
    struct Row { const char* pasted; int16_t stored; };
    // The whole text must be a number: "12abc" is not cut down to 12, and "1 2" is refused, while
    // blanks around a number are allowed. "-3" is a whole number and is stored, although the minus
    // sign can get in only by a paste, as the key filter drops it.
    const Row rows[] = {{"abc", 7}, {"12abc", 7}, {"1 2", 7}, {" 12 ", 12}, {"-3", -3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pasted);
        t.st->settings().general.AddIDKillDays = 7;
        frmSetGen& pasted = OpenGen(t);
        pasted.SSTab1.UserSelectTab(3);
        pasted.txtAddKillDays.UserSetText(r.pasted);
        // Unlike a timecode box, this one keeps a pasted text as it is. The text is judged when
        // Apply reads it, so the box and the setting may differ until then.
        EXPECT_EQ(pasted.txtAddKillDays.Text(), r.pasted);
        pasted.cmdOK.Click();
        t.RunUntilIniWritten();
        EXPECT_EQ(t.st->settings().general.AddIDKillDays, r.stored);
    }
}

// Each list set up here opens with nothing chosen, index -1. Apply has to take that as "leave the
// setting alone": writing the index, or the value of some default entry, would change a setting
// the operator never touched.
TEST(GeneralSettings, AStoredValueWithoutAListEntryIsKept) {
    SettingsStation t;
    qvx::GeneralSettings& g = t.st->settings().general;
    g.SVMaxRecordDuration = 0;
    g.SearchKnobComPort = 30;
    g.EventBaseYellowTime = 30;
    g.SVUDPAddress = "0";
    g.SpotBaseColor9Field = 9;
    frmSetGen& d = OpenGen(t);
    EXPECT_EQ(d.cmbSVMAX.ListIndex(), -1);
    EXPECT_EQ(d.cmbSEARCH.ListIndex(), -1);
    EXPECT_EQ(d.cmbEBYellow.ListIndex(), -1);
    EXPECT_EQ(d.cmbUDP.ListIndex(), -1);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(t.IniValue("General_Settings", "SV_Max_Record_Duration"), "0");
    EXPECT_EQ(t.IniValue("General_Settings", "Search_Knob_Com_Port"), "30");
    EXPECT_EQ(t.IniValue("General_Settings", "EventBase_Yellow_Time"), "30");
    EXPECT_EQ(t.IniValue("General_Settings", "SV_UDP_Address"), "0");
    EXPECT_EQ(t.IniValue("General_Settings", "SpotBase_Color_9_Field"), "9");
}

TEST(GeneralSettings, ChannelCountListsStoreTheirNumbers) {
    SettingsStation t;
    qvx::GeneralSettings& g = t.st->settings().general;
    // 20 has no entry of its own and is shown as "32+". The list stores the number of the entry
    // shown, so the Apply below turns 20 into 32 even though nobody touched this list.
    g.GangChannels = 20;
    frmSetGen& d = OpenGen(t);
    EXPECT_EQ(d.cmbGangChannels.Text(), "32+");
    EXPECT_EQ(d.cmbQCCount.Text(), "32+");
    d.SSTab1.UserSelectTab(3);
    d.cmbQCCount.UserSelect(2);
    // Entries are counted from 0 and the first is "UDP 1", so index 4 is stored as "5".
    d.cmbUDP.UserSelect(4);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_EQ(g.QCChannels, 12);
    EXPECT_EQ(g.GangChannels, 32);
    EXPECT_EQ(g.SVUDPAddress, "5");
    EXPECT_EQ(t.IniValue("General_Settings", "Gang_Channels"), "32");
}

TEST(GeneralSettings, PickedColoursAndFontsAreStoredOnlyByApplyAndSave) {
    SettingsStation t;
    FontsListener listener;
    t.st->dialogs().AddSettingsListener(&listener);
    int refreshed = 0, filled = 0;
    station_test::FakeSpotBaseCommands spotbase(*t.st);
    station_test::FakeEventBaseCommands eventbase(*t.st);
    // Stands in for the grid's redraw. The redraw has to be asked for without taking the focus and
    // for the domain now in view; the count shows that one Apply asks for it once.
    spotbase.refresh_grid = [&](bool focus, int domain) {
        EXPECT_FALSE(focus);
        EXPECT_EQ(domain, t.st->spotbase.SpotBaseDomain);
        ++refreshed;
    };
    eventbase.fill_grid = [&] { ++filled; };
    {   // Cancelled pickers and a cancelled dialog change nothing.
        frmSetGen& d = OpenGen(t);
        const std::string before = t.Ini();
        d.cmdSBCOLOR(2).Click();   // the picker is cancelled
        EXPECT_EQ(d.lblSBCOLOR(2).BackColor(), 9756653);
        // A picked colour goes to the sample label and no further. Cancel then drops it: the
        // setting keeps 9756653 and the file is unchanged.
        t.services.QueueColor(platform::Rgb(1, 2, 3));
        d.cmdSBCOLOR(2).Click();
        EXPECT_EQ(d.lblSBCOLOR(2).BackColor(), platform::Rgb(1, 2, 3));
        d.cmdCancel.Click();
        EXPECT_EQ(t.Ini(), before);
        EXPECT_EQ(t.st->settings().general.SpotBaseColors[2], 9756653);
    }
    // Lets the loop take its turns after the Cancel, before the dialog is opened again.
    t.Advance(10);
    frmSetGen& d = OpenGen(t);
    t.services.QueueColor(platform::Rgb(10, 20, 30));
    d.cmdSBCOLOR(4).Click();
    d.SSTab1.UserSelectTab(1);
    t.services.QueueColor(std::nullopt);
    d.cmdEVCOLOR(3).Click();
    EXPECT_EQ(d.lblEVCOLOR(3).BackColor(), 16384);
    d.SSTab1.UserSelectTab(4);
    platform::Font chosen;
    chosen.name = "DejaVu Serif";
    chosen.size = 12.5;
    chosen.italic = true;
    t.services.QueueFont(chosen);
    d.cmdFONT(2).Click();
    EXPECT_EQ(d.lblFONT(2).Caption(), "DejaVu Serif");
    d.SSTab1.UserSelectTab(3);
    // Blanks around a layout name are cut off when it is stored, so the setting and the menu entry
    // both read "Night".
    d.txtSLN(1).SetText("  Night  ");
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    const qvx::GeneralSettings& g = t.st->settings().general;
    EXPECT_EQ(g.SpotBaseColors[4], platform::Rgb(10, 20, 30));
    EXPECT_EQ(g.EventBaseColors[3], 16384);
    EXPECT_EQ(g.FontNames[2], "DejaVu Serif");
    EXPECT_EQ(g.FontSizes[2], 12);   // halves go to the even number
    EXPECT_EQ(g.FontItalic[2], true);
    EXPECT_EQ(g.SpecialLayoutNames[1], "Night");
    EXPECT_EQ(t.w().menuUserLoadSpecial(1).Caption(), "Night");
    EXPECT_EQ(t.IniValue("General_Settings", "SpotBase_Color_4"), std::to_string(platform::Rgb(10, 20, 30)));
    EXPECT_EQ(listener.fonts, 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(filled, 0);   // no colour of the event list changed: its rows stay as they were listed
    // The listener was declared after the station and is destroyed before it, so it has to be
    // taken off the list here or the station would be left with a pointer to a dead object.
    t.st->dialogs().RemoveSettingsListener(&listener);
}

TEST(GeneralSettings, AFontThatCannotBeShownIsReportedAndTheDialogOpens) {
    SettingsStation t;
    // An empty name serves as the font that cannot be shown. The answer is queued before the
    // dialog is opened because the box comes up during the opening itself.
    t.st->settings().general.FontNames[2] = "";
    t.services.QueueAnswer(MsgAnswer::OK);
    frmSetGen& d = OpenGen(t);
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.title, "Font Problem");
    EXPECT_EQ(t.services.Boxes()[0].box.icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(d.Loaded());
}

TEST(GeneralSettings, ActivatingTheMainWindowClosesTheDialogWithoutSaving) {
    SettingsStation t;
    const std::string before = t.Ini();
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.chkPAL.Click();
    ActivateMainWindow(t);
    EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
    EXPECT_EQ(t.Ini(), before);
    EXPECT_EQ(t.st->settings().general.VideoStandardPal, false);
}

TEST(GeneralSettingsController, ThePortReopensOnItsNewNumber) {
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    // The function maps a port number to a device path, and an empty path means that the port has
    // no device. Only port 3 leads to the pseudo-terminal, so opening any other number would fail.
    SettingsStation t(nullptr, [&](int port) { return port == 3 ? pty.path() : std::string(); });
    int polls = 0;
    station_test::FakeSearchKnob knob(*t.st);
    knob.start_poll = [&] { ++polls; };
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.chkSEARCH.Click();
    // Index 2 is the third entry, port 3. The list started on "Com Port 2", so the number really
    // changes.
    d.cmbSEARCH.UserSelect(2);
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
    EXPECT_TRUE(t.st->comSearch().PortOpen());
    EXPECT_EQ(t.st->comSearch().CommPort(), 3);
    EXPECT_EQ(t.st->comSearch().Settings(), "38400,n,8,1");
    // The polling has to be started once by the Apply that opened the port. Without it the port
    // would be open with nobody reading the controller.
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(t.IniValue("General_Settings", "Search_Knob_Enabled"), "1");
    EXPECT_EQ(t.IniValue("General_Settings", "Search_Knob_Com_Port"), "3");

    // Switched off: the port closes and the file says so.
    frmSetGen& again = OpenGen(t);
    again.SSTab1.UserSelectTab(3);
    again.chkSEARCH.Click();
    again.cmdOK.Click();
    t.RunUntilIniWritten();
    EXPECT_FALSE(t.st->comSearch().PortOpen());
    EXPECT_EQ(t.IniValue("General_Settings", "Search_Knob_Enabled"), "0");
}

// A port that will not open ends Apply with nothing saved and nothing put into use: the station
// runs on what QVX.INI holds (its frame rate, its role, the controller on its old port), so a
// Cancel or a click elsewhere closes the dialog with no unsaved value left in force for another
// dialog's save to write. The dialog keeps the edits, "Enable" cleared; the next Apply saves them.
TEST(GeneralSettingsController, AMissingDeviceIsReportedTheBoxClearedAndNothingSavedOrUsed) {
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    enum class Then { Cancel, ApplyAgain };
    for (const Then then : {Then::Cancel, Then::ApplyAgain}) {
        SCOPED_TRACE(then == Then::Cancel ? "cancel" : "apply again");
        // The controller runs on port 2; port 4 has no device.
        SettingsStation t(nullptr, [&](int port) { return port == 2 ? pty.path() : std::string(); });
        frmSetGen& on = OpenGen(t);
        on.SSTab1.UserSelectTab(3);
        qvx_test::FrontClick(on.chkSEARCH);
        qvx_test::FrontClick(on.cmdOK);
        t.RunUntilIniWritten();
        ASSERT_TRUE(t.st->comSearch().PortOpen());
        // Taken after the first Apply, so it already holds the controller enabled on port 2. The
        // failed Apply has to leave the file exactly at this state.
        const std::string before = t.Ini();
        const bool master_before = t.st->run.MasterActive;

        frmSetGen& d = OpenGen(t);
        // Edits of three kinds are made together: the role, the port and the frame rate. A failure
        // of the port must hold back the other two as well, whichever of them Apply would handle
        // first.
        d.SSTab1.UserSelectTab(1);
        qvx_test::FrontClick(d.chkEBRedEnable);
        qvx_test::FrontClick(d.optEBRedundancy(0));   // a Redundant System: not the master
        d.SSTab1.UserSelectTab(3);
        d.cmbSEARCH.UserSelect(3);
        qvx_test::FrontClick(d.chkPAL);
        t.services.QueueAnswer(MsgAnswer::OK);
        qvx_test::FrontClick(d.cmdOK);
        t.RunUntilIniWritten();
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        const std::string& text = t.services.Boxes()[0].box.text;
        const std::string tail = " (Search knob com Port  4).  Search knob will be disabled.";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(t.services.Boxes()[0].box.title, "Warning!");
        EXPECT_TRUE(t.IsOpen(DialogId::SetGen));
        // Clearing "Enable" is what lets the next Apply through: it no longer asks for port 4. The
        // other edits, such as the tick in PAL, stay in the dialog.
        EXPECT_EQ(d.chkSEARCH.Value(), 0);
        EXPECT_EQ(d.chkPAL.Value(), 1);
        EXPECT_EQ(t.Ini(), before);
        // What the station runs by is what the file holds.
        EXPECT_EQ(t.st->settings().general.VideoStandardPal, false);
        EXPECT_EQ(t.st->settings().general.EventBaseRedundancy, false);
        EXPECT_EQ(t.st->run.MasterActive, master_before);
        EXPECT_EQ(t.st->settings().general.SearchKnobEnabled, true);
        EXPECT_EQ(t.st->settings().general.SearchKnobComPort, 2);
        // The controller has to be running on its old port after the failed attempt, as the
        // settings in force still say that it is enabled on port 2.
        EXPECT_TRUE(t.st->comSearch().PortOpen());
        EXPECT_EQ(t.st->comSearch().CommPort(), 2);

        if (then == Then::Cancel) {
            qvx_test::FrontClick(d.cmdCancel);
            EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
            EXPECT_EQ(t.st->settings().general.VideoStandardPal, false);
            // The next save of any dialog writes what the station had.
            ASSERT_TRUE(qvx::SaveStationSettings(*t.st));
            EXPECT_EQ(t.IniValue("General_Settings", "Video_Standard"), "NTSC");
            EXPECT_EQ(t.IniValue("General_Settings", "EventBase_Redundancy"), "0");
        } else {
            qvx_test::FrontClick(d.cmdOK);
            t.RunUntilIniWritten();
            EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
            EXPECT_EQ(t.IniValue("General_Settings", "Search_Knob_Enabled"), "0");
            EXPECT_EQ(t.IniValue("General_Settings", "Video_Standard"), "PAL");
            EXPECT_EQ(t.IniValue("General_Settings", "EventBase_Redundancy"), "1");
            EXPECT_EQ(t.st->settings().general.VideoStandardPal, true);
            // The saved settings now have the controller disabled, so the port 2 that was still
            // open has to be closed by this Apply.
            EXPECT_FALSE(t.st->comSearch().PortOpen());
        }
    }
}

// Every timecode box, number box, colour and font button of the dialog, raised as the operator
// raises it (the focus, then KeyDown, KeyPress and KeyUp; a click), reaches its own handler: the
// box edits as a timecode or takes digits only, the button's picker paints its own sample.
TEST(GeneralSettings, EveryBoxAndButtonReachesItsOwnHandler) {
    SettingsStation t;
    frmSetGen& d = OpenGen(t);
    const auto click = [](platform::Control& c) { qvx_test::FrontClick(c); };
    struct Box { int tab; platform::TextBox* box; };
    std::vector<Box> timecodes;
    for (int n = 1; n <= 16; ++n) timecodes.push_back({2, &d.txtDur(n)});
    for (int n = 1; n <= 5; ++n) timecodes.push_back({2, &d.txtSEGDur(n)});
    timecodes.push_back({2, &d.txtPC});
    timecodes.push_back({3, &d.txtCrashDur});
    timecodes.push_back({5, &d.txtGang});
    for (const Box& b : timecodes) {
        SCOPED_TRACE(b.box->FullName());
        d.SSTab1.UserSelectTab(b.tab);
        const std::string before = b.box->Text();
        ASSERT_EQ(before.size(), 11u);
        // Picks a digit that differs from the one in the box, otherwise over-typing could not be
        // seen. "02:00:00;00" gets a '1', and a text starting with '1' gets a '0'.
        const char first = before[0] == '1' ? '0' : '1';
        b.box->UserFocus();
        b.box->UserSelect(0, 0);
        b.box->UserKey('0' + (first - '0'), 0, first);                // over-types the first digit
        EXPECT_EQ(b.box->Text(), std::string(1, first) + before.substr(1));
        b.box->UserKey(platform::kKeyDelete, 0, 0);                    // dropped at key-down
        b.box->UserKey('X', 0, 'x');                                    // refused at key-press
        EXPECT_EQ(b.box->Text(), std::string(1, first) + before.substr(1));
    }
    d.SSTab1.UserSelectTab(3);
    for (platform::TextBox* box : {&d.txtKillDays, &d.txtAddKillDays}) {
        SCOPED_TRACE(box->FullName());
        box->SetText("");
        box->UserFocus();
        // The minus and the full stop are sent with key codes of their own, because for them the
        // code of the key is not the code of the character. Of the six characters only 1, 2 and 3
        // may stay.
        for (char ch : std::string("1a-2.3")) box->UserKey(ch == '-' ? platform::kKeySubtract : ch == '.' ? 190 : ch, 0, ch);
        EXPECT_EQ(box->Text(), "123");
        // Backspace arrives at key-press as character 8. It is no digit, yet the filter has to let
        // it through or the box could not be corrected from the keyboard.
        box->UserKey(platform::kKeyBack, 0, 8);
        EXPECT_EQ(box->Text(), "12");
    }
    struct Button { int tab; platform::CommandButton* button; platform::Label* sample; };
    std::vector<Button> colours;
    for (int n = 1; n <= 9; ++n) colours.push_back({0, &d.cmdSBCOLOR(n), &d.lblSBCOLOR(n)});
    for (int n = 1; n <= 8; ++n) colours.push_back({1, &d.cmdEVCOLOR(n), &d.lblEVCOLOR(n)});
    // Each button gets a colour no other one gets, from (1, 2, 3) for the first to (17, 34, 51)
    // for the last. A button wired to its neighbour's sample would leave its own without the
    // picked colour and fail.
    int shade = 1;
    for (const Button& b : colours) {
        SCOPED_TRACE(b.button->FullName());
        d.SSTab1.UserSelectTab(b.tab);
        const platform::Color picked = platform::Rgb(shade, 2 * shade, 3 * shade);
        ++shade;
        t.services.QueueColor(picked);
        click(*b.button);
        EXPECT_EQ(b.sample->BackColor(), picked);
    }
    d.SSTab1.UserSelectTab(4);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("font " + std::to_string(n));
        platform::Font chosen;
        chosen.name = "Font " + std::to_string(n);
        chosen.size = 9;
        t.services.QueueFont(chosen);
        click(d.cmdFONT(n));
        EXPECT_EQ(d.lblFONT(n).Caption(), chosen.name);
    }
    click(d.cmdCancel);
    EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
}

// The port's message box runs the station's timers: an alarm window the automation opens meanwhile
// is another station window becoming active, which closes the dialog unsaved. The Apply under
// the box then ends on a closed dialog, never on a destroyed one.
TEST(GeneralSettingsController, AnAlarmWhileThePortMessageIsUpClosesTheDialogUnsaved) {
    // No port has a device, so ticking "Enable" and pressing Apply is enough to bring up the
    // port's message box.
    SettingsStation t(nullptr, [](int) { return std::string(); });
    const std::string before = t.Ini();
    frmSetGen& d = OpenGen(t);
    d.SSTab1.UserSelectTab(3);
    d.chkSEARCH.Click();
    bool told = false;
    // Runs while the box is on screen, with the Apply waiting beneath it. The alarm opens and the
    // loop turns before OK is returned, so by the time the Apply goes on its dialog has already
    // been closed.
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("Search knob will be disabled") == std::string::npos) return MsgAnswer::None;
        told = true;
        t.st->ShowAlarm("Record failed on channel 3", false);
        t.Advance(10);   // the loop's next turns, while the box is up
        return MsgAnswer::OK;
    });
    d.cmdOK.Click();
    t.RunUntilIniWritten();
    // Shows that the box really came up. Without this check a dialog closed for some other reason
    // would satisfy the next line too.
    EXPECT_TRUE(told);
    EXPECT_FALSE(t.IsOpen(DialogId::SetGen));
    EXPECT_FALSE(t.st->settings().general.SearchKnobEnabled);
    EXPECT_EQ(t.Ini(), before);
    // Closing and destroying are separate steps: the closed dialog is gone from the dialogs' list
    // once the loop has turned. The reference d must therefore not be used any more after the
    // Apply.
    t.Advance(10);
    EXPECT_EQ(t.st->dialogs().Window(DialogId::SetGen), nullptr);
}
