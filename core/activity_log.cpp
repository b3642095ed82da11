#include "core/activity_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/text_utils.h"

namespace qvx {

std::string DateText(const platform::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
    return buf;
}

std::string TimeText(const platform::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

int OpenForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK |
                                            O_NOCTTY, 0644);
    if (fd < 0) return -1;
    // Only a plain file is a record; anything else in its place (a FIFO, a device) is left alone.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool AppendBytes(int fd, std::string_view bytes) {
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (sized) (void)::ftruncate(fd, st.st_size);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ActivityLog::ActivityLog(const platform::Clock& clock, std::string folder)
    : clock_(clock), folder_(std::move(folder)) {}

std::string ActivityLog::FilePath(const platform::LocalDateTime& when) const {
    return (std::filesystem::path(folder_) / (DateText(when) + ".TXT")).string();
}

void ActivityLog::WriteLog(std::string_view text) const {
    // One reading of the clock names the file and stamps the line, so a line just before
    // midnight never lands in the next day's file.
    const platform::LocalDateTime now = clock_.LocalNow();
    const std::string path = FilePath(now);
    int fd = OpenForAppend(path);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        fd = OpenForAppend(path);
    }
    if (fd < 0) return;
    std::string line = TimeText(now);
    line += ' ';
    // A ClipID8 quoted in a line keeps the NULs that pad it on the wire; a text file holds none (a
    // reader's tools would take the file for binary), so they are left out here, for every caller.
    std::string shown(text);
    std::erase(shown, '\0');
    // A line is display text, but an ID quoted as it stands in a record (a ClipID8, the clip
    // store's key) is already the server's Windows-1252 bytes: it reads as its letters ("CAFÉ",
    // not "CAF?").
    line += Utf8ToWindows1252KeepingStrayBytes(shown);
    line += "\r\n";
    (void)AppendBytes(fd, line);
    ::close(fd);
}

}  // namespace qvx
