/*
 * Checks how window positions are saved to SCREEN.INI, read back and handed to the views. The
 * registry lists the windows and asks a reporter for each placement; the store writes these under
 * a prefix for the user or for a special layout. Reading goes the other way, from a section to an
 * entry that the registry passes to a restorer. The fixture replaces real windows with a map, so a
 * test opens or closes entries, saves, and then looks at the file.
 */
#include "core/screen_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_file.h"
#include "tests/core/temp_home.h"

namespace qvx {
namespace {

using qvx_test::ReadBytes;
using qvx_test::TempHome;
using qvx_test::WriteBytes;

// The open windows of a small station, as the views would report them.
class Windows {
public:
    // Registers one reporter for each kind of view. The reporters keep a pointer to this object,
    // so it must stay at its address for as long as the registry may call them.
    explicit Windows(ViewRegistry& views) {
        for (const ViewKind& k : views.Kinds()) {
            views.SetReporter(k.id, [this, id = k.id](int slot) {
                // A window that is not in the map reports a default placement, which the save
                // writes as closed. The tests therefore need to list only the windows they open.
                auto it = open_.find({id, slot});
                return it == open_.end() ? ViewPlacement{} : it->second;
            });
        }
    }
    void Open(ViewKindId id, int slot, ViewPlacement p) {
        // Whatever flag the caller passed, a placement stored here counts as open; closing is done
        // by removing the entry.
        p.open = true;
        open_[{id, slot}] = p;
    }
    void Close(ViewKindId id, int slot) { open_.erase({id, slot}); }

private:
    std::map<std::pair<ViewKindId, int>, ViewPlacement> open_;
};

// The order of the members matters, since each is built from earlier ones: the path from the
// temporary home, the windows and the store from the registry. Destruction runs in reverse, so the
// registry outlives both of its users.
class ScreenLayoutTest : public ::testing::Test {
protected:
    TempHome home;
    std::string path = home / "SCREEN.INI";
    ViewRegistry views;
    Windows windows{views};
    ScreenLayoutStore store{views, path};

    void OpenAFewViews() {
        windows.Open(ViewKindId::ServerView, 1, {true, 0, 0, 4300, 7785, 5});
        windows.Open(ViewKindId::ServerView, 4, {true, -120, 4300, 4300.5, 7785.5, 0});
        windows.Open(ViewKindId::VtrView, 2, {true, 7785, 0, 3600, 5000, 3});
        windows.Open(ViewKindId::RouterView, 0, {true, 7785, 3600, 2000, 3000, 9});
        windows.Open(ViewKindId::SpotBaseView, 0, {true, 0, 8600, 4000, 15570, 7});
        // The fractions make the save round: -30.6 is expected in the file as -31 and 15570.4 as
        // 15570.
        windows.Open(ViewKindId::QcView, 0, {true, 15570.4, -30.6, 1, 1, 1});
    }

    // Loads the file from disk into a new object, so the checks see what was really written and
    // not something the store holds in memory.
    platform::IniFile Saved() {
        platform::IniFile f;
        EXPECT_TRUE(f.Load(path).ok());
        return f;
    }
};

TEST_F(ScreenLayoutTest, OneUsersLayoutMatchesTheGoldenFile) {
    OpenAFewViews();
    ASSERT_TRUE(store.SaveScreenLayout(3).ok());
    // Comparing bytes also fixes the order of sections and keys and the line ends, which a
    // comparison of parsed values would miss.
    EXPECT_EQ(ReadBytes(path), ReadBytes(QVX_CORE_GOLDEN_DIR "/SCREEN_user3.INI"));

    // Nothing changed: a second save gives the same file.
    ASSERT_TRUE(store.SaveScreenLayout(3).ok());
    EXPECT_EQ(ReadBytes(path), ReadBytes(QVX_CORE_GOLDEN_DIR "/SCREEN_user3.INI"));
}

TEST_F(ScreenLayoutTest, EveryViewGetsItsOwnKeysAndNoOthers) {
    ASSERT_TRUE(store.SaveScreenLayout(0).ok());   // nobody logged in
    const std::string text = ReadBytes(path);
    int sections = 0, keys = 0;
    // Walks the raw text line by line and counts headers and keys. It relies on each line having
    // at least one character and ending in "\r\n".
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        const std::string line = text.substr(pos, end - pos);
        if (line.front() == '[') ++sections;
        if (line.find('=') != std::string::npos) ++keys;
        pos = end + 2;
    }
    EXPECT_EQ(sections, 51);
    // Each of the 51 windows has Open, Left and Top, which makes 153 keys. The 44 windows with a
    // size add Height and Width, 88 more, and the 42 with a channel add one each: 153 + 88 + 42 =
    // 283.
    EXPECT_EQ(keys, 283);

    const platform::IniFile f = Saved();
    const struct { const char* section; bool size; bool channel; } rows[] = {
        {"User_0_SV_View_1", true, true},         {"User_0_SV_View_12", true, true},
        {"User_0_VTR_View_8", true, true},        {"User_0_Router_View", false, false},
        {"User_0_TBX510_View", true, true},       {"User_0_KV2_View", true, true},
        {"User_0_Segmenting_View_12", true, true}, {"User_0_Digitizing_View_1", true, true},
        {"User_0_Overall_Server_View", false, false}, {"User_0_Overall_VTR_View", false, false},
        {"User_0_RemSpace_View", false, false},   {"User_0_RemSpace_View_Two", false, false},
        {"User_0_VozavIvav_View", true, false},   {"User_0_EventBase_View", true, false},
        {"User_0_Gang_View", false, false},       {"User_0_QC_View", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.section);
        // The fallback "?" is never a saved value here, so a missing key cannot pass for a written
        // 0.
        EXPECT_EQ(f.Get(r.section, "Open", "?"), "0");
        EXPECT_EQ(f.Get(r.section, "Left", "?"), "0");
        EXPECT_EQ(f.Get(r.section, "Top", "?"), "0");
        EXPECT_EQ(f.Find(r.section, "Height").has_value(), r.size);
        EXPECT_EQ(f.Find(r.section, "Width").has_value(), r.size);
        EXPECT_EQ(f.Find(r.section, "Channel").has_value(), r.channel);
        if (r.channel) {
            EXPECT_EQ(f.Get(r.section, "Channel", "?"), "1");   // closed: channel 1
        }
    }
}

TEST_F(ScreenLayoutTest, SpecialLayoutLeavesTheUsersLayoutAlone) {
    // A layout of user 2 and a stale key put in by hand.
    WriteBytes(path, "[User_2_QC_View]\r\nOpen=1\r\nLeft=5\r\nTop=6\r\nHeight=99\r\n");
    OpenAFewViews();
    // A special layout number other than 0 takes the place of the user number in the section
    // names, so this save goes to Special_5_ although user 2 is passed.
    store.SetSpecialLayoutNumber(5);
    ASSERT_TRUE(store.SaveScreenLayout(2).ok());
    EXPECT_EQ(store.SpecialLayoutNumber(), 5);   // kept after the save

    const platform::IniFile f = Saved();
    EXPECT_EQ(f.Get("Special_5_SV_View_1", "Channel", "?"), "5");
    EXPECT_FALSE(f.HasSection("User_2_SV_View_1"));
    EXPECT_EQ(f.Get("User_2_QC_View", "Left", "?"), "5");
    EXPECT_EQ(f.Get("User_2_QC_View", "Height", "?"), "99");

    // The user's own save rewrites the keys a view has and leaves the stale one.
    store.SetSpecialLayoutNumber(0);
    ASSERT_TRUE(store.SaveScreenLayout(2).ok());
    const platform::IniFile g = Saved();
    EXPECT_EQ(g.Get("User_2_QC_View", "Left", "?"), "15570");
    EXPECT_EQ(g.Get("User_2_QC_View", "Top", "?"), "-31");
    // The QC view has no size, so its save does not touch Height and the hand-written 99 survives.
    EXPECT_EQ(g.Get("User_2_QC_View", "Height", "?"), "99");
    EXPECT_EQ(g.Get("Special_5_SV_View_1", "Channel", "?"), "5");
}

TEST_F(ScreenLayoutTest, ClosedViewsForgetWhereTheyStood) {
    OpenAFewViews();
    ASSERT_TRUE(store.SaveScreenLayout(1).ok());
    windows.Close(ViewKindId::ServerView, 1);
    // The second save must overwrite the old numbers with those of a closed window; leaving them
    // would bring back a stale size and channel.
    ASSERT_TRUE(store.SaveScreenLayout(1).ok());
    const platform::IniFile f = Saved();
    EXPECT_EQ(f.Get("User_1_SV_View_1", "Open", "?"), "0");
    EXPECT_EQ(f.Get("User_1_SV_View_1", "Height", "?"), "0");
    EXPECT_EQ(f.Get("User_1_SV_View_1", "Width", "?"), "0");
    EXPECT_EQ(f.Get("User_1_SV_View_1", "Channel", "?"), "1");
    // An open panel with no channel chosen yet keeps 0; a window off to the left a negative Left.
    EXPECT_EQ(f.Get("User_1_SV_View_4", "Channel", "?"), "0");
    EXPECT_EQ(f.Get("User_1_SV_View_4", "Left", "?"), "-120");
}

TEST_F(ScreenLayoutTest, AFileThatCannotBeReadIsNotReplaced) {
    // A folder at the file's path makes the load fail. The save must then report failure instead
    // of writing a new file that lacks the other users' sections.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(store.SaveScreenLayout(1).ok());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(store.ReadEntry(1, *views.FindView("SV_View_1")), ScreenLayoutEntry{});
}

TEST(ScreenLayoutEntryReading, ReadsAsTheRestoreExpects) {
    platform::IniFile f;
    f.Parse("[S]\r\nOpen= 1.0 \r\nLeft=-120\r\nTop=4.5\r\nHeight=5.5\r\nWidth=12abc\r\nChannel=97\r\n"
            "[T]\r\nOpen=-1\r\nLeft=99999999999\r\nChannel=70000\r\n"
            "[U]\r\nOpen=yes\r\nTop=\r\n"
            "[V]\r\nOpen=01\r\nChannel=-3\r\n");
    // Open counts as set when the number read is 1, so " 1.0 " and "01" open the window while -1
    // and "yes" do not. Top 4.5 becomes 4 and Height 5.5 becomes 6. The defaults are 0 for
    // positions and 1 for the channel.
    const struct { const char* section; ScreenLayoutEntry want; } rows[] = {
        {"S", {true, -120, 4, 6, 12, 97}},   // halves to even; the restore limits the channel
        {"T", {false, 0, 0, 0, 0, 1}},       // values beyond their fields take the defaults
        {"U", {false, 0, 0, 0, 0, 1}},
        {"V", {true, 0, 0, 0, 0, -3}},
        {"missing", {false, 0, 0, 0, 0, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.section);
        EXPECT_EQ(ReadScreenLayoutEntry(f, r.section), r.want);
    }
}

TEST_F(ScreenLayoutTest, ReadEntryFollowsTheSelectedLayout) {
    OpenAFewViews();
    ASSERT_TRUE(store.SaveScreenLayout(3).ok());
    // The lower-case name must find the same window as "SV_View_1".
    const LayoutView& sv1 = *views.FindView("sv_view_1");
    EXPECT_EQ(store.ReadEntry(3, sv1), (ScreenLayoutEntry{true, 0, 0, 4300, 7785, 5}));
    store.SetSpecialLayoutNumber(kBlankLayout);   // never written: everything closed
    EXPECT_EQ(store.ReadEntry(3, sv1), ScreenLayoutEntry{});
    EXPECT_EQ(store.Prefix(3), "Special_17_");
    EXPECT_EQ(LayoutPrefix(0, 12), "User_12_");
    // The special layout is the first argument and wins when it is not 0; the user number counts
    // only without one.
    EXPECT_EQ(LayoutPrefix(12, 3), "Special_12_");
}

TEST(ViewRegistry, RestoreStepsFollowTheRestoreTable) {
    ViewRegistry views;
    // The rows give both ends of each numbered run, such as steps 29 to 40 for the twelve
    // segmenting panels, so a shift by one anywhere shows at a border.
    const struct { int step; const char* name; } rows[] = {
        {1, "SV_View_1"},        {12, "SV_View_12"},       {13, "VTR_View_1"},
        {20, "VTR_View_8"},      {21, "Router_View"},      {22, "TBX510_View"},
        {23, "KV2_View"},        {24, "VozavIvav_View"},   {25, "EventBase_View"},
        {26, "RemSpace_View"},   {27, "Overall_Server_View"}, {28, "Overall_VTR_View"},
        {29, "Segmenting_View_1"}, {40, "Segmenting_View_12"}, {41, "Digitizing_View_1"},
        {48, "Digitizing_View_8"}, {49, "Gang_View"},      {50, "QC_View"},
        {51, "RemSpace_View_Two"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        const LayoutView* v = views.RestoreStep(r.step);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->name, r.name);
    }
    EXPECT_EQ(views.RestoreStep(0), nullptr);
    EXPECT_EQ(views.RestoreStep(52), nullptr);

    // Every window once in each order.
    std::set<std::string> names;
    // The set drops duplicates, so 51 names from 51 steps means that no window is restored twice
    // or left out.
    for (int step = 1; step <= kLayoutViewCount; ++step) names.insert(views.RestoreStep(step)->name);
    EXPECT_EQ(names.size(), 51u);
    EXPECT_EQ(views.SaveOrder().size(), 51u);

    const LayoutView* seg = views.FindView("Segmenting_View_7");
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->slot, 7);
    EXPECT_EQ(seg->kind->handling, RestoreHandling::Slot);
    EXPECT_EQ(seg->kind->channel_limit, 96);
    EXPECT_EQ(views.Kind(ViewKindId::DigitizingView).channel_limit, 16);
    EXPECT_EQ(views.FindView("SV_View_13"), nullptr);
}

TEST(ViewRegistry, HandsRestoredSectionsToTheirViews) {
    ViewRegistry views;
    std::vector<std::pair<int, ScreenLayoutEntry>> got;
    views.SetRestorer(ViewKindId::VtrView,
                      [&](int slot, const ScreenLayoutEntry& e) { got.emplace_back(slot, e); });
    const ScreenLayoutEntry e{true, 1, 2, 3, 4, 5};
    // Step 15 is the third VTR panel, because that run starts at step 13; the restorer must
    // therefore get slot 3.
    EXPECT_TRUE(views.Restore(*views.RestoreStep(15), e));
    EXPECT_FALSE(views.Restore(*views.RestoreStep(1), e));   // no restorer for channel panels yet
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 3);
    EXPECT_EQ(got[0].second, e);

    // A view that throws saves as closed and does not stop a restore.
    views.SetReporter(ViewKindId::GangView, [](int) -> ViewPlacement { throw std::runtime_error("x"); });
    EXPECT_FALSE(views.Report(*views.FindView("Gang_View")).open);
    views.SetRestorer(ViewKindId::GangView, [](int, const ScreenLayoutEntry&) { throw std::runtime_error("x"); });
    // The exception must end inside the registry and come back as false, just like a view without
    // a restorer.
    EXPECT_FALSE(views.Restore(*views.FindView("Gang_View"), e));
}

}  // namespace
}  // namespace qvx
