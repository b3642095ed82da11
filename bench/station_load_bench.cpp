// A busy station's own processor time as its server's catalogue and its EventBase grow: the
// whole station (every subsystem), headless on the manual clock, twelve channels of one domain on
// the video server simulator (loopback), twelve channel panels, the QC view and the EventBase view
// open, and every 3 s a clip added to the server's catalogue and a recording event stored as the
// event editor stores one. Prints the processor time (station and simulator) of each block of
// 120 s of station time with the clips and events the station then holds: a tick whose work grows
// with the catalogue or with the run's age shows as a column that climbs. CLIPS_AT_START clips
// stand in the catalogue before the start (the list load reads them), EVENTS_AT_START events that
// ran and ended earlier in the day stand in the EventBase.
//
//   station_load_bench [BLOCKS=6] [CLIPS_AT_START=0] [EVENTS_AT_START=0]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/station_subsystems.h"
#include <stdlib.h>

#include <memory>

#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/login_window.h"
#include "station/splash_window.h"
#include "station/station.h"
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

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 6;
    const int at_start = argc > 2 ? std::atoi(argv[2]) : 0;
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
    auto st = sim_home.MakeStation(loop);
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

    auto& views = st->views();
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int slot = views.OpenNewView(qvx::ViewKindId::ServerView);
        views.SetSelection(qvx::ViewKindId::ServerView, slot, static_cast<int16_t>(ch));
    }
    views.ShowView(qvx::ViewKindId::QcView, false);
    views.ShowView(qvx::ViewKindId::EventView, false);
    clock.Advance(std::chrono::milliseconds(5000));

    auto* events = st->roles().Find<qvx::EventBaseEditing>();
    qvx_bench::LoadEvents load_events(events, clock, kChannels);

    // Events of earlier in the run, long over.
    const int events_at_start = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int n = 0; n < events_at_start; ++n) load_events.Add(n + 1 == events_at_start, -1200.0 + n);
    clock.Advance(std::chrono::milliseconds(10000));

    std::printf("block  clips_in_table  events  cpu_ms_per_station_second\n");
    for (int b = 0; b < blocks; ++b) {
        const double cpu0 = qvx_bench::CpuSeconds();
        for (int s = 0; s < 120; s += 3) {
            clips.Add();
            load_events.Add(true, 5.0);
            clock.Advance(std::chrono::milliseconds(3000));
        }
        const double cpu = qvx_bench::CpuSeconds() - cpu0;
        const qvx::VozavIvavTable* t = st->clip_store().store().Table(1);
        std::printf("%5d  %14d  %6d  %8.2f\n", b + 1, t ? t->RowCount : -1, load_events.Added(), cpu * 1000.0 / 120.0);
        std::fflush(stdout);
    }
    st.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return ec ? 1 : 0;
}
