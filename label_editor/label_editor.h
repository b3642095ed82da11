// The label editor program's context: the router label tables, the editor's flags, the icons of
// the icons folder, its windows and the services it was given. One per run; tests build a fresh
// one on a manual clock with scripted message boxes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "router_labels/router_label_lists.h"
#include "platform/event_loop.h"
#include "platform/services.h"

namespace tessary {

inline constexpr const char* kProgramTitle = "Tessary Router Label Editor";
inline constexpr const char* kVersionText = "1.0.0";

class frmMain;
class frmAbout;

// One entry of the icon lists: a file of the icons folder and the picture it is drawn with.
struct RouterIcon {
    std::string name;        // file name, as the lists store it
    int picture = 0;         // desktop picture number (the file, or the error picture)
    bool loadable = true;    // false when the file is not an icon picture
};

class LabelEditor {
public:
    // The program folder (where the lists and the icons folder are) is the services' one.
    LabelEditor(platform::EventLoop& loop, platform::Services& services);
    ~LabelEditor();
    LabelEditor(const LabelEditor&) = delete;
    LabelEditor& operator=(const LabelEditor&) = delete;

    platform::EventLoop& loop() { return loop_; }
    platform::Services& services() { return services_; }
    platform::Desktop& desktop() { return desktop_; }
    const std::filesystem::path& ProgramFolder() const { return program_folder_; }

    // RouterInputTable and RouterOutputTable.
    qvx::RouterLabelTables& tables() { return tables_; }
    const qvx::RouterLabelTables& tables() const { return tables_; }
    const std::vector<RouterIcon>& icons() const { return icons_; }

    // The operator edited a record since the lists were last written.
    bool ListsChanged = false;
    // The last duplicate check reported a conflict.
    bool DuplicateFound = false;

    frmMain& main() { return *main_; }
    frmAbout& about() { return *about_; }

    // Opens the main window (its Load reads the lists and the icons).
    void Start();
    // True once the main window has closed: the program ends.
    bool Ended() const { return ended_; }
    // Called (from the event loop, after the window's own events) when the program should end.
    std::function<void()> OnEnded;

    // Fills the tables from the list files. Nothing is shown to the operator; what each file
    // gave is kept for the log (LastLoadReport).
    void LoadRouterLabelLists();
    const qvx::LoadReport& LastLoadReport() const { return last_load_; }
    // Lists the icons folder and gives each icon its picture.
    void LoadIcons();
    // Writes every list worth writing and clears ListsChanged. A list that could not be written
    // is reported to the operator (it stays as it was on disk and the edits stay here), and
    // ListsChanged stays set; returns false then.
    bool WriteRouterLabelLists();

private:
    void MainUnloaded();

    platform::EventLoop& loop_;
    platform::Services& services_;
    std::filesystem::path program_folder_;
    platform::Desktop desktop_;
    qvx::RouterLabelTables tables_;
    std::vector<RouterIcon> icons_;
    qvx::LoadReport last_load_;
    std::vector<std::string> not_read_whole_;   // list files whose old content a save keeps first
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<frmAbout> about_;
    bool ended_ = false;
};

// Whether the bytes of a file look like a Windows icon (or cursor) file: the 6-byte header with
// at least one image entry, and room for the entry table.
bool LooksLikeIconFile(const std::filesystem::path& path);

}  // namespace tessary
