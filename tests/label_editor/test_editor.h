// A label editor on a manual clock with scripted message boxes, in a fresh program folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "label_editor/label_editor.h"
#include "label_editor/main_window.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "tests/label_editor/test_folder.h"

namespace tessary_test {

class TestEditor {
public:
    TestEditor() : services(home.path().string(), home.path().string()) {
        services.SetOnUnscripted([](const platform::MessageBoxRequest& box) {
            ADD_FAILURE() << "unscripted message box: " << box.text;
        });
    }

    // Icons and list files go into the folder first; then the editor starts as the program does.
    void Start() {
        Create();
        editor->Start();
    }
    // The editor without its window opened yet (a front end attaches to its desktop first).
    void Create() {
        if (editor) return;
        editor = std::make_unique<tessary::LabelEditor>(loop, services);
        editor->OnEnded = [this] { ended = true; };
    }

    void AddIcon(const std::string& name, unsigned char r = 200, unsigned char g = 40, unsigned char b = 40) {
        std::filesystem::create_directories(home / "ICONS");
        WriteBytes(home / "ICONS" / name, IconBytes(r, g, b));
    }

    tessary::frmMain& w() { return editor->main(); }
    tessary::LabelEditor& ed() { return *editor; }
    const qvx::RouterInputRecord& Source(int router, int record) { return *editor->tables().Input(router, record); }
    const qvx::RouterOutputRecord& Destination(int router, int record) { return *editor->tables().Output(router, record); }

    // The texts of the boxes shown so far, and forgetting them.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> v;
        for (const auto& b : services.Boxes()) v.push_back(b.box.text);
        return v;
    }

    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }

    TestFolder home;
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    std::unique_ptr<tessary::LabelEditor> editor;
    bool ended = false;
};

inline const std::string kSaveQuestion = "Would you like to save any changes made?";
inline const std::string kExitQuestion = "Are you sure you would like to exit this program?";

}  // namespace tessary_test
