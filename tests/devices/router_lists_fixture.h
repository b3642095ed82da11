// The router label lists the router tests write with the label editor's own writer, and the
// icons they put in the station's ICONS folder.
#pragma once

#include <filesystem>
#include <string>

#include "router_labels/router_label_lists.h"
#include "tests/label_editor/test_folder.h"
#include "tests/support/temp_folder.h"

namespace router_test {

inline qvx::RouterInputRecord Source(const std::string& label, const std::string& description, int number,
                                     const std::string& levels, const std::string& icon = "", bool show = true) {
    qvx::RouterInputRecord r;
    r.Show = show;
    r.Icon = icon;
    r.Label = label;
    r.Description = description;
    r.Number = static_cast<int16_t>(number);
    for (size_t k = 0; k < levels.size() && k < r.Level.size(); ++k) r.Level[k] = levels[k] == '1';
    return r;
}

inline qvx::RouterOutputRecord Destination(const std::string& label, const std::string& description, int number,
                                           const std::string& icon = "", bool show = true) {
    qvx::RouterOutputRecord r;
    r.Show = show;
    r.Icon = icon;
    r.Label = label;
    r.Description = description;
    r.Number = static_cast<int16_t>(number);
    return r;
}

// The lists most tests use. Router 1: one source and one destination. Router 2: sources CAM 1
// (input 5, all levels, CAM.ICO), a hidden OLD, VTR1 (input 7, levels 1 and 3, an icon that is
// not in the folder), LONGLABEL9 (input 17, levels 1, 2 and 4) and an empty label (input 18, no
// level); destinations MON (output 12), TX (output 3), a hidden one and REC 2 (output 200).
// Router 3: sources only.
inline qvx::RouterLabelTables StandardLists() {
    qvx::RouterLabelTables t;
    *t.Input(1, 1) = Source("BARS", "Colour bars", 1, "11111111", "CAM.ICO");
    *t.Output(1, 1) = Destination("OUT1", "Output one", 1, "MON.ICO");
    *t.Input(2, 1) = Source("CAM 1", "Studio camera one", 5, "11111111", "CAM.ICO");
    *t.Input(2, 2) = Source("OLD", "Retired feed", 9, "11111111", "", false);
    *t.Input(2, 3) = Source("VTR1", "Tape deck one", 7, "10100000", "GONE.ICO");
    *t.Input(2, 4) = Source("LONGLABEL9", "Long label", 17, "11010000", "CAM.ICO");
    *t.Input(2, 5) = Source("", "No label", 18, "00000000", "CAM.ICO");
    *t.Output(2, 1) = Destination("MON", "Monitor wall", 12, "MON.ICO");
    *t.Output(2, 2) = Destination("TX", "Transmission", 3, "MON.ICO");
    *t.Output(2, 3) = Destination("SPARE", "Spare", 4, "MON.ICO", false);
    *t.Output(2, 4) = Destination("REC 2", "Recorder two", 200, "MON.ICO");
    *t.Input(3, 1) = Source("ISO", "Isolated feed", 2, "11111111");
    return t;
}

// Writes the lists into the program folder as the label editor saves them, with CAM.ICO and
// MON.ICO in its ICONS folder.
inline bool WriteListsAndIcons(const std::filesystem::path& home, const qvx::RouterLabelTables& lists) {
    const qvx::WriteReport written = qvx::WriteRouterLabelLists(home, lists);
    std::filesystem::create_directories(home / "ICONS");
    qvx_test::WriteBytes(home / "ICONS" / "CAM.ICO", tessary_test::IconBytes(40, 180, 40));
    qvx_test::WriteBytes(home / "ICONS" / "MON.ICO", tessary_test::IconBytes(40, 80, 220));
    return written.ok();
}

}  // namespace router_test
