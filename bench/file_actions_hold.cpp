// How long the operator's whole-file actions hold a busy station's loop, and whether the
// scheduler's starts meanwhile go out on time: the whole station (every subsystem), headless on
// the real clock, four channels on the video server simulator (loopback), the EventBase view
// open, EVENTS events in the EventBase of which one starts a recording every second on the next
// channel. Each action is taken as the operator takes it (the list window's Save and Open
// pictures clicked, General Settings opened and Apply And Save pressed, as it stands and with an
// EventBase colour changed, which lists the events again) and the station run until it is done
// (its QVX.INI rewrites included) and a second more. Prints, for each action, the time the click
// itself took, the longest time the loop went without a turn (a 1 ms timer's longest gap) and
// every start due meanwhile with how late its datagram reached the server after it was due,
// beside the same at rest.
//
//   file_actions_hold [EVENTS=10000] [ROUNDS=3]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/station_subsystems.h"
#include "core/dates.h"
#include "core/view_registry.h"
#include "eventbase/event_record.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/timer.h"
#include "settings_ui/general_settings.h"
#include "station/login_window.h"
#include "station/main_window.h"
#include "station/splash_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tools/video_server_sim.h"
#include "sim_station_home.h"

namespace {

constexpr int kChannels = 4;

struct Hold {
    int64_t longest_ms = 0;
    int64_t last_ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    setenv("QVX_LOOPBACK_ONLY", "1", 1);

    platform::RealClock clock;
    platform::EventLoop loop{clock};
    qvx::VideoServerSim sim{loop};
    for (int ch = 1; ch <= kChannels; ++ch) sim.AddChannel({ch, "127.0.0.1", 0, 1, 1});
    bench::SimStationHome sim_home("file_actions", sim, kChannels);
    const std::string& home = sim_home.home;
    auto st = sim_home.MakeStation(loop);
    qvx::InstallStationSubsystems(*st);
    auto run_for = [&](int64_t ms) {
        const int64_t until = clock.NowMs() + ms;
        while (clock.NowMs() < until) loop.RunOnce(static_cast<int>(std::max<int64_t>(1, until - clock.NowMs())));
    };
    st->Start();
    run_for(3000);
    for (int waited = 0; st->splash() != nullptr && waited < 600000; waited += 100) run_for(100);
    qvx::frmLogin& l = st->login();
    l.Open();
    l.txtName.UserTyped("admin");
    l.txtPass.UserTyped("admin");
    l.cmdOK.Click();
    run_for(1000);
    st->views().ShowView(qvx::ViewKindId::EventView, false);
    qvx::EventBaseStore* store = st->FindSubsystem<qvx::EventBaseStore>();
    if (!store) return 1;

    // The EventBase: a recording start every second for the next ten minutes, each on the next
    // channel, and the rest events that ran and ended earlier today.
    const platform::LocalDateTime now = clock.LocalNow();
    const double now_s = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0;
    const int64_t now_ms = clock.NowMs();
    const double first = std::ceil(now_s) + 2;
    auto steady_of = [&](double seconds) { return now_ms + static_cast<int64_t>((seconds - now_s) * 1000.0); };
    const int starts = std::min(events, 600);
    const qvx::DateValue today = qvx::DateOf(now);
    for (int n = 0; n < events; ++n) {
        qvx::EventRecord e;
        // Every day (a one-time event is deleted once run, and each deletion lists the table again).
        e.overall.FromDate = today - qvx::kOneDay;
        e.overall.ToDate = today + qvx::kOneDay;
        e.overall.Days.fill(true);
        e.overall.Active = qvx::kActiveActive;
        e.overall.Sort = "hold" + std::to_string(n);
        e.overall.Description = "Hold " + std::to_string(n);
        e.overall.LastDevice = 1;
        qvx::ServerPart& p = e.server[0];
        p.head.Enabled = true;
        p.head.Days.fill(true);
        p.Command = 2;
        p.Server = static_cast<int16_t>(1 + n % kChannels);
        if (n < starts) {
            p.head.StartSeconds = first + n;
            p.head.EndSeconds = first + n + 2;
        } else {
            p.head.StartSeconds = 60;
            p.head.EndSeconds = 62;
            p.head.LastStartDate = today;
            p.head.LastEndDate = today;
            e.overall.Status = qvx::kStatusEnded;
        }
        store->table().Store(e);
    }
    store->EditorStoredEvent(0);   // told as the editor tells a stored event: the scheduler takes them
    const std::string big = home + "/big.ebf";
    const std::string small = home + "/small.ebf";
    {
        qvx::EventTable fifty;
        for (int n = 0; n < 50; ++n) fifty.Store(store->table().Records()[static_cast<size_t>(events - n)]);
        if (qvx::SaveEventBase(fifty, small)) return 1;
    }
    run_for(1000);

    Hold hold;
    platform::Timer ticker(loop, 1, false);
    ticker.OnTimer = [&] {
        const int64_t t = clock.NowMs();
        hold.longest_ms = std::max(hold.longest_ms, t - hold.last_ms);
        hold.last_ms = t;
    };
    ticker.SetEnabled(true);
    qvx::frmEvent& view = store->EventWindow();

    // Runs `action`, then the station until its file work ended and a second more; prints the
    // longest hold and the starts that reached the server meanwhile.
    auto measure = [&](const char* name, const std::function<void()>& action) {
        for (int ch = 1; ch <= kChannels; ++ch) sim.Channel(ch)->ClearReceived();
        hold.longest_ms = 0;
        hold.last_ms = clock.NowMs();
        const int64_t from = clock.NowMs();
        action();
        const int64_t click_ms = clock.NowMs() - from;
        while (store->FileWorkRunning()) loop.RunOnce(5);
        const int64_t work_ms = clock.NowMs() - from;
        run_for(1000);
        std::vector<int64_t> late;
        for (int ch = 1; ch <= kChannels; ++ch) {
            for (const qvx::SimCodec::Received& r : sim.Channel(ch)->ReceivedDatagrams()) {
                if (std::getenv("QVX_HOLD_DEBUG") && r.datagram.size() >= 7 && r.datagram[5] == 0x20) {
                    std::string hex;
                    for (size_t i = 0; i < std::min<size_t>(r.datagram.size(), 12); ++i) {
                        char b[4];
                        std::snprintf(b, sizeof b, "%02x ", r.datagram[i] & 0xFF);
                        hex += b;
                    }
                    std::printf("  ch %d at %lld: %s\n", ch, static_cast<long long>(r.at_ms - from), hex.c_str());
                }
                if (r.datagram.size() < 7 || r.datagram[5] != 0x20 || r.datagram[6] != 0x02) continue;
                const double index = std::round(static_cast<double>(r.at_ms - steady_of(first)) / 1000.0);
                late.push_back(r.at_ms - steady_of(first + index));
            }
        }
        std::sort(late.begin(), late.end());
        std::string list;
        for (int64_t v : late) list += " " + std::to_string(v);
        std::printf("%-22s click %4lld ms  done after %5lld ms  longest hold %4lld ms  starts %zu, late (ms):%s\n",
                    name, static_cast<long long>(click_ms), static_cast<long long>(work_ms),
                    static_cast<long long>(hold.longest_ms), late.size(), list.c_str());
        std::fflush(stdout);
    };

    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d, %d events listed\n", round, store->table().StoredCount());
        measure("at rest", [] {});
        if (round == 1 && std::getenv("QVX_HOLD_DEBUG")) {
            for (int ch = 1; ch <= kChannels; ++ch)
                for (const qvx::SimCodec::Received& r : sim.Channel(ch)->ReceivedDatagrams())
                    if (r.datagram.size() >= 8) std::printf("ch %d %02x %02x\n", ch, r.datagram[6] & 0xFF, r.datagram[7] & 0xFF);
            std::printf("master %d\n", st->run.MasterActive ? 1 : 0);
        }
        measure("Save (list window)", [&] {
            sim_home.services.QueueSaveFile(big);
            view.imgTB(3).Click();
        });
        measure("Open (list window)", [&] {
            sim_home.services.QueueOpenFile(big);
            view.imgTB(2).Click();
        });
        // The dialog opened first (its own action), then Apply And Save measured.
        platform::Form* d = st->dialogs().Open(qvx::DialogId::SetGen);
        run_for(500);
        auto* ok = d ? dynamic_cast<platform::CommandButton*>(d->FindControl("cmdOK")) : nullptr;
        measure("General Apply And Save", [&] {
            if (ok) ok->Click();
        });
        // The same with an EventBase colour changed: the one change that lists the events again.
        auto* gen = dynamic_cast<qvx::frmSetGen*>(st->dialogs().Open(qvx::DialogId::SetGen));
        run_for(500);
        if (gen) {
            gen->lblEVCOLOR(1).SetBackColor(gen->lblEVCOLOR(1).BackColor() ^ 0x000001);
            measure("Apply, colour changed", [&] { gen->cmdOK.Click(); });
        }
        measure("Open 50 after 10,000", [&] {
            sim_home.services.QueueOpenFile(small);
            view.imgTB(2).Click();
        });
        measure("Open 10,000 after 50", [&] {
            sim_home.services.QueueOpenFile(big);
            view.imgTB(2).Click();
        });
    }
    ticker.SetEnabled(false);
    st.reset();
    if (std::getenv("QVX_HOLD_DEBUG")) {
        std::printf("home kept: %s\n", home.c_str());
    } else {
        std::filesystem::remove_all(home);
    }
    return 0;
}
