// The station's start-up and the main window's timers: a second station refused, the steps of
// the start-up (log line, texts, sockets, automation role, controller, EventBase auto-load), the
// splash and the login window three seconds later, the splash's link work, the network problem.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/serial_port.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"
#include "tests/station/fake_roles.h"
#include "tests/station/test_station.h"

using namespace station_test;
using platform::MsgAnswer;

TEST(Startup, ASecondStationOnTheFolderIsRefusedWithItsMessage) {
    TempFolder home;
    platform::TestServices first(home.path().string(), home.path().string());
    platform::TestServices second(home.path().string(), home.path().string());
    second.QueueAnswer(MsgAnswer::OK);
    auto lock = qvx::TakeSingleInstance(first);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(first.Boxes().empty());
    EXPECT_EQ(qvx::TakeSingleInstance(second), nullptr);
    ASSERT_EQ(second.Boxes().size(), 1u);
    const platform::MessageBoxRequest& box = second.Boxes()[0].box;
    EXPECT_EQ(box.text, "This program is already running.  Please check if it has been minimized.");
    EXPECT_EQ(box.title, "Program already running");
    EXPECT_EQ(box.buttons, platform::MsgButtons::OK);
    EXPECT_EQ(box.icon, platform::MsgIcon::None);
}

// The check for a running copy is made in a program folder this user may read but not write
// too (a lock file another user left there, a folder installed read-only): only a copy that holds
// the lock is told as running; the station starts otherwise.
TEST(Startup, OnlyARunningCopyIsToldWhereTheFolderCannotBeWritten) {
    struct Row {
        const char* what;
        bool lock_file;   // another user's lock file lies in the folder
        bool held;        // and a running copy holds it
    };
    const Row rows[] = {
        {"a folder this user may not write", false, false},
        {"another user's lock file, free", true, false},
        {"another user's lock file, held by a running copy", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder home;
        const std::string folder = home.path().string();
        platform::TestServices owner(folder, folder);
        std::unique_ptr<platform::SingleInstanceLock> running;
        if (r.lock_file) {
            running = qvx::TakeSingleInstance(owner);
            ASSERT_NE(running, nullptr);
            if (!r.held) running.reset();
        }
        // Root writes anywhere: the copy under test runs as nobody, in a folder only root may
        // write; anyone else is kept from writing by the folder's mode.
        const bool root = ::geteuid() == 0;
        ASSERT_EQ(::chmod(folder.c_str(), root ? 0755 : 0555), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            platform::TestServices copy(folder, folder);
            copy.QueueAnswer(MsgAnswer::OK);
            const bool started = qvx::TakeSingleInstance(copy) != nullptr;
            const bool told = copy.Boxes().size() == 1 &&
                              copy.Boxes()[0].box.text ==
                                  "This program is already running.  Please check if it has been minimized.";
            ::_exit(started == !r.held && told == r.held ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        ::chmod(folder.c_str(), 0755);
    }
}

TEST(Startup, AFreshStationLogsItsStartAndOpensSplashAndLoginAfterThreeSeconds) {
    TestStation t;
    std::vector<int> paging;
    t.Create();
    FakeListPaging list_paging(*t.st);
    list_paging.start = [&](int d) { paging.push_back(d); };
    t.Start();

    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_NE(t.Log().find("08:00:00 Program Started\r\n"), std::string::npos) << t.Log();
    qvx::MDIMain& w = t.w();
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(w.Caption(), "ZR4410-QVX-HD Quorvex Hub");
    EXPECT_FALSE(w.menuSettings.Visible());
    EXPECT_EQ(w.menuFile.Caption(), "File");   // the string table's, without the accelerator
    EXPECT_EQ(w.menuSORTSB(11).Caption(), "Sort by VIDEO FORMAT");
    EXPECT_EQ(w.lblUSER(0).Caption(), "User:");
    EXPECT_EQ(w.lblPRIV(0).Caption(), "Privilege:");
    EXPECT_EQ(w.cmdTB(1).ToolTipText(), "Open New Server View");
    EXPECT_EQ(w.cmdTB(9).ToolTipText(), "Open User Log On/Log Off Window");
    EXPECT_EQ(w.cmdTB(10).ToolTipText(), "KV1 / KV2 / KV3 View");
    EXPECT_EQ(w.menuSBSearchItem(1).Caption(), "ID");
    EXPECT_EQ(w.menuSBSearchItem(11).Caption(), "Title");
    EXPECT_EQ(w.menuUserLoadSpecial(1).Caption(), "1");
    EXPECT_EQ(w.menuUserLoadSpecial(17).Caption(), "Blank");
    EXPECT_FALSE(w.imgZVK.Visible());
    EXPECT_EQ(t.st->users().CurrentUserIndex(), 0);
    EXPECT_EQ(t.st->run.MasterActive, true);
    // The SpotBase window is loaded and hidden; no view is open.
    ASSERT_NE(t.st->views().Window(qvx::ViewKindId::SpotBaseView), nullptr);
    EXPECT_TRUE(t.st->views().Window(qvx::ViewKindId::SpotBaseView)->Loaded());
    EXPECT_FALSE(t.st->views().Window(qvx::ViewKindId::SpotBaseView)->Visible());
    EXPECT_TRUE(w.timeStartup.Enabled());
    EXPECT_FALSE(t.st->link().timeRequest().Enabled());

    t.Advance(2999);
    EXPECT_EQ(t.st->splash(), nullptr);
    EXPECT_FALSE(t.st->login().Loaded());
    t.Advance(1);
    ASSERT_NE(t.st->splash(), nullptr);
    EXPECT_TRUE(t.st->splash()->Visible());
    EXPECT_TRUE(t.st->login().Visible());
    EXPECT_FALSE(t.st->login().cmdLOGOUT.Visible());
    EXPECT_TRUE(t.st->link().timeRequest().Enabled());
    EXPECT_FALSE(w.timeStartup.Enabled());
    EXPECT_FALSE(t.st->link().timeSVONLINE(5)->Enabled());

    // Half a second later the splash starts the channel watchdogs.
    t.Advance(500);
    EXPECT_TRUE(t.st->link().timeSVONLINE(0)->Enabled());
    EXPECT_TRUE(t.st->link().timeSVONLINE(96)->Enabled());
    EXPECT_TRUE(paging.empty());

    // With no clip-list traffic it closes three seconds after it opened, starting the paging.
    t.Advance(2500);
    EXPECT_EQ(t.st->splash(), nullptr);
    EXPECT_EQ(paging, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Startup, ClipListProgressKeepsTheSplashOpenUntilThreeQuietSeconds) {
    TestStation t;
    t.Start();
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    for (int i = 1; i <= 5; ++i) {
        t.Advance(2000);
        t.st->SplashProgress(2, 100, i * 10);
    }
    ASSERT_NE(t.st->splash(), nullptr);
    EXPECT_EQ(t.st->splash()->progBarMB(2).Value(), 50);
    t.Advance(2999);
    EXPECT_NE(t.st->splash(), nullptr);
    t.Advance(1);
    EXPECT_EQ(t.st->splash(), nullptr);
    t.st->SplashProgress(2, 100, 60);   // after the close: dropped
    EXPECT_EQ(t.st->splash(), nullptr);
}

TEST(Startup, ABulkClipFileKeepsTheSplashAndShowsItsCount) {
    TestStation t;
    t.Start();
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    t.Advance(2500);
    t.st->KeepSplash();
    t.Advance(2500);
    t.st->SplashCount(4, 12000);
    ASSERT_NE(t.st->splash(), nullptr);
    EXPECT_EQ(t.st->splash()->lblCount(4).Caption(), "12000");
    t.Advance(3000);
    EXPECT_EQ(t.st->splash(), nullptr);
}

// While a clip file is read the domain's bar climbs 1000 records a step, back to 0 once a step
// would pass its maximum, and stands full when the file has been read.
TEST(Startup, ABulkClipFileRaisesTheDomainsBarAndFillsItAtTheEnd) {
    TestStation t;
    t.Start();
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    t.st->SplashProgress(4, 2500, 0);
    t.st->SplashStep(4, 1000);
    EXPECT_EQ(t.st->splash()->progBarMB(4).Value(), 1000);
    t.st->SplashStep(4, 1000);
    EXPECT_EQ(t.st->splash()->progBarMB(4).Value(), 2000);
    t.st->SplashStep(4, 1000);
    EXPECT_EQ(t.st->splash()->progBarMB(4).Value(), 0);
    t.st->SplashFull(4);
    EXPECT_EQ(t.st->splash()->progBarMB(4).Value(), 2500);
    EXPECT_EQ(t.st->splash()->progBarMB(3).Value(), 0);   // only that domain's bar
}

TEST(Startup, ClickingTheSplashHidesItButItStillClosesByItself) {
    TestStation t;
    t.Start();
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    t.st->splash()->imgTarsel.Click();
    EXPECT_FALSE(t.st->splash()->Visible());
    t.Advance(3000);
    EXPECT_EQ(t.st->splash(), nullptr);
}

// The splash never stands over the operator's work: a login puts it aside at once, while the
// clip lists still keep it (and the paging's start) going until three quiet seconds.
TEST(Startup, ALoginPutsTheSplashAsideButItStillClosesAfterTheLists) {
    TestStation t;
    std::vector<int> paging;
    t.Create();
    FakeListPaging list_paging(*t.st);
    list_paging.start = [&](int d) { paging.push_back(d); };
    t.Start();
    t.Advance(3000);
    ASSERT_NE(t.st->splash(), nullptr);
    ASSERT_TRUE(t.st->splash()->Visible());
    t.Advance(2000);
    t.st->SplashProgress(3, 100, 10);
    t.LoginAsAdmin();
    ASSERT_EQ(t.st->users().CurrentUserIndex(), 1);
    ASSERT_NE(t.st->splash(), nullptr);
    EXPECT_FALSE(t.st->splash()->Visible());
    // Lists still arriving keep it (hidden) and never bring it back over the views.
    t.Advance(2000);
    t.st->SplashProgress(3, 100, 40);
    t.st->KeepSplash();
    t.st->SplashCount(3, 40);
    ASSERT_NE(t.st->splash(), nullptr);
    EXPECT_FALSE(t.st->splash()->Visible());
    EXPECT_EQ(t.st->splash()->progBarMB(3).Value(), 40);
    EXPECT_TRUE(paging.empty());
    t.Advance(3000);
    EXPECT_EQ(t.st->splash(), nullptr);
    EXPECT_EQ(paging, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Startup, AnAddressThatIsNotOnThisComputerIsANetworkProblem) {
    struct Row {
        const char* card;
        platform::SocketError bind;   // what the device link's bind met
    };
    const Row rows[] = {
        // 192.0.2.1 belongs to no computer (documentation range): the station only binds to it.
        {"192.0.2.1", platform::SocketError::AddressNotAvailable},
        // A hand-edited address that names no address at all is on no computer either.
        {"192.168.90.1310", platform::SocketError::InvalidAddress},
        {"card-one", platform::SocketError::InvalidAddress},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.card);
        TestStation t(r.card);
        t.services.QueueAnswer(MsgAnswer::OK);
        t.Start();
        EXPECT_EQ(t.st->run.NetworkProblem, true);
        // The network card settings come up first, then the message.
        EXPECT_TRUE(t.st->dialogs().IsOpen(qvx::DialogId::SetNic));
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        const auto& box = t.services.Boxes()[0].box;
        EXPECT_EQ(box.text,
                  "Problem communicating to the network.  Please check \"Network Card Settings\" and "
                  "\"Server Settings\" under the \"Settings\" menu then restart the application.");
        EXPECT_EQ(box.title, "Warning!");
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        bool ds_failed = false;
        for (const auto& b : t.st->sockets().Binds()) {
            if (b.socket == "wsDS(1)") ds_failed = b.status.code == r.bind;
        }
        EXPECT_TRUE(ds_failed);
        // Three seconds later nothing opens and the periodic requests never start.
        t.Advance(10000);
        EXPECT_EQ(t.st->splash(), nullptr);
        EXPECT_FALSE(t.st->login().Loaded());
        EXPECT_FALSE(t.st->link().timeRequest().Enabled());
        EXPECT_NE(t.Log().find("Program Started"), std::string::npos);
    }
}

TEST(Startup, BindsTheCardsSocketsAndListensForClipFilesOnTheCardOnly) {
    TestStation t("127.0.0.1");
    t.Start();
    EXPECT_EQ(t.st->run.NetworkProblem, false);
    qvx::StationSockets& s = t.st->sockets();
    for (auto* socket : {s.wsDS(1), s.wsPROC(1), s.wsStatusRx(1), s.wsStatusTx(1)}) {
        ASSERT_NE(socket, nullptr);
        EXPECT_TRUE(socket->IsOpen());
        EXPECT_EQ(socket->LocalAddress(), "127.0.0.1");
    }
    EXPECT_EQ(s.wsStatusRx(1)->RemoteHost(), "127.0.0.1");
    EXPECT_EQ(s.wsStatusRx(1)->RemotePort(), 1891);
    EXPECT_FALSE(s.wsDS(2)->IsOpen());   // card 2 is not configured
    for (int d = 1; d <= 8; ++d) {
        SCOPED_TRACE(d);
        const auto listeners = s.wsDTA().Listeners(d);
        ASSERT_EQ(listeners.size(), 1u);
        EXPECT_EQ(listeners[0]->State(), platform::TcpState::Listening);
        EXPECT_EQ(listeners[0]->LocalAddress(), "127.0.0.1");
    }
}

TEST(Startup, TheClipFileListenersHandTheirConnectionsToTheClipStore) {
    TestStation t;
    t.Start();
    int domain_seen = 0;
    platform::TcpSocket accepted(t.loop);
    t.st->sockets().wsDTA().OnConnectionRequest = [&](int d, platform::ConnectionRequest& r) {
        domain_seen = d;
        r.Accept(accepted);
    };
    const auto listeners = t.st->sockets().wsDTA().Listeners(3);
    ASSERT_EQ(listeners.size(), 1u);
    platform::TcpSocket server(t.loop);
    ASSERT_TRUE(server.Connect("127.0.0.1", listeners[0]->LocalPort()));
    t.Advance(10);
    EXPECT_EQ(domain_seen, 3);
    EXPECT_EQ(accepted.State(), platform::TcpState::Connected);
}

TEST(Startup, TheRedundancySettingsDecideWhetherThisStationRunsTheAutomation) {
    struct Row { const char* redundancy; const char* role; bool master; };
    const Row rows[] = {
        {"0", "0", true},   // no redundancy link: always the automation's station
        {"1", "1", true},   // master system
        {"1", "0", false},  // redundant system
        {"1", "2", false},  // client system
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.redundancy) + "/" + r.role);
        TestStation t;
        t.extra_ini = std::string("[General_Settings]\r\nEventBase_Redundancy=") + r.redundancy +
                      "\r\nEventBase_Master=" + r.role + "\r\n";
        t.Start();
        EXPECT_EQ(t.st->run.MasterActive, r.master);
        if (!r.master) {
            t.services.QueueAnswer(MsgAnswer::OK);
            EXPECT_FALSE(t.st->CheckMasterStation(true));
            EXPECT_EQ(t.services.LastBox()->text,
                      "This QVX is currently not the master QVX.  This function can't be performed at this time.");
            EXPECT_FALSE(t.st->CheckMasterStation(false));
            EXPECT_EQ(t.services.Boxes().size(), 1u);
        }
    }
}

TEST(Startup, BannerAndBackupLook) {
    TestStation t;
    t.extra_ini = "[General_Settings]\r\nBanner=  Studio 4 Ingest\r\n[Mode]\r\nBackup_Enabled=1\r\n";
    t.Start();
    EXPECT_EQ(t.w().Caption(), "Studio 4 Ingest");
    EXPECT_EQ(t.w().Picture1.BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(t.w().BackColor(), platform::Rgb(255, 0, 0));
}

TEST(Startup, TheStationAddressIsOneCharacterOrElseOne) {
    struct Row { const char* file; const char* setting; char header; };
    const Row rows[] = {
        {"7", "7", '7'},
        {"12", "1", '1'},
        {"", "1", '1'},
        {"\xE9", "\xC3\xA9", '\xE9'},   // one accented character of the file: its own byte
        {"\xE9\xE9", "1", '1'},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        TestStation t;
        t.extra_ini = std::string("[General_Settings]\r\nSV_UDP_Address=") + r.file + "\r\n";
        t.Start();
        EXPECT_EQ(t.st->settings().general.SVUDPAddress, r.setting);
        EXPECT_EQ(t.st->link().StationAddress(), r.header);
    }
}

TEST(Startup, ProtectPairsAreTheServerChannelsWhosePartnerChasesThePlay) {
    struct Row { int channel; int server; int play; std::vector<int> flagged; };
    const Row rows[] = {
        {5, 6, 2, {5, 6}},
        {5, 6, 1, {}},
        {5, 0, 2, {}},
        {0, 6, 2, {}},   // channel 0 is no server channel of a pair
        {7, 7, 2, {7}},  // named as its own partner: still one of a pair
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.channel);
        TestStation t;
        t.extra_ini = "[SV " + std::to_string(r.channel) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n" +
                      "SV_Protect_Server=" + std::to_string(r.server) +
                      "\r\nSV_Protect_Play=" + std::to_string(r.play) + "\r\n";
        t.Start();
        std::vector<int> flagged;
        for (int ch = 0; ch <= 96; ++ch)
            if (t.st->link().Channel(ch)->ChannelProtectPair) flagged.push_back(ch);
        EXPECT_EQ(flagged, r.flagged);
    }
}

TEST(Startup, AControllerPortThatCannotOpenIsOffForThisRunOnly) {
    TestStation t;
    t.extra_ini = "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=7\r\n";
    t.com_ports = [](int) { return std::string(); };   // COM 7 leads nowhere on this computer
    t.Create();
    bool poll_started = false;
    FakeSearchKnob knob(*t.st);
    knob.start_poll = [&] { poll_started = true; };
    t.services.QueueAnswer(MsgAnswer::OK);
    t.Start();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const auto& box = t.services.Boxes()[0].box;
    EXPECT_NE(box.text.find(" (Search knob com Port  7).  Search knob will be disabled."), std::string::npos)
        << box.text;
    EXPECT_EQ(box.title, "Warning!");
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(poll_started);
    // The operator's setting stays; only this run goes without the controller.
    EXPECT_EQ(t.st->settings().general.SearchKnobEnabled, true);
    EXPECT_EQ(t.st->settings().general.SearchKnobPortFailed, true);
    EXPECT_FALSE(qvx::SearchKnobInUse(t.st->settings().general));
}

TEST(Startup, AFailedEventBaseAutoLoadIsToldToTheOperator) {
    TestStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=/data/week.ebf\r\n";
    t.Create();
    std::string asked;
    FakeEventBaseStartup eventbase(*t.st);
    eventbase.load = [&](const std::string& path) -> std::optional<std::string> {
        asked = path;
        return std::string("file not found");
    };
    t.services.QueueAnswer(MsgAnswer::OK);
    t.Start();
    EXPECT_EQ(asked, "/data/week.ebf");
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_NE(t.services.Boxes()[0].box.text.find("/data/week.ebf"), std::string::npos);
    EXPECT_NE(t.services.Boxes()[0].box.text.find("The EventBase is empty."), std::string::npos);
    EXPECT_FALSE(t.st->views().IsOpen(qvx::ViewKindId::EventView));
    EXPECT_NE(t.Log().find("EventBase auto-load failed: /data/week.ebf (file not found)"), std::string::npos);
}

TEST(Startup, ASuccessfulEventBaseAutoLoadOpensTheEventBaseView) {
    TestStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=1\r\n[EventBase]\r\nLast_File=/data/week.ebf\r\n";
    t.Create();
    std::string shown;
    bool filled = false;
    FakeEventBaseStartup eventbase(*t.st);
    FakeEventBaseCommands commands(*t.st);
    eventbase.load = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    commands.fill_grid = [&] { filled = true; };
    eventbase.show_file = [&](const std::string& p) { shown = p; };
    t.Start();
    EXPECT_TRUE(filled);
    EXPECT_EQ(shown, "/data/week.ebf");
    EXPECT_TRUE(t.st->views().IsOpen(qvx::ViewKindId::EventView));
    EXPECT_EQ(t.st->eventbase.EventViewOpen, true);
    EXPECT_TRUE(t.services.Boxes().empty());
}

TEST(Startup, AutoLoadOffLoadsNothing) {
    TestStation t;
    t.extra_ini = "[General_Settings]\r\nEventBase_Auto_Load=0\r\n[EventBase]\r\nLast_File=/data/week.ebf\r\n";
    t.Create();
    bool asked = false;
    FakeEventBaseStartup eventbase(*t.st);
    eventbase.load = [&](const std::string&) -> std::optional<std::string> {
        asked = true;
        return std::nullopt;
    };
    t.Start();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(t.st->views().IsOpen(qvx::ViewKindId::EventView));
}

TEST(MainTimers, ClockLabelsShowTimeAndDate) {
    TestStation t;
    t.Start();
    t.Advance(250);
    EXPECT_EQ(t.w().lblTime.Caption(), "08:00:00");
    EXPECT_EQ(t.w().lblDate.Caption(), "01/01/2026");
    t.Advance(1000);
    EXPECT_EQ(t.w().lblTime.Caption(), "08:00:01");
}

TEST(MainTimers, TheLowTimeWarningBlinksAndKeepsItsWordWhileHidden) {
    // Before the periodic requests start (they decide the warning from then on).
    TestStation t;
    t.Start();
    t.w().LowTimeWarning(true);
    EXPECT_FALSE(t.w().lblLowTime.Visible());
    t.Advance(1000);
    EXPECT_TRUE(t.w().lblLowTime.Visible());
    EXPECT_EQ(t.w().lblLowTime.Caption(), "Warning");
    t.Advance(1000);
    EXPECT_EQ(t.w().lblLowTime.Caption(), "Low Time");
    t.w().timeLowTime_Timer();
    t.w().LowTimeWarning(false);
    EXPECT_FALSE(t.w().lblLowTime.Visible());
    EXPECT_EQ(t.w().lblLowTime.Caption(), "Warning");
    t.w().LowTimeWarning(true);
    t.Advance(1000);
    EXPECT_TRUE(t.w().lblLowTime.Visible());
    EXPECT_EQ(t.w().lblLowTime.Caption(), "Low Time");
}

TEST(MainTimers, TheDebounceWindowEndsAfterASecond) {
    TestStation t;
    t.Start();
    t.w().timeDBounce.SetEnabled(true);
    t.Advance(999);
    EXPECT_TRUE(t.w().timeDBounce.Enabled());
    t.Advance(1);
    EXPECT_FALSE(t.w().timeDBounce.Enabled());
}

TEST(MainTimers, TheServerClockSetsTheComputerClockThroughTheClockService) {
    TestStation t;
    t.Start();
    // 10:15:30, frame 0: the computer's clock is set to 10:15:31 a second later.
    t.st->decoders().SetClockFromServer(std::string("\x00\x30\x15\x10", 4));
    EXPECT_TRUE(t.services.ClockSets().empty());
    t.Advance(1000);
    ASSERT_EQ(t.services.ClockSets().size(), 1u);
    const platform::LocalDateTime& set = t.services.ClockSets()[0];
    EXPECT_EQ(set.hour, 10);
    EXPECT_EQ(set.minute, 15);
    EXPECT_EQ(set.second, 31);
}
