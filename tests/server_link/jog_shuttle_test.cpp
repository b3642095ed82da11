// The knob's speed tables and the two builders: the blocks of every reading, their speeds by the
// 9-pin speed rule, the modes a knob starts in and the knob pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "server_link/jog_shuttle.h"

namespace qvx {
namespace {

// Takes ints so that bytes above 0x7F can be listed without narrowing casts, and appends them one
// by one so that a 0x00 byte stays in the string instead of ending it.
std::string B(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// The speed a block asks for, in play speeds: 10^(N/32 - 2), N = s1 + s2/256; 0 for the still
// block.
double Speed(const std::string& block) {
    // The still block needs its own case because the formula at N = 0 gives 10^-2, a speed of 0.01
    // and not a standstill.
    if (block.size() == 3 && block[2] == 0) return 0;
    // A three-byte block carries s1 alone, a four-byte one s1 and s2. The casts to uint8_t matter
    // where char is signed: 0xE6 would otherwise count as -26. For 0x16, 0x5C, N is 22 + 92/256 =
    // 22.36, which gives 10^-1.301, or 0.05.
    const double n = block.size() == 3 ? static_cast<uint8_t>(block[2])
                                       : static_cast<uint8_t>(block[2]) + static_cast<uint8_t>(block[3]) / 256.0;
    // 32 steps of N are a factor of ten: 0x40 (64) is play speed and 0x60 (96) is ten times that.
    // The direction lies in the block's second byte and is not part of the result.
    return std::pow(10.0, n / 32.0 - 2.0);
}

// One knob reading and the block expected for it. An empty want means that the reading builds no
// block, and speed is then not looked at. Speed has no sign, also for reverse rows.
struct JogRow {
    int reading;
    std::optional<std::string> want;
    double speed;   // as the tables round it
};

// Compares one row with what a builder returned. The bytes must match exactly; the speed check
// then tests the table row itself, within 0.006 below play speed and within 3 percent from there
// up.
void Check(const char* table, const JogRow& r, const std::optional<std::string>& got) {
    SCOPED_TRACE(std::string(table) + " reading " + std::to_string(r.reading));
    // Must be fatal, since the lines below dereference both optionals. It leaves only this
    // function, so the caller's loop still checks the remaining rows.
    ASSERT_EQ(got.has_value(), r.want.has_value());
    if (!got) return;
    EXPECT_EQ(*got, *r.want);
    // The bytes give the speed the table names (within its rounding).
    EXPECT_NEAR(Speed(*got), r.speed, r.speed < 1 ? 0.006 : r.speed * 0.03);
}

// The size of the step count picks the speed and its sign the direction: second byte 0x11 for zero
// and up, 0x21 below zero. Counts beyond the last entry keep its speed, so 40 gives the same block
// as 9, and so does -32768, whose positive counterpart does not fit in 16 bits.
TEST(JogShuttleTables, JogByStepCount) {
    const JogRow panel[] = {
        {0, B({0x21, 0x11, 0x00}), 0},          {1, B({0x22, 0x11, 0x16, 0x5C}), 0.05},
        {2, B({0x22, 0x11, 0x1C, 0xE6}), 0.08}, {3, B({0x22, 0x11, 0x20, 0x00}), 0.1},
        {4, B({0x22, 0x11, 0x29, 0xA0}), 0.2},  {5, B({0x22, 0x11, 0x2F, 0x43}), 0.3},
        {6, B({0x22, 0x11, 0x33, 0x43}), 0.4},  {7, B({0x22, 0x11, 0x36, 0x5C}), 0.5},
        {8, B({0x22, 0x11, 0x38, 0xE6}), 0.6},  {9, B({0x22, 0x11, 0x3C, 0xE6}), 0.8},
        {40, B({0x22, 0x11, 0x3C, 0xE6}), 0.8}, {-1, B({0x22, 0x21, 0x16, 0x5C}), 0.05},
        {-2, B({0x22, 0x21, 0x1C, 0xE6}), 0.08}, {-8, B({0x22, 0x21, 0x38, 0xE6}), 0.6},
        {-9, B({0x22, 0x21, 0x3C, 0xE6}), 0.8}, {-32768, B({0x22, 0x21, 0x3C, 0xE6}), 0.8},
    };
    for (const JogRow& r : panel) Check("panel jog", r, JogBlock(r.reading, false));
    // The QC table leaves out 0.08, so from step 2 to step 8 it runs one entry ahead of the
    // panel's, and it ends at 0.99 instead of 0.8.
    const JogRow qc[] = {
        {0, B({0x21, 0x11, 0x00}), 0},          {1, B({0x22, 0x11, 0x16, 0x5C}), 0.05},
        {2, B({0x22, 0x11, 0x20, 0x00}), 0.1},  {3, B({0x22, 0x11, 0x29, 0xA0}), 0.2},
        {4, B({0x22, 0x11, 0x2F, 0x43}), 0.3},  {5, B({0x22, 0x11, 0x33, 0x43}), 0.4},
        {6, B({0x22, 0x11, 0x36, 0x5C}), 0.5},  {7, B({0x22, 0x11, 0x38, 0xE6}), 0.6},
        {8, B({0x22, 0x11, 0x3C, 0xE6}), 0.8},  {9, B({0x22, 0x11, 0x3F, 0xDC}), 0.99},
        {12, B({0x22, 0x11, 0x3F, 0xDC}), 0.99}, {-2, B({0x22, 0x21, 0x20, 0x00}), 0.1},
        {-9, B({0x22, 0x21, 0x3F, 0xDC}), 0.99}, {-10, B({0x22, 0x21, 0x3F, 0xDC}), 0.99},
    };
    for (const JogRow& r : qc) Check("QC jog", r, JogBlock(r.reading, true));
}

// Position 1 is still, 2 to 10 run forward and 12 to 20 mirror them in reverse: position p has the
// speed of 22 - p, so 15 matches 7 at 1.2. Positions 0, 11 and 21 give no block on the panel.
TEST(JogShuttleTables, VariableSpeedByKnobPosition) {
    const JogRow panel[] = {
        {0, std::nullopt, 0},                    {1, B({0x21, 0x12, 0x00}), 0},
        {2, B({0x22, 0x12, 0x29, 0xA0}), 0.2},  {3, B({0x22, 0x12, 0x33, 0x43}), 0.4},
        {4, B({0x22, 0x12, 0x38, 0xE6}), 0.6},  {5, B({0x22, 0x12, 0x3C, 0xE6}), 0.8},
        {6, B({0x21, 0x12, 0x40}), 1.0},        {7, B({0x22, 0x12, 0x42, 0x86}), 1.2},
        {8, B({0x22, 0x12, 0x44, 0xAB}), 1.4},  {9, B({0x22, 0x12, 0x46, 0x86}), 1.6},
        {10, B({0x22, 0x12, 0x48, 0x2A}), 1.8}, {11, std::nullopt, 0},
        {12, B({0x22, 0x22, 0x48, 0x2A}), 1.8}, {15, B({0x22, 0x22, 0x42, 0x86}), 1.2},
        {16, B({0x21, 0x22, 0x40}), 1.0},       {17, B({0x22, 0x22, 0x3C, 0xE6}), 0.8},
        {20, B({0x22, 0x22, 0x29, 0xA0}), 0.2}, {21, std::nullopt, 0},
        {-1, std::nullopt, 0},
    };
    for (const JogRow& r : panel) Check("panel var", r, VarBlock(r.reading, false));
    // Differs from the panel in two ways: position 0 gives the still block instead of none, and
    // positions 6 and 16 ask for 0.99 instead of exact play speed.
    const JogRow qc[] = {
        {0, B({0x21, 0x12, 0x00}), 0},          {1, B({0x21, 0x12, 0x00}), 0},
        {3, B({0x22, 0x12, 0x33, 0x43}), 0.4},  {6, B({0x22, 0x12, 0x3F, 0xDC}), 0.99},
        {10, B({0x22, 0x12, 0x48, 0x2A}), 1.8}, {11, std::nullopt, 0},
        {16, B({0x22, 0x22, 0x3F, 0xDC}), 0.99}, {19, B({0x22, 0x22, 0x33, 0x43}), 0.4},
        {21, std::nullopt, 0},
    };
    for (const JogRow& r : qc) Check("QC var", r, VarBlock(r.reading, true));
}

TEST(JogShuttleTables, ShuttleByKnobPositionOnEachScale) {
    // Play speed at position 6 is the four-byte form 0x40, 0x00 here, while the variable speed
    // table uses the three-byte 0x40. Both mean 1.0, but the comparison is by bytes, so they are
    // not interchangeable.
    const JogRow narrow[] = {
        {0, std::nullopt, 0},                    {1, B({0x21, 0x13, 0x00}), 0},
        {2, B({0x22, 0x13, 0x16, 0x5C}), 0.05}, {3, B({0x22, 0x13, 0x20, 0x00}), 0.1},
        {4, B({0x22, 0x13, 0x2C, 0xBA}), 0.25}, {5, B({0x22, 0x13, 0x36, 0x5C}), 0.5},
        {6, B({0x22, 0x13, 0x40, 0x00}), 1},    {7, B({0x22, 0x13, 0x49, 0xA0}), 2},
        {8, B({0x22, 0x13, 0x56, 0x5C}), 5},    {9, B({0x22, 0x13, 0x60, 0x00}), 10},
        {10, B({0x22, 0x13, 0x6C, 0xBA}), 25},  {11, std::nullopt, 0},
        {12, B({0x22, 0x23, 0x6C, 0xBA}), 25},  {20, B({0x22, 0x23, 0x16, 0x5C}), 0.05},
        {16, B({0x22, 0x23, 0x40, 0x00}), 1},
    };
    for (const JogRow& r : narrow) Check("narrow shuttle", r, ShuttleBlock(r.reading, ShuttleScale::Narrow));
    // The wide scale reaches the same speeds one position earlier than the narrow one (1 at
    // position 5 instead of 6, 25 at 9 instead of 10), which leaves position 10 for 93.
    const JogRow wide[] = {
        {0, std::nullopt, 0},                    {1, B({0x21, 0x13, 0x00}), 0},
        {2, B({0x22, 0x13, 0x20, 0x00}), 0.1},  {5, B({0x22, 0x13, 0x40, 0x00}), 1},
        {9, B({0x22, 0x13, 0x6C, 0xBA}), 25},   {10, B({0x22, 0x13, 0x7F, 0x00}), 93},
        {11, std::nullopt, 0},                   {12, B({0x22, 0x23, 0x7F, 0x00}), 93},
        {19, B({0x22, 0x23, 0x2C, 0xBA}), 0.25},
    };
    for (const JogRow& r : wide) Check("wide shuttle", r, ShuttleBlock(r.reading, ShuttleScale::Wide));
    const JogRow qc[] = {
        {0, B({0x21, 0x13, 0x00}), 0},          {1, B({0x21, 0x13, 0x00}), 0},
        {2, B({0x22, 0x13, 0x20, 0x00}), 0.1},  {5, B({0x22, 0x13, 0x3F, 0xDC}), 0.99},
        {8, B({0x21, 0x13, 0x5C}), 7.5},        {9, B({0x21, 0x13, 0x63}), 12.4},
        {10, B({0x22, 0x13, 0x6C, 0xBA}), 25},  {11, std::nullopt, 0},
        {13, B({0x21, 0x23, 0x63}), 12.4},      {14, B({0x21, 0x23, 0x5C}), 7.5},
        {-3, std::nullopt, 0},
    };
    for (const JogRow& r : qc) Check("QC shuttle", r, ShuttleBlock(r.reading, ShuttleScale::QCView));
}

TEST(JogShuttle, APanelKnobStartsInJogAndShowsItsPosition) {
    LinkViews views;
    JogShuttle knobs(views);
    EXPECT_EQ(knobs.SearchMode(3), kSearchModeNone);
    // The arguments are position 7, panel 3, step 2 and the narrow scale. As panel 3 has no mode
    // yet, this first build also puts it in jog.
    const KnobReading r = knobs.BuildJogCommand(7, 3, 2, false);
    EXPECT_EQ(knobs.SearchMode(3), kSearchModeJog);
    EXPECT_EQ(r.knob_picture, 7);
    EXPECT_TRUE(r.built);
    EXPECT_EQ(knobs.SearchCommand(), B({0x22, 0x11, 0x1C, 0xE6}));   // jog reads the step, not the position
    // The other panels keep their own modes.
    EXPECT_EQ(knobs.SearchMode(4), kSearchModeNone);
}

TEST(JogShuttle, AReadingWithoutABlockKeepsTheBlockBuiltBefore) {
    LinkViews views;
    JogShuttle knobs(views);
    // Set before the first build, which would otherwise start this knob in jog and read the step
    // count 0 instead of the position.
    knobs.SetSearchMode(2, kSearchModeShuttle);
    knobs.BuildJogCommand(4, 2, 0, false);
    const std::string before = knobs.SearchCommand();
    EXPECT_EQ(before, B({0x22, 0x13, 0x2C, 0xBA}));
    // The two positions without a shuttle block: the gap between forward and reverse, and 0. The
    // picture still follows the knob there, although nothing is built.
    for (int position : {11, 0}) {
        SCOPED_TRACE(position);
        const KnobReading r = knobs.BuildJogCommand(position, 2, 0, false);
        EXPECT_FALSE(r.built);
        EXPECT_EQ(r.knob_picture, position);
        EXPECT_EQ(knobs.SearchCommand(), before);
    }
    // The external controller's wide scale on the same slot.
    knobs.BuildJogCommand(10, 2, 0, true);
    EXPECT_EQ(knobs.SearchCommand(), B({0x22, 0x13, 0x7F, 0x00}));
    knobs.SetSearchMode(2, kSearchModeVar);
    // Position 16 mirrors position 6, so the variable speed table gives play speed in reverse.
    knobs.BuildJogCommand(16, 2, 0, false);
    EXPECT_EQ(knobs.SearchCommand(), B({0x21, 0x22, 0x40}));
}

TEST(JogShuttle, TheQCKnobStartsInShuttleAndShowsItsPictureOnlyWhileShown) {
    LinkViews views;
    JogShuttle knobs(views);
    views.QCViewChannel = -1;   // the QC view is closed
    // The QC builder takes the index first, then position and step, whereas the panel builder
    // takes the position first.
    KnobReading r = knobs.BuildQCJogCommand(0, 0, 0);
    EXPECT_EQ(knobs.SearchMode(0), kSearchModeShuttle);
    EXPECT_EQ(r.knob_picture, 0);   // no QC knob to draw on
    EXPECT_TRUE(r.built);
    EXPECT_EQ(knobs.SearchCommand(), B({0x21, 0x13, 0x00}));   // position 0 is the still block
    // Changed after knobs was made from views: the next build must see the new value without being
    // told.
    views.QCViewChannel = 0;
    r = knobs.BuildQCJogCommand(0, 0, 0);
    EXPECT_EQ(r.knob_picture, 1);   // position 0 shows the top picture
    r = knobs.BuildQCJogCommand(0, 9, 0);
    EXPECT_EQ(r.knob_picture, 9);
    EXPECT_EQ(knobs.SearchCommand(), B({0x21, 0x13, 0x63}));
    r = knobs.BuildQCJogCommand(0, 11, 0);
    EXPECT_FALSE(r.built);
    EXPECT_EQ(knobs.SearchCommand(), B({0x21, 0x13, 0x63}));
    knobs.SetSearchMode(0, kSearchModeJog);
    // In jog the position 5 plays no part. The step -12 is past the table's end, so it gives the
    // last speed, 0.99, in reverse.
    knobs.BuildQCJogCommand(0, 5, -12);
    EXPECT_EQ(knobs.SearchCommand(), B({0x22, 0x21, 0x3F, 0xDC}));
}

TEST(JogShuttle, IndexesOffTheTableBuildNothing) {
    LinkViews views;
    JogShuttle knobs(views);
    // Builds a valid block first, so that the final comparison can show that no refused call
    // replaced or cleared it.
    knobs.BuildJogCommand(5, 1, 3, false);
    const std::string before = knobs.SearchCommand();
    for (int index : {-1, 13, 99}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(knobs.BuildJogCommand(5, index, 3, false).built);
        EXPECT_FALSE(knobs.BuildQCJogCommand(index, 5, 3).built);
        // A mode set for such an index must be dropped, and reading it back gives the same answer
        // as a knob that has not been used.
        knobs.SetSearchMode(index, kSearchModeVar);
        EXPECT_EQ(knobs.SearchMode(index), kSearchModeNone);
    }
    EXPECT_EQ(knobs.SearchCommand(), before);
}

}  // namespace
}  // namespace qvx
