// The event editor's window on the manual clock: what EventBase > Add opens (the new-event
// defaults and the duration presets at either rate), the captions, each panel switched on and
// off, the device and command choices, Cancel and the exit image, GPI Enable.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/settings.h"
#include "editor/editor_rules.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "tests/editor/editor_fixture.h"
#include "tests/label_editor/test_folder.h"
#include "tests/support/window_moves.h"
#include "server_link/link_records.h"

namespace editor_test {
namespace {

using platform::kButtonFace;
// The back colour an enabled-devices label has while its panel is on; kButtonFace is its
// counterpart for off. Only the middle byte is set, so red and blue are both zero.
constexpr platform::Color kGreen = 0x00C000;

// Copies the item texts in list order, so comparing two of these vectors checks order, count and
// repeated entries together. The duration test relies on that, since one of its expected lists
// holds the same text twice.
std::vector<std::string> Items(const platform::ComboBox& c) {
    std::vector<std::string> v;
    for (const auto& i : c.Items()) v.push_back(i.text);
    return v;
}

// The pickers' latest date is ten years on from today; from 29 February it is the 28th, as the
// year ten on has no 29th (not 1 March).
TEST(EditorOpening, TheLatestDateIsTenYearsOnFromALeapDay) {
    // With false as the last argument the test does the starting itself: the clock is put on the
    // leap day first, and StartAndLogIn runs after it, so the station already starts on 29
    // February.
    EditorFixture f("", "SV_Domain=1\r\n", "SV_Domain=1\r\n", "", false);
    f.t.clock.SetLocal({2028, 2, 29, 9, 0, 0, 0, 2});
    f.StartAndLogIn();
    frmAddEvent& w = f.Add();
    // If the picker did not open on the leap day, the two limits below would prove nothing about
    // it, so the test stops here.
    ASSERT_EQ(w.dateFROM.Value(), platform::Date::FromCivil(2028, 2, 29));
    EXPECT_EQ(w.dateFROM.MaxDate(), platform::Date::FromCivil(2038, 2, 28));
    EXPECT_EQ(w.dateTO.MaxDate(), platform::Date::FromCivil(2038, 2, 28));
}

// Pins the state that a fresh window shows, which is also the state the panels return to when
// switched off and the window returns to after Cancel. A changed default therefore tends to show
// up here first and then in those tests.
TEST(EditorOpening, AddShowsTheNewEventDefaults) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.IsActive());
    // Showing the editor uses this flag up, and hiding it raises the flag again, as the Cancel
    // test checks. While it is down, a further activation leaves the fields alone.
    EXPECT_EQ(f.Store().EditorReloadPending(), false) << "the activation consumed the reload";
    EXPECT_EQ(w.title.lblFORM.Caption(), "Add Event");
    EXPECT_EQ(w.cmdOK(1).Caption(), "Add Event");
    EXPECT_EQ(w.cmdOK(0).Caption(), "Insert Event");
    EXPECT_FALSE(w.cmdOK(0).Visible());
    const platform::Date today = f.t.clock.LocalNow().ToDate();
    EXPECT_EQ(w.dateFROM.Value(), today);
    EXPECT_EQ(w.dateTO.Value(), today);
    // Adding ten to the year and keeping month and day gives a real date for every start date
    // except 29 February, which has its own test above.
    EXPECT_EQ(w.dateTO.MaxDate(), platform::Date::FromCivil(today.Year() + 10, today.Month(), today.Day()));
    // The boxes are listed from Sunday so that the index equals Weekday(). On a Tuesday, Weekday()
    // is 2 and only chkTUE is expected to be ticked.
    platform::CheckBox* days[] = {&w.chkSUN, &w.chkMON, &w.chkTUE, &w.chkWED, &w.chkTHU, &w.chkFRI, &w.chkSAT};
    for (int d = 0; d < 7; ++d) EXPECT_EQ(days[d]->Value(), d == today.Weekday() ? 1 : 0) << d;
    EXPECT_EQ(w.chkACTIVE(1).Value(), 1);
    // Box 1 holds the tick at the start, and the other three of the group must be clear, because
    // exactly one of the four is ticked at a time.
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(w.chkACTIVE(k).Value(), 0);
    for (const platform::Label* l : {&w.lblST, &w.lblEND, &w.lblDURATION}) EXPECT_EQ(l->Caption(), "00:00:00;00");
    EXPECT_FALSE(w.lblNEXTDAY.Visible());
    EXPECT_EQ(w.tabDEVICE.Tab(), 0);
    EXPECT_EQ(w.txtDESC.Text(), "");
    // Every panel off, in the station's "off" look.
    for (int s = 1; s <= 2; ++s) {
        EXPECT_FALSE(w.ServerSlotEnabled[s]);
        EXPECT_EQ(w.cmdSVENABLE(s).Caption(), "Disabled");
        EXPECT_EQ(w.lblENSV(s).Caption(), "Server");
        EXPECT_EQ(w.lblENSV(s).BackColor(), kButtonFace);
        EXPECT_EQ(w.cmbSVCMD(s).Text(), "Record");
        EXPECT_EQ(w.cmbTimeCodeType(s).Text(), "Time Of Day");
        EXPECT_EQ(w.txtEXDAYS(s).Text(), "30");
        EXPECT_EQ(w.cmbSV(s).ListCount(), 96);
        EXPECT_EQ(w.cmbSV(s).Text(), "SV-1");
        EXPECT_EQ(w.chkOFFLINE(s).Value(), 1);
        EXPECT_EQ(w.chkONLINE(s).Value(), 0);
        EXPECT_EQ(w.chkINC(s).Value(), 1);
        EXPECT_EQ(w.chk43(s).Value(), 1);
        // The fader value runs opposite to the stored level: 65535 minus the level. No level is
        // configured here, so the default of 32767 applies and the fader stands at 32768.
        EXPECT_EQ(w.sldAudio(1, s).Value(), 65535 - 32767);
        EXPECT_FALSE(w.tabSV(s).Enabled());
        EXPECT_EQ(w.cmdVTRENABLE(s).Caption(), "Disabled");
        EXPECT_EQ(w.lblENVTR(s).Caption(), "VTR");
        EXPECT_EQ(w.cmbVTRSTCMD(s).Text(), "Record");
        EXPECT_EQ(w.cmbVTRENDCMD(s).Text(), "None");
        EXPECT_EQ(w.lblENPROC(s).Caption(), "Proc. Amp");
        EXPECT_EQ(w.cmbPROC(s).ListCount(), 32);
        EXPECT_EQ(w.chkProcDef(s).Value(), 1);
        EXPECT_FALSE(w.cmbPROC(s).Enabled());
    }
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(w.cmdRTRENABLE(s).Caption(), "Disabled");
        EXPECT_EQ(w.lblENRTR(s).Caption(), "Router");
        EXPECT_EQ(w.cmbRTR(s).ListCount(), 8);
    }
    EXPECT_EQ(w.lblENALARM.Caption(), "Alarm");
    EXPECT_EQ(w.cmbSTALARM.Text(), "Audio / Visual");
    EXPECT_EQ(w.cmbENDALARM.Text(), "None");
    EXPECT_EQ(w.lblENGPI.Caption(), "GPI");
    EXPECT_EQ(w.cmbGPIST.ListCount(), 36);
    // The frames are numbered by panel: 1 and 2 server, 3 and 4 VTR, 5 to 8 router, 9 alarm, 10
    // GPI, 11 and 12 processing amplifier. PanelCase uses the same numbers.
    for (int n = 1; n <= 12; ++n) EXPECT_FALSE(w.fr12(n).Enabled()) << n;
    EXPECT_TRUE(f.t.services.Boxes().empty()) << "no router lists: the reset says nothing";
}

// A preset stays in the list if it lasts at least 450 frames at the station's rate, and the zero
// entry stays regardless. At 30 frames a second 15 s is exactly 450 and is kept; at 25 it is 375
// and is dropped, while 20 s is 500 and is kept.
TEST(EditorOpening, DurationPresetsAreFilteredAtFourHundredFiftyFrames) {
    struct Case {
        const char* name;
        std::string general;
        std::vector<std::string> want;
    };
    // The list every case starts from: the zero entry followed by the presets long enough at
    // either rate. The other expected lists are made from it by inserting or erasing, so the
    // positions used below depend on this order.
    const std::vector<std::string> from20 = {"00:00:00;00", "00:00:20;00", "00:00:25;00", "00:00:30;00", "00:00:45;00",
                                             "00:01:00;00", "00:02:00;00", "00:05:00;00", "00:10:00;00", "00:15:00;00",
                                             "00:20:00;00", "00:30:00;00", "01:00:00;00", "02:00:00;00"};
    std::vector<std::string> from15 = from20;
    from15.insert(from15.begin() + 1, "00:00:15;00");
    std::vector<std::string> pal_15_first = from20;   // 15 s is 375 frames at 25
    // Setting preset 1 to 15 s does not replace the 15 s preset that is there by default, and
    // repeated values are not merged. At NTSC both pass the limit, so the list runs zero, 15 s, 15
    // s, 20 s; at PAL both fall out and the plain list remains.
    std::vector<std::string> ntsc_15_first = from20;
    ntsc_15_first.insert(ntsc_15_first.begin() + 1, "00:00:15;00");
    ntsc_15_first.insert(ntsc_15_first.begin() + 2, "00:00:15;00");
    // A preset must have eleven characters, as in 00:00:25;00. Preset 5 is the 25 s one, and a
    // ten-character text in its place makes the entry disappear instead of bringing the default
    // back. In from15 it stands at index 3, after zero, 15 s and 20 s.
    std::vector<std::string> no_25 = from15;
    no_25.erase(no_25.begin() + 3);   // "00:00:25;00"
    const Case cases[] = {
        {"PAL defaults", "Video_Standard=PAL\r\n", from20},
        {"NTSC defaults", "Video_Standard=NTSC\r\n", from15},
        {"15 s first, PAL", "Video_Standard=PAL\r\nDefault_Duration_1=00:00:15;00\r\n", pal_15_first},
        {"15 s first, NTSC", "Video_Standard=NTSC\r\nDefault_Duration_1=00:00:15;00\r\n", ntsc_15_first},
        {"a ten-character preset", "Video_Standard=NTSC\r\nDefault_Duration_5=0:00:25;00\r\n", no_25},
        // Ten characters, eleven bytes once the file's accented letter is read: counted in characters.
        {"a ten-character preset with an accent", "Video_Standard=NTSC\r\nDefault_Duration_5=00:00:25;\xe9\r\n", no_25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings go in through the constructor, so each case needs a fixture and a window of
        // its own.
        EditorFixture f(c.general);
        frmAddEvent& w = f.Add();
        // The boxes cover every kind of panel, and for most kinds more than one slot, because each
        // panel has its own duration box and all of them must offer the same filtered list.
        for (platform::ComboBox* b : {&w.cmbSVDUR(1), &w.cmbSVDUR(2), &w.cmbVTRDUR(1), &w.cmbVTRDUR(2), &w.cmbRTRDUR(1),
                                      &w.cmbRTRDUR(4), &w.cmbALARMDUR, &w.cmbGPIDUR, &w.cmbPROCDUR(1), &w.cmbPROCDUR(2)})
            EXPECT_EQ(Items(*b), c.want) << b->FullName();
    }
}

TEST(EditorOpening, CaptionsComeFromTheStringTable) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    EXPECT_EQ(w.chkOFFLINE(1).Caption(), "Off-Line");
    EXPECT_EQ(w.chkONLINE(2).Caption(), "On-Line");
    EXPECT_EQ(w.lblVTRSTTC(1).Caption(), "Timecode");
    EXPECT_EQ(w.lblVTRENDTC(2).Caption(), "Timecode");
    EXPECT_EQ(w.lblNEXTDAY.Caption(), "End Time occurs next day.");
    EXPECT_EQ(w.lblSV(1).Caption(), "Server");
    // One caption per page in panel order. Pages count from 0 and panels from 1, so page p belongs
    // to panel p + 1; page 8, for example, is the alarm, which is panel 9.
    const char* pages[] = {"Server", "Server", "VTR", "VTR", "Router", "Router", "Router", "Router", "Alarm", "GPI",
                           "Proc. Amp", "Proc. Amp"};
    for (int p = 0; p < 12; ++p) EXPECT_EQ(w.tabDEVICE.TabCaption(p), pages[p]) << p;
    EXPECT_EQ(w.tabSV(1).TabCaption(2), "Audio");
    EXPECT_EQ(w.fr7.Caption(), "Enabled Devices");
    EXPECT_EQ(w.fr5.Caption(), "Event Description");
    EXPECT_EQ(w.cmdCANCEL.Caption(), "Cancel");
    EXPECT_EQ(w.chkProcGimme(2).Caption(), "Self Setup to Bars (Gimme Bars)");
    // Channel 1 right and left, then channel 2, each caption in the row of its own value.
    EXPECT_EQ(w.lblProc(13, 1).Caption(), "Ch 1 R");
    // The label indexes do not follow the rows: 13 and 14 are the right sides of channels 1 and 2,
    // while 15 and 16 are the left sides. Each label is therefore tied to its value by comparing
    // their Top positions, not by index order.
    EXPECT_EQ(w.lblProc(15, 1).Caption(), "Ch 1 L");
    EXPECT_EQ(w.lblProc(14, 1).Caption(), "Ch 2 R");
    EXPECT_EQ(w.lblProc(16, 1).Caption(), "Ch 2 L");
    EXPECT_EQ(w.lblProc(13, 1).Top(), w.lblProcAudGain1R(1).Top());
    EXPECT_EQ(w.lblProc(15, 1).Top(), w.lblProcAudGain1L(1).Top());
    EXPECT_EQ(w.lblProc(14, 1).Top(), w.lblProcAudGain2R(1).Top());
    EXPECT_EQ(w.lblProc(16, 1).Top(), w.lblProcAudGain2L(1).Top());
    // A smaller Top is higher on the page. Both channel 1 rows have to come before channel 2, so
    // label 15 must lie above label 14 although its index is larger.
    EXPECT_LT(w.lblProc(15, 1).Top(), w.lblProc(14, 1).Top());
}

TEST(EditorOpening, TheEntryFontSkipsTheTypeBoxSize) {
    // Font set 3 gives name, size, bold and italic. Italic is turned on and the size is 12 so that
    // the checks below can tell the configured font from the designed one.
    EditorFixture f("Font_Name_3=Arial\r\nFont_Size_3=12\r\nFont_Bold_3=0\r\nFont_Italic_3=1\r\n");
    frmAddEvent& w = f.Add();
    for (const platform::Control* c : std::initializer_list<const platform::Control*>{
             &w.txtDESC, &w.txtID(1), &w.txtIDSAT(2), &w.txtIDDESC(1), &w.cmbAGENCY(2), &w.txtSTALARM, &w.txtENDALARM}) {
        EXPECT_EQ(c->Font().name, "Arial") << c->FullName();
        EXPECT_EQ(c->Font().size, 12) << c->FullName();
        EXPECT_TRUE(c->Font().italic) << c->FullName();
    }
    // The type box takes the configured name but not the size, so both halves are checked: the
    // name shows that the font setting reached it, and the size that it was held back.
    EXPECT_EQ(w.cmbTYPE(1).Font().name, "Arial");
    EXPECT_NE(w.cmbTYPE(1).Font().size, 12) << "the type box keeps its designed size";
}

TEST(EditorWindow, TitlePictureFollowsActivationWithoutReloading) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    // The typed description is the witness for the whole test. A reload would set it back to the
    // empty default, so finding it at the end shows that activation changed only the title
    // picture.
    w.txtDESC.SetText("Evening feed");
    EXPECT_EQ(w.title.imgFORM.Picture(), platform::kPicTitleActive);
    f.t.w().menuEBVIEW.Click();   // the event list comes forward
    EXPECT_EQ(w.title.imgFORM.Picture(), platform::kPicTitleInactive);
    w.UserActivated();
    EXPECT_EQ(w.title.imgFORM.Picture(), platform::kPicTitleActive);
    EXPECT_EQ(w.txtDESC.Text(), "Evening feed") << "nothing reloaded";
}

// --- Panels ---------------------------------------------------------------------------------------

struct PanelCase {
    // One row of the panel test. The controls are reached through functions taking the window, not
    // through references, because the table is built before the fixture has opened a window. The
    // panel number is the index of the panel's frame in fr12.
    int panel;
    std::function<platform::CommandButton&(frmAddEvent&)> button;
    std::function<platform::Label&(frmAddEvent&)> label;
    std::function<platform::TextBox&(frmAddEvent&)> start;
    std::function<platform::ComboBox&(frmAddEvent&)> duration;
    std::function<bool(frmAddEvent&)> flag;
    const char* kind;
    const char* device;   // nullptr: the label keeps the kind
};

// Switches each listed panel on and off through its own button and checks the flag, caption,
// label, frame and start time together, because they must change as one. GPI is left out of the
// table, as its button cannot switch a part on.
TEST(EditorPanels, EachPanelSwitchesOnWithTheOverallWindowAndOffToItsDefaults) {
    // The -> auto& return type matters: without it each lambda would return the control by value
    // instead of the window's own control. The rows mix first and second slots, so an index mixed
    // up between slots shows.
    const PanelCase cases[] = {
        {1, [](frmAddEvent& w) -> auto& { return w.cmdSVENABLE(1); }, [](frmAddEvent& w) -> auto& { return w.lblENSV(1); },
         [](frmAddEvent& w) -> auto& { return w.txtSVSTTIME(1); }, [](frmAddEvent& w) -> auto& { return w.cmbSVDUR(1); },
         [](frmAddEvent& w) { return w.ServerSlotEnabled[1]; }, "Server", "SV-1"},
        {2, [](frmAddEvent& w) -> auto& { return w.cmdSVENABLE(2); }, [](frmAddEvent& w) -> auto& { return w.lblENSV(2); },
         [](frmAddEvent& w) -> auto& { return w.txtSVSTTIME(2); }, [](frmAddEvent& w) -> auto& { return w.cmbSVDUR(2); },
         [](frmAddEvent& w) { return w.ServerSlotEnabled[2]; }, "Server", "SV-1"},
        {3, [](frmAddEvent& w) -> auto& { return w.cmdVTRENABLE(1); }, [](frmAddEvent& w) -> auto& { return w.lblENVTR(1); },
         [](frmAddEvent& w) -> auto& { return w.txtVTRSTTIME(1); }, [](frmAddEvent& w) -> auto& { return w.cmbVTRDUR(1); },
         [](frmAddEvent& w) { return w.VtrSlotEnabled[1]; }, "VTR", "Deck A"},
        {4, [](frmAddEvent& w) -> auto& { return w.cmdVTRENABLE(2); }, [](frmAddEvent& w) -> auto& { return w.lblENVTR(2); },
         [](frmAddEvent& w) -> auto& { return w.txtVTRSTTIME(2); }, [](frmAddEvent& w) -> auto& { return w.cmbVTRDUR(2); },
         [](frmAddEvent& w) { return w.VtrSlotEnabled[2]; }, "VTR", "Deck A"},
        {7, [](frmAddEvent& w) -> auto& { return w.cmdRTRENABLE(3); }, [](frmAddEvent& w) -> auto& { return w.lblENRTR(3); },
         [](frmAddEvent& w) -> auto& { return w.txtRTRSTTIME(3); }, [](frmAddEvent& w) -> auto& { return w.cmbRTRDUR(3); },
         [](frmAddEvent& w) { return w.RouterSlotEnabled[3]; }, "Router", "Main matrix"},
        {9, [](frmAddEvent& w) -> auto& { return w.cmdALARMENABLE; }, [](frmAddEvent& w) -> auto& { return w.lblENALARM; },
         [](frmAddEvent& w) -> auto& { return w.txtALARMSTTIME; }, [](frmAddEvent& w) -> auto& { return w.cmbALARMDUR; },
         [](frmAddEvent& w) { return w.AlarmSlotEnabled; }, "Alarm", nullptr},
        {12, [](frmAddEvent& w) -> auto& { return w.cmdPROCENABLE(2); }, [](frmAddEvent& w) -> auto& { return w.lblENPROC(2); },
         [](frmAddEvent& w) -> auto& { return w.txtPROCSTTIME(2); }, [](frmAddEvent& w) -> auto& { return w.cmbPROCDUR(2); },
         [](frmAddEvent& w) { return w.ProcSlotEnabled[2]; }, "Proc. Amp", "TBX One"},
    };
    // Each device list has a label for its first entry only. A panel switched on takes that first
    // entry, so its label changes from the kind, such as VTR, to the device, such as Deck A. The
    // server has no label configured and shows SV-1.
    EditorFixture f("", "SV_Domain=1\r\n", "SV_Domain=1\r\n",
                    "[VTR 1]\r\nVTR_Label=Deck A\r\n[RTR 1]\r\nRTR_Label=Main matrix\r\n[PROC 1]\r\nPROC_Label=TBX One\r\n");
    frmAddEvent& w = f.Add();
    f.t.services.ClearBoxes();
    // Server slot 1 on from 10:00:00;00 for 00:30:00;00 gives every other panel that window.
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.txtSVSTTIME(1)).SetFocus();
    // A typed digit replaces the one at the caret. With the caret at 0, a 1 turns 00:00:00;00 into
    // 10:00:00;00.
    w.txtSVSTTIME(1).SetSelStart(0);
    f.On(w.txtSVSTTIME(1)).UserTyped("1");
    f.On(w.cmbSVDUR(1)).SetFocus();
    // Position 3 is just past the first colon, on the tens of minutes, so typing 3 gives
    // 00:30:00;00. With the start at ten o'clock the overall window then ends at 10:30:00;00.
    w.cmbSVDUR(1).SetSelStart(3);
    f.On(w.cmbSVDUR(1)).UserTyped("3");
    ASSERT_EQ(w.lblST.Caption(), "10:00:00;00");
    ASSERT_EQ(w.lblDURATION.Caption(), "00:30:00;00");
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.panel);
        // Server slot 1 was switched on above to set the window; another click would switch it
        // off, so for that row only the look is checked.
        if (c.panel != 1) {
            f.On(c.button(w)).Click();
            EXPECT_TRUE(c.flag(w));
            EXPECT_EQ(c.start(w).Text(), "10:00:00;00");
            EXPECT_EQ(c.duration(w).Text(), "00:30:00;00");
            EXPECT_EQ(w.lblST.Caption(), "10:00:00;00") << "the overall window stands";
            EXPECT_EQ(w.lblEND.Caption(), "10:30:00;00");
        }
        EXPECT_EQ(c.button(w).Caption(), "Enabled");
        EXPECT_EQ(c.label(w).BackColor(), kGreen);
        EXPECT_EQ(c.label(w).Caption(), c.device ? c.device : c.kind);
        EXPECT_TRUE(w.fr12(c.panel).Enabled());
        EXPECT_TRUE(c.start(w).Enabled());
    }
    // Off again, last first: the overall time follows, the panels go back to their defaults.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        const PanelCase& c = *it;
        SCOPED_TRACE(c.panel);
        f.On(c.button(w)).Click();
        EXPECT_FALSE(c.flag(w));
        EXPECT_EQ(c.button(w).Caption(), "Disabled");
        EXPECT_EQ(c.label(w).BackColor(), kButtonFace);
        EXPECT_EQ(c.label(w).Caption(), c.kind);
        EXPECT_EQ(c.start(w).Text(), "00:00:00;00");
        EXPECT_FALSE(w.fr12(c.panel).Enabled());
    }
    // Server slot 1, which set the window, goes off last. With no panel left on, the overall start
    // and end both fall back to zero.
    EXPECT_EQ(w.lblST.Caption(), "00:00:00;00");
    EXPECT_EQ(w.lblEND.Caption(), "00:00:00;00");
}

TEST(EditorPanels, ServerPanelAspectFollowsTheChannelAndTheResetForgetsTheIds) {
    // The levels belong to the channel at list position 1, SV-2. Channel 1 is given level 10000
    // and channel 16 level 0, to show that zero counts as a real level and is not replaced by the
    // default; the channels not listed get 32767.
    EditorFixture f("", "SV_Domain=1\r\n", "SV_Domain=1\r\nSV_AUDIO_Channel_1=10000\r\nSV_AUDIO_Channel_16=0\r\n");
    frmAddEvent& w = f.Add();
    // Channel 2 reports a 16:9 picture format.
    qvx::ChannelReadings* r = LinkRecords::Readings(f.t.st->decoders(), 2);
    ASSERT_NE(r, nullptr);
    // The wide flag is raised before the channel is chosen, and choosing it is what moves the tick
    // from 4:3 to 16:9.
    r->RecordWide = true;
    w.cmbSV(1).SetListIndex(1);
    EXPECT_EQ(w.chk169(1).Value(), 1);
    EXPECT_EQ(w.chk43(1).Value(), 0);
    // Off line, the faders take the chosen channel's levels; on line they are left to the server.
    EXPECT_EQ(w.sldAudio(1, 1).Value(), 65535 - 10000);
    EXPECT_EQ(w.sldAudio(16, 1).Value(), 65535);
    EXPECT_EQ(w.sldAudio(2, 1).Value(), 65535 - 32767);
    // On line, a change of channel must not touch the faders. Position 0 has no levels configured,
    // so if they were reloaded, fader 1 would go to 32768; it has to stay at 65535 - 10000 =
    // 55535.
    w.chkONLINE(1).SetValue(1);
    w.cmbSV(1).SetListIndex(0);
    EXPECT_EQ(w.sldAudio(1, 1).Value(), 65535 - 10000);
    // Back off line and on the wide channel before the panel is switched on, so that the aspect
    // and caption checks have something other than the defaults to find.
    w.chkOFFLINE(1).SetValue(1);
    w.cmbSV(1).SetListIndex(1);
    f.On(w.cmdSVENABLE(1)).Click();
    EXPECT_EQ(w.chk169(1).Value(), 1);
    EXPECT_EQ(w.lblENSV(1).Caption(), "SV-2");
    w.txtID(1).SetText("NEWS");
    f.On(w.cmdSVENABLE(1)).Click();
    EXPECT_EQ(w.chk43(1).Value(), 1) << "disabled: 4:3 whatever the channel";
    // Switching off also returns the choice to the first channel and clears the recording names,
    // both the general one and those by weekday.
    EXPECT_EQ(w.cmbSV(1).ListIndex(), 0);
    EXPECT_EQ(w.txtID(1).Text(), "");
    EXPECT_EQ(w.txtIDWED(1).Text(), "");
    // On once more: the panel must come up with the defaults, which shows that the name was
    // forgotten and not merely hidden. The aspect is 4:3 because the first channel, now chosen,
    // does not report a wide picture.
    f.On(w.cmdSVENABLE(1)).Click();
    EXPECT_EQ(w.txtID(1).Text(), "");
    EXPECT_EQ(w.chk43(1).Value(), 1);
}

// A new panel has the default setup ticked, and while it is, there is nothing to adjust. So only
// the unit list and the two setup choices open; the pages, the lock and the get button stay
// disabled until the other choice is taken.
TEST(EditorPanels, ProcessingAmplifierEnablesOnlyTheUnitAndTheTwoChoices) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdPROCENABLE(1)).Click();
    EXPECT_TRUE(w.cmbPROC(1).Enabled());
    EXPECT_TRUE(w.chkProcDef(1).Enabled());
    EXPECT_TRUE(w.chkProcSB(1).Enabled());
    EXPECT_FALSE(w.tabPROC(1).Enabled());
    EXPECT_FALSE(w.chkProcLock(1).Enabled());
    EXPECT_FALSE(w.cmdProcGet(1).Enabled());
}

TEST(EditorPanels, TapeDeckTimecodeFollowsItsCommand) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdVTRENABLE(1)).Click();
    EXPECT_FALSE(w.txtVTRSTTC(1).Enabled());
    // Of the commands tried here, only the cue uses a time code, so choosing it is what opens the
    // field.
    f.On(w.cmbVTRSTCMD(1)).UserSelect(6);   // Cue To Timecode
    EXPECT_TRUE(w.txtVTRSTTC(1).Enabled());
    f.On(w.txtVTRSTTC(1)).SetFocus();
    w.txtVTRSTTC(1).SetSelStart(0);
    // Typing 12 from the first position replaces both hour digits and gives 12:00:00;00. The field
    // lies beside the start time, so the check that follows makes sure the overall start does not
    // pick it up.
    f.On(w.txtVTRSTTC(1)).UserTyped("12");
    EXPECT_EQ(w.txtVTRSTTC(1).Text(), "12:00:00;00");
    EXPECT_EQ(w.lblST.Caption(), "00:00:00;00") << "a cue time code is no start time";
    f.On(w.cmbVTRSTCMD(1)).UserSelect(1);   // Play
    EXPECT_FALSE(w.txtVTRSTTC(1).Enabled());
    EXPECT_EQ(w.txtVTRSTTC(1).Text(), "00:00:00;00");
    // Returning to the cue opens the field again but does not bring 12:00:00;00 back: leaving the
    // cue cleared the value, not just the display.
    f.On(w.cmbVTRSTCMD(1)).UserSelect(6);
    EXPECT_TRUE(w.txtVTRSTTC(1).Enabled());
    EXPECT_EQ(w.txtVTRSTTC(1).Text(), "00:00:00;00");
}

// --- Choices --------------------------------------------------------------------------------------

TEST(EditorChoices, ServerCommandAndTimecodeTypeEnableWhatTheyUse) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    // Positions 1 to 3 are the commands that use the recording fields. Position 0 comes first so
    // that the fields are seen to close and then open, and 4 after 3 so that they are seen to
    // close again.
    const struct { int position; bool record; } commands[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {9, false}};
    for (const auto& c : commands) {
        f.On(w.cmbSVCMD(1)).UserSelect(c.position);
        for (const platform::Control* ctl : std::initializer_list<const platform::Control*>{
                 &w.fr13(1), &w.txtIDDESC(1), &w.fr14(1), &w.cmbAGENCY(1), &w.txtEXDAYS(1), &w.cmbTYPE(1), &w.chkINC(1),
                 &w.chk169(1), &w.cmbTimeCodeType(1)})
            EXPECT_EQ(ctl->Enabled(), c.record) << c.position << " " << ctl->FullName();
    }
    // The loop ends on position 9, which leaves the time code type box disabled, so a recording
    // command is chosen again before the type is changed. Type 1 needs the preset time code; type
    // 2 closes the field and its label.
    f.On(w.cmbSVCMD(1)).UserSelect(1);
    f.On(w.cmbTimeCodeType(1)).UserSelect(1);
    EXPECT_TRUE(w.txtPresetTimeCode(1).Enabled());
    f.On(w.cmbTimeCodeType(1)).UserSelect(2);
    EXPECT_FALSE(w.txtPresetTimeCode(1).Enabled());
    EXPECT_FALSE(w.lblPresetTimeCode(1).Enabled());
}

TEST(EditorChoices, OptionPairsAndTheActiveGroupHoldOneTicked) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.chkINC(1)).Click();   // the ticked Increment box clicked: Overwrite takes the tick
    EXPECT_EQ(w.chkINC(1).Value(), 0);
    EXPECT_EQ(w.chkOVER(1).Value(), 1);
    f.On(w.chk169(1)).Click();
    EXPECT_EQ(w.chk169(1).Value(), 1);
    EXPECT_EQ(w.chk43(1).Value(), 0);
    f.On(w.chkONLINE(1)).Click();
    EXPECT_EQ(w.chkOFFLINE(1).Value(), 0);
    // A click on the box that holds the tick gives the tick to its partner, so the pair is never
    // left empty. The first click moved it to On-Line, and this one moves it back.
    f.On(w.chkONLINE(1)).Click();
    EXPECT_EQ(w.chkOFFLINE(1).Value(), 1);

    struct Step { int box; int want_checked; };
    // Clicking an unticked box moves the tick there. Clicking the ticked box sends it to box 1, so
    // 3 followed by 3 ends on 1. The last step clicks box 1 while it is ticked, and it keeps the
    // tick because the group cannot be empty.
    const Step steps[] = {{3, 3}, {3, 1}, {4, 4}, {2, 2}, {1, 1}, {1, 1}};
    for (const Step& s : steps) {
        f.On(w.chkACTIVE(s.box)).Click();
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(w.chkACTIVE(k).Value(), k == s.want_checked ? 1 : 0) << s.box << "/" << k;
    }
}

// The unit list holds amplifiers and converters, and the choice decides which controls are shown.
// The test goes through a converter first and then an amplifier in the same slot, so whatever the
// converter hid must come back.
TEST(EditorChoices, ConverterShowsPresetsAndAmplifierStartsOneDownload) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdPROCENABLE(1)).Click();
    f.On(w.cmbPROC(1)).UserSelect(16);   // converter 1
    EXPECT_EQ(w.cmbPreset(1).ListCount(), 10);
    EXPECT_EQ(w.cmbPreset(1).Text(), "Preset 1");
    EXPECT_EQ(w.cmbPreset(1).List(9), "Preset 10");
    EXPECT_TRUE(w.cmbPreset(1).Visible());
    // The preset list is shown as soon as a converter is chosen but stays closed while the default
    // setup is ticked; it opens once the other choice is clicked below.
    EXPECT_FALSE(w.cmbPreset(1).Enabled());
    for (const platform::Control* c : std::initializer_list<const platform::Control*>{&w.chkProcLock(1), &w.chkProcGimme(1),
                                                                                    &w.cmdProcGet(1), &w.cmdProcLoad(1), &w.pgProc(1)})
        EXPECT_FALSE(c->Visible()) << c->FullName();
    EXPECT_TRUE(w.chkProcRes(1).Visible());
    EXPECT_EQ(w.chkProcDef(1).Value(), 1);
    f.On(w.chkProcSB(1)).Click();
    // A real mouse gives both a click and a release, and both are raised here before anything is
    // checked. Raising only one of them would not stand for what an operator does.
    f.On(w.chkProcSB(1)).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(w.chkProcDef(1).Value(), 0);
    EXPECT_TRUE(w.cmbPreset(1).Enabled());
    EXPECT_TRUE(w.tabPROC(1).Enabled());
    EXPECT_FALSE(w.tabPROC(1).TabEnabled(1));
    EXPECT_FALSE(w.tabPROC(1).TabEnabled(2));
    EXPECT_EQ(w.ProcDownloadsStarted(1), 0) << "a converter downloads nothing";

    f.On(w.cmbPROC(1)).UserSelect(3);   // processing amplifier 4
    EXPECT_FALSE(w.cmbPreset(1).Visible());
    EXPECT_TRUE(w.chkProcLock(1).Visible());
    // Choosing another unit puts the tick back on the default setup, although the converter had
    // the other choice. That is why the choice must be clicked again before a download can start.
    EXPECT_EQ(w.chkProcDef(1).Value(), 1);
    f.On(w.chkProcSB(1)).Click();
    f.On(w.chkProcSB(1)).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(w.ProcDownloadsStarted(1), 1);
    EXPECT_TRUE(w.tabPROC(1).TabEnabled(2));
    // This click takes the tick off again. The count covers all downloads started for the slot, so
    // an unchanged 1 means that returning to the default added none.
    f.On(w.chkProcSB(1)).Click();
    f.On(w.chkProcSB(1)).UserMouseUp(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(w.ProcDownloadsStarted(1), 1) << "back to the default: no download";
    EXPECT_EQ(w.chkProcDef(1).Value(), 1);
    EXPECT_FALSE(w.tabPROC(1).Enabled());
}

TEST(EditorChoices, GpiOutputsStayUnitOnes) {
    // GPI 1 and GPI 3 each name their first output differently, so the text in the output list
    // shows which unit it came from.
    EditorFixture f("", "SV_Domain=1\r\n", "SV_Domain=1\r\n",
                    "[GPI 1]\r\nGPI_Output_1_Label=Lights\r\n[GPI 3]\r\nGPI_Label=Studio B\r\nGPI_Output_1_Label=Fans\r\n");
    frmAddEvent& w = f.Add();
    // Position 2 is GPI 3. The label follows the choice, but the output list keeps the names of
    // GPI 1: Lights and not Fans.
    w.cmbGPI.SetListIndex(2);
    EXPECT_EQ(w.lblENGPI.Caption(), "Studio B");
    EXPECT_EQ(w.cmbGPIST.List(0), "Lights");
}

// --- Routers --------------------------------------------------------------------------------------

struct RouterFixture : EditorFixture {
    RouterFixture() {
        // The this-> is needed: the local reference is also called t, and inside its own
        // initialiser a plain t would already mean that reference and not the fixture's member.
        qvx::RouterLabelTables& t = this->t.st->router_lists().tables();
        auto in = [&](int router, int record, const char* label, const char* desc, const char* icon) {
            qvx::RouterInputRecord* r = t.Input(router, record);
            r->Show = true;
            r->Label = label;
            r->Description = desc;
            r->Icon = icon;
        };
        auto out = [&](int router, int record, const char* label, const char* desc) {
            qvx::RouterOutputRecord* r = t.Output(router, record);
            r->Show = true;
            r->Label = label;
            r->Description = desc;
        };
        // Router 2: sources 3 and 7 shown (5 kept hidden), destination 1.
        in(2, 3, "CAM1", "Studio camera", "cam.ico");
        in(2, 5, "HIDDEN", "never offered", "");
        // The helper marks every record as shown, so the hidden one is switched off afterwards. It
        // lies between 3 and 7 so that list positions and record numbers drift apart.
        t.Input(2, 5)->Show = false;
        in(2, 7, "VTR2", "Deck two", "");
        out(2, 1, "TX", "Transmission");
        // Router 3: sources only.
        in(3, 1, "SAT", "Satellite", "");
    }
};

TEST(EditorRouters, ItemsListTheShownRecordsWithTheirIcons) {
    RouterFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdRTRENABLE(2)).Click();
    // Position 1 is router 2. Slot 2 is used as well, so the slot and the position in its list are
    // different numbers.
    f.On(w.cmbRTR(2)).UserSelect(1);
    const platform::ImageCombo& src = w.imgcmbSRC(2);
    ASSERT_EQ(src.ListCount(), 2);
    EXPECT_EQ(src.ItemKey(0), "I3");
    EXPECT_EQ(src.ItemKey(1), "I7");
    EXPECT_EQ(src.List(0), " ( CAM1 )  Studio camera");
    // The length pins the spacing, which is easy to misread: one space before the bracket, one on
    // each side of CAM1 and two before the description make 24 characters.
    EXPECT_EQ(src.List(0).size(), 24u);
    EXPECT_EQ(src.ItemPicture(0), platform::kPicError) << "an icon missing from the folder shows Load_Error";
    EXPECT_EQ(src.ListIndex(), 0);
    ASSERT_EQ(w.imgcmbDES(2).ListCount(), 1);
    EXPECT_EQ(w.imgcmbDES(2).ItemKey(0), "O1");
    EXPECT_EQ(w.imgcmbDES(2).ListIndex(), 0);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    // Choosing a destination passes the focus to the commit button.
    f.On(w.imgcmbDES(2)).UserSelect(0);
    EXPECT_TRUE(w.cmdOK(1).HasFocus());
    EXPECT_EQ(w.imgcmbDES(2).ListIndex(), 0);
}

// An item's icon is found whatever the letter case its record names it in, accented capitals too.
TEST(EditorRouters, AnIconNamedInAnotherLetterCaseShowsItsPicture) {
    RouterFixture f;
    const std::filesystem::path icons = f.t.home.path() / "ICONS";
    std::filesystem::create_directories(icons);
    qvx_test::WriteBytes(icons / "École.ico", tessary_test::IconBytes(200, 60, 60));
    // The icon folder is written after the fixture has started, so the icons are loaded again
    // here. This has to come before the router is chosen, because that is when the items get their
    // pictures.
    f.t.st->router_lists().LoadIcons(f.t.st->ProgramFolder(), f.t.st->desktop());
    f.t.st->router_lists().tables().Input(2, 3)->Icon = "ÉCOLE.ICO";
    // The two names test different things. ÉCOLE.ICO differs from the file's École.ico only in
    // plain letters, while école.ico also needs É and é to count as the same letter.
    f.t.st->router_lists().tables().Input(2, 7)->Icon = "école.ico";
    frmAddEvent& w = f.Add();
    f.On(w.cmdRTRENABLE(2)).Click();
    f.On(w.cmbRTR(2)).UserSelect(1);
    const platform::ImageCombo& src = w.imgcmbSRC(2);
    ASSERT_EQ(src.ListCount(), 2);
    EXPECT_NE(src.ItemPicture(0), platform::kPicError);
    // The first item has a picture other than the error one, and the second must have the same
    // picture, so both spellings led to the same file.
    EXPECT_EQ(src.ItemPicture(1), src.ItemPicture(0));
}

TEST(EditorRouters, AnUnconfiguredRouterTellsOnceAndFallsBack) {
    RouterFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdRTRENABLE(1)).Click();
    // Router 2 is chosen first so that the lists are full and the position is 1. Both the fall
    // back to position 0 and the emptied lists are then visible changes.
    f.On(w.cmbRTR(1)).UserSelect(1);
    ASSERT_EQ(w.imgcmbSRC(1).ListCount(), 2);
    // The answer has to be waiting before the choice is made, because the message box comes up
    // during the selection.
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    // Router 3 has sources and no destination; router 1, where it falls back, has nothing either.
    f.On(w.cmbRTR(1)).UserSelect(2);
    ASSERT_EQ(f.t.BoxTexts().size(), 1u) << "one message, no loop";
    EXPECT_EQ(f.t.BoxTexts()[0], "This router has not been configured.  Please contact your administrator.");
    EXPECT_EQ(f.t.services.Boxes()[0].box.title, "ERROR");
    EXPECT_EQ(w.cmbRTR(1).ListIndex(), 0);
    EXPECT_EQ(w.imgcmbSRC(1).ListCount(), 0) << "router 1's (empty) lists replace router 3's";
    EXPECT_EQ(w.imgcmbDES(1).ListCount(), 0);
    // Router 1 chosen itself: one message, the choice stays.
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    // Position 0 is already the current one, and the message must still appear. There is nowhere
    // further to fall back to, so the choice stays.
    f.On(w.cmbRTR(1)).UserSelect(0);
    EXPECT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(w.cmbRTR(1).ListIndex(), 0);
}

// --- Buttons ----------------------------------------------------------------------------------------

TEST(EditorButtons, CancelAndTheExitImageHideThenResetAfterATenthOfASecond) {
    // Both ways out must behave alike, so the same steps run for each on a new fixture.
    for (const bool exit_image : {false, true}) {
        SCOPED_TRACE(exit_image ? "exit image" : "Cancel");
        EditorFixture f;
        frmAddEvent& w = f.Add();
        // A router panel switched on and a description typed in are the traces to watch: both must
        // survive the hiding and both must be gone after the reset.
        f.On(w.cmdRTRENABLE(3)).Click();
        w.txtDESC.SetText("Feed");
        if (exit_image) f.On(w.title.imgEXIT).Click(); else f.On(w.cmdCANCEL).Click();
        EXPECT_FALSE(w.Visible());
        EXPECT_TRUE(w.Loaded()) << "hidden, not unloaded";
        EXPECT_TRUE(f.Store().EditorReloadPending());
        // The two steps stand either side of the tenth of a second: at 90 ms the panel is still
        // on, and at 110 ms the timer has fired and cleared it.
        f.t.Advance(90);
        EXPECT_TRUE(w.RouterSlotEnabled[3]) << "not yet reset";
        f.t.Advance(20);
        EXPECT_FALSE(w.RouterSlotEnabled[3]);
        EXPECT_EQ(w.cmdRTRENABLE(3).Caption(), "Disabled");
        EXPECT_EQ(w.txtDESC.Text(), "");
        EXPECT_FALSE(w.timeCLOSE.Enabled()) << "once";
        // Opened again: the same window, at the defaults.
        frmAddEvent& again = f.Add();
        EXPECT_EQ(&again, &w);
        EXPECT_TRUE(again.Visible());
    }
}

TEST(EditorButtons, GpiEnableOnlyTakesAGpiPartOff) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.On(w.cmdGPIENABLE).Click();
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(f.t.BoxTexts()[0], "GPI's are currently not supported.  There will be an optional USB to GPI adapter available soon.");
    EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Warning!");
    EXPECT_FALSE(w.GpiSlotEnabled);
    // A GPI part as a loaded event has it: the first click takes it off, the second informs.
    w.GpiSlotEnabled = true;
    w.GPI_ENABLE();
    EXPECT_EQ(w.cmdGPIENABLE.Caption(), "Enabled");
    f.t.services.ClearBoxes();
    f.On(w.cmdGPIENABLE).Click();
    EXPECT_FALSE(w.GpiSlotEnabled);
    EXPECT_EQ(w.cmdGPIENABLE.Caption(), "Disabled");
    // Taking the part off is silent. No answer was queued for this click, and the next one, with
    // the part now off, shows the message again.
    EXPECT_TRUE(f.t.BoxTexts().empty());
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.On(w.cmdGPIENABLE).Click();
    EXPECT_EQ(f.t.BoxTexts().size(), 1u);
}

TEST(EditorButtons, AlarmEnableTwiceReturnsToWhereItStarted) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdALARMENABLE).Click();
    EXPECT_TRUE(w.AlarmSlotEnabled);
    // The alarm has no device to name, so its caption stays the same when it is on and only the
    // colour changes.
    EXPECT_EQ(w.lblENALARM.Caption(), "Alarm");
    EXPECT_EQ(w.lblENALARM.BackColor(), kGreen);
    EXPECT_TRUE(w.txtSTALARM.Enabled());
    f.On(w.cmdALARMENABLE).Click();
    EXPECT_FALSE(w.AlarmSlotEnabled);
    EXPECT_EQ(w.lblENALARM.BackColor(), kButtonFace);
    EXPECT_FALSE(w.txtSTALARM.Enabled());
}

// The presses and clicks of the editor's fields, labels and option boxes, raised as the operator
// raises them: a press on an enabled-devices label (any button) or on a typed field makes the
// editor the active window, each option box clicked hands the tick over from its partner, and a
// left press on the title starts moving the window.
TEST(EditorWindowEvents, PressesAndClicksReachTheirHandlers) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    // The server and alarm panels are switched on first because their fields are disabled
    // otherwise, and the press rows need them enabled.
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.cmdALARMENABLE).Click();
    // Brings another window forward, makes sure the editor has lost activation, then presses the
    // control. Without that check, an editor that was active all along would pass. A failed ASSERT
    // ends only this call, so the remaining controls of the row are still tried.
    const auto activates = [&](platform::Control& c, int button) {
        SCOPED_TRACE(c.Name());
        f.On(c);
        f.t.w().Activate();
        ASSERT_FALSE(w.IsActive());
        c.UserMouseDown(button, 0, 10, 10);
        EXPECT_TRUE(w.IsActive());
    };
    struct Row {
        const char* event;
        std::function<void()> raise;
    };
    // The rows share one window and run in order, so each starts from what the one before left
    // behind. A row that needs a certain state sets it up itself.
    const Row rows[] = {
        {"a press on each enabled-devices label, either button",
         [&] {
             for (int s = 1; s <= 2; ++s) {
                 activates(w.lblENSV(s), platform::kRightButton);
                 activates(w.lblENVTR(s), platform::kLeftButton);
                 activates(w.lblENPROC(s), platform::kRightButton);
             }
             for (int s = 1; s <= 4; ++s) activates(w.lblENRTR(s), platform::kLeftButton);
             activates(w.lblENALARM, platform::kLeftButton);
             activates(w.lblENGPI, platform::kRightButton);
         }},
        {"a press on each typed field",
         [&] {
             for (platform::Control* c : std::initializer_list<platform::Control*>{
                      &w.txtDESC, &w.txtSTALARM, &w.txtENDALARM, &w.txtID(1), &w.txtIDSUN(1), &w.txtIDSAT(1),
                      &w.txtIDDESC(1)})
                 activates(*c, platform::kLeftButton);
         }},
        {"4:3, Overwrite and Off-Line clicked take the tick from their partners",
         [&] {
             // The tick is put on 16:9 first, as 4:3 holds it by default and a click on 4:3 would
             // otherwise give it away instead of taking it.
             f.On(w.chk169(1)).Click();
             ASSERT_EQ(w.chk169(1).Value(), 1);
             f.On(w.chk43(1)).Click();
             EXPECT_EQ(w.chk43(1).Value(), 1);
             EXPECT_EQ(w.chk169(1).Value(), 0);
             // The value before the click is kept so that the row does not depend on which box
             // holds the tick. The two checks then say that the pair is still exclusive and that
             // the tick has moved.
             const int inc = w.chkINC(1).Value();
             f.On(w.chkOVER(1)).Click();
             EXPECT_EQ(w.chkINC(1).Value(), w.chkOVER(1).Value() == 1 ? 0 : 1);
             EXPECT_NE(w.chkINC(1).Value(), inc);
             f.On(w.chkONLINE(1)).Click();
             ASSERT_EQ(w.chkONLINE(1).Value(), 1);
             f.On(w.chkOFFLINE(1)).Click();
             EXPECT_EQ(w.chkOFFLINE(1).Value(), 1);
             EXPECT_EQ(w.chkONLINE(1).Value(), 0);
         }},
        {"a left press on the title moves the window; another button does not",
         [&] {
             qvx_test::WindowMoveRecorder moves;
             f.t.desktop.SetObserver(&moves);
             // The right press comes first, while the recorder is empty, so the single move found
             // afterwards can only come from the left press.
             w.title.lblFORM.UserMouseDown(platform::kRightButton, 0, 100, 100);
             EXPECT_TRUE(moves.moves.empty());
             w.title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 100, 100);
             ASSERT_EQ(moves.moves.size(), 1u);
             EXPECT_EQ(moves.moves[0], &w);
             f.t.desktop.SetObserver(nullptr);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        r.raise();
    }
}

}  // namespace
}  // namespace editor_test
