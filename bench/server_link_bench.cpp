// The server channel link with 96 channels served by the simulator on loopback, on the manual
// clock: each iteration runs one second of station time (1000 pump ticks and every timer due),
// so the CPU time per iteration is the CPU the link costs per second of operation.
//
//   BM_IdleStation/qc_view:0   96 channels online, nothing shown: pump, slow poll, watchdogs
//   BM_IdleStation/qc_view:1   the QC view open: every idle channel polled on its share
//   BM_FullQueues              every channel's queue kept full: datagrams the pump sends per
//                              second of station time and per CPU second
//   BM_PanelsAndQc             twelve channels in panels and the QC view's page of 32 picons
//                              (about 400 idle polls a second): the pump's turns and looks with
//                              many channels to pass over, the simulator's answers included
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "tools/video_server_sim.h"
#include "server_link/link_records.h"

namespace {

struct Station {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::VideoServerSim sim{loop};
    qvx::ServerLink link{loop, qvx::LinkServices{}};

    Station() {
        qvx::LinkConfig config;
        for (int ch = 1; ch <= 96; ++ch) {
            sim.AddChannel({ch, "127.0.0.1", 0, 1});
            auto& c = config.channels[ch];
            c.enabled = true;
            c.address = "127.0.0.1";
            c.port = std::to_string(sim.Port(ch));
        }
        link.Start(config);
        link.StartWatchdogs();
        link.StartPeriodicRequests();
        // Bring every channel online.
        for (int ch = 1; ch <= 96; ++ch) link.SendChannelCommand(ch, qvx::server_command::kStatusSense, 0, false);
        clock.Advance(std::chrono::milliseconds(3000));
    }
    int64_t Answered() const { return sim.DatagramsAnswered(); }
};

void BM_IdleStation(benchmark::State& state) {
    Station s;
    s.link.QCViewChannel = state.range(0) ? 0 : -1;
    s.clock.Advance(std::chrono::milliseconds(1000));
    const int64_t before = s.Answered();
    for (auto _ : state) s.clock.Advance(std::chrono::milliseconds(1000));
    int online = 0;
    for (int ch = 1; ch <= 96; ++ch) online += s.link.Online(ch) ? 1 : 0;
    state.counters["channels_online"] = online;
    state.counters["datagrams_per_station_s"] =
        static_cast<double>(s.Answered() - before) / static_cast<double>(state.iterations());
    state.SetLabel("CPU time per iteration = CPU per second of station time");
}
BENCHMARK(BM_IdleStation)->ArgName("qc_view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PanelsAndQc(benchmark::State& state) {
    Station s;
    for (int slot = 1; slot <= 12; ++slot) s.link.WindowChannel[static_cast<size_t>(slot)] = slot;
    s.link.QCViewChannel = 0;
    for (int ch = 13; ch <= 44; ++ch) s.link.QCPiconShown[static_cast<size_t>(ch)] = true;
    s.clock.Advance(std::chrono::milliseconds(1000));
    const int64_t before = s.Answered();
    for (auto _ : state) s.clock.Advance(std::chrono::milliseconds(1000));
    state.counters["datagrams_per_station_s"] =
        static_cast<double>(s.Answered() - before) / static_cast<double>(state.iterations());
    state.SetLabel("CPU time per iteration = CPU per second of station time");
}
BENCHMARK(BM_PanelsAndQc)->Unit(benchmark::kMillisecond);

void BM_FullQueues(benchmark::State& state) {
    Station s;
    const std::string block = qvx::server_command::kPlay.Block();
    int64_t sent = 0;
    for (auto _ : state) {
        // Keep every queue full: topped up to 19 commands per channel before every pump tick.
        const int64_t before = s.Answered();
        for (int ms = 0; ms < 1000; ++ms) {
            for (int ch = 1; ch <= 96; ++ch) {
                qvx::ChannelLinkRecord& c = *qvx::LinkRecords::Channel(s.link, ch);
                while (c.queued < 19) s.link.SendChannelCommand(ch, block, 0, false);
            }
            s.clock.Advance(std::chrono::milliseconds(1));
        }
        sent += s.Answered() - before;
    }
    state.counters["datagrams_per_station_s"] =
        static_cast<double>(sent) / static_cast<double>(state.iterations());
    state.counters["datagrams_per_cpu_s"] = benchmark::Counter(static_cast<double>(sent),
                                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullQueues)->Unit(benchmark::kMillisecond);

}  // namespace
