// The QC view's fixed tables and small rules: the sixteen layouts with their sizes, the picons'
// places, the three pages, the rotation interval, the countdown colours, the frozen time-code
// watchdog, the knob's angles and steps as the view reads them, and the soft menu's captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panel_knob.h"
#include "qc/qc_layout.h"
#include "server_link/channel_progress.h"

namespace qvx {
namespace {

// The picons that show channels 1..N, in the order of the channels.
std::vector<int> UsedPicons(const QcLayout& layout) {
    // Channels drive the outer loop, so the list runs by channel rather than by picon: a layout
    // that shows the right picons in the wrong order fails too. Slot 0 of picon_channel is
    // skipped, since picons count from 1.
    std::vector<int> used;
    for (int n = 1; n <= 32; ++n)
        for (int p = 1; p <= 32; ++p)
            if (layout.picon_channel[static_cast<size_t>(p)] == n) used.push_back(p);
    return used;
}

// Expands pairs with both ends included into one flat list: {{1, 4}, {6, 9}} gives 1, 2, 3, 4, 6,
// 7, 8, 9.
std::vector<int> Runs(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    for (const auto& [a, b] : runs)
        for (int p = a; p <= b; ++p) v.push_back(p);
    return v;
}

TEST(QcLayout, SixteenLayoutsPlaceChannelsInReadingOrderAndSizeTheWindow) {
    struct Row {
        bool vertical;
        int channels;
        std::vector<int> picons;
        int width, height;
    };
    // Gaps in the runs are picons left hidden at the end of a row. Tall rows are five picons wide,
    // so with 8 channels picon 5 is skipped and channel 5 lands in picon 6. Wide rows hold seven,
    // so with 4 channels the second row starts at picon 8.
    const Row rows[] = {
        {true, 4, Runs({{1, 4}}), 7365, 5970},
        {true, 8, Runs({{1, 4}, {6, 9}}), 7365, 7335},
        {true, 12, Runs({{1, 4}, {6, 9}, {11, 14}}), 7365, 8730},
        {true, 16, Runs({{1, 4}, {6, 9}, {11, 14}, {16, 19}}), 7365, 10125},
        {true, 20, Runs({{1, 4}, {6, 9}, {11, 14}, {16, 19}, {21, 24}}), 7365, 11520},
        {true, 24, Runs({{1, 4}, {6, 9}, {11, 14}, {16, 19}, {21, 24}, {26, 29}}), 7365, 12885},
        {true, 28, Runs({{1, 24}, {26, 29}}), 9210, 12885},
        {true, 32, Runs({{1, 32}}), 9210, 12885},
        {false, 4, Runs({{1, 2}, {8, 9}}), 11025, 4575},
        {false, 8, Runs({{1, 4}, {8, 11}}), 14715, 4575},
        {false, 12, Runs({{1, 4}, {8, 11}, {15, 18}}), 14715, 4575},
        {false, 16, Runs({{1, 6}, {8, 13}, {15, 18}}), 18405, 4575},
        {false, 20, Runs({{1, 20}}), 20220, 4575},
        {false, 24, Runs({{1, 24}}), 20220, 5970},
        {false, 28, Runs({{1, 28}}), 20220, 5970},
        {false, 32, Runs({{1, 32}}), 20220, 5970},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.vertical ? "tall " : "wide ") + std::to_string(r.channels));
        const QcLayout l = QcArrangePicons(r.vertical, r.channels);
        EXPECT_EQ(UsedPicons(l), r.picons);
        int shown = 0;
        // Counts picons with a channel of 1 or more. UsedPicons looks only for channels 1 to 32,
        // so a picon given a higher number would slip past it but is caught here.
        for (int p = 1; p <= 32; ++p) shown += l.picon_channel[static_cast<size_t>(p)] >= 1;
        EXPECT_EQ(shown, r.channels);   // every other picon is hidden
        EXPECT_EQ(l.width, r.width);
        EXPECT_EQ(l.height, r.height);
    }
}

TEST(QcLayout, AnyOtherCountIsTakenAsThirtyTwo) {
    // The values cover zero, a negative, counts between two valid ones and counts above the
    // largest. 36 is a multiple of four and still becomes 32, and 3 is not rounded up to 4.
    for (int odd : {0, 3, 10, 33, -4, 36}) {
        SCOPED_TRACE(odd);
        EXPECT_EQ(QcPiconCount(odd), 32);
        const QcLayout l = QcArrangePicons(true, odd);
        // The tall layouts for 28 and 32 share the width 9210, so it is picon 32 showing channel
        // 32 that tells them apart.
        EXPECT_EQ(l.picon_channel[32], 32);
        EXPECT_EQ(l.width, 9210);
    }
    // The wide layout with 16: channels 7-12 in picons 8-13, 13-16 in 15-18.
    const QcLayout wide16 = QcArrangePicons(false, 16);
    // Picon 7 ends the first row and stays empty, so the second row runs one behind (picon 8 shows
    // channel 7). Picon 14 is empty as well, which puts channel 13 in picon 15.
    EXPECT_EQ(wide16.picon_channel[7], 0);
    EXPECT_EQ(wide16.picon_channel[8], 7);
    EXPECT_EQ(wide16.picon_channel[13], 12);
    EXPECT_EQ(wide16.picon_channel[15], 13);
}

TEST(QcLayout, PiconsSitInRowsFortyFiveTwipsApart) {
    struct Row {
        bool vertical;
        int picon, left, top;
    };
    // Neighbours are 1830 twips apart across and 1380 down: tall picon 2 is at 30 + 1830 = 1860,
    // and picon 30 at 4560 + 5 * 1380 = 11460. Tall picons 31 and 32 break the row order, going
    // above picon 5 in the fifth column. Wide picons 22 to 32 form one bottom row that starts back
    // at left 30.
    const Row rows[] = {
        {true, 1, 30, 4560},      {true, 2, 1860, 4560},   {true, 5, 7350, 4560},
        {true, 6, 30, 5940},      {true, 30, 7350, 11460}, {true, 31, 7350, 420},
        {true, 32, 7350, 1800},   {false, 1, 7350, 420},   {false, 7, 18330, 420},
        {false, 8, 7350, 1800},   {false, 21, 18330, 3180}, {false, 22, 30, 4560},
        {false, 32, 18330, 4560},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.vertical ? "tall " : "wide ") + std::to_string(r.picon));
        const QcPiconPlace at = QcPlacePicon(r.vertical, r.picon);
        EXPECT_EQ(at.left, r.left);
        EXPECT_EQ(at.top, r.top);
    }
}

TEST(QcLayout, ThreePagesCoverChannelsOneToNinetySix) {
    struct Row {
        int page, picon, channel;
    };
    // The channel is (page - 1) * 32 + picon, so page 3, picon 1 gives 65. A page or picon out of
    // range gives 0, meaning no channel, instead of running on to 97.
    const Row rows[] = {{1, 1, 1}, {1, 32, 32}, {2, 1, 33}, {2, 32, 64}, {3, 1, 65}, {3, 32, 96},
                        {0, 1, 0}, {4, 1, 0},   {1, 0, 0},  {1, 33, 0}};
    for (const Row& r : rows) EXPECT_EQ(QcPageChannel(r.page, r.picon), r.channel) << r.page << "/" << r.picon;
    EXPECT_TRUE(QcPagesShown(32));
    EXPECT_FALSE(QcPagesShown(24));
}

TEST(QcLayout, RotationIntervalByCode) {
    // Codes 0 to 11 follow (code + 1) * 5000 ms in the values tried: 5 gives 30000. Outside that
    // range the interval falls back to 15000, the same as code 2, so 12 does not give 65000.
    const int codes[] = {0, 1, 2, 5, 11, 12, -1, 100};
    const int want[] = {5000, 10000, 15000, 30000, 60000, 15000, 15000, 15000};
    for (size_t k = 0; k < std::size(codes); ++k) EXPECT_EQ(QcRotateIntervalMs(codes[k]), want[k]) << codes[k];
}

TEST(QcLayout, CountdownColoursByHours) {
    struct Row {
        const char* countdown;
        int red, yellow;
        QcCountdownBack want;
    };
    // Both limits are exclusive: 01:30 is no longer under 1 hour, so it is yellow, and exactly
    // 02:00 has no colour. Dashes and empty text must not be read as zero hours, which would turn
    // them red.
    const Row rows[] = {
        {"01:30:00;00", 1, 2, QcCountdownBack::Yellow},
        {"00:59:00;00", 1, 2, QcCountdownBack::Red},
        {"--:--:--:--", 1, 2, QcCountdownBack::Transparent},
        {"02:00:00;00", 1, 2, QcCountdownBack::Transparent},
        {"05:00:00;00", 6, 8, QcCountdownBack::Red},
        {"", 1, 2, QcCountdownBack::Transparent},
    };
    for (const Row& r : rows) EXPECT_EQ(QcCountdownBackOf(r.countdown, r.red, r.yellow), r.want) << r.countdown;
}

// Ticks of the watchdog over one channel whose time code stands still.
QcWatch Frozen(int ticks, bool playing, bool recording) {
    QcWatch w;
    // Only the count is carried from tick to tick; the fault returned is the one worked out on the
    // last tick.
    for (int i = 0; i < ticks; ++i) w = QcWatchTick(w.count, false, playing, recording);
    return w;
}

TEST(QcWatchdog, AFrozenTimeCodeIsAFaultOnTheTwentySixthTickWhileTheChannelPlaysOrRecords) {
    struct Row {
        const char* name;
        bool playing, recording;
        int ticks;
        bool fault;
    };
    // Either flag alone is enough for a fault, while a channel doing neither may stand still for
    // any of the 100 ticks tried.
    const Row rows[] = {
        {"both flags, 25 ticks", true, true, 25, false},
        {"both flags, 26 ticks (13 s)", true, true, 26, true},
        {"recording only, 26 ticks", false, true, 26, true},
        {"playing only, 26 ticks", true, false, 26, true},
        {"playing only, 25 ticks", true, false, 25, false},
        {"neither, 100 ticks", false, false, 100, false},
        {"still frozen long after", false, true, 500, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QcWatch w = Frozen(r.ticks, r.playing, r.recording);
        EXPECT_EQ(w.fault, r.fault);
        // The count stops just past the limit, so a fault lasting 500 ticks stays a fault without
        // the count growing.
        EXPECT_LE(w.count, kQcFrozenLimit + 1);
    }
    // A moving time code starts the count again.
    QcWatch w = Frozen(25, true, true);
    // The count stands one tick short of a fault here. Without the reset, the frozen tick that
    // follows would be the twenty-sixth and raise it.
    w = QcWatchTick(w.count, true, true, true);
    EXPECT_EQ(w.count, 0);
    EXPECT_FALSE(QcWatchTick(w.count, false, true, true).fault);
}

TEST(QcWatchdog, AFaultBlinksGreyAndYellow) {
    // Only grey turns yellow; the other colours tried go to grey first, so a red or green picon
    // joins the blink on its next change.
    EXPECT_EQ(QcBlink(kQcPiconGrey), kQcPiconYellow);
    EXPECT_EQ(QcBlink(kQcPiconYellow), kQcPiconGrey);
    EXPECT_EQ(QcBlink(kQcPiconRed), kQcPiconGrey);
    EXPECT_EQ(QcBlink(kQcPiconGreen), kQcPiconGrey);
}

TEST(QcKnob, AnglesAndStepsOfThePointer) {
    // A 1500 x 1500 knob: the pointer straight above, right of, below and left of the centre.
    struct Row {
        double x, y;
        int angle, step;
    };
    // Angles run clockwise from the top, with y growing downward. The exact centre has no
    // direction and is read as angle 0, step 1.
    const Row rows[] = {{750, 100, 0, 1}, {1400, 750, 90, 6}, {750, 1400, 180, 11}, {100, 750, 270, 16}, {750, 750, 0, 1}};
    for (const Row& r : rows) {
        const int a = KnobAngle(r.x, r.y, 1500, 1500);
        EXPECT_EQ(a, r.angle) << r.x << "," << r.y;
        EXPECT_EQ(KnobStep(a), r.step);
    }
    // Twenty steps of 18 degrees, each centred on its multiple of 18: step 11 covers 171 to 188
    // around 180. Step 1 straddles the top, so 351 wraps round to it instead of giving a step 21.
    const int angles[] = {8, 9, 170, 171, 188, 189, 350, 351};
    const int steps[] = {1, 2, 10, 11, 11, 12, 20, 1};
    for (size_t k = 0; k < std::size(angles); ++k) EXPECT_EQ(KnobStep(angles[k]), steps[k]) << angles[k];
}

TEST(QcKnob, TheShuttleStopsAtTheBottom) {
    struct Row {
        int last, angle;
        bool refused;
    };
    // A move from one half into the other is refused across the bottom but allowed near the top:
    // 160 to 345 and 200 to 15 pass. From the right half the stop acts before 180, as 175 shows. A
    // last angle of 0 behaves as the right half, so 300 is refused.
    const Row rows[] = {
        {160, 175, true}, {160, 200, true}, {160, 345, false},   // down the right half
        {200, 15, false}, {200, 100, true},                       // down the left half
        {180, 100, false}, {180, 300, false},                     // from rest, anything
        {0, 300, true},    {0, 345, false},  {0, 100, false},     // before any release
    };
    for (const Row& r : rows) EXPECT_EQ(KnobEndStop(r.last, r.angle), r.refused) << r.last << " -> " << r.angle;
}

TEST(QcProgress, SegmentsOfAPercentageHalvesToEven) {
    // 100 percent lights 90 segments. 45 percent is 40.5 and goes down to 40, where rounding
    // halves up would give 41; 55 percent is 49.5 and goes up to 50, where cutting off would give
    // 49.
    const int percents[] = {100, 50, 45, 55, 0};
    const int lit[] = {90, 45, 40, 50, 0};
    for (size_t k = 0; k < std::size(percents); ++k) EXPECT_EQ(ProgressSegments(percents[k]), lit[k]) << percents[k];
}

TEST(QcMenu, SixPagesOfCaptions) {
    struct Row {
        int page;
        const char* title;
        const char* buttons[7];
    };
    const Row rows[] = {
        {1, "Main Menu", {"", "Main", "ID", "Mark", "Subclip", "Goto", "Trim"}},
        {2, "ID Menu", {"", "Main", "", "", "Info", "Load", "Protect"}},
        {3, "Mark Menu", {"", "Main", "Subclip", "In", "Out", "Re-Stripe", "Fast Cue"}},
        {4, "Subclip Menu", {"", "Main", "", "In", "Out", "Add", ""}},
        {5, "Goto Menu", {"", "Main", "", "In", "Out", "", "Fast Cue"}},
        {6, "Trim Menu", {"", "Main", "", "In", "Out", "Front", "Back"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const ChannelMenuCaptions c = QcMenuPageCaptions(r.page);
        EXPECT_EQ(c.title, r.title);
        // Slot 0 of the captions is a placeholder, so that the index is the button's own number.
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(c.buttons[static_cast<size_t>(k)], r.buttons[k]) << k;
    }
    // A page past the last gives an empty title rather than falling back to the main menu.
    EXPECT_EQ(QcMenuPageCaptions(7).title, "");
}

}  // namespace
}  // namespace qvx
