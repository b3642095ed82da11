// Filtered and sorted views of a domain's catalogue, as the SpotBase grid asks for them.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace qvx {
namespace {

struct ViewFixture : StoreFixture {
    ViewFixture() {
        domains[1].LongIDs = true;
        Add("NEWS01", "Evening News", "News", "ad", "12/24/2025 23:10:00", "00:00:30;00");
        Add("news02", "Morning news", "NEWS ", "PROMO", "12/25/2025 06:00:00", "00:01:00;00");
        Add("SPORT1", "Cup final", "Sport", "AD", "12/25/2025 21:00:00", "00:00:10;00");
        Add("WX", "", "Weather", "", "12/26/2025", "00:00:15;00");
    }
    void Add(const char* code, const char* desc, const char* agency, const char* type,
             const char* rec, const char* dur) {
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
        ViewFixture f;
        EXPECT_EQ(f.View(r.filter), r.want);
    }
}

TEST(FilteredView, SortKeysWalkTheirIndexEitherWay) {
    ViewFixture f;
    EXPECT_EQ(f.View("", 1, true), (V{"SPORT1", "NEWS01", "news02", "WX"}));    // description, empty last
    EXPECT_EQ(f.View("", 1, false), (V{"WX", "news02", "NEWS01", "SPORT1"}));
    EXPECT_EQ(f.View("", 2, true), (V{"SPORT1", "WX", "NEWS01", "news02"}));    // duration
    EXPECT_EQ(f.View("", 10, true), (V{"NEWS01", "news02", "SPORT1", "WX"}));   // record date
    EXPECT_EQ(f.View("", 21, true), V{});
    EXPECT_EQ(f.View("", -1, true), V{});
}

TEST(FilteredView, RebuildsOnlyWhenSomethingChanged) {
    ViewFixture f;
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEWS01", "news02"}));
    // A row that does not match changes nothing; one that matches marks the view stale.
    f.Add("ZZ", "", "", "", "", "00:00:00;00");
    EXPECT_FALSE(f.T().ViewStale);
    f.Add("NEW3", "", "", "", "", "00:00:00;00");
    EXPECT_TRUE(f.T().ViewStale);
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEW3", "NEWS01", "news02"}));
    // A row that stops matching leaves the view too.
    f.Add("NEWS01", "x", "", "", "", "00:00:00;00");
    VozavIvavId gone = StoreFixture::Clip("NEWS01");
    gone.ExtID = "OLD01";
    f.store.AddOrUpdateVozavIvavId(1, gone);
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"NEW3", "news02"}));
    f.store.DeleteVozavIvavId(1, Id8("NEW3"));
    EXPECT_EQ(f.View("CODE LIKE 'N*'"), (V{"news02"}));
}

TEST(FilteredView, ParsedFilterKeepsTheFlagsAndTheLastValue) {
    ViewFixture f;
    f.store.ParseFilterText(1, "AGENCY = 'a' OR TYPE LIKE '*b'");
    const VozavIvavFilterFlags& fl = f.T().Filter;
    EXPECT_FALSE(fl.AllRows);
    EXPECT_TRUE(fl.AgencyEquals);
    EXPECT_TRUE(fl.TypeLike);
    EXPECT_FALSE(fl.AgencyLike);
    EXPECT_EQ(f.T().FilterValue, "*b");
    ASSERT_EQ(f.T().FilterTerms.size(), 2u);
    EXPECT_EQ(f.T().FilterTerms[0].value, "a");
}

}  // namespace
}  // namespace qvx
