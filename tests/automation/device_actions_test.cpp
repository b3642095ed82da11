// The automation's device actions on the manual clock: router takes through the device link,
// processing-amplifier settings and converter preset recalls through their senders, alarm windows
// and GPI actions. The units are the simulators on loopback; the router is reached through a
// stand-in device server that keeps every datagram, or through the device server itself with a
// serial router on a pseudo-terminal (and, for the whole weekly event, the tape-deck simulator on
// a second one).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/alarm_gpi_executor.h"
#include "automation/automation.h"
#include "automation/executors.h"
#include "automation/problem_window.h"
#include "automation/procamp_executor.h"
#include "automation/router_executor.h"
#include "automation/tape_deck_executor.h"
#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_subsystem.h"
#include "eventbase/detail_texts.h"
#include "eventbase/eventbase_store.h"
#include "platform/udp_socket.h"
#include "tests/automation/automation_station.h"
#include "station/alarm_window.h"
#include "tests/station/test_station.h"
#include "tests/support/brindle_rig.h"
#include "tests/support/real_time_wait.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unit_address.h"
#include "tools/converter_sim.h"
#include "tools/procamp_sim.h"
#include "tools/router_sim.h"
#include "tools/tape_deck_sim.h"

namespace {

using qvx::EventRecord;
using qvx::ExecutorKind;

using automation_test::Clock;
using automation_test::Hex;
using automation_test::Seconds;

// A device server stand-in on loopback: keeps every datagram with the moment it came and
// acknowledges it at once, as the device server does a router take; or, for the takes `answers`
// names (in order, a resend counted with its take), answers what it says after the header
// (kNoAnswer: nothing at all).
struct FakeDeviceServer {
    struct Arrival {
        int64_t at_ms;
        std::string datagram;
    };
    static constexpr const char* kNoAnswer = "-";
    explicit FakeDeviceServer(platform::EventLoop& loop) : socket(loop) {
        EXPECT_TRUE(socket.Bind("127.0.0.1", 0).ok());
        socket.OnDataArrival = [this, &loop](const platform::Datagram& d) {
            arrivals.push_back({loop.NowMs(), d.data});
            const size_t take = Takes().size() - 1;
            const std::string answer = take < answers.size() ? answers[take] : std::string(qvx::kDeviceServerAck);
            if (answer == kNoAnswer) return;
            socket.SendTo(d.host, d.port, d.data.substr(0, qvx::kDeviceServerHeaderSize) + answer);
        };
    }
    std::vector<std::string> answers;
    // The payloads received (a resend, the same datagram again, counted once).
    std::vector<std::string> Takes() const {
        std::vector<std::string> v;
        std::string previous;
        for (const auto& a : arrivals) {
            if (a.datagram == previous) continue;
            previous = a.datagram;
            v.push_back(a.datagram.substr(qvx::kDeviceServerHeaderSize));
        }
        return v;
    }
    platform::UdpSocket socket;
    std::vector<Arrival> arrivals;
};

// A station on the manual clock (Wednesday 2026-01-07, 07:59:50) with the EventBase store, the
// automation, the processing amplifiers, the converters and the device link, added in the order
// of the running program. Router 2 is reached through the device server at `ds_port`; processing
// amplifier 1 and converter 1 are the simulators.
class DeviceStation : public station_test::TestStation {
public:
    DeviceStation() : proc_sim(loop), kv2_sim(loop) {
        clock.SetLocal({2026, 1, 7, 7, 59, 50, 0, 3});
        proc_address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return proc_sim.Listen(a, 4750).ok(); });
        EXPECT_NE(proc_address, "");
        kv2_address = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return kv2_sim.Listen(a).ok(); });
        EXPECT_NE(kv2_address, "");
    }

    void Start(int ds_port, const std::string& more_ini = "") {
        extra_ini = "[RTR 2]\r\nRTR_Label=Master\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
                    std::to_string(ds_port) + "\r\nRTR_Number=1\r\n" +
                    "[PROC 1]\r\nPROC_Label=Ingest 1\r\nPROC_IP_Address=" + proc_address + "\r\nPROC_Port=4750\r\n" +
                    "[KV2 1]\r\nKV2_Label=Conv 1\r\nKV2_IP_Address=" + kv2_address +
                    "\r\nKV2_DCN_Number=4B562002\r\nKV2_Type=1\r\nKV2_Preset_Unity=2\r\n" +
                    more_ini;
        Create();
        st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        st->AddSubsystem(std::make_unique<qvx::Converters>());
        st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        st->Start();
        Advance(100);
    }

    qvx::EventTable& table() { return store->table(); }
    qvx::Executors& executors() { return automation->executors(); }
    qvx::ProcUnitSettings& procs() { return st->settings().procs; }

    // An event of today, every day of the week, with no slot enabled yet.
    EventRecord Event(double start, int duration, int16_t active = qvx::kActiveActive) {
        EventRecord e;
        e.overall.FromDate = store->Today();
        e.overall.ToDate = store->Today() + 30 * qvx::kOneDay;
        e.overall.StartTime = Clock(start);
        e.overall.EndTime = Clock(start + duration);
        e.overall.Duration = Clock(duration);
        e.overall.Days.fill(true);
        e.overall.Active = active;
        e.overall.Description = "Evening feed";
        e.overall.Sort = qvx::FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        return e;
    }
    // A slot armed as the editor stores it.
    static void Arm(const EventRecord& e, qvx::SubEventHead& h, double start, int duration) {
        h.Enabled = true;
        h.StartTime = Clock(start);
        h.Duration = Clock(duration);
        h.StartSeconds = start;
        h.EndSeconds = start + duration;
        h.Days = e.overall.Days;
        h.LastStartDate = qvx::NeverDate();
        h.LastEndDate = qvx::NeverDate();
    }
    static qvx::RouterPart& Router(EventRecord& e, int slot, double start, int duration) {
        qvx::RouterPart& r = e.router[static_cast<size_t>(slot - 1)];
        Arm(e, r.head, start, duration);
        r.Router = 2;
        r.Source = 5;
        r.Destination = 12;
        r.SourceName = "CAM 1";
        r.DestinationName = " ( VTR 1 )  Ingest deck";
        r.Levels.fill(true);
        return r;
    }
    static qvx::ProcPart& Proc(EventRecord& e, int slot, double start, int duration, int16_t unit) {
        qvx::ProcPart& p = e.proc[static_cast<size_t>(slot - 1)];
        Arm(e, p.head, start, duration);
        p.Proc = unit;
        return p;
    }
    int Add(const EventRecord& e) { return table().Store(e); }

    void AdvanceTo(double seconds) {
        const double now = store->NowSeconds();
        if (seconds > now) Advance(static_cast<int>(std::llround((seconds - now) * 1000.0)));
    }

    std::vector<std::string> LogLines(const std::string& containing) { return automation_test::LogLinesOf(Log(), containing); }

    // The processing amplifier's requests (its display polls left out), as hex rows with their tags.
    std::vector<std::string> ProcRequests() const {
        std::vector<std::string> v;
        for (const auto& r : proc_sim.Received())
            if (r.payload.size() != 2 || static_cast<uint8_t>(r.payload[0]) < 0xF0)
                v.push_back(Hex(r.payload) + " tag " + std::to_string(r.tag));
        return v;
    }

    qvx::ProcAmpSim proc_sim;
    std::string proc_address;   // the processing amplifier's own loopback address (port 4750)
    qvx::ConverterSim kv2_sim;
    std::string kv2_address;   // the converter's own loopback address (ports 4750 and 4751)
    qvx::EventBaseStore* store = nullptr;
    qvx::Automation* automation = nullptr;
};

// A station with the stand-in device server.
struct FakeRig {
    DeviceStation t;
    FakeDeviceServer ds{t.loop};
    explicit FakeRig(const std::string& more_ini = "") { t.Start(ds.socket.LocalPort(), more_ini); }
};

// --- The take and its log line ---------------------------------------------------------------------

TEST(RouterTake, IsBuiltFromTheSlotOneCharacterAByte) {
    struct Row {
        const char* what;
        std::array<bool, 8> levels;
        int16_t source, destination;
        const char* source_name;
        const char* destination_name;
        std::string want;
    };
    const std::array<bool, 8> all{true, true, true, true, true, true, true, true};
    const Row rows[] = {
        {"all levels", all, 5, 12, "CAM 1", "VTR 1", "C 1111111100050012CAM 1   VTR 1   "},
        {"no level", {}, 5, 12, "CAM 1", "VTR 1", "C 0000000000050012CAM 1   VTR 1   "},
        {"levels 1 and 3", {true, false, true}, 42, 7, "A", "B", "C 1010000000420007A       B       "},
        {"the widest numbers that fit", all, 9999, 0, "A", "B", "C 1111111199990000A       B       "},
        {"a negative source makes no take", all, -5, 1, "A", "B", ""},
        {"a negative destination makes no take", all, 1, -999, "A", "B", ""},
        {"a five-digit source makes no take", all, 12345, 1, "A", "B", ""},
        {"a five-place destination makes no take", all, 1, -1000, "A", "B", ""},
        {"empty and long names", all, 1, 2, "", "DESTINATION9", "C 11111111" "00010002        DESTINAT"},
        {"panel item text", all, 1, 2, " ( CAM 2 )  Studio camera", "OUT", "C 1111111100010002CAM 2   OUT     "},
        {"a letter beyond ASCII is one byte", all, 1, 2, "Cam\xC3\xA9ra", "X",
         "C 1111111100010002Cam\xE9ra  X       "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        qvx::RouterPart p;
        p.Levels = r.levels;
        p.Source = r.source;
        p.Destination = r.destination;
        p.SourceName = r.source_name;
        p.DestinationName = r.destination_name;
        EXPECT_EQ(qvx::RouterTakeOf(p), r.want);
    }
}

TEST(RouterTake, LogLineNamesRouterLevelsSourceAndDestination) {
    qvx::RouterPart p;
    p.Router = 2;
    p.Levels.fill(true);
    p.Source = 5;
    p.Destination = 12;
    p.SourceName = "CAM 1";
    p.DestinationName = "VTR 1";
    EXPECT_EQ(qvx::RouterTakeLogLine(p, " From Date:x"),
              "Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) Destination:0012(VTR 1   ) "
              "Event Details: From Date:x");
}

// --- Router take executor ---------------------------------------------------------------------------

TEST(RouterTakeExecutor, TakesTwiceOneSecondApartLogsOnceAndUnloadsOnTheFifthTick) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 30);
    e.overall.LastDevice = qvx::RouterSlotCode(1);
    const int index = r.t.Add(e);

    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    const std::string take = "C 1111111100050012CAM 1   VTR 1   ";
    ASSERT_EQ(r.ds.Takes(), std::vector<std::string>{take});
    const qvx::DeviceServerHeader h = qvx::ParseDeviceServerDatagram(r.ds.arrivals[0].datagram)->header;
    EXPECT_EQ(h.equipment, qvx::kEquipmentRouter);
    EXPECT_EQ(h.station_device, 2);
    EXPECT_EQ(h.device_id, 1);
    EXPECT_EQ(h.request_tag, 0);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 1);

    r.t.Advance(1000);
    ASSERT_EQ(r.ds.Takes().size(), 2u);
    EXPECT_EQ(r.ds.Takes()[1], take);
    EXPECT_EQ(r.ds.arrivals.back().at_ms - r.ds.arrivals.front().at_ms, 1000);

    const auto lines = r.t.LogLines("Router Take.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) Destination:0012(VTR 1   ) "
                        "Event Details:" +
                            qvx::FormatRouterEventDetails(r.t.table(), index, 1));

    r.t.Advance(2000);   // ticks 3 and 4 idle
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 1);
    r.t.Advance(1000);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 0);
    EXPECT_EQ(r.ds.Takes().size(), 2u);

    // The end sends nothing and writes nothing.
    r.t.AdvanceTo(Seconds(8, 0, 31));
    EXPECT_EQ(r.ds.Takes().size(), 2u);
    EXPECT_EQ(r.t.LogLines("Router Take.").size(), 1u);
    EXPECT_EQ(r.t.table().Event(index)->overall.Status, qvx::kStatusEnded);
}

// A take the router's device server refused (no open port serves the router, its protocol cannot
// carry the take) or never answered is not a take done: no "Router Take." line; when neither of
// the two takes was taken, the run is reported as a server action's is, by the fifth tick. A
// second take taken makes good a first one refused.
TEST(RouterTakeExecutor, ATakeNotTakenIsReportedAndNeverLoggedAsDone) {
    const std::string no_port = qvx::BuildRefusal(qvx::RefusalReason::NoPort);
    const std::string no_builder = qvx::BuildRefusal(qvx::RefusalReason::NoBuilder);
    const std::string ack(qvx::kDeviceServerAck);
    struct Row {
        const char* name;
        std::vector<std::string> answers;
        bool done;
    };
    const Row rows[] = {
        {"both refused, no open port", {no_port, no_port}, false},
        {"both refused, the protocol cannot carry it", {no_builder, no_builder}, false},
        {"never answered", {FakeDeviceServer::kNoAnswer, FakeDeviceServer::kNoAnswer}, false},
        {"the first refused, the second taken", {no_port, ack}, true},
        {"the first unanswered, the second taken", {FakeDeviceServer::kNoAnswer, ack}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeRig r;
        r.ds.answers = row.answers;
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
        DeviceStation::Router(e, 1, Seconds(8, 0, 0), 30);
        const int index = r.t.Add(e);
        r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
        // The event as it stands when the take began.
        const std::string fields = "Router#: 2 Levels:11111111 Source:0005(CAM 1   ) Destination:0012(VTR 1   ) "
                                   "Event Details:" + qvx::FormatRouterEventDetails(r.t.table(), index, 1);
        r.t.AdvanceTo(Seconds(8, 0, 3) + 0.5);
        EXPECT_EQ(r.ds.Takes().size(), 2u);
        EXPECT_TRUE(r.t.automation->ProblemWindows().empty()) << "not before the fifth tick";
        r.t.AdvanceTo(Seconds(8, 0, 4) + 0.5);
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 0);
        if (row.done) {
            EXPECT_EQ(r.t.LogLines("Router Take."), std::vector<std::string>{"Router Take.  " + fields});
            EXPECT_TRUE(r.t.LogLines("EVENT ERROR").empty());
            EXPECT_TRUE(r.t.automation->ProblemWindows().empty());
            EXPECT_FALSE(r.t.store->RunFailed(index));
            continue;
        }
        EXPECT_TRUE(r.t.LogLines("Router Take.").empty());
        EXPECT_EQ(r.t.LogLines("EVENT ERROR"), std::vector<std::string>{"EVENT ERROR (Not Taken).   " + fields});
        ASSERT_EQ(r.t.automation->ProblemWindows().size(), 1u);
        EXPECT_EQ(r.t.automation->ProblemWindows()[0]->ProblemText(),
                  std::string(qvx::kRouterProblemText) + "\r(Master) Evening feed");
        EXPECT_TRUE(r.t.store->RunFailed(index));
    }
}

// A router number an EventBase file holds may be any 16-bit number; one wider than the take's
// four places is not sent (the device server would read other numbers): the router does not
// switch, and the run is reported as one whose takes were not taken.
TEST(RouterTakeExecutor, ANumberWiderThanTheTakeSendsNothingAndIsReported) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 30).Source = 12345;
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 4) + 0.5);
    EXPECT_TRUE(r.ds.Takes().empty());
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 0);
    EXPECT_TRUE(r.t.LogLines("Router Take.").empty());
    EXPECT_EQ(r.t.LogLines("EVENT ERROR").size(), 1u);
    EXPECT_EQ(r.t.automation->ProblemWindows().size(), 1u);
    EXPECT_TRUE(r.t.store->RunFailed(index));
}

TEST(RouterTakeExecutor, SecondTakeCarriesAnEditOfTheSlot) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 30);
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    r.t.table().Event(index)->router[0].Source = 9;
    r.t.Advance(1000);
    ASSERT_EQ(r.ds.Takes().size(), 2u);
    EXPECT_EQ(r.ds.Takes()[1].substr(10, 4), "0009");
}

TEST(RouterTakeExecutor, OneTimeEventIsDeletedByTheEndOfItsLastRouterSlotOnly) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30, qvx::kActiveOneTime);
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 20);
    DeviceStation::Router(e, 2, Seconds(8, 0, 0), 30);
    e.overall.LastDevice = qvx::RouterSlotCode(2);
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 21));
    EXPECT_FALSE(r.t.table().Event(index)->IsFree());   // slot 1 ended: not the last device
    r.t.AdvanceTo(Seconds(8, 0, 30) + 0.1);
    EXPECT_TRUE(r.t.table().Event(index)->IsFree());
}

TEST(RouterTakeExecutor, EventReplacedInItsPlaceIsNeverTakenNorDeleted) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 1, qvx::kActiveOneTime);
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 1);
    e.overall.LastDevice = qvx::RouterSlotCode(1);
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    ASSERT_EQ(r.ds.Takes().size(), 1u);

    // Between the two takes the operator deletes the event and stores another in its place.
    r.t.store->DeleteEvent(index);
    EventRecord other = r.t.Event(Seconds(9, 0, 0), 60, qvx::kActiveOneTime);
    other.overall.Description = "Other";
    qvx::RouterPart& o = DeviceStation::Router(other, 1, Seconds(9, 0, 0), 60);
    o.Source = 77;
    other.overall.LastDevice = qvx::RouterSlotCode(1);
    ASSERT_EQ(r.t.Add(other), index);

    r.t.Advance(1000);
    ASSERT_EQ(r.ds.Takes().size(), 2u);
    EXPECT_EQ(r.ds.Takes()[1], r.ds.Takes()[0]);   // the first event's take, not source 77
    EXPECT_EQ(r.t.LogLines("Router Take.").size(), 1u);
    r.t.Advance(4000);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Router), 0);
    EXPECT_EQ(r.ds.Takes().size(), 2u);
}

// --- Processing amplifiers ----------------------------------------------------------------------------

TEST(ProcStep, PayloadsOfTheSeventeenSteps) {
    qvx::ProcPart p;
    p.VideoSource = 3;
    p.Luma = 100;
    p.Black = 110;
    p.Chroma = 120;
    p.Hue = 130;
    p.KelvoLink = true;
    p.NoiseReduction = false;
    p.VideoAgc = true;
    p.Audio1Source = 1;
    p.Audio2Source = 2;
    p.Gain1Right = 140;
    p.Gain1Left = 141;
    p.Gain2Right = 142;
    p.Gain2Left = 143;
    p.BrevoSync = true;
    p.Delay1A = 3;
    p.Delay1B = 200;
    p.Delay2A = 0;
    p.Delay2B = 255;
    const qvx::ProcSettingValues v = qvx::ProcSlotValues(p);
    const char* want[] = {"2A 01 03", "8A 01 01", "4E 01 00", "B9 01 01", "21 01 64", "22 01 6E",
                          "23 01 78", "24 01 82", "62 01 01", "63 01 02", "76 01 01", "64 02 02 03 C8",
                          "71 02 02 00 FF", "72 01 8C", "73 01 8D", "74 01 8E", "75 01 8F"};
    for (int step = 1; step <= qvx::kProcSteps; ++step) {
        SCOPED_TRACE(step);
        const auto payload = qvx::ProcStepPayload(step, v);
        ASSERT_TRUE(payload);
        EXPECT_EQ(Hex(*payload), want[step - 1]);
    }
    EXPECT_FALSE(qvx::ProcStepPayload(0, v));
    EXPECT_FALSE(qvx::ProcStepPayload(18, v));
}

TEST(ProcStep, ValueOutsideOneByteSendsNothing) {
    struct Row {
        int step;
        qvx::ProcSetting setting;
        int16_t value;
    };
    const Row rows[] = {{5, qvx::ProcSetting::Luma, 256},
                        {5, qvx::ProcSetting::Luma, -1},
                        {12, qvx::ProcSetting::Delay1B, 300},
                        {13, qvx::ProcSetting::Delay2A, -2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        qvx::ProcSettingValues v{};
        v[static_cast<size_t>(r.setting)] = r.value;
        EXPECT_FALSE(qvx::ProcStepPayload(r.step, v));
    }
}

TEST(ProcAmpExecutor, StartSendsTheSettingsOneATickThenBarsAndLock) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 30, 1);
    p.VideoSource = 2;
    p.Luma = 90;
    p.Black = 100;
    p.Chroma = 110;
    p.Hue = 120;
    p.KelvoLink = true;
    p.Gain1Right = 130;
    p.Delay1A = 3;
    p.Delay1B = 200;
    p.GimmeBars = true;
    p.LockKeys = true;
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    EXPECT_EQ(r.t.ProcRequests(), std::vector<std::string>{"2A 01 02 tag 27"});
    r.t.Advance(1600);   // ticks 2..17, 100 ms apart
    const auto sent = r.t.ProcRequests();
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(sent[1], "8A 01 01 tag 27");
    EXPECT_EQ(sent[4], "21 01 5A tag 27");
    EXPECT_EQ(sent[11], "64 02 02 03 C8 tag 27");
    EXPECT_EQ(sent[16], "75 01 00 tag 27");
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 90);
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kHue), 120);

    r.t.Advance(100);   // tick 18: the bars; the lock waits three seconds for the unit
    ASSERT_EQ(r.t.ProcRequests().size(), 18u);
    EXPECT_EQ(r.t.ProcRequests()[17], "E1 01 00 tag 27");
    r.t.Advance(2900);
    EXPECT_EQ(r.t.ProcRequests().size(), 18u);
    EXPECT_FALSE(r.t.proc_sim.KeyPadLocked());
    r.t.Advance(100);
    ASSERT_EQ(r.t.ProcRequests().size(), 19u);
    EXPECT_EQ(r.t.ProcRequests()[18], "55 01 01 tag 27");
    EXPECT_TRUE(r.t.proc_sim.KeyPadLocked());
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 1);
    r.t.Advance(100);   // tick 20, back at 100 ms
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
}

// An edit stored over the event while its start sends the settings one a tick (the editor's save,
// or the master's copy mirrored) reaches the unit at the next phase, never half of this one.
TEST(ProcAmpExecutor, AStartSendsOneVersionOfTheEventWhateverIsStoredMeanwhile) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 30, 1);
    p.VideoSource = 2;
    p.Luma = 90;
    p.Hue = 120;
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    ASSERT_EQ(r.t.ProcRequests().size(), 1u);
    EventRecord edited = *r.t.table().Event(index);
    edited.proc[0].Luma = 40;
    edited.proc[0].Hue = 60;
    ASSERT_EQ(r.t.table().Store(edited, index), index);
    r.t.Advance(1600);
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 90);
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kHue), 120);
}

TEST(ProcAmpExecutor, UseDefaultSendsTheStoredDefaultsAndNeverRestores) {
    FakeRig r;
    r.t.procs().ProcLuma[1] = 77;
    r.t.procs().ProcBrevoSync[1] = false;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 5, 1);
    p.Default = true;
    p.EndUnity = true;
    p.Luma = 200;
    p.BrevoSync = true;
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 2));
    const auto sent = r.t.ProcRequests();
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(sent[4], "21 01 4D tag 27");
    EXPECT_EQ(sent[10], "76 01 00 tag 27");
    r.t.proc_sim.ClearReceived();
    r.t.AdvanceTo(Seconds(8, 0, 8));
    EXPECT_EQ(r.t.ProcRequests(), std::vector<std::string>{});   // Use Default: nothing to restore
}

TEST(ProcAmpExecutor, EndRestoresTheDefaultsAndReleasesTheKeyPad) {
    FakeRig r;
    r.t.procs().ProcLuma[1] = 128;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 5, 1);
    p.Luma = 60;
    p.EndUnity = true;
    p.LockKeys = true;
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 3));
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 60);
    EXPECT_TRUE(r.t.proc_sim.KeyPadLocked());
    r.t.proc_sim.ClearReceived();

    r.t.AdvanceTo(Seconds(8, 0, 5) + 0.012);   // the end: element 1 again
    r.t.Advance(1700);                          // ticks 1..18 at 100 ms
    const auto sent = r.t.ProcRequests();
    ASSERT_EQ(sent.size(), 18u);
    EXPECT_EQ(sent[4], "21 01 80 tag 27");
    EXPECT_EQ(sent[17], "55 01 00 tag 27");
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 128);
    EXPECT_FALSE(r.t.proc_sim.KeyPadLocked());
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 1);
    r.t.Advance(100);   // tick 19
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
}

// The slot is moved to another unit while the event runs: the end restores and releases the unit
// its start set and locked, not the unit the edit names.
TEST(ProcAmpExecutor, TheEndRestoresTheUnitItsStartSetWhateverIsStoredMeanwhile) {
    FakeRig r;
    r.t.procs().ProcLuma[1] = 128;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 60);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 60, 1);
    p.Luma = 60;
    p.EndUnity = true;
    p.LockKeys = true;
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 3));
    ASSERT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 60);
    ASSERT_TRUE(r.t.proc_sim.KeyPadLocked());

    EventRecord edited = *r.t.table().Event(index);
    edited.proc[0].Proc = 2;
    ASSERT_EQ(r.t.table().Store(edited, index), index);
    r.t.store->EditorStoredEvent(index);
    r.t.proc_sim.ClearReceived();

    r.t.AdvanceTo(Seconds(8, 1, 3));
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
    EXPECT_EQ(r.t.ProcRequests().size(), 18u);
    EXPECT_EQ(r.t.proc_sim.Setting(qvx::proc::kLuma), 128);
    EXPECT_FALSE(r.t.proc_sim.KeyPadLocked());
}

TEST(ProcAmpExecutor, EndCarriesOnWithItsOwnEventWhenAnotherTakesItsPlace) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 3, qvx::kActiveOneTime);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 3, 1);
    p.EndUnity = true;
    p.LockKeys = true;
    e.overall.LastDevice = qvx::ProcSlotCode(1);
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 3) + 0.5);   // the restore is half way
    ASSERT_EQ(r.t.executors().Running(ExecutorKind::Proc), 1);

    // The operator deletes the event and stores another, also One Time with the same last
    // device, in its place.
    r.t.store->DeleteEvent(index);
    EventRecord other = r.t.Event(Seconds(9, 0, 0), 60, qvx::kActiveOneTime);
    other.overall.Description = "Other";
    DeviceStation::Proc(other, 1, Seconds(9, 0, 0), 60, 1).LockKeys = false;
    other.overall.LastDevice = qvx::ProcSlotCode(1);
    ASSERT_EQ(r.t.Add(other), index);
    r.t.proc_sim.ClearReceived();

    r.t.AdvanceTo(Seconds(8, 0, 6));
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
    // The restore ends as its own event asked (the key pad released) ...
    ASSERT_FALSE(r.t.ProcRequests().empty());
    EXPECT_EQ(r.t.ProcRequests().back(), "55 01 00 tag 27");
    // ... and its tail never deletes the event now in the place.
    EXPECT_FALSE(r.t.table().Event(index)->IsFree());
    EXPECT_EQ(r.t.table().Event(index)->overall.Description, "Other");
}

TEST(ProcAmpExecutor, EndWithoutRestoreReleasesOnlyWhatWasLockedAndEndsOnTheSecondTick) {
    struct Row {
        bool lock;
        std::vector<std::string> want;
    };
    const Row rows[] = {{true, {"55 01 00 tag 27"}}, {false, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lock);
        FakeRig r;
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 3);
        qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 3, 1);
        p.LockKeys = row.lock;
        r.t.Add(e);
        r.t.AdvanceTo(Seconds(8, 0, 3) - 0.05);
        r.t.proc_sim.ClearReceived();
        r.t.AdvanceTo(Seconds(8, 0, 3) + 0.05);
        EXPECT_EQ(r.t.ProcRequests(), row.want);
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 1);
        r.t.Advance(100);
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
    }
}

TEST(ProcAmpExecutor, OneTimeEventIsDeletedByTheEndOfProcSlotTwoOnly) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 4, qvx::kActiveOneTime);
    DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 3, 1);
    DeviceStation::Proc(e, 2, Seconds(8, 0, 0), 4, 1);
    e.overall.LastDevice = qvx::ProcSlotCode(2);
    const int index = r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 3) + 0.5);
    EXPECT_FALSE(r.t.table().Event(index)->IsFree());
    r.t.AdvanceTo(Seconds(8, 0, 4) + 0.5);
    EXPECT_TRUE(r.t.table().Event(index)->IsFree());
}

// --- Converters ----------------------------------------------------------------------------------------

TEST(ConverterExecutor, StartRecallsTheSlotsPresetAndEndTheUnityPreset) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
    qvx::ProcPart& p = DeviceStation::Proc(e, 2, Seconds(8, 0, 0), 5, 17);
    p.VideoSource = 4;
    p.EndUnity = true;
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 2) + 0.1);
    EXPECT_EQ(r.t.kv2_sim.RecalledPreset(), 4);
    EXPECT_EQ(r.t.kv2_sim.Received().size(), 20u);   // 17 key steps and three knob steps
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
    EXPECT_EQ(r.t.ProcRequests(), std::vector<std::string>{});

    r.t.AdvanceTo(Seconds(8, 0, 7) + 0.1);
    EXPECT_EQ(r.t.kv2_sim.RecalledPreset(), 2);   // KV2_Preset_Unity
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
}

TEST(ConverterExecutor, PresetOutsideOneToTenSendsNothing) {
    for (int16_t preset : {0, 11, -1}) {
        SCOPED_TRACE(preset);
        FakeRig r;
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
        DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 30, 17).VideoSource = preset;
        r.t.Add(e);
        r.t.AdvanceTo(Seconds(8, 0, 1) + 0.85);
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 1);   // unloads at tick 20 all the same
        r.t.AdvanceTo(Seconds(8, 0, 3));
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
        EXPECT_TRUE(r.t.kv2_sim.Received().empty());
    }
}

TEST(ConverterExecutor, UseDefaultRecallsTheUnityPreset) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 30);
    qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 30, 17);
    p.Default = true;
    p.VideoSource = 9;
    p.LockKeys = true;   // the editor never sets it for a converter; nothing reaches a unit either way
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 3));
    EXPECT_EQ(r.t.kv2_sim.RecalledPreset(), 2);
    r.t.AdvanceTo(Seconds(8, 0, 31));
    EXPECT_EQ(r.t.ProcRequests(), std::vector<std::string>{});
}

TEST(ConverterExecutor, StoredUnityPresetOutsideOneToTenIsNotRecalled) {
    for (int16_t unity : {0, 11}) {
        SCOPED_TRACE(unity);
        FakeRig r;
        r.t.st->settings().kv2s.KV2PresetUnity[1] = unity;   // only a hand-edited QVX.INI holds such a value
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
        qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 5, 17);
        p.Default = true;
        r.t.Add(e);
        EventRecord restore = r.t.Event(Seconds(8, 0, 0), 5);
        restore.overall.Description = "Restore";
        qvx::ProcPart& q = DeviceStation::Proc(restore, 2, Seconds(8, 0, 0), 5, 17);
        q.VideoSource = 11;   // out of range itself: only the end's restore could send
        q.EndUnity = true;
        r.t.Add(restore);
        r.t.AdvanceTo(Seconds(8, 0, 8));
        EXPECT_TRUE(r.t.kv2_sim.Received().empty());
        EXPECT_EQ(r.t.executors().Running(ExecutorKind::Proc), 0);
    }
}

// --- Alarms and GPIs ----------------------------------------------------------------------------------

TEST(AlarmExecutor, OpensTheStartAlarmAndNoneForTypeNone) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
    DeviceStation::Arm(e, e.alarm.head, Seconds(8, 0, 0), 5);
    e.alarm.StartAlarmType = qvx::kAlarmAudioVisual;
    e.alarm.StartMsg = "Feed starts: check the line";
    e.alarm.EndAlarmType = qvx::kAlarmNone;
    e.alarm.EndMsg = "never shown";
    r.t.Add(e);
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    auto alarms = r.t.st->AlarmWindows();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0]->lblMSG.Caption(), "Feed starts: check the line");
    EXPECT_TRUE(alarms[0]->Audible());
    EXPECT_EQ(r.t.st->run.AlarmBoxRequests[1], 2);
    const int beeps = r.t.services.Beeps();
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Alarm), 1);
    r.t.Advance(1000);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Alarm), 0);
    EXPECT_GT(r.t.services.Beeps(), beeps);

    r.t.AdvanceTo(Seconds(8, 0, 7));
    EXPECT_EQ(r.t.st->AlarmWindows().size(), 1u);   // the end shows nothing
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Alarm), 0);
    EXPECT_EQ(r.t.LogLines("Alarm").size(), 0u);      // an alarm writes no log line
}

TEST(AlarmExecutor, TwoAlarmsInOneSecondOpenTwoWindowsWithTheirOwnMessages) {
    FakeRig r;
    for (const char* msg : {"First", "Second"}) {
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 5);
        e.overall.Description = msg;
        DeviceStation::Arm(e, e.alarm.head, Seconds(8, 0, 0), 5);
        e.alarm.StartAlarmType = qvx::kAlarmVisualOnly;
        e.alarm.StartMsg = msg;
        r.t.Add(e);
    }
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    const auto alarms = r.t.st->AlarmWindows();
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0]->lblMSG.Caption(), "First");
    EXPECT_EQ(alarms[1]->lblMSG.Caption(), "Second");
    EXPECT_FALSE(alarms[0]->Audible());
    const int beeps = r.t.services.Beeps();
    r.t.Advance(3000);
    EXPECT_EQ(r.t.services.Beeps(), beeps);   // visual only
}

TEST(AlarmAndGpiExecutors, OneTimeEventIsDeletedByTheEndOfItsLastDevice) {
    struct Row {
        const char* what;
        int16_t last_device;
        int ticks_to_delete;   // ticks of the end element before the event is gone
    };
    const Row rows[] = {{"alarm", qvx::kAlarmSlotCode, 2}, {"GPI", qvx::kGpiSlotCode, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeRig r;
        EventRecord e = r.t.Event(Seconds(8, 0, 0), 5, qvx::kActiveOneTime);
        DeviceStation::Arm(e, e.alarm.head, Seconds(8, 0, 0), 5);
        DeviceStation::Arm(e, e.gpi.head, Seconds(8, 0, 0), 5);
        e.alarm.StartAlarmType = e.alarm.EndAlarmType = qvx::kAlarmNone;
        e.overall.LastDevice = row.last_device;
        const int index = r.t.Add(e);
        r.t.AdvanceTo(Seconds(8, 0, 5) + 0.005);   // the end elements' first ticks
        EXPECT_FALSE(r.t.table().Event(index)->IsFree());
        r.t.Advance(1000 * (row.ticks_to_delete - 1) - 10);
        EXPECT_FALSE(r.t.table().Event(index)->IsFree());
        r.t.Advance(20);
        EXPECT_TRUE(r.t.table().Event(index)->IsFree());
    }
}

// The operator edits a One Time event while the end action of its last device runs (a GPI's lasts
// two seconds, a processing amplifier's restore a few hundred milliseconds): the event is still the
// one the action belongs to, and is deleted at the action's end whatever the edit changed, so it
// does not run again on the following days.
TEST(AlarmAndGpiExecutors, OneTimeEventEditedWhileItsLastEndRunsIsStillDeleted) {
    struct Edit {
        const char* name;
        std::function<void(EventRecord&)> apply;
    };
    const Edit edits[] = {
        {"description", [](EventRecord& e) { e.overall.Description = "Evening feed (late)"; }},
        {"start and sort key",
         [](EventRecord& e) {
             e.overall.StartTime = Clock(Seconds(7, 59, 55));
             e.overall.Sort = qvx::FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
         }},
        {"dates", [](EventRecord& e) { e.overall.ToDate = e.overall.ToDate + 7 * qvx::kOneDay; }},
    };
    struct Kind {
        const char* name;
        ExecutorKind kind;
        int16_t last_device;
    };
    const Kind kinds[] = {{"GPI", ExecutorKind::Gpi, qvx::kGpiSlotCode},
                          {"proc amp", ExecutorKind::Proc, qvx::ProcSlotCode(1)}};
    for (const Kind& k : kinds) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(k.name) + ", " + edit.name);
            FakeRig r;
            EventRecord e = r.t.Event(Seconds(8, 0, 0), 5, qvx::kActiveOneTime);
            if (k.kind == ExecutorKind::Gpi) {
                DeviceStation::Arm(e, e.gpi.head, Seconds(8, 0, 0), 5);
            } else {
                qvx::ProcPart& p = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 5, 1);
                p.EndUnity = true;
                p.LockKeys = true;
            }
            e.overall.LastDevice = k.last_device;
            const int index = r.t.Add(e);
            r.t.AdvanceTo(Seconds(8, 0, 5) + 0.05);
            ASSERT_EQ(r.t.executors().Running(k.kind), 1);
            // The editor's commit stores the edited event over the one it shows.
            EventRecord edited = *r.t.table().Event(index);
            edit.apply(edited);
            ASSERT_EQ(r.t.table().Store(edited, index), index);
            r.t.AdvanceTo(Seconds(8, 0, 10));
            EXPECT_EQ(r.t.executors().Running(k.kind), 0);
            EXPECT_TRUE(r.t.table().Event(index)->IsFree());
        }
    }
}

TEST(GpiExecutor, RunsThreeTicksAndSendsNothing) {
    FakeRig r;
    EventRecord e = r.t.Event(Seconds(8, 0, 0), 10);
    DeviceStation::Arm(e, e.gpi.head, Seconds(8, 0, 0), 10);
    e.gpi.GPI = 1;
    e.gpi.StartOutput = 3;
    e.gpi.EndOutput = 4;
    r.t.Add(e);
    const std::string log_before = r.t.Log();
    r.t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Gpi), 1);
    r.t.Advance(1000);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Gpi), 1);
    r.t.Advance(1000);
    EXPECT_EQ(r.t.executors().Running(ExecutorKind::Gpi), 0);
    EXPECT_TRUE(r.ds.arrivals.empty());
    EXPECT_TRUE(r.t.proc_sim.Received().empty());
    EXPECT_TRUE(r.t.kv2_sim.Received().empty());
    EXPECT_EQ(r.t.Log(), log_before);
}

// --- The whole event against the device server and the simulators ------------------------------------

// The device server on the station's manual clock with a serial router (Sony protocol) on a
// pseudo-terminal as its router 1 and, when asked, the tape-deck simulator on a second
// pseudo-terminal as its deck 1 (COM 2), which the station knows as its deck 3.
struct BrindleRig {
    static constexpr int kDeck = 3;

    DeviceStation t;
    qvx::RouterSim router{t.loop};
    std::unique_ptr<qvx::TapeDeckSim> deck;
    qvx_test::BrindleServer ds{"brindle_automation_test"};

    explicit BrindleRig(bool with_deck = false) {
        EXPECT_TRUE(router.Ok());
        if (with_deck) {
            deck = std::make_unique<qvx::TapeDeckSim>(t.loop);
            EXPECT_TRUE(deck->Ok());
            deck->InsertTape();
        }
        std::vector<qvx_test::BrindlePort> ports{{1, qvx_test::kBrindleRouter, brindle::kProtocolSony, router.DevicePath()}};
        if (deck) ports.push_back({2, qvx_test::kBrindleDeck, 1, deck->DevicePath()});
        ds.Start(t.loop, ports);
        const int port = ds.Port();
        std::string more_ini;
        if (deck) {
            Quiesce();
            more_ini = "[VTR 3]\r\nVTR_Label=Deck 3\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Port=" +
                       std::to_string(port) + "\r\nVTR_Number=1\r\n";
        }
        t.Start(port, more_ini);
    }
    ~BrindleRig() {
        t.st.reset();
        ds.reset();
    }
    // Lets the serial line deliver what the device server wrote (bounded, in real time).
    bool Settle(size_t bytes) {
        return qvx_test::RunLoopUntil(t.loop, [&] { return router.Received().size() >= bytes; });
    }

    // With the deck, the device server polls it all the time and its commands wait for the
    // deck's answers: time moves one millisecond at a time and both serial lines are let settle
    // after each, as on real lines.
    void Step(int ms) {
        for (int i = 0; i < ms; ++i) {
            t.Advance(1);
            Quiesce();
        }
    }
    void StepTo(double seconds) {
        const double now = t.store->NowSeconds();
        if (seconds > now) Step(static_cast<int>(std::llround((seconds - now) * 1000.0)));
    }
    // Waits (in real time, bounded) until every byte on both lines has reached its reader.
    void Quiesce() {
        std::vector<std::pair<int, qvx::PtyLine*>> lines{{1, &router.line()}};
        if (deck) lines.emplace_back(2, &deck->line());
        if (!ds.Quiesce(t.loop, lines)) ADD_FAILURE() << "a serial line did not settle";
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
    // The loop's clock when the router line's byte at `offset` arrived (-1: not yet).
    int64_t RouterByteArrivedAt(size_t offset) const {
        size_t seen = 0;
        for (const auto& a : router.Arrivals()) {
            seen += a.bytes.size();
            if (offset < seen) return a.at_ms;
        }
        return -1;
    }
};

// The weekly event's units, alarm and GPI, all from 08:00:00 for 20 s: processing amplifier 1
// recalls its stored settings, converter 1 preset 6, an audio-visual alarm with `message`, GPI 1.
void AddUnitsAlarmAndGpi(EventRecord& e, const std::string& message) {
    qvx::ProcPart& proc = DeviceStation::Proc(e, 1, Seconds(8, 0, 0), 20, 1);
    proc.Default = true;   // the unit's stored settings recalled
    qvx::ProcPart& conv = DeviceStation::Proc(e, 2, Seconds(8, 0, 0), 20, 17);
    conv.VideoSource = 6;
    DeviceStation::Arm(e, e.alarm.head, Seconds(8, 0, 0), 20);
    e.alarm.StartAlarmType = qvx::kAlarmAudioVisual;
    e.alarm.StartMsg = message;
    DeviceStation::Arm(e, e.gpi.head, Seconds(8, 0, 0), 20);
    e.gpi.GPI = 1;
    e.gpi.StartOutput = 1;
}

TEST(DeviceActions, WeeklyEventTakesTheRouterSetsTheUnitsRaisesTheAlarmAndRunsTheGpi) {
    BrindleRig b;
    DeviceStation& t = b.t;
    t.procs().ProcLuma[1] = 100;
    t.procs().ProcChroma[1] = 140;
    EventRecord e = t.Event(Seconds(8, 0, 0), 20);
    // Wednesdays only: today is one.
    e.overall.Days = {false, false, false, true, false, false, false};
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 20);
    AddUnitsAlarmAndGpi(e, "Evening feed is on air");
    e.overall.LastDevice = qvx::kGpiSlotCode;
    const int index = t.Add(e);

    t.AdvanceTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_TRUE(b.router.Received().empty());
    EXPECT_TRUE(t.st->AlarmWindows().empty());

    t.AdvanceTo(Seconds(8, 0, 0) + 0.05);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusStarted);
    const std::string take = "C 1111111100050012CAM 1   VTR 1   ";
    const std::string on_line = brindle::BuildSonyRouterTake(take);
    ASSERT_FALSE(on_line.empty());
    ASSERT_TRUE(b.Settle(on_line.size()));
    EXPECT_EQ(b.router.Received(), on_line);
    ASSERT_EQ(t.st->AlarmWindows().size(), 1u);
    EXPECT_EQ(t.st->AlarmWindows()[0]->lblMSG.Caption(), "Evening feed is on air");

    t.Advance(1000);
    ASSERT_TRUE(b.Settle(2 * on_line.size()));
    EXPECT_EQ(b.router.Received(), on_line + on_line);   // the take again, a second later

    t.AdvanceTo(Seconds(8, 0, 5));
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kLuma), 100);
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kChroma), 140);
    EXPECT_EQ(t.ProcRequests().size(), 17u);
    EXPECT_EQ(t.kv2_sim.RecalledPreset(), 6);
    for (auto k : {ExecutorKind::Router, ExecutorKind::Proc, ExecutorKind::Alarm, ExecutorKind::Gpi})
        EXPECT_EQ(t.executors().Running(k), 0);
    EXPECT_EQ(b.router.Received().size(), 2 * on_line.size());

    const auto lines = t.LogLines("Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) "
                                  "Destination:0012(VTR 1   ) Event Details: From Date:");
    EXPECT_EQ(lines.size(), 1u);

    t.AdvanceTo(Seconds(8, 0, 23));
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);
    EXPECT_EQ(b.router.Received().size(), 2 * on_line.size());   // the end takes nothing
}

// The whole weekly event on one device server that drives both the router and the tape deck:
// the router take, the deck roll, the processing amplifier's stored settings, the converter's
// preset, the alarm and the GPI all start at the event's time, and the deck stops at its end.
TEST(DeviceActions, WeeklyEventRollsTheDeckTakesTheRouterSetsTheUnitsRaisesTheAlarmAndRunsTheGpi) {
    BrindleRig b(true);
    DeviceStation& t = b.t;
    namespace cmd = qvx::vtr_command;
    t.procs().ProcLuma[1] = 100;
    t.procs().ProcChroma[1] = 140;
    EventRecord e = t.Event(Seconds(8, 0, 0), 20);
    e.overall.Description = "Weekly feed";
    e.overall.Days = {false, false, false, true, false, false, false};   // Wednesdays: today is one
    DeviceStation::Router(e, 1, Seconds(8, 0, 0), 20);
    qvx::VtrPart& roll = e.vtr[0];
    DeviceStation::Arm(e, roll.head, Seconds(8, 0, 0), 20);
    roll.VTR = BrindleRig::kDeck;
    roll.StartCommand = cmd::kRecord;
    roll.EndCommand = cmd::kStop;
    roll.StartCueTC = "00:00:00;00";
    roll.EndCueTC = "00:00:00;00";
    AddUnitsAlarmAndGpi(e, "Weekly feed is on air");
    e.overall.LastDevice = qvx::VtrSlotCode(1);
    const int index = t.Add(e);

    // Before its time nothing moves.
    b.StepTo(Seconds(7, 59, 59) + 0.9);
    EXPECT_TRUE(b.router.Received().empty());
    EXPECT_EQ(b.DeckBlocks(), std::vector<std::string>{});
    EXPECT_EQ(b.deck->transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_TRUE(t.st->AlarmWindows().empty());
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusWaiting);
    EXPECT_EQ(t.ProcRequests(), std::vector<std::string>{});
    EXPECT_TRUE(t.kv2_sim.Received().empty());

    // At its time: the take on the router's line, the alarm window, the deck records.
    b.StepTo(Seconds(8, 0, 0) + 0.05);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusStarted);
    const std::string take = "C 1111111100050012CAM 1   VTR 1   ";
    const std::string on_line = brindle::BuildSonyRouterTake(take);
    ASSERT_FALSE(on_line.empty());
    EXPECT_EQ(b.router.Received(), on_line);
    ASSERT_EQ(t.st->AlarmWindows().size(), 1u);
    EXPECT_EQ(t.st->AlarmWindows()[0]->lblMSG.Caption(), "Weekly feed is on air");
    EXPECT_EQ(t.st->run.AlarmBoxRequests[1], 2);

    // The take again a second later; the deck has its three record commands and records.
    b.StepTo(Seconds(8, 0, 6));
    EXPECT_EQ(b.router.Received(), on_line + on_line);
    const int64_t first = b.RouterByteArrivedAt(0), second = b.RouterByteArrivedAt(on_line.size());
    EXPECT_NEAR(static_cast<double>(second - first), 1000.0, 20.0);
    EXPECT_EQ(b.DeckBlocks(), (std::vector<std::string>{"20 02 22", "20 02 22", "20 02 22"}));
    EXPECT_EQ(b.deck->transport(), qvx::TapeDeckSim::Transport::Recording);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    EXPECT_EQ(t.LogLines("VTR3"), std::vector<std::string>{"VTR3 Record (start of event).   Event Details:" +
                                                           qvx::FormatVtrEventDetails(t.table(), index, 1)});
    EXPECT_EQ(t.LogLines("Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) "
                         "Destination:0012(VTR 1   ) Event Details: From Date:")
                  .size(),
              1u);
    // The processing amplifier ends with its stored settings, the converter on its preset.
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kLuma), 100);
    EXPECT_EQ(t.proc_sim.Setting(qvx::proc::kChroma), 140);
    EXPECT_EQ(t.ProcRequests().size(), 17u);
    EXPECT_EQ(t.kv2_sim.RecalledPreset(), 6);
    for (auto k : {ExecutorKind::Router, ExecutorKind::Vtr, ExecutorKind::Proc, ExecutorKind::Alarm, ExecutorKind::Gpi})
        EXPECT_EQ(t.executors().Running(k), 0);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusStarted);

    // The end: the deck stops, the router takes nothing, everything unloads, the event ends.
    b.StepTo(Seconds(8, 0, 26));
    EXPECT_EQ(b.DeckBlocks(), (std::vector<std::string>{"20 00 20", "20 00 20", "20 00 20"}));
    EXPECT_EQ(b.deck->transport(), qvx::TapeDeckSim::Transport::Stopped);
    EXPECT_EQ(t.LogLines("VTR3 Stop (end of event).   Event Details:").size(), 1u);
    EXPECT_EQ(b.router.Received(), on_line + on_line);
    EXPECT_EQ(t.kv2_sim.RecalledPreset(), 6);
    EXPECT_TRUE(t.automation->ProblemWindows().empty());
    for (auto k : {ExecutorKind::Router, ExecutorKind::Vtr, ExecutorKind::Proc, ExecutorKind::Alarm, ExecutorKind::Gpi})
        EXPECT_EQ(t.executors().Running(k), 0);
    EXPECT_EQ(t.table().Event(index)->overall.Status, qvx::kStatusEnded);

    // Thursday at its time: nothing.
    b.router.Clear();
    t.proc_sim.ClearReceived();
    t.clock.SetLocal({2026, 1, 8, 7, 59, 59, 900, 4});
    b.Step(1100);
    EXPECT_TRUE(b.router.Received().empty());
    EXPECT_EQ(b.DeckBlocks(), std::vector<std::string>{});
    EXPECT_EQ(t.ProcRequests(), std::vector<std::string>{});
    EXPECT_EQ(t.st->AlarmWindows().size(), 1u);
    for (auto k : {ExecutorKind::Router, ExecutorKind::Vtr, ExecutorKind::Proc, ExecutorKind::Alarm, ExecutorKind::Gpi})
        EXPECT_EQ(t.executors().Running(k), 0);
}

}  // namespace
