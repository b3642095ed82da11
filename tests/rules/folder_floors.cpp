// The folders' floors as a build test: reads the include graph of the top folders and fails when a
// folder includes one that does not stand below it, or one that includes it back.
//
//   folder_floors --root DIR --floors FILE
//
// The floors file names the top folders floor by floor, the lowest first: one floor a line, its
// folders, a bar and what the floor is. A folder sees only the folders of the floors below its own;
// folders on one floor stand side by side and see none of each other. Every `#include "folder/..."`
// of a .h or .cpp under DIR whose first part is another top folder is an edge of the graph; an edge
// to a folder on the same floor or above is a breach, and a pair of folders that include each other
// is named with a file of each side. A top folder with sources that no floor names fails, and so
// does a folder a floor names that is not there, so that a new or moved folder is placed on purpose.
// Exit status: 0 clean, 1 a breach or a misplaced folder, 2 a usage or file error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders that hold no sources of the programs, their tests or tools.
const std::set<std::string> kNotSourceFolders = {"build", "cmake", "docs", "scripts"};

struct Floors {
    std::map<std::string, int> floor_of;  // folder -> floor, 0 the lowest
    bool ok = true;
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

Floors ReadFloors(const fs::path& file) {
    Floors floors;
    std::ifstream in(file);
    if (!in) {
        std::cerr << "folder-floors: cannot read " << file.string() << "\n";
        floors.ok = false;
        return floors;
    }
    std::string line;
    int floor = 0;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#') continue;
        const auto bar = text.find('|');
        if (bar == std::string::npos || Trim(text.substr(bar + 1)).empty()) {
            std::cerr << file.string() << ":" << number << ": malformed: a floor is its folders, a bar and what it is\n";
            floors.ok = false;
            continue;
        }
        std::istringstream folders(text.substr(0, bar));
        std::string folder;
        while (folders >> folder) {
            if (!folder.empty() && folder.back() == '/') folder.pop_back();
            if (!floors.floor_of.emplace(folder, floor).second) {
                std::cerr << file.string() << ":" << number << ": " << folder << "/ stands on two floors\n";
                floors.ok = false;
            }
        }
        ++floor;
    }
    return floors;
}

bool IsSource(const fs::path& path) {
    const auto ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

struct Edge {
    std::string file;  // the first file (and line) that makes the edge, relative to the root
    int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    fs::path root;
    fs::path floors_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--root") {
            root = argv[i + 1];
        } else if (flag == "--floors") {
            floors_file = argv[i + 1];
        }
    }
    if (root.empty() || floors_file.empty()) {
        std::cerr << "usage: folder_floors --root DIR --floors FILE\n";
        return 2;
    }
    Floors floors = ReadFloors(floors_file);
    if (!floors.ok && floors.floor_of.empty()) return 2;
    bool failed = !floors.ok;

    // The top folders that hold sources.
    std::set<std::string> tops;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.empty() || name[0] == '.' || kNotSourceFolders.count(name) != 0) continue;
        for (const auto& file : fs::recursive_directory_iterator(entry.path(), fs::directory_options::skip_permission_denied)) {
            if (file.is_regular_file() && IsSource(file.path())) {
                tops.insert(name);
                break;
            }
        }
    }
    if (error) {
        std::cerr << "folder-floors: cannot read " << root.string() << "\n";
        return 2;
    }
    for (const auto& top : tops) {
        if (floors.floor_of.count(top) == 0) {
            std::cout << top << "/ has no floor: name it on the floor it stands on\n";
            failed = true;
        }
    }
    for (const auto& [folder, floor] : floors.floor_of) {
        if (tops.count(folder) == 0) {
            std::cout << folder << "/ is not there (or holds no sources): take it off its floor\n";
            failed = true;
        }
    }

    // The include graph: from -> to -> the first file that makes the edge.
    const std::regex include(R"re(^\s*#\s*include\s*"([^"/]+)/[^"]*")re");
    std::map<std::string, std::map<std::string, Edge>> graph;
    for (const auto& top : tops) {
        std::vector<fs::path> files;
        for (const auto& file : fs::recursive_directory_iterator(root / top, fs::directory_options::skip_permission_denied)) {
            if (file.is_regular_file() && IsSource(file.path())) files.push_back(file.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, include)) continue;
                const std::string to = match[1];
                if (to == top || tops.count(to) == 0) continue;
                Edge& edge = graph[top][to];
                if (edge.count++ == 0) {
                    edge.file = fs::relative(path, root).generic_string() + ":" + std::to_string(number);
                }
            }
        }
    }

    int edges = 0;
    int not_down = 0;
    int cycles = 0;
    for (const auto& [from, tos] : graph) {
        for (const auto& [to, edge] : tos) {
            ++edges;
            const auto from_floor = floors.floor_of.find(from);
            const auto to_floor = floors.floor_of.find(to);
            if (from_floor != floors.floor_of.end() && to_floor != floors.floor_of.end() &&
                to_floor->second >= from_floor->second) {
                ++not_down;
                std::cout << edge.file << ": " << from << "/ (floor " << from_floor->second << ") includes " << to
                          << "/, which stands " << (to_floor->second == from_floor->second ? "beside" : "above")
                          << " it (floor " << to_floor->second << "), " << edge.count << " time(s)\n";
            }
            if (from < to) {
                const auto back = graph.find(to);
                if (back != graph.end()) {
                    const auto back_edge = back->second.find(from);
                    if (back_edge != back->second.end()) {
                        ++cycles;
                        std::cout << from << "/ and " << to << "/ include each other: " << edge.file << " and "
                                  << back_edge->second.file << "\n";
                    }
                }
            }
        }
    }
    if (not_down + cycles > 0) {
        std::cout << "a folder sees only the folders of the floors below its own (cmake/folder_floors.txt): include "
                     "through a role the lower folder owns, or move the part to its floor\n";
        failed = true;
    }
    std::cout << "folder-floors: " << tops.size() << " folder(s), " << edges << " edge(s), " << not_down
              << " include(s) not downward, " << cycles << " pair(s) including each other\n";
    return failed ? 1 : 0;
}
