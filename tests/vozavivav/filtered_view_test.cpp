// Filtered and sorted views of a domain's catalogue, as the SpotBase grid asks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store_fixture.h"
#include "text/text_order.h"
#include "text/utf8.h"

namespace qvx {
namespace {

// Checks a domain's filtered view by loading clips into a real store, building a view and
// comparing the clips shown. The small tests use four fixed clips and read the view back as clip
// codes, so both membership and order are tested. The last test loads 3000 generated clips and
// compares row numbers with an answer worked out by plain text tests on each clip. The store holds
// filter, view and stale mark per domain, so a view must be built before its rows are read, and
// later stores or deletions act on the filter built last.
struct ViewFixture : StoreFixture {
    ViewFixture() {
        // With long IDs on, a clip's Code comes from ExtID, which keeps the case given here. This
        // must be set before the clips are added.
        domains[1].LongIDs = true;
        Add("NEWS01", "Evening News", "News", "ad", "12/24/2025 23:10:00", "00:00:30;00");
        Add("news02", "Morning news", "NEWS ", "PROMO", "12/25/2025 06:00:00", "00:01:00;00");
        Add("SPORT1", "Cup final", "Sport", "AD", "12/25/2025 21:00:00", "00:00:10;00");
        Add("WX", "", "Weather", "", "12/26/2025", "00:00:15;00");
    }
    void Add(const char* code, const char* desc, const char* agency, const char* type,
             const char* rec, const char* dur) {
        // The clip is keyed by its ID, so calling this again with the same code updates the
        // existing row instead of adding one.
        VozavIvavId r = Clip(code);
        r.ExtID = code;
        r.Description = desc;
        r.Agency = agency;
        r.ClipType = type;
        r.RecordDate = ClipDate(rec);
        r.Duration = dur;
        store.AddOrUpdateVozavIvavId(1, r);
    }
    std::vector<std::string> View(const std::string& filter, int sort_key = 0, bool ascending = true) {
        // Builds first, because ViewRows gives what the last build left. Sort key 0 is code order,
        // not the order of adding.
        store.BuildVozavIvavView(1, filter, sort_key, ascending);
        std::vector<std::string> out;
        for (int32_t r : store.ViewRows(1)) out.push_back(T().Clip(r).Code);
        return out;
    }
};

using V = std::vector<std::string>;

TEST(FilteredView, FilterTermsAsTheSpotBaseBuildsThem) {
    struct Row {
        const char* filter;
        V want;
    };
    // An empty filter shows every row, while a filter with no recognised term shows none: CODE
    // with an equals sign finds nothing even though WX exists. Stars decide how LIKE matches:
    // 'news' without a leading star misses "Evening News", and '00:00:1*' takes durations of 10
    // and 15 seconds but not the one of a minute.
    const Row rows[] = {
        {"", {"NEWS01", "news02", "SPORT1", "WX"}},
        {"CODE LIKE 'news*'", {"NEWS01", "news02"}},                 // begins with, any case
        {"CODE LIKE '*WS0*'", {"NEWS01", "news02"}},                 // contains
        {"DESCRIPTION LIKE 'news'", {}},                             // begins with only
        {"DESCRIPTION LIKE '*news*'", {"NEWS01", "news02"}},
        {"AGENCY = 'news'", {"NEWS01", "news02"}},                   // whole field, blanks trimmed
        {"AGENCY = '*or*'", {"SPORT1"}},
        {"TYPE = 'ad'", {"NEWS01", "SPORT1"}},
        {"IDTYPE LIKE 'PRO*'", {"news02"}},                          // holds the TYPE term
        {"RECDATE LIKE '12/25/2025*'", {"news02", "SPORT1"}},        // by calendar day
        {"DUR LIKE '00:00:1*'", {"SPORT1", "WX"}},
        {"KILLDATE LIKE '12/31/2027'", {}},                          // no term of its own
        {"CODE = 'WX'", {}},
        {"CODE LIKE 'WX' OR DESCRIPTION LIKE 'Cup*'", {"SPORT1", "WX"}},   // each term its own value
        {"CODE LIKE '*01*' OR DESCRIPTION LIKE '*01*'", {"NEWS01"}},
        {"DESCRIPTION LIKE '*news OR views*'", {}},                  // " OR " inside a value
        {"CODE LIKE 'x'); DROP TABLE clips; --'", {}},               // only ever text
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filter);
        // A fresh store for each filter, so no terms or view carry over from the row before.
        ViewFixture f;
        EXPECT_EQ(f.View(r.filter), r.want);
    }
}

// A sort key is one less than the number of the sorted index it walks: 0 is index 1 (code), 1 is
// index 2 (description), 10 is index 11 (record date).
TEST(FilteredView, SortKeysWalkTheirIndexEitherWay) {
    ViewFixture f;
    EXPECT_EQ(f.View("", 1, true), (V{"SPORT1", "NEWS01", "news02", "WX"}));    // description, empty last
    // Descending is the exact reverse of the ascending walk, so the empty description of WX comes
    // first here.
    EXPECT_EQ(f.View("", 1, false), (V{"WX", "news02", "NEWS01", "SPORT1"}));
    EXPECT_EQ(f.View("", 2, true), (V{"SPORT1", "WX", "NEWS01", "news02"}));    // duration
    EXPECT_EQ(f.View("", 10, true), (V{"NEWS01", "news02", "SPORT1", "WX"}));   // record date
    // The indexes run from 1 to 21, so the valid keys are 0 to 20. A key on either side gives an
    // empty view, not a default order.
    EXPECT_EQ(f.View("", 21, true), V{});
    EXPECT_EQ(f.View("", -1, true), V{});
}

TEST(FilteredView, RebuildsOnlyWhenSomethingChanged) {
    ViewFixture f;
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEWS01", "news02"}));
    // A row that does not match changes nothing; one that matches marks the view stale.
    f.Add("ZZ", "", "", "", "", "00:00:00;00");
    // The build above left the view fresh, and the code ZZ fails 'N*', so the shown rows cannot
    // have changed.
    EXPECT_FALSE(f.T().ViewStale);
    f.Add("NEW3", "", "", "", "", "00:00:00;00");
    EXPECT_TRUE(f.T().ViewStale);
    // NEW3 was added last yet comes first, since '3' sorts before 'S' in code order.
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEW3", "NEWS01", "news02"}));
    // A row that stops matching leaves the view too.
    f.Add("NEWS01", "x", "", "", "", "00:00:00;00");
    VozavIvavId gone = StoreFixture::Clip("NEWS01");
    // Same ID, new long ID: the row stays but its Code becomes OLD01. The store has to notice that
    // the row matched before the change, not just whether it matches now.
    gone.ExtID = "OLD01";
    f.store.AddOrUpdateVozavIvavId(1, gone);
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEW3", "news02"}));
    f.store.DeleteVozavIvavId(1, Id8("NEW3"));
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"news02"}));
}

// Only parses, without building a view. The operator picks the flag: the equals sign sets
// AgencyEquals and leaves AgencyLike clear.
TEST(FilteredView, ParsedFilterKeepsTheFlagsAndTheLastValue) {
    ViewFixture f;
    f.store.ParseFilterText(1, "AGENCY = 'a' OR TYPE LIKE '*b'");
    const VozavIvavFilterFlags& fl = f.T().Filter;
    EXPECT_FALSE(fl.AllRows);
    EXPECT_TRUE(fl.AgencyEquals);
    EXPECT_TRUE(fl.TypeLike);
    EXPECT_FALSE(fl.AgencyLike);
    // The single value is that of the last term, its star kept. Matching several terms needs
    // FilterTerms, where each term has its own.
    EXPECT_EQ(f.T().FilterValue, "*b");
    ASSERT_EQ(f.T().FilterTerms.size(), 2u);
    EXPECT_EQ(f.T().FilterTerms[0].value, "a");
}

// A new filter over a catalogue that repeats some texts and not others: every row is shown exactly
// when its texts pass the case-free tests, whether a text was met before in the pass or not, and
// wherever the pattern falls against the row text's bytes.
TEST(FilteredView, ANewFilterShowsTheRowsWhoseTextsPassItsTests) {
    StoreFixture f(5000);
    f.domains[1].LongIDs = true;
    // A fixed seed, so a failure can be repeated with the same standard library.
    std::mt19937 rng(7);
    // Gives 0 to n - 1, so the counts passed below must equal the array lengths; a larger one
    // would read past the end.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Some texts hold the match at byte 7, so it crosses an 8-byte boundary; others repeat its
    // first letter or stop just short of it. The literals are split after the escapes because a
    // following 'e' would be read as another hex digit.
    const char* descriptions[] = {"Evening News", "xxxxxxxNews", "abcdefgnEWS tail", "nnnnnnnnnnews",
                                  ("\xC3\x91" "ews"), ("\xC3\xB1" "EWS at one"), "n", "", "NEWSPAPER", "new s",
                                  "Ne", "The news paper", "sport"};
    const char* agencies[] = {"News", " news ", "Sport", "", ("\xC3\x91" "EWS")};
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i) {
        VozavIvavId r = StoreFixture::Clip("R" + std::to_string(i));
        // About a third of the codes contain "news", so a row can pass by its code when its
        // description fails.
        r.ExtID = "C" + std::to_string(i) + (pick(3) == 0 ? "news" : "");
        r.Description = descriptions[pick(13)];
        if (pick(2) == 0) r.Description += " " + std::to_string(i);   // a text of its own
        r.Agency = agencies[pick(5)];
        f.store.AddOrUpdateVozavIvavId(1, r);
    }
    struct Row {
        const char* filter;
        const char* value;   // the pattern without its stars
        bool contains;
        bool agency_equals;
    };
    // The value and the two flags restate each filter by hand and must be changed with it. The
    // pattern '*s 1*' is met only by descriptions with a number added, such as "Evening News 12".
    const Row rows[] = {
        {"DESCRIPTION LIKE '*news*' OR CODE LIKE '*news*'", "news", true, false},
        {"DESCRIPTION LIKE '*NEWS*' OR CODE LIKE '*NEWS*'", "NEWS", true, false},
        {"DESCRIPTION LIKE '*n*' OR CODE LIKE '*n*'", "n", true, false},
        {"DESCRIPTION LIKE '*ews p*' OR CODE LIKE '*ews p*'", "ews p", true, false},
        {"DESCRIPTION LIKE 'news*' OR CODE LIKE 'news*'", "news", false, false},
        {"DESCRIPTION LIKE '*\xC3\xB1" "ews*' OR CODE LIKE '*\xC3\xB1" "ews*'", "\xC3\xB1" "ews", true, false},
        {"DESCRIPTION LIKE '\xC3\x91" "EWS*' OR CODE LIKE '\xC3\x91" "EWS*'", "\xC3\x91" "EWS", false, false},
        {"DESCRIPTION LIKE '*s 1*' OR CODE LIKE '*s 1*'", "s 1", true, false},
        {"AGENCY = 'news'", "news", false, true},
        {"AGENCY = '*EWS*'", "EWS", true, true},
    };
    // One store serves all the filters, so each build must fully replace the terms and rows of the
    // one before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filter);
        f.store.BuildVozavIvavView(1, r.filter, 0, true);
        std::vector<int32_t> shown = f.store.ViewRows(1);
        // The view comes in code order, while the expected rows are gathered by row number.
        std::sort(shown.begin(), shown.end());
        std::vector<int32_t> want;
        // The IDs are all different and nothing is deleted, so the clips fill rows 1 to kRows
        // without gaps.
        for (int32_t row = 1; row <= kRows; ++row) {
            const VozavIvavClip c = f.T().Clip(row);
            auto like = [&](const std::string& text) {
                return r.contains ? ContainsIgnoringCase(text, r.value) : StartsWithIgnoringCase(text, r.value);
            };
            // Only the whole-field test trims blanks: " news " equals "news", while the contains
            // test takes the agency as stored.
            const bool pass = r.agency_equals
                                  ? (r.contains ? ContainsIgnoringCase(c.Agency, r.value)
                                                : EqualsIgnoringCase(std::string(Trim(c.Agency)), r.value))
                                  : like(c.Description) || like(c.Code);
            if (pass) want.push_back(row);
        }
        EXPECT_EQ(shown, want);
        // Without this, a filter that matched nothing on both sides would pass and prove nothing.
        EXPECT_FALSE(want.empty());
    }
}

}  // namespace
}  // namespace qvx
