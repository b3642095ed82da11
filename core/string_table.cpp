/*
 * Parses tab-separated text into a map from number to text and looks captions up in it. Each of
 * the two tables is a function-local static, so it is parsed on its first use and then shared by
 * all callers.
 */
#include "core/string_table.h"

#include <charconv>

namespace qvx {

// The compiled-in tables (generated from the .tsv files by core/CMakeLists.txt).
std::string_view string_table_tsv();
std::string_view device_server_string_table_tsv();

const StringTable& StringTable::Station() {
    static const StringTable table(string_table_tsv());
    return table;
}

const StringTable& StringTable::DeviceServer() {
    static const StringTable table(device_server_string_table_tsv());
    return table;
}

StringTable::StringTable(std::string_view tsv) {
    while (!tsv.empty()) {
        const std::size_t end = tsv.find('\n');
        std::string_view line = tsv.substr(0, end);
        tsv = end == std::string_view::npos ? std::string_view() : tsv.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) continue;
        int number = 0;
        const auto res = std::from_chars(line.data(), line.data() + tab, number);
        // The number must fill everything before the tab, so "12a" is skipped rather than read as
        // 12.
        if (res.ec != std::errc() || res.ptr != line.data() + tab) continue;
        // The first text of a repeated number wins, and the stored view requires the memory behind
        // tsv to outlive the table.
        texts_.try_emplace(number, line.substr(tab + 1));
    }
}

std::string_view StringTable::Text(int number) const {
    const auto it = texts_.find(number + LanguageOffset);
    return it == texts_.end() ? std::string_view() : it->second;
}

}  // namespace qvx
