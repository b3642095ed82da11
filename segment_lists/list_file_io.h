// A list file read whole or written whole, as both kinds of list view do: a list is written to a
// new file beside the chosen one and put in its place, so a failed save never leaves half a list
// where a whole one was. A failure comes back as the station numbers its file errors.
#pragma once

#include <optional>
#include <string>

namespace qvx {

// Where both kinds of list view keep their lists: their file dialogs start in the station home's
// list folder, and a list saved under a name typed without an extension gets ".vsc", so that
// Open (*.vsc) lists it.
inline constexpr const char* kListFolder = "Lists";
inline constexpr const char* kListExtension = "vsc";
inline constexpr const char* kTextImportExtension = "txt";

struct ListFileFailure {
    std::string description;   // "File not found", "Permission denied", "Disk full", ...
    int number = 0;            // 53, 70, 61, 75, 57
};

// The platform's failure (an errno value) as the station numbers its file errors.
ListFileFailure ListFailureOf(int err, bool reading);
// The file's bytes, or why they could not be read.
std::optional<ListFileFailure> ReadListFileBytes(const std::string& path, std::string& bytes);
// The whole text into `path` + ".saving", then in the file's place (links, owner and mode kept);
// the temporary file is removed on a failure.
std::optional<ListFileFailure> WriteListFileBytes(const std::string& path, const std::string& bytes);

}  // namespace qvx
