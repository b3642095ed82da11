#include "segment_lists/list_file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    return {reading ? "Path/File access error" : "Device I/O error", reading ? 75 : 57};
}

std::optional<ListFileFailure> ReadListFileBytes(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return ListFileFailure{"Path/File access error", 75};
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ListFailureOf(errno, true);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return ListFailureOf(errno, true);
    return std::nullopt;
}

// The whole text into a new file beside `path`, then renamed over it.
std::optional<ListFileFailure> WriteListFileBytes(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return ListFileFailure{"Path/File access error", 75};
    const std::string temp = path + ".saving";
    errno = 0;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return ListFailureOf(errno, false);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = written ? 0 : errno;
    if (std::fflush(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (!written && err == 0) err = EIO;
    if (err != 0) {
        fs::remove(temp, ec);
        return ListFailureOf(err, false);
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return ListFailureOf(ec.value(), false);
    }
    return std::nullopt;
}

}  // namespace qvx
