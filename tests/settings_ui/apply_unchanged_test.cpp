// "Apply And Save" (or "Save") without a change writes QVX.INI byte for byte as the settings
// store writes the settings it loaded: no dialog loses, reorders or reformats a value, also where
// a stored value has no entry in the dialog's list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/orvik_settings.h"
#include "settings_ui/server_settings.h"
#include "tests/settings_ui/settings_station.h"

using namespace settings_test;
using qvx::DialogId;

namespace {

struct DialogCase {
    const char* name;
    DialogId id;
    int boxes;   // message boxes the unchanged apply shows (the server dialog's restart notice)
};

const DialogCase kDialogs[] = {
    {"frmSetNic", DialogId::SetNic, 0},   {"frmSetServers", DialogId::SetServers, 1},
    {"frmSetGen", DialogId::SetGen, 0},   {"frmSetGPI", DialogId::SetGPI, 0},
    {"frmSetOrvik", DialogId::SetOrvik, 0}, {"frmSetVSC", DialogId::SetVSC, 0},
};

void PressOK(SettingsStation& t, DialogId id) {
    platform::Form* f = t.st->dialogs().Open(id);
    ASSERT_NE(f, nullptr);
    auto* ok = dynamic_cast<platform::CommandButton*>(f->FindControl("cmdOK"));
    ASSERT_NE(ok, nullptr);
    ok->Click();
    t.RunUntilIniWritten();
}

}  // namespace

TEST(ApplyUnchanged, EveryDialogWritesTheFreshStationsFileAsTheStoreWouldSaveIt) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        SettingsStation t;
        const std::string expected = t.SavedNow();
        for (int i = 0; i < c.boxes; ++i) t.services.QueueAnswer(MsgAnswer::OK);
        PressOK(t, c.id);
        EXPECT_FALSE(t.IsOpen(c.id));
        EXPECT_EQ(t.services.Boxes().size(), static_cast<size_t>(c.boxes));
        EXPECT_EQ(t.Ini(), expected);
    }
}

TEST(ApplyUnchanged, EveryDialogWritesTheFixtureAsTheGoldenFile) {
    const std::string fixture = station_test::ReadFile(GoldenPath("fixture_QVX.INI"));
    ASSERT_FALSE(fixture.empty());
    // The golden file is what the settings store makes of the fixture: checked once here, so that
    // a change of the store shows as such and not as a fault of a dialog.
    std::string golden = station_test::ReadFile(GoldenPath("fixture_saved.INI"));
    {
        SettingsStation t(&fixture);
        const std::string saved = t.SavedNow();
        if (std::getenv("QVX_UPDATE_GOLDEN")) {
            station_test::WriteFile(GoldenPath("fixture_saved.INI"), saved);
            golden = saved;
        }
        ASSERT_EQ(saved, golden) << "the store's save of the fixture changed; QVX_UPDATE_GOLDEN=1 rewrites it";
    }
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        SettingsStation t(&fixture);
        for (int i = 0; i < c.boxes; ++i) t.services.QueueAnswer(MsgAnswer::OK);
        PressOK(t, c.id);
        EXPECT_FALSE(t.IsOpen(c.id));
        EXPECT_EQ(t.Ini(), golden);
    }
}
