// The Fast Cue dialog on a tape deck. On the manual clock the station's device link talks to a
// loopback socket standing in for the device server: the dialog reads the deck's label and time,
// and each cue is the 9-pin cue-up with data and its checksum, request tag 0; a deck with the
// station's key lock on or in record gets nothing. End to end on the real clock, the dialog cues
// a simulated deck through an in-process device server and the deck arrives at the time code.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/station_service.h"
#include "devices/device_link_subsystem.h"
#include "panels/channel_panels.h"
#include "panels/fast_cue_dialog.h"
#include "platform/udp_socket.h"
#include "station/station.h"
#include "station/station_sockets.h"
#include "station/view_windows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/real_clock_station.h"
#include "tests/support/temp_folder.h"
#include "tools/tape_deck_sim.h"

namespace qvx {
namespace {

using qvx_test::Bytes;

struct DeckStation {
    station_test::TestStation t;
    platform::UdpSocket server{t.loop};
    std::vector<std::string> commands;   // datagrams other than the idle polls
    std::string time_bcd = Bytes({0x04, 0x03, 0x02, 0x01});   // 01:02:03;04
    int status_byte1 = 0x20;                                 // stopped
    DeviceLinkSubsystem* dl = nullptr;
    ChannelPanels* panels = nullptr;

    DeckStation() {
        EXPECT_TRUE(server.Bind("127.0.0.1", 0).ok());
        // The device server: answers the idle polls with the deck's status and time, every other
        // message with its acknowledgement.
        server.OnDataArrival = [this](const platform::Datagram& d) {
            if (d.data.size() < kDeviceServerHeaderSize) return;
            const std::string head = d.data.substr(0, kDeviceServerHeaderSize);
            const std::string payload = d.data.substr(kDeviceServerHeaderSize);
            std::string answer;
            if (payload == kStatusSensePoll || payload == kStatusSenseRequest) {
                std::string status(11, '\0');
                status[1] = static_cast<char>(status_byte1);
                answer = Bytes({0x7B, 0x20}) + status + Bytes({0});
            } else if (payload == kTimeSenseRequest) {
                answer = Bytes({0x74, 0x04}) + time_bcd + Bytes({0});
            } else {
                commands.push_back(d.data);
                answer = std::string(kDeviceServerAck);
            }
            (void)server.SendTo(d.host, d.port, head + answer);
        };
        t.extra_ini = "[VTR 4]\r\nVTR_Label=Deck 4\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=2\r\nVTR_Port=" +
                      std::to_string(server.LocalPort()) + "\r\n";
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        StartAndLogIn(t);
        // A VTR panel shows the deck: the link polls its status and time (as fast as the device
        // server answers, so the tests advance the clock in small steps from here).
        t.st->views().SetSelection(ViewKindId::VtrView, 1, 4);
        t.Advance(50);
    }
};

TEST(FastCueDeck, ReadsTheDeckAndSendsTheCueUpWithItsChecksum) {
    DeckStation s;
    ASSERT_EQ(s.dl->link().VTRTimecode(4).Text(), "01:02:03;04");
    s.panels->OpenFastCue(false, 4);
    frmCUE* d = s.panels->FastCue();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblLabel.Caption(), "Deck 4");
    EXPECT_EQ(d->txtCUE.Text(), "01:02:03;04");
    EXPECT_EQ(d->cmdHOME.Caption(), "01:02:03;04");
    EXPECT_EQ(d->TitlePicture(), kTitleVtrActive);

    d->txtCUE.SetSelStart(0);
    d->txtCUE.UserKey('2', 0, '2');   // 21:02:03;04
    s.t.Advance(20);
    d->cmdCLEAR.Click();
    s.t.Advance(20);
    ASSERT_EQ(s.commands.size(), 2u);
    const std::string header = s.commands[0].substr(0, kDeviceServerHeaderSize);
    EXPECT_EQ(header[0], '\x31');
    EXPECT_EQ(header[1], 0) << "request tag 0";
    EXPECT_EQ(header[2], 4) << "the station's deck";
    EXPECT_EQ(header[4], kEquipmentVtr);
    EXPECT_EQ(header[5], 2) << "its number at the device server";
    // 24 31, frames, seconds, minutes, hours and the sum of the six bytes modulo 256.
    EXPECT_EQ(s.commands[0].substr(kDeviceServerHeaderSize), Bytes({0x24, 0x31, 0x04, 0x03, 0x02, 0x21, 0x7F}));
    EXPECT_EQ(s.commands[1].substr(kDeviceServerHeaderSize), Bytes({0x24, 0x31, 0, 0, 0, 0, 0x55}));

    // Deactivated, it keeps its target and shows the VTR windows' inactive title.
    s.t.w().UserActivated();
    EXPECT_EQ(d->TitlePicture(), kTitleVtrInactive);
    EXPECT_NE(s.panels->FastCue(), nullptr);
}

TEST(FastCueDeck, AKeyLockedOrRecordingDeckGetsNothingAndNoMessage) {
    struct Row {
        const char* what;
        std::function<void(DeckStation&)> set;
    };
    const Row rows[] = {
        {"station key lock", [](DeckStation& s) { s.t.st->settings().vtrs.VTRKeyLock[4] = true; }},
        {"recording", [](DeckStation& s) { s.status_byte1 = 0x02; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DeckStation s;
        r.set(s);
        s.t.Advance(50);
        if (std::string(r.what) == "recording") ASSERT_TRUE(s.dl->link().Status(4).Record);
        s.panels->OpenFastCue(false, 4);
        frmCUE* d = s.panels->FastCue();
        ASSERT_NE(d, nullptr);
        d->txtCUE.UserKey('1', 0, '1');
        d->UpDownSV(3).UserUp();
        d->cmdHOME.Click();
        s.t.Advance(50);
        EXPECT_TRUE(s.commands.empty());
        EXPECT_TRUE(s.t.services.Boxes().empty());
    }
}

TEST(FastCueDeck, NobodyLoggedInIsRefusedWithThePrivilegeMessage) {
    DeckStation s;
    s.t.fail_unscripted = false;
    s.panels->OpenFastCue(false, 4);
    frmCUE* d = s.panels->FastCue();
    ASSERT_NE(d, nullptr);
    s.t.w().LogOff();
    d->cmdCLEAR.Click();
    s.t.Advance(50);
    EXPECT_TRUE(s.commands.empty());
    ASSERT_EQ(s.t.services.Boxes().size(), 1u);
    EXPECT_NE(s.t.services.Boxes()[0].box.text.find("do not have the privilege"), std::string::npos);
    EXPECT_NE(s.panels->FastCue(), nullptr);
}

// --- End to end: the device server and a simulated deck on a pseudo-terminal, real clock --------

struct EndToEnd : qvx_test::RealClockStation {
    TapeDeckSim deck{loop};
    qvx_test::BrindleServer ds{"brindle_cue_test"};
    DeviceLinkSubsystem* dl = nullptr;
    ChannelPanels* panels = nullptr;

    EndToEnd() : RealClockStation("qvx_cue_test") {
        EXPECT_TRUE(deck.Ok());
        deck.InsertTape();
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck.DevicePath()}});
        const int ds_port = ds.Port();

        std::string q;
        q += "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" +
             std::to_string(ds_port) + "\r\nVTR_Number=1\r\n";
        CreateStation(q);
        dl = &st->AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
        panels = &st->AddSubsystem(std::make_unique<ChannelPanels>());
        st->Start();
    }
    ~EndToEnd() {
        st.reset();
        ds.reset();
    }
};

TEST(FastCueDeckEndToEnd, TheDeckArrivesAtTheTimeCodeTyped) {
    EndToEnd e;
    DeviceLink& link = e.dl->link();
    e.st->views().SetSelection(ViewKindId::VtrView, 1, 3);
    ASSERT_TRUE(e.RunUntil([&] { return link.Status(3).Stop && !link.VTRTimecode(3).Text().empty(); }))
        << link.Status(3).StatusText << " / " << link.VTRTimecode(3).Text();
    // Logged on as the fresh station's administrator.
    e.st->users().SetCurrentUserIndex(1);
    ASSERT_GE(static_cast<int>(e.st->users().CurrentPrivilege()), 1);

    e.panels->OpenFastCue(false, 3);
    frmCUE* d = e.panels->FastCue();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblLabel.Caption(), "Deck 3");
    d->cmdCLEAR.Click();
    d->txtCUE.SetSelStart(0);
    for (char ch : std::string("1015")) d->txtCUE.UserKey(ch, 0, ch);
    ASSERT_EQ(d->txtCUE.Text(), "10:15:00;00");
    ASSERT_TRUE(e.RunUntil([&] { return link.VTRTimecode(3).Text() == "10:15:00;00"; })) << link.VTRTimecode(3).Text();
    EXPECT_EQ(e.deck.TimecodeText(), "10:15:00:00");   // the deck's own display
    EXPECT_TRUE(e.st_services.Boxes().empty());
}

}  // namespace
}  // namespace qvx
