// The one safe replace every whole-file writer goes through: the file as it stands keeps its
// links and mode, and a write that cannot complete leaves the old file whole and nothing beside it.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::ReplaceFileContent;

void PutFile(const fs::path& p, const std::string& bytes) { ASSERT_EQ(ReplaceFileContent(p.string(), bytes), 0); }

int FilesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(FileReplace, KeepsTheFilesLinksAndMode) {
    qvx_test::TempFolder dir("file_replace");
    fs::create_directories(dir / "shared");
    struct Row {
        const char* name;
        const char* write_to;
        std::vector<const char*> links;   // symbolic links to make: {link, what it names}
        const char* hard_link;            // a second name of the file, or nullptr
        fs::perms mode;
        const char* file;                 // where the content must land
        bool exists;
    };
    const Row rows[] = {
        {"a private file", "private.txt", {}, nullptr, fs::perms(0600), "private.txt", true},
        {"a shared file", "group.txt", {}, nullptr, fs::perms(0664), "group.txt", true},
        {"a link to a file", "day.txt", {"day.txt", "shared/master.txt"}, nullptr, fs::perms(0640),
         "shared/master.txt", true},
        {"a link to a link", "chain.txt", {"chain.txt", "day2.txt", "day2.txt", "shared/master2.txt"}, nullptr,
         fs::perms(0644), "shared/master2.txt", true},
        {"a link whose file is missing", "new.txt", {"new.txt", "shared/new_master.txt"}, nullptr, fs::perms(0644),
         "shared/new_master.txt", false},
        {"a file with two names", "one.txt", {}, "shared/two.txt", fs::perms(0640), "one.txt", true},
        {"a save cut short left its temporary file", "left.txt", {}, nullptr, fs::perms(0644), "left.txt", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path file = dir / r.file;
        if (r.exists) {
            PutFile(file, "old");
            fs::permissions(file, r.mode);
        }
        for (std::size_t i = 0; i + 1 < r.links.size(); i += 2) fs::create_symlink(r.links[i + 1], dir / r.links[i]);
        if (r.hard_link) fs::create_hard_link(file, dir / r.hard_link);
        const bool leftover = std::string(r.name).find("cut short") != std::string::npos;
        if (leftover) PutFile(file.string() + ".saving", "half");

        ASSERT_EQ(ReplaceFileContent((dir / r.write_to).string(), "new content"), 0);
        EXPECT_EQ(qvx_test::ReadBytes(file), "new content");
        EXPECT_EQ(qvx_test::ReadBytes(dir / r.write_to), "new content");
        for (std::size_t i = 0; i < r.links.size(); i += 2) EXPECT_TRUE(fs::is_symlink(dir / r.links[i])) << r.links[i];
        if (r.hard_link) {
            EXPECT_EQ(qvx_test::ReadBytes(dir / r.hard_link), "new content");
            EXPECT_TRUE(fs::equivalent(file, dir / r.hard_link));
        }
        if (r.exists) EXPECT_EQ(fs::status(file).permissions(), r.mode);
        EXPECT_FALSE(fs::exists(file.string() + ".saving"));   // a leftover half file went too
    }
    // Nothing beside the files: every temporary file went.
    EXPECT_EQ(FilesIn(dir / "shared"), 4);
    // A folder with the temporary file's name: the write takes a name of its own.
    fs::create_directories(dir / "busy" / "busy.txt.saving" / "inside");
    ASSERT_EQ(ReplaceFileContent((dir / "busy" / "busy.txt").string(), "new content"), 0);
    EXPECT_EQ(qvx_test::ReadBytes(dir / "busy" / "busy.txt"), "new content");
    EXPECT_EQ(FilesIn(dir / "busy"), 2);
}

// A POSIX access list as the file system stores it: a version, then entries of tag, rights and
// id, in tag order. Ids that no user holds are fine: the list only names them.
std::string AccessList(std::vector<std::array<uint32_t, 3>> entries) {
    std::string bytes;
    const auto put = [&](uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, rights, id] : entries) {
        put(tag, 2);
        put(rights, 2);
        put(id, 4);
    }
    return bytes;
}
constexpr uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::map<std::string, std::string> AttributesOf(const fs::path& p) {
    std::map<std::string, std::string> all;
    char names[4096];
    const ssize_t n = ::listxattr(p.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        const ssize_t v = ::getxattr(p.c_str(), name.c_str(), value, sizeof value);
        all[name] = v < 0 ? "<unreadable>" : std::string(value, static_cast<size_t>(v));
    }
    return all;
}

// A settings file shared by access list (setfacl -m u:op2:rw QVX.INI) or carrying attributes of
// its own keeps them through a save, and the owning group keeps its own right; a new file's
// folder does not give it a list the old file lacked. Where the file system keeps no access lists
// or attributes, that row is skipped.
TEST(FileReplace, KeepsTheFilesAccessListAndAttributes) {
    qvx_test::TempFolder dir("file_replace");
    const std::string shared = AccessList({{kUserObj, 6, kNoId}, {kUser, 6, 54321}, {kGroupObj, 4, kNoId},
                                           {kMask, 6, kNoId}, {kOther, 0, kNoId}});
    struct Row {
        const char* name;
        const char* file_attribute;     // set on the file before the save
        std::string file_value;
        const char* folder_attribute;   // set on the file's folder
        std::string folder_value;
    };
    const Row rows[] = {
        {"an access list naming a second operator", "system.posix_acl_access", shared, nullptr, ""},
        {"an attribute of the file's own", "user.qvx.origin", "ingest 2", nullptr, ""},
        {"a folder whose default list the file did not take", nullptr, "", "system.posix_acl_default", shared},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path folder = dir / ("f" + std::to_string(++n));
        fs::create_directories(folder);
        const fs::path file = folder / "QVX.INI";
        PutFile(file, "old");
        fs::permissions(file, fs::perms(0640));
        if (r.file_attribute &&
            ::setxattr(file.c_str(), r.file_attribute, r.file_value.data(), r.file_value.size(), 0) != 0) {
            ASSERT_EQ(errno, ENOTSUP) << r.file_attribute;
            continue;
        }
        if (r.folder_attribute &&
            ::setxattr(folder.c_str(), r.folder_attribute, r.folder_value.data(), r.folder_value.size(), 0) != 0) {
            ASSERT_EQ(errno, ENOTSUP) << r.folder_attribute;
            continue;
        }
        struct stat before{};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const std::map<std::string, std::string> attributes = AttributesOf(file);

        ASSERT_EQ(ReplaceFileContent(file.string(), "new content"), 0);
        EXPECT_EQ(qvx_test::ReadBytes(file), "new content");
        EXPECT_EQ(AttributesOf(file), attributes);
        struct stat after{};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(FilesIn(folder), 1);
    }
}

// A write that cannot complete says why, leaves what was there, and leaves no temporary file.
// The failures are made so that root meets them too (a folder in the file's place).
TEST(FileReplace, AWriteThatCannotCompleteLeavesWhatWasThere) {
    qvx_test::TempFolder dir("file_replace");
    fs::create_directories(dir / "taken.txt" / "inside");
    EXPECT_EQ(ReplaceFileContent((dir / "taken.txt").string(), "x"), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir / "taken.txt" / "inside"));

    PutFile(dir / "plain", "old");
    EXPECT_EQ(ReplaceFileContent((dir / "plain" / "below.txt").string(), "x"), ENOTDIR);
    EXPECT_EQ(ReplaceFileContent((dir / "missing" / "below.txt").string(), "x"), ENOENT);

    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_EQ(ReplaceFileContent((dir / "loop1").string(), "x"), ELOOP);

    // The content's own writer failing (a full disk part-way): the old file stays whole.
    const int err = ReplaceFileContent((dir / "plain").string(), [](int fd) {
        (void)platform::WriteAllBytes(fd, "half of it");
        return ENOSPC;
    });
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(qvx_test::ReadBytes(dir / "plain"), "old");

    // A file made read-only stays as it is (root may write any file: only an ordinary user meets it).
    if (::geteuid() != 0) {
        fs::permissions(dir / "plain", fs::perms(0444));
        EXPECT_EQ(ReplaceFileContent((dir / "plain").string(), "x"), EACCES);
        EXPECT_EQ(qvx_test::ReadBytes(dir / "plain"), "old");
    }
    EXPECT_EQ(FilesIn(dir.path()), 4);   // taken.txt, plain, loop1, loop2
}

// A file this user may write is written even where no new file can be made beside it: in place,
// after the room for the new content has been taken, as a file with other names is.
TEST(FileReplace, WritesAFileWhereNoTemporaryFileCanBeMade) {
    qvx_test::TempFolder dir("file_replace");
    struct Row {
        const char* name;
        fs::path folder;
        std::string file;
        bool only_for_ordinary_users;   // root creates files in any folder
    };
    const Row rows[] = {
        // A name at the length limit: "<name>.saving" is too long for the file system.
        {"a name leaving no room for the temporary name", dir / "long", std::string(NAME_MAX - 2, 'q') + ".a", false},
        // A program folder installed read-only whose settings files were made writable.
        {"a writable file in a read-only folder", dir / "locked", "QVX.INI", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.only_for_ordinary_users && ::geteuid() == 0) continue;
        fs::create_directories(r.folder);
        const fs::path file = r.folder / r.file;
        qvx_test::WriteBytes(file, "the old content, longer than the new");
        fs::permissions(file, fs::perms(0640));
        fs::permissions(r.folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(ReplaceFileContent(file.string(), "new content"), 0);
        EXPECT_EQ(qvx_test::ReadBytes(file), "new content");
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
        // A writer that fails part-way still leaves the old file whole.
        EXPECT_EQ(ReplaceFileContent(file.string(), [](int fd) {
                      (void)platform::WriteAllBytes(fd, "half");
                      return ENOSPC;
                  }),
                  ENOSPC);
        EXPECT_EQ(qvx_test::ReadBytes(file), "new content");
        fs::permissions(r.folder, fs::perms::owner_all);
        EXPECT_EQ(FilesIn(r.folder), 1);
    }
    // A new file cannot be made there either way: refused, nothing left behind.
    fs::create_directories(dir / "new");
    EXPECT_EQ(ReplaceFileContent((dir / "new" / (std::string(NAME_MAX - 2, 'q') + ".a")).string(), "x"), ENAMETOOLONG);
    EXPECT_EQ(FilesIn(dir / "new"), 0);
}

// Something in the file's place that is no plain file (a pipe a reader put there, a device) is
// left as it is and refused, never replaced by a file.
TEST(FileReplace, LeavesAPipeOrDeviceInTheFilesPlace) {
    qvx_test::TempFolder dir("file_replace");
    const fs::path pipe = dir / "Harkel1.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("Harkel1.txt", dir / "link.txt");
    for (const fs::path& p : {pipe, dir / "link.txt"}) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_EQ(ReplaceFileContent(p.string(), "status lines", false), EINVAL);
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_EQ(FilesIn(dir.path()), 2);
    }
}

// Two writers of one file (two stations saving an EventBase in a shared folder): the second to
// start takes the temporary name of the first. The first then fails rather than put the second's
// half-written file in the file's place, and leaves that file to its writer.
TEST(FileReplace, NeverPutsAnotherWritersHalfFileInPlace) {
    qvx_test::TempFolder dir("file_replace");
    const fs::path file = dir / "schedule.ebf";
    PutFile(file, "the old schedule");
    const std::string temp = file.string() + ".saving";
    const int err = ReplaceFileContent(file.string(), [&](int fd) {
        const int e = platform::WriteAllBytes(fd, "the first writer's whole schedule");
        // The other writer, meanwhile: the name taken from this one, half of its schedule written.
        fs::remove(temp);
        qvx_test::WriteBytes(temp, "the second wri");
        return e;
    });
    EXPECT_NE(err, 0);
    EXPECT_EQ(qvx_test::ReadBytes(file), "the old schedule");
    EXPECT_EQ(qvx_test::ReadBytes(temp), "the second wri");   // still the other writer's
}

}  // namespace
