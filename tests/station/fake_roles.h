// Stand-ins for the roles subsystems play in the station (station/station_roles.h): each one
// registers itself on a station for its lifetime and records or answers through the functions a
// test sets; a function left unset does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "station/station.h"
#include "station/station_roles.h"

namespace station_test {

// Registers the object for Role in its constructor and takes it out again in its destructor, so a
// fake plays its part exactly as long as it lives. The station must outlive the fake. Registration
// comes before the derived struct's own members are built and removal after they are destroyed, so
// the role may be called only between the two.
template <class Role>
class RolePlayer : public Role {
public:
    explicit RolePlayer(qvx::Station& st) : roles_(st.roles()) { roles_.template Register<Role>(*this); }
    ~RolePlayer() override { roles_.template Unregister<Role>(*this); }
    // A copy would never have been registered, yet its destructor would unregister the role.
    RolePlayer(const RolePlayer&) = delete;
    RolePlayer& operator=(const RolePlayer&) = delete;

private:
    // Held so that the destructor unregisters from the same roles the constructor registered with.
    qvx::SubsystemRoles& roles_;
};

// The inherited constructor makes the fake from a station alone; a test sets the functions
// afterwards, and may change them while the fake stays registered.
struct FakeListPaging : RolePlayer<qvx::ListPaging> {
    using RolePlayer::RolePlayer;
    std::function<void(int)> start;
    void StartListPaging(int domain) override { if (start) start(domain); }
};

struct FakeSearchKnob : RolePlayer<qvx::SearchKnob> {
    using RolePlayer::RolePlayer;
    std::function<void()> start_poll, release;
    void StartControllerPoll() override { if (start_poll) start_poll(); }
    void ReleaseSearchKnob() override { if (release) release(); }
};

struct FakeEventBaseStartup : RolePlayer<qvx::EventBaseStartup> {
    using RolePlayer::RolePlayer;
    std::function<void()> reset;
    std::function<std::optional<std::string>(const std::string&)> load;
    std::function<void(const std::string&)> show_file;
    void ResetWorkingTables() override { if (reset) reset(); }
    // With no load function set the answer is nullopt, the same as a load function that returns no
    // string.
    std::optional<std::string> LoadEventBaseFile(const std::string& path) override {
        return load ? load(path) : std::nullopt;
    }
    void ShowEventBaseFile(const std::string& path) override { if (show_file) show_file(path); }
};

struct FakeEventBaseCommands : RolePlayer<qvx::EventBaseCommands> {
    using RolePlayer::RolePlayer;
    std::function<void()> file_new, file_open, file_save_as, fill_grid;
    void FileNew() override { if (file_new) file_new(); }
    void FileOpen() override { if (file_open) file_open(); }
    void FileSaveAs() override { if (file_save_as) file_save_as(); }
    void FillEventGrid() override { if (fill_grid) fill_grid(); }
};

struct FakeEventEditorHandOver : RolePlayer<qvx::EventEditorHandOver> {
    using RolePlayer::RolePlayer;
    // Nothing clears this list, so an event handed over twice stands in it twice.
    std::vector<int> handed;   // the events handed to the editor, in order
    void HandEventToEditor(int index) override { handed.push_back(index); }
};

struct FakeSpotBaseCommands : RolePlayer<qvx::SpotBaseCommands> {
    using RolePlayer::RolePlayer;
    std::function<void()> update_extra_columns;
    std::function<void(bool, int)> refresh_grid;
    std::function<void(const std::string&)> apply_search;
    std::function<void(int)> show_sort_key;
    void UpdateSpotBaseExtraColumns() override { if (update_extra_columns) update_extra_columns(); }
    // Both arguments reach the test's function unchanged and in the same order.
    void RefreshSpotBaseGrid(bool focus, int domain) override { if (refresh_grid) refresh_grid(focus, domain); }
    void ApplySpotBaseSearch(const std::string& text) override { if (apply_search) apply_search(text); }
    void ShowSpotBaseSortKey(int key) override { if (show_sort_key) show_sort_key(key); }
};

// Counts the SpotBase's hand-overs of a clip to the ID information window.
struct FakeSpotBaseSpotInfo : RolePlayer<qvx::SpotBaseSpotInfo> {
    using RolePlayer::RolePlayer;
    // Runs over the fake's whole life; a test that wants the count for one step compares before
    // and after.
    int shown = 0;
    void ShowSpotInfoFromSpotBase() override { ++shown; }
};

}  // namespace station_test
