#include "segmenting/segmenting_rules.h"

#include <gtest/gtest.h>

#include "list_views/list_rules.h"
#include "tests/support/byte_text.h"

namespace qvx {
namespace {

using qvx_test::Hex;

TEST(CheckSegmentRow, RulesInOrderWithTheRowsID) {
    const Timecode som = CellTimecode(VideoStandard::Ntsc, "10:00:00;00");
    const Timecode eom = CellTimecode(VideoStandard::Ntsc, "10:01:00;00");
    const SegmentParentClip eight{"PARENTID", som, eom, false, false};
    const SegmentParentClip longs{"PARENT-LONG-IDENTIFIER-OF-THIRTY", som, eom, true, true};
    struct Case {
        const char* name;
        SegmentRowCells row;
        const SegmentParentClip* parent;
        SegmentCheck want;
        const char* message;
    };
    const Case cases[] = {
        {"valid", {"SUB1", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::Good, ""},
        {"blank ID", {"   ", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::NoId,
         "Please enter a valid ID! (   )"},
        {"parent's own", {" PARENTID ", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::SameAsParent,
         "ID name cannot be the same as the parent.  Please enter a different name. ( PARENTID )"},
        {"letter case differs", {"parentid", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::Good, ""},
        // A ZTA segment ID is the parent's and two digits: cut to 8 bytes it is the parent again.
        {"cut to the parent", {"PARENTID01", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight,
         SegmentCheck::SameAsParent,
         "ID name cannot be the same as the parent.  Please enter a different name. (PARENTID01)"},
        {"cut to 32", {"PARENT-LONG-IDENTIFIER-OF-THIRTY-01", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &longs,
         SegmentCheck::SameAsParent, nullptr},
        {"long ID differs within 32", {"PARENT-LONG-IDENTIFIER-OF-THIRTX", "10:00:10;00", "10:00:20;00", "00:00:10;00"},
         &longs, SegmentCheck::Good, ""},
        {"untypeable", {"SUB,1", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::UntypeableId,
         "The ID holds characters that cannot be used in an ID. (SUB,1)"},
        // Typing into the list's ID cell takes ":": such an ID is the operator's own.
        {"typed into the list", {"SUB:1", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &eight, SegmentCheck::Good, ""},
        {"untypeable on Unicode", {"SUB:1", "10:00:10;00", "10:00:20;00", "00:00:10;00"}, &longs, SegmentCheck::Good, ""},
        // Rule 3 before rule 4: a zero duration with the points apart.
        {"zero duration", {"SUB1", "10:00:20;00", "10:00:10;00", "00:00:00;00"}, &eight, SegmentCheck::ZeroDuration,
         "The duration must be greater than 00:00:00;00. (SUB1)"},
        {"end before start", {"SUB1", "10:00:20;00", "10:00:10;00", "00:00:10;00"}, &eight, SegmentCheck::SomAfterEom,
         "The SOM cannot be greater than the EOM. (SUB1)"},
        {"before the parent", {"SUB1", "09:59:59;29", "10:00:20;00", "00:00:20;01"}, &eight, SegmentCheck::SomBeforeParent,
         "The SOM is invalid.  It starts before the parents SOM. (SUB1)"},
        {"after the parent", {"SUB1", "10:00:50;00", "10:01:00;01", "00:00:10;01"}, &eight, SegmentCheck::EomAfterParent,
         "The EOM is invalid.  It ends after the parents EOM. (SUB1)"},
        {"the whole parent", {"SUB1", "10:00:00;00", "10:01:00;00", "00:01:00;00"}, &eight, SegmentCheck::Good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SegmentCheck got = CheckSegmentRowCells(c.row, *c.parent, VideoStandard::Ntsc);
        EXPECT_EQ(got, c.want);
        if (c.message) EXPECT_EQ(SegmentCheckMessage(got, c.row.id), c.message);
    }
}

TEST(MakeSubclipQuery, EightByteLongAndUnicodeDomains) {
    struct Case {
        const char* id;
        bool long_ids, unicode;
        std::vector<std::string> want;   // hex / tag
    };
    const std::string forty(40, 'A');
    const Case cases[] = {
        {"SUB1", false, false, {"C8 4A 53 55 42 31 00 00 00 00 /6"}},
        {"SUBCLIP-LONGER", false, false, {"C8 4A 53 55 42 43 4C 49 50 2D /6"}},
        {"A LONG SUB  ", true, false, {"CF C4 0A 41 20 4C 4F 4E 47 20 53 55 42 /6"}},
        {forty.c_str(), true, true,
         {"C8 B1 00 00 00 02 00 00 00 02 /0", "CF C4 20 " + Hex(std::string(32, 'A')) + " /6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const SubclipQuery q = MakeSubclipQuery(c.id, c.long_ids, c.unicode);
        std::vector<std::string> got;
        for (const TaggedBlock& b : q.blocks) got.push_back(Hex(b.block) + " /" + std::to_string(b.tag));
        EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(MakeSubclipQuery(forty, true, true).id32.size(), 32u);
}

TEST(SegmentingBlocks, CuePlayAndPause) {
    EXPECT_EQ(Hex(SegmentCueBlock("00:01:02;03")), "24 31 03 02 01 00");
    EXPECT_EQ(CueColumnFor(0), 3);
    EXPECT_EQ(CueColumnFor(3), 3);
    EXPECT_EQ(CueColumnFor(4), 4);
    EXPECT_EQ(CueColumnFor(8), 4);
    ASSERT_EQ(SegmentPlayBlocks().size(), 2u);
    EXPECT_EQ(Hex(SegmentPlayBlocks()[0]), "20 60");
    EXPECT_EQ(Hex(SegmentPlayBlocks()[1]), "20 01");
    EXPECT_EQ(Hex(SegmentPauseBlock(1)), "21 11 00");
    EXPECT_EQ(Hex(SegmentPauseBlock(2)), "21 13 00");
    EXPECT_EQ(Hex(SegmentPauseBlock(3)), "21 12 00");
    EXPECT_EQ(Hex(SegmentPauseBlock(0)), "21 13 00");
}

TEST(SplitClip, EqualPiecesCutAtTheEndAndLimitedToAHundred) {
    // The parent's start and end and the piece's duration as the Split page's cells give them.
    const auto SplitClip = [](std::string_view som, std::string_view eom, std::string_view duration, VideoStandard vs) {
        return qvx::SplitClip(CellTimecode(vs, som), CellTimecode(vs, eom), CellTimecode(vs, duration), vs);
    };
    // One minute in 15 s: four pieces, the last ending at the clip's end.
    SplitResult r = SplitClip("10:00:00;00", "10:01:00;00", "00:00:15;00", VideoStandard::Pal);
    ASSERT_EQ(r.pieces.size(), 4u);
    EXPECT_EQ(r.pieces[3].som, "10:00:45;00");
    EXPECT_EQ(r.pieces[3].eom, "10:01:00;00");
    EXPECT_FALSE(r.reached_limit);
    // One minute in 25 s: the last piece is cut at the end.
    r = SplitClip("10:00:00;00", "10:01:00;00", "00:00:25;00", VideoStandard::Pal);
    ASSERT_EQ(r.pieces.size(), 3u);
    EXPECT_EQ(r.pieces[2].duration, "00:00:10;00");
    // Ten minutes in 5 s: a hundred, then the limit.
    r = SplitClip("10:00:00;00", "10:10:00;00", "00:00:05;00", VideoStandard::Pal);
    EXPECT_EQ(r.pieces.size(), 100u);
    EXPECT_TRUE(r.reached_limit);
    EXPECT_EQ(r.pieces[99].eom, "10:08:20;00");
    // A zero duration: a hundred pieces of no length at the start, then the limit.
    r = SplitClip("10:00:00;00", "10:01:00;00", "00:00:00;00", VideoStandard::Pal);
    EXPECT_EQ(r.pieces.size(), 100u);
    EXPECT_TRUE(r.reached_limit);
    EXPECT_EQ(r.pieces[99].duration, "00:00:00;00");
    // Exactly a hundred pieces use the parent up: a whole split, no limit message.
    r = SplitClip("10:00:00;00", "10:00:04;00", "00:00:00;01", VideoStandard::Pal);
    EXPECT_EQ(r.pieces.size(), 100u);
    EXPECT_FALSE(r.reached_limit);
    EXPECT_EQ(r.pieces[99].eom, "10:00:04;00");
    // One frame more is left over: the limit.
    r = SplitClip("10:00:00;00", "10:00:04;01", "00:00:00;01", VideoStandard::Pal);
    EXPECT_EQ(r.pieces.size(), 100u);
    EXPECT_TRUE(r.reached_limit);
    // A parent shorter than the duration: one piece covering it.
    r = SplitClip("10:00:00;00", "10:00:03;00", "00:00:05;00", VideoStandard::Pal);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].duration, "00:00:03;00");
    EXPECT_FALSE(r.reached_limit);
    // A parent ending just before midnight: the last piece ends there, none starts again at 0.
    r = SplitClip("23:50:00;00", "23:59:59;24", "00:10:00;00", VideoStandard::Pal);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].eom, "23:59:59;24");
    // A clip with no length makes nothing.
    EXPECT_TRUE(SplitClip("10:00:00;00", "10:00:00;00", "00:00:05;00", VideoStandard::Pal).pieces.empty());
}

}  // namespace
}  // namespace qvx
