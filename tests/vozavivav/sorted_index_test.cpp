// The 21 sorted indexes against a reference model: the station's keeper written plainly over flat
// arrays (halving search, block moves), fed the same rows. Orders must agree position by position
// through thousands of stores, changes and deletions, ties and case included.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "store_fixture.h"
#include "vozavivav/sorted_index.h"
#include "text/text_order.h"

namespace qvx {
namespace {

// --- The reference keeper ----------------------------------------------------------------------

enum class Cmp { Case, Units, Date, Byte };
enum class End { None, Empty, Kill2027, Zero, One };
struct Spec {
    Cmp cmp;
    bool desc;
    End end;
};
const Spec kSpec[22] = {
    {Cmp::Case, false, End::None},  {Cmp::Case, false, End::None},  {Cmp::Case, false, End::Empty},
    {Cmp::Units, false, End::None}, {Cmp::Date, false, End::Kill2027}, {Cmp::Units, false, End::None},
    {Cmp::Byte, true, End::Zero},   {Cmp::Case, false, End::None},  {Cmp::Byte, false, End::One},
    {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty}, {Cmp::Date, false, End::None},
    {Cmp::Case, false, End::None},  {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty},
    {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty},
    {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty}, {Cmp::Case, false, End::Empty},
    {Cmp::Case, false, End::Empty}};

const std::string& Text(int i, const VozavIvavClip& r) {
    switch (i) {
        case 1: return r.Code;
        case 2: return r.Description;
        case 3: return r.Duration;
        case 5: return r.Start;
        case 7: return r.Family;
        case 9: return r.Agency;
        case 10: return r.ClipType;
        case 12: return r.VideoFormat;
        case 13: return r.Link;
        case 14: return r.CodecRecorded;
        case 15: return r.UserName;
        case 16: return r.UF1;
        case 17: return r.UF2;
        case 18: return r.UF3;
        case 19: return r.UF4;
        case 20: return r.Department;
        default: return r.Title;
    }
}

bool SameField(int i, const VozavIvavClip& a, const VozavIvavClip& b) {
    switch (kSpec[i].cmp) {
        case Cmp::Date: return (i == 4 ? a.KillDate == b.KillDate : a.RecordDate == b.RecordDate);
        case Cmp::Byte: return (i == 6 ? a.Status == b.Status : a.IDType == b.IDType);
        default: return Text(i, a) == Text(i, b);
    }
}

struct Model {
    std::map<int32_t, VozavIvavClip> rows;
    std::array<std::vector<int32_t>, 22> ix;   // element 0 unused, as the station's arrays

    Model() {
        for (auto& v : ix) v.assign(1, 0);
    }

    // < 0 value before probe, 0 equal, > 0 after.
    int Compare(int i, const VozavIvavClip& v, const VozavIvavClip& p) const {
        const Spec& s = kSpec[i];
        int c = 0;
        switch (s.cmp) {
            case Cmp::Case:
                if (s.end == End::Empty && Text(i, p).empty()) return -1;
                c = CompareIgnoringCase(Text(i, v), Text(i, p));
                break;
            case Cmp::Units: c = CompareCodeUnits(Text(i, v), Text(i, p)); break;
            case Cmp::Date: {
                const DateValue a = i == 4 ? v.KillDate : v.RecordDate;
                const DateValue b = i == 4 ? p.KillDate : p.RecordDate;
                c = a < b ? -1 : (a > b ? 1 : 0);
                break;
            }
            case Cmp::Byte: {
                const int a = i == 6 ? v.Status : v.IDType;
                const int b = i == 6 ? p.Status : p.IDType;
                c = a < b ? -1 : (a > b ? 1 : 0);
                break;
            }
        }
        return s.desc ? -c : c;
    }

    void Keep(int i, int32_t r, bool fresh) {
        std::vector<int32_t>& a = ix[i];
        const VozavIvavClip& v = rows.at(r);
        if (!fresh) a.erase(std::find(a.begin() + 1, a.end(), r));
        const int32_t C = static_cast<int32_t>(a.size());   // count including the new entry
        int32_t mid = C;
        bool to_end = C == 1;
        switch (kSpec[i].end) {
            case End::None: break;
            case End::Empty: to_end |= Text(i, v).empty(); break;
            case End::Kill2027: to_end |= v.KillDate == DateSerial(2027, 12, 31); break;
            case End::Zero: to_end |= v.Status == 0; break;
            case End::One: to_end |= v.IDType == 1; break;
        }
        if (!to_end) {
            int32_t lo = 0, hi = C;
            mid = C / 2;
            for (int probes = 0;;) {
                const int c = Compare(i, v, rows.at(a[static_cast<size_t>(mid)]));
                if (c < 0) {
                    hi = mid;
                    if (hi - lo > 1) mid = lo + (hi - lo) / 2; else break;
                } else if (c == 0) {
                    break;
                } else {
                    lo = mid;
                    if (hi - lo > 1) { mid = lo + (hi - lo) / 2; } else { mid = hi; break; }
                }
                if (++probes > 24) break;
            }
        }
        a.insert(a.begin() + mid, r);
    }

    void Store(int32_t r, const VozavIvavClip& row) {
        const auto old = rows.find(r);
        if (old == rows.end()) {
            rows[r] = row;
            for (int i = 1; i <= 21; ++i) Keep(i, r, true);
            return;
        }
        const VozavIvavClip before = old->second;
        for (int i = 1; i <= 21; ++i) {
            if (SameField(i, before, row)) continue;
            VozavIvavClip& stored = old->second;
            switch (kSpec[i].cmp) {
                case Cmp::Date: (i == 4 ? stored.KillDate : stored.RecordDate) = i == 4 ? row.KillDate : row.RecordDate; break;
                case Cmp::Byte: (i == 6 ? stored.Status : stored.IDType) = i == 6 ? row.Status : row.IDType; break;
                default: const_cast<std::string&>(Text(i, stored)) = Text(i, row);
            }
            Keep(i, r, false);
        }
        old->second = row;
    }

    void Delete(int32_t r) {
        for (int i = 1; i <= 21; ++i) ix[i].erase(std::find(ix[i].begin() + 1, ix[i].end(), r));
        rows.erase(r);
    }
};

// --- Random clips with many ties, case twins, long shared prefixes and end-rule values --------

struct ClipMaker {
    std::mt19937 rng;
    explicit ClipMaker(uint32_t seed) : rng(seed) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    std::string Of(std::initializer_list<const char*> v) { return *(v.begin() + Pick(static_cast<int>(v.size()))); }

    std::string LongText() {
        // Longer than the 15-byte key prefix, differing only late and in case.
        static const char* heads[] = {"Commercial spot for ", "COMMERCIAL SPOT FOR ", "Promo "};
        static const char* tails[] = {"Acme", "acme", "Beta", "", "Zeta 2", "zeta 10"};
        return std::string(heads[Pick(3)]) + tails[Pick(6)];
    }
    std::string Maybe(std::string s) { return Pick(3) == 0 ? std::string() : s; }
    std::string Timecode() {
        char b[16];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d;%02d", Pick(2), Pick(3), Pick(60), Pick(30));
        return b;
    }

    VozavIvavId Clip(const std::string& id) {
        VozavIvavId r;
        r.ID = Id8(id);
        r.FamilyID = Pick(4) ? r.ID : Id8(Of({"FAM1", "fam1", "FAM2"}));
        r.OwnParent = r.FamilyID == r.ID;
        r.ExtID = Of({"abc", "ABC", "Abd", "", "clip-7", "CLIP-7", "Ωmega", "ωMEGA", "\xEF\xBC\xA1", "\xF0\x9F\x8E\xAC"});
        r.ExtFamilyID = r.ExtID;
        r.Description = Pick(2) ? LongText() : Maybe(Of({"A", "b", "B", "c", "ZZZ"}));
        r.Duration = Timecode();
        r.SOM = Pick(2) ? "00:00:00;00" : Timecode();
        r.KillDate = ClipDate(Of({"12/31/2027", "12/31/2027", "01/01/2026", "06/30/2026", "not a date",
                         "03/04/2031", "01/01/1999"}));
        r.RecordDate = ClipDate(Of({"12/25/2025", "12/25/2025 10:00:00", "01/01/2026 07:59:59", "", "02/02/2024"}));
        r.Agency = Maybe(Of({"NEWS", "news", "Sport", "@home"}));
        r.ClipType = Maybe(Of({"AD", "ad", "PROMO"}));
        r.VideoFormat = Of({"4:3 DV25", "16:9 ProRes", "4:3 dv25"});
        r.CodecRecorded = Maybe("XDCAM");
        r.UserName = Maybe(Of({"ann", "Ann", "bob"}));
        r.UF1 = Maybe(LongText());
        r.UF2 = Maybe(Of({"1", "2"}));
        r.UF3 = Maybe("x");
        r.UF4 = Maybe(Of({"y", "Y"}));
        r.Department = Maybe(Of({"Sales", "sales"}));
        r.Title = Maybe(LongText());
        return r;
    }
};

void ExpectSame(const Model& m, const StoreFixture& f, const std::string& when) {
    const VozavIvavTable& t = f.T(1);
    ASSERT_EQ(t.RowCount, static_cast<int32_t>(m.rows.size())) << when;
    for (int i = 1; i <= 21; ++i) {
        const std::vector<int32_t> want(m.ix[i].begin() + 1, m.ix[i].end());
        ASSERT_EQ(t.Index[static_cast<size_t>(i)].Rows(), want) << when << ", index " << i;
        ASSERT_EQ(t.Index[static_cast<size_t>(i)].At(t.RowCount + 1), 0) << when;
    }
}

TEST(SortedIndexes, AgreeWithTheStationsKeeperThroughRandomStoresChangesAndDeletions) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StoreFixture f;
        f.domains[1].LongIDs = seed != 2;   // Code from the long ID, or from the 8-byte ID
        Model m;
        ClipMaker make(seed);
        std::vector<std::string> ids;
        for (int op = 0; op < 4000; ++op) {
            const int what = make.Pick(10);
            std::string touched;
            if (what < 5 || ids.empty()) {
                touched = "C" + std::to_string(op);
                ids.push_back(touched);
            } else if (what < 8) {
                touched = ids[static_cast<size_t>(make.Pick(static_cast<int>(ids.size())))];
            } else {
                const size_t k = static_cast<size_t>(make.Pick(static_cast<int>(ids.size())));
                const int32_t r = f.store.FindRow(1, Id8(ids[k]));
                f.store.DeleteVozavIvavId(1, Id8(ids[k]));
                m.Delete(r);
                ids.erase(ids.begin() + static_cast<long>(k));
                ExpectSame(m, f, "after deleting at op " + std::to_string(op));
                continue;
            }
            f.store.AddOrUpdateVozavIvavId(1, make.Clip(touched));
            const int32_t r = f.store.FindRow(1, Id8(touched));
            ASSERT_GT(r, 0);
            m.Store(r, f.T(1).Clip(r));
            if (op % 7 == 0 || op > 3900) ExpectSame(m, f, "after op " + std::to_string(op));
            if (::testing::Test::HasFatalFailure()) return;
        }
        ExpectSame(m, f, "at the end");
        // The long shared prefixes were compared in full, the rest by their key prefixes.
        EXPECT_GT(f.store.FullComparisons(), 0u);
    }
}

TEST(SortedIndexes, AFullLoadPlacedInBatchesGivesTheOrdersOfStoringEachRowAtOnce) {
    StoreFixture batched, single;
    batched.domains[1].LongIDs = single.domains[1].LongIDs = true;
    batched.domains[1].ListInProgress = true;
    ClipMaker a(9), b(9);
    for (int i = 0; i < 20000; ++i) {
        // Every seventh clip is listed again: it becomes an update and places the batch first.
        const std::string id = "L" + std::to_string(i % 7 == 6 ? i / 2 : i);
        batched.store.AddOrUpdateVozavIvavId(1, a.Clip(id));
        single.store.AddOrUpdateVozavIvavId(1, b.Clip(id));
    }
    ASSERT_EQ(batched.T().RowCount, single.T().RowCount);
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(batched.T().Index[static_cast<size_t>(i)].Rows(), single.T().Index[static_cast<size_t>(i)].Rows()) << i;
    }
    // Rows found again after the batch (the row map is rebuilt on first use).
    batched.store.DeleteVozavIvavId(1, Id8("L5"));
    single.store.DeleteVozavIvavId(1, Id8("L5"));
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(batched.T().Index[static_cast<size_t>(i)].Rows(), single.T().Index[static_cast<size_t>(i)].Rows()) << i;
    }
}

TEST(SortedIndexes, RowNumbersAreTheLowestFreeRowsAsTheTableScanGivesThem) {
    StoreFixture f;
    for (const char* id : {"A", "B", "C", "D"}) f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(id));
    f.store.DeleteVozavIvavId(1, Id8("B"));
    f.store.DeleteVozavIvavId(1, Id8("A"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("E"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("F"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("G"));
    EXPECT_EQ(f.store.FindRow(1, Id8("E")), 1);
    EXPECT_EQ(f.store.FindRow(1, Id8("F")), 2);
    EXPECT_EQ(f.store.FindRow(1, Id8("G")), 5);
}

// The block structure itself at sizes where it splits, joins and drops blocks.
TEST(SortedIndexes, BlockListKeepsPositionsThroughBulkInsertsAndRemovals) {
    VozavIvavIndex ix;
    ix.Reset(5000);
    std::vector<int32_t> model;
    std::mt19937 rng(7);
    for (int32_t r = 1; r <= 5000; ++r) {
        const int32_t pos = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(model.size()) + 1)(rng);
        ASSERT_TRUE(ix.InsertAt(pos, r, NumberKey(static_cast<uint64_t>(r))));
        model.insert(model.begin() + (pos - 1), r);
    }
    EXPECT_FALSE(ix.InsertAt(1, 17, {}));   // already in
    EXPECT_FALSE(ix.InsertAt(5002, 0, {}));
    EXPECT_EQ(ix.Rows(), model);
    for (int k = 0; k < 4900; ++k) {
        const size_t at = std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng);
        ASSERT_EQ(ix.PositionOf(model[at]), static_cast<int32_t>(at) + 1);
        ASSERT_TRUE(ix.Remove(model[at]));
        model.erase(model.begin() + static_cast<long>(at));
    }
    EXPECT_EQ(ix.Rows(), model);
    EXPECT_FALSE(ix.Remove(model.empty() ? 1 : -3));
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(ix.At(static_cast<int32_t>(i) + 1), model[i]);
    EXPECT_EQ(ix.At(0), 0);
}

// Order rules as the station documents them, one scenario a row.
TEST(SortedIndexes, OrderRulesOfTheColumns) {
    struct Step {
        const char* id;
        std::function<void(VozavIvavId&)> set;
    };
    struct Row {
        const char* name;
        int index;
        std::vector<Step> steps;
        std::vector<const char*> want;
    };
    auto code = [](const char* s) { return [s](VozavIvavId& r) { r.ExtID = s; }; };
    auto desc = [](const char* s) { return [s](VozavIvavId& r) { r.Description = s; }; };
    auto dur = [](const char* s) { return [s](VozavIvavId& r) { r.Duration = s; }; };
    auto kill = [](const char* s) { return [s](VozavIvavId& r) { r.KillDate = ClipDate(s); }; };
    auto sub = [](bool s) { return [s](VozavIvavId& r) { r.OwnParent = !s; }; };
    const Row rows[] = {
        {"case is ignored", 1, {{"1", code("ABD")}, {"2", code("abc")}}, {"2", "1"}},
        {"an equal newcomer goes in front", 1, {{"1", code("ABC")}, {"2", code("abc")}}, {"2", "1"}},
        {"empty code sorts first", 1, {{"1", code("A")}, {"2", code("")}}, {"2", "1"}},
        {"durations in time order", 3, {{"1", dur("00:00:10;00")}, {"2", dur("00:00:09;29")}}, {"2", "1"}},
        {"empty description last, ZZZ before it", 2, {{"1", desc("")}, {"2", desc("ZZZ")}}, {"2", "1"}},
        {"A B B B C and a new B takes position 3", 2,
         {{"a", desc("A")}, {"b1", desc("B")}, {"c", desc("C")}, {"b2", desc("B")}, {"b3", desc("B")}, {"b4", desc("B")}},
         {"a", "b3", "b4", "b2", "b1", "c"}},
        {"expired before current", 6, {{"1", kill("12/31/2027")}, {"2", kill("01/01/2020")}, {"3", kill("12/31/2027")}},
         {"2", "1", "3"}},
        {"sub clips last", 8, {{"1", sub(true)}, {"2", sub(false)}}, {"2", "1"}},
        {"the characters beside the capitals keep their places when case is ignored", 1,
         {{"1", code("{")}, {"2", code("Z")}, {"3", code("[")}, {"4", code("@")}, {"5", code("`")}, {"6", code("A")},
          {"7", code("XXXXXXXXX[")}, {"8", code("xxxxxxxxxZ")}},
         {"4", "3", "5", "6", "7", "8", "2", "1"}},
        {"capitals before small letters in code-unit order", 3, {{"1", dur("a")}, {"2", dur("Z")}}, {"2", "1"}},
        {"kill date without year last, no date first", 4,
         {{"1", kill("12/31/2027")}, {"2", kill("01/01/1990")}, {"3", kill("garbage")}}, {"3", "2", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoreFixture f;
        f.domains[1].LongIDs = true;
        for (const Step& s : row.steps) {
            VozavIvavId r = StoreFixture::Clip(s.id);
            r.ExtID = s.id;
            s.set(r);
            f.store.AddOrUpdateVozavIvavId(1, r);
        }
        std::vector<std::string> want(row.want.begin(), row.want.end());
        EXPECT_EQ(f.IndexIds(row.index), want);
    }
}

TEST(SortedIndexes, ChangedRowsMoveOnlyInTheIndexesOfTheirChangedFields) {
    StoreFixture f;
    f.domains[1].LongIDs = true;
    auto clip = [](const char* id, const char* kill, const char* desc) {
        VozavIvavId r = StoreFixture::Clip(id);
        r.ExtID = id;
        r.KillDate = ClipDate(kill);
        r.Description = desc;
        return r;
    };
    f.store.AddOrUpdateVozavIvavId(1, clip("a", "01/01/2020", "M"));
    f.store.AddOrUpdateVozavIvavId(1, clip("b", "01/01/2020", "A"));
    f.store.AddOrUpdateVozavIvavId(1, clip("c", "12/31/2027", "Z"));
    EXPECT_EQ(f.IndexIds(6), (std::vector<std::string>{"b", "a", "c"}));
    // Status 1 -> 0: out of the front part and appended at the end.
    f.store.AddOrUpdateVozavIvavId(1, clip("b", "12/31/2027", "A"));
    EXPECT_EQ(f.IndexIds(6), (std::vector<std::string>{"a", "c", "b"}));
    // A change that keeps the row between its neighbours leaves it where it was.
    f.store.AddOrUpdateVozavIvavId(1, clip("a", "01/01/2020", "N"));
    EXPECT_EQ(f.IndexIds(2), (std::vector<std::string>{"b", "a", "c"}));
    // The row standing last is taken out and placed again.
    f.store.AddOrUpdateVozavIvavId(1, clip("c", "12/31/2027", "0"));
    EXPECT_EQ(f.IndexIds(2), (std::vector<std::string>{"c", "b", "a"}));
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// At sizes where blocks gather in many groups that split and empty out: positions, removals and
// the order of equal keys stay those of one flat list and of the station's probing search.
TEST(SortedIndexes, GroupsOfBlocksKeepPositionsAndTheKeepersOrderAtScale) {
    constexpr int32_t kRows = 40000;
    std::mt19937 rng(23);
    // Texts with long shared heads (compared in full) and short ones, many of them equal.
    std::vector<std::string> texts(kRows + 1);
    std::vector<IndexKey> keys(kRows + 1);
    for (int32_t r = 1; r <= kRows; ++r) {
        const int v = std::uniform_int_distribution<int>(0, 700)(rng);
        texts[static_cast<size_t>(r)] = v % 3 == 0 ? "a long shared head of text " + std::to_string(v % 97)
                                                   : std::to_string(v);
        keys[static_cast<size_t>(r)] = TextKey(texts[static_cast<size_t>(r)]);
    }
    VozavIvavIndex placed, probed;
    placed.Reset(kRows);
    probed.Reset(kRows);
    for (int32_t r = 1; r <= kRows; ++r) {
        const IndexKey& key = keys[static_cast<size_t>(r)];
        const std::string& text = texts[static_cast<size_t>(r)];
        auto full = [&](int32_t other) { return text.compare(texts[static_cast<size_t>(other)]) < 0 ? -1 : text == texts[static_cast<size_t>(other)] ? 0 : 1; };
        const int32_t at = placed.PlaceInOrder(r, key, full);
        const int32_t want = probed.SearchPosition(
            probed.Count() + 1,
            [&](const int32_t& other, const IndexKey& other_key) {
                if (key.hi != other_key.hi) return key.hi < other_key.hi ? -1 : 1;
                if (key.lo != other_key.lo) return key.lo < other_key.lo ? -1 : 1;
                return key.Complete() ? 0 : full(other);
            },
            [](const IndexKey&, const IndexKey&) { return 0; });
        ASSERT_EQ(at, want) << r;
        ASSERT_TRUE(probed.InsertAt(want, r, key));
    }
    ASSERT_EQ(placed.Rows(), probed.Rows());
    // Removing most rows empties whole groups; every position stays right.
    std::vector<int32_t> model = placed.Rows();
    for (int k = 0; k < 36000; ++k) {
        const size_t at = std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng);
        if (k % 500 == 0) ASSERT_EQ(placed.PositionOf(model[at]), static_cast<int32_t>(at) + 1);
        ASSERT_TRUE(placed.Remove(model[at]));
        model.erase(model.begin() + static_cast<long>(at));
    }
    EXPECT_EQ(placed.Rows(), model);
    for (size_t i = 0; i < model.size(); i += 37) EXPECT_EQ(placed.At(static_cast<int32_t>(i) + 1), model[i]);
    // And it fills up again around what is left.
    for (int32_t r = 1; r <= kRows; ++r) {
        if (placed.Contains(r)) continue;
        const int32_t pos = std::uniform_int_distribution<int32_t>(1, placed.Count() + 1)(rng);
        ASSERT_TRUE(placed.InsertAt(pos, r, keys[static_cast<size_t>(r)]));
        model.insert(model.begin() + (pos - 1), r);
    }
    EXPECT_EQ(placed.Rows(), model);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// Texts longer than a sort key reaches, equal but for their ends or their case.
std::string VeryLongText(ClipMaker& make) {
    static const char* heads[] = {"Commercial spot for the summer season of ", "COMMERCIAL SPOT FOR THE SUMMER SEASON OF ",
                                  "Commercial spot for the summer season ", "Ωmega commercial spot for the summer "};
    static const char* tails[] = {"Acme", "acme", "Beta", "", "Zeta 2", "zeta 10", "Ωmega", "ωMEGA"};
    return std::string(heads[make.Pick(4)]) + tails[make.Pick(8)];
}

VozavIvavId LoadClip(ClipMaker& make, const std::string& id, bool late_kill_dates) {
    VozavIvavId r = make.Clip(id);
    if (make.Pick(3) == 0) r.Title = VeryLongText(make);
    if (make.Pick(4) == 0) r.Description = VeryLongText(make);
    if (make.Pick(5) == 0) r.ExtID = VeryLongText(make);
    // A kill date after the one every index keeps last leaves the kill-date index out of plain
    // order: that index then takes its rows one by one.
    if (!late_kill_dates && r.KillDate > DateSerial(2027, 12, 31)) r.KillDate = DateSerial(2027, 12, 31);
    return r;
}

// A full load placed at once when it ends (or when a reader comes first, with rows already in
// the indexes) gives every index the order of placing each row as it came, ties, case twins,
// Unicode, long shared heads and empty fields included; and the indexes keep working through
// the changes, deletions and new clips that follow. The reference model takes each row as it
// comes, from a second store that places every row at once.
TEST(SortedIndexes, AFullLoadPlacedAtOnceGivesTheOrdersOfPlacingEachRowAsItCame) {
    struct Case {
        const char* name;
        uint32_t seed;
        bool late_kill_dates;
        int reads;    // readers that come while the load runs
        int again_every;   // every n-th clip of a load is one listed before (0: none)
        bool reload;       // a second full load over the first one
        int placed_at_once;   // indexes at least that take the first load at once
    };
    const Case cases[] = {
        {"one load, read at its end", 31, false, 0, 0, false, 21},
        {"late kill dates", 32, true, 0, 0, false, 20},
        {"readers and IDs listed again during the load", 33, false, 3, 900, false, 21},
        {"a second full load over the first", 34, false, 1, 0, true, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture loaded(20000), single(20000);
        loaded.domains[1].LongIDs = single.domains[1].LongIDs = true;
        Model m;
        ClipMaker make(c.seed);
        std::vector<std::string> ids;
        auto store = [&](const VozavIvavId& clip) {
            loaded.store.AddOrUpdateVozavIvavId(1, clip);
            single.store.AddOrUpdateVozavIvavId(1, clip);
            const int32_t r = single.store.FindRow(1, clip.ID);
            ASSERT_GT(r, 0);
            m.Store(r, single.T().Clip(r));
        };
        auto full_load = [&](int first, int count) {
            loaded.domains[1].ListInProgress = true;
            std::vector<int> read_at;
            for (int k = 0; k < c.reads; ++k) read_at.push_back(make.Pick(count));
            for (int k = 0; k < count; ++k) {
                // Some IDs come twice: an update in the middle of the load.
                const bool again = c.again_every > 0 && k % c.again_every == c.again_every - 1;
                const std::string id = "B" + std::to_string(first + (again ? k / 3 : k));
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
                store(LoadClip(make, id, c.late_kill_dates));
                if (::testing::Test::HasFatalFailure()) return;
                if (std::find(read_at.begin(), read_at.end(), k) != read_at.end()) ExpectSame(m, loaded, "a read during the load");
            }
            loaded.domains[1].ListInProgress = false;
            ExpectSame(m, loaded, "at the end of the load");
        };
        full_load(0, 4000);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_GE(loaded.store.IndexesPlacedAtOnce(), static_cast<uint64_t>(c.placed_at_once));
        if (c.reload) {
            // The same IDs listed again with new values, and new ones among them.
            full_load(2000, 4000);
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Stores, changes and deletions one at a time after the load.
        for (int op = 0; op < 1500; ++op) {
            const int what = make.Pick(10);
            if (what < 6) {
                const std::string id = what < 3 ? "N" + std::to_string(op)
                                                : ids[static_cast<size_t>(make.Pick(static_cast<int>(ids.size())))];
                if (what < 3) ids.push_back(id);
                store(LoadClip(make, id, c.late_kill_dates));
                if (::testing::Test::HasFatalFailure()) return;
            } else {
                const size_t k = static_cast<size_t>(make.Pick(static_cast<int>(ids.size())));
                const int32_t r = single.store.FindRow(1, Id8(ids[k]));
                loaded.store.DeleteVozavIvavId(1, Id8(ids[k]));
                single.store.DeleteVozavIvavId(1, Id8(ids[k]));
                m.Delete(r);
                ids.erase(ids.begin() + static_cast<long>(k));
            }
            if (op % 250 == 0) ExpectSame(m, loaded, "after op " + std::to_string(op));
            if (::testing::Test::HasFatalFailure()) return;
        }
        ExpectSame(m, loaded, "after the changes");
        ExpectSame(m, single, "one by one, after the changes");
        for (int i = 1; i <= 21; ++i) {
            // Every row is found at its position again.
            const VozavIvavIndex& ix = loaded.T().Index[static_cast<size_t>(i)];
            for (int32_t p = 1; p <= ix.Count(); p += 97) ASSERT_EQ(ix.PositionOf(ix.At(p)), p) << i;
        }
    }
}

// A full load whose columns hold thousands of distinct long texts sharing their first bytes (a
// news catalogue's external IDs and descriptions) is numbered by sorting the texts and told apart
// by what each adds to its key: the orders are those of placing each row as it came, for texts
// that differ within the first 28 bytes, only beyond them, by case alone and in Unicode, and
// again for a second load over the first.
TEST(SortedIndexes, AFullLoadOfManyLongTextsSharingTheirHeadsKeepsTheOrdersOfPlacingEachRow) {
    std::mt19937 rng(77);
    auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
    static const char* heads[] = {"highlights_", "HIGHLIGHTS_", "Evening news promo ", "evening NEWS promo ",
                                  "Summer sale opener with the long tail of ", "Ωmega highlights_"};
    auto long_text = [&]() {
        std::string v = std::string(heads[pick(6)]) + std::to_string(pick(40000));
        // Some texts run past the 28 bytes the tails hold and differ only there.
        if (pick(4) == 0) v += " and the rest of the story told at length, part " + std::to_string(pick(30));
        return v;
    };
    StoreFixture loaded(12000), single(12000);
    loaded.domains[1].LongIDs = single.domains[1].LongIDs = true;
    auto full_load = [&](int first, int count) {
        loaded.domains[1].ListInProgress = true;
        for (int k = 0; k < count; ++k) {
            VozavIvavId clip;
            clip.ID = "N" + std::to_string(first + k);
            clip.ExtID = long_text();
            clip.ExtFamilyID = pick(3) == 0 ? long_text() : clip.ExtID;
            clip.Description = long_text();
            clip.Title = pick(2) == 0 ? long_text() : "";
            clip.Duration = "00:00:30;00";
            loaded.store.AddOrUpdateVozavIvavId(1, clip);
            single.store.AddOrUpdateVozavIvavId(1, clip);
        }
        loaded.domains[1].ListInProgress = false;
        for (int i = 1; i <= 21; ++i) {
            EXPECT_EQ(loaded.T().Index[static_cast<size_t>(i)].Rows(), single.T().Index[static_cast<size_t>(i)].Rows())
                << "index " << i;
        }
    };
    full_load(0, 5000);
    // The same IDs again with new texts and new IDs among them: the indexes hold entries then.
    full_load(2500, 5000);
    EXPECT_GE(loaded.store.IndexesPlacedAtOnce(), 40u);
}

// A full load as large as a station's catalogue shares its indexes among threads, each index's
// work memory in an arena of its own: the orders are those of placing each row as it came, for a
// first load and for a second one over it (IDs listed again with new values among new ones).
TEST(SortedIndexes, AFullLoadSharedAmongThreadsGivesTheOrdersOfPlacingEachRowAsItCame) {
    constexpr int kClips = 36000;
    StoreFixture loaded(kClips + 20000), single(kClips + 20000);
    loaded.domains[1].LongIDs = single.domains[1].LongIDs = true;
    ClipMaker a(5), b(5);
    auto full_load = [&](int first) {
        loaded.domains[1].ListInProgress = true;
        for (int k = 0; k < kClips; ++k) {
            const std::string id = "S" + std::to_string(first + k);
            loaded.store.AddOrUpdateVozavIvavId(1, a.Clip(id));
            single.store.AddOrUpdateVozavIvavId(1, b.Clip(id));
        }
        loaded.domains[1].ListInProgress = false;
        ASSERT_EQ(loaded.T().RowCount, single.T().RowCount);
        for (int i = 1; i <= 21; ++i) {
            ASSERT_EQ(loaded.T().Index[static_cast<size_t>(i)].Rows(), single.T().Index[static_cast<size_t>(i)].Rows())
                << "index " << i;
        }
    };
    full_load(0);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_GE(loaded.store.IndexesPlacedAtOnce(), 20u);
    full_load(kClips / 2);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_GE(loaded.store.IndexesPlacedAtOnce(), 40u);
    // Rows found at their positions again after the load.
    for (int i = 1; i <= 21; ++i) {
        const VozavIvavIndex& ix = loaded.T().Index[static_cast<size_t>(i)];
        for (int32_t p = 1; p <= ix.Count(); p += 997) ASSERT_EQ(ix.PositionOf(ix.At(p)), p) << i;
    }
}

// The index alone: batches placed at once into an empty index and beside held entries give the
// positions of placing each row in turn, over long runs of equal keys and short ones.
TEST(SortedIndexes, ABatchPlacedAtOnceTakesThePlacesOfTheKeepersSearches) {
    std::mt19937 rng(41);
    for (int distinct : {1, 3, 40, 2000, 6000}) {
        SCOPED_TRACE("distinct values " + std::to_string(distinct));
        VozavIvavIndex at_once, in_turn;
        constexpr int32_t kRows = 9000;
        at_once.Reset(kRows);
        in_turn.Reset(kRows);
        std::vector<uint32_t> value(kRows + 1);
        for (auto& v : value) v = std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(distinct) - 1)(rng);
        int32_t next = 1;
        std::vector<IndexKey> rank_keys;
        for (int v = 0; v < distinct; ++v) rank_keys.push_back(NumberKey(static_cast<uint64_t>(v)));
        for (int32_t batch_size : {1, 700, 64, 5000, 3235}) {
            std::vector<int32_t> rows;
            std::vector<uint32_t> ranks;
            for (int32_t k = 0; k < batch_size; ++k, ++next) {
                rows.push_back(next);
                ranks.push_back(value[static_cast<size_t>(next)]);
                ASSERT_GT(in_turn.PlaceInOrder(next, rank_keys[value[static_cast<size_t>(next)]], [](int32_t) { return 0; }), 0);
            }
            std::vector<uint32_t> held;
            for (int32_t r : at_once.Rows()) held.push_back(value[static_cast<size_t>(r)]);
            ASSERT_TRUE(at_once.PlaceBatch(rows, ranks, rank_keys, held, false));
            ASSERT_EQ(at_once.Rows(), in_turn.Rows()) << "after a batch of " << batch_size;
            for (int32_t p = 1; p <= at_once.Count(); p += 101) ASSERT_EQ(*at_once.KeyAt(p), *in_turn.KeyAt(p));
        }
        // Held entries out of rank order are refused, the index left as it was.
        std::vector<uint32_t> held;
        for (int32_t r : at_once.Rows()) held.push_back(value[static_cast<size_t>(r)]);
        if (distinct > 1) {
            std::reverse(held.begin(), held.end());
            const std::vector<int32_t> before = at_once.Rows();
            const std::vector<int32_t> one_row{0};
            const std::vector<uint32_t> one_rank{0};
            EXPECT_FALSE(at_once.PlaceBatch(one_row, one_rank, rank_keys, held, false));
            EXPECT_EQ(at_once.Rows(), before);
        }
    }
}

}  // namespace
}  // namespace qvx
