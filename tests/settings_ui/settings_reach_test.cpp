// What a settings dialog's Apply reaches: every open window that shows a setting the dialog
// changed follows it at once, through the dialog's own Apply and Save, and a setting that only a
// restart can put into use is named as such by its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "automation/automation.h"
#include "device_link/active_device.h"
#include "device_link/controller_roles.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_settings_dialog.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/deck/overall_vtr_view.h"
#include "devices/deck/vtr_settings_dialog.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_settings_dialog.h"
#include "devices/procamp/procamp_subsystem.h"
#include "devices/router/router_settings_dialog.h"
#include "devices/router/router_take_panel.h"
#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "gang/gang_control.h"
#include "gang/gang_window.h"
#include "id_editors/id_editors.h"
#include "panels/channel_overviews.h"
#include "panels/channel_panels.h"
#include "panels/overall_server_view.h"
#include "panels/remaining_space_views.h"
#include "platform/serial_port.h"
#include "qc/qc_picons.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "server_link/server_link.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/settings_dialogs.h"
#include "station/main_window.h"
#include "panel_kit/panel_parts.h"
#include "tests/devices/router_lists_fixture.h"
#include "tests/eventbase/event_fixtures.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tools/search_knob_sim.h"
#include "tools/video_server_sim.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::MsgAnswer;
using qvx::DialogId;

// A station with the channel overviews and the settings dialogs, its channels labelled "SV-n" and
// channels 1..2 served by the simulator, an Administrator logged on.
struct ReachStation {
    station_test::TestStation t;
    qvx::LockTableDouble locks;
    std::unique_ptr<qvx::VideoServerSim> sim;
    qvx::ChannelOverviews* overviews = nullptr;
    qvx::QcViews* qc = nullptr;
    qvx::GangControl* gang = nullptr;
    qvx::Digitizing* dig = nullptr;
    qvx::Segmenting* seg = nullptr;
    qvx::EventBaseStore* eb = nullptr;
    qvx::ProcAmps* procs = nullptr;
    qvx::Converters* kv2s = nullptr;

    ReachStation() {
        EXPECT_TRUE(router_test::WriteListsAndIcons(t.home.path(), router_test::StandardLists()));
        sim = std::make_unique<qvx::VideoServerSim>(t.loop);
        for (int n = 1; n <= 2; ++n) sim->AddChannel({n, "127.0.0.1", 0, 1, 1});
        t.extra_ini = qvx::ChannelSections(*sim, 2);
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::ChannelPanels>());
        overviews = &t.st->AddSubsystem(std::make_unique<qvx::ChannelOverviews>());
        qc = &t.st->AddSubsystem(std::make_unique<qvx::QcViews>());
        eb = &t.st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        t.st->AddSubsystem(std::make_unique<qvx::Automation>());
        t.st->AddSubsystem(std::make_unique<qvx::IdEditors>());
        gang = &t.st->AddSubsystem(std::make_unique<qvx::GangControl>());
        t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        dig = &t.st->AddSubsystem(std::make_unique<qvx::Digitizing>());
        seg = &t.st->AddSubsystem(std::make_unique<qvx::Segmenting>());
        procs = &t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        kv2s = &t.st->AddSubsystem(std::make_unique<qvx::Converters>());
        t.st->roles().Register<qvx::ChannelLockTable>(locks);
        t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        qvx::StartAndLogIn(t);
        t.services.ClearBoxes();
    }

    // Server Settings: channel n's label typed over, then Apply And Save (its restart advice
    // answered).
    void RelabelChannel(int n, const std::string& label) {
        auto* d = dynamic_cast<qvx::frmSetServers*>(t.st->dialogs().Open(DialogId::SetServers));
        ASSERT_NE(d, nullptr);
        d->ClickNode(qvx::SettingsTreeNodeKey(n, 1));
        d->txtLB.SetText(label);
        t.services.QueueAnswer(MsgAnswer::OK);
        d->cmdOK.Click();
        ASSERT_FALSE(t.st->dialogs().IsOpen(DialogId::SetServers));
        ASSERT_EQ(t.st->settings().channels.ChannelLabel[static_cast<size_t>(n)], label);
    }

    // A settings dialog opened from its Settings menu entry.
    template <class Dialog>
    Dialog& OpenDialog(platform::Menu& entry, DialogId id) {
        entry.Click();
        auto* d = dynamic_cast<Dialog*>(t.st->dialogs().Window(id));
        if (!d || !t.st->dialogs().IsOpen(id)) throw std::runtime_error("dialog not opened");
        return *d;
    }
    template <class View>
    View* ShowView(qvx::ViewKindId kind) {
        t.st->views().ShowView(kind, true);
        t.Advance(100);
        return dynamic_cast<View*>(t.st->views().Window(kind));
    }
};

// A station with the device link, the controller and the settings dialogs, started with the
// default user logged in and no box shown, and General Settings open on it.
qvx::frmSetGen& OpenGeneralSettingsBesideTheController(station_test::TestStation& t) {
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
    t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
    t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    qvx::StartAndLogIn(t);
    t.services.ClearBoxes();
    t.w().menuSetGen.Click();
    auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Window(DialogId::SetGen));
    if (!d) throw std::runtime_error("General Settings not opened");
    return *d;
}

}  // namespace

// The overall server view writes its labels when it loads and the remaining-space views when they
// show a channel; a label committed in Server Settings reaches them while they are open.
TEST(SettingsReach, ChannelLabelsReachTheOpenOverviews) {
    ReachStation s;
    s.t.w().menuViewOA.Click();
    s.t.w().menuViewRS.Click();
    s.t.w().menuViewRS2.Click();
    qvx::frmOASRV* overall = s.overviews->OverallView();
    qvx::frmHDSpace* time_left = s.overviews->RemainingTimeView();
    qvx::frmHDSpace2* disk = s.overviews->DiskSpaceView();
    ASSERT_TRUE(overall && time_left && disk);
    ASSERT_EQ(s.overviews->RemainingSpaceChannel(), 1);
    EXPECT_EQ(overall->gridOA.TextMatrix(1, 0), "SV-1");
    EXPECT_EQ(time_left->lblSV.Caption(), "SV-1");

    s.RelabelChannel(1, "Nachrichten Ü1");
    s.RelabelChannel(2, "Sport");
    EXPECT_EQ(overall->gridOA.TextMatrix(1, 0), "Nachrichten Ü1");
    EXPECT_EQ(overall->gridOA.TextMatrix(2, 0), "Sport");
    EXPECT_EQ(overall->gridOA.TextMatrix(3, 0), "SV-3");
    EXPECT_EQ(time_left->lblSV.Caption(), "Nachrichten Ü1");
    EXPECT_EQ(disk->lblSV.Caption(), "Nachrichten Ü1");
    EXPECT_EQ(time_left->UpDownSV.Value(), 1);
}

// The QC view's picons, the gang window's pills and the digitizing view's server list name the
// channels when they open; a label committed in Server Settings reaches them while they are open.
TEST(SettingsReach, ChannelLabelsReachTheOpenQcGangAndDigitizingViews) {
    ReachStation s;
    s.t.st->views().ShowView(qvx::ViewKindId::QcView, true);
    s.t.w().menuViewGang.Click();
    const int slot = s.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
    s.t.Advance(100);
    qvx::frmQC* qc = s.qc->View();
    qvx::frmGang* gang = s.gang->Window();
    qvx::frmVTRDIG* dig = s.dig->View(slot);
    ASSERT_TRUE(qc && gang && dig);
    ASSERT_EQ(qc->PiconChannel(2), 2);
    EXPECT_EQ(qc->Picon(2).lblPiconSV.Caption(), "SV-2");
    EXPECT_EQ(gang->lblPlayPill(2).Caption(), "SV-2");
    dig->cmbSV.UserSelect(1);   // the second server
    ASSERT_EQ(dig->Channel(), 2);

    s.RelabelChannel(2, "Sport Ü2");
    struct Row { const char* where; std::string shown; };
    const Row rows[] = {
        {"QC picon 2", qc->Picon(2).lblPiconSV.Caption()},
        {"gang play pill 2", gang->lblPlayPill(2).Caption()},
        {"gang record pill 2", gang->lblRecPill(2).Caption()},
        {"digitizing server list, entry 2", dig->cmbSV.List(1)},
        {"digitizing server list, shown", dig->cmbSV.Text()},
    };
    for (const Row& r : rows) EXPECT_EQ(r.shown, "Sport Ü2") << r.where;
    EXPECT_EQ(qc->Picon(3).lblPiconSV.Caption(), "SV-3");
    EXPECT_EQ(dig->Channel(), 2);   // the chosen server stays chosen
}

// A segmenting view names its channel when it takes it, and its Server menu page the channels it
// offers; a label committed in Server Settings reaches both while the view is open, as it reaches
// the channel panels.
TEST(SettingsReach, ChannelLabelsReachAnOpenSegmentingView) {
    ReachStation s;
    s.t.st->roles().Find<qvx::SegmentingViewWindows>()->OpenSegmentingView(1, qvx::SegmentingStart{2, {}, {}});
    s.t.Advance(100);
    qvx::frmPgmSeg* v = s.seg->View(1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Channel(), 2);
    ASSERT_EQ(v->lblSV.Caption(), "SV-2");
    v->list.btMenu(2).Click();   // Main > Server: the channels 1..4 on buttons 2..5
    s.t.Advance(300);
    ASSERT_EQ(v->list.lblMenu(3).Caption(), "SV-2");

    s.RelabelChannel(2, "Sport Ü2");
    EXPECT_EQ(v->lblSV.Caption(), "Sport Ü2");
    EXPECT_EQ(v->list.lblMenu(3).Caption(), "Sport Ü2");
    EXPECT_EQ(v->list.lblMenu(2).Caption(), "SV-1");
    EXPECT_EQ(v->Channel(), 2);   // the chosen channel stays chosen
}

// A segmenting view's Split page offers the split durations as its buttons' captions, and a press
// splits by the duration the settings hold at the press: durations applied in General Settings
// reach the page while it is shown, so a button never splits by another length than it reads.
TEST(SettingsReach, SplitDurationsReachAnOpenSegmentingViewsSplitPage) {
    ReachStation s;
    s.t.st->roles().Find<qvx::SegmentingViewWindows>()->OpenSegmentingView(1, qvx::SegmentingStart{2, {}, {}});
    s.t.Advance(100);
    qvx::frmPgmSeg* v = s.seg->View(1);
    ASSERT_NE(v, nullptr);
    v->list.btMenu(4).Click();   // Main > Split: the five durations on buttons 2..6
    s.t.Advance(300);
    ASSERT_EQ(v->list.lblMenu(0).Caption(), "Split Menu");
    ASSERT_EQ(v->list.lblMenu(2).Caption(), "00:00:05;00");

    auto& d = s.OpenDialog<qvx::frmSetGen>(s.t.w().menuSetGen, DialogId::SetGen);
    d.SSTab1.UserSelectTab(2);
    d.txtSEGDur(1).UserFocus();
    d.txtSEGDur(1).UserSelect(7, 0);
    d.txtSEGDur(1).UserKey('7', 0, '7');   // 00:00:05;00 becomes 00:00:07;00
    ASSERT_EQ(d.txtSEGDur(1).Text(), "00:00:07;00");
    d.cmdOK.Click();
    s.t.RunUntilIniWritten();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetGen));
    ASSERT_EQ(s.t.st->settings().general.SegmentingSplitDurations[1], "00:00:07;00");

    EXPECT_EQ(v->list.lblMenu(0).Caption(), "Split Menu");
    EXPECT_EQ(v->list.lblMenu(2).Caption(), "00:00:07;00") << "the button a press would split 7 s pieces with";
    EXPECT_EQ(v->list.lblMenu(3).Caption(), "00:00:15;00");
}

// The overall VTR view, the router take panel, the unit panels and the digitizing view name their
// devices when they open (or choose them); labels and key locks saved in the device settings reach them while they are open.
TEST(SettingsReach, DeviceLabelsAndKeyLocksReachTheOpenDeviceWindows) {
    ReachStation s;
    auto* overall = s.ShowView<qvx::frmOAVTR>(qvx::ViewKindId::OverallVtrView);
    auto* router = s.ShowView<qvx::frmRTR>(qvx::ViewKindId::RouterView);
    auto* proc = s.ShowView<qvx::frmPROC>(qvx::ViewKindId::ProcPanel);
    auto* kv2 = s.ShowView<qvx::frmKV2>(qvx::ViewKindId::Kv2Panel);
    const int slot = s.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
    s.t.Advance(100);
    qvx::frmVTRDIG* dig = s.dig->View(slot);
    ASSERT_TRUE(overall && router && proc && kv2 && dig);
    ASSERT_EQ(dig->Deck(), 1);
    ASSERT_EQ(router->Router(), 1);
    ASSERT_EQ(proc->Unit(), 1);
    ASSERT_EQ(kv2->Unit(), 1);
    EXPECT_EQ(overall->gridOA.TextMatrix(1, 0), "VTR# 1");
    EXPECT_EQ(proc->lblPROCPill(1).Caption(), "Proc# 1");
    const platform::Color unlocked = qvx::KeyLockColour(false), locked = qvx::KeyLockColour(true);
    ASSERT_NE(unlocked, locked);
    ASSERT_EQ(router->shKey.FillColor(), unlocked);
    ASSERT_EQ(proc->shKey.FillColor(), unlocked);
    ASSERT_EQ(kv2->shKey.FillColor(), unlocked);

    auto& vtr = s.OpenDialog<qvx::frmSetVTR>(s.t.w().menuSetVTR, DialogId::SetVTR);
    vtr.txtLB(1).SetText("Deck Ä");
    vtr.cmdOK.Click();
    auto& rtr = s.OpenDialog<qvx::frmSetRTR>(s.t.w().menuSetRTR, DialogId::SetRTR);
    rtr.txtLB(1).SetText("Studio Ö");
    rtr.chkKL(1).SetValue(1);
    rtr.cmdOK.Click();
    auto& pa = s.OpenDialog<qvx::frmSetProc>(s.t.w().menuSetProc, DialogId::SetProc);
    pa.txtLBL(1).SetText("Proc Ü");
    pa.chkKL(1).SetValue(1);
    pa.cmdOK.Click();
    auto& cv = s.OpenDialog<qvx::frmSetKV2>(s.t.w().menuSetKV2, DialogId::SetKV2);
    cv.txtLBL(1).SetText("Wandler É");
    cv.chkKL(1).SetValue(1);
    cv.cmdOK.Click();
    for (DialogId id : {DialogId::SetVTR, DialogId::SetRTR, DialogId::SetProc, DialogId::SetKV2})
        ASSERT_FALSE(s.t.st->dialogs().IsOpen(id)) << qvx::DialogTitle(id);

    struct Row { const char* where; std::string shown; const char* want; };
    const Row rows[] = {
        {"overall VTR view, deck 1", overall->gridOA.TextMatrix(1, 0), "Deck Ä"},
        {"digitizing view, its deck", dig->lblVTR.Caption(), "Deck Ä"},
        {"router take panel, router list", router->cmbRTR.List(0), "Studio Ö"},
        {"router take panel, router shown", router->cmbRTR.Text(), "Studio Ö"},
        {"processing amplifier pill 1", proc->lblPROCPill(1).Caption(), "Proc Ü"},
        {"processing amplifier title", proc->lblFORM.Caption(), "Proc Ü"},
        {"converter pill 1", kv2->lblKV2Pill(1).Caption(), "Wandler É"},
        {"converter title", kv2->lblFORM.Caption(), "Wandler É"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.shown, r.want) << r.where;
    EXPECT_EQ(overall->gridOA.TextMatrix(2, 0), "VTR# 2");
    EXPECT_EQ(router->shKey.FillColor(), locked);
    EXPECT_EQ(proc->shKey.FillColor(), locked);
    EXPECT_EQ(kv2->shKey.FillColor(), locked);
    EXPECT_EQ(router->Router(), 1);   // the chosen router stays chosen
}

// The digitizing view's VTR menu page names the decks it offers; a deck label saved in the VTR
// settings reaches it while the page is shown, as it reaches the view's own deck label.
TEST(SettingsReach, DeckLabelsReachTheOpenDigitizingViewsVtrPage) {
    ReachStation s;
    const int slot = s.t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
    s.t.Advance(100);
    qvx::frmVTRDIG* dig = s.dig->View(slot);
    ASSERT_NE(dig, nullptr);
    dig->list.btMenu(2).Click();   // Main > VTR: the decks 1..4 on buttons 2..5
    s.t.Advance(300);
    ASSERT_EQ(dig->list.lblMenu(0).Caption(), "VTR Menu");
    ASSERT_EQ(dig->list.lblMenu(3).Caption(), "VTR# 2");

    auto& vtr = s.OpenDialog<qvx::frmSetVTR>(s.t.w().menuSetVTR, DialogId::SetVTR);
    vtr.txtLB(2).SetText("Deck Ä");
    vtr.cmdOK.Click();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetVTR));
    EXPECT_EQ(dig->list.lblMenu(3).Caption(), "Deck Ä");
    EXPECT_EQ(dig->list.lblMenu(2).Caption(), "VTR# 1");
}

// The event list names each event's channels, decks and GPI unit when it is filled; labels saved in
// Server Settings, the VTR settings and the GPI settings reach it while it is open.
TEST(SettingsReach, ChannelDeckAndGpiLabelsReachTheOpenEventList) {
    ReachStation s;
    const qvx::DateValue today = qvx::DateOf(s.t.loop.clock().LocalNow());
    qvx::EventRecord e = eventbase_test::PlainEvent(today, today + 30 * qvx::kOneDay, eventbase_test::AllDays());
    e.overall.Description = "News";
    e.server[0].head.Enabled = true;
    e.server[0].Server = 2;
    e.vtr[0].head.Enabled = true;
    e.vtr[0].VTR = 1;
    e.gpi.head.Enabled = true;
    e.gpi.GPI = 1;
    s.eb->table().Store(e, 0);
    s.t.st->views().ShowView(qvx::ViewKindId::EventView, true);
    s.t.Advance(100);
    s.eb->FillEventGrid();
    auto* list = dynamic_cast<qvx::frmEvent*>(s.t.st->views().Window(qvx::ViewKindId::EventView));
    ASSERT_NE(list, nullptr);
    auto devices = [&] { return list->gridEvent.TextMatrix(1, 8); };
    ASSERT_EQ(devices(), "SV-2/VTR# 1/GPI 1");

    s.RelabelChannel(2, "Sport Ü2");
    EXPECT_EQ(devices(), "Sport Ü2/VTR# 1/GPI 1");
    auto& vtr = s.OpenDialog<qvx::frmSetVTR>(s.t.w().menuSetVTR, DialogId::SetVTR);
    vtr.txtLB(1).SetText("Deck Ä");
    vtr.cmdOK.Click();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetVTR));
    EXPECT_EQ(devices(), "Sport Ü2/Deck Ä/GPI 1");
    auto& gpi = s.OpenDialog<qvx::frmSetGPI>(s.t.w().menuSetGPI, DialogId::SetGPI);
    gpi.txtLB(1).SetText("Tally");
    gpi.cmdOK.Click();
    s.t.RunUntilIniWritten();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetGPI));
    EXPECT_EQ(devices(), "Sport Ü2/Deck Ä/Tally");
}

// General Settings' Apply And Save shows its settings in the open event list only through the
// status colours (the font goes through its own path): the list's rows, tens of thousands on a
// busy station, are listed again for a change of colours, and left as they are for any other.
TEST(SettingsReach, GeneralApplyListsTheEventsAgainOnlyForTheirColours) {
    ReachStation s;
    const qvx::DateValue today = qvx::DateOf(s.t.loop.clock().LocalNow());
    qvx::EventRecord e = eventbase_test::PlainEvent(today, today + 30 * qvx::kOneDay, eventbase_test::AllDays());
    e.overall.Description = "News";
    s.eb->table().Store(e, 0);
    s.t.st->views().ShowView(qvx::ViewKindId::EventView, true);
    s.t.Advance(100);
    s.eb->FillEventGrid();
    auto* list = dynamic_cast<qvx::frmEvent*>(s.t.st->views().Window(qvx::ViewKindId::EventView));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->gridEvent.TextMatrix(1, 4), "News");
    // A mark only a new listing would write over.
    list->gridEvent.SetTextMatrix(1, 4, "unlisted");

    auto& d = s.OpenDialog<qvx::frmSetGen>(s.t.w().menuSetGen, DialogId::SetGen);
    d.chkUpperID.Click();
    d.cmdOK.Click();
    s.t.RunUntilIniWritten();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetGen));
    EXPECT_EQ(list->gridEvent.TextMatrix(1, 4), "unlisted") << "a setting the list does not show listed it again";

    auto& again = s.OpenDialog<qvx::frmSetGen>(s.t.w().menuSetGen, DialogId::SetGen);
    again.SSTab1.UserSelectTab(1);
    s.t.services.QueueColor(platform::Rgb(10, 20, 30));
    again.cmdEVCOLOR(1).Click();   // the list's background
    again.cmdOK.Click();
    s.t.RunUntilIniWritten();
    ASSERT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetGen));
    ASSERT_EQ(s.t.st->settings().general.EventBaseColors[1], platform::Rgb(10, 20, 30));
    EXPECT_EQ(list->gridEvent.TextMatrix(1, 4), "News");
    EXPECT_EQ(list->gridEvent.BackColor(), platform::Rgb(10, 20, 30));
}

// The station's sockets keep the cards they were bound to at start; the device dialogs offer the
// new addresses at once. Saving a changed card address says that it takes effect at the next start;
// saving without a change says nothing.
TEST(SettingsReach, ANewNetworkCardAddressIsNamedAsTakingEffectAtTheNextStart) {
    ReachStation s;
    struct Row { const char* typed; bool told; };
    const Row rows[] = {{"127.0.0.1", false}, {"", true}, {"127.0.0.1", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        s.t.services.ClearBoxes();
        auto& d = s.OpenDialog<qvx::frmSetNic>(s.t.w().menuSetNic, DialogId::SetNic);
        d.txtIP(1).SetText(r.typed);
        if (r.told) s.t.services.QueueAnswer(MsgAnswer::OK);
        d.cmdOK.Click();
        s.t.RunUntilIniWritten();
        EXPECT_FALSE(s.t.st->dialogs().IsOpen(DialogId::SetNic));
        EXPECT_EQ(s.t.st->settings().general.NetworkCardIp[1], r.typed);
        if (!r.told) {
            EXPECT_TRUE(s.t.services.Boxes().empty());
            continue;
        }
        ASSERT_EQ(s.t.services.Boxes().size(), 1u);
        EXPECT_EQ(s.t.services.Boxes()[0].box.title, "Restart QVX");
        EXPECT_NE(s.t.services.Boxes()[0].box.text.find("restart QVX for the new addresses to take effect"),
                  std::string::npos);
    }
}

// General Settings switching the controller on or off when QVX.INI cannot be written: the dialog
// says so and stays open, and the controller goes on as the settings in force have it, its port
// with them: keys pressed on a controller that is off run nothing, and one that is on still works.
TEST(SettingsReach, AControllerSwitchThatCannotBeSavedLeavesTheControllerAsItWas) {
    struct ServerKeys : qvx::ServerKnobRoutines {
        std::vector<std::pair<int, int>> keys;
        void RunKey(int device, int key_index) override { keys.emplace_back(device, key_index); }
        void RunWheel(int, bool, int) override {}
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on, Enable cleared" : "off, Enable ticked");
        ServerKeys routines;
        station_test::TestStation t;
        qvx::SearchKnobSim sim(t.loop, 1);
        t.com_ports = [&sim](int port) { return port == 1 ? sim.DevicePath() : std::string(); };
        t.extra_ini = std::string("[General_Settings]\r\nSearch_Knob_Enabled=") + (on ? "1" : "0") +
                      "\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";
        t.Create();
        auto& devices = t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        t.st->roles().Register<qvx::ServerKnobRoutines>(routines);
        t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        qvx::StartAndLogIn(t);
        t.services.ClearBoxes();
        ASSERT_EQ(t.st->comSearch().PortOpen(), on);

        t.w().menuSetGen.Click();
        auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Window(DialogId::SetGen));
        ASSERT_NE(d, nullptr);
        d->SSTab1.UserSelectTab(3);
        d->chkSEARCH.Click();
        // QVX.INI's place is taken by a folder: the file cannot be written.
        qvx_test::BlockFile(t.home / "QVX.INI");
        t.services.QueueAnswer(MsgAnswer::OK);
        d->cmdOK.Click();
        t.RunUntilIniWritten();
        ASSERT_NE(t.services.LastBox(), nullptr);
        EXPECT_NE(t.services.LastBox()->text.find("could not be saved to QVX.INI"), std::string::npos);
        EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
        d->cmdCancel.Click();
        EXPECT_EQ(qvx::SearchKnobInUse(t.st->settings().general), on);
        EXPECT_EQ(t.st->comSearch().PortOpen(), on);

        // A channel window drives the controller; a key is pressed on it.
        devices.SelectActiveDevice(qvx::kActiveDeviceChannel, 7);
        sim.PressKey(12);
        for (int i = 0; i < 400 && routines.keys.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            t.Advance(5);
        }
        using Keys = std::vector<std::pair<int, int>>;
        const Keys want = on ? Keys{{7, 11}} : Keys{};
        EXPECT_EQ(routines.keys, want);
    }
}

// General Settings switching the controller off when QVX.INI cannot be written, while its device
// went away: the port the settings in force name cannot be opened again, and the operator is told
// that the controller is off, as at start-up, besides the settings that could not be saved.
TEST(SettingsReach, AControllerPortThatCannotBePutBackIsTold) {
    station_test::TestStation t;
    qvx::SearchKnobSim sim(t.loop, 1);
    bool gone = false;
    t.com_ports = [&](int port) { return port == 1 && !gone ? sim.DevicePath() : std::string(); };
    t.extra_ini = "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=1\r\nSearch_Knob_Type=1\r\n";
    qvx::frmSetGen* d = &OpenGeneralSettingsBesideTheController(t);
    ASSERT_TRUE(t.st->comSearch().PortOpen());
    d->SSTab1.UserSelectTab(3);
    d->chkSEARCH.Click();
    qvx_test::BlockFile(t.home / "QVX.INI");
    gone = true;
    t.services.QueueAnswer(MsgAnswer::OK);
    t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK.Click();
    t.RunUntilIniWritten();
    std::vector<std::string> texts;
    for (const auto& b : t.services.Boxes()) texts.push_back(b.box.text);
    ASSERT_EQ(texts.size(), 2u);
    const bool told_save = std::any_of(texts.begin(), texts.end(), [](const std::string& x) {
        return x.find("could not be saved to QVX.INI") != std::string::npos;
    });
    const std::string tail = " (Search knob com Port  1).  Search knob will be disabled.";
    const bool told_port = std::any_of(texts.begin(), texts.end(), [&](const std::string& x) {
        return x.size() >= tail.size() && x.substr(x.size() - tail.size()) == tail;
    });
    EXPECT_TRUE(told_save);
    EXPECT_TRUE(told_port);
    EXPECT_TRUE(t.st->dialogs().IsOpen(DialogId::SetGen));
    EXPECT_FALSE(t.st->comSearch().PortOpen());
    EXPECT_FALSE(qvx::SearchKnobInUse(t.st->settings().general));
    EXPECT_TRUE(t.st->settings().general.SearchKnobEnabled);   // the operator's setting stays
    d->cmdCancel.Click();
}

// A controller port that cannot be opened ends Apply with nothing saved and nothing put into use:
// the whole station goes on by what QVX.INI holds, the server link (the frame rate, the station's
// address on the wire) as well as what reads the settings directly.
TEST(SettingsReach, AControllerPortFailureLeavesTheStationOnTheSavedValues) {
    station_test::TestStation t;
    t.com_ports = [](int) { return std::string("/nonexistent/settings-reach-tty"); };
    t.extra_ini = "[General_Settings]\r\nSearch_Knob_Enabled=0\r\nSearch_Knob_Com_Port=1\r\nVideo_Standard=NTSC\r\n"
                  "SV_UDP_Address=1\r\n";
    qvx::frmSetGen* d = &OpenGeneralSettingsBesideTheController(t);
    ASSERT_FALSE(t.st->link().StationConfig().video_standard_pal);
    d->chkPAL.SetValue(1);
    d->chkNTSC.SetValue(0);
    d->cmbUDP.SetListIndex(2);   // the station's address "3"
    d->SSTab1.UserSelectTab(3);
    if (d->chkSEARCH.Value() != 1) d->chkSEARCH.Click();
    t.services.QueueAnswer(MsgAnswer::OK);
    d->cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_NE(t.services.LastBox(), nullptr);
    EXPECT_NE(t.services.LastBox()->text.find("Search knob will be disabled"), std::string::npos);
    EXPECT_FALSE(t.st->settings().general.VideoStandardPal);
    EXPECT_FALSE(t.st->link().StationConfig().video_standard_pal);
    EXPECT_EQ(t.st->link().StationConfig().sv_udp_address, "1");
    EXPECT_EQ(t.st->clip_store().store().standard(), qvx::VideoStandard::Ntsc);
}

// The port's message box runs the station's timers with the saved values already put back: the
// timecode arithmetic, the server link and the clip store all run by the old frame rate and
// address while it is up, one rate for all.
TEST(SettingsReach, WhileThePortFailureIsShownTheStationRunsByTheSavedValues) {
    station_test::TestStation t;
    t.com_ports = [](int) { return std::string("/nonexistent/settings-reach-tty"); };
    t.extra_ini = "[General_Settings]\r\nSearch_Knob_Enabled=0\r\nSearch_Knob_Com_Port=1\r\nVideo_Standard=NTSC\r\n"
                  "SV_UDP_Address=1\r\n";
    qvx::frmSetGen* d = &OpenGeneralSettingsBesideTheController(t);
    d->SSTab1.UserSelectTab(3);
    d->chkPAL.Click();
    d->cmbUDP.UserSelect(2);   // the station's address "3"
    d->chkSEARCH.Click();
    bool shown = false;
    bool pal_in_memory = false, pal_on_link = false, pal_in_store = false;
    std::string address_on_link;
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("Search knob will be disabled") == std::string::npos) return MsgAnswer::None;
        shown = true;
        t.Advance(20);   // the loop's next turns, while the box is up
        pal_in_memory = t.st->settings().general.VideoStandardPal;
        pal_on_link = t.st->link().StationConfig().video_standard_pal;
        pal_in_store = t.st->clip_store().store().standard() == qvx::VideoStandard::Pal;
        address_on_link = t.st->link().StationConfig().sv_udp_address;
        return MsgAnswer::OK;
    });
    d->cmdOK.Click();
    t.RunUntilIniWritten();
    t.services.SetOnBox({});
    ASSERT_TRUE(shown);
    EXPECT_FALSE(pal_in_memory);
    EXPECT_FALSE(pal_on_link);
    EXPECT_FALSE(pal_in_store);
    EXPECT_EQ(address_on_link, "1");
}

// While the "could not be saved" box is up the station's timers run (the automation among them):
// the values the file could not keep are already put back then. A Client station switched to
// Master in a General Settings whose save fails never runs the automation beside the master.
TEST(SettingsReach, ASaveThatFailsPutsTheSettingsBackBeforeTheOperatorIsTold) {
    station_test::TestStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Redundancy=1\r\nEventBase_Master=2\r\n";
    t.Create();
    t.st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
    qvx::StartAndLogIn(t);
    t.services.ClearBoxes();
    ASSERT_FALSE(t.st->run.MasterActive);
    t.w().menuSetGen.Click();
    auto* d = dynamic_cast<qvx::frmSetGen*>(t.st->dialogs().Window(DialogId::SetGen));
    ASSERT_NE(d, nullptr);
    d->optEBRedundancy(1).SetValue(true);   // Master System
    qvx_test::BlockFile(t.home / "QVX.INI");
    bool told = false, master_while_told = true;
    int role_while_told = -1;
    t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("could not be saved to QVX.INI") == std::string::npos) return MsgAnswer::None;
        told = true;
        master_while_told = t.st->run.MasterActive;
        role_while_told = t.st->settings().general.EventBaseMaster;
        return MsgAnswer::OK;
    });
    d->cmdOK.Click();
    t.RunUntilIniWritten();
    ASSERT_TRUE(told);
    EXPECT_FALSE(master_while_told);
    EXPECT_EQ(role_while_told, 2);
    EXPECT_FALSE(t.st->run.MasterActive);
}
