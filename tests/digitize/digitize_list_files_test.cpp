// The digitizing view's list files through its File page as an operator uses them: the .vsc saved
// byte for byte, read back across time zones, plain files, the text and ZTA imports with their
// limits and orders, and what a failure, a refusal or unsaved changes leave of the list.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/dates.h"
#include "segment_lists/vsc_file.h"
#include "server_link/server_link.h"
#include "tests/digitize/digitize_station.h"
#include "tests/support/temp_folder.h"
#include "server_link/link_records.h"

namespace digitize_test {
namespace {

using V = std::vector<std::string>;
using platform::MsgAnswer;

// The process's time zone for one test: the list files carry the station's bias.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = getenv("TZ")) old_ = old;
        Set(tz);
    }
    ~ZoneScope() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        tzset();
    }
    void Set(const char* tz) {
        ::setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::optional<std::string> old_;
};

struct FilesFixture {
    DigitizeStation s;
    qvx_test::TempFolder folder{"qvx_digitize_files"};
    qvx::frmVTRDIG* w = nullptr;

    FilesFixture() { w = s.Open(); }
    std::string Path(const std::string& name) { return (folder.path() / name).string(); }
    void SetRows(const std::vector<V>& rows) {
        w->list.Grid.SetRows(static_cast<int>(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 13; ++c)
                w->list.Grid.SetTextMatrix(static_cast<int>(i) + 1, c, c < static_cast<int>(rows[i].size()) ? rows[i][static_cast<size_t>(c)] : "");
        w->list.SyncChecks();
    }
    // A File page button (2 Open, 3 Save, 5 Open TXT, 6 Open ZTA), then back to the main page.
    void File(int button) {
        s.Menu(*w, 5);
        s.Menu(*w, button);
        s.Menu(*w, 1);
    }
    V Row(int r) { return s.Row(*w, r); }
    std::string Box() { return s.t.services.LastBox() ? s.t.services.LastBox()->text : std::string(); }
};

std::string Golden(const std::string& name) {
    return qvx_test::ReadBytes(std::filesystem::path(QVX_DIGITIZE_GOLDEN_DIR) / name);
}

TEST(DigitizeListFiles, SavesTheGoldenListByteForByte) {
    ZoneScope zone("EST5");   // bias 300
    FilesFixture f;
    f.w->lblID.SetCaption("AB12");
    f.w->lblDes.SetCaption("Test");
    f.SetRows({
        {"1", "N01", "Тест", "09:00:00;00", "09:00:30;00", "00:00:30;00", "01/15/2027", "AP", "", "0", "日本", "R1", ""},
        {"1", "   ", "blank ID", "09:30:00;00", "09:31:00;00", "00:01:00;00", "01/15/2027", "", "", "0", "", "", ""},
        {"0", "N02", "", "10:00:00;00", "10:01:00;00", "00:01:00;00", "01/15/2027", "", "PR", "25", "", "", "B 7"},
    });
    f.w->SetListModified(true);
    const std::string path = f.Path("golden.vsc");
    f.s.t.services.QueueSaveFile(path);
    f.File(3);
    const platform::FileDialogRequest& rq = f.s.t.services.FileDialogs().back();
    EXPECT_EQ(rq.title, "Save Virtual Subclip File");
    EXPECT_EQ(rq.filter, "Virtual Subclips (*.vsc)|*.vsc");
    EXPECT_TRUE(rq.overwrite_prompt);
    EXPECT_EQ(qvx_test::ReadBytes(path), Golden("part_header.vsc"));
    EXPECT_FALSE(f.w->ListModified());
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

    // Read back in the same zone: the same rows, sorted by start, the ID of the last record next.
    f.SetRows({{"1", "X", "", "08:00:00;00", "08:00:01;00", "00:00:01;00"}});
    f.s.dig->DigitizeNextID[1] = "X";
    f.s.t.services.QueueOpenFile(path);
    f.File(2);
    ASSERT_EQ(f.w->list.Grid.Rows(), 3);
    EXPECT_EQ(f.Row(1), V({"1", "N01", "Тест", "09:00:00;00", "09:00:30;00", "00:00:30;00", "01/15/2027", "AP", "", "0",
                           "日本", "R1", ""}));
    EXPECT_EQ(f.Row(2)[1], "N02");
    EXPECT_EQ(f.Row(2)[9], "25") << "the status digit travels";
    EXPECT_EQ(f.Row(2)[12], "B 7");
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "N02");
    EXPECT_EQ(f.w->list.Grid.Row(), 1);
    EXPECT_EQ(f.w->list.Grid.Col(), 3);
    EXPECT_EQ(f.w->lblID.Caption(), "AB12") << "the header labels are not restored from the file";
    EXPECT_EQ(f.s.t.services.FileDialogs().back().initial_folder, f.folder.path().string())
        << "the view proposes its last file";
    EXPECT_EQ(f.s.t.services.FileDialogs().back().file_name, "golden.vsc");
}

TEST(DigitizeListFiles, StartAndEndFollowTheZoneTheListWasWrittenIn) {
    ZoneScope zone("EST5");
    FilesFixture f;
    f.SetRows({{"1", "LATE", "", "23:30:00;00", "23:45:00;00", "00:15:00;00", "", "", "", "0"},
               {"1", "EARLY", "", "22:00:00;00", "22:10:00;00", "00:10:00;00", "", "", "", "0"}});
    const std::string at300 = f.Path("bias300.vsc");
    f.s.t.services.QueueSaveFile(at300);
    f.File(3);
    ASSERT_NE(qvx_test::ReadBytes(at300).find("\",300\r\n"), std::string::npos);

    zone.Set("AST4");   // bias 240: the list's times are an hour later here
    f.s.t.services.QueueOpenFile(at300);
    f.File(2);
    ASSERT_EQ(f.w->list.Grid.Rows(), 3);
    EXPECT_EQ(f.Row(1)[1], "LATE") << "past midnight, it now sorts first";
    EXPECT_EQ(f.Row(1)[3], "00:30:00;00");
    EXPECT_EQ(f.Row(1)[4], "00:45:00;00");
    EXPECT_EQ(f.Row(1)[5], "00:15:00;00") << "the duration is not moved";
    EXPECT_EQ(f.Row(2)[3], "23:00:00;00");

    // Written at 240 and read at 300: back an hour, over midnight the other way.
    const std::string at240 = f.Path("bias240.vsc");
    f.s.t.services.QueueSaveFile(at240);
    f.File(3);
    zone.Set("EST5");
    f.s.t.services.QueueOpenFile(at240);
    f.File(2);
    EXPECT_EQ(f.Row(1)[1], "EARLY");
    EXPECT_EQ(f.Row(1)[3], "22:00:00;00");
    EXPECT_EQ(f.Row(2)[3], "23:30:00;00");
}

TEST(DigitizeListFiles, PlainFilesAndTheOrderOfReading) {
    FilesFixture f;
    // A plain file: every field literally, also one that looks like byte codes.
    const std::string plain = f.Path("plain.vsc");
    qvx_test::WriteBytes(plain, "\"P\",\"Plain\"," + std::to_string(qvx::SystemTimeZoneBiasMinutes()) +
                                    "\r\n\"1\",\"A1\",\"65-0\",\"10:00:20;00\",\"10:00:30;00\",\"00:00:10;00\",\"k\","
                                    "\"AP\",\"\",\"0\",\"T1\",\"S1\",\"B1\"\r\n"
                                    "\"1\",\"A2\",\"d\",\"09:00:00;00\",\"09:00:30;00\",\"00:00:30;00\",\"k\",\"\",\"\",\"0\",\"\",\"\",\"\"\r\n"
                                    "\"1\",\"A3\",\"d\",\"10:00:00;00\",\"10:00:10;00\",\"00:00:10;00\",\"k\",\"\",\"\",\"0\",\"\",\"\",\"\"\r\n");
    f.s.t.services.QueueOpenFile(plain);
    f.File(2);
    ASSERT_EQ(f.w->list.Grid.Rows(), 4);
    EXPECT_EQ(f.Row(1)[3], "09:00:00;00");
    EXPECT_EQ(f.Row(2)[3], "10:00:00;00");
    EXPECT_EQ(f.Row(3), V({"1", "A1", "65-0", "10:00:20;00", "10:00:30;00", "00:00:10;00", "k", "AP", "", "0", "T1", "S1", "B1"}));
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "A3") << "the last record of the file, before the sort";

    // The header alone: the header row and one empty data row.
    const std::string header_only = f.Path("header.vsc");
    qvx_test::WriteBytes(header_only, "\"\",\"UnIcOdE \",0\r\n");
    f.s.t.services.QueueOpenFile(header_only);
    f.File(2);
    EXPECT_EQ(f.w->list.Grid.Rows(), 2);
    EXPECT_EQ(f.Row(1)[1], "");
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "A3") << "a file without rows leaves the next ID";

    // A name typed without the extension gets the list's, so that Open (*.vsc) lists it.
    f.SetRows({{"1", "Z", "", "10:00:00;00", "10:00:01;00", "00:00:01;00"}});
    const std::string bare = f.Path("noext");
    f.s.t.services.QueueSaveFile(bare);
    f.File(3);
    EXPECT_TRUE(std::filesystem::exists(bare + ".vsc"));
    EXPECT_FALSE(std::filesystem::exists(bare));
}

// A fresh view's list-file dialogs start in the home's list folder (made when missing); a list
// saved under a name typed without an extension (from the File page, or when the view closes)
// becomes a .vsc file, which the next Open proposes.
TEST(DigitizeListFiles, TheDialogsStartInTheListFolderAndATypedNameGetsTheListExtension) {
    const bool on_closing[] = {false, true};
    for (const bool closing : on_closing) {
        SCOPED_TRACE(closing ? "saved when the view closes" : "saved from the File page");
        FilesFixture f;
        f.SetRows({{"1", "Z1", "", "10:00:00;00", "10:00:01;00", "00:00:01;00"}});
        f.w->SetListModified(true);
        const std::string typed = f.Path("evening");
        f.s.t.services.QueueSaveFile(typed);
        if (closing) {
            f.s.t.services.QueueAnswer(MsgAnswer::Yes);   // save before closing
            f.w->imgEXIT.Click();
            f.s.t.Advance(10);
            EXPECT_FALSE(f.s.t.st->views().IsOpen(qvx::ViewKindId::DigitizingView, 1));
        } else {
            f.File(3);
        }
        const std::filesystem::path lists = f.s.t.home / "Lists";
        ASSERT_FALSE(f.s.t.services.FileDialogs().empty());
        const platform::FileDialogRequest save = f.s.t.services.FileDialogs().back();
        EXPECT_EQ(save.title, "Save Virtual Subclip File");
        EXPECT_EQ(save.initial_folder, lists.string());
        EXPECT_EQ(save.default_extension, "vsc");
        EXPECT_TRUE(std::filesystem::is_directory(lists));
        EXPECT_TRUE(std::filesystem::exists(typed + ".vsc"));
        EXPECT_FALSE(std::filesystem::exists(typed));
        if (closing) continue;
        f.File(2);   // Open, cancelled
        const platform::FileDialogRequest open = f.s.t.services.FileDialogs().back();
        EXPECT_EQ(open.title, "Open Virtual Subclip File");
        EXPECT_EQ(open.initial_folder, f.folder.path().string()) << "where the last list was";
        EXPECT_EQ(open.file_name, "evening.vsc");
    }
    // Before any list: the text import starts in the list folder too.
    FilesFixture f;
    f.File(5);
    EXPECT_EQ(f.s.t.services.FileDialogs().back().initial_folder, (f.s.t.home / "Lists").string());
}

// A key in the grid of an empty digitize list marks it changed, but there is nothing to save: the
// close box closes the view without asking; a list with a row still asks.
TEST(DigitizeListFiles, AnEmptyListClosesWithoutTheSaveQuestion) {
    FilesFixture f;
    f.w->list.Grid.SetFocus();
    f.w->list.Grid.UserKey(40, 0, 0);   // an arrow key
    ASSERT_TRUE(f.w->ListModified());
    f.s.t.services.ClearBoxes();
    f.w->UserClose();
    EXPECT_TRUE(f.s.t.services.Boxes().empty()) << f.Box();
    EXPECT_FALSE(f.w->Loaded());
}

TEST(DigitizeListFiles, FailuresLeaveTheListAndItsFlag) {
    FilesFixture f;
    const V kept = {"1", "KEEP", "", "10:00:00;00", "10:00:05;00", "00:00:05;00", "", "", "", "0", "", "", ""};
    f.SetRows({kept});
    f.w->SetListModified(true);
    const auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(f.w->list.Grid.Rows(), 2);
        EXPECT_EQ(f.Row(1), kept);
        EXPECT_TRUE(f.w->ListModified());
    };

    // Opening over unsaved changes asks first: Cancel stays, before any file dialog.
    const size_t dialogs = f.s.t.services.FileDialogs().size();
    f.s.t.services.QueueAnswer(MsgAnswer::Cancel);
    f.File(2);
    EXPECT_EQ(f.Box(), "Would you like to save this digitize session as a virtual subclip file?  (Deck 1)");
    EXPECT_EQ(f.s.t.services.FileDialogs().size(), dialogs);
    unchanged("cancelled at the question");
    // Yes, and the save is cancelled: nothing is opened.
    f.s.t.services.QueueAnswer(MsgAnswer::Yes);
    f.s.t.services.QueueSaveFile(std::nullopt);
    f.File(2);
    EXPECT_EQ(f.s.t.services.FileDialogs().size(), dialogs + 1) << "only the save dialog";
    unchanged("save cancelled");

    // A missing file: the station's error box.
    f.s.t.services.QueueAnswer(MsgAnswer::No);
    f.s.t.services.QueueOpenFile(f.Path("missing.vsc"));
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(2);
    EXPECT_EQ(f.Box(), "Error! ( File not found ) ( 53 )");
    EXPECT_EQ(f.s.t.services.LastBox()->title, "Error");
    unchanged("missing file");

    // A list that ends inside a record is not half read.
    const std::string damaged = f.Path("damaged.vsc");
    qvx_test::WriteBytes(damaged, "\"\",\"UnIcOdE \",0\r\n\"1\",\"65-0\",\"\",\"09:00:00;00\"\r\n");
    f.s.t.services.QueueAnswer(MsgAnswer::No);
    f.s.t.services.QueueOpenFile(damaged);
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(2);
    EXPECT_EQ(f.Box(), "Error! ( The file ends inside a row record. ) ( 62 )");
    unchanged("damaged file");

    // A ZTA export refused at line 11.
    const std::string single = f.Path("single.txt");
    qvx_test::WriteBytes(single, "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSINGLE SEG  P\r\n--\r\n");
    f.s.t.services.QueueAnswer(MsgAnswer::No);
    f.s.t.services.QueueOpenFile(single);
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(6);
    EXPECT_EQ(f.Box(), "The file selected is not an ZTA Multi Segment file.  Please check the file and try again.           ");
    EXPECT_EQ(f.s.t.services.LastBox()->title, "ZTA File Error!");
    unchanged("refused export");

    // A save that cannot be written: shown, the list stays unsaved, the old file stays whole.
    const std::string folder_path = f.Path("a_folder.vsc");   // a folder named like a list
    std::filesystem::create_directories(folder_path);
    f.s.t.services.QueueSaveFile(folder_path);
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(3);
    EXPECT_EQ(f.Box(), "Error! ( Path/File access error ) ( 75 )");
    unchanged("save into a folder");
    f.s.t.services.QueueSaveFile(f.Path("no_such_folder/list.vsc"));
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(3);
    EXPECT_EQ(f.Box(), "Error! ( File not found ) ( 53 )");
    unchanged("save into a missing folder");
    std::filesystem::permissions(folder_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string locked = folder_path + "/list.vsc";
    if (::access(folder_path.c_str(), W_OK) != 0) {   // not when the tests run as root
        f.s.t.services.QueueSaveFile(locked);
        f.s.t.services.QueueAnswer(MsgAnswer::OK);
        f.File(3);
        EXPECT_EQ(f.Box(), "Error! ( Permission denied ) ( 70 )");
        unchanged("save into a read-only folder");
    }
    std::filesystem::permissions(folder_path, std::filesystem::perms::owner_all);

    // Answering No opens over the changes.
    const std::string good = f.Path("good.vsc");
    qvx_test::WriteBytes(good, "\"\",\"UnIcOdE \",0\r\n");
    f.s.t.services.QueueAnswer(MsgAnswer::No);
    f.s.t.services.QueueOpenFile(good);
    f.File(2);
    EXPECT_EQ(f.Row(1)[1], "");
    EXPECT_FALSE(f.w->ListModified());
}

TEST(DigitizeListFiles, TextImportTakesTwoHundredFiftyFiveRowsByStart) {
    FilesFixture f;
    f.s.dig->LastKillDate = "";
    std::string file;
    for (int i = 0; i < 300; ++i) {
        std::string line(100, ' ');
        char id[8], start[12];
        std::snprintf(id, sizeof id, "T%03d", i);
        std::snprintf(start, sizeof start, "%02d:%02d:00:00", 20 - i / 60, 59 - i % 60);
        line.replace(19, 4, id);
        line.replace(33, 4, "Part");
        line.replace(61, 11, "00:00:30:00");
        line.replace(89, 11, start);
        file += line + "\r\n";
    }
    const std::string path = f.Path("list.txt");
    qvx_test::WriteBytes(path, file);
    f.s.t.services.QueueOpenFile(path);
    f.File(5);
    const platform::FileDialogRequest& rq = f.s.t.services.FileDialogs().back();
    EXPECT_EQ(rq.title, "Import TXT File");
    EXPECT_EQ(rq.filter, "Text File (*.txt)|*.txt");
    EXPECT_FALSE(rq.file_must_exist);
    ASSERT_EQ(f.w->list.Grid.Rows(), 256);
    EXPECT_EQ(f.Row(1)[1], "T254");
    EXPECT_EQ(f.Row(255)[1], "T000");
    EXPECT_EQ(f.Row(1)[6], qvx::ShortDateText(qvx::OneMonthOn(f.s.t.clock.LocalNow().ToDate())))
        << "no kill date confirmed yet: today plus a month";
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "T254");
    EXPECT_FALSE(f.w->ListModified());

    // The ZTA export through "Open ZTA", told apart by its second line; the kill date confirmed last.
    f.s.dig->LastKillDate = "12/24/2027";
    std::string zta = "x\r\nClip Tracker Database\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nMULTI SEG   P\r\n--\r\n";
    for (int i = 0; i < 120; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "SEG    %02d   00:00:01:00   10:%02d:%02d:00\r\n", i % 100, 1 - i / 60, 59 - i % 60);
        zta += line;
    }
    const std::string zpath = f.Path("zta.txt");
    qvx_test::WriteBytes(zpath, zta);
    f.s.t.services.QueueOpenFile(zpath);
    f.File(6);
    ASSERT_EQ(f.w->list.Grid.Rows(), 100);
    EXPECT_EQ(f.Row(1)[1], "P00") << "by ID, not by start";
    EXPECT_EQ(f.Row(99)[1], "P98");
    EXPECT_EQ(f.Row(1)[6], "12/24/2027");
    EXPECT_EQ(f.Row(1)[7], "ZTA");
    EXPECT_EQ(f.s.dig->DigitizeNextID[1], "T254") << "a ZTA import leaves the next ID";
}

TEST(DigitizeListFiles, ImportedTextsTypingCouldNotEnterAreNamedAndRefused) {
    FilesFixture f;
    // The channel's server has reported 8-character IDs: its domain is no Unicode domain.
    qvx::LinkRecords::Domain(f.s.t.st->link(), 1)->Unicode = false;
    std::string a(100, ' '), b(100, ' ');
    a.replace(19, 4, "A,B1");
    a.replace(33, 4, "Fine");
    b.replace(19, 3, "OK2");
    b.replace(33, 9, "Comma, no");
    for (std::string* l : {&a, &b}) {
        l->replace(61, 11, "00:00:30:00");
        l->replace(89, 11, "10:00:00:00");
    }
    std::string c(100, ' ');
    c.replace(19, 3, "OK3");
    c.replace(33, 4, "Good");
    c.replace(61, 11, "00:00:30:00");
    c.replace(89, 11, "11:00:00:00");
    const std::string path = f.Path("odd.txt");
    qvx_test::WriteBytes(path, a + "\r\n" + b + "\r\n" + c + "\r\n");
    f.s.t.services.QueueOpenFile(path);
    f.s.t.services.QueueAnswer(MsgAnswer::OK);
    f.File(5);
    EXPECT_EQ(f.Box(),
              "1 imported row(s) hold an ID that cannot be typed here or a description the server cannot keep; "
              "they will not be digitized until they are edited: A,B1")
        << "a description with a comma is the clip's text, which the server keeps";
    ASSERT_EQ(f.w->list.Grid.Rows(), 4);
    // The run's check refuses the ID alone.
    for (int r = 1; r <= 3; ++r) {
        const std::string id = f.Row(r)[1];
        SCOPED_TRACE(id);
        const bool refused = id == "A,B1";
        if (refused) f.s.t.services.QueueAnswer(MsgAnswer::OK);
        EXPECT_EQ(f.w->CheckDigitizeRow(r), !refused);
        if (refused) EXPECT_EQ(f.Box(), "The ID holds characters that cannot be used in an ID. (A,B1)");
    }
}

// The ZTA export's time codes are counted in the file's characters, one byte each: a ten-character
// duration with an accented letter is no time code (it is eleven bytes once read as the station's
// text, which made it one), and an eleven-character one is, whatever letter it holds.
TEST(DigitizeListFiles, ZtaTimecodesAreCountedInTheFilesCharacters) {
    FilesFixture f;
    std::string zta = "x\r\nClip Tracker Database\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nMULTI SEG   P\r\n--\r\n";
    zta += "SEG    01   00:00:30:00   10:00:00:00\r\n";          // a whole segment
    zta += "SEG    02   00:00:30:\xe9    10:01:00:00\r\n";       // ten characters: no segment
    zta += "SEG    03   00:00:3\xe9:00   10:02:00:00\r\n";       // eleven characters: a segment
    const std::string path = f.Path("accent_zta.txt");
    qvx_test::WriteBytes(path, zta);
    f.s.t.services.QueueOpenFile(path);
    f.File(6);
    ASSERT_EQ(f.w->list.Grid.Rows(), 3);
    EXPECT_EQ(f.Row(1)[1], "P01");
    EXPECT_EQ(f.Row(1)[5], "00:00:30;00");
    EXPECT_EQ(f.Row(2)[1], "P03");
    EXPECT_EQ(f.Row(2)[5], "00:00:3\u00e9;00") << "the file's letter, as the station's text";
    EXPECT_EQ(f.Row(2)[3], "10:02:00;00");
}

// The segment information dialog opens a time-code cell of a list file as it stands when it is
// eleven characters long, counted in characters: a ten-character cell with an accented letter
// (eleven bytes) opens as zero, an eleven-character one as its text.
TEST(DigitizeListFiles, TheInfoDialogCountsATimecodeCellInCharacters) {
    FilesFixture f;
    const std::string path = f.Path("accent.vsc");
    qvx_test::WriteBytes(path, "\"P\",\"Plain\"," + std::to_string(qvx::SystemTimeZoneBiasMinutes()) +
                                   "\r\n\"1\",\"A1\",\"d\",\"10:00:20;\xe9\",\"10:00:3\xe9;00\",\"00:00:10;00\",\"k\","
                                   "\"AP\",\"\",\"0\",\"T1\",\"S1\",\"B1\"\r\n");
    f.s.t.services.QueueOpenFile(path);
    f.File(2);
    ASSERT_EQ(f.w->list.Grid.Rows(), 2);
    ASSERT_EQ(f.Row(1)[3], "10:00:20;\u00e9");
    f.w->list.Grid.SetRow(1);
    f.w->list.Grid.SetCol(1);
    f.w->list.Grid.DblClick();
    f.s.t.Advance(1);
    qvx::frmVDINFO* d = f.s.dig->SegmentInfoWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtSOM.Text(), "00:00:00;00") << "ten characters";
    EXPECT_EQ(d->txtEOM.Text(), "10:00:3\u00e9;00") << "eleven characters";
}

}  // namespace
}  // namespace digitize_test
