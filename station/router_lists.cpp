/*
 * Loads the router label tables and the icon pictures from the program folder; LoadIcons fills the
 * name and picture pairs that IconPicture searches, so a lookup made before it ends in the error
 * picture.
 */
#include "station/router_lists.h"

#include <filesystem>
#include <fstream>

#include "forms/forms.h"
#include "forms/forms_pictures.h"
#include "router_labels/router_label_lists.h"
#include "text/text_order.h"

namespace qvx {

namespace {

// The 6-byte header of an icon file with at least one image.
bool IsIconFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[6] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    // Both fields are little-endian: bytes 00 01 at offset 4 give 0 | (1 << 8) = 256 images.
    const int type = h[2] | (h[3] << 8);
    const int count = h[4] | (h[5] << 8);
    return h[0] == 0 && h[1] == 0 && (type == 1 || type == 2) && count >= 1;
}

}  // namespace

StationRouterLists::StationRouterLists() : tables_(std::make_unique<RouterLabelTables>()) {}
StationRouterLists::~StationRouterLists() = default;

void StationRouterLists::LoadLists(const std::string& program_folder) {
    LoadRouterLabelLists(std::filesystem::path(program_folder), *tables_);
}

void StationRouterLists::LoadIcons(const std::string& program_folder, platform::Desktop& desktop) {
    // A repeated load starts from an empty list; otherwise pairs of the earlier load would stay in
    // front and win the lookup.
    icons_.clear();
    const std::filesystem::path home(program_folder);
    for (const std::string& name : ListRouterIcons(home)) {
        const std::filesystem::path path = RouterIconPath(home, name);
        if (path.empty() || !IsIconFile(path)) continue;
        icons_.emplace_back(name, desktop.RegisterPictureFile(path.string()));
    }
}

int StationRouterLists::IconPicture(std::string_view icon) const {
    if (!icon.empty())
        for (const auto& [name, picture] : icons_)
            if (EqualsIgnoringCase(name, icon)) return picture;
    return platform::kPicError;
}

}  // namespace qvx
