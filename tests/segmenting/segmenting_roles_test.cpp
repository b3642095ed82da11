// The segmenting views beside the digitizing views: what they ask of the station they find through
// roles (the kill date an operator last confirmed), and the marks they take hold the channel's
// time code as a value, which the list's rows then show.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "list_views/list_view_roles.h"
#include "tests/segmenting/segmenting_station.h"

namespace qvx {
namespace {

struct KillDateOfTheTest : ConfirmedKillDate {
    std::string LastConfirmedKillDate() const override { return date; }
    std::string date;
};

// A fixed-column list of one row in the station's default text layout.
std::string WriteOneRowText(const std::filesystem::path& folder) {
    std::string line(100, ' ');
    line.replace(19, 5, "SEG10");
    line.replace(61, 11, "00:00:10:00");
    line.replace(89, 11, "10:00:05:00");
    const std::string path = (folder / "one_row.txt").string();
    std::ofstream out(path, std::ios::binary);
    out << line << "\r\n";
    return path;
}

TEST(SegmentingRoles, AnImportTakesTheKillDateTheStationsRoleConfirmed) {
    struct Case {
        const char* name;
        const char* confirmed;
        bool played;
    };
    const Case cases[] = {{"confirmed", "07/07/2027", true}, {"none confirmed yet", "", true}, {"nobody plays it", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegFixture f;
        KillDateOfTheTest kill;
        kill.date = c.confirmed;
        if (c.played) f.t.st->roles().Register<ConfirmedKillDate>(kill);
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Menu(*w, 5);   // File
        f.t.services.QueueOpenFile(WriteOneRowText(f.folder));
        f.Menu(*w, 6);   // TXT/ZTA
        ASSERT_EQ(w->list.Grid.Rows(), 2);
        if (*c.confirmed) EXPECT_EQ(w->Row(1)[6], c.confirmed);
        else EXPECT_EQ(w->Row(1)[6].size(), 10u) << "a month on, as the short date";
        if (c.played) f.t.st->roles().Unregister<ConfirmedKillDate>(kill);
    }
}

TEST(SegmentingMarks, TheMarksHoldTheChannelsTimeCodeAsAValue) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.sim->Channel(1)->SetFrames(kTenHours + 95, f.t.clock.NowMs());   // 10:00:03;05
    f.t.Advance(1000);
    const Timecode channel = std::as_const(f.t.st->link()).Channel(1)->ChannelTimecode;
    int key = 'm';
    w->HiddenKeyPress(key);
    EXPECT_TRUE(w->lblMarkIn.Value().SameText(channel));
    EXPECT_EQ(w->lblMarkIn.Caption(), channel.Text());
    key = '<';
    w->HiddenKeyPress(key);
    EXPECT_TRUE(w->lblMarkOut.Value().SameText(channel));
    // The Clear of the File page empties both to 00:00:00;00.
    w->ClearList();
    EXPECT_EQ(w->lblMarkIn.Value().Frames(), 0);
    EXPECT_EQ(w->lblMarkOut.Caption(), "00:00:00;00");
}

}  // namespace
}  // namespace qvx
