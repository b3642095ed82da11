// Every window of the whole station (all its subsystems) on screen (Qt's offscreen platform),
// opened and closed by its close box thirty times: a closed window leaves nothing of itself alive
// (no form, no widget, no armed timer, no subscription to a channel, a device, the ID information
// or the settings), and what it took of the memory comes back, so a station whose operators open
// and close dialogs all day does not grow with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define QVX_TEST_ASAN_HEAP 1
#endif
#endif

#include "apps/station_subsystems.h"
#include "core/view_registry.h"
#include "device_link/device_link.h"
#include "device_link/device_roles.h"
#include "gui/application.h"
#include "gui/renderer.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "station/dialog_windows.h"
#include "station/station_roles.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/gui_test_support.h"

using namespace station_test;

namespace {

size_t LiveHeapBytes() {
#ifdef QVX_TEST_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What of the station's windows is alive.
struct Census {
    size_t forms = 0, widgets = 0, timers = 0, channel_watches = 0, device_watches = 0, id_watches = 0,
           settings_listeners = 0;
    // The same windows alive. Armed timers: the station's resting timers (the send pump, the
    // scheduler) arm and rest with what runs, so one more or less is the moment, not a window; a
    // timer a closed window left would add one at every opening.
    bool SameWindows(const Census& o) const {
        return forms == o.forms && widgets == o.widgets && channel_watches == o.channel_watches &&
               device_watches == o.device_watches && id_watches == o.id_watches &&
               settings_listeners == o.settings_listeners && timers + 1 >= o.timers && o.timers + 1 >= timers;
    }
};

std::ostream& operator<<(std::ostream& os, const Census& c) {
    return os << "forms " << c.forms << ", widgets " << c.widgets << ", timers " << c.timers << ", channel watches "
              << c.channel_watches << ", device watches " << c.device_watches << ", ID information watches "
              << c.id_watches << ", settings listeners " << c.settings_listeners;
}

Census Take(TestStation& t) {
    Census c;
    c.forms = t.desktop.Forms().size();
    c.widgets = static_cast<size_t>(QApplication::allWidgets().size());
    c.timers = t.loop.ArmedTimerCount();
    c.channel_watches = t.st->decoders().Events().SubscriptionCount();
    if (auto* decks = t.st->roles().Find<qvx::DigitizingDecks>()) c.device_watches = decks->link().Events().SubscriptionCount();
    c.id_watches = t.st->conversations().Information().SubscriptionCount();
    c.settings_listeners = t.st->dialogs().SettingsListeners().size();
    return c;
}

// Lets the station and Qt finish what a step began, the windows that went included.
void Settle(TestStation& t) {
    t.Advance(200);
    qvx_test::Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qvx_test::Settle();
}

struct Window {
    std::string name;
    std::function<platform::Form*()> open;
    // Closing hides it (the SpotBase window, the EventBase view) or unloads a form that the next
    // opening loads again (the ID information window): what stays is the first closing's.
    bool stays_made = false;
};

}  // namespace

TEST(ClosedWindows, LeaveNothingOfThemselvesAlive) {
    qvx_test::UseOffscreenUnlessSet();
    TestStation t;
    t.fail_unscripted = false;   // the windows of unset devices say so in a box; it is answered OK
    t.Create();
    qvx::InstallStationSubsystems(*t.st);
    qvx_test::GuiArgs args("closed_windows_gui_test");
    gui::GuiSession session(args.argc, args.argv, t.loop, t.desktop);
    gui::Renderer& r = session.renderer();
    t.st->Start();
    t.Advance(3100);
    t.LoginAsAdmin();
    t.Advance(3000);
    Settle(t);

    std::vector<Window> windows;
    for (int d = 0; d < qvx::kDialogCount; ++d) {
        const auto id = static_cast<qvx::DialogId>(d);
        windows.push_back({qvx::DialogTitle(id), [&t, id] { return t.st->dialogs().Open(id); }});
    }
    for (int k = 0; k < qvx::kViewKindCount; ++k) {
        const auto kind = static_cast<qvx::ViewKindId>(k);
        const bool hides = kind == qvx::ViewKindId::SpotBaseView || kind == qvx::ViewKindId::EventView;
        windows.push_back({qvx::ViewTitle(kind), [&t, kind]() -> platform::Form* {
                               auto& views = t.st->views();
                               if (views.SlotCount(kind) == 0) {
                                   views.ShowView(kind, true);
                                   return views.Window(kind);
                               }
                               const int slot = views.OpenNewView(kind);
                               return slot > 0 ? views.Window(kind, slot) : nullptr;
                           },
                           hides});
    }
    windows.push_back({"ID information", [&t]() -> platform::Form* {
                           auto* info = t.st->roles().Find<qvx::SpotBaseSpotInfo>();
                           if (!info) return nullptr;
                           info->ShowSpotInfoFromSpotBase();
                           for (platform::Form* f : t.desktop.LoadedForms())
                               if (f->Name() == "frmSpotInfo") return f;
                           return nullptr;
                       },
                       true});

    constexpr int kOpenings = 30;
    // The first openings fill what every window shares and Qt keeps once (fonts, glyphs, the
    // accessibility table, the threads that draw); the memory is measured over the rest.
    constexpr int kWarmUp = 10;
    // What an opening may still seem to take: Qt's tables grow in steps.
    constexpr size_t kBytesAnOpening = 512;
    // A window that keeps something keeps it at every opening; what the station or Qt does meanwhile
    // (a resend, a reply, a timer of the moment) comes and goes. So a census that differs is taken
    // again once settled, and memory that seems kept is measured again over as many openings: only
    // what both measures keep is the window's.
    const long long bound = static_cast<long long>((kOpenings - kWarmUp) * kBytesAnOpening);
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        Census before = Take(t);
        bool left_alive = false;
        int opened = 0;
        // Opens and closes the window `count` times; false when it left something alive.
        const auto open_close = [&](int count) {
            for (int n = 0; n < count; ++n, ++opened) {
                platform::Form* form = w.open();
                if (form == nullptr) {
                    ADD_FAILURE() << "no window at opening " << opened + 1;
                    return false;
                }
                Settle(t);
                QWidget* outer = r.WindowOf(*form);
                if (outer == nullptr || !outer->isVisible()) {
                    ADD_FAILURE() << "the window is not on screen at opening " << opened + 1;
                    return false;
                }
                outer->close();   // the close box: Qt's close event to the window
                Settle(t);
                if (opened == 0 && w.stays_made) before = Take(t);
                Census after = Take(t);
                if (!after.SameWindows(before)) {
                    Settle(t);
                    after = Take(t);
                }
                if (!after.SameWindows(before)) {
                    ADD_FAILURE() << "after closing " << opened + 1 << " times: " << after << "; before: " << before;
                    return false;
                }
            }
            return true;
        };
        left_alive = !open_close(kWarmUp);
        if (left_alive) continue;
        size_t heap = LiveHeapBytes();
        if (!open_close(kOpenings - kWarmUp)) continue;
        long long kept = static_cast<long long>(LiveHeapBytes()) - static_cast<long long>(heap);
        if (kept >= bound) {
            heap = LiveHeapBytes();
            if (!open_close(kOpenings - kWarmUp)) continue;
            kept = std::min(kept, static_cast<long long>(LiveHeapBytes()) - static_cast<long long>(heap));
        }
        EXPECT_LT(kept, bound) << kept << " bytes kept by " << kOpenings - kWarmUp << " openings";
        RecordProperty(w.name + " bytes kept", static_cast<int>(kept));
    }
}
