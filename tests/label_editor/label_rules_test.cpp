/*
 * Pins down which characters a label may hold, how pasted text is cut, which router records count
 * as duplicates and what the operator reads about them. Duplicate cases fill fresh tables through
 * two small helpers, then compare the search with a written answer or, for random tables, with a
 * plain walk over the pairs. That walk sets the precedence the search must keep: router, first
 * record, second record, then source before destination.
 */
#include "label_editor/label_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tessary;
using qvx::RouterLabelTables;

TEST(FilterLabelKey, PassesWhatALabelMayHoldAndRefusesTheRest) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // Code 8 is Backspace, a key press that must get through although no label holds it. The
        // ranges leave out 34 (the double quote), 44 (the comma) and 91 to 96, the signs between
        // 'Z' and 'a'.
        const bool passes = code == 8 || code == 32 || code == '!' || (code >= '#' && code <= '+') ||
                            (code >= '-' && code <= 'Z') || (code >= 'a' && code <= 'z');
        EXPECT_EQ(FilterLabelKey(code), passes ? code : 0);
    }
    // The characters that matter most, by name.
    for (char refused : {'"', ',', '_', '~', '[', '\\', '`', '\t', '\r'}) EXPECT_EQ(FilterLabelKey(refused), 0) << refused;
    for (char passed : {'@', '/', 'a', 'Z', '0', '#', '\''}) EXPECT_EQ(FilterLabelKey(passed), passed) << passed;
    // The loop ends at 255, so a wider code needs its own check.
    EXPECT_EQ(FilterLabelKey(0x20AC), 0);
}

TEST(FilterLabelText, DropsRefusedCharactersOfPastedTextAndKeepsTheLength) {
    struct Row { const char* in; int max; const char* want; };
    // Refused characters go before the length is counted: nine quotes and AB with a limit of 8
    // give AB, where cutting first would leave nothing. A limit of 0 means no limit, so the last
    // row keeps nine letters.
    const Row rows[] = {
        {"VTR 1", 8, "VTR 1"},
        {"A,B\"C", 8, "ABC"},
        {"Caméra_2", 25, "Camra2"},
        {"123456789", 8, "12345678"},
        {"\"\"\"\"\"\"\"\"\"AB", 8, "AB"},
        {"line\r\nbreak\t", 0, "linebreak"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(FilterLabelText(r.in, r.max), r.want);
    }
}

namespace {

// Records count from 1. A second call for the same record replaces these three fields and leaves
// its others alone.
void Source(RouterLabelTables& t, int router, int record, int number, std::array<bool, 8> levels, bool show = true) {
    auto* r = t.Input(router, record);
    r->Show = show;
    r->Number = static_cast<int16_t>(number);
    r->Level = levels;
}
void Destination(RouterLabelTables& t, int router, int record, int number, bool show = true) {
    auto* r = t.Output(router, record);
    r->Show = show;
    r->Number = static_cast<int16_t>(number);
}

// The check as the operator's station walked it: every pair, in order.
std::optional<DuplicateConflict> WalkEveryPair(const RouterLabelTables& t) {
    for (int r = 1; r <= 8; ++r)
        for (int a = 1; a <= 1280; ++a)
            for (int b = 1; b <= 1280; ++b) {
                // A shown record would otherwise match itself. Although b also runs below a, the
                // reported pair is ascending: 9 with 5 was already returned as 5 with 9.
                if (a == b) continue;
                const auto &sa = *t.Input(r, a), &sb = *t.Input(r, b);
                // Tested before the destinations, so a pair that clashes on both sides is reported
                // as a source.
                if (sa.Show && sb.Show && sa.Number == sb.Number && sa.Level == sb.Level) return DuplicateConflict{true, r, a, b};
                const auto &da = *t.Output(r, a), &db = *t.Output(r, b);
                if (da.Show && db.Show && da.Number == db.Number) return DuplicateConflict{false, r, a, b};
            }
    return std::nullopt;
}

// Levels not listed are false, so this is level 1 alone.
const std::array<bool, 8> kL1{true};
const std::array<bool, 8> kL12{true, true};
const std::array<bool, 8> kNone{};

}  // namespace

TEST(DuplicateCheck, ReportsOnlyShownRecordsOnOneRouterAndSide) {
    struct Row {
        const char* what;
        std::function<void(RouterLabelTables&)> fill;
        std::optional<DuplicateConflict> want;
    };
    // The precedence rows set a rival conflict beside the expected one. Sources 10 and 11 lose to
    // destinations 4 and 600 because record 4 is reached before 10; finishing all sources first
    // would fail here.
    const Row rows[] = {
        {"empty lists", [](auto&) {}, std::nullopt},
        {"different levels do not conflict", [](auto& t) { Source(t, 1, 3, 7, kL1); Source(t, 1, 9, 7, kL12); }, std::nullopt},
        {"equal levels conflict", [](auto& t) { Source(t, 1, 3, 7, kL12); Source(t, 1, 9, 7, kL12); },
         DuplicateConflict{true, 1, 3, 9}},
        {"all levels off conflict too", [](auto& t) { Source(t, 4, 1, 7, kNone); Source(t, 4, 1280, 7, kNone); },
         DuplicateConflict{true, 4, 1, 1280}},
        {"a hidden source does not", [](auto& t) { Source(t, 1, 3, 7, kL1); Source(t, 1, 9, 7, kL1, false); }, std::nullopt},
        {"a hidden destination does not", [](auto& t) { Destination(t, 2, 5, 3); Destination(t, 2, 9, 3, false); }, std::nullopt},
        {"two routers do not", [](auto& t) { Source(t, 1, 3, 7, kL1); Source(t, 2, 3, 7, kL1); }, std::nullopt},
        {"a source and a destination do not", [](auto& t) { Source(t, 1, 3, 7, kL1); Destination(t, 1, 4, 7); }, std::nullopt},
        {"two destinations", [](auto& t) { Destination(t, 2, 5, 3); Destination(t, 2, 9, 3); }, DuplicateConflict{false, 2, 5, 9}},
        {"the lowest router first", [](auto& t) { Destination(t, 3, 1, 3); Destination(t, 3, 2, 3); Source(t, 2, 100, 1, kL1); Source(t, 2, 200, 1, kL1); },
         DuplicateConflict{true, 2, 100, 200}},
        {"then the lowest first record", [](auto& t) { Source(t, 1, 10, 1, kL1); Source(t, 1, 11, 1, kL1); Destination(t, 1, 4, 2); Destination(t, 1, 600, 2); },
         DuplicateConflict{false, 1, 4, 600}},
        {"then the lowest second record", [](auto& t) { Source(t, 1, 10, 1, kL1); Source(t, 1, 30, 1, kL1); Destination(t, 1, 10, 2); Destination(t, 1, 20, 2); },
         DuplicateConflict{false, 1, 10, 20}},
        {"a source before a destination of one pair", [](auto& t) { Source(t, 1, 10, 1, kL1); Source(t, 1, 20, 1, kL1); Destination(t, 1, 10, 2); Destination(t, 1, 20, 2); },
         DuplicateConflict{true, 1, 10, 20}},
        {"number 0 counts like any other", [](auto& t) { Destination(t, 8, 1, 0); Destination(t, 8, 2, 0); }, DuplicateConflict{false, 8, 1, 2}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RouterLabelTables t;
        r.fill(t);
        EXPECT_EQ(FindDuplicateRouterRecord(t), r.want);
    }
}

TEST(DuplicateCheck, FindsWhatTheWalkOverEveryPairFinds) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 rng(1234);
    int conflicts = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        RouterLabelTables t;
        // A few shown records on a small number range, so that conflicts are likely but not sure.
        std::uniform_int_distribution<int> router(1, 3), record(1, 1280), number(0, 60), bit(0, 1);
        for (int k = 0; k < 40; ++k) {
            std::array<bool, 8> levels{};
            // Each level is on with a chance of one in four, so about one profile in ten has all
            // eight off and equal profiles do turn up.
            for (auto& l : levels) l = bit(rng) == 1 && bit(rng) == 1;
            Source(t, router(rng), record(rng), number(rng), levels, bit(rng) == 1);
            Destination(t, router(rng), record(rng), number(rng), bit(rng) == 1);
        }
        const auto want = WalkEveryPair(t);
        if (want) ++conflicts;
        EXPECT_EQ(FindDuplicateRouterRecord(t), want);
    }
    EXPECT_GT(conflicts, 0);   // the rounds exercise both outcomes
    EXPECT_LT(conflicts, 8);
}

TEST(DuplicateCheck, CountsTheWalkForTheProgressBar) {
    RouterLabelTables t;
    int last = 0, calls = 0;
    EXPECT_FALSE(FindDuplicateRouterRecord(t, [&](int walked) { last = walked; ++calls; }));
    // One call for each first record: 8 routers times 1280 records.
    EXPECT_EQ(last, 10240);
    EXPECT_EQ(calls, 10240);
    Destination(t, 2, 5, 3);
    Destination(t, 2, 9, 3);
    EXPECT_TRUE(FindDuplicateRouterRecord(t, [&](int walked) { last = walked; }));
    // Router 1 is walked whole and router 2 up to record 5, the first of the pair, which is itself
    // counted: 1285.
    EXPECT_EQ(last, 1280 + 5);
}

// Lines are parted by a bare carriage return. The main window tests spell out the same text in the
// save's message box, so a new wording must change there too.
TEST(DuplicateCheck, ReportTextNamesRouterAndRecords) {
    EXPECT_EQ(DuplicateConflictText({false, 2, 5, 9}),
              "The same physical destination cannot be assigned more than once on the same router.  "
              "Details Below:\rRouter # 2\rRecord #'s 5/ 9");
    EXPECT_EQ(DuplicateConflictText({true, 1, 3, 1280}),
              "The same physical source with the same level profile cannot be assigned more than once "
              "on the same router.  Details Below:\rRouter # 1\rRecord #'s 3/ 1280");
}
