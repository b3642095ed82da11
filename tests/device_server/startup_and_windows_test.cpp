// Start-up with its failure box, the confirmation every close asks for, the tape-deck test
// window and the about box.
#include <gtest/gtest.h>

#include "device_server/about_box.h"
#include "device_server/vtr_test_window.h"
#include "tests/device_server/test_device_server.h"
#include "tests/support/front_end_events.h"

using namespace brindle_test;

namespace {
// Reads the log back as raw bytes, so the tests can match its line ends (\r\n) too. The file name
// is fixed, so this finds the log only while the server under test writes under that very name in
// the test's own folder.
std::string BrindleLog(TestDeviceServer& t) { return qvx_test::ReadBytes(t.home / "Brindle_20260314.TXT"); }
}  // namespace

TEST(StartUp, ACleanStartStaysMinimizedLogsItsCaptionAndShowsNoBox) {
    TestDeviceServer t;
    t.AddDeck(3, 1);
    t.Start();
    // A start-up failure shows its box 1000 ms after the start, so 1500 ms is long enough for the
    // empty box list below to mean that none is coming.
    t.Step(1500ms);
    brindle::frmMain& w = t.ds->main_window();
    EXPECT_EQ(w.Caption(), "Device Server KRT Version 2.15");
    EXPECT_EQ(w.WindowState(), platform::WindowState::Minimized);
    EXPECT_EQ(w.Height(), brindle::frmMain::kHeight);
    EXPECT_TRUE(t.services.Boxes().empty());
    EXPECT_EQ(t.ds->ErrorText, "");
    // The first eight characters of the log are skipped and all the rest is compared, so a second
    // line in the log would fail this as well.
    EXPECT_EQ(BrindleLog(t).substr(8), " Program Started.  Device Server KRT Version 2.15\r\n");
    EXPECT_EQ(w.menuSet.Caption(), "Settings");
    EXPECT_EQ(w.menuSetComm.Caption(), "Communication Ports");
    EXPECT_EQ(w.menuSetNetDevices.Caption(), "Network Devices");
    EXPECT_EQ(w.menuTestVTR.Caption(), "VTR");
    EXPECT_TRUE(w.menuSetComm.Enabled());
    EXPECT_TRUE(w.menuSetNetDevices.Enabled());
    EXPECT_TRUE(w.menuSetNic.Enabled());
    EXPECT_EQ(w.lblPorts.Caption(), "1 COM port open, 1 network card listening");
    // A disabled port is not opened but still gets its reply interval.
    EXPECT_FALSE(t.ds->pump().comPORT(4).PortOpen());
    EXPECT_EQ(t.ds->pump().timeCOM(4).Interval(), 30);
    EXPECT_EQ(t.ds->pump().timeCOM(3).Interval(), 30);
}

TEST(StartUp, AMissingPortIsReportedAfterASecondAndTheOtherPortsKeepWorking) {
    TestDeviceServer t;
    qvx::TapeDeckSim& deck = t.AddDeck(3, 1);
    t.Section(6, "Port_Enable=1\r\n");    // a VTR on a port this computer does not have
    t.Section(9, "Port_Enable=1\r\nDevice_Type=2\r\nProtocol=3\r\n");   // and a router
    std::vector<std::string> reported;
    // Created and started in two steps, because the failures are reported while Start runs: a
    // handler set after it would miss both.
    t.Create();
    t.ds->OnStartupFailure = [&](const std::string& m) { reported.push_back(m); };
    t.ds->Start();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].substr(0, 60), "There is a problem opening communication port # 6.  Please c");
    EXPECT_NE(reported[0].find("(Port not found: COM6"), std::string::npos) << reported[0];
    const std::string want = "There is a problem opening communication port # 9.  Please check the hardware is "
                             "working and verify the communication settings.";
    EXPECT_EQ(t.ds->ErrorText, want) << "the later failure is the one shown";
    EXPECT_EQ(t.ds->main_window().WindowState(), platform::WindowState::Normal);
    // A port that failed to open gets a far longer interval than the 30 that working and disabled
    // ports get.
    EXPECT_EQ(t.ds->pump().timeCOM(9).Interval(), 1500);
    // The answer has to be waiting before the step in which the box comes up. 999 ms and then 1 ms
    // pin that moment to exactly 1000 ms after the start.
    t.services.QueueAnswer(platform::MsgAnswer::OK);
    t.Step(999ms);
    EXPECT_TRUE(t.services.Boxes().empty());
    t.Step(1ms);
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const auto& box = t.services.Boxes()[0].box;
    EXPECT_EQ(box.text, want);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(t.ds->ClosingAllowed);
    // The pump did not stop: the deck on its working port is polled all along.
    deck.ClearRecords();
    // At an interval of 30 ms, polls fall due about 30, 60 and 90 ms into these 100 ms, hence at
    // least three blocks. The records were cleared first so that earlier polls do not count.
    t.Step(100ms);
    EXPECT_GE(deck.ReceivedBlocks().size(), 3u);
    t.Step(3000ms);
    EXPECT_EQ(t.services.Boxes().size(), 1u) << "the box is shown once";
    // The log keeps the earlier failure, port 6, although ErrorText and the box had room only for
    // the later one, port 9.
    EXPECT_NE(BrindleLog(t).find("Start-up failure: There is a problem opening communication port # 6."), std::string::npos);
    // After the box a close needs no confirmation.
    EXPECT_TRUE(t.ds->main_window().Unload());
    EXPECT_NE(BrindleLog(t).find(" Program Closed.\r\n"), std::string::npos);
}

TEST(StartUp, CardAndSettingsFailures) {
    struct Row { const char* what; std::string ini; const char* error; };
    const Row rows[] = {
        {"card address not on this computer", "[Network_Settings]\r\nCard_1_IP=192.0.2.77\r\nCard_1_Port=0\r\n",
         "There is a problem binding the port number for network card # 1.  Please check the IP address and port "
         "number are valid.  Also check the Device Server is not already running as well as the network cards are "
         "connected to the network."},
        {"card address that is no address", "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_2_IP=300.1.2.3\r\n",
         "There is a problem setting the remote IP address for network card # 2.  Please check the network settings."},
        {"card port out of range", "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=70000\r\n",
         "There is a problem setting the remote port for network card # 1.  Please check the network settings."},
        {"number beyond 16 bits", "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\n[Com_Port_4]\r\nBaud_Rate=99999\r\n",
         "Overflow"},
        {"line settings a port cannot take", "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=0\r\n"
         "[Com_Port_30]\r\nBaud_Rate=0\r\n",
         "There is a problem with the communication settings on port# 30.  Please check the communication settings."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TestDeviceServer t;
        // Assigned, not appended: the row's text replaces the settings the test server comes with,
        // which is why every row names an address for card 1 itself.
        t.ini = r.ini;
        t.Start();
        EXPECT_EQ(t.ds->ErrorText, r.error);
        t.services.QueueAnswer(platform::MsgAnswer::OK);
        t.Step(1000ms);
        ASSERT_EQ(t.services.Boxes().size(), 1u);
        EXPECT_EQ(t.services.Boxes()[0].box.text, r.error);
    }
    // A settings file that cannot be loaded opens nothing at all.
    TestDeviceServer t;
    t.AddDeck(3, 1);
    // Appended this time, so that deck 1's valid section for COM 3 stays in the file. 40000 would
    // fit an unsigned 16-bit number but not a signed one, which ends at 32767. The bad value
    // belongs to port 20, yet neither COM 3 nor card 1 may open.
    t.ini += "[Com_Port_20]\r\nID_Number=40000\r\n";
    t.Start();
    EXPECT_EQ(t.ds->ErrorText, "Overflow");
    t.services.QueueAnswer(platform::MsgAnswer::OK);
    EXPECT_FALSE(t.ds->pump().comPORT(3).PortOpen());
    EXPECT_FALSE(t.ds->service().ws(1).IsOpen());
}

TEST(Closing, EveryCloseIsConfirmedFirst) {
    TestDeviceServer t;
    t.AddDeck(3, 1);
    t.Start();
    bool ended = false;
    t.ds->OnEnded = [&] { ended = true; };
    brindle::frmMain& w = t.ds->main_window();
    brindle::frmCLOSE& c = t.ds->close_window();
    // Closing the main window only brings up the confirmation; the window itself stays loaded
    // until the exit button there has been clicked and its timer has run out.
    w.UserClose();
    EXPECT_TRUE(w.Loaded());
    ASSERT_TRUE(c.Visible());
    EXPECT_EQ(c.cmdSTAY.Caption(), "Stay Running");
    EXPECT_EQ(c.cmdClOSE.Caption(), "Exit Brindle");
    EXPECT_EQ(c.lblWARNING.Caption().substr(0, 60), "If the Device Server is closed all broadcast equipment conne");
    EXPECT_EQ(c.BackColor(), platform::kRed);
    c.cmdSTAY.Click();
    EXPECT_FALSE(c.Loaded());
    // Twice the 250 ms that the exit below takes, so a close timer started in spite of Stay
    // Running would have shown itself by now.
    t.Step(500ms);
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(t.ds->pump().comPORT(3).PortOpen());

    w.UserClose();
    c.cmdClOSE.Click();
    EXPECT_FALSE(c.Loaded());
    // 249 ms and then 1 ms place the unload at exactly 250 ms after the click.
    t.Step(249ms);
    EXPECT_TRUE(w.Loaded()) << "the device server works on until the close timer";
    t.Step(1ms);
    EXPECT_FALSE(w.Loaded());
    // The ended flag is looked at only after one more turn of the loop, not straight after the
    // window has gone.
    t.loop.RunOnce(0);
    EXPECT_TRUE(ended);
    EXPECT_NE(BrindleLog(t).find(" Program Closed.\r\n"), std::string::npos);
}

TEST(VtrTestWindow, PlaysAndStopsADeckAndShowsItsTime) {
    TestDeviceServer t;
    // COM port 5, VTR ID 3. The window's rows go by the ID, so row 3 is the one that shows and
    // drives this deck.
    qvx::TapeDeckSim& deck = t.AddDeck(5, 3);
    t.Start();
    brindle::frmVTRSTAT& v = t.ds->vtr_test();
    t.ds->main_window().menuTestVTR.Click();
    ASSERT_TRUE(v.Visible());
    EXPECT_EQ(v.Caption(), "VTR Status");
    EXPECT_EQ(v.cmdPLAY(3).Caption(), "Play");
    EXPECT_EQ(v.cmdSTOP(16).Caption(), "Stop");
    EXPECT_EQ(v.cmdOK.Caption(), "Done");
    EXPECT_EQ(v.lblTC(3).Caption(), "") << "a deck that never answered shows no time";
    // 1 h 2 min 3 s is 3723 seconds; at 25 frames a second plus 4 frames that makes 93079, shown
    // as 01:02:03;04.
    deck.SetFrames(((1 * 60 + 2) * 60 + 3) * 25 + 4);
    t.Step(300ms);
    EXPECT_EQ(v.lblTC(3).Caption(), "01:02:03;04");
    EXPECT_EQ(v.lblTC(4).Caption(), "");

    // Play waits for the port's free turn (it goes before the next poll).
    deck.ClearRecords();
    v.cmdPLAY(3).Click();
    // 40 ms covers one 30 ms poll interval, so the port has had a free turn. With the records
    // cleared before the click, the command must be the first block in them, ahead of any poll.
    t.Step(40ms);
    ASSERT_FALSE(deck.ReceivedBlocks().empty());
    EXPECT_EQ(deck.ReceivedBlocks()[0], std::string(qvx::vtr_block::kPlay));
    EXPECT_EQ(deck.transport(), qvx::TapeDeckSim::Transport::Playing);
    deck.ClearRecords();
    v.cmdSTOP(3).Click();
    t.Step(40ms);
    ASSERT_FALSE(deck.ReceivedBlocks().empty());
    EXPECT_EQ(deck.ReceivedBlocks()[0], std::string(qvx::vtr_block::kStop));
    // A row no port serves fills that deck's queue, which nothing sends.
    v.cmdPLAY(9).Click();
    EXPECT_EQ(t.ds->VTRQueue(9).Waiting(), 1);

    // Another window of the device server becoming active closes the test window.
    t.ds->main_window().Activate();
    EXPECT_FALSE(v.Loaded());
}

TEST(AboutBox, ShowsTheVersionAndUncoversTheTerms) {
    TestDeviceServer t;
    t.Start();
    brindle::frmAbout& a = t.ds->about();
    t.ds->main_window().menuABOUT.Click();
    ASSERT_TRUE(a.Visible());
    EXPECT_EQ(a.Caption(), "About");
    EXPECT_EQ(a.lblVersion.Caption(), "2.15");
    EXPECT_EQ(a.Height(), brindle::frmAbout::kShortHeight);
    // The same label works both ways: the first click makes the window tall, the second makes it
    // short again.
    a.lblLicense.Click();
    EXPECT_EQ(a.Height(), brindle::frmAbout::kTallHeight);
    a.lblLicense.Click();
    EXPECT_EQ(a.Height(), brindle::frmAbout::kShortHeight);
    a.Command1.Click();
    EXPECT_FALSE(a.Loaded());
}

// Each deck row's Play and Stop, clicked as the operator clicks (MouseDown, then MouseUp and
// Click), queue their command for that row's deck and no other.
TEST(VtrTestWindow, EveryRowsButtonsQueueForTheirOwnDeck) {
    TestDeviceServer t;
    // No deck is added, so no port takes commands out of these queues and the counts below can be
    // exact: 1 after Play, 2 after Stop.
    t.Start();
    brindle::frmVTRSTAT& v = t.ds->vtr_test();
    t.ds->main_window().menuTestVTR.Click();
    ASSERT_TRUE(v.Visible());
    const auto click = [](platform::Control& c) { qvx_test::FrontClick(c); };
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE("deck " + std::to_string(n));
        click(v.cmdPLAY(n));
        EXPECT_EQ(t.ds->VTRQueue(n).Waiting(), 1);
        click(v.cmdSTOP(n));
        EXPECT_EQ(t.ds->VTRQueue(n).Waiting(), 2);
        // The rows are clicked in rising order, so the next deck's queue must still be empty here,
        // while the one before already holds two. Row 16 is the last and has no neighbour to
        // check.
        if (n < 16) EXPECT_EQ(t.ds->VTRQueue(n + 1).Waiting(), 0) << "the next deck untouched";
    }
    click(v.cmdOK);
    EXPECT_FALSE(v.Loaded());
}

// Each menu item of the device server's window shows its own window.
TEST(MainWindow, EveryMenuItemShowsItsOwnWindow) {
    // The menu is a pointer to member and the window a function of the server, because each row is
    // run against a server that does not exist yet when the table is built.
    struct Row {
        const char* item;
        platform::Menu brindle::frmMain::*menu;
        std::function<platform::Form&(brindle::DeviceServer&)> window;
    };
    const Row rows[] = {
        {"Communication Ports", &brindle::frmMain::menuSetComm, [](brindle::DeviceServer& ds) -> platform::Form& { return ds.com_settings(); }},
        {"Network Devices", &brindle::frmMain::menuSetNetDevices,
         [](brindle::DeviceServer& ds) -> platform::Form& { return ds.network_device_settings(); }},
        {"Network Cards", &brindle::frmMain::menuSetNic, [](brindle::DeviceServer& ds) -> platform::Form& { return ds.card_settings(); }},
        {"VTR test", &brindle::frmMain::menuTestVTR, [](brindle::DeviceServer& ds) -> platform::Form& { return ds.vtr_test(); }},
        {"About", &brindle::frmMain::menuABOUT, [](brindle::DeviceServer& ds) -> platform::Form& { return ds.about(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        // A new server for each row, so that a window opened by an earlier row cannot be the one
        // found visible.
        TestDeviceServer t;
        t.Start();
        (t.ds->main_window().*r.menu).Click();
        EXPECT_TRUE(r.window(*t.ds).Visible());
        // Rows are told apart by their address in the table, so both loops have to go by
        // reference; a copy would never equal the row under test.
        for (const Row& other : rows)
            if (&other != &r) EXPECT_FALSE(other.window(*t.ds).Visible()) << other.item;
    }
}
