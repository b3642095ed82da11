// The busy station of station_load_bench with its windows drawn: the same station (every
// subsystem, the manual clock, twelve channels of one domain on the video server simulator on
// loopback, twelve channel panels, the QC view and the EventBase view, and every 3 s a clip added
// to the catalogue and a recording event stored), with the main window, a VTR view and the router
// view open too, all drawn by the Qt front end on the offscreen platform after every tenth of a
// second. Prints the processor time of each block of station time, and the number of Qt widgets
// then alive: a tick whose work grows with the catalogue, the EventBase or the run's age shows as
// a column that climbs, and a window part that is made and never let go as a widget count that
// climbs. StepStation is a function of its own, so that an instruction count can be taken of the
// ticks alone (valgrind --tool=callgrind --toggle-collect='*StepStation*').
//
//   station_gui_load_bench [BLOCKS=6] [CLIPS_AT_START=0] [EVENTS_AT_START=0] [BLOCK_SECONDS=120]
#include <sys/resource.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    setenv("QVX_LOOPBACK_ONLY", "1", 1);

    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::VideoServerSim sim{loop};
    for (int ch = 1; ch <= kChannels; ++ch) sim.AddChannel({ch, "127.0.0.1", 0, 1, 1});
    qvx_bench::RecordedClips clips(sim);
    for (int n = 0; n < at_start; ++n) clips.Add();
    sim.options().storage_count_second = at_start;

    bench::SimStationHome sim_home("station_load", sim, kChannels);
    const std::string& home = sim_home.home;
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
    qvx_bench::LoadEvents load_events(events, clock, kChannels);

    // Events of earlier in the run, long over.
    const int events_at_start = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int n = 0; n < events_at_start; ++n) load_events.Add(n + 1 == events_at_start, -1200.0 + n);
    clock.Advance(std::chrono::milliseconds(10000));

    std::printf("block  clips_in_table  events  cpu_ms_per_station_second  widgets\n");
    for (int b = 0; b < blocks; ++b) {
        const double cpu0 = qvx_bench::CpuSeconds();
        for (int s = 0; s < block_seconds; s += 3) {
            clips.Add();
            load_events.Add(true, 5.0);
            for (int k = 0; k < 30; ++k) StepStation(clock);
        }
        const double cpu = qvx_bench::CpuSeconds() - cpu0;
        const qvx::VozavIvavTable* t = st->clip_store().store().Table(1);
        std::printf("%5d  %14d  %6d  %8.2f  %7lld\n", b + 1, t ? t->RowCount : -1, load_events.Added(), cpu * 1000.0 / block_seconds,
                    static_cast<long long>(QApplication::allWidgets().size()));
        std::fflush(stdout);
    }
    st.reset();
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return ec ? 1 : 0;
}
