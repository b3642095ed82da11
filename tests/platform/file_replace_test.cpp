// The one safe replace every whole-file writer goes through: the file as it stands keeps its
// links and mode, and a write that cannot complete leaves the old file whole and nothing beside it.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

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

}  // namespace
