// The ID editors' rules as tables: the field family's key filters and limits by domain, the Add ID
// checks in their order, the sub-clip checks and proposals, the kill date's server word, and the
// sub-clip road that lets one creation run at a time.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "forms/forms_control.h"
#include "id_editors/id_editor_rules.h"
#include "platform/clock.h"
#include "server_link/id_utilities.h"
#include "server_link/server_datagram.h"
#include "server_link/sub_clip_road.h"
#include "spotbase/id_fields.h"

namespace qvx {
namespace {

using platform::kKeyBack;
using platform::kKeyDelete;
using platform::kKeyLeft;
using platform::kKeyPageUp;
using platform::kKeyDown;

// The three members are, in order, the Unicode flag, the agency length limit and the upper-case
// flag. kPlain and kUnicode differ in the first alone, so a row that ends differently under them
// shows the effect of the domain kind.
const IdFieldRules kPlain{false, 15, false};
const IdFieldRules kUnicode{true, 15, false};
const std::string kFullAgency = "ABCDEFGHIJKLMNO";   // 15 characters

// A result of 0 means the key is swallowed; any other result is the key to pass on. TypeKeyDown
// takes no rules, so its answer cannot depend on the domain, while AgencyKeyDown lets arrows and
// Delete through a full field on a plain domain only.
TEST(IdFieldKeys, AgencyAndTypeLimitsByDomain) {
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // Two rows sit just under the limit of 15. The blank-padded agency is 18 characters long but
    // 14 once trimmed, so 'A' still fits. The umlaut agency is 14 letters in 28 UTF-8 bytes, so a
    // limit counted in bytes would refuse the 'x'.
    const Case cases[] = {
        {"full agency refuses a letter", AgencyKeyPress(kPlain, kFullAgency, 'A'), 0},
        {"full agency passes Backspace", AgencyKeyPress(kPlain, kFullAgency, kKeyBack), kKeyBack},
        {"full agency passes Delete down", AgencyKeyDown(kPlain, kFullAgency, kKeyDelete), kKeyDelete},
        {"full agency passes arrows down", AgencyKeyDown(kPlain, kFullAgency, kKeyLeft), kKeyLeft},
        {"full agency passes Page Up down", AgencyKeyDown(kPlain, kFullAgency, kKeyPageUp), kKeyPageUp},
        {"full agency refuses other key down", AgencyKeyDown(kPlain, kFullAgency, 'A'), 0},
        {"Unicode full agency refuses arrows", AgencyKeyDown(kUnicode, kFullAgency, kKeyLeft), 0},
        {"Unicode full agency refuses Delete", AgencyKeyDown(kUnicode, kFullAgency, kKeyDelete), 0},
        {"blanks around do not count", AgencyKeyPress(kPlain, "  ABCDEFGHIJKLMN  ", 'A'), 'A'},
        {"agency filters a comma", AgencyKeyPress(kPlain, "AB", ','), 0},
        {"Unicode agency takes a comma", AgencyKeyPress(kUnicode, "AB", ','), ','},
        {"agency limit of the domain", AgencyKeyPress(IdFieldRules{false, 3, false}, "ABC", 'D'), 0},
        {"full type refuses a sixth", TypeKeyPress(kPlain, "ABCDE", 'F'), 0},
        {"full Unicode type refuses a sixth", TypeKeyPress(kUnicode, "ABCDE", 'F'), 0},
        {"full type passes arrows on Unicode", TypeKeyDown("ABCDE", kKeyDown), kKeyDown},
        {"full type refuses a key down", TypeKeyDown("ABCDE", 'F'), 0},
        {"type of four takes a fifth", TypeKeyPress(kPlain, "ABCD", 'E'), 'E'},
        {"full agency counts characters, not bytes", AgencyKeyPress(kUnicode, "ÄÖÜÄÖÜÄÖÜÄÖÜÄÖ", 'x'), 'x'},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(IdFieldKeys, IdAndDescriptionFilters) {
    const IdFieldRules upper{false, 15, true};
    const IdFieldRules unicode_upper{true, 15, true};
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // The underscore and hyphen share one row by adding their results: both passing gives 95 + 45
    // = 140, and a refusal of either leaves a smaller sum.
    const Case cases[] = {
        {"upper case on", IdKeyPress(upper, 'a'), 'A'},
        {"upper case on Unicode too", IdKeyPress(unicode_upper, 'c'), 'C'},
        {"upper case off", IdKeyPress(kPlain, 'a'), 'a'},
        {"at sign refused in an ID", IdKeyPress(kPlain, '@'), 0},
        {"full stop refused in an ID", IdKeyPress(kPlain, '.'), 0},
        {"double quote refused in an ID", IdKeyPress(kPlain, '"'), 0},
        {"underscore and hyphen pass", IdKeyPress(kPlain, '_') + IdKeyPress(kPlain, '-'), '_' + '-'},
        {"Unicode ID takes a full stop", IdKeyPress(kUnicode, '.'), '.'},
        {"Enter is refused after OK", IdKeyPress(kPlain, 13), 0},
        {"full stop in a description", DescriptionKeyPress(kPlain, '.'), '.'},
        {"comma refused in a description", DescriptionKeyPress(kPlain, ','), 0},
        {"Unicode description takes a comma", DescriptionKeyPress(kUnicode, ','), ','},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(TextAttributeLimit(false), 246);
    // Half of the plain limit, since each character counted here takes two bytes: 2 * 123 = 246.
    EXPECT_EQ(TextAttributeLimit(true), 123);
}

TEST(AddIdChecks, InOrderWithTheirEdges) {
    // Builds a fresh entry for each row, so nothing carries over between them. The default time
    // left is almost a whole day, which keeps the space check out of the way unless a row passes
    // its own value or a longer duration.
    const auto check = [](std::string id, std::string duration, bool loop, bool open_ended, VideoStandard vs,
                          std::string remaining = "23:59:59;29") {
        AddIdEntry e;
        e.id = std::move(id);
        e.duration = std::move(duration);
        e.loop = loop;
        e.open_ended = open_ended;
        e.standard = vs;
        e.remaining = std::move(remaining);
        return CheckAddId(e);
    };
    const auto P = VideoStandard::Pal, N = VideoStandard::Ntsc;
    struct Case {
        const char* what;
        AddIdVerdict got;
        AddIdRefusal want;
        bool open_ended;
    };
    // A loop needs thirty seconds, counted in frames of its standard: 29 * 25 + 24 = 749 is
    // refused on PAL and 750 passes; 29 * 30 + 29 = 899 is refused on NTSC and 900 passes. A zero
    // duration is refused for a loop but turns a plain recording open ended. Five hours exactly is
    // still allowed on NTSC. The blank ID comes with a duration beyond the time left, so it also
    // shows that the ID is checked before the space.
    const Case cases[] = {
        {"blank ID first", check("   ", "99:00:00;00", true, false, P), AddIdRefusal::EmptyId, false},
        {"space before loop", check("A", "01:00:00;00", true, false, P, "00:10:00;00"), AddIdRefusal::NoSpace, false},
        {"space not checked for a bad text", check("A", "01:00:00;00", false, false, P, "none"), AddIdRefusal::None, false},
        {"PAL loop 749 frames", check("A", "00:00:29;24", true, false, P), AddIdRefusal::LoopTooShort, false},
        {"PAL loop 750 frames", check("A", "00:00:30;00", true, false, P), AddIdRefusal::None, false},
        {"NTSC loop 899 frames", check("A", "00:00:29;29", true, false, N), AddIdRefusal::LoopTooShort, false},
        {"NTSC loop 900 frames", check("A", "00:00:30;00", true, false, N), AddIdRefusal::None, false},
        {"zero duration loop", check("A", "00:00:00;00", true, false, P), AddIdRefusal::LoopTooShort, false},
        {"zero duration becomes open ended", check("A", "00:00:00;00", false, false, P), AddIdRefusal::None, true},
        {"NTSC five hours", check("A", "05:00:00;00", false, false, N), AddIdRefusal::None, false},
        {"NTSC five hours and a frame", check("A", "05:00:00;01", false, false, N), AddIdRefusal::TooLong, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.refusal, c.want) << c.what;
        EXPECT_EQ(c.got.becomes_open_ended, c.open_ended) << c.what;
    }
    AddIdEntry e;
    e.id = " CLIP ";
    e.remaining = "00:10:00;00";
    // Returns the message number in brackets in place of its wording, so the expected texts pin
    // which messages are used and where the trimmed ID and time left go.
    const auto text = [](int n) { return "<" + std::to_string(n) + ">"; };
    EXPECT_EQ(AddIdRefusalText(AddIdRefusal::NoSpace, e, text), "<232> CLIP\r<233> 00:10:00;00");
    EXPECT_EQ(AddIdRefusalText(AddIdRefusal::LoopTooShort, e, text), "<234> CLIP");
}

TEST(SubClipChecks, InOrderAndTheProposal) {
    const auto N = VideoStandard::Ntsc;
    EXPECT_EQ(CheckSubClip(N, "  ", "P", "00:00:01;00", "00:00:02;00", "00:00:01;00"), SubClipRefusal::EmptyId);
    EXPECT_EQ(CheckSubClip(N, "PARENT", "PARENT", "00:00:01;00", "00:00:02;00", "00:00:01;00"), SubClipRefusal::SameAsParent);
    // The comparison with the parent's ID is case-sensitive, so a name differing only in case is
    // accepted.
    EXPECT_EQ(CheckSubClip(N, "parent", "PARENT", "00:00:01;00", "00:00:02;00", "00:00:01;00"), SubClipRefusal::None);
    EXPECT_EQ(CheckSubClip(N, "SUB", "P", "00:00:01;00", "00:00:01;00", "00:00:00;00"), SubClipRefusal::BadTimecode);
    EXPECT_EQ(CheckSubClip(N, "SUB", "P", "00:00:02;00", "00:00:01;00", "00:00:00;00"), SubClipRefusal::BadTimecode);
    EXPECT_EQ(ProposeNextId("CLIP9", 8), "CLIP10");
    // The explicit length keeps the three trailing zero bytes of an ID padded to eight; they must
    // not count as characters or end up in the proposal.
    EXPECT_EQ(ProposeNextId(std::string("CLIP9\0\0\0", 8), 8), "CLIP10");
    EXPECT_EQ(ProposeNextId("", 8), "");
    // The ID already fills all eight places, so the carry from 9 has no room to grow. The row ties
    // the result to IncrementID and fixes no value of its own.
    EXPECT_EQ(ProposeNextId("ABCDEFG9", 8), IncrementID("ABCDEFG9", 8));
}

TEST(KillDateWord, LastDayTheServerKeepsAndTheYearsItCannot) {
    // 31 December 2027: day 31 << 11 | month 12 << 7 | 127, low byte first.
    EXPECT_EQ(PackServerDate(2027, 12, 31), std::string("\x7F\xFE", 2));
    EXPECT_EQ(PackServerDate(2028, 1, 1), "");
    EXPECT_EQ(PackServerDate(1899, 12, 31), "");
    const std::optional<platform::Date> day = KillDateOf("12/31/2027");
    ASSERT_TRUE(day);
    EXPECT_EQ(KillDateText(*day), "12/31/2027");
    EXPECT_FALSE(KillDateOf("  "));
    EXPECT_EQ(KillDateText(OneMonthOn(platform::Date::FromCivil(2026, 12, 14))), "01/14/2027");
    // A day the next month lacks: its last day, never a day of the month after.
    EXPECT_EQ(KillDateText(OneMonthOn(platform::Date::FromCivil(2027, 1, 31))), "02/28/2027");
}

// The AFD attribute is fourteen bytes, not a text: the link sends it as it is on every domain.
TEST(AfdAttributeBlock, GoesUnchangedOnEveryDomain) {
    std::string value(14, '\0');
    value[0] = '\x01';
    value[3] = '\x80';
    value[9] = '\x80';
    // The third byte, 0x17, is the count of what follows: 8 for the ID, 1 for the attribute byte
    // and 14 for the value make 23. It has to change if the value's length does.
    const std::string block = std::string("\xCF\xCC\x17", 3) + "S0000001" + std::string("\x13", 1) + value;
    for (bool unicode : {false, true}) {
        const std::optional<std::string> wire = BlockForWire(block, unicode);
        ASSERT_TRUE(wire) << unicode;
        EXPECT_EQ(*wire, block) << unicode;
    }
}

// Time moves only when a test changes now, so the limits can be tried to the millisecond without
// waiting.
class StepClock : public platform::Clock {
public:
    int64_t now = 1000;
    int64_t NowMs() const override { return now; }
    platform::LocalDateTime LocalNow() const override { return {}; }
};

TEST(SubClipRoad, OneCreationAtATimeWithinItsBound) {
    StepClock clock;
    // The road shares this flag with the test: Take clears it, and setting it to true ends the
    // creation. It is declared before the road so that it outlives it.
    bool ended = true;
    SubClipRoad road(clock, ended);
    EXPECT_FALSE(road.Busy());
    ASSERT_TRUE(road.Take("the sub-clip window", "CLIP1"));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(road.Busy());
    EXPECT_FALSE(road.Take("the fast sub-clip tool", "CLIP2"));
    EXPECT_EQ(road.Name(), "CLIP1");
    ended = true;   // the answers ended the creation
    EXPECT_FALSE(road.Busy());
    ASSERT_TRUE(road.Take("the fast sub-clip tool", "CLIP2"));
    EXPECT_TRUE(road.AbandonedText().empty());
    // One millisecond short of the limit the road is still held; at the limit exactly it is free
    // and counts as abandoned.
    clock.now += SubClipRoad::kAnswerLimitMs - 1;
    EXPECT_TRUE(road.Busy());
    clock.now += 1;
    EXPECT_FALSE(road.Busy());
    EXPECT_TRUE(road.Abandoned());
    ASSERT_TRUE(road.Take("the sub-clip window", "CLIP3"));
    // The text still names CLIP2 after CLIP3 has taken the road, so the new creation does not wipe
    // the report of the one given up.
    EXPECT_EQ(road.AbandonedText(), "Sub clip CLIP2 (the fast sub-clip tool) was not answered");
}

// The server answered and the operator is asked (replace the existing ID?): however long the box
// stays open the creation is not abandoned, and its bound starts again when the box closes.
TEST(SubClipRoad, AQuestionToTheOperatorHoldsTheRoad) {
    StepClock clock;
    bool ended = true;
    SubClipRoad road(clock, ended);
    ASSERT_TRUE(road.Take("segmenting view 1", "gq-4"));
    clock.now += 2000;
    {
        // The object holds the road from here to the closing brace. It needs a name, because an
        // unnamed temporary would be destroyed at the end of this statement and the hold would end
        // at once.
        const SubClipRoad::Question asking(road);
        clock.now += 60000;
        EXPECT_TRUE(road.Busy());
        EXPECT_FALSE(road.Abandoned());
        EXPECT_FALSE(road.Take("segmenting view 1", "gq-5"));
    }
    // Passes only if the bound restarts when the question closes: had the 2000 ms spent before it
    // still counted, this step would go past the limit.
    clock.now += SubClipRoad::kAnswerLimitMs - 1;
    EXPECT_TRUE(road.Busy()) << "the replacement's answers are waited for anew";
    clock.now += 1;
    EXPECT_TRUE(road.Abandoned());
}

}  // namespace
}  // namespace qvx
