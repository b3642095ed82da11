#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The file a replace writes: a symbolic link (a link to a link too) is followed to the file it
// names. Nothing for links that name each other.
std::optional<std::string> ReplaceTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = to.is_absolute() ? to.string() : (std::filesystem::path(path).parent_path() / to).string();
    }
    return std::nullopt;
}

// A new file beside the target for the new content: "<target>.saving". One found there is what
// a save cut short (a crash, a kill) left, and goes; when it cannot (a folder of that name), a
// name of this process's own is taken. Never opened through a link planted in its place.
int OpenTemporary(const std::string& target, std::string& temp) {
    temp = target + ".saving";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        if (::unlink(temp.c_str()) != 0) break;
    }
    for (int attempt = 1; attempt < 100; ++attempt) {
        temp = target + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".saving";
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A file's extended attributes, name and value, in the order the file system lists them.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Every extended attribute `list` and `get` give (listxattr and getxattr of one file), or nothing
// when one cannot be read. A file system that keeps none gives none.
template <class List, class Get>
std::optional<Attributes> ReadAttributes(List list, Get get) {
    // The size asked first may grow before the read (another program adding one): asked again.
    const auto read = [](auto call, std::string& into) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const ssize_t size = call(nullptr, 0);
            if (size < 0) return false;
            into.resize(static_cast<size_t>(size));
            const ssize_t got = call(into.data(), into.size());
            if (got >= 0) {
                into.resize(static_cast<size_t>(got));
                return true;
            }
            if (errno != ERANGE) return false;
        }
        return false;
    };
    std::string names;
    if (!read(list, names)) {
        if (errno == ENOTSUP) return Attributes{};
        return std::nullopt;
    }
    Attributes all;
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (name.empty()) continue;
        std::string value;
        if (!read([&](char* into, size_t size) { return get(name.c_str(), into, size); }, value)) {
            if (errno == ENODATA) continue;   // taken off meanwhile
            return std::nullopt;
        }
        all.emplace_back(name, std::move(value));
    }
    return all;
}

// Gives the finished temporary file the extended attributes of the file it replaces, its access
// list among them ("system.posix_acl_access": the operators a station shares its settings with,
// and the group bits of the mode are that list's mask, not the owning group's right), and takes
// off those the new file got from its folder and the old one lacked. False when one cannot be
// read, given or taken off.
bool TakeAttributes(int fd, const std::string& target) {
    const char* path = target.c_str();
    const std::optional<Attributes> old = ReadAttributes(
        [&](char* into, size_t size) { return ::listxattr(path, into, size); },
        [&](const char* name, char* into, size_t size) { return ::getxattr(path, name, into, size); });
    const std::optional<Attributes> now = ReadAttributes(
        [&](char* into, size_t size) { return ::flistxattr(fd, into, size); },
        [&](const char* name, char* into, size_t size) { return ::fgetxattr(fd, name, into, size); });
    if (!old || !now) return false;
    const auto find = [](const Attributes& in, const std::string& name) {
        return std::find_if(in.begin(), in.end(), [&](const auto& a) { return a.first == name; });
    };
    for (const auto& [name, value] : *now) {
        if (find(*old, name) == old->end() && ::fremovexattr(fd, name.c_str()) != 0) return false;
    }
    for (const auto& [name, value] : *old) {
        const auto same = find(*now, name);
        if (same != now->end() && same->second == value) continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// Gives the finished temporary file the owner, group, extended attributes and mode of the file it
// replaces. False when one cannot be kept (a file of another user, a group this user is not in,
// an attribute this user may not set).
bool TakeOwnerAttributesAndMode(int fd, const struct stat& old, const std::string& target) {
    struct stat now{};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, now.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                 now.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid) != 0)
        return false;
    // The attributes after the owner, whose change clears a program's capabilities; the mode
    // last, after the owner as a change of owner clears the set-user and set-group bits. The
    // old mode's group bits are its access list's mask, so the list given stays as it was.
    if (!TakeAttributes(fd, target)) return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Copies the finished temporary file over the target's own bytes: every hard link of the file,
// its owner, group, mode and attributes stay. The room is taken before the first byte changes,
// so a full disk stops the write with the old file still whole.
int CopyInPlace(int from, const std::string& target, off_t size) {
    const int to = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) return errno;
    int err = ::posix_fallocate(to, 0, size);
    if (err == EOPNOTSUPP || err == EINVAL) err = 0;   // a file system that cannot reserve
    std::vector<char> buffer(1 << 20);
    for (off_t done = 0; err == 0 && done < size;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t put = 0; err == 0 && put < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + put, static_cast<size_t>(n - put), done + put);
            if (w < 0 && errno != EINTR) err = errno;
            if (w > 0) put += w;
        }
        done += n;
    }
    if (err == 0 && ::ftruncate(to, size) != 0) err = errno;
    if (err == 0 && ::fsync(to) != 0) err = errno;
    if (::close(to) != 0 && err == 0) err = errno;
    return err;
}

// Where no new file can be made beside the target (a folder this user may not write, a name at the
// file system's length limit), the new content is put together in memory and copied over the
// target's own bytes, the room taken first as for a hard-linked file.
int ReplaceThroughMemory(const std::string& target, const FileContentWriter& write, int refused) {
    const int fd = ::memfd_create("replace", MFD_CLOEXEC);
    if (fd < 0) return refused;
    int err = write(fd);
    if (err == 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        err = size < 0 ? errno : CopyInPlace(fd, target, size);
    }
    ::close(fd);
    return err;
}

// True while the temporary name still names the file this save wrote: another writer of the same
// file (a second station saving it in a shared folder) may have taken the name meanwhile, and its
// half-written file must not take the target's place.
bool StillOurs(const std::string& temp, const struct stat& mine) {
    struct stat now{};
    return ::lstat(temp.c_str(), &now) == 0 && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino;
}

// The rename reaches the disk with its folder; a failure here leaves a whole file either way.
void SyncFolder(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}

}  // namespace

int WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int ReadWholeFile(const std::string& path, std::string& bytes, size_t max_bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (err == 0 && st.st_size > 0) bytes.reserve(std::min(static_cast<size_t>(st.st_size), max_bytes));
    char buffer[1 << 16];
    while (err == 0 && bytes.size() < max_bytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        else if (n == 0) break;
        else bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (err != 0) bytes.clear();
    return err;
}

std::string CannotWriteText(const std::string& path, int err) {
    return "cannot write " + path + ": " + std::generic_category().message(err);
}

int ReplaceFileContent(const std::string& path, const FileContentWriter& write, bool to_disk) {
    if (path.empty()) return ENOENT;
    const std::optional<std::string> target = ReplaceTarget(path);
    if (!target) return ELOOP;
    struct stat old{};
    const bool exists = ::stat(target->c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    // A pipe, device or socket in the file's place is left to whoever put it there.
    if (exists && !S_ISREG(old.st_mode)) return EINVAL;
    const bool replaces = exists;
    if (replaces && ::access(target->c_str(), W_OK) != 0) return errno;

    std::string temp;
    const int fd = OpenTemporary(*target, temp);
    if (fd < 0) return replaces ? ReplaceThroughMemory(*target, write, errno) : errno;
    struct stat mine{};
    if (::fstat(fd, &mine) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return err;
    }
    int err = write(fd);
    if (err == 0 && to_disk && ::fsync(fd) != 0) err = errno;
    if (err == 0 && replaces && (old.st_nlink > 1 || !TakeOwnerAttributesAndMode(fd, old, *target))) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        err = size < 0 ? errno : CopyInPlace(fd, *target, size);
        ::close(fd);
        if (StillOurs(temp, mine)) ::unlink(temp.c_str());
        return err;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    const bool ours = StillOurs(temp, mine);
    if (err == 0 && !ours) err = EBUSY;
    if (err == 0 && ::rename(temp.c_str(), target->c_str()) != 0) err = errno;
    if (err != 0) {
        if (ours) ::unlink(temp.c_str());
        return err;
    }
    if (to_disk) SyncFolder(*target);
    return 0;
}

int ReplaceFileContent(const std::string& path, std::string_view bytes, bool to_disk) {
    return ReplaceFileContent(path, [bytes](int fd) { return WriteAllBytes(fd, bytes); }, to_disk);
}

}  // namespace platform
