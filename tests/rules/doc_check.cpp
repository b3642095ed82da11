// The deliberate-differences pages as a build test: every row of their tables has as many cells as
// its table's header, and every cell is under 600 characters, so that a row stays one difference a
// reader can take in at once (docs/ARCHITECTURE.md, "Deliberate differences").
//
//   doc_check --root DIR
//
// Reads every .md page of DIR/docs/differences/ and names each breach with its page, line and
// cell. Characters are counted as the reader sees them (UTF-8 sequences count once), a "\|" inside
// a cell is its text, not a border. Exit status: 0 clean, 1 a breach, 2 a usage or file error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kCellLimit = 600;   // characters a cell stays under

// The cells of a table row "| a | b | c |", trimmed, split at the borders not escaped with "\".
std::vector<std::string> CellsOf(std::string_view row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {   // past the opening border
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += "\\|";
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    if (cell.find_first_not_of(" \t\r") != std::string::npos) cells.push_back(cell);   // no closing border
    for (std::string& c : cells) {
        const size_t first = c.find_first_not_of(' ');
        const size_t last = c.find_last_not_of(" \r");
        c = first == std::string::npos ? std::string() : c.substr(first, last - first + 1);
    }
    return cells;
}

// Characters as a reader counts them: every byte but the continuation bytes of UTF-8.
size_t CharactersOf(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool IsSeparator(std::string_view row) {
    return row.find_first_not_of("|-: \r") == std::string_view::npos;
}

// The breaches of one page, each on a line of its own, counted into `breaches`.
bool CheckPage(const fs::path& page, const std::string& name, int& breaches) {
    std::ifstream in(page, std::ios::binary);
    if (!in) {
        std::cerr << "doc_check: cannot read " << page.string() << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    std::vector<std::string> header;   // the header of the table the lines are in, empty outside one
    bool header_next = true;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] != '|') {
            header.clear();
            header_next = true;
            continue;
        }
        if (IsSeparator(line)) continue;
        const std::vector<std::string> cells = CellsOf(line);
        if (header_next) {
            header = cells;
            header_next = false;
            continue;
        }
        if (cells.size() != header.size()) {
            std::cout << name << ":" << number << ": a row of " << cells.size() << " cells in a table of "
                      << header.size() << " columns\n";
            ++breaches;
        }
        for (size_t k = 0; k < cells.size(); ++k) {
            const size_t length = CharactersOf(cells[k]);
            if (length < kCellLimit) continue;
            const std::string column = k < header.size() ? header[k] : "cell " + std::to_string(k + 1);
            std::cout << name << ":" << number << ": the \"" << column << "\" cell has " << length
                      << " characters; a cell stays under " << kCellLimit
                      << " (split the row, one difference a row, or say it shorter)\n";
            ++breaches;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::cerr << "usage: doc_check --root DIR\n";
            return 2;
        }
    }
    const fs::path folder = fs::path(root) / "docs" / "differences";
    std::error_code ec;
    if (root.empty() || !fs::is_directory(folder, ec)) {
        std::cerr << "doc_check: no folder " << folder.string() << "\n";
        return 2;
    }
    std::vector<fs::path> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    int breaches = 0;
    for (const fs::path& page : pages)
        if (!CheckPage(page, "docs/differences/" + page.filename().string(), breaches)) return 2;
    std::cout << "differences pages: " << pages.size() << " page(s), " << breaches << " breach(es)\n";
    return breaches == 0 ? 0 : 1;
}
