/*
 * Checks how settings text is read, changed and saved through platform::IniFile and the one-call
 * ReadIniValue and WriteIniValue. The in-memory tests hand raw bytes to Parse, read or change
 * keys, and compare Bytes with the exact text expected, so line ends, order and encoding all
 * count. Callers pass and receive UTF-8, while a file without a byte order mark holds
 * Windows-1252. The disk tests share a fixture that gives each one its own folder, and they read
 * the file back with plain streams, so a mistake in IniFile cannot hide itself.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// Binary mode keeps CR LF and every other byte as stored. A file that cannot be opened reads as
// the empty text, so a missing file and an empty one look alike here.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes when the function returns, so the bytes have been handed to the file before
// the test goes on to load it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder per test, removed afterwards.
class IniFileDisk : public ::testing::Test {
protected:
    // mkdtemp overwrites the six X characters in the buffer it is given, so the template must be a
    // writable string and dir is taken from it only afterwards.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ini_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // A test may leave the folder without its write right, and then its entries could not be
    // removed; the owner's rights come back first. The error_code forms keep a failed clean-up
    // from throwing. This also runs when SetUp failed, with dir still empty.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

// Each row is parsed into an IniFile of its own, so no row sees another's text. The default
// differs from the wanted text except where the default is the right answer, which tells a found
// value from a missing one.
TEST(IniFileRead, FollowsTheRulesTheStationReliesOn) {
    const std::string long_value(300, 'x');
    struct Row {
        const char* what;
        std::string file;
        const char* section;
        const char* key;
        const char* def;
        std::string want;
    };
    // Blanks go before the cut is made: three blanks and 300 letters still give 254 letters, not
    // 251. Names and values cross from Windows-1252 to UTF-8, so byte E9 in the file is found by,
    // and comes back as, C3 A9.
    const Row rows[] = {
        {"plain key", "[General_Settings]\r\nBanner=Studio A\r\n", "General_Settings", "Banner", "d",
         "Studio A"},
        {"section and key without regard to case", "[General_Settings]\r\nBANNER=x\r\n",
         "general_SETTINGS", "banner", "d", "x"},
        {"blanks and tabs around the value removed", "[S]\r\nk = \t  a b \t\r\n", "S", "k", "d",
         "a b"},
        {"blanks around the key and section name", "  [ S ]  \r\n  k  =v\r\n", "S", "k", "d", "v"},
        {"missing section gives the default", "[S]\r\nk=v\r\n", "T", "k", "dflt", "dflt"},
        {"missing key gives the default", "[S]\r\nk=v\r\n", "S", "j", "dflt", "dflt"},
        {"empty value is the empty text, not the default", "[S]\r\nk=\r\n", "S", "k", "dflt", ""},
        {"blank value is the empty text", "[S]\r\nk=   \r\n", "S", "k", "dflt", ""},
        {"a 300-character value reads as its first 254", "[S]\r\nk=" + long_value + "\r\n", "S",
         "k", "d", std::string(254, 'x')},
        {"the cut counts characters after trimming", "[S]\r\nk=   " + long_value + "\r\n", "S",
         "k", "d", std::string(254, 'x')},
        {"second = belongs to the value", "[S]\r\nk=a=b\r\n", "S", "k", "d", "a=b"},
        {"LF line ends", "[S]\nk=v\n[T]\nk=w\n", "T", "k", "d", "w"},
        {"last line without line end", "[S]\r\nk=v", "S", "k", "d", "v"},
        {"key in another section is not seen", "[S]\r\nk=v\r\n[T]\r\nj=w\r\n", "T", "k", "d", "d"},
        {"section names with a blank are distinct", "[SV7]\r\nSV_Port=1\r\n", "SV 7", "SV_Port",
         "331", "331"},
        {"comment line is no key", "[S]\r\n;k=v\r\n", "S", ";k", "d", "d"},
        {"line without = is ignored", "[S]\r\njunk\r\nk=v\r\n", "S", "k", "d", "v"},
        {"lines before the first section are not a section", "k=v\r\n[S]\r\n", "S", "k", "d", "d"},
        {"first duplicate key wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "d", "1"},
        {"first duplicate section wins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n", "S", "k", "d", "1"},
        {"keys only in the duplicate section are not seen",
         "[S]\r\nk=1\r\n[s]\r\nj=3\r\n", "S", "j", "d", "d"},
        {"quotes belong to the value", "[S]\r\nk=\"a\"\r\n", "S", "k", "d", "\"a\""},
        {"Windows-1252 bytes become UTF-8", "[S]\r\nk=caf\xE9 \x80 5\r\n", "S", "k", "d",
         "caf\xC3\xA9 \xE2\x82\xAC 5"},
        {"accented names match in either case", "[G\xC9N\xC9RAL]\r\nk=v\r\n",
         "g\xC3\xA9n\xC3\xA9ral", "K", "d", "v"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        IniFile f;
        f.Parse(r.file);
        EXPECT_EQ(f.Get(r.section, r.key, r.def), r.want);
    }
}

// The whole text is compared after a single Set, so a line moved, lost or respelled anywhere in
// the file fails the row, not only a wrong value.
TEST(IniFileWrite, PlacesKeysAndSectionsAsTheStationExpects) {
    struct Row {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        std::string value;
        std::string after;
    };
    // Each CR or LF turns into one blank of its own: "one", CR, LF, "two" is stored with two
    // blanks between the words. A rewritten line takes the caller's spelling of the key (b=2
    // becomes B=9) while the section header keeps the file's. A character the code page lacks
    // costs one question mark, however many UTF-8 bytes it had.
    const Row rows[] = {
        {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"missing section goes at the end", "[A]\r\na=1\r\n", "B", "b", "2",
         "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"new key at the end of its section", "[A]\r\na=1\r\n[B]\r\nb=2\r\n", "A", "c", "3",
         "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=2\r\n"},
        {"new key before the blank lines that end the section", "[A]\r\na=1\r\n\r\n[B]\r\n", "A",
         "c", "3", "[A]\r\na=1\r\nc=3\r\n\r\n[B]\r\n"},
        {"existing key keeps its place", "[A]\r\na=1\r\nb=2\r\nc=3\r\n", "a", "B", "9",
         "[A]\r\na=1\r\nB=9\r\nc=3\r\n"},
        {"CR and LF become blanks", "", "S", "k", "one\r\ntwo\nthree\r", "[S]\r\nk=one  two three \r\n"},
        {"empty value", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
        {"LF file comes back with CR LF", "[S]\nk=v\n", "S", "j", "w", "[S]\r\nk=v\r\nj=w\r\n"},
        {"comments and odd lines survive", "; top\r\n[S]\r\n; note\r\njunk\r\nk=v\r\n", "S", "k",
         "w", "; top\r\n[S]\r\n; note\r\njunk\r\nk=w\r\n"},
        {"first of two duplicate keys is written", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3",
         "[S]\r\nk=3\r\nk=2\r\n"},
        {"euro and e acute are single Windows-1252 bytes", "", "S", "k",
         "\xE2\x82\xAC\xC3\xA9", "[S]\r\nk=\x80\xE9\r\n"},
        {"characters outside Windows-1252 become ?", "", "S", "k", "\xCE\xA9-\xE4\xB8\xAD",
         "[S]\r\nk=?-?\r\n"},
        {"malformed UTF-8 becomes ?", "", "S", "k", "a\xFF" "b", "[S]\r\nk=a?b\r\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        IniFile f;
        f.Parse(r.before);
        ASSERT_TRUE(f.Set(r.section, r.key, r.value));
        EXPECT_EQ(f.Bytes(), r.after);
    }
}

// The values are those most easily changed on the way: letters outside ASCII, inner blanks, the
// empty text, an equals sign, and U+0081, whose byte Windows-1252 assigns to no character.
TEST(IniFileWrite, WrittenValuesReadBackAsWritten) {
    IniFile f;
    const std::string values[] = {"\xC3\xA9", "\xE2\x82\xAC", "a  b", "", "x=y", "\xC2\x81"};
    for (std::size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(f.Set("S", "k" + std::to_string(i), values[i]));
    // A second object reads the bytes, so the values must come from the stored text and not from
    // anything the first one remembers.
    IniFile g;
    g.Parse(f.Bytes());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        // The default is a word that none of the values equals, so a lost key shows even for the
        // empty value.
        EXPECT_EQ(g.Get("S", "k" + std::to_string(i), "default"), values[i]);
    }
}

// Whether a value comes back whole is told by storing it and reading it back: each row's answer
// is checked against the round trip itself, so the two can never part.
TEST(IniFileWrite, TellsWhetherAValueComesBackWhole) {
    struct Row {
        const char* what;
        std::string value;
        platform::IniFit fit;
    };
    // A euro sign takes three bytes in UTF-8 and one in the file. 254 of them are 762 bytes here
    // and still fit, which shows that the limit counts characters and not the caller's bytes.
    std::string euros;
    for (int i = 0; i < 254; ++i) euros += "€";
    const Row rows[] = {
        {"254 plain letters", std::string(254, 'a'), platform::IniFit::Whole},
        {"255 plain letters", std::string(255, 'a'), platform::IniFit::TooLong},
        {"254 letters between blanks", "  " + std::string(254, 'a') + "\t ", platform::IniFit::Whole},
        {"254 euro signs, one byte each in the file", euros, platform::IniFit::Whole},
        {"255 euro signs", euros + "€", platform::IniFit::TooLong},
        {"a letter the code page lacks", "hasło", platform::IniFit::LetterNotKept},
        {"the empty text", "", platform::IniFit::Whole},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(platform::IniValueFit(r.value), r.fit);
        IniFile f;
        ASSERT_TRUE(f.Set("s", "k", r.value));
        IniFile back;
        back.Parse(f.Bytes());
        // Blanks at the ends never survive a read, so the comparison is with the trimmed value.
        // For two blanks, 254 letters, a tab and a blank, first is 2 and the last letter is at
        // 255, giving 255 - 2 + 1 = 254 characters. The empty text has no first letter and must
        // not reach substr.
        const std::size_t first = r.value.find_first_not_of(" \t");
        const std::string trimmed =
            first == std::string::npos ? "" : r.value.substr(first, r.value.find_last_not_of(" \t") - first + 1);
        // Compares two yes-or-no answers: a value that came back changed is right when the fit
        // said so. The letter missing from the code page comes back as a question mark, so both
        // sides are false.
        EXPECT_EQ(back.Get("s", "k", "?") == trimmed, r.fit == platform::IniFit::Whole);
    }
}

// Each of these names would read back as something else: a bracket ends the header early, an
// equals sign ends the key, a leading semicolon makes a comment, a line feed splits the line.
// Omega has no Windows-1252 byte; in a value it becomes a question mark, but in a name that could
// make different names the same.
TEST(IniFileWrite, RefusesNamesThatCannotBeStored) {
    IniFile f;
    EXPECT_FALSE(f.Set("", "k", "v"));
    EXPECT_FALSE(f.Set("S", "", "v"));
    EXPECT_FALSE(f.Set("S]", "k", "v"));
    EXPECT_FALSE(f.Set("S", "a=b", "v"));
    EXPECT_FALSE(f.Set("S", ";k", "v"));
    EXPECT_FALSE(f.Set("S\n", "k", "v"));
    EXPECT_FALSE(f.Set("\xCE\xA9", "k", "v"));
    // A refused Set leaves no trace, not even the header of a section it would have had to create.
    EXPECT_EQ(f.Bytes(), "");
}

// Builds 20 sections of 50 keys, 1000 in all, then looks keys up in another case and at both ends,
// so finding must still work after many insertions.
TEST(IniFileWrite, ManyKeysStayFindable) {
    IniFile f;
    for (int s = 0; s < 20; ++s)
        for (int k = 0; k < 50; ++k)
            f.Set("SV " + std::to_string(s), "Key_" + std::to_string(k), std::to_string(s * k));
    // Key_7 of SV 3 held 3 * 7 = 21; this must replace that line rather than add a second one,
    // since the first duplicate would win when read.
    f.Set("SV 3", "Key_7", "changed");
    IniFile g;
    g.Parse(f.Bytes());
    EXPECT_EQ(g.Get("sv 3", "key_7", ""), "changed");
    EXPECT_EQ(g.Get("SV 19", "Key_49", ""), std::to_string(19 * 49));
    EXPECT_EQ(g.Get("SV 0", "Key_0", "x"), "0");
}

// A table written whole (SetMany) lands byte for byte where key-by-key writes put it: existing keys
// in place, new keys after the section's last non-blank line, names refused as Set refuses them.
TEST(IniFileWrite, ManyKeysAtOnceWriteWhatKeyByKeyWrites) {
    // The section holds the same key twice and ends in a blank line, so the writes must pick the
    // first B and put new keys above the blank line, not after it.
    const std::string start =
        "; notes\r\n[SV_1]\r\nB=old\r\nb=second b, never read\r\n\r\n[Other]\r\nX=1\r\n";
    // Two names are refused, one for its equals sign and one for a letter outside the code page,
    // with good writes after each. A comes twice: the second write must find the line the first
    // one just added.
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"A", "new"}, {"b", "changed"}, {"a=b", "refused"}, {"Caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {" C ", "line\r\nbreak"}, {"\xCE\xA9", "refused"}, {"A", "twice"}};
    // The section as spelled in the file, in another case, and not there at all, so that it has to
    // be appended.
    for (const char* section : {"SV_1", "sv_1", "New section"}) {
        SCOPED_TRACE(section);
        IniFile one_by_one, at_once;
        one_by_one.Parse(start);
        at_once.Parse(start);
        std::vector<IniFile::KeyValue> kv;
        bool all = true;
        for (const auto& [k, v] : writes) {
            // Set stands to the left of && so that it runs for every pair. The other way round,
            // the first refusal would skip the remaining writes and the two texts would differ.
            all = one_by_one.Set(section, k, v) && all;
            kv.push_back({k, v});
        }
        EXPECT_EQ(at_once.SetMany(section, kv), all);
        // Makes sure the refusals did happen, so the comparison above covers a batch that is
        // partly refused.
        EXPECT_FALSE(all);
        EXPECT_EQ(at_once.Bytes(), one_by_one.Bytes());
    }
    IniFile f;
    // The key is good and only the section name is bad, so the refusal must come before anything
    // is added.
    const IniFile::KeyValue one[] = {{"k", "v"}};
    EXPECT_FALSE(f.SetMany("S]", one));
    EXPECT_EQ(f.Bytes(), "");
}

// A reader that takes a section in one pass sees what Find sees: each key once (its first line),
// values trimmed and cut to the read limit, names folded, and every section name once.
TEST(IniFileRead, EntriesAndSectionNamesAreWhatFindReads) {
    // Only Key, L and Café count as entries of the section: the comment, the second KEY, the line
    // without an equals sign and the repeated [sect] add nothing. [Two] has no keys but is still a
    // section name.
    IniFile f;
    f.Parse("[Sect]\r\nKey= a \r\n; k=comment\r\nKEY=later\r\nnoequals\r\nL=" + std::string(300, 'x') +
            "\r\nCaf\xE9=\xE9t\xE9\r\n[sect]\r\nKey=other section\r\n[Two]\r\n");
    const auto e = f.Entries("SECT");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].key_fold, *platform::FoldedName("Key"));
    EXPECT_EQ(e[0].value, "a");
    EXPECT_EQ(e[1].value.size(), platform::kIniReadLimit);
    EXPECT_EQ(e[2].key_fold, *platform::FoldedName("Caf\xC3\xA9"));
    // Entry values are still in the file's encoding; IniValueText turns them into the UTF-8 that
    // Find returns.
    EXPECT_EQ(platform::IniValueText(e[2].value), *f.Find("Sect", "caf\xC3\xA9"));
    EXPECT_TRUE(f.Entries("missing").empty());
    auto folds = f.SectionFolds();
    // Sorted first, so the test does not depend on the order in which the names are handed out.
    std::sort(folds.begin(), folds.end());
    EXPECT_EQ(folds, (std::vector<std::string_view>{"sect", "two"}));
}

TEST_F(IniFileDisk, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    const std::string path = PathOf("QVX.INI");
    IniFile f;
    // A file that is not there counts as an empty one and not as a failure, unlike a file that
    // exists but cannot be read. That difference lets the first write create it.
    EXPECT_TRUE(f.Load(path).ok());
    EXPECT_EQ(f.Get("S", "k", "dflt"), "dflt");
    EXPECT_EQ(platform::ReadIniValue(path, "S", "k", "dflt"), "dflt");
    ASSERT_TRUE(platform::WriteIniValue(path, "EventBase", "Last_File", "/x/a.ebf").ok());
    EXPECT_EQ(ReadBytes(path), "[EventBase]\r\nLast_File=/x/a.ebf\r\n");
    EXPECT_EQ(platform::ReadIniValue(path, "eventbase", "LAST_FILE", ""), "/x/a.ebf");
}

// The file starts with bare LF line ends and comes back with CR LF throughout; apart from that,
// only the written key's line changes.
TEST_F(IniFileDisk, SingleKeyWriteKeepsTheRestOfTheFile) {
    const std::string path = PathOf("QVX.INI");
    const std::string long_value(300, 'y');
    WriteBytes(path, "[A]\nx=1\nlong=" + long_value + "\n[EventBase]\nLast_File=old\n");
    ASSERT_TRUE(platform::WriteIniValue(path, "EventBase", "Last_File", "").ok());
    // The long value is only cut when read; untouched, it keeps all 300 characters.
    EXPECT_EQ(ReadBytes(path),
              "[A]\r\nx=1\r\nlong=" + long_value + "\r\n[EventBase]\r\nLast_File=\r\n");
    // An empty value that is stored beats the default, so a setting can be cleared on purpose.
    EXPECT_EQ(platform::ReadIniValue(path, "EventBase", "Last_File", "d"), "");
}

// The file is replaced whole, as every file the programs write (platform/file_replace.h): it keeps
// its mode, and a second name of the file (a hard link) sees the new settings, as the EventBase
// does.
TEST_F(IniFileDisk, SaveReplacesTheFileWholeKeepingItsLinksAndMode) {
    const std::string path = PathOf("QVX.INI");
    WriteBytes(path, "[S]\r\nk=old\r\n");
    ::chmod(path.c_str(), 0640);
    fs::create_hard_link(path, dir / "shared.INI");

    IniFile f;
    ASSERT_TRUE(f.Load(path).ok());
    // Load has remembered the path, so Save needs none.
    f.Set("S", "k", "new");
    ASSERT_TRUE(f.Save().ok());

    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new\r\n");
    EXPECT_EQ(ReadBytes(dir / "shared.INI"), "[S]\r\nk=new\r\n");
    // Equal bytes alone could come from two separate copies; this checks that both names still
    // lead to one file.
    EXPECT_TRUE(fs::equivalent(path, dir / "shared.INI"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    // The file and its second name, so no temporary file stayed behind.
    EXPECT_EQ(entries, 2);
}

TEST_F(IniFileDisk, SaveThroughASymbolicLinkKeepsTheLink) {
    const std::string real = PathOf("real.INI");
    const std::string link = PathOf("QVX.INI");
    WriteBytes(real, "[S]\r\nk=1\r\n");
    fs::create_symlink(real, link);
    ASSERT_TRUE(platform::WriteIniValue(link, "S", "k", "2").ok());
    // A save that put a new file in the link's place would leave real.INI with the old value.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[S]\r\nk=2\r\n");
}

TEST_F(IniFileDisk, FailedSaveIsReportedAndTheOldFileStays) {
    struct Row { const char* what; std::string path; };
    WriteBytes(dir / "plainfile", "x");
    const Row rows[] = {
        {"folder missing", PathOf("missing/QVX.INI")},
        {"a file where the folder should be", PathOf("plainfile/QVX.INI")},
        {"a folder nobody may write, even root", "/proc/QVX.INI"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        IniFile f;
        // The path is set without a Load, so the failure can only come from Save.
        f.SetPath(r.path);
        f.Set("S", "k", "v");
        const auto st = f.Save();
        EXPECT_FALSE(st.ok());
        // The message must name the file, so that whoever reads it knows which one could not be
        // saved.
        EXPECT_NE(st.message.find(r.path), std::string::npos) << st.message;
        EXPECT_FALSE(platform::WriteIniValue(r.path, "S", "k", "v").ok());
    }
}

// A folder installed read-only: the settings file that is there and may be written is written; a
// file that is not there cannot be made, and that is reported.
TEST_F(IniFileDisk, SaveIntoAReadOnlyFolderWritesTheFileOrIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string path = PathOf("QVX.INI");
    WriteBytes(path, "[S]\r\nk=old\r\n");
    // Read and search rights without write: files in the folder can be found and opened, but no
    // name can be added or removed.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(platform::WriteIniValue(path, "S", "k", "new").ok());
    EXPECT_FALSE(platform::WriteIniValue(PathOf("USER.INI"), "S", "k", "new").ok());
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new\r\n");
    EXPECT_FALSE(fs::exists(PathOf("USER.INI")));
}

// A save writes the whole file, so going on from an empty text after a failed read would throw
// away every setting in it. The write is refused instead, while a read falls back to the default.
TEST_F(IniFileDisk, UnreadableFileIsNeverOverwritten) {
    // A folder where the file should be stands for any file that exists but cannot be read.
    const std::string path = PathOf("QVX.INI");
    fs::create_directory(path);
    IniFile f;
    EXPECT_FALSE(f.Load(path).ok());
    EXPECT_FALSE(platform::WriteIniValue(path, "S", "k", "v").ok());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(platform::ReadIniValue(path, "S", "k", "dflt"), "dflt");
}

// Files a text editor saved: UTF-8 with a byte order mark, and UTF-16 ("Unicode"). The first
// section is found, a key written lands in the file's own section, and the file keeps its form.
TEST_F(IniFileDisk, FilesSavedByATextEditorKeepTheirFirstSectionAndForm) {
    // Makes little-endian UTF-16: the mark FF FE, then each letter followed by a zero byte. Rows
    // that join several pieces drop the later marks with substr(2), and é is put in by hand as E9
    // 00 because the helper handles ASCII only.
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        // The braces build a two-character string; with parentheses the letter would be taken as a
        // count of zero bytes.
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    };
    const std::string path = PathOf("USER.INI");
    struct Row {
        const char* what;
        std::string before, after;
    };
    // Name holds "Café" as the file's form writes it.
    const Row rows[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[USERS]\r\nName=Caf\xC3\xA9\r\nUser_1=a\r\n",
         "\xEF\xBB\xBF[USERS]\r\nName=Caf\xC3\xA9\r\nUser_1=b\r\n"},
        {"UTF-8 mark, blanks before the header", "\xEF\xBB\xBF  [USERS]\nName=Caf\xC3\xA9\nUser_1=a\n",
         "\xEF\xBB\xBF  [USERS]\r\nName=Caf\xC3\xA9\r\nUser_1=b\r\n"},
        {"UTF-8 mark before code-page bytes", "\xEF\xBB\xBF[USERS]\r\nName=Caf\xE9\r\nUser_1=a\r\n",
         "\xEF\xBB\xBF[USERS]\r\nName=Caf\xE9\r\nUser_1=b\r\n"},
        {"UTF-16", utf16("[USERS]\r\nName=Caf") + std::string("\xE9\0", 2) + utf16("\r\nUser_1=a\r\n").substr(2),
         utf16("[USERS]\r\nName=Caf") + std::string("\xE9\0", 2) + utf16("\r\nUser_1=b\r\n").substr(2)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WriteBytes(path, r.before);
        EXPECT_EQ(platform::ReadIniValue(path, "USERS", "User_1", "none"), "a");
        EXPECT_EQ(platform::ReadIniValue(path, "USERS", "Name", "none"), "Caf\xC3\xA9");
        // The section is spelled differently from the header on purpose. If the mark hid the first
        // header, a new [Users] section would be added at the end and the bytes below would not
        // match.
        ASSERT_TRUE(platform::WriteIniValue(path, "Users", "User_1", "b").ok());
        EXPECT_EQ(ReadBytes(path), r.after);
    }
    // UTF-16 text the code page cannot hold: refused, and the file is left as it was.
    const std::string greek = utf16("[USERS]\r\nUser_1=") + std::string("\xA3\x03", 2);
    // The bytes A3 03 are U+03A3, a Greek letter with no Windows-1252 byte. A letter like this in
    // a value passed to Set becomes a question mark, but text already in a file is not degraded
    // that way: loading fails.
    WriteBytes(path, greek);
    IniFile f;
    EXPECT_FALSE(f.Load(path).ok());
    EXPECT_EQ(platform::ReadIniValue(path, "USERS", "User_1", "none"), "none");
    EXPECT_FALSE(platform::WriteIniValue(path, "USERS", "User_1", "b").ok());
    EXPECT_EQ(ReadBytes(path), greek);
}

TEST_F(IniFileDisk, Windows1252RoundTripOnDisk) {
    const std::string path = PathOf("QVX.INI");
    ASSERT_TRUE(platform::WriteIniValue(path, "S", "k", "\xC3\xA9\xE2\x82\xAC").ok());
    // Two characters, five bytes in UTF-8, are two bytes on disk: E9 for é and 80 for the euro
    // sign.
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=\xE9\x80\r\n");
    EXPECT_EQ(platform::ReadIniValue(path, "S", "k", ""), "\xC3\xA9\xE2\x82\xAC");
}

}  // namespace

TEST(IniFileWholeValues, FindWholeIgnoresTheReadLimitButKeepsTheOtherRules) {
    platform::IniFile f;
    const std::string long_value(300, 'x');
    // The value has blanks on both sides and the section comes twice in different case, so
    // trimming, folding and the first-section rule are all tested together with the length.
    f.Parse("[USERS]\r\nUser_1 =  " + long_value + "  \r\n[users]\r\nUser_1=second\r\n");
    EXPECT_EQ(f.Find("users", "user_1")->size(), platform::kIniReadLimit);
    EXPECT_EQ(f.FindWhole("users", "USER_1"), long_value);   // trimmed, first section wins
    // A missing key gives no value at all, which keeps it apart from a key stored empty.
    EXPECT_FALSE(f.FindWhole("USERS", "User_2").has_value());
}
