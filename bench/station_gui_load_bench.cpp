// The busy station of station_load_bench with its windows drawn: the same station (every
// subsystem, the manual clock, twelve channels of one domain on the video server simulator on
// loopback, twelve channel panels, the QC view and the EventBase view, and every 3 s a clip added
// to the catalogue and a recording event stored), with the main window, a VTR view and the router
// view open too, all drawn by the Qt front end on the offscreen platform after every tenth of a
// second. Prints the processor time of each block of station time, the events the EventBase then
// holds, the number of Qt widgets then alive and the timers armed on the station's loop: a tick
// whose work grows with the catalogue, the EventBase or the run's age shows as a column that
// climbs, and a window part that is made and never let go as a widget count that climbs.
// StepStation is a function of its own, so that an instruction count can be taken of the ticks
// alone (valgrind --tool=callgrind --toggle-collect='*StepStation*'). Under callgrind started with
// --instr-atstart=no, the first two blocks and the last two are counted, each in a dump of its own
// ("block N"): callgrind_annotate of the first and the last shows what grew.
//
// DEVICES 1 adds the device room: deck 1 and router 1 on the device server (brindle, in this
// process, on the station's loop) driving a tape-deck and a router simulator on pseudo-terminals,
// the lines let settle after every step; each event then also takes a source on the router, one
// event in 3 s of station time plays the deck and stops it, and the line gives the deck's command
// blocks and the router's takes so far. EVENT_MS is the time between events (3000). Each line also
// gives the block's instructions per event in millions (user space, all the process's threads),
// which a busy machine does not move; -1 where the processor's counters cannot be read (a virtual
// machine: count them with callgrind then).
//
//   station_gui_load_bench [BLOCKS=6] [CLIPS_AT_START=0] [EVENTS_AT_START=0] [BLOCK_SECONDS=120]
//                          [DEVICES=0] [EVENT_MS=3000]
#include <sys/resource.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/station_subsystems.h"
#include <stdlib.h>

#include <memory>

#include "forms/forms.h"
#include "gui/application.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/station.h"
#include "station/main_window.h"
#include "core/view_registry.h"
#include "eventbase/eventbase_roles.h"
#include "core/dates.h"
#include "eventbase/event_record.h"
#include "station/view_windows.h"
#include "tools/video_server_sim.h"
#include "sim_station_home.h"
#include "vozavivav/clip_store_link.h"
#include "load_devices.h"
#include "load_events.h"

namespace {

constexpr int kChannels = 12;

// A tenth of a second of the station and Qt's drawing after it (a function of its own, so that
// an instruction count can be taken of it alone).
__attribute__((noinline)) void StepStation(platform::ManualClock& clock) {
    clock.Advance(std::chrono::milliseconds(100));
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 6;
    const int at_start = argc > 2 ? std::atoi(argv[2]) : 0;
    const int block_seconds = argc > 4 ? std::max(3, std::atoi(argv[4])) : 120;
    const bool with_devices = argc > 5 && std::atoi(argv[5]) != 0;
    const int event_ms = argc > 6 ? std::max(100, std::atoi(argv[6]) / 100 * 100) : 3000;
    setenv("QVX_LOOPBACK_ONLY", "1", 1);

    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::VideoServerSim sim{loop};
    for (int ch = 1; ch <= kChannels; ++ch) sim.AddChannel({ch, "127.0.0.1", 0, 1, 1});
    qvx_bench::RecordedClips clips(sim);
    for (int n = 0; n < at_start; ++n) clips.Add();
    sim.options().storage_count_second = at_start;

    std::unique_ptr<qvx_bench::LoadDevices> devices;
    if (with_devices) devices = std::make_unique<qvx_bench::LoadDevices>(loop);
    bench::SimStationHome sim_home("station_load", sim, kChannels);
    const std::string& home = sim_home.home;
    if (devices) std::ofstream(home + "/QVX.INI", std::ios::binary | std::ios::app) << devices->StationIni();
    int qargc = 1;
    char qname[] = "station_gui_load_bench";
    char* qargv[] = {qname, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto st = sim_home.MakeStation(loop);
    auto session = std::make_unique<gui::GuiSession>(qargc, qargv, loop, sim_home.desktop);
    qvx::InstallStationSubsystems(*st);
    st->Start();
    clock.Advance(std::chrono::milliseconds(3000));
    for (int waited = 0; st->splash() != nullptr && waited < 600000; waited += 100)
        clock.Advance(std::chrono::milliseconds(100));
    qvx::frmLogin& l = st->login();
    l.Open();
    l.txtName.UserTyped("admin");
    l.txtPass.UserTyped("admin");
    l.cmdOK.Click();
    clock.Advance(std::chrono::milliseconds(2000));

    st->main_window().Show();
    auto& views = st->views();
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int slot = views.OpenNewView(qvx::ViewKindId::ServerView);
        views.SetSelection(qvx::ViewKindId::ServerView, slot, static_cast<int16_t>(ch));
    }
    views.ShowView(qvx::ViewKindId::QcView, false);
    views.ShowView(qvx::ViewKindId::EventView, false);
    views.OpenNewView(qvx::ViewKindId::VtrView);
    views.ShowView(qvx::ViewKindId::RouterView, false);
    clock.Advance(std::chrono::milliseconds(5000));

    auto* events = st->roles().Find<qvx::EventBaseEditing>();
    // The deck's events 3 s apart or more, so that one ends before the next starts.
    const int deck_every = with_devices ? (3000 + event_ms - 1) / event_ms : 0;
    qvx_bench::LoadEvents load_events(events, clock, kChannels, deck_every);

    // Events of earlier in the run, long over.
    const int events_at_start = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int n = 0; n < events_at_start; ++n) load_events.Add(n + 1 == events_at_start, -1200.0 + n);
    clock.Advance(std::chrono::milliseconds(10000));

    const qvx_bench::InstructionCount instructions;
    std::printf("block  clips_in_table  events  stored  cpu_ms_per_station_second  widgets  timers  minstr_per_event%s\n",
                devices ? "  deck_blocks  router_takes" : "");
    const int events_a_block = std::max(1, block_seconds * 1000 / event_ms);
    for (int b = 0; b < blocks; ++b) {
        const bool counted = b < 2 || b >= blocks - 2;
        if (counted) CALLGRIND_START_INSTRUMENTATION;
        const double cpu0 = qvx_bench::CpuSeconds();
        const long long in0 = instructions.Now();
        for (int e = 0; e < events_a_block; ++e) {
            clips.Add();
            load_events.Add(true, 5.0);
            for (int k = 0; k < event_ms / 100; ++k) {
                StepStation(clock);
                if (devices) devices->Settle();
            }
        }
        const double cpu = qvx_bench::CpuSeconds() - cpu0;
        const double minstr = in0 < 0 ? -1.0 : static_cast<double>(instructions.Now() - in0) / 1e6 / events_a_block;
        const qvx::VozavIvavTable* t = st->clip_store().store().Table(1);
        const double station_seconds = events_a_block * event_ms / 1000.0;
        std::printf("%5d  %14d  %6d  %6d  %8.2f  %7lld  %6zu  %8.2f", b + 1, t ? t->RowCount : -1, load_events.Added(),
                    load_events.Stored(), cpu * 1000.0 / station_seconds,
                    static_cast<long long>(QApplication::allWidgets().size()), loop.ArmedTimerCount(), minstr);
        if (devices) std::printf("  %11zu  %12zu", devices->DeckBlocks(), devices->RouterTakes());
        std::printf("\n");
        std::fflush(stdout);
        if (counted) {
            const std::string name = "block " + std::to_string(b + 1);
            CALLGRIND_DUMP_STATS_AT(name.c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
        }
    }
    st.reset();
    session.reset();
    devices.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return ec ? 1 : 0;
}
