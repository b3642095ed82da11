/*
 * Reads or writes a list file in one piece through the platform layer and turns the errno value it
 * returns into the station's error text and number. Both directions share one mapping, and an
 * empty optional means success.
 */
#include "segment_lists/list_file_io.h"

#include <cerrno>

#include "platform/file_replace.h"

namespace qvx {

// The platform's failure as the station numbers its file errors.
ListFileFailure ListFailureOf(int err, bool reading) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return {"File not found", 53};
        case EACCES:
        case EPERM:
        case EROFS: return {"Permission denied", 70};
        case ENOSPC:
        case EDQUOT: return {"Disk full", 61};
        case EISDIR: return {"Path/File access error", 75};
        default: break;
    }
    // The remaining errno values depend on the direction: EIO gives 75 when reading and 57 when
    // writing.
    return {reading ? "Path/File access error" : "Device I/O error", reading ? 75 : 57};
}

std::optional<ListFileFailure> ReadListFileBytes(const std::string& path, std::string& bytes) {
    const int err = platform::ReadWholeFile(path, bytes);
    if (err == EISDIR) return ListFileFailure{"Path/File access error", 75};
    if (err != 0) return ListFailureOf(err, true);
    return std::nullopt;
}

// The whole text through the one safe replace (platform/file_replace.h).
std::optional<ListFileFailure> WriteListFileBytes(const std::string& path, const std::string& bytes) {
    if (const int err = platform::ReplaceFileContent(path, bytes); err != 0) return ListFailureOf(err, false);
    return std::nullopt;
}

}  // namespace qvx
