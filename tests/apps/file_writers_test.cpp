// Every writer of a whole file, on the file as the operator keeps it: a symbolic link stays a link
// and its file gets the content, a second name (hard link) of the file sees it, the file keeps its
// mode; a folder in the file's place (which no user, root included, can write as a file) fails the
// write, is left as it was, and nothing is left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/settings.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/text_export.h"
#include "platform/ini_file.h"
#include "router_labels/router_label_lists.h"
#include "segment_lists/list_file_io.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* name;
    const char* file;                                   // the name it writes in its folder
    std::function<bool(const fs::path& folder)> write;  // true when it says the file was written
};

const Writer kWriters[] = {
    {"settings file (IniFile::Save)", "QVX.INI",
     [](const fs::path& folder) {
         platform::IniFile f;
         f.Set("EventBase", "Last_File", "evening.ebf");
         return f.SaveAs((folder / "QVX.INI").string()).ok();
     }},
    {"segment and digitize list (WriteListFileBytes)", "evening.vsc",
     [](const fs::path& folder) { return !qvx::WriteListFileBytes((folder / "evening.vsc").string(), "list\r\n"); }},
    {"EventBase (SaveEventBase)", "day.ebf",
     [](const fs::path& folder) { return !qvx::SaveEventBase(qvx::EventTable{}, (folder / "day.ebf").string()); }},
    {"EventBase text export (ExportEventBase)", "report.txt",
     [](const fs::path& folder) {
         return !qvx::ExportEventBase(qvx::EventTable{}, qvx::Settings{}, (folder / "report.txt").string());
     }},
    {"router label list (WriteRouterLabelLists)", "RT-IN1.LST",
     [](const fs::path& folder) {
         qvx::RouterLabelTables t;
         *t.Input(1, 1) = qvx::RouterInputRecord{true, "", "Studio 1", 1, "ST1", {true}};
         return qvx::WriteRouterLabelLists(folder, t).ok();
     }},
};

int FilesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(FileWriters, EveryWriterKeepsTheFilesLinksAndMode) {
    enum class Case { Mode, SymbolicLink, HardLink };
    for (const Writer& w : kWriters) {
        qvx_test::TempFolder reference("file_writers");
        ASSERT_TRUE(w.write(reference.path()));
        const std::string want = qvx_test::ReadBytes(reference / w.file);
        for (Case c : {Case::Mode, Case::SymbolicLink, Case::HardLink}) {
            SCOPED_TRACE(std::string(w.name) + " case " + std::to_string(static_cast<int>(c)));
            qvx_test::TempFolder home("file_writers");
            fs::create_directory(home / "shared");
            // Where the content must land: the file itself, or the file the link names.
            const fs::path file = c == Case::SymbolicLink ? home / "shared" / "kept" : home / w.file;
            { std::ofstream(file, std::ios::binary) << "old"; }
            fs::permissions(file, fs::perms(0640));
            if (c == Case::SymbolicLink) fs::create_symlink("shared/kept", home / w.file);
            if (c == Case::HardLink) fs::create_hard_link(file, home / "shared" / "second");

            ASSERT_TRUE(w.write(home.path()));
            EXPECT_EQ(qvx_test::ReadBytes(file), want);
            EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
            if (c == Case::SymbolicLink) EXPECT_TRUE(fs::is_symlink(home / w.file));
            if (c == Case::HardLink) EXPECT_EQ(qvx_test::ReadBytes(home / "shared" / "second"), want);
            EXPECT_EQ(FilesIn(home.path()), 2);   // the file (or link) and shared/: nothing beside
        }
    }
}

TEST(FileWriters, AFolderInTheFilesPlaceFailsTheWriteAndIsLeftAsItWas) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        qvx_test::TempFolder home("file_writers");
        fs::create_directories(home / w.file / "inside");
        EXPECT_FALSE(w.write(home.path()));
        EXPECT_TRUE(fs::is_directory(home / w.file / "inside"));
        EXPECT_EQ(FilesIn(home.path()), 1);
    }
}

}  // namespace
