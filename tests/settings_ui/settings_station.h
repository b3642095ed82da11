// A test station with the settings dialogs attached, an Administrator logged on, and helpers to
// open a dialog from its menu entry and read QVX.INI back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/settings_store.h"
#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/temp_folder.h"

namespace settings_test {

using platform::MsgAnswer;

// A station whose QVX.INI is the test's own (instead of the fixture station's card and servers
// lines) when `ini` is given.
class SettingsStation : public station_test::TestStation {
public:
    explicit SettingsStation(const std::string* ini = nullptr, std::function<std::string(int)> com = {}) {
        com_ports = std::move(com);
        Create();
        if (ini) station_test::WriteFile(home / "QVX.INI", *ini);
        st->AddSubsystem(std::make_unique<qvx::SettingsDialogs>());
        st->Start();
        // Past the start-up: the splash and the login window have come (and gone), so that no
        // later start-up window takes the focus from a dialog under test.
        Advance(3100);
        LoginAsAdmin();
        Advance(5000);
        services.ClearBoxes();
    }

    template <class T>
    T& Open(qvx::DialogId id) {
        platform::Form* f = st->dialogs().Open(id);
        EXPECT_NE(f, nullptr);
        T* t = dynamic_cast<T*>(f);
        if (!t) throw std::runtime_error("dialog not opened");
        return *t;
    }
    bool IsOpen(qvx::DialogId id) const { return st->dialogs().IsOpen(id); }
    std::string Ini() { return station_test::ReadFile(home / "QVX.INI"); }
    // The value a key has in QVX.INI on disk now.
    std::string IniValue(const std::string& section, const std::string& key) {
        return qvx::ReadIni((home / "QVX.INI").string(), section, key, "<missing>");
    }
    // What QVX.INI would hold if the settings in memory were saved now.
    std::string SavedNow() {
        const std::filesystem::path p = home / "expected.ini";
        station_test::WriteFile(p, Ini());
        qvx::Settings copy = st->settings();
        copy.paths.MainIniPath = p.string();
        EXPECT_TRUE(qvx::SaveSettings(copy).ok());
        return station_test::ReadFile(p);
    }
    // Makes every further save of QVX.INI fail: the file's place is taken by a folder.
    void BreakSettingsFile() {
        qvx_test::BlockFile(home / "QVX.INI");
    }
};

// A window of the station other than the dialog becomes the active one.
inline void ActivateMainWindow(station_test::TestStation& t) { t.w().UserActivated(); }

inline std::string GoldenPath(const std::string& name) { return std::string(QVX_SETTINGS_GOLDEN_DIR) + "/" + name; }

}  // namespace settings_test
