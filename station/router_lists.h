// The router label lists and icons the station reads at start-up (the router windows show them).
// Kept behind this small header because the list files' header and the settings header each
// name the router count; this unit is the only one of the station that sees the list files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Desktop;
}

namespace qvx {

class RouterLabelTables;

class StationRouterLists {
public:
    StationRouterLists();
    ~StationRouterLists();

    // LoadRouterLabelLists: the source and destination lists of routers 1..8 from the program
    // folder; a missing file is skipped.
    void LoadLists(const std::string& program_folder);
    // The ICONS folder into imglstRTR: every file that holds an icon, by file name, registered
    // as a desktop picture; other files are skipped.
    void LoadIcons(const std::string& program_folder, platform::Desktop& desktop);

    RouterLabelTables& tables() { return *tables_; }
    const RouterLabelTables& tables() const { return *tables_; }
    const std::vector<std::pair<std::string, int>>& icons() const { return icons_; }
    // The picture a list record's icon name shows: the loaded icon of that file name, letter case
    // not counting ("ÉCOLE.ICO" is "École.ico", as the folder lookup finds it), else the
    // "Load_Error" picture.
    int IconPicture(std::string_view icon) const;

private:
    std::unique_ptr<RouterLabelTables> tables_;
    std::vector<std::pair<std::string, int>> icons_;
};

}  // namespace qvx
