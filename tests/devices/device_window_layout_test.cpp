// Device windows in a screen layout: a restore opens the processing-amplifier panel, the converter
// panel and a tape-deck view at the place and size the layout saved, on the unit or deck it saved,
// whether the restore creates the window or finds it open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/converter/converter_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_subsystem.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using qvx::ViewKindId;

TEST(DeviceWindowLayout, ARestoreOpensTheWindowAtTheSavedPlaceSizeAndUnit) {
    struct Row {
        const char* section;
        ViewKindId kind;
        int slot;
        bool open_before;   // the window is open (at its opening size, on unit 1) when the layout is loaded
        int left, top, width, height, unit;
    };
    const Row rows[] = {
        {"TBX510_View", ViewKindId::ProcPanel, 0, false, 300, 450, 15360, 3195, 3},
        {"TBX510_View", ViewKindId::ProcPanel, 0, false, 60, 90, 4900, 3195, 16},
        {"TBX510_View", ViewKindId::ProcPanel, 0, true, 300, 450, 15360, 3195, 3},
        {"KV2_View", ViewKindId::Kv2Panel, 0, false, 240, 600, 15360, 3720, 7},
        {"KV2_View", ViewKindId::Kv2Panel, 0, true, 240, 600, 15360, 3720, 7},
        {"VTR_View_1", ViewKindId::VtrView, 1, false, 300, 450, 7785, 5250, 3},
        {"VTR_View_1", ViewKindId::VtrView, 1, true, 300, 450, 7785, 5250, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.section) + (r.open_before ? ", open before" : ", not open"));
        station_test::TestStation t;
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        t.st->AddSubsystem(std::make_unique<qvx::Converters>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);
        qvx::ViewWindows& v = t.st->views();
        if (r.open_before) {
            if (r.slot == 0) v.ShowView(r.kind, true);
            else v.OpenNewView(r.kind);
            t.Advance(10);
        }
        station_test::WriteFile(t.home / "SCREEN.INI",
                                "[User_1_" + std::string(r.section) + "]\r\nOpen=1\r\nLeft=" + std::to_string(r.left) +
                                    "\r\nTop=" + std::to_string(r.top) + "\r\nHeight=" + std::to_string(r.height) +
                                    "\r\nWidth=" + std::to_string(r.width) + "\r\nChannel=" + std::to_string(r.unit) +
                                    "\r\n");
        t.w().menuUserLoad.Click();
        t.Advance(60);
        ASSERT_TRUE(v.IsOpen(r.kind, r.slot));
        const qvx::ViewForm* w = v.Window(r.kind, r.slot);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Loaded());
        EXPECT_EQ(v.Selection(r.kind, r.slot), r.unit);
        EXPECT_EQ(w->Left(), r.left);
        EXPECT_EQ(w->Top(), r.top);
        EXPECT_EQ(w->Width(), r.width);
        EXPECT_EQ(w->Height(), r.height);
        // What the layout saves next is what it restored.
        EXPECT_EQ(v.ReportView(r.kind, r.slot).height, r.height);
    }
}
