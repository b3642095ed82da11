// The loaded clip's description in the segmenting view, end to end from the server: the view's
// label shows it, a new row takes it and the saved list's header carries it, on an 8-byte domain
// (the clip information block's field) and on an extended Unicode domain (the description
// attribute, where the block's 25 characters are not the clip's description).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "segment_lists/vsc_file.h"
#include "segmenting/segmenting_view.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/timecode_values.h"
#include "text/utf8.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace {

TEST(SegmentingView, TheLoadedClipsDescriptionGoesIntoTheLabelTheRowsAndTheSavedList) {
    struct Row { const char* kind; bool long_unicode; const char* shown; };
    const Row rows[] = {
        {"8-byte IDs", false, "Evening news"},
        {"extended Unicode IDs", true,
         "\u0412\u0435\u0447\u0435\u0440\u043d\u0438\u0435 \u043d\u043e\u0432\u043e\u0441\u0442\u0438, "
         "the whole evening bulletin"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        SegFixture f(r.long_unicode);
        SimClip& news = f.sim->options().clips.at(Id8("NEWS01"));
        if (r.long_unicode) {
            news.long_id = "NEWS01";
            news.attributes[12] = Utf8ToUtf16LeBytes(r.shown);   // as a Unicode server keeps it
        }
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->lblID.Caption(), "NEWS01");
        EXPECT_EQ(w->lblDes.Caption(), r.shown);

        // Marks and the space key: the empty list's first row, with the label's description.
        w->lblMarkIn.Show(qvx_test::TcValue("10:00:01;00"));
        w->lblMarkOut.Show(qvx_test::TcValue("10:00:02;00"));
        int key = ' ';
        w->HiddenKeyPress(key);
        ASSERT_EQ(w->list.Grid.Rows(), 2);
        EXPECT_EQ(w->Row(1)[2], r.shown);

        const std::string path = (f.folder / "list.vsc").string();
        f.Menu(*w, 5);   // File
        f.t.services.QueueSaveFile(path);
        f.Menu(*w, 4);   // Save
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const VscContents c =
            ReadVirtualSubclipFile(bytes, VscReader::Segmenting, SystemTimeZoneBiasMinutes(), VideoStandard::Ntsc);
        ASSERT_EQ(c.rows.size(), 1u);
        EXPECT_EQ(c.header.parent_id, "NEWS01");
        EXPECT_EQ(c.header.parent_description, r.shown);
    }
}

}  // namespace
}  // namespace qvx
