// The device link in a station on a manual clock: the device-link socket of card 1 talks to a
// loopback socket standing in for the device server; the processing-amplifier panel's
// active-device calls reach the test-centre take; lost commands reach the activity log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/controller/controller_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/link/device_roles.h"
#include "devices/procamp/procamp_subsystem.h"
#include "platform/udp_socket.h"
#include "station/station_sockets.h"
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

    LinkStation() {
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        server.OnDataArrival = [this](const platform::Datagram& d) { got.push_back(d.data); };
        const std::string port = std::to_string(server.LocalPort());
        t.extra_ini = "[TEST_CENTER]\r\nAuto_Enabled=1\r\nRouter_Number=2\r\nDestination_Output=5\r\n"
                      "Destination_Name=MON\r\n"
                      "[RTR 2]\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Number=7\r\nRTR_Port=" + port + "\r\n"
                      "[PROC 1]\r\nPROC_Label=Proc 1\r\nPROC_IP_Address=\r\nPROC_SDI_Source_Router=1\r\n"
                      "PROC_CMP_Source_Router=2\r\nPROC_CMP_Source_Input=12\r\nPROC_CMP_Source_Name=CMP1\r\n"
                      "[VTR 4]\r\nVTR_Nic_Card=3\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" + port + "\r\n";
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
