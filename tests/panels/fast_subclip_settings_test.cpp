// The fast sub-clip tool's settings and the sub-clip area they feed, against the video-server
// simulator on the manual clock: what the dialog shows and writes (the Fast_SubClip section,
// golden), its time-code boxes, the file choice, that leaving forgets; after Apply the Sub buttons
// of open panels use the new offsets at once while tool tips and user-field drop-downs change in
// panels opened afterwards; the agency and type drop-downs follow the channel's domain.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "panels/fast_subclip_settings.h"
#include "panels/panel_marks.h"
#include "spotbase/spotbase_window.h"
#include "station/dialog_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/timecode_values.h"
#include "tests/support/front_end_events.h"
#include "vozavivav/vozavivav_store.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using qvx_test::TcValue;
using Entries = std::vector<std::string>;

// The panels with the SpotBase (which keeps the user-field lists), channel 1 on the simulator.
struct ToolFixture {
    LockTableDouble locks;
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    ChannelPanels* panels = nullptr;

    explicit ToolFixture(const std::string& extra = "") {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.duration_frames = 1800;
        news.description = "Evening news";
        news.description.resize(25, '\0');
        sim->options().AddClip(Id8("NEWS01"), news);
        // Channel 2 has no server and no domain.
        std::string sections = ChannelSections(*sim, 1);
        const std::string two = "[SV 2]\r\nSV_Label=SV-2\r\n";
        sections.replace(sections.find(two), two.size(), two + "SV_Domain=0\r\n");
        t.extra_ini = sections + extra;
        t.Create();
        t.st->AddSubsystem(std::make_unique<SpotBase>());
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        t.st->roles().Register<ChannelLockTable>(locks);
        StartAndLogIn(t);
    }
    frmSRV* Open() {
        const int slot = t.st->views().OpenNewView(ViewKindId::ServerView);
        if (slot == 0) return nullptr;
        t.Advance(1000);
        return panels->Panel(slot);
    }
    frmSetFastSubClip& Dialog() {
        auto* d = dynamic_cast<frmSetFastSubClip*>(t.st->dialogs().Open(DialogId::SetFastSubClip));
        if (!d) throw std::runtime_error("dialog not opened");
        return *d;
    }
    bool DialogOpen() const { return t.st->dialogs().IsOpen(DialogId::SetFastSubClip); }
    std::string Ini() { return station_test::ReadFile(t.home / "QVX.INI"); }
};

std::string Section(const std::string& ini, const std::string& name) {
    const std::string head = "[" + name + "]\r\n";
    const size_t at = ini.find(head);
    if (at == std::string::npos) return {};
    const size_t end = ini.find("\r\n[", at + head.size());
    return ini.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
}

Entries Items(const platform::ComboBox& c) {
    Entries v;
    for (int i = 0; i < c.ListCount(); ++i) v.push_back(c.List(i));
    return v;
}

// Types a new time code into a box as the operator does: the whole box selected, then the digits.
void TypeTimecode(platform::TextBox& box, const std::string& digits) {
    box.SetFocus();
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    box.UserTyped(digits);
}

TEST(FastSubClipSettings, AFreshStationShowsTheDefaults) {
    ToolFixture f;
    frmSetFastSubClip& d = f.Dialog();
    EXPECT_EQ(d.Caption(), "Fast SubClip Tool Settings");
    EXPECT_EQ(d.Frame1.Caption(), "Sub A-H Mark In / Mark Out Settings");
    EXPECT_EQ(d.Frame3.Caption(), "User Field Text Files For Drop Downs");
    EXPECT_EQ(d.lblHead(2).Caption(), "-SOM Frames");
    EXPECT_EQ(d.lblSub(8).Caption(), "Sub H");
    EXPECT_EQ(d.lblUDF(4).Caption(), "UDF-4");
    EXPECT_EQ(d.cmdUDFFile(2).Caption(), "Change");
    const char* const ins[] = {"00:00:05;00", "00:00:10;00", "00:00:15;00", "00:00:20;00",
                               "00:00:25;00", "00:00:30;00", "00:00:35;00", "00:00:40;00"};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(d.txtSOM(n).Text(), ins[n - 1]) << n;
        EXPECT_EQ(d.txtEOM(n).Text(), "00:00:05;00") << n;
    }
    EXPECT_EQ(d.txtAltIn.Text(), "00:00:05;00");
    EXPECT_EQ(d.txtAltOut.Text(), "00:00:05;00");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(d.lblUDFFile(k).Caption(), "") << k;
}

TEST(FastSubClipSettings, TheBoxesTakeOnlyWhatTheTimecodeFilterTakes) {
    ToolFixture f;
    frmSetFastSubClip& d = f.Dialog();
    TypeTimecode(d.txtSOM(1), "00001200");
    EXPECT_EQ(d.txtSOM(1).Text(), "00:00:12;00");
    d.txtSOM(1).SetText("pasted text");
    EXPECT_EQ(d.txtSOM(1).Text(), "00:00:12;00") << "a paste is undone";
    d.txtSOM(1).SetSelStart(3);
    d.txtSOM(1).SetSelLength(0);
    d.txtSOM(1).UserTyped("x");
    EXPECT_EQ(d.txtSOM(1).Text(), "00:00:12;00");
    d.txtSOM(1).SetSelStart(0);
    d.txtSOM(1).UserKeyDown(platform::kKeyDelete, 0);
    EXPECT_EQ(d.txtSOM(1).Text(), "00:00:12;00");
}

TEST(FastSubClipSettings, ApplyWritesTheSectionAndTheSubButtonsUseItAtOnce) {
    ToolFixture f;
    // The user-field file as the station had it at start-up: none chosen.
    frmSRV* before = f.Open();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->marks().imgSub(1).ToolTipText(), "-00:00:05;00 / +00:00:05;00");
    EXPECT_TRUE(Items(before->marks().cmbSubField(1)).empty());

    const std::string udf = (f.t.home / "agencies.txt").string();
    station_test::WriteFile(f.t.home / "agencies.txt", "North Region\r\n\r\nSouth Region\r\n");
    frmSetFastSubClip& d = f.Dialog();
    TypeTimecode(d.txtSOM(1), "00000200");
    TypeTimecode(d.txtEOM(1), "00000400");
    TypeTimecode(d.txtEOM(8), "00100000");
    TypeTimecode(d.txtAltOut, "00000010");
    f.t.services.QueueOpenFile(udf);
    d.cmdUDFFile_Click(1);
    EXPECT_EQ(d.lblUDFFile(1).Caption(), udf);
    ASSERT_FALSE(f.t.services.FileDialogs().empty());
    const platform::FileDialogRequest& r = f.t.services.FileDialogs().back();
    EXPECT_EQ(r.title, "Open User Field Text File");
    EXPECT_EQ(r.filter, "UDF TXT File (*.txt)|*.txt");
    EXPECT_FALSE(r.file_must_exist);
    f.t.services.QueueOpenFile(std::nullopt);
    d.cmdUDFFile_Click(1);
    EXPECT_EQ(d.lblUDFFile(1).Caption(), udf) << "a cancelled choice keeps the path";
    f.t.services.QueueOpenFile("C:\\UDF\\types.txt");
    d.cmdUDFFile_Click(3);
    d.cmdOK.Click();
    EXPECT_FALSE(f.DialogOpen());

    const std::string golden =
        "[Fast_SubClip]\r\n"
        "Sub_A_In=00:00:02;00\r\nSub_B_In=00:00:10;00\r\nSub_C_In=00:00:15;00\r\nSub_D_In=00:00:20;00\r\n"
        "Sub_E_In=00:00:25;00\r\nSub_F_In=00:00:30;00\r\nSub_G_In=00:00:35;00\r\nSub_H_In=00:00:40;00\r\n"
        "Sub_A_Out=00:00:04;00\r\nSub_B_Out=00:00:05;00\r\nSub_C_Out=00:00:05;00\r\nSub_D_Out=00:00:05;00\r\n"
        "Sub_E_Out=00:00:05;00\r\nSub_F_Out=00:00:05;00\r\nSub_G_Out=00:00:05;00\r\nSub_H_Out=00:10:00;00\r\n"
        "Alt_Goto_In=00:00:05;00\r\nAlt_Goto_Out=00:00:00;10\r\n"
        "UDF_File_1=" + udf + "\r\nUDF_File_2=\r\nUDF_File_3=C:\\UDF\\types.txt\r\nUDF_File_4=\r\n";
    EXPECT_EQ(Section(f.Ini(), "Fast_SubClip"), golden);

    // Opened again: what was stored.
    frmSetFastSubClip& again = f.Dialog();
    EXPECT_EQ(again.txtSOM(1).Text(), "00:00:02;00");
    EXPECT_EQ(again.txtEOM(8).Text(), "00:10:00;00");
    EXPECT_EQ(again.lblUDFFile(3).Caption(), "C:\\UDF\\types.txt");
    again.cmdCancel.Click();

    // The open panel: Sub A takes the new offsets around the channel's position at once ...
    f.sim->Channel(1)->LoadId(Id8("NEWS01"));
    for (int i = 0; i < 50 && before->lblDes.Caption().empty(); ++i) f.t.Advance(100);
    f.t.st->link().SendChannelCommand(1, std::string("\x20\x01", 2), 0, false);
    f.t.Advance(3000);
    f.t.st->link().SendChannelCommand(1, std::string("\x20\x00", 2), 0, false);
    f.t.Advance(500);
    const Timecode now = f.t.st->link().Channel(1)->ChannelTimecode;
    ASSERT_NE(now.Text(), "00:00:00;00");
    before->marks().imgSub_MouseUp(1, 0);
    const VideoStandard vs = VideoStandard::Ntsc;
    EXPECT_EQ(before->lblMarkIn.Caption(), CalcTimecode(vs, now.Text(), "00:00:02;00", TimecodeOp::Subtract));
    EXPECT_EQ(before->lblMarkOut.Caption(), CalcTimecode(vs, now.Text(), "00:00:04;00", TimecodeOp::Add));
    EXPECT_EQ(before->marks().lblSubDur.Caption(), "00:00:06;00");
    // ... but keeps the tool tips and drop-downs it opened with.
    EXPECT_EQ(before->marks().imgSub(1).ToolTipText(), "-00:00:05;00 / +00:00:05;00");
    EXPECT_TRUE(Items(before->marks().cmbSubField(1)).empty());

    frmSRV* after = f.Open();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->marks().imgSub(1).ToolTipText(), "-00:00:02;00 / +00:00:04;00");
    EXPECT_EQ(after->marks().imgSub(8).ToolTipText(), "-00:00:40;00 / +00:10:00;00");
    EXPECT_EQ(Items(after->marks().cmbSubField(1)), (Entries{"North Region", "South Region"}));
    EXPECT_TRUE(Items(after->marks().cmbSubField(3)).empty()) << "C:\\UDF\\types.txt is not there";
}

TEST(FastSubClipSettings, LeavingForgetsAndApplyUnchangedRereadsTheFiles) {
    const std::string extra = "[Fast_SubClip]\r\nUDF_File_2=C:\\fields.txt\r\n";
    ToolFixture f(extra);
    EXPECT_NE(f.t.Log().find("User field list 2 not read"), std::string::npos) << "the file is not there yet";
    frmSetFastSubClip& d = f.Dialog();
    TypeTimecode(d.txtSOM(2), "00000100");
    f.t.w().UserActivated();
    EXPECT_FALSE(f.DialogOpen());
    EXPECT_EQ(f.t.st->settings().features.FastSubClipInOffsets[2], "00:00:10;00");

    frmSetFastSubClip& again = f.Dialog();
    EXPECT_EQ(again.txtSOM(2).Text(), "00:00:10;00");
    // The file written since start-up: Apply with nothing changed reads it.
    station_test::WriteFile(f.t.home / "fields.txt", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXY\n");
    again.cmdOK.Click();
    EXPECT_FALSE(f.DialogOpen());
    const std::string saved = Section(f.Ini(), "Fast_SubClip");
    EXPECT_NE(saved.find("UDF_File_2=C:\\fields.txt\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Sub_B_In=00:00:10;00\r\n"), std::string::npos) << saved;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Items(p->marks().cmbSubField(2)), Entries{"ABCDEFGHIJKLMNOPQRSTUVWXY"});
}

// A save that fails is told in the dialog's own box: though the front end takes the activation to
// the box's window and back, the dialog stays open with what was typed, and active again.
TEST(FastSubClipSettings, AFailedSaveLeavesTheDialogOpenWithWhatWasTyped) {
    ToolFixture f;
    frmSetFastSubClip& d = f.Dialog();
    TypeTimecode(d.txtSOM(2), "00000100");
    const std::string typed = d.txtSOM(2).Text();
    qvx_test::BlockFile(f.t.home / "QVX.INI");
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
        f.t.w().UserActivated();
        return platform::MsgAnswer::OK;
    });
    qvx_test::FrontClick(d.cmdOK);
    f.t.services.SetOnBox(nullptr);
    f.t.Advance(10);
    ASSERT_NE(f.t.services.LastBox(), nullptr);
    EXPECT_NE(f.t.services.LastBox()->text.find("could not be saved"), std::string::npos);
    ASSERT_TRUE(f.DialogOpen());
    EXPECT_EQ(f.t.st->dialogs().Window(DialogId::SetFastSubClip), &d);
    EXPECT_TRUE(d.IsActive());
    EXPECT_EQ(d.txtSOM(2).Text(), typed);
    EXPECT_NE(f.t.st->settings().features.FastSubClipInOffsets[2], typed);
}

TEST(SubClipArea, AgencyAndTypeListsFollowTheChannelsDomain) {
    ToolFixture f;
    VozavIvavStore& store = f.t.st->clip_store().store();
    store.AddDomainAgency(1, "AP");
    store.AddDomainAgency(1, "Reuters");
    store.AddDomainType(1, "NEWS");
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Items(p->marks().cmbSubAG), (Entries{"AP", "Reuters"}));
    EXPECT_EQ(Items(p->marks().cmbSubTYPE), Entries{"NEWS"});
    EXPECT_EQ(p->marks().txtSubID.MaxLength(), 8);
    // Channel 2 has no server and no domain: no lists.
    p->cmbCH.UserSelect(1);
    f.t.Advance(300);
    EXPECT_TRUE(Items(p->marks().cmbSubAG).empty());
    EXPECT_TRUE(Items(p->marks().cmbSubTYPE).empty());
    p->cmbCH.UserSelect(0);
    f.t.Advance(300);
    EXPECT_EQ(Items(p->marks().cmbSubAG), (Entries{"AP", "Reuters"}));

    // The ID box takes the domain's ID length where the domain takes IDs longer than 8 characters
    // (the tool then asks by the long ID), 8 elsewhere whatever the length reported.
    struct Limits {
        bool long_ids, extended_ids;
        int max_id, max_description, id_box;
    };
    const Limits limits[] = {{false, false, 20, 25, 8}, {true, false, 20, 25, 20}, {true, true, 32, 120, 32}};
    for (const Limits& l : limits) {
        SCOPED_TRACE(l.max_id);
        ServerDomain& d = *LinkRecords::Domain(f.t.st->link(), 1);
        d.LongIDs = l.long_ids;
        d.ExtendedIDs = l.extended_ids;
        d.MaxIDLength = l.max_id;
        d.MaxDescriptionLength = l.max_description;
        p->cmbCH.UserSelect(1);
        f.t.Advance(300);
        p->cmbCH.UserSelect(0);
        f.t.Advance(300);
        EXPECT_EQ(p->marks().txtSubID.MaxLength(), l.id_box);
        EXPECT_EQ(p->marks().txtSubDesc.MaxLength(), l.max_description);
    }
}

// The sub-clip ID and description typed for one channel stay, in their boxes, within the limits of
// the channel the panel is switched to: what the boxes show is what a sub clip would be asked by.
TEST(SubClipArea, TextTypedForAnotherChannelIsCutToTheNewChannelsLimits) {
    ToolFixture f;
    ServerDomain& d = *LinkRecords::Domain(f.t.st->link(), 1);
    d.LongIDs = d.ExtendedIDs = true;
    d.MaxIDLength = 32;
    d.MaxDescriptionLength = 120;
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    PanelMarks& m = p->marks();
    ASSERT_EQ(m.txtSubID.MaxLength(), 32);
    const std::string id = "NEWSCUT\xC3\x89-EVENING";   // an E with an acute accent, 8th of its letters
    const std::string description(40, 'd');
    m.txtSubID.SetText(id);
    m.txtSubDesc.SetText(description);
    ASSERT_EQ(m.txtSubID.Text(), id);
    ASSERT_EQ(m.txtSubDesc.Text(), description);
    // Channel 2 (no domain): 8 characters of ID (whole letters), 25 of description.
    p->cmbCH.UserSelect(1);
    f.t.Advance(300);
    EXPECT_EQ(m.txtSubID.MaxLength(), 8);
    EXPECT_EQ(m.txtSubID.Text(), "NEWSCUT\xC3\x89");
    EXPECT_EQ(m.txtSubDesc.Text(), description.substr(0, 25));
    // Back on channel 1 the boxes keep what they hold.
    p->cmbCH.UserSelect(0);
    f.t.Advance(300);
    EXPECT_EQ(m.txtSubID.MaxLength(), 32);
    EXPECT_EQ(m.txtSubID.Text(), "NEWSCUT\xC3\x89");
}

TEST(SubClipDuration, CountsAcrossMidnightAtBothRates) {
    struct Case {
        VideoStandard vs;
        const char* in;
        const char* out;
        const char* duration;
    };
    const Case cases[] = {
        {VideoStandard::Pal, "23:59:59;24", "00:00:00;00", "00:00:00;01"},
        {VideoStandard::Pal, "10:00:00;00", "09:59:59;24", "23:59:59;24"},
        {VideoStandard::Ntsc, "00:00:00;00", "00:00:01;00", "00:00:01;00"},
        {VideoStandard::Ntsc, "00:00:00;29", "00:00:01;00", "00:00:00;01"},
        {VideoStandard::Ntsc, "01:00:00;00", "01:00:00;00", "00:00:00;00"},
        // A start more than a day after the end (hours above 23): nothing.
        {VideoStandard::Pal, "30:00:00;00", "01:00:00;00", "00:00:00;00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " " + c.out);
        EXPECT_EQ(CalcSubClipDuration(c.vs, TcValue(c.in), TcValue(c.out)).Text(), c.duration);
    }
    EXPECT_EQ(CalcSubClipDuration(VideoStandard::Pal, TcValue("00:00:00;00"), Timecode()).Text(), "00:00:00;00");
}

// Every offset box and every "Change" button, raised as the operator raises them (the focus, then
// KeyDown, KeyPress and KeyUp per key; a press and release over the button), reaches its own
// handler: each box edits its own offset, each button chooses its own user-field file.
TEST(FastSubClipSettings, EveryBoxAndButtonReachesItsOwnHandler) {
    ToolFixture f;
    frmSetFastSubClip& d = f.Dialog();
    const auto type = [](platform::TextBox& box, const std::string& digits) {
        box.UserFocus();
        box.UserSelect(0, static_cast<int>(box.Text().size()));
        for (char ch : digits) box.UserKey(ch, 0, ch);
        box.UserKey(platform::kKeyDelete, 0, 0);   // dropped
        box.UserKey('X', 0, 'x');                   // refused
    };
    std::string want = "[Fast_SubClip]\r\n";
    const char letters[] = "ABCDEFGH";
    for (int n = 1; n <= 8; ++n) {
        type(d.txtSOM(n), "00000" + std::to_string(n) + "00");
        EXPECT_EQ(d.txtSOM(n).Text(), "00:00:0" + std::to_string(n) + ";00") << n;
        want += std::string("Sub_") + letters[n - 1] + "_In=00:00:0" + std::to_string(n) + ";00\r\n";
    }
    for (int n = 1; n <= 8; ++n) {
        type(d.txtEOM(n), "00001" + std::to_string(n) + "00");
        EXPECT_EQ(d.txtEOM(n).Text(), "00:00:1" + std::to_string(n) + ";00") << n;
        want += std::string("Sub_") + letters[n - 1] + "_Out=00:00:1" + std::to_string(n) + ";00\r\n";
    }
    type(d.txtAltIn, "00002100");
    type(d.txtAltOut, "00002200");
    want += "Alt_Goto_In=00:00:21;00\r\nAlt_Goto_Out=00:00:22;00\r\n";
    for (int k = 1; k <= 4; ++k) {
        const std::string file = "C:\\UDF\\list" + std::to_string(k) + ".txt";
        f.t.services.QueueOpenFile(file);
        qvx_test::FrontClick(d.cmdUDFFile(k));
        EXPECT_EQ(d.lblUDFFile(k).Caption(), file) << k;
        want += "UDF_File_" + std::to_string(k) + "=" + file + "\r\n";
    }
    qvx_test::FrontClick(d.cmdOK);
    EXPECT_FALSE(f.DialogOpen());
    EXPECT_EQ(Section(f.Ini(), "Fast_SubClip"), want);
}

}  // namespace
}  // namespace qvx

