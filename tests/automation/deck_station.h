// A station on the manual clock with the EventBase store, the automation and the device link,
// whose tape deck 3 ("Deck 3", device ID 1 at its device server) is served either
//
//   - by a scripted device server on loopback (FakeDeviceServer), which keeps every datagram the
//     station sent and answers status requests with the record and play flags the test sets; or
//   - by the device server itself (brindle, in this process, on the same loop) driving the
//     tape-deck simulator on a pseudo-terminal. Time then moves one millisecond at a time and the
//     serial line is let settle after each, as on a real line (Step).
//
// The clock starts on Wednesday 2026-01-07 at 07:59:00.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "automation/executors.h"
#include "automation/problem_window.h"
#include "automation/tape_deck_executor.h"
#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "devices/device_link_subsystem.h"
#include "eventbase/detail_texts.h"
#include "eventbase/eventbase_store.h"
#include "platform/udp_socket.h"
#include "tests/automation/automation_station.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/temp_folder.h"
#include "tools/tape_deck_sim.h"

namespace deck_test {

using automation_test::Bytes;
using automation_test::Clock;
using automation_test::Hex;
using automation_test::Seconds;

// A device server on loopback that answers every message at once: a status request with the
// 11 status bytes of the deck as the test sets them, anything else with the acknowledgement.
struct FakeDeviceServer {
    explicit FakeDeviceServer(platform::EventLoop& loop) : socket(loop) {
        EXPECT_TRUE(socket.Bind("127.0.0.1", 0));
        socket.OnDataArrival = [this](const platform::Datagram& d) { OnDatagram(d); };
    }
    void OnDatagram(const platform::Datagram& d) {
        received.push_back(d.data);
        if (silent) return;
        const auto dg = qvx::ParseDeviceServerDatagram(d.data);
        if (!dg) return;
        std::string answer = dg->header_bytes;
        if (dg->payload.size() >= 2 && static_cast<uint8_t>(dg->payload[0]) == 0x61 &&
            static_cast<uint8_t>(dg->payload[1]) == 0x20) {
            std::string status(11, '\0');
            status[1] = static_cast<char>((playing ? 0x01 : 0) | (recording ? 0x02 : 0) | (!playing && !recording ? 0x20 : 0));
            answer += Bytes({0x7B, 0x20}) + status;
        } else {
            answer += refusal.empty() ? std::string(qvx::kDeviceServerAck) : refusal;
        }
        (void)socket.SendTo(d.host, d.port, answer);
    }
    // What the station sent since the last call, one row per message ("VTR 3 tag 1: 20 02 22"),
    // resends left out.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        std::string previous;
        for (const std::string& d : received) {
            if (d == previous || d.size() < qvx::kDeviceServerHeaderSize) continue;
            previous = d;
            rows.push_back("VTR " + std::to_string(static_cast<uint8_t>(d[2])) + " tag " +
                           std::to_string(static_cast<uint8_t>(d[1])) + ": " + Hex(d.substr(qvx::kDeviceServerHeaderSize)));
        }
        received.clear();
        return rows;
    }

    platform::UdpSocket socket;
    std::vector<std::string> received;
    bool silent = false;
    // When set, what it answers a command instead of the acknowledgement (header + 11 12 + the
    // reason: it cannot carry the command out).
    std::string refusal;
    bool recording = false;
    bool playing = false;
};

class DeckStation : public station_test::TestStation {
public:
    static constexpr int kDeck = 3;

    DeckStation() { clock.SetLocal({2026, 1, 7, 7, 59, 0, 0, 3}); }
    ~DeckStation() {
        st.reset();
        ds.reset();
    }

    // The station with deck 3 on the scripted device server.
    void StartWithFakeServer() {
        fake = std::make_unique<FakeDeviceServer>(loop);
        StartStation(fake->socket.LocalPort());
    }

    // The station with deck 3 on brindle, which drives the tape-deck simulator on COM 1.
    void StartWithDeviceServer() {
        deck = std::make_unique<qvx::TapeDeckSim>(loop);
        ASSERT_TRUE(deck->Ok());
        deck->InsertTape();
        ds.Start(loop, {{1, qvx_test::kBrindleDeck, 1, deck->DevicePath()}});
        Quiesce();
        StartStation(ds.Port());
    }

    void StartStation(int device_server_port) {
        extra_ini = "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" +
                    std::to_string(device_server_port) + "\r\nVTR_Number=1\r\n" + more_ini;
        Create();
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        device_link = &st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        st->Start();
        Advance(50);
    }

    qvx::DateValue Today() const { return store->Today(); }
    qvx::EventTable& table() { return store->table(); }
    qvx::Executors& executors() { return automation->executors(); }
    int Add(const qvx::EventRecord& e) { return table().Store(e); }

    // An event of today on every day of the week (or the days given) for 30 days, with tape-deck
    // slot `slot` on deck 3, as the event editor stores it.
    qvx::EventRecord VtrEvent(double start, int duration_seconds, int16_t start_command, int16_t end_command,
                              int16_t active = qvx::kActiveActive, int slot = 1) {
        qvx::EventRecord e;
        e.overall.FromDate = Today();
        e.overall.ToDate = Today() + 30 * qvx::kOneDay;
        e.overall.StartTime = Clock(start);
        e.overall.EndTime = Clock(start + duration_seconds);
        e.overall.Duration = Clock(duration_seconds);
        e.overall.Days.fill(true);
        e.overall.Active = active;
        e.overall.LastDevice = qvx::VtrSlotCode(slot);
        e.overall.Description = "Morning tape";
        e.overall.Sort = qvx::FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        qvx::VtrPart& v = e.vtr[static_cast<size_t>(slot - 1)];
        v.head.Enabled = true;
        v.head.StartTime = e.overall.StartTime;
        v.head.Duration = e.overall.Duration;
        v.head.StartSeconds = start;
        v.head.EndSeconds = start + duration_seconds;
        v.head.Days.fill(true);
        v.head.LastStartDate = qvx::NeverDate();
        v.head.LastEndDate = qvx::NeverDate();
        v.VTR = kDeck;
        v.StartCommand = start_command;
        v.EndCommand = end_command;
        v.StartCueTC = "00:00:00;00";
        v.EndCueTC = "00:00:00;00";
        return e;
    }

    // Moves the clock to the local time of today (forward only).
    void AdvanceTo(double seconds) {
        const double now = store->NowSeconds();
        if (seconds > now) Advance(static_cast<int>(std::llround((seconds - now) * 1000.0)));
    }
    // Moves the clock one millisecond at a time, the serial line settled after each (brindle).
    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            Advance(1);
            Quiesce();
        }
    }
    void StepTo(double seconds) {
        const double now = store->NowSeconds();
        if (seconds > now) Step(static_cast<int>(std::llround((seconds - now) * 1000.0)));
    }
    // Waits (in real time, bounded) until every byte on the deck's line has reached its reader.
    void Quiesce() {
        if (!ds || !deck) return;
        if (!ds.Quiesce(loop, {{1, &deck->line()}})) ADD_FAILURE() << "the deck's serial line did not settle";
    }
    // The blocks the deck received since the last call, the device server's own status and time
    // polls left out.
    std::vector<std::string> DeckBlocks() {
        std::vector<std::string> rows;
        for (const std::string& b : deck->ReceivedBlocks()) {
            if (b == std::string(qvx::kStatusSensePoll) || b == std::string(qvx::kTimeSenseRequest)) continue;
            rows.push_back(Hex(b));
        }
        deck->ClearRecords();
        return rows;
    }

    std::vector<std::string> LogLines(const std::string& containing) { return automation_test::LogLinesOf(Log(), containing); }

    std::string more_ini;
    std::unique_ptr<FakeDeviceServer> fake;
    std::unique_ptr<qvx::TapeDeckSim> deck;
    qvx_test::BrindleServer ds{"deck_station_brindle"};
    qvx::EventBaseStore* store = nullptr;
    qvx::Automation* automation = nullptr;
    qvx::DeviceLinkSubsystem* device_link = nullptr;
};

}  // namespace deck_test
