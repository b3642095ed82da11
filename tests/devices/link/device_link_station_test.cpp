// The device link in a station on a manual clock: the device-link socket of card 1 talks to a
// loopback socket standing in for the device server; the processing-amplifier panel's
// active-device calls reach the test-centre take; lost commands reach the activity log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/router/router_take_panel.h"
#include "device_link/active_device.h"
#include "device_link/device_roles.h"
#include "devices/procamp/procamp_subsystem.h"
#include "platform/udp_socket.h"
#include "router_labels/router_label_lists.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"
#include "text/code_page.h"
#include "tests/station/test_station.h"

using namespace qvx;

namespace {

struct LinkStation {
    station_test::TestStation t;
    platform::UdpSocket server{t.loop};
    std::vector<std::string> got;
    ProcAmps* procs = nullptr;
    DeviceLinkSubsystem* dl = nullptr;
    ExternalController* knob = nullptr;   // the controller whose state SelectActiveDevice writes

    // `monitor`: the test-centre monitor's name and `more_ini` further sections, as QVX.INI holds
    // them (Windows-1252); `lists`, when given, are the router label lists in the station's folder.
    explicit LinkStation(const std::string& monitor = "MON", const std::string& more_ini = "",
                         const RouterLabelTables* lists = nullptr) {
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        if (lists) EXPECT_TRUE(WriteRouterLabelLists(t.home.path(), *lists).ok());
        server.OnDataArrival = [this](const platform::Datagram& d) { got.push_back(d.data); };
        const std::string port = std::to_string(server.LocalPort());
        t.extra_ini = "[TEST_CENTER]\r\nAuto_Enabled=1\r\nRouter_Number=2\r\nDestination_Output=5\r\n"
                      "Destination_Name=" + monitor + "\r\n"
                      "[RTR 2]\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Number=7\r\nRTR_Port=" + port + "\r\n"
                      "[PROC 1]\r\nPROC_Label=Proc 1\r\nPROC_IP_Address=\r\nPROC_SDI_Source_Router=1\r\n"
                      "PROC_CMP_Source_Router=2\r\nPROC_CMP_Source_Input=12\r\nPROC_CMP_Source_Name=CMP1\r\n"
                      "[VTR 4]\r\nVTR_Nic_Card=3\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port + "\r\n" +
                      more_ini;
        t.Create();
        procs = &t.st->AddSubsystem(std::make_unique<ProcAmps>());
        dl = &t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        knob = &t.st->AddSubsystem(std::make_unique<qvx::ExternalController>());
        t.Start();
        t.Advance(100);
    }
};

}  // namespace

TEST(DeviceLinkStation, AProcessingAmplifierPanelBecomingActiveTakesTheTestCentreMonitor) {
    LinkStation s;
    auto* active = s.t.st->roles().Find<ActiveDeviceSelection>();
    ASSERT_TRUE(active);
    active->SelectActiveDevice(4, 1);
    s.t.Advance(5);
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_EQ(s.got[0].substr(4, 2), std::string("\x02\x07", 2));
    EXPECT_EQ(s.got[0].substr(6), "C 1111111100120005CMP1    MON     ");
    EXPECT_EQ(s.knob->Controller().DeviceKind, 4);
    EXPECT_EQ(s.knob->Controller().Device, 1);
    // The device server answers from its port to the station's wsDS(1): the card comes clear.
    (void)s.server.SendTo("127.0.0.1", s.t.st->sockets().wsDS(1)->LocalPort(), s.got[0].substr(0, 6) + "\x10\x01");
    s.t.Advance(5);
    EXPECT_EQ(s.dl->link().Retries(1), 0);
}

// The device server counts the take's 34 places a byte each: a test-centre take sends its names
// in the station's single-byte code page, the same bytes as a take of the same names from the
// router label lists, whether the names are plain or accented.
TEST(DeviceLinkStation, ATestCentreTakeSendsTheNamesAsATakeFromTheListsDoes) {
    struct Row {
        const char* source;    // UTF-8, as the lists and the settings hold them
        const char* monitor;
        const char* payload;   // the take as the device server reads it
    } rows[] = {
        {"CAM 12", "MON", "C 1111111100050005CAM 12  MON     "},
        {"\u00C9CRAN 12", "R\u00C9GIE 2", "C 1111111100050005\xC9" "CRAN 12R\xC9GIE 2 "},
        {"\u00C9CRAN 123", "\u00C9CRAN \u00C0 9", "C 1111111100050005\xC9" "CRAN 12\xC9" "CRAN \xC0 "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        RouterLabelTables lists;
        RouterInputRecord* in = lists.Input(2, 1);
        ASSERT_NE(in, nullptr);
        in->Show = true;
        in->Label = r.source;
        in->Number = 5;
        in->Level.fill(true);
        RouterOutputRecord* out = lists.Output(2, 1);
        out->Show = true;
        out->Label = r.monitor;
        out->Number = 5;
        // QVX.INI holds the names in the code page; the station reads them back as UTF-8.
        LinkStation s(Utf8ToWindows1252(r.monitor),
                      "[VTR 2]\r\nVTR_Source_Router=2\r\nVTR_Source_Input=5\r\nVTR_Source_Name=" +
                          Utf8ToWindows1252(r.source) + "\r\n",
                      &lists);
        s.dl->SelectActiveDevice(kActiveDeviceVtr, 2);
        s.t.Advance(5);
        ASSERT_EQ(s.got.size(), 1u);
        // The device server's answer clears the router for the next take.
        (void)s.server.SendTo("127.0.0.1", s.t.st->sockets().wsDS(1)->LocalPort(), s.got[0].substr(0, 6) + "\x10\x01");
        s.t.Advance(5);
        ASSERT_TRUE(s.dl->TakeFromLists(2, 1, 1));
        s.t.Advance(5);
        ASSERT_EQ(s.got.size(), 2u);
        EXPECT_EQ(s.got[0].substr(6), r.payload);
        EXPECT_EQ(s.got[1].substr(6), r.payload);
    }
}

TEST(DeviceLinkStation, ACommandThatCannotBeSentOrIsNeverAnsweredIsLogged) {
    LinkStation s;
    // The window an operator waits in hears of every command that never reached its device.
    struct LostWindow : DeviceObserver {
        DeviceLink* link = nullptr;
        std::vector<LostReason> shown;
        void DeviceChanged(int kind, int device, DeviceChange what) override {
            if (Names(what, DeviceChange::CommandLost)) shown.push_back(link->LastLost(kind, device).why);
        }
    } window;
    window.link = &s.dl->link();
    s.dl->link().Events().Subscribe(kDeviceKindVtr, DeviceEvents::kEveryDevice, window);
    s.dl->link().Events().Subscribe(kDeviceKindRouter, DeviceEvents::kEveryDevice, window);
    std::vector<LostReason>& shown = window.shown;
    s.dl->SendDeviceServerCommand(1, 4, std::string("\x20\x01\x21", 3), 0);   // card 3 has no socket
    s.dl->TakeFromLists(2, 1, 1);                                            // empty lists: nothing
    s.dl->SendDeviceServerCommand(2, 2, "C 1111111100010001A       B       ", 0);
    s.t.Advance(1000);
    EXPECT_EQ(shown, (std::vector<LostReason>{LostReason::NoCard, LostReason::NoAnswer}));
    const std::string log = s.t.Log();
    EXPECT_NE(log.find("VTR 4 is set on network card 3, which has no device-link socket"), std::string::npos) << log;
    EXPECT_NE(log.find("no answer from the device server for router 2"), std::string::npos) << log;
}

// An operator's take whose device server answers only after the link gave it up (five sends) is
// reported not done; the late answer then reports it done after all, with its "Router Take." line.
TEST(DeviceLinkStation, ATakeAnsweredAfterItWasGivenUpIsReportedDoneAfterAll) {
    RouterLabelTables lists;
    RouterInputRecord* in = lists.Input(2, 1);
    in->Show = true;
    in->Label = "CAM 1";
    in->Number = 5;
    in->Level.fill(true);
    RouterOutputRecord* out = lists.Output(2, 1);
    out->Show = true;
    out->Label = "TX";
    out->Number = 3;
    LinkStation s("MON", "", &lists);
    s.t.LoginAsAdmin();
    s.t.Advance(100);
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the panel opens on router 1, which has no lists
    s.t.w().menuViewRTR.Click();
    auto* p = dynamic_cast<frmRTR*>(s.t.st->views().Window(ViewKindId::RouterView));
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    s.t.Advance(5);
    s.got.clear();
    const size_t boxes = s.t.services.Boxes().size();
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmdTAKE(1).Click();
    s.t.Advance(1000);
    ASSERT_EQ(s.got.size(), 5u) << "the first send and four resends";
    ASSERT_EQ(s.t.services.Boxes().size(), boxes + 1);
    EXPECT_NE(s.t.services.LastBox()->text.find("The take on router 2 (Router 2) was not done."), std::string::npos)
        << s.t.services.LastBox()->text;
    EXPECT_EQ(s.t.Log().find("Router Take."), std::string::npos);

    // The device server's answer comes now.
    s.t.services.QueueAnswer(platform::MsgAnswer::OK);
    (void)s.server.SendTo("127.0.0.1", s.t.st->sockets().wsDS(1)->LocalPort(), s.got[0].substr(0, 6) + "\x10\x01");
    for (int i = 0; i < 50 && s.t.services.Boxes().size() == boxes + 1; ++i) s.t.Advance(5);
    ASSERT_EQ(s.t.services.Boxes().size(), boxes + 2);
    EXPECT_EQ(s.t.services.LastBox()->text, "The take on router 2 (Router 2) was done after all: its device server answered late.");
    const std::string log = s.t.Log();
    EXPECT_NE(log.find("Device link: the device server answered the take on router 2 late; it was done"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) Destination:0003(TX      )"),
              std::string::npos)
        << log;
}
