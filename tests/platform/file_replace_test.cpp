// The one safe replace every whole-file writer goes through: the file as it stands keeps its
// links and mode, and a write that cannot complete leaves the old file whole and nothing beside it.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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
