// The string tables: every caption, tool tip and message text the station shows is a numbered
// text (100..815), in one language (English, United States). A text is fetched by its number plus
// LanguageOffset, which is 0. The device server has a table of its own (101..159). A number
// without a text gives the empty text.
//
// The texts live in core/string_table.tsv and core/device_server_string_table.tsv ("number<TAB>
// text" lines), compiled into the program.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace qvx {

// Added to every text number; the station has one language, so it is 0 and never changes.
inline constexpr int16_t LanguageOffset = 0;

class StringTable {
public:
    // The station's table and the device server's, built once and never changed.
    static const StringTable& Station();
    static const StringTable& DeviceServer();

    // Builds a table from "number<TAB>text" lines; "#" lines and lines without a number are skipped.
    explicit StringTable(std::string_view tsv);

    // The text of `number` + LanguageOffset, or the empty text.
    std::string_view Text(int number) const;
    bool Has(int number) const { return texts_.count(number + LanguageOffset) != 0; }
    std::size_t Count() const { return texts_.size(); }

private:
    std::unordered_map<int, std::string_view> texts_;   // views into the compiled-in text
};

}  // namespace qvx
