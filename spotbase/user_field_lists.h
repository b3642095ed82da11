// The user-field lists of the fast sub-clip tool: four lists of texts, each read from a plain text
// file the operator chose in the tool's settings (UDF_File_1..4), from which every channel panel
// fills its four user-field drop-downs when it opens.
//
// A file gives one entry for each line that is not empty, among its first 1025 lines: the last
// 25 characters of the line (the whole line when shorter), otherwise unchanged (blanks and
// duplicates stay). Lines end at LF, CR LF or CR. A line that is valid UTF-8 is read as UTF-8,
// any other as Windows-1252 (files written on the station's Windows predecessors). A missing or
// unreadable file, or an empty path, leaves its list empty; a file that cannot be read is logged.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activity_log.h"
#include "core/settings.h"
#include "station/station_roles.h"

namespace qvx {

inline constexpr int kUdfListCount = 4;
inline constexpr int kUdfLineLimit = 1025;      // lines read from a file, empty ones counted
inline constexpr int kUdfEntryCharacters = 25;  // characters kept from the end of a line

// The entry a line's bytes (without its line end) give.
std::string UdfEntryOf(std::string_view line);
// The entries of a user-field file's contents.
std::vector<std::string> ReadUdfEntries(std::istream& in);
std::vector<std::string> UdfEntriesFromBytes(std::string_view bytes);

// Reads the file at `path` (a path of this computer): its entries, or nothing with `why` set
// when it cannot be opened or read.
std::optional<std::vector<std::string>> LoadUdfFile(const std::string& path, std::string& why);

// The four lists for the run (the UserFieldLists role): LoadUdfList1..4 over the stored paths,
// mapped like every Windows path QVX.INI holds (MapStationPath).
class UserFieldListStore : public UserFieldLists {
public:
    UserFieldListStore(const FeatureSettings& settings, std::string drive_c, const ActivityLog& log);

    // LoadUdfList1 .. LoadUdfList4 with UdfFileNames(1) .. (4), in that order.
    void LoadUdfLists() override;
    // Rebuilds list 1..4 from the stored path (a Windows path or one of this computer).
    void LoadUdfList(int list, const std::string& stored_path);
    const std::vector<std::string>& UdfList(int list) const override;

private:
    const FeatureSettings& settings_;
    std::string drive_c_;
    const ActivityLog& log_;
    std::array<std::vector<std::string>, kUdfListCount + 1> lists_;   // 1..4
};

}  // namespace qvx
