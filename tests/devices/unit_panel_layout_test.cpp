// The processing-amplifier and converter panels in a screen layout: a restore opens each panel at
// the place and size the layout saved, on the unit it saved.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/converter/converter_panel.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/procamp/procamp_panel.h"
#include "devices/procamp/procamp_subsystem.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using qvx::ViewKindId;

// Each row gets a station of its own, so no panel, login or SCREEN.INI carries over from the row
// before.
TEST(UnitPanelLayout, ARestoreOpensThePanelAtTheSavedPlaceSizeAndUnit) {
    struct Row {
        const char* section;
        ViewKindId kind;
        bool open_before;   // the panel is open (short, on unit 1) when the layout is loaded
        int left, top, width, height, unit;
    };
    // The rows with open_before true repeat the numbers of a closed row, so the panel's state
    // before the load is all that differs.
    const Row rows[] = {
        {"TBX510_View", ViewKindId::ProcPanel, false, 300, 450, 15360, 3195, 3},
        {"TBX510_View", ViewKindId::ProcPanel, false, 60, 90, 4900, 3195, 16},
        {"TBX510_View", ViewKindId::ProcPanel, true, 300, 450, 15360, 3195, 3},
        {"KV2_View", ViewKindId::Kv2Panel, false, 240, 600, 15360, 3720, 7},
        {"KV2_View", ViewKindId::Kv2Panel, true, 240, 600, 15360, 3720, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.section) + (r.open_before ? ", open before" : ", not open"));
        station_test::TestStation t;
        // Create comes first because the subsystems are added to the station it makes, and both
        // are in place before Start.
        t.Create();
        qvx::ProcAmps& procs = t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        qvx::Converters& kv2s = t.st->AddSubsystem(std::make_unique<qvx::Converters>());
        t.Start();
        t.LoginAsAdmin();
        // The login restores a layout too and closes views that layout does not hold open, so it
        // must finish before the panel is opened below.
        t.Advance(100);
        qvx::ViewWindows& v = t.st->views();
        if (r.open_before) v.ShowView(r.kind, true);
        // Written after the login's restore, so the menu click below is what brings these values
        // in. The first row gives [User_1_TBX510_View] with Left=300, Width=15360 and Channel=3.
        station_test::WriteFile(t.home / "SCREEN.INI",
                                "[User_1_" + std::string(r.section) + "]\r\nOpen=1\r\nLeft=" + std::to_string(r.left) +
                                    "\r\nTop=" + std::to_string(r.top) + "\r\nHeight=" + std::to_string(r.height) +
                                    "\r\nWidth=" + std::to_string(r.width) + "\r\nChannel=" + std::to_string(r.unit) +
                                    "\r\n");
        t.w().menuUserLoad.Click();
        t.Advance(60);
        ASSERT_TRUE(v.IsOpen(r.kind));
        // The casts give both branches one type, so the checks below serve either panel.
        qvx::UnitPanelWindow* p = r.kind == ViewKindId::ProcPanel ? static_cast<qvx::UnitPanelWindow*>(procs.panel())
                                                                  : static_cast<qvx::UnitPanelWindow*>(kv2s.panel());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Unit(), r.unit);
        EXPECT_EQ(p->Left(), r.left);
        EXPECT_EQ(p->Top(), r.top);
        EXPECT_EQ(p->Width(), r.width);
        EXPECT_EQ(p->Height(), r.height);
        // What the layout saves next is what it restored.
        const qvx::ViewPlacement saved = v.ReportView(r.kind, 0);
        // Channel carries the unit: 16 in the second row is written as Channel=16, read back from
        // Unit() and reported here again.
        EXPECT_EQ(saved.height, r.height);
        EXPECT_EQ(saved.channel, r.unit);
    }
}
