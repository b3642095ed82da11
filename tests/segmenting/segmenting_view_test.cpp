// The segmenting view in a station on the manual clock, its channel 1 (and 13) served by the
// video-server simulator on loopback: the start-up from a channel panel's marks, the click cue and
// the pop-up's play and pause as the server receives them, the sub-clip batch one request at a
// time (8-byte and long-ID Unicode domains), splits of the loaded clip, and the list files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "id_editors/id_editors.h"
#include "id_editors/sub_clip_window.h"
#include "segment_lists/vsc_file.h"
#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_link.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/channel_views/menu_role_doubles.h"
#include "tests/segmenting/segmenting_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"
#include "tests/support/timecode_values.h"
#include "server_link/id_conversation_records.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

using platform::MsgAnswer;
using qvx_test::Hex;

std::string Bcd(const char* tc) {
    const TimecodeBcd b = TimecodeToBcd(tc, false);
    return Hex(std::string(b.begin(), b.end()));
}

TEST(SegmentingView, TwelveSlotsAndTheChannelPanelsHandOver) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblFORM.Caption(), "Server Segmenting");
    EXPECT_EQ(w->lblSVPill(1).Caption(), "Subclip");
    EXPECT_EQ(w->lblSV.Caption(), "SV-1");
    EXPECT_EQ(w->lblID.Caption(), "NEWS01");
    EXPECT_EQ(w->lblDes.Caption(), "Evening news");
    EXPECT_EQ(f.seg->SegmentNextID[1], "NEWS01") << "the next ID follows the loaded clip";
    EXPECT_EQ(w->lblTC(1).Caption() + w->lblTC(2).Caption() + w->lblTC(3).Caption() + w->lblTC(4).Caption(),
              f.t.st->link().Channel(1)->ChannelTimecode.Text()) << "the channel's time code";
    EXPECT_EQ(w->lblTC(1).Caption(), "10:");
    for (int n = 2; n <= 12; ++n) ASSERT_NE(f.t.st->views().OpenNewView(ViewKindId::SegmentingView), 0) << n;
    EXPECT_EQ(f.t.st->views().OpenNewView(ViewKindId::SegmentingView), 0) << "a thirteenth opens nothing";
    for (int n = 2; n <= 12; ++n) f.t.st->views().CloseView(ViewKindId::SegmentingView, n);
    f.t.Advance(20);

    // A channel panel's segment command: its channel and marks, one row counted on from the clip.
    frmPgmSeg* v = f.OpenFromPanelMarks(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->lblMarkIn.Caption(), "10:00:10;00");
    EXPECT_EQ(v->Row(1), V({"1", "NEWS02", "", "10:00:10;00", "10:00:20;00", "00:00:10;00", v->Row(1)[6], "AP", "", "0"}));
    EXPECT_TRUE(v->ListModified());
}

// A layout restore that puts an open segmenting view on another channel switches the view: its
// label and time code follow the channel its commands now go to.
TEST(SegmentingView, ALayoutRestoreSwitchesAnOpenViewToTheStoredChannel) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lblSV.Caption(), "SV-1");
    station_test::WriteFile(f.t.home / "SCREEN.INI",
                            "[Special_2_Segmenting_View_1]\r\nOpen=1\r\nLeft=0\r\nTop=0\r\nHeight=6000\r\n"
                            "Width=9000\r\nChannel=13\r\n");
    f.t.w().menuUserLoadSpecial(2).Click();
    f.t.Advance(52);
    f.t.Advance(500);
    ASSERT_EQ(f.seg->View(1), w);   // moved and switched, not made anew
    EXPECT_EQ(w->Channel(), 13);
    EXPECT_EQ(w->lblSV.Caption(), "SV-13");
    EXPECT_EQ(w->lblTC(1).Caption() + w->lblTC(2).Caption() + w->lblTC(3).Caption() + w->lblTC(4).Caption(),
              f.t.st->link().Channel(13)->ChannelTimecode.Text());
}

// A clip whose ID holds an accented letter, loaded on channel 1 and handed over by a channel
// panel's marks: the new row counts on from the ID the operator sees. An 8-byte domain's server
// keeps its ClipID8 in Windows-1252 (0xC9 for "É"); a long-ID domain names it in text.
TEST(SegmentingView, TheRowHandedOverCountsOnFromAnAccentedParentInLetters) {
    struct Case {
        bool long_ids;
        std::string id8;       // as the server keeps it
        std::string long_id;   // the long-ID domain's name of the clip
    };
    const Case cases[] = {{false, "CAF\xC9", ""}, {true, "00000042", "CAF\xC3\x89"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.long_ids ? "long-ID domain" : "8-byte domain");
        SegFixture f(c.long_ids);
        SimClip clip;
        clip.som_frames = kTenHours;
        clip.duration_frames = 1800;
        clip.long_id = c.long_id;
        f.sim->options().AddClip(Id8(c.id8), clip);
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.sim->Channel(1)->LoadId(Id8(c.id8));
        for (int i = 0; i < 100 && w->lblID.Caption() != "CAF\xC3\x89"; ++i) f.t.Advance(100);
        ASSERT_EQ(w->lblID.Caption(), "CAF\xC3\x89");
        f.t.Advance(500);

        frmPgmSeg* v = f.OpenFromPanelMarks(2);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Row(1)[1], "CAF\xC3\x89" "1");
        EXPECT_EQ(f.seg->SegmentNextID[2], "CAF\xC3\x89" "1") << "the next row counts on from the same text";

        f.sim->Channel(1)->ClearReceived();
        f.t.services.QueueAnswer(c.long_ids ? MsgAnswer::Yes : MsgAnswer::OK);
        f.Pill(*v, 1);
        for (int i = 0; i < 100 && v->BatchRunning(); ++i) f.t.Advance(100);
        const V sent = f.Blocks();
        if (c.long_ids) {
            // The long ID goes as the domain's UTF-16LE text, and the server names the sub clip by it.
            const std::string utf16("C\0A\0F\0\xC9\0" "1\0", 10);
            EXPECT_TRUE(std::find(sent.begin(), sent.end(), "CF C4 0A " + Hex(utf16) + " /6") != sent.end())
                << testing::PrintToString(sent);
            EXPECT_NE(f.sim->options().FindLongId("CAF\xC3\x89" "1"), "");
        } else {
            // An 8-byte ID takes only the letters an operator can type: the row is refused before
            // the server is asked, and the refusal names the ID as the operator reads it.
            EXPECT_EQ(f.Box(), "The ID holds characters that cannot be used in an ID. (CAF\xC3\x89" "1)");
            EXPECT_TRUE(sent.empty()) << testing::PrintToString(sent);
            EXPECT_EQ(f.sim->options().clips.count(Id8("CAF\xC9" "1")), 0u);
        }
        // The saved list keeps the row's ID in its letters (byte-coded, as the list writes any
        // text beyond ASCII).
        const std::string path = (f.folder / "accented.vsc").string();
        f.Menu(*v, 5);   // File
        f.t.services.QueueSaveFile(path);
        f.Menu(*v, 4);   // Save
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const VscContents saved =
            ReadVirtualSubclipFile(bytes, VscReader::Segmenting, SystemTimeZoneBiasMinutes(), VideoStandard::Ntsc);
        ASSERT_EQ(saved.rows.size(), 1u) << testing::PrintToString(bytes);
        EXPECT_EQ(saved.rows[0][segment_col::ID], "CAF\xC3\x89" "1");
    }
}

TEST(SegmentingView, ALeftClickCuesToTheRowsStartOrEnd) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}},
                {{"1", "A3", "10:00:07;00", "10:00:08;00"}}, {{"1", "A4", "", ""}}});
    struct Case {
        int row, col;
        std::string want;   // "" when nothing is sent
    };
    const Case cases[] = {
        {1, 1, "24 31 " + Bcd("10:00:01;02") + " /0"}, {1, 3, "24 31 " + Bcd("10:00:01;02") + " /0"},
        {1, 4, "24 31 " + Bcd("10:00:03;04") + " /0"}, {1, 8, "24 31 " + Bcd("10:00:03;04") + " /0"},
        {4, 1, ""},   // a blank point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        f.sim->Channel(1)->ClearReceived();
        w->list.Grid.SetRow(c.row);
        w->list.Grid.SetCol(c.col);
        w->Grid_MouseDown(platform::kLeftButton);
        f.t.Advance(300);
        EXPECT_EQ(f.Blocks(), c.want.empty() ? V{} : V{c.want});
    }
    // The server went to the point: the view shows it.
    f.t.Advance(600);
    EXPECT_EQ(f.t.st->link().Channel(1)->ChannelTimecode.Text(), "10:00:03;04");
    EXPECT_EQ(w->lblTC(4).Caption(), "04");
    // Dragging from row 1 to row 3 cues to rows 2 and 3 in turn.
    f.sim->Channel(1)->ClearReceived();
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(1);
    w->Grid_MouseMove(platform::kLeftButton, 2);
    w->Grid_MouseMove(platform::kLeftButton, 3);
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"24 31 " + Bcd("10:00:05;00") + " /0", "24 31 " + Bcd("10:00:07;00") + " /0"}));
    // A right click opens the pop-up and cues nothing.
    f.sim->Channel(1)->ClearReceived();
    w->Grid_MouseDown(platform::kRightButton);
    f.t.Advance(300);
    EXPECT_TRUE(f.Blocks().empty());
    EXPECT_EQ(f.seg->SegmentingPopupView, 1);
}

TEST(SegmentingView, WithNobodyLoggedInAClickOnlySelects) {
    SegFixture f(false, false);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}}});
    w->list.Grid.SetRow(2);
    w->list.Grid.SetCol(1);
    w->Grid_MouseDown(platform::kLeftButton);
    f.t.Advance(300);
    EXPECT_TRUE(f.Blocks().empty());
    EXPECT_EQ(w->list.Grid.RowSel(), 2);
    // The Subclip pill asks for the operator's level like the pop-up's Create Sub Clip.
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*w, 1);
    EXPECT_NE(f.Box().find("privilege"), std::string::npos) << f.Box();
    EXPECT_FALSE(w->BatchRunning());
}

// A logged-in user whose stored level is no level (a hand-edited USER.INI: 4, 9, -1) has no
// rights: a left press selects the row and cues nothing, as for nobody logged in.
TEST(SegmentingView, AStoredLevelOutside1To3AClickOnlySelects) {
    for (const int16_t level : {int16_t{4}, int16_t{9}, int16_t{-1}}) {
        SCOPED_TRACE("stored level " + std::to_string(level));
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}, {{"1", "A2", "10:00:05;00", "10:00:06;00"}}});
        UserTable& users = f.t.st->users();
        ASSERT_GT(users.CurrentUserIndex(), 0);
        UserRecord u = users.User(users.CurrentUserIndex());
        u.Privilege = level;
        users.SetUser(users.CurrentUserIndex(), u);
        f.sim->Channel(1)->ClearReceived();
        w->list.Grid.SetRow(2);
        w->list.Grid.SetCol(1);
        w->Grid_MouseDown(platform::kLeftButton);
        f.t.Advance(300);
        EXPECT_TRUE(f.Blocks().empty());
        EXPECT_EQ(w->list.Grid.RowSel(), 2);
    }
}

// A channel locked by another application: a left press neither cues nor arms the cell for
// replacement (the next key appends), Play / Pause says why and sends nothing; unlocked, the same
// press cues and the next key replaces the cell.
TEST(SegmentingView, AChannelLockedByAnotherApplicationTakesNoCueAndNoPlay) {
    LockTableDouble locks;   // outlives the station that asks it
    SegFixture f;
    bool locked = true;
    locks.locked = [&locked](int channel) { return locked && channel == 1; };
    f.t.st->roles().Register<ChannelLockTable>(locks);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "A1", "10:00:01;02", "10:00:03;04"}}});
    struct Case {
        bool locked;
        V sent;
        std::string id_after_key;   // the ID cell after a press and the key "X"
    };
    const Case cases[] = {
        {true, {}, "A1X"},
        {false, {"24 31 " + Bcd("10:00:01;02") + " /0"}, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked ? "locked" : "unlocked");
        locked = c.locked;
        w->list.Grid.SetTextMatrix(1, 1, "A1");
        w->list.Grid.SetRow(1);
        w->list.Grid.SetCol(1);
        f.sim->Channel(1)->ClearReceived();
        w->Grid_MouseDown(platform::kLeftButton);
        f.t.Advance(300);
        EXPECT_EQ(f.Blocks(), c.sent);
        int key = 'X';
        w->Grid_KeyPress(key);
        EXPECT_EQ(w->list.Grid.TextMatrix(1, 1), c.id_after_key);
    }
    locked = true;
    f.sim->Channel(1)->ClearReceived();
    f.t.services.QueueAnswer(MsgAnswer::OK);
    w->PopupPlayPause();
    f.t.Advance(1000);
    EXPECT_EQ(f.Box(), "This function can't be executed because this server channel is locked by another application.");
    EXPECT_TRUE(f.Blocks().empty());
}

TEST(SegmentingView, PlayThenPauseInTheKnobModeAndShuttleBeyondTheTwelvePanels) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    w->PopupPlayPause();
    f.t.Advance(1000);
    EXPECT_EQ(f.Blocks(), V({"20 60 /0", "20 01 /0"}));
    ASSERT_TRUE(f.t.st->link().ChannelStates(1)->Playing);
    f.sim->Channel(1)->ClearReceived();
    f.t.st->link().jog_shuttle().SetSearchMode(1, kSearchModeNone);
    w->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"21 13 00 /0"}));
    EXPECT_EQ(f.t.st->link().jog_shuttle().SearchMode(1), kSearchModeShuttle) << "an unset mode becomes shuttle";
    // The server stands still in shuttle now: the next press plays again.
    f.t.Advance(1000);
    ASSERT_FALSE(f.t.st->link().ChannelStates(1)->Playing);
    f.sim->Channel(1)->ClearReceived();
    w->PopupPlayPause();
    f.t.Advance(1000);
    EXPECT_EQ(f.Blocks(), V({"20 60 /0", "20 01 /0"}));
    ASSERT_TRUE(f.t.st->link().ChannelStates(1)->Playing);
    f.t.st->link().jog_shuttle().SetSearchMode(1, kSearchModeJog);
    f.sim->Channel(1)->ClearReceived();
    w->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(), V({"21 11 00 /0"}));

    // Channel 13 has no panel of its own: it pauses in shuttle, whatever panel 13 would say.
    frmPgmSeg* w13 = f.Open(13);
    ASSERT_NE(w13, nullptr);
    w13->PopupPlayPause();
    f.t.Advance(1000);
    ASSERT_TRUE(f.t.st->link().ChannelStates(13)->Playing);
    f.sim->Channel(13)->ClearReceived();
    w13->PopupPlayPause();
    f.t.Advance(300);
    EXPECT_EQ(f.Blocks(13), V({"21 13 00 /0"}));
}

// The batch over rows 2 and 5 of 6: one request at a time, the next only after the server has
// answered the one before, the batch over after the last.
void BatchOverRowsTwoAndFive(bool long_unicode) {
    SegFixture f(long_unicode);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"0", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:04;00"}},
                {{"0", "SUB3", "10:00:04;00", "10:00:05;00"}}, {{"0", "SUB4", "10:00:05;00", "10:00:06;00"}},
                {{"1", "SUB5", "10:00:06;00", "10:00:09;00"}}, {{"0", "SUB6", "10:00:09;00", "10:00:10;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.Pill(*w, 1);
    EXPECT_EQ(f.Box(), "All virtual subclips are valid.  Would you like to create them as real subclips now?");
    ASSERT_TRUE(w->BatchRunning());
    const std::string query = long_unicode ? "CF C4" : "C8 4A";
    const std::string make = long_unicode ? "CF C2" : "CF 85";
    // Walk the clock and note the order of the queries and the creations the server received.
    V order;
    size_t seen = 0;
    for (int ms = 0; ms < 20000 && w->BatchRunning(); ms += 10) {
        f.t.Advance(10);
        const V b = f.Blocks();
        for (; seen < b.size(); ++seen) {
            const bool tag6 = b[seen].size() > 3 && b[seen].compare(b[seen].size() - 3, 3, " /6") == 0;
            if (b[seen].rfind(query, 0) == 0 && tag6) order.push_back("query " + b[seen]);
            if (b[seen].rfind(make, 0) == 0) order.push_back("make");
        }
    }
    EXPECT_FALSE(w->BatchRunning()) << "the batch ends after the last selected row";
    ASSERT_EQ(order.size(), 4u) << testing::PrintToString(order);
    // On a Unicode domain the link carries the ID as UTF-16LE, its count in bytes.
    const auto query_of = [&](const char* id) {
        return "query " + (long_unicode ? "CF C4 08 " + Hex(std::string(id) == "SUB2" ? std::string("S\0U\0B\0" "2\0", 8)
                                                                                          : std::string("S\0U\0B\0" "5\0", 8))
                                        : "C8 4A " + Hex(Id8(id))) +
               " /6";
    };
    EXPECT_EQ(order[0], query_of("SUB2"));
    EXPECT_EQ(order[1], "make") << "row 5 waited for row 2's answer";
    EXPECT_EQ(order[2], query_of("SUB5"));
    EXPECT_EQ(order[3], "make");
    if (long_unicode) {
        const V all = f.Blocks();
        EXPECT_TRUE(std::find(all.begin(), all.end(), "C8 B1 00 00 00 02 00 00 00 02 /0") != all.end());
        EXPECT_NE(f.sim->options().FindLongId("SUB2"), "");
        EXPECT_NE(f.sim->options().FindLongId("SUB5"), "");
        EXPECT_EQ(f.sim->options().FindLongId("SUB3"), "");
    } else {
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), 1u);
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB5")), 1u);
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB3")), 0u);
        EXPECT_EQ(f.sim->options().clips.at(Id8("SUB5")).som_frames, kTenHours + 6 * 30);
    }
    EXPECT_EQ(w->BatchRow(), 7) << "the row counter reached the grid's row count";
}

TEST(SegmentingBatch, RowsTwoAndFiveOfSixOneRequestInFlight) { BatchOverRowsTwoAndFive(false); }
TEST(SegmentingBatch, RowsTwoAndFiveOfSixOnALongIdUnicodeDomain) { BatchOverRowsTwoAndFive(true); }

// The sub-clip window the operator is filling in (opened on channel 13, nothing sent yet) is not
// closed by the batch's creations, made while the road is free between two of its items; the
// window's own creation still closes it.
TEST(SegmentingBatch, LeavesTheSubClipWindowBeingFilledInOpen) {
    SegFixture f;
    IdEditors editors;
    editors.Attach(*f.t.st);
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:04;00"}}});
    ChangeSubClip(f.t.st->conversations(), [](IdConversations::SubClipVariables& sub) {
        sub.channel = 13;
        sub.parent_id = Id8("EVENING8");
        sub.som = TimecodeOperand(VideoStandard::Ntsc, "10:00:05;00");
        sub.eom = TimecodeOperand(VideoStandard::Ntsc, "10:00:08;00");
    });
    editors.ShowSubClip(13);
    frmSubClip* sub = editors.sub_clip();
    ASSERT_TRUE(sub && sub->Loaded());
    sub->txtID.UserTyped("MINE");
    sub->description.txtDESC.UserTyped("Half typed");

    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.Pill(*w, 1);
    ASSERT_TRUE(w->BatchRunning());
    for (int ms = 0; ms < 20000 && w->BatchRunning(); ms += 10) f.t.Advance(10);
    EXPECT_FALSE(w->BatchRunning());
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB1")), 1u);
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), 1u);
    ASSERT_TRUE(sub->Loaded()) << "closed by the batch's creation";
    EXPECT_EQ(sub->txtID.Text(), "MINE");
    EXPECT_EQ(sub->description.txtDESC.Text(), "Half typed");

    sub->cmdOK.Click();
    for (int ms = 0; ms < 5000 && sub->Loaded(); ms += 10) f.t.Advance(10);
    EXPECT_EQ(f.sim->options().clips.count(Id8("MINE")), 1u);
    EXPECT_FALSE(sub->Loaded()) << "its own creation closes it";
}

TEST(SegmentingBatch, RefusalsBeforeAnyRequest) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 4>> rows;
        const char* box;
    };
    const Case cases[] = {
        {"none selected", {{{"0", "SUB1", "10:00:01;00", "10:00:02;00"}}}, "There are no valid virtual ID's selected."},
        {"untypeable", {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB\"2", "10:00:02;00", "10:00:03;00"}}},
         "The ID holds characters that cannot be used in an ID. (SUB\"2)"},
        {"after the parent's end", {{{"1", "SUB1", "10:00:30;00", "10:01:00;01"}}},
         "The EOM is invalid.  It ends after the parents EOM. (SUB1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Rows(*w, c.rows);
        f.sim->Channel(1)->ClearReceived();
        f.t.services.QueueAnswer(MsgAnswer::OK);
        f.Pill(*w, 1);
        if (c.box) EXPECT_EQ(f.Box(), c.box);
        EXPECT_FALSE(w->BatchRunning());
        f.t.Advance(1000);
        EXPECT_TRUE(f.Blocks().empty()) << testing::PrintToString(f.Blocks());
    }
    // A ZTA segment of an eight-character parent: cut to eight bytes it is the parent itself.
    f.Load(*w, 1, "EVENING8");
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "EVENING801", "10:00:02;00", "10:00:03;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*w, 1);
    EXPECT_EQ(f.Box(), "ID name cannot be the same as the parent.  Please enter a different name. (EVENING801)");
    EXPECT_FALSE(w->BatchRunning());
    f.t.Advance(1000);
    EXPECT_TRUE(f.Blocks().empty());
}

// A list file's check cell may hold any number: only a row whose box shows the tick (its value
// exactly 1) is checked by the Subclip pill, and only such a row is asked of the server; a row
// holding "2" with its start after its end never reaches it, nor does a fraction or a number too
// large for any counter (whose low bits are 1), while "01" is the number 1 and shows its tick.
TEST(SegmentingBatch, AsksOnlyTheRowsThePillChecked) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"2", "SUB2", "10:00:09;00", "10:00:03;00"}},
                {{"-1", "SUB3", "10:00:09;00", "10:00:03;00"}}, {{"1.5", "SUB4", "10:00:04;00", "10:00:05;00"}},
                {{"4294967297", "SUB5", "10:00:05;00", "10:00:06;00"}}, {{"01", "SUB6", "10:00:06;00", "10:00:07;00"}}});
    struct Tick { int row; int want; };
    for (const Tick& t : {Tick{1, 1}, Tick{2, 0}, Tick{3, 0}, Tick{4, 0}, Tick{5, 0}, Tick{6, 1}})
        EXPECT_EQ(w->list.chkGRID(t.row).Value(), t.want) << "the tick of row " << t.row;
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblSVPill(1).UserMouseDown(1, 0, 30, 30);
    w->lblSVPill(1).UserMouseClickRelease(1, 0, 30, 30);
    f.t.Advance(250);
    EXPECT_EQ(f.Box(), "All virtual subclips are valid.  Would you like to create them as real subclips now?");
    for (int ms = 0; ms < 20000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
    EXPECT_FALSE(w->BatchRunning());
    V asked;
    for (const std::string& b : f.Blocks())
        if (b.rfind("C8 4A", 0) == 0 && b.compare(b.size() - 3, 3, " /6") == 0) asked.push_back(b);
    EXPECT_EQ(asked, V({"C8 4A " + Hex(Id8("SUB1")) + " /6", "C8 4A " + Hex(Id8("SUB6")) + " /6"}));
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB1")), 1u);
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), 0u);
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB4")), 0u);
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB5")), 0u);
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB6")), 1u);
}

// The create question holds the pill while a layout restore or the controller may move the view:
// the rows were checked against the first channel's clip and the answer given for it, so no sub
// clip is made, of either channel's clip.
TEST(SegmentingBatch, MakesNothingWhenTheViewMovedToAnotherChannelDuringTheQuestion) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.sim->Channel(13)->LoadId(Id8("EVENING8"));
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    bool asked = false;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.text != seg_text::kAllValid) return MsgAnswer::None;
        asked = true;
        // A layout restore (or the controller) moves the view on to channel 13 meanwhile.
        f.t.st->views().SetSelection(ViewKindId::SegmentingView, w->Slot(), 13);
        static_cast<ViewForm&>(*w).SelectionChanged();   // as the restore tells the window
        return MsgAnswer::Yes;
    });
    f.Pill(*w, 1);
    f.t.services.SetOnBox(nullptr);
    ASSERT_TRUE(asked);
    ASSERT_EQ(w->Channel(), 13);
    EXPECT_FALSE(w->BatchRunning());
    f.t.Advance(5000);
    for (const int ch : {1, 13})
        for (const std::string& b : f.Blocks(ch)) EXPECT_NE(b.rfind("C8 4A", 0), 0u) << "channel " << ch << " was asked " << b;
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB1")), 0u);
}

// The view stays on its channel, but another clip is loaded there while the question is up (the
// automation, the controller, another station): the rows were checked against the first clip and
// the answer given for it, so no sub clip of the new clip is made. The new clip has the same start
// and length, so the rows would pass the checks against it too.
TEST(SegmentingBatch, MakesNothingWhenAnotherClipIsLoadedDuringTheQuestion) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lblID.Caption(), "NEWS01");
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    f.sim->Channel(1)->ClearReceived();
    bool asked = false;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (asked || box.text != seg_text::kAllValid) return MsgAnswer::None;
        asked = true;
        f.sim->Channel(1)->LoadId(Id8("EVENING8"));
        for (int i = 0; i < 100 && w->lblID.Caption() != "EVENING8"; ++i) f.t.Advance(100);
        f.t.Advance(500);
        return MsgAnswer::Yes;
    });
    w->lblSVPill(1).UserMouseDown(1, 0, 30, 30);
    w->lblSVPill(1).UserMouseClickRelease(1, 0, 30, 30);
    f.t.Advance(250);
    f.t.services.SetOnBox(nullptr);
    ASSERT_TRUE(asked);
    ASSERT_EQ(w->lblID.Caption(), "EVENING8");
    EXPECT_FALSE(w->BatchRunning());
    f.t.Advance(5000);
    for (const std::string& b : f.Blocks()) EXPECT_NE(b.rfind("C8 4A", 0), 0u) << "the server was asked " << b;
    EXPECT_EQ(f.sim->options().clips.count(Id8("SUB1")), 0u);
}

// The list changes under a running batch (the pop-up's Delete, the add key's row sorted in above):
// the batch goes on with the row after the one it asked last, so every selected row is made once,
// none passed over and none asked twice.
TEST(SegmentingBatch, FollowsItsRowWhenTheListChangesUnderIt) {
    struct Case {
        const char* what;
        int asked_before;   // the batch's row when the list changes
        std::function<void(SegFixture&, frmPgmSeg&)> change;
        V made;             // the sub clips the server holds afterwards
    };
    const auto delete_row = [](int row) {
        return [row](SegFixture& f, frmPgmSeg& w) {
            w.list.Grid.UserSelectCell(row, 1);
            w.list.Grid.UserMouseDown(platform::kRightButton, 0, 100, 300);
            f.t.w().menuSVPopDelete.Click();
        };
    };
    const Case cases[] = {
        {"the row asked last deleted", 1, delete_row(1), {"B1", "B2", "B3", "B4"}},
        {"a row above the one asked last deleted", 2, delete_row(1), {"B1", "B2", "B3", "B4"}},
        {"a row added above by the add key", 2,
         [](SegFixture& f, frmPgmSeg& w) {
             f.seg->SegmentNextID[static_cast<size_t>(w.Slot())] = "A0";   // the new row is A1, sorted first
             w.lblMarkIn.Show(qvx_test::TcValue("10:00:30;00"));
             w.lblMarkOut.Show(qvx_test::TcValue("10:00:40;00"));
             w.list.txtHIDE.SetFocus();
             w.list.txtHIDE.UserKey(' ', 0, ' ');
             ASSERT_EQ(w.Row(1)[seg_col::kId], "A1");
         },
         {"B1", "B2", "B3", "B4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "B1", "10:00:01;00", "10:00:02;00"}}, {{"1", "B2", "10:00:02;00", "10:00:03;00"}},
                    {{"1", "B3", "10:00:03;00", "10:00:04;00"}}, {{"1", "B4", "10:00:04;00", "10:00:05;00"}}});
        // The batch has asked its row and had the answer: the next tick would ask the next row.
        ASSERT_TRUE(f.BatchAskedRow(*w, c.asked_before));
        c.change(f, *w);
        for (int ms = 0; ms < 30000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
        EXPECT_FALSE(w->BatchRunning());
        V made;
        std::map<std::string, int> asked;
        for (const std::string& b : f.Blocks())
            if (b.rfind("C8 4A", 0) == 0 && b.compare(b.size() - 3, 3, " /6") == 0) ++asked[b];
        for (const char* id : {"A1", "B1", "B2", "B3", "B4"}) {
            if (f.sim->options().clips.count(Id8(id)) == 1) made.push_back(id);
            const auto it = asked.find("C8 4A " + Hex(Id8(id)) + " /6");
            EXPECT_LE(it == asked.end() ? 0 : it->second, 1) << id << " asked once at most";
        }
        EXPECT_EQ(made, c.made);
    }
}

// A list out of ID order (C1 typed before B3 and B4): a row added by the add key while the batch
// has asked C1 goes among the rows asked when it sorts before C1, and no row still to be asked is
// sorted above the batch's row, so every checked row is made, each once.
TEST(SegmentingBatch, ARowAddedToAListOutOfOrderLeavesNoRowUnasked) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "B1", "10:00:01;00", "10:00:02;00"}}, {{"1", "C1", "10:00:02;00", "10:00:03;00"}},
                {{"1", "B3", "10:00:03;00", "10:00:04;00"}}, {{"1", "B4", "10:00:04;00", "10:00:05;00"}}});
    ASSERT_TRUE(f.BatchAskedRow(*w, 2));
    f.seg->SegmentNextID[static_cast<size_t>(w->Slot())] = "A0";
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:30;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:40;00"));
    w->list.txtHIDE.SetFocus();
    w->list.txtHIDE.UserKey(' ', 0, ' ');
    ASSERT_EQ(w->Row(1)[seg_col::kId], "A1");
    for (int ms = 0; ms < 30000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
    EXPECT_FALSE(w->BatchRunning());
    std::map<std::string, int> asked;
    for (const std::string& b : f.Blocks())
        if (b.rfind("C8 4A", 0) == 0 && b.compare(b.size() - 3, 3, " /6") == 0) ++asked[b];
    for (const char* id : {"B1", "C1", "B3", "B4"}) {
        EXPECT_EQ(f.sim->options().clips.count(Id8(id)), 1u) << id;
        EXPECT_EQ(asked["C8 4A " + Hex(Id8(id)) + " /6"], 1) << id;
    }
    EXPECT_EQ(f.sim->options().clips.count(Id8("A1")), 0u) << "the added row was never checked";
}

// While the batch makes the checked rows' sub clips, the list is not split, cleared or replaced
// under it (the operator is told): a split's pieces, never checked nor agreed to, were asked as the
// batch's next rows, and a cleared list ended the batch with rows left unmade.
TEST(SegmentingBatch, TheListIsNotReplacedWhileTheBatchRuns) {
    struct Case {
        const char* what;
        std::vector<int> buttons;   // soft-menu presses from the Main page
    };
    const Case cases[] = {
        {"a split of the loaded clip", {1, 4, 3}},
        {"the File page's Clear", {1, 5, 5}},
        {"the File page's Open", {1, 5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "B1", "10:00:01;00", "10:00:02;00"}}, {{"1", "B2", "10:00:02;00", "10:00:03;00"}},
                    {{"1", "B3", "10:00:03;00", "10:00:04;00"}}, {{"1", "B4", "10:00:04;00", "10:00:05;00"}}});
        f.t.services.QueueAnswer(MsgAnswer::Yes);
        w->lblSVPill(1).Click();
        f.t.Advance(250);
        ASSERT_TRUE(w->BatchRunning());
        for (int ms = 0; ms < 20000 && w->BatchRow() < 1; ms += 10) f.t.Advance(10);
        for (int ms = 0; ms < 5000 && f.t.st->conversations().SubClipBusy().Busy(); ms += 10) f.t.Advance(10);
        ASSERT_EQ(w->BatchRow(), 1);
        f.t.services.ClearBoxes();
        f.t.services.QueueAnswer(MsgAnswer::OK);
        for (int button : c.buttons) {
            w->list.btMenu(button).Click();
            f.t.Advance(150);
        }
        EXPECT_EQ(f.Box(), "The list cannot be cleared or replaced while its subclips are being created.  "
                           "Please wait until they are done.");
        EXPECT_EQ(w->Row(2)[seg_col::kId], "B2");
        for (int ms = 0; ms < 30000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
        EXPECT_FALSE(w->BatchRunning());
        for (const char* id : {"B1", "B2", "B3", "B4"}) EXPECT_EQ(f.sim->options().clips.count(Id8(id)), 1u) << id;
        for (const char* id : {"NEWS02", "NEWS03", "NEWS04", "NEWS05"})
            EXPECT_EQ(f.sim->options().clips.count(Id8(id)), 0u) << id;
        // The batch over, the list is the operator's again.
        f.t.services.QueueAnswer(MsgAnswer::OK);
        w->list.btMenu(1).Click();
        f.t.Advance(150);
        w->list.btMenu(5).Click();
        f.t.Advance(150);
        w->list.btMenu(5).Click();
        f.t.Advance(150);
        EXPECT_EQ(w->Row(1)[seg_col::kId], "") << "cleared";
    }
}

// Another clip loaded on the view's channel while the batch runs (from the channel's panel, or the
// automation): the rows were checked against the clip loaded at the Subclip pill and agreed to for
// it, so every row's sub clip is still cut from that parent, never from the clip loaded since.
TEST(SegmentingBatch, EveryRowIsCutFromTheParentItWasCheckedAgainst) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "B1", "10:00:01;00", "10:00:02;00"}}, {{"1", "B2", "10:00:02;00", "10:00:03;00"}},
                {{"1", "B3", "10:00:03;00", "10:00:04;00"}}, {{"1", "B4", "10:00:04;00", "10:00:05;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    w->lblSVPill(1).Click();
    f.t.Advance(250);
    ASSERT_TRUE(w->BatchRunning());
    for (int ms = 0; ms < 20000 && w->BatchRow() < 1; ms += 10) f.t.Advance(10);
    ASSERT_EQ(w->BatchRow(), 1);
    f.sim->Channel(1)->LoadId(Id8("LONG10"));
    for (int ms = 0; ms < 10000 && w->lblID.Caption() != "LONG10"; ms += 10) f.t.Advance(10);
    ASSERT_EQ(w->lblID.Caption(), "LONG10");
    ASSERT_TRUE(w->BatchRunning());
    for (int ms = 0; ms < 30000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
    ASSERT_FALSE(w->BatchRunning());
    V made;
    for (const std::string& b : f.Blocks()) {
        if (b.rfind("CF 85 ", 0) != 0) continue;
        made.push_back(b.substr(6, 8 * 3));
        EXPECT_EQ(b.substr(6 + 8 * 3, 8 * 3 - 1), Hex(Id8("NEWS01"))) << b;
    }
    EXPECT_EQ(made.size(), 4u) << testing::PrintToString(made);
    for (const char* id : {"B1", "B2", "B3", "B4"}) EXPECT_EQ(f.sim->options().clips.count(Id8(id)), 1u) << id;
}

// A long-ID server that makes a sub clip by reference answers every status poll of the first
// row's creation "not yet" past the road's ten seconds: the creation is still being answered, so
// the next row's values are not written under it. Finished 10.3 s after the row's request (9.7 s
// after the server began it, within the polls' bound, counted from the first poll), each row's sub
// clip is cut from that row's own marks and nothing is told as unanswered; never finished, the
// polls' bound gives the first up (told once) and the next row is made of its own marks.
TEST(SegmentingBatch, ACreationTheServerKeepsAnsweringIsNotGivenUpToTheNextRow) {
    struct Row { const char* name; int outcome; const char* first; const char* told; };
    const Row rows[] = {
        {"done 10.3 s after its request", 1, "30+30", nullptr},
        {"never done", 0, "none", "SV: 1 did not finish sub clip SLOW1 within 10 seconds.  The request has been abandoned."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SegFixture f(true);
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.sim->options().operation_references = true;
        // The first row's creation: begun 0.6 s after the row's request (its code-page block, its
        // lookup and the creation block each answered 150 ms late), it ends 10.3 s after it.
        f.sim->options().operation_ms = 9700;
        f.sim->options().next_operation_outcome = row.outcome;   // the first row's creation
        f.sim->Channel(1)->SetAnswerDelay(150);   // each answer well within the link's resends
        f.Rows(*w, {{{"1", "SLOW1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SLOW2", "10:00:05;00", "10:00:08;00"}}});
        f.t.services.QueueAnswer(MsgAnswer::Yes);
        if (row.told) f.t.services.QueueAnswer(MsgAnswer::OK);
        f.Pill(*w, 1);
        ASSERT_TRUE(w->BatchRunning());
        f.t.Advance(1000);
        f.sim->options().operation_ms = 200;   // the next row's creation is quick
        for (int ms = 0; ms < 60000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
        f.t.Advance(2000);
        EXPECT_FALSE(w->BatchRunning());
        const auto marks_of = [&](const std::string& long_id) {
            const std::string id8 = f.sim->options().FindLongId(long_id);
            const auto it = f.sim->options().clips.find(id8);
            return id8.empty() || it == f.sim->options().clips.end()
                       ? std::string("none")
                       : std::to_string(it->second.som_frames - kTenHours) + "+" + std::to_string(it->second.duration_frames);
        };
        EXPECT_EQ(marks_of("SLOW1"), row.first);
        EXPECT_EQ(marks_of("SLOW2"), "150+90");
        const std::vector<std::string> boxes = f.t.BoxTexts();
        std::vector<std::string> want = {"All virtual subclips are valid.  Would you like to create them as real subclips now?"};
        if (row.told) want.push_back(row.told);
        EXPECT_EQ(boxes, want);
        EXPECT_EQ(f.t.Log().find("the server did not finish its creation"), std::string::npos) << f.t.Log();
    }
}

TEST(SegmentingBatch, OneBatchAtATimeAndNeverPastTheLastRow) {
    SegFixture f;
    frmPgmSeg* a = f.Open();
    frmPgmSeg* b = f.Open();
    ASSERT_NE(b, nullptr);
    f.sim->Channel(1)->GoSilent();   // the first request is never answered
    f.Rows(*a, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:03;00"}},
                {{"1", "SUB3", "10:00:03;00", "10:00:04;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.Pill(*a, 1);
    ASSERT_TRUE(a->BatchRunning());
    f.t.Advance(600);
    EXPECT_EQ(a->BatchRow(), 1);
    // A second view's batch is refused while the first runs.
    f.Rows(*b, {{{"1", "OTHER1", "10:00:01;00", "10:00:02;00"}}});
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*b, 1);
    EXPECT_EQ(f.Box(), "Another segmenting view is creating its subclips.  Please try again when it is done.");
    EXPECT_FALSE(b->BatchRunning());
    // The list shrinks under the waiting batch: it ends at the last row there is.
    a->list.Grid.SetRows(2);
    f.sim->Channel(1)->GoSilent(false);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    for (int ms = 0; ms < 15000 && a->BatchRunning(); ms += 100) f.t.Advance(100);
    EXPECT_EQ(f.Box(), "Sub clip SUB1: the server did not finish its creation.");
    EXPECT_FALSE(a->BatchRunning());
    EXPECT_EQ(a->BatchRow(), 2);
    EXPECT_EQ(f.seg->BatchView(), 0);
}

// The view's channel is moved while its batch runs, by the Server page of the soft menu or by a
// screen layout that stores the view on channel 13: the Server page's choice is refused with a
// word, the restore leaves the view on channel 1, and every row is asked on channel 1, against the
// clip its rows were checked with. After the batch the Server page's choice is free again.
TEST(SegmentingBatch, TheChannelIsHeldWhileTheBatchRuns) {
    for (const bool by_layout : {false, true}) {
        SCOPED_TRACE(by_layout ? "layout restore" : "Server page");
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.sim->Channel(13)->LoadId(Id8("LONG10"));
        station_test::WriteFile(f.t.home / "SCREEN.INI",
                                "[Special_2_Segmenting_View_1]\r\nOpen=1\r\nLeft=0\r\nTop=0\r\nHeight=6000\r\n"
                                "Width=9000\r\nChannel=13\r\n");
        const auto press = [&](int button) {
            w->list.btMenu(button).Click();
            f.t.Advance(150);
        };
        // Main, the Server page, and its window moved on until channel 13 is on its fourth button.
        press(1);
        press(2);
        for (int i = 0; i < 10; ++i) press(6);
        ASSERT_EQ(w->ChannelListStart(), 11);
        ASSERT_EQ(w->Channel(), 1);
        f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:04;00"}}});
        f.t.services.QueueAnswer(MsgAnswer::Yes);
        w->lblSVPill(1).Click();
        f.t.Advance(250);
        ASSERT_TRUE(w->BatchRunning());
        for (int ms = 0; ms < 400 && w->BatchRow() < 1; ms += 5) f.t.Advance(5);
        ASSERT_EQ(w->BatchRow(), 1);
        if (by_layout) {
            f.t.w().menuUserLoadSpecial(2).Click();
            f.t.Advance(52);
            ASSERT_EQ(f.seg->View(1), w);
        } else {
            f.t.services.QueueAnswer(MsgAnswer::OK);
            press(4);
            EXPECT_EQ(f.Box(),
                      "The server channel cannot be changed while the subclips are being created.  Please wait until they are done.");
        }
        EXPECT_EQ(w->Channel(), 1);
        EXPECT_EQ(w->lblSV.Caption(), "SV-1");
        for (int ms = 0; ms < 20000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
        ASSERT_FALSE(w->BatchRunning());
        const auto asked = [&](int ch) {
            V out;
            for (const std::string& b : f.Blocks(ch))
                if (b.size() > 3 && b.compare(b.size() - 3, 3, " /6") == 0) out.push_back(b);
            return out;
        };
        // Each row's ID query, then its creation from the parent NEWS01, all on channel 1.
        const V on_1 = asked(1);
        ASSERT_EQ(on_1.size(), 4u) << testing::PrintToString(on_1);
        for (int i = 0; i < 2; ++i) {
            const std::string id = Hex(Id8(i == 0 ? "SUB1" : "SUB2"));
            EXPECT_EQ(on_1[static_cast<size_t>(2 * i)], "C8 4A " + id + " /6");
            EXPECT_EQ(on_1[static_cast<size_t>(2 * i + 1)].rfind("CF 85 " + id + " " + Hex(Id8("NEWS01")), 0), 0u)
                << on_1[static_cast<size_t>(2 * i + 1)];
        }
        EXPECT_EQ(asked(13), V{});
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), 1u);
        if (!by_layout) {
            press(4);
            EXPECT_EQ(w->Channel(), 13);
        }
    }
}

// Three selected rows whose IDs the server holds already: each "already exists ... replace?"
// question is answered before the next row is asked about, however long the operator reads it
// (the station keeps running under the open box), each Yes replaces the clip its question named,
// and the log says nothing of unanswered sub clips, for the server answered every one.
TEST(SegmentingBatch, EachReplaceQuestionIsAnsweredBeforeTheNextRowIsAsked) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    for (const char* id : {"gq-4", "gq-5", "gq-6"}) {
        SimClip old;
        old.som_frames = kTenHours + 1000;
        old.duration_frames = 30;
        f.sim->options().AddClip(Id8(id), old);
    }
    f.Rows(*w, {{{"1", "gq-4", "10:00:01;00", "10:00:02;00"}}, {{"1", "gq-5", "10:00:02;00", "10:00:04;00"}},
                {{"1", "gq-6", "10:00:04;00", "10:00:05;00"}}});
    std::vector<std::string> asked;
    int open = 0, most_open = 0;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        if (box.text.find("already exists") == std::string::npos) return MsgAnswer::None;
        asked.push_back(box.text.substr(0, box.text.find(' ')));
        most_open = std::max(most_open, ++open);
        for (int ms = 0; ms < 15000; ms += 100) f.t.Advance(100);   // read slowly; the station runs on
        --open;
        return MsgAnswer::Yes;
    });
    f.t.services.QueueAnswer(MsgAnswer::Yes);   // create them all
    f.Pill(*w, 1);
    ASSERT_TRUE(w->BatchRunning());
    for (int ms = 0; ms < 120000 && w->BatchRunning(); ms += 100) f.t.Advance(100);
    EXPECT_FALSE(w->BatchRunning());
    EXPECT_EQ(asked, (std::vector<std::string>{"gq-4", "gq-5", "gq-6"}));
    EXPECT_EQ(most_open, 1) << "one question at a time";
    EXPECT_EQ(f.t.Log().find("was not answered"), std::string::npos) << f.t.Log();
    // Every clip was replaced by its own row (the sub clip starts at the row's Start TC).
    const struct { const char* id; int64_t som; } made[] = {{"gq-4", 1}, {"gq-5", 2}, {"gq-6", 4}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.id);
        ASSERT_EQ(f.sim->options().clips.count(Id8(m.id)), 1u);
        EXPECT_EQ(f.sim->options().clips.at(Id8(m.id)).som_frames, kTenHours + m.som * 30);
    }
}

// The pop-up's "Create Sub Clip" while another creation holds the station's sub-clip road (the
// sub-clip window's, or another view's batch waiting for its answer): nothing is sent and the
// operator is told which clip is still being created, in the sub-clip window's words. Once the
// road is free the same choice creates the row's sub-clip.
TEST(SegmentingRows, ThePopUpsCreateSubClipSaysWhatIsStillBeingCreated) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    w->list.Grid.SetRow(1);
    SubClipRoad& road = f.t.st->conversations().SubClipBusy();
    ASSERT_TRUE(road.Take("the sub-clip window", "CLIP10"));
    f.seg->SegmentingPopupView = w->View();
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.t.st->main_window().menuSVPopSC.OnClick();   // chosen in the pop-up
    EXPECT_EQ(f.Box(), "Sub clip CLIP10 (the sub-clip window) is still being created.  Please try again when it is done.");
    f.t.Advance(1000);
    EXPECT_TRUE(f.Blocks().empty()) << testing::PrintToString(f.Blocks());
    // The creation under way ends: the choice goes through.
    IdConversationRecords::SubClipEnded(f.t.st->conversations()) = true;
    const size_t boxes = f.t.BoxTexts().size();
    f.t.st->main_window().menuSVPopSC.OnClick();   // chosen in the pop-up
    f.t.Advance(1000);
    EXPECT_EQ(f.t.BoxTexts().size(), boxes) << "no refusal this time";
    const V sent = f.Blocks();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().rfind("C8 4A", 0), 0u) << sent.front();
}

// A sub-clip request the server never answers (its first request and resends lost) holds the
// station's sub-clip road only for the road's bound: then the operator is told which sub clip the
// server did not finish, as the sub-clip window tells, both for a row of the Subclip pill's batch
// (before the batch asks for the next row, which is still made) and for the pop-up's "Create Sub
// Clip".
TEST(SegmentingRows, ASubClipRequestTheServerNeverAnswersIsToldToTheOperator) {
    struct Case { const char* name; bool batch; };
    const Case cases[] = {{"the Subclip pill's batch", true}, {"the pop-up's Create Sub Clip", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}, {{"1", "SUB2", "10:00:02;00", "10:00:03;00"}}});
        f.sim->Channel(1)->GoSilent();
        if (c.batch) {
            f.t.services.QueueAnswer(MsgAnswer::Yes);   // create them all
            f.t.services.QueueAnswer(MsgAnswer::OK);
            w->lblSVPill(1).Click();
            f.t.Advance(250);   // the pill lights, then runs
            ASSERT_TRUE(w->BatchRunning());
        } else {
            f.t.services.QueueAnswer(MsgAnswer::OK);
            w->list.Grid.UserSelectCell(1, 1);
            w->list.Grid.UserMouseDown(platform::kRightButton, 0, 100, 300);
            f.t.w().menuSVPopSC.Click();   // chosen in the pop-up
        }
        f.t.Advance(1500);   // the request and its resends are lost
        f.sim->Channel(1)->GoSilent(false);
        const std::string told = "Sub clip SUB1: the server did not finish its creation.";
        const auto told_times = [&] {
            const std::vector<std::string> boxes = f.t.BoxTexts();
            return std::count(boxes.begin(), boxes.end(), told);
        };
        for (int ms = 0; ms < SubClipRoad::kAnswerLimitMs - 2000; ms += 100) f.t.Advance(100);
        EXPECT_EQ(told_times(), 0) << "told before the road's bound";
        for (int ms = 0; ms < 30000 && (w->BatchRunning() || told_times() == 0); ms += 100)
            f.t.Advance(100);
        EXPECT_EQ(told_times(), 1) << testing::PrintToString(f.t.BoxTexts());
        EXPECT_NE(f.t.Log().find(told), std::string::npos);
        EXPECT_FALSE(w->BatchRunning());
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB1")), 0u);
        EXPECT_EQ(f.sim->options().clips.count(Id8("SUB2")), c.batch ? 1u : 0u) << "the batch went on";
    }
}

TEST(SegmentingSplit, OneMinuteAndTenMinuteClips) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Menu(*w, 4);   // Split
    EXPECT_EQ(w->list.lblMenu(3).Caption(), "00:00:15;00");
    f.Menu(*w, 3);   // 15 s on the one-minute clip
    ASSERT_EQ(w->list.Grid.Rows(), 5);
    EXPECT_EQ(w->Row(1), V({"1", "NEWS02", "Evening news", "10:00:00;00", "10:00:15;00", "00:00:15;00", w->Row(1)[6], "AP",
                            "", "0"}));
    EXPECT_EQ(w->Row(4)[1], "NEWS05");
    EXPECT_EQ(w->Row(4)[4], "10:01:00;00") << "the last ends at the clip's end";
    EXPECT_TRUE(w->ListModified());

    f.Load(*w, 1, "LONG10");
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);   // 5 s on the ten-minute clip
    EXPECT_EQ(w->list.Grid.Rows(), 101);
    EXPECT_EQ(f.Box(), "The split command is limited to 100 subclips.  100 subclips have been made.");
    std::string id = "LONG10";
    for (int i = 0; i < 100; ++i) id = IncrementID(id, 8);
    EXPECT_EQ(w->Row(100)[1], id) << "each piece's ID counted on from the one before";
    EXPECT_EQ(w->Row(100)[4], "10:08:20;00");
}

TEST(SegmentingSplit, AParentUsedUpInExactlyAHundredPiecesIsSortedWithoutTheLimitMessage) {
    SegFixture f;
    // 500 seconds in pieces of 5 s: exactly a hundred, across the ID's digit boundary.
    SimClip promo;
    promo.som_frames = kTenHours;
    promo.duration_frames = 500 * 30;
    promo.description = "Promo";
    promo.description.resize(25, '\0');
    f.sim->options().AddClip(Id8("PROMO9"), promo);
    frmPgmSeg* w = f.Open(1, "PROMO9");
    f.t.services.ClearBoxes();
    f.Menu(*w, 4);   // Split
    f.Menu(*w, 2);   // 5 s
    ASSERT_EQ(w->list.Grid.Rows(), 101);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << f.Box();
    // Used up: sorted by ID as text, the selection on row 1's ID.
    EXPECT_EQ(w->Row(1)[1], "PROMO10");
    EXPECT_EQ(w->Row(2)[1], "PROMO100");
    EXPECT_EQ(w->Row(100)[1], "PROMO99");
    EXPECT_EQ(w->list.Grid.Row(), 1);
    EXPECT_EQ(w->list.Grid.Col(), 1);
    std::string last_end;
    for (int r = 1; r <= 100; ++r) last_end = std::max(last_end, w->Row(r)[4]);
    EXPECT_EQ(last_end, "10:08:20;00") << "the last piece ends at the parent's end";

    // Ten minutes in 5 s: stopped by the limit, the rows in the order made, the selection left.
    f.Load(*w, 1, "LONG10");
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_EQ(f.Box(), "The split command is limited to 100 subclips.  100 subclips have been made.");
    std::string id = "LONG10";
    for (int i = 0; i < 100; ++i) id = IncrementID(id, 8);
    EXPECT_EQ(w->Row(1)[1], IncrementID("LONG10", 8));
    EXPECT_EQ(w->Row(100)[1], id) << "in the order made";
    EXPECT_EQ(w->list.Grid.Col(), 0);
}

TEST(SegmentingFiles, SaveOpenImportAndWhatAFailedReadLeaves) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "NEWS10", "10:00:01;00", "10:00:02;00"}}, {{"0", "NEWS9", "10:00:02;00", "10:00:03;00"}}});
    w->SetListModified(true);
    const std::string path = (f.folder / "list.vsc").string();
    f.Menu(*w, 5);   // File
    EXPECT_EQ(w->list.lblMenu(6).ToolTipText(), "Open text file or ZTA Clip Tracker file.");
    f.t.services.QueueSaveFile(path);
    f.Menu(*w, 4);   // Save
    EXPECT_FALSE(w->ListModified());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const VscContents c = ReadVirtualSubclipFile(bytes, VscReader::Segmenting, SystemTimeZoneBiasMinutes(), VideoStandard::Ntsc);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.header.parent_id, "NEWS01");
    EXPECT_EQ(c.header.parent_description, "Evening news");

    // Open keeps the file's IDs, sorted by ID as numbers and texts.
    f.Rows(*w, {{{"1", "X", "10:00:05;00", "10:00:06;00"}}});
    f.t.services.QueueOpenFile(path);
    f.Menu(*w, 2);
    ASSERT_EQ(w->list.Grid.Rows(), 3);
    EXPECT_EQ(w->Row(1)[1], "NEWS10");
    EXPECT_EQ(w->Row(2)[1], "NEWS9");
    // Import numbers the rows on from the loaded clip, in file order.
    f.t.services.QueueOpenFile(path);
    f.Menu(*w, 3);
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_EQ(w->Row(1)[3], "10:00:01;00");
    EXPECT_EQ(w->Row(2)[1], "NEWS03");

    // A file that cannot be opened leaves the list and its modified flag as they were.
    w->SetListModified(true);
    f.t.services.QueueOpenFile((f.folder / "missing.vsc").string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_NE(f.Box().find("missing.vsc"), std::string::npos) << f.Box();
    EXPECT_NE(f.Box().find("( 53 )"), std::string::npos) << f.Box();
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_TRUE(w->ListModified());
    // Nor does a folder chosen as the file: it is no empty list.
    f.t.services.QueueOpenFile(f.folder.string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_NE(f.Box().find("Path/File access error"), std::string::npos) << f.Box();
    EXPECT_NE(f.Box().find("( 75 )"), std::string::npos) << f.Box();
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_TRUE(w->ListModified());
    // A ZTA export refused at line 11 likewise, with its message.
    const std::string zta = (f.folder / "single.txt").string();
    {
        std::ofstream out(zta, std::ios::binary);
        out << "x\r\nCLIP TRACKER DATABASE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSINGLE SEG  P\r\n--\r\n";
    }
    f.t.services.QueueOpenFile(zta);
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 6);
    EXPECT_EQ(f.t.services.LastBox()->title, "ZTA File Error!");
    EXPECT_EQ(w->Row(1)[1], "NEWS02");
    EXPECT_TRUE(w->ListModified());
    // Open with no clip loaded: the warning, no dialog.
    f.Menu(*w, 5);   // Clear
    const size_t dialogs = f.t.services.FileDialogs().size();
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 2);
    EXPECT_EQ(f.Box(), "A valid ID must be loaded before opening a virtual subclip file.");
    EXPECT_EQ(f.t.services.FileDialogs().size(), dialogs);
}

// The list-file dialogs start in the home's list folder (made when missing), and a list saved
// under a name typed without an extension (from the File page, or when the view closes) becomes a
// .vsc file that Open then lists.
TEST(SegmentingFiles, TheDialogsStartInTheListFolderAndATypedNameGetsTheListExtension) {
    const bool on_closing[] = {false, true};
    for (const bool closing : on_closing) {
        SCOPED_TRACE(closing ? "saved when the view closes" : "saved from the File page");
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "NEWS02", "10:00:01;00", "10:00:02;00"}}});
        w->SetListModified(true);
        const std::string typed = (f.folder / "evening").string();
        f.t.services.QueueSaveFile(typed);
        if (closing) {
            f.t.services.QueueAnswer(MsgAnswer::Yes);   // save before closing
            f.Pill(*w, 2);
            f.t.Advance(20);
            ASSERT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
        } else {
            f.Menu(*w, 5);   // File
            f.Menu(*w, 4);   // Save
        }
        const std::filesystem::path lists = f.t.home / "Lists";
        ASSERT_FALSE(f.t.services.FileDialogs().empty());
        const platform::FileDialogRequest save = f.t.services.FileDialogs().back();
        EXPECT_EQ(save.title, "Save Virtual Subclip File");
        EXPECT_EQ(save.initial_folder, lists.string());
        EXPECT_EQ(save.default_extension, "vsc");
        EXPECT_TRUE(std::filesystem::is_directory(lists));
        EXPECT_TRUE(std::filesystem::exists(typed + ".vsc"));
        EXPECT_FALSE(std::filesystem::exists(typed));
        if (closing) continue;
        f.t.services.QueueOpenFile(typed + ".vsc");
        f.Menu(*w, 2);   // Open
        const platform::FileDialogRequest open = f.t.services.FileDialogs().back();
        EXPECT_EQ(open.title, "Open Virtual Subclip File");
        EXPECT_EQ(open.initial_folder, lists.string());
        EXPECT_EQ(w->Row(1)[1], "NEWS02");
        f.Menu(*w, 6);   // TXT/ZTA: cancelled
        EXPECT_EQ(f.t.services.FileDialogs().back().title, "Import TXT File");
        EXPECT_EQ(f.t.services.FileDialogs().back().initial_folder, lists.string());
    }
}

// A key in the grid of an empty list marks it changed, but there is nothing to save: the close box
// closes the view without asking.
TEST(SegmentingView, AnEmptyListClosesWithoutTheSaveQuestion) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    w->list.Grid.SetFocus();
    w->list.Grid.UserKey(40, 0, 0);   // an arrow key
    ASSERT_TRUE(w->ListModified());
    f.t.services.ClearBoxes();
    w->UserClose();
    f.t.Advance(20);
    EXPECT_TRUE(f.t.services.Boxes().empty()) << f.Box();
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
}

// A list file that cannot be replaced (a folder stands where the file should be) is told with its
// reason; the list stays unsaved, and Yes at the closing question keeps the view and its list.
TEST(SegmentingFiles, AFailedSaveIsToldAndKeepsTheListUnsaved) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    w->SetListModified(true);
    const std::filesystem::path blocked = f.folder / "blocked.vsc";
    std::filesystem::create_directory(blocked);
    f.Menu(*w, 5);   // File
    f.t.services.QueueSaveFile(blocked.string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 4);   // Save
    EXPECT_NE(f.Box().find("Path/File access error: " + blocked.string()), std::string::npos) << f.Box();
    EXPECT_TRUE(w->ListModified());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));

    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueSaveFile(blocked.string());
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Pill(*w, 2);   // Done
    f.t.Advance(20);
    EXPECT_NE(f.Box().find("Path/File access error"), std::string::npos) << f.Box();
    EXPECT_TRUE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
    EXPECT_TRUE(w->ListModified());
    EXPECT_EQ(w->Row(1)[1], "SUB1");
}

TEST(SegmentingView, ACancelledSaveOnClosingKeepsTheView) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
    w->SetListModified(true);
    f.t.services.QueueAnswer(MsgAnswer::Yes);
    f.t.services.QueueSaveFile(std::nullopt);
    f.Pill(*w, 2);   // Done
    EXPECT_EQ(f.t.services.LastBox()->text, "Would you like to save these virtual subclips before exiting?  (SV-1)");
    f.t.Advance(20);
    EXPECT_TRUE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
    EXPECT_TRUE(w->ListModified());
    // Enter at the question saves: Yes is its default button (the save dialog opens again).
    const size_t dialogs = f.t.services.FileDialogs().size();
    f.t.services.SetOnBox([](const platform::MessageBoxRequest& box) { return box.DefaultAnswer(); });
    f.t.services.QueueSaveFile(std::nullopt);
    f.Pill(*w, 2);
    f.t.Advance(20);
    f.t.services.SetOnBox(nullptr);
    EXPECT_EQ(f.t.services.FileDialogs().size(), dialogs + 1);
    EXPECT_TRUE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
    // No: the list is let go and the view closes.
    f.t.services.QueueAnswer(MsgAnswer::No);
    f.Pill(*w, 2);
    f.t.Advance(20);
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
}

// A layout restore that closes a view with an unsaved list asks as the view's own close does: Yes
// saves the list while the view still holds its slot, and a save not made keeps the view and its
// slot, so the next new view takes another slot and never replaces it unasked.
TEST(SegmentingView, ALayoutRestoreClosesAnUnsavedViewOnlyAsItsOwnCloseDoes) {
    struct Row {
        const char* name;
        bool save;          // a file is chosen in the save dialog
        bool stays_open;
    };
    const Row rows[] = {{"saved, then closed", true, false}, {"the save cancelled: kept", false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SegFixture f;
        frmPgmSeg* w = f.Open();
        ASSERT_NE(w, nullptr);
        f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
        w->SetListModified(true);
        const std::string path = (f.folder / "kept.vsc").string();
        station_test::WriteFile(f.t.home / "SCREEN.INI",
                                "[Special_3_Segmenting_View_1]\r\nOpen=0\r\n");
        f.t.services.QueueAnswer(MsgAnswer::Yes);
        f.t.services.QueueSaveFile(r.save ? std::optional<std::string>(path) : std::nullopt);
        f.t.w().menuUserLoadSpecial(3).Click();
        f.t.Advance(52);
        f.t.Advance(500);
        ASSERT_NE(f.t.services.LastBox(), nullptr);
        EXPECT_EQ(f.t.services.LastBox()->text,
                  "Would you like to save these virtual subclips before exiting?  (SV-1)");
        EXPECT_EQ(std::filesystem::exists(path), r.save);
        EXPECT_EQ(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1), r.stays_open);
        if (!r.stays_open) {
            EXPECT_EQ(f.seg->View(1), nullptr);
            continue;
        }
        ASSERT_EQ(f.seg->View(1), w);
        EXPECT_TRUE(w->ListModified());
        EXPECT_EQ(f.t.st->views().OpenNewView(ViewKindId::SegmentingView), 2) << "slot 1 is still taken";
        EXPECT_EQ(f.seg->View(1), w);
    }
}

// Each view's question comes alone: while the operator reads the first unsaved view's question
// (the box up, the station's timers running on), the restore waits for the answer; it does not
// close the next view behind the box and stack that view's question over the first.
TEST(SegmentingView, ALayoutRestoreWaitsForTheAnswerToAViewsQuestion) {
    SegFixture f;
    frmPgmSeg* one = f.Open();
    frmPgmSeg* two = f.Open();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    for (frmPgmSeg* w : {one, two}) {
        f.Rows(*w, {{{"1", "SUB1", "10:00:01;00", "10:00:02;00"}}});
        w->SetListModified(true);
    }
    station_test::WriteFile(f.t.home / "SCREEN.INI",
                            "[Special_3_Segmenting_View_1]\r\nOpen=0\r\n[Special_3_Segmenting_View_2]\r\nOpen=0\r\n");
    int up = 0, most_up = 0;
    std::vector<std::string> asked;
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
        asked.push_back(box.text);
        most_up = std::max(most_up, ++up);
        const int step = f.t.w().LayoutRestoreStep;
        f.t.Advance(200);   // the operator reads the question
        EXPECT_EQ(f.t.w().LayoutRestoreStep, step) << "the restore went on behind the box";
        --up;
        return platform::MsgAnswer::No;
    });
    f.t.w().menuUserLoadSpecial(3).Click();
    for (int i = 0; i < 4; ++i) f.t.Advance(100);
    EXPECT_EQ(most_up, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Would you like to save these virtual subclips before exiting?  (SV-1)",
                         "Would you like to save these virtual subclips before exiting?  (SV-1)"}));
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 1));
    EXPECT_FALSE(f.t.st->views().IsOpen(ViewKindId::SegmentingView, 2));
    EXPECT_FALSE(f.t.w().timeLogin.Enabled());
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

TEST(SegmentingSoftMenu, PagesAndTheNinetySixChannelWindow) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    const auto captions = [&] {
        V v;
        for (int k = 0; k <= 6; ++k) v.push_back(w->list.lblMenu(k).Caption());
        return v;
    };
    EXPECT_EQ(captions(), V({"Main Menu", "Main", "Server", "Mark", "Split", "File", "Caption"}));
    EXPECT_EQ(w->list.btMenu(6).ToolTipText(), "");
    f.Menu(*w, 5);
    EXPECT_EQ(captions(), V({"File Menu", "Main", "Open", "Import", "Save", "Clear", "TXT/ZTA"}));
    EXPECT_EQ(w->list.btMenu(6).ToolTipText(), "Open text file or ZTA Clip Tracker file.");
    f.Menu(*w, 1);
    EXPECT_EQ(w->list.btMenu(6).ToolTipText(), "") << "no tooltip off the File page";
    f.Menu(*w, 2);
    EXPECT_EQ(captions(), V({"Server Menu", "Main", "SV-1", "SV-2", "SV-3", "SV-4", ">>"}));
    f.Menu(*w, 6);
    EXPECT_EQ(captions(), V({"Server Menu", "Main", "<<", "SV-3", "SV-4", "SV-5", ">>"}));
    for (int i = 0; i < 90; ++i) f.Menu(*w, 6);
    EXPECT_EQ(captions(), V({"Server Menu", "Main", "<<", "SV-93", "SV-94", "SV-95", "SV-96"}));
    f.Menu(*w, 6);
    EXPECT_EQ(w->Channel(), 96);
    EXPECT_EQ(w->lblSV.Caption(), "SV-96");
    EXPECT_EQ(f.t.st->link().SegmentingViewChannel[1], 96) << "the link polls the channel the view shows";
    EXPECT_EQ(w->ChannelListStart(), 92);
    // "<<" from 2 shows 1..4 without choosing; then button 2 chooses channel 1.
    for (int i = 0; i < 90; ++i) f.Menu(*w, 2);
    EXPECT_EQ(w->ChannelListStart(), 2);
    f.Menu(*w, 2);
    EXPECT_EQ(captions(), V({"Server Menu", "Main", "SV-1", "SV-2", "SV-3", "SV-4", ">>"}));
    EXPECT_EQ(w->Channel(), 96);
    f.Menu(*w, 2);
    EXPECT_EQ(w->Channel(), 1);
    // Caption's buttons do nothing.
    f.Menu(*w, 1);
    f.Menu(*w, 6);
    EXPECT_EQ(captions(), V({"Caption Menu", "Main", "View", "Open", "", "", ""}));
    f.Menu(*w, 2);
    f.Menu(*w, 3);
    EXPECT_EQ(w->list.lblMenu(0).Caption(), "Caption Menu");
}

TEST(SegmentingRows, MarksKeysAddUpdateAndThePopUpsMarksAndDelete) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    const auto key = [&](int k) {
        w->HiddenKeyPress(k);
        EXPECT_EQ(k, 0);
    };
    const auto at = [&](const char* tc) {
        f.sim->Channel(1)->SetFrames(TimecodeToFrames(VideoStandard::Ntsc, tc), f.t.clock.NowMs());
        f.t.Advance(600);
    };
    at("10:00:20;00");
    key('m');
    at("10:00:30;00");
    key('<');
    EXPECT_EQ(w->lblMarkIn.Caption(), "10:00:20;00");
    EXPECT_EQ(w->lblMarkOut.Caption(), "10:00:30;00");
    key(' ');   // the empty list's row 1 is filled
    ASSERT_EQ(w->list.Grid.Rows(), 2);
    EXPECT_EQ(w->Row(1), V({"1", "NEWS02", "Evening news", "10:00:20;00", "10:00:30;00", "00:00:10;00", w->Row(1)[6], "AP",
                            "", "0"}));
    f.Menu(*w, 3);   // Mark
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:01;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:02;00"));
    f.Menu(*w, 4);   // Add: appended, sorted by ID, selected
    ASSERT_EQ(w->list.Grid.Rows(), 3);
    EXPECT_EQ(w->Row(2)[1], "NEWS03");
    EXPECT_EQ(w->list.Grid.Row(), 2);
    // A mark out before the mark in: the warning, nothing added.
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:00;10"));
    f.t.services.QueueAnswer(MsgAnswer::OK);
    f.Menu(*w, 4);
    EXPECT_EQ(f.Box(), "Bad timecode.  Please check your Mark In and Out points.");
    EXPECT_EQ(w->list.Grid.Rows(), 3);
    // Update rewrites the current row's points.
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:05;00"));
    f.Menu(*w, 5);
    EXPECT_EQ(w->Row(2)[5], "00:00:04;00");

    // The pop-up's Mark Out takes the channel's time code; past the row's start only.
    w->list.Grid.SetRow(2);
    at("10:00:06;00");
    w->PopupMark(true);
    EXPECT_EQ(w->Row(2)[4], "10:00:06;00");
    EXPECT_EQ(w->Row(2)[5], "00:00:05;00");
    at("10:00:00;00");
    f.t.services.QueueAnswer(MsgAnswer::OK);
    w->PopupMark(true);
    EXPECT_EQ(f.Box(), "Bad timecode.  Please check your Mark In and Out points.");
    EXPECT_EQ(w->Row(2)[4], "10:00:06;00");
    // Delete one of two rows, then the only one: emptied and no longer modified.
    w->PopupDelete();
    EXPECT_EQ(w->list.Grid.Rows(), 2);
    EXPECT_TRUE(w->ListModified());
    w->list.Grid.SetRow(1);
    w->PopupDelete();
    EXPECT_EQ(w->list.Grid.Rows(), 2);
    // (The check box laid over the emptied row writes its "0" back, as a box set by the program does.)
    const V emptied = w->Row(1);
    EXPECT_EQ(V(emptied.begin() + 1, emptied.end()), V(9, ""));
    EXPECT_FALSE(w->ListModified());
    // Typing never starts a row.
    w->list.Grid.SetCol(1);
    int k = 'A';
    w->Grid_KeyPress(k);
    EXPECT_EQ(w->Row(1)[1], "");
}

// Row 1 with its ID blanked still holds its start and end: the space bar appends the new row and
// keeps it; only a row 1 without a start is filled in place.
TEST(SegmentingRows, TheAddKeyKeepsARowOneWhoseIdWasBlanked) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    ASSERT_NE(w, nullptr);
    f.Rows(*w, {{{"1", "", "10:00:10;00", "10:00:20;00"}}});
    w->lblMarkIn.Show(qvx_test::TcValue("10:00:30;00"));
    w->lblMarkOut.Show(qvx_test::TcValue("10:00:40;00"));
    w->list.txtHIDE.SetFocus();
    w->list.txtHIDE.UserKey(' ', 0, ' ');
    ASSERT_EQ(w->list.DataRows(), 2) << "appended";
    EXPECT_EQ(w->Row(1)[seg_col::kSom], "10:00:10;00");
    EXPECT_EQ(w->Row(1)[seg_col::kEom], "10:00:20;00");
    EXPECT_EQ(w->Row(2)[seg_col::kSom], "10:00:30;00");
    // A list whose row 1 has no start: the row is filled in place.
    f.Rows(*w, {{{"0", "", "", ""}}});
    w->list.txtHIDE.UserKey(' ', 0, ' ');
    EXPECT_EQ(w->list.DataRows(), 1);
    EXPECT_EQ(w->Row(1)[seg_col::kSom], "10:00:30;00");
}

TEST(SegmentingRows, AnIdTypedIntoTheListPassesTheSubclipPillsCheck) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "SUB", "10:00:01;00", "10:00:02;00"}}});
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(1);
    for (int k : {':', '1'}) {
        int key = k;
        w->Grid_KeyPress(key);
    }
    ASSERT_EQ(w->Row(1)[1], "SUB:1");
    f.t.services.QueueAnswer(MsgAnswer::No);
    f.Pill(*w, 1);
    EXPECT_EQ(f.Box(), seg_text::kAllValid) << "the ID typed is not refused as one typing could not enter";
}

TEST(SegmentingRows, TypingIntoIdsStopsAtTheDomainsLength) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    f.Rows(*w, {{{"1", "ABCDEFG", "10:00:01;00", "10:00:02;00"}}});
    w->list.Grid.SetRow(1);
    w->list.Grid.SetCol(1);
    for (int k : {'h', 'i'}) w->Grid_KeyPress(k);
    EXPECT_EQ(w->Row(1)[1], "ABCDEFGh") << "the ninth character is dropped";
    int colon = ':';
    w->list.Grid.SetCol(2);
    w->Grid_KeyPress(colon);
    EXPECT_EQ(w->Row(1)[2], "Part:") << "descriptions take what the description filter passes";
    int quote = '"';
    w->Grid_KeyPress(quote);
    EXPECT_EQ(w->Row(1)[2], "Part:");
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

TEST(SegmentingFiles, TextAndZtaImportsThroughTheFilePage) {
    SegFixture f;
    frmPgmSeg* w = f.Open();
    // A fixed-column file in the station's default layout: ID at 20, description at 34, the
    // duration at 62 and the start at 90.
    std::string line(100, ' ');
    line.replace(19, 5, "SEG10");
    line.replace(33, 7, "Weather");
    line.replace(61, 11, "00:00:10:00");
    line.replace(89, 11, "10:00:05:00");
    std::string second = line;
    second.replace(19, 5, "SEG9 ");
    const std::string txt = (f.folder / "list.txt").string();
    {
        std::ofstream out(txt, std::ios::binary);
        out << line << "\r\n" << second << "\r\n";
    }
    f.Menu(*w, 5);   // File
    w->SetListModified(true);
    f.t.services.QueueOpenFile(txt);
    f.Menu(*w, 6);   // TXT/ZTA
    EXPECT_EQ(f.t.services.FileDialogs().back().title, "Import TXT File");
    EXPECT_EQ(f.t.services.FileDialogs().back().filter, "Text File (*.txt)|*.txt");
    ASSERT_EQ(w->list.Grid.Rows(), 3);
    EXPECT_EQ(w->Row(1)[1], "SEG10") << "sorted by ID as texts";
    EXPECT_EQ(w->Row(2)[1], "SEG9");
    EXPECT_EQ(w->Row(1)[4], "10:00:15;00");
    EXPECT_EQ(w->Row(1)[6].size(), 10u) << "a month on, as the short date";
    EXPECT_FALSE(w->ListModified());
    EXPECT_EQ(w->lblID.Caption(), "NEWS01") << "the parent's labels stay";

    // A ZTA export read through the same button.
    const std::string zta = (f.folder / "zta.txt").string();
    {
        std::ofstream out(zta, std::ios::binary);
        out << "x\r\nClip Tracker Database\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
        std::string head(80, ' ');
        head.replace(0, 9, "MULTI SEG");
        head.replace(12, 6, "NEWS01");
        head.replace(47, 4, "Late");
        out << head << "\r\n--\r\n";
        out << "SEG    02  00:00:05:00   10:00:10.00\r\nSEG    01  00:00:05:00   10:00:05:00\r\n";
    }
    f.t.services.QueueOpenFile(zta);
    f.Menu(*w, 6);
    ASSERT_EQ(w->list.Grid.Rows(), 3);
    EXPECT_EQ(w->Row(1), V({"1", "NEWS0101", "Late", "10:00:05;00", "10:00:10;00", "00:00:05;00", w->Row(1)[6], "ZTA", "", "0"}));
    EXPECT_EQ(w->Row(2)[1], "NEWS0102");
}

}  // namespace
}  // namespace qvx
