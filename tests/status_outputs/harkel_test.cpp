// The Harkel status files: the three-tick cycle, both files written whole from golden lines, no
// rewrite without a change, blank paths, a folder that cannot be written, and the lines' columns.
#include "status_outputs/harkel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/status_outputs/status_rig.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kGolden = QVX_STATUS_GOLDEN_DIR;

// Answers the export without a server: only channel 1 can have an event, and the questions are
// kept in call order.
class FakeSources final : public qvx::HarkelSources {
public:
    std::optional<qvx::HarkelEvent> NextEventOf(int channel) const override {
        return channel == 1 ? event : std::nullopt;
    }
    void AskLoadedId(int channel) override { asked.push_back("C0 03 to " + std::to_string(channel)); }
    void AskStatus(int channel) override { asked.push_back("61 20 0B to " + std::to_string(channel)); }
    std::optional<qvx::HarkelEvent> event;
    std::vector<std::string> asked;
};

// The constructor's body runs after harkel is built, and tests change features and channels later
// still, so the export has to read them through references while it runs.
class HarkelRig : public ::testing::Test, public status_test::Clocked {
protected:
    HarkelRig() {
        features.HarkelEnabled = true;
        features.HarkelFilePaths[1] = "C:\\Harkel1.txt";
        features.HarkelFilePaths[2] = "C:\\out\\Harkel2.txt";
        std::filesystem::create_directory(home / "out");
        for (int c = 3; c <= 96; ++c) channels.c[static_cast<size_t>(c)].config.label = "SV " + std::to_string(c);
        channels.c[3].config.codec = 1;
        for (int c = 3; c <= 96; ++c) channels.c[static_cast<size_t>(c)].config.codec = 1;
        status_test::MadeUpChannel& one = channels.c[1];
        one.config.label = "Ingest One";
        one.config.address = "192.168.10.21";
        one.config.codec = 3;
        one.record.ChannelLoadedID = "NEWS0100";
        one.record.ChannelLoadedID32 = "NEWS0100-EVENING-EDITION-LONG-ID";
        // 27 characters and 50 more make 77, so the text runs past the 64-character description
        // column.
        one.clip.ClipInfoDescription = "Evening news, first part   " + std::string(50, 'x');
        one.state.StatusText = "Recording";
        status_test::MadeUpChannel& two = channels.c[2];
        two.config.label = "A label longer than ten";
        two.config.address = "10.0.0.2";
        two.config.codec = 12;
        two.clip.ClipInfoDescription = "stale description";   // nothing loaded: not shown
    }
    std::string File(int k) { return qvx_test::ReadBytes(home / (k == 1 ? "Harkel1.txt" : "out/Harkel2.txt")); }
    // The station's logs, all of them, and how often a text stands in them.
    std::string Logged() const {
        std::string logged;
        for (const auto& e : std::filesystem::directory_iterator(home / "logs")) logged += qvx_test::ReadBytes(e.path());
        return logged;
    }
    size_t TimesLogged(std::string_view text) const {
        const std::string logged = Logged();
        size_t count = 0;
        for (size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1)) ++count;
        return count;
    }
    // Three ticks of 2 seconds make one full cycle: ask for IDs, ask for status, write.
    void Cycle() { Pass(6000, 2000); }

    // Order matters: home gives log its folder, and harkel comes last because it uses the others,
    // so it is also destroyed first.
    qvx_test::TempFolder home;
    qvx::ActivityLog log{clock, (home / "logs").string()};
    qvx::FeatureSettings features;
    status_test::FakeChannels channels;
    FakeSources sources;
    qvx::HarkelExport harkel{loop, features, channels, sources, log, home.str()};
};

// Some values overrun their columns: the last field's 17 characters are cut to 15, and the frames
// after the semicolon are dropped, so 10:15:30;12 is written as 10:15:30.
qvx::HarkelEvent Event() {
    return {qvx::DateSerial(2026, 3, 14),
            "Evening news with a description longer than sixty-four characters, cut",
            "10:15:30;12",
            "00:30:00;00",
            "NEWS0101",
            "Evening news second part",
            "AGENCY NORTH-WEST"};
}

}  // namespace

TEST_F(HarkelRig, ThreeTicksAskTheChannelsThenWriteBothFiles) {
    sources.event = Event();
    harkel.Start();
    // The default channel code means 16 channels: the first tick asks 16 times, the second brings
    // the total to 32, and the third writes.
    Pass(2000, 2000);
    EXPECT_EQ(sources.asked.size(), 16u);
    EXPECT_EQ(sources.asked.front(), "C0 03 to 1");
    EXPECT_FALSE(std::filesystem::exists(home / "Harkel1.txt"));
    Pass(2000, 2000);
    EXPECT_EQ(sources.asked.size(), 32u);
    EXPECT_EQ(sources.asked.back(), "61 20 0B to 16");
    Pass(2000, 2000);
    const std::string golden = qvx_test::ReadBytes(kGolden + "/harkel_16_with_event.txt");
    EXPECT_EQ(File(1), golden);
    EXPECT_EQ(File(2), golden);
}

TEST_F(HarkelRig, NinetySixChannelsWithoutEvents) {
    // Code 5 gives (5 + 1) * 16 = 96 channels. With sources.event left empty, channel 1 has no
    // event either.
    features.HarkelChannelCode = 5;
    harkel.Start();
    Cycle();
    EXPECT_EQ(File(1), qvx_test::ReadBytes(kGolden + "/harkel_96_without_event.txt"));
}

TEST_F(HarkelRig, AFileIsRewrittenOnlyWhenALineChanged) {
    harkel.Start();
    Cycle();
    const auto first = std::filesystem::last_write_time(home / "Harkel1.txt");
    // Removing file 2 makes a needless rewrite visible as a file that comes back, whatever the
    // resolution of the file times compared for file 1.
    std::filesystem::remove(home / "out/Harkel2.txt");
    Cycle();
    EXPECT_EQ(std::filesystem::last_write_time(home / "Harkel1.txt"), first);
    EXPECT_FALSE(std::filesystem::exists(home / "out/Harkel2.txt")) << "nothing changed, nothing written";
    channels.c[7].state.StatusText = "Playing";
    Cycle();
    EXPECT_NE(File(1).find("Playing"), std::string::npos);
    EXPECT_EQ(File(2), File(1));
}

TEST_F(HarkelRig, BlankPathsWriteOnlyTheOtherFileAndSwitchedOffNothingIsAsked) {
    features.HarkelFilePaths[1] = "  ";
    harkel.Start();
    Cycle();
    EXPECT_FALSE(std::filesystem::exists(home / "Harkel1.txt"));
    EXPECT_FALSE(File(2).empty());
    EXPECT_EQ(harkel.FilePath(1), "");

    // Switched off after Start(), so the setting has to be looked at while the timer runs. A whole
    // cycle covers both asking ticks.
    features.HarkelEnabled = false;
    sources.asked.clear();
    Cycle();
    EXPECT_TRUE(sources.asked.empty());
}

TEST_F(HarkelRig, AFolderThatCannotBeWrittenIsTriedAgainAndLoggedOnce) {
    // The export does not make the missing folder itself. File 2 fails in both cycles, yet one log
    // line stands for both.
    std::filesystem::remove_all(home / "out");
    harkel.Start();
    Cycle();
    Cycle();
    EXPECT_FALSE(File(1).empty());
    EXPECT_EQ(TimesLogged("Harkel file 2"), 1u) << Logged();
    // The folder comes back: the file is written at the next cycle although nothing changed.
    std::filesystem::create_directory(home / "out");
    Cycle();
    EXPECT_EQ(File(2), File(1));
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(home / "out"))
        EXPECT_EQ(e.path().filename(), "Harkel2.txt");
}

// A pipe an outside reader put where a file goes stays its reader's: that file is not written
// (the failure logged once), the other file is.
TEST_F(HarkelRig, APipeInAFilesPlaceIsLeftToItsReader) {
    const std::filesystem::path pipe = home / "out" / "Harkel2.txt";
    // Opening a pipe with nobody at the other end can block, and a rename onto its name would
    // replace it. The test therefore judges file 2 by its type and the log, without reading it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    harkel.Start();
    Cycle();
    Cycle();
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(File(1).empty());
    EXPECT_EQ(TimesLogged("Harkel file 2"), 1u) << Logged();
    for (const auto& e : std::filesystem::directory_iterator(home / "out"))
        EXPECT_EQ(e.path().filename(), "Harkel2.txt");
}

TEST(HarkelLines, ChannelCountsAndPaths) {
    // The counts follow 16 * (code + 1), held at 96: code 4 gives 80, code 6 would give 112 and is
    // held, as is 255, the largest uint8_t.
    const std::pair<int, int> counts[] = {{0, 16}, {1, 32}, {4, 80}, {5, 96}, {6, 96}, {255, 96}};
    for (auto [code, n] : counts) EXPECT_EQ(qvx::HarkelChannelCount(static_cast<uint8_t>(code)), n) << code;
    // The drive letter, in either case, gives way to the station's folder, and outer blanks are
    // trimmed. A path starting with a slash is kept, and an empty one stays empty instead of
    // naming the folder.
    EXPECT_EQ(qvx::MapStationPath("C:\\Harkel1.txt", "/home/q"), "/home/q/Harkel1.txt");
    EXPECT_EQ(qvx::MapStationPath(" c:\\a\\b.txt ", "/home/q"), "/home/q/a/b.txt");
    EXPECT_EQ(qvx::MapStationPath("/var/tmp/h.txt", "/home/q"), "/var/tmp/h.txt");
    EXPECT_EQ(qvx::MapStationPath("", "/home/q"), "");
}

TEST(HarkelLines, ColumnsOfAnEventLine) {
    status_test::MadeUpChannel made;
    made.config.label = "Twelve chars";
    const qvx::ChannelView c = made.View();
    const std::string line = qvx::BuildHarkelEventLine(c, Event());
    // Columns count from 0: the label fills 0 to 9, and the date and times start at 11, 20 and 29.
    // The last field ends at 176, and 23 blanks bring the line to 200.
    ASSERT_EQ(line.size(), 200u);
    EXPECT_EQ(line.substr(0, 10), "Twelve cha");
    EXPECT_EQ(line.substr(11, 8), "03/14/26");
    EXPECT_EQ(line.substr(20, 8), "10:15:30");
    EXPECT_EQ(line.substr(29, 8), "00:30:00");
    EXPECT_EQ(line.substr(162, 15), "AGENCY NORTH-WE");
    EXPECT_EQ(line.substr(177), std::string(23, ' '));
    const std::string none = qvx::BuildHarkelEventLine(c, std::nullopt);
    EXPECT_EQ(none.substr(10), std::string(190, ' '));
    EXPECT_EQ(qvx::BuildHarkelStatusLine(c).substr(152, 15), std::string(15, ' '));
}

// A status file an outside reader reaches through a symbolic link (or a second name) gets each
// cycle's lines there: the link stays a link, and the file keeps the mode the reader needs.
TEST_F(HarkelRig, AFileBehindALinkOrWithASecondNameIsWrittenWhereItIs) {
    namespace fs = std::filesystem;
    fs::create_directory(home / "reader");
    { std::ofstream(home / "reader" / "status.txt") << "old"; }
    fs::permissions(home / "reader" / "status.txt", fs::perms(0644));
    // The link's target is relative, so it is resolved from home, the folder the link stands in.
    fs::create_symlink("reader/status.txt", home / "Harkel1.txt");
    { std::ofstream(home / "out" / "Harkel2.txt") << "old"; }
    // Both names share one file. Renaming a new file onto Harkel2.txt would leave second.txt with
    // the old text, and the comparison below would fail.
    fs::create_hard_link(home / "out" / "Harkel2.txt", home / "reader" / "second.txt");
    harkel.Start();
    Cycle();
    EXPECT_TRUE(fs::is_symlink(home / "Harkel1.txt"));
    EXPECT_EQ(qvx_test::ReadBytes(home / "reader" / "status.txt"), File(2));
    EXPECT_EQ(qvx_test::ReadBytes(home / "reader" / "second.txt"), File(2));
    EXPECT_EQ(fs::status(home / "reader" / "status.txt").permissions(), fs::perms(0644));
    // The checks above would also hold if nothing had been written, since both files began as
    // "old"; this one rules that out.
    EXPECT_NE(File(2), "old");
}
