// The alarm box simulator's log: the station's keep-alive comes twice a second for as long as it
// runs, and the log keeps its first, one a minute and one after a silence; every alarm message
// is logged with the alarms' state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "tests/support/unit_address.h"
#include "tools/alarm_box_sim.h"

namespace alarm_log_test {

TEST(AlarmBoxSimLog, KeepsAlarmMessagesAndTheKeepAliveOnceAMinute) {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    std::unique_ptr<qvx::AlarmBoxSim> box;
    qvx_test::ServeOnOwnAddress([&](const std::string& a) {
        box = std::make_unique<qvx::AlarmBoxSim>(loop, a);
        return box->Ok();
    });
    ASSERT_TRUE(box && box->Ok());
    qvx::AlarmBoxLog log;
    std::vector<std::string> lines;
    const int64_t t0 = loop.NowMs();
    box->OnDatagram = [&](const qvx::AlarmBoxSim::Datagram& d) {
        const std::string line = log.Line(d, *box);
        // The time, from the start of the run.
        if (!line.empty()) lines.push_back(std::to_string(d.at_ms - t0) + line.substr(line.find(' ')));
    };
    platform::UdpSocket station{loop};
    ASSERT_TRUE(station.Bind("127.0.0.1", 0).ok());
    station.OnDataArrival = [](const platform::Datagram&) {};

    // What the station sends every 500 ms for 200 s: alarm 1 on at 70 s and off at 75 s, and
    // nothing from 100 s to 130 s (the station stopped).
    for (int64_t ms = 0; ms < 200000; ms += 500) {
        std::string text = "STATUS";
        if (ms == 70000) text = "ON1";
        if (ms == 75000) text = "OFF1";
        if (ms < 100000 || ms >= 130000) (void)station.SendTo(box->Address(), box->Port(), text);
        for (int i = 0; i < 4; ++i) loop.RunOnce(0);
        clock.Advance(std::chrono::milliseconds(500));
    }
    const std::vector<std::string> want = {
        "0 STATUS (keep-alive; alarms 0000)",
        "60000 STATUS (keep-alive, 120 since the last line; alarms 0000)",
        "70000 ON1 (alarms 1000)",
        "75000 OFF1 (alarms 0000)",
        "130000 STATUS (keep-alive again after 30 s of silence; alarms 0000)",
        "190000 STATUS (keep-alive, 120 since the last line; alarms 0000)",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(box->Datagrams().size(), 340u);   // every one still reached the box and was answered
}

}  // namespace alarm_log_test
