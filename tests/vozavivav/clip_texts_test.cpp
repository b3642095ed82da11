// The domain's text table and ID map: every text and ID found again exactly, through probes that
// share a slot and a hash tag, growth of the table and of the text references, long texts, IDs
// taken out and stored again, and the kill-date status read once per clock millisecond.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "store_fixture.h"

namespace qvx {
namespace {

// Two different texts made by make(i) whose hashes agree on the bits given by key(hash): the
// first pair the birthday search meets.
template <typename Make, typename Key>
std::pair<std::string, std::string> SameKeyPair(Make make, Key key) {
    std::unordered_map<uint64_t, std::string> seen;
    for (int i = 0;; ++i) {
        std::string text = make(i);
        auto [it, fresh] = seen.emplace(key(ClipTexts::Hash(text)), text);
        if (!fresh && it->second != text) return {it->second, text};
    }
}

TEST(ClipTextTable, EveryTextComesBackFromItsReferenceAndOnlyOnce) {
    const std::vector<std::string> texts = {
        "a", "b", "ab", "ba", "abc", "abcd", "abcde", "abcdefg", "abcdefgh", "abcdefghi",
        "0123456789abcdef", "0123456789abcdefg", "0123456789abcdeg", std::string("a\0b", 3),
        std::string("a\0c", 3), std::string(3, '\0'), "\xE9t\xE9", "\xC3\xA9t\xC3\xA9",
        std::string(254, 'x'), std::string(255, 'x'), std::string(256, 'x'),
        std::string(254, 'x') + "y", std::string(1000, 'z'), std::string(200000, 'w'),
        "00:00:30;00", "00:00:30;01", "Agency 1", "Agency 10", "Agency 1 "};
    ClipTexts x;
    EXPECT_EQ(x.Intern(""), 0u);
    EXPECT_EQ(x.Find("a"), 0u);
    std::map<std::string, ClipText> refs;
    for (const std::string& t : texts) refs[t] = x.Intern(t);
    EXPECT_EQ(x.Count(), texts.size());
    std::set<ClipText> distinct;
    for (const std::string& t : texts) {
        SCOPED_TRACE(t.substr(0, 20));
        const ClipText r = refs[t];
        EXPECT_NE(r, 0u);
        distinct.insert(r);
        EXPECT_EQ(x.Text(r), t);
        EXPECT_EQ(x.Intern(t), r);
        EXPECT_EQ(x.Find(t), r);
    }
    EXPECT_EQ(distinct.size(), texts.size());
    EXPECT_EQ(x.Count(), texts.size());
    EXPECT_EQ(x.Find("abcdefgx"), 0u);
    EXPECT_EQ(x.Find(std::string(255, 'y')), 0u);
    EXPECT_EQ(x.Text(0), "");
    EXPECT_EQ(x.Text(static_cast<ClipText>(x.TextBytes() + 5)), "");

    // A copy holds the same texts and goes its own way; a cleared table holds none.
    ClipTexts copy = x;
    EXPECT_EQ(copy.Text(refs["Agency 10"]), "Agency 10");
    const ClipText added = copy.Intern("only in the copy");
    EXPECT_EQ(x.Find("only in the copy"), 0u);
    EXPECT_EQ(copy.Find("only in the copy"), added);
    x.Clear();
    EXPECT_EQ(x.Count(), 0u);
    EXPECT_EQ(x.Text(refs["Agency 10"]), "");
    EXPECT_EQ(x.Find("Agency 10"), 0u);
    EXPECT_EQ(x.Intern("Agency 10"), 1u);
    EXPECT_EQ(copy.Text(refs["Agency 10"]), "Agency 10");
}

TEST(ClipTextTable, TextsSharingASlotAndATagAreToldApartByTheirBytes) {
    // The first table has 64 slots and references of 16 bits: the slot is the hash's low 6 bits,
    // the tag the top 16 bits of its upper half.
    auto key = [](uint64_t h) { return (h & 63) | (h >> 48) << 6; };
    const auto [a, b] = SameKeyPair([](int i) { return "Spot " + std::to_string(i); }, key);
    // And a third text in the same slot with another tag.
    std::string c;
    for (int i = 0; c.empty(); ++i) {
        const std::string t = "Promo " + std::to_string(i);
        const uint64_t h = ClipTexts::Hash(t);
        if ((h & 63) == (ClipTexts::Hash(a) & 63) && key(h) != key(ClipTexts::Hash(a))) c = t;
    }
    ClipTexts x;
    const ClipText rc = x.Intern(c), ra = x.Intern(a);
    EXPECT_EQ(x.Find(b), 0u);
    const ClipText rb = x.Intern(b);
    EXPECT_EQ(x.SlotCount(), 64u);
    EXPECT_EQ(x.ReferenceBits(), 16);
    EXPECT_NE(ra, rb);
    EXPECT_EQ(x.Intern(a), ra);
    EXPECT_EQ(x.Intern(b), rb);
    EXPECT_EQ(x.Intern(c), rc);
    EXPECT_EQ(x.Text(rb), b);
    EXPECT_EQ(x.Count(), 3u);
}

TEST(ClipTextTable, GrowingTheTableAndTheReferencesLosesNoText) {
    // A catalogue's worth of texts of every length: the table doubles many times and the
    // references outgrow 16 bits (the tags give up their low bits as they do).
    std::mt19937 rng(7);
    ClipTexts x;
    std::vector<std::pair<std::string, ClipText>> held;
    for (int i = 0; i < 60000; ++i) {
        std::string t = "clip " + std::to_string(i);
        t.append(static_cast<size_t>(rng() % 40), static_cast<char>('a' + i % 26));
        if (i % 5000 == 0) t.append(300 + static_cast<size_t>(i), 'L');   // a long text now and then
        held.emplace_back(t, x.Intern(t));
        // Texts already held come back as they are while the table grows.
        const auto& old = held[rng() % held.size()];
        ASSERT_EQ(x.Intern(old.first), old.second) << i;
    }
    EXPECT_EQ(x.Count(), held.size());
    EXPECT_GE(x.ReferenceBits(), 21);
    EXPECT_GE(x.SlotCount() * 3, held.size() * 4);
    for (const auto& [t, r] : held) {
        ASSERT_EQ(x.Text(r), t);
        ASSERT_EQ(x.Find(t), r);
    }
    EXPECT_EQ(x.Find("clip 60000"), 0u);
}

TEST(ClipTextTable, PageMemoryGrowsKeepingItsBytesAndStartsZeroed) {
    PageMemory m;
    m.Grow(100);
    ASSERT_GE(m.size(), 100u);
    std::memcpy(m.data(), "clip texts", 10);
    m.Grow(8 << 20);
    ASSERT_GE(m.size(), size_t{8} << 20);
    EXPECT_EQ(std::string(m.data(), 10), "clip texts");
    EXPECT_EQ(m.data()[(8 << 20) - 1], 0);
    m.Take(1 << 20, 1 << 20);
    PageMemory copy = m;
    EXPECT_EQ(std::string(copy.data(), 10), "clip texts");
    m.Fresh(4 << 20, true);   // two large pages' worth, on a large-page boundary
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.data()) % (2 << 20), 0u);
    EXPECT_EQ(m.data()[0], 0);
    EXPECT_EQ(m.data()[(4 << 20) - 1], 0);
    m.Release();
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(std::string(copy.data(), 10), "clip texts");
}

// The tag bits of an ID's slot for a table of the given capacity (as the store takes them).
uint64_t IdKey(uint64_t h, int32_t capacity) {
    const int row_bits = std::bit_width(static_cast<uint32_t>(capacity));
    return (h & 63) | ((h >> 32) & 0x7FFFFFFFu) >> row_bits << 6;
}

TEST(ClipIdMap, IdsSharingASlotAndATagFindTheirOwnRowsThroughTakenOutRows) {
    StoreFixture f(10000);
    const auto [a, b] = SameKeyPair([](int i) { return Id8("X" + std::to_string(i)); },
                                    [](uint64_t h) { return IdKey(h, 10000); });
    std::string c;   // a third ID of the same key, never stored
    for (int i = 0; c.empty(); ++i) {
        const std::string id = Id8("Y" + std::to_string(i));
        if (IdKey(ClipTexts::Hash(id), 10000) == IdKey(ClipTexts::Hash(a), 10000)) c = id;
    }
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(a));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(b));
    EXPECT_EQ(f.store.FindRow(1, a), 1);
    EXPECT_EQ(f.store.FindRow(1, b), 2);
    EXPECT_EQ(f.store.FindRow(1, c), 0);
    // The first taken out: the second is found past its mark, and the first comes back in it.
    f.store.DeleteVozavIvavId(1, a);
    EXPECT_EQ(f.store.FindRow(1, a), 0);
    EXPECT_EQ(f.store.FindRow(1, b), 2);
    VozavIvavId again = StoreFixture::Clip(b);
    again.Description = "changed";
    f.store.AddOrUpdateVozavIvavId(1, again);
    EXPECT_EQ(f.T().RowCount, 1);
    EXPECT_EQ(f.T().Clip(2).Description, "changed");
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(c));
    EXPECT_EQ(f.store.FindRow(1, c), 1);
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(a));
    EXPECT_EQ(f.store.FindRow(1, a), 3);
    EXPECT_EQ(f.store.FindRow(1, b), 2);
    EXPECT_EQ(f.T().RowCount, 3);
}

TEST(ClipIdMap, StoresAndDeletionsThroughGrowthKeepEveryIdOnItsRow) {
    // A table filled to its last row (the row numbers use every bit the capacity leaves them),
    // with deletions, stores again and a full load on top, checked against a plain map.
    for (const int32_t capacity : {1024, 3000}) {
        SCOPED_TRACE(capacity);
        StoreFixture f(capacity);
        std::map<std::string, int32_t> model;
        std::mt19937 rng(static_cast<uint32_t>(capacity));
        auto store = [&](const std::string& id) {
            f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(id));
            model[id] = f.store.FindRow(1, id);
        };
        for (int i = 0; i < capacity - 1; ++i) store(Id8("C" + std::to_string(i)));
        EXPECT_EQ(f.T().RowCount, capacity - 1);
        for (int i = 0; i < capacity - 1; i += 3) {
            const std::string id = Id8("C" + std::to_string(i));
            f.store.DeleteVozavIvavId(1, id);
            model.erase(id);
        }
        f.domains[1].ListInProgress = true;
        for (int i = 0; i < capacity / 3; ++i) store(Id8("D" + std::to_string(rng() % 100000)));
        f.domains[1].ListInProgress = false;
        f.store.FlushPendingRows(1);
        std::set<int32_t> rows;
        for (const auto& [id, row] : model) {
            ASSERT_GT(row, 0) << id;
            ASSERT_EQ(f.store.FindRow(1, id), row) << id;
            ASSERT_EQ(f.T().Clip(row).KeyID, id);
            rows.insert(row);
        }
        EXPECT_EQ(rows.size(), model.size());
        EXPECT_EQ(f.T().RowCount, static_cast<int32_t>(model.size()));
        EXPECT_EQ(f.store.FindRow(1, Id8("C0")), 0);
        EXPECT_EQ(f.store.FindRow(1, Id8("none")), 0);
        // Cleared, the domain finds nothing and stores afresh from row 1.
        f.store.ClearVozavIvavDomain(1);
        EXPECT_EQ(f.store.FindRow(1, Id8("C1")), 0);
        f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip(Id8("C1")));
        EXPECT_EQ(f.store.FindRow(1, Id8("C1")), 1);
    }
}

TEST(ClipIdMap, AnAsciiIdIsItsOwnCodeAndFamilyAndAByteIdIsReadInTheCodePage) {
    StoreFixture f;
    VozavIvavId own = StoreFixture::Clip("AB12");
    VozavIvavId sub = StoreFixture::Clip("AB12_1");
    sub.FamilyID = own.ID;
    sub.OwnParent = false;
    VozavIvavId latin = StoreFixture::Clip("\xC9T\xC9");
    for (const VozavIvavId& c : {own, sub, latin}) f.store.AddOrUpdateVozavIvavId(1, c);
    const VozavIvavRow* r = f.T().Row(1);
    EXPECT_EQ(r->Code, r->KeyID);
    EXPECT_EQ(r->Family, r->KeyID);
    EXPECT_EQ(f.T().Row(2)->Family, r->KeyID);
    const std::string utf8 = "\xC3\x89T\xC3\x89" + std::string(5, '\0');   // the ID's NUL padding too
    EXPECT_EQ(f.T().Clip(3).Code, utf8);
    EXPECT_EQ(f.T().Clip(3).Family, utf8);
    EXPECT_EQ(f.T().Clip(3).KeyID, Id8("\xC9T\xC9"));
}

TEST(ClipStatus, TheKillDateIsComparedWithTheClockOfTheMillisecondTheRowIsStoredIn) {
    StoreFixture f;   // 1 January 2026, 08:00:00.000
    const DateValue half_second_on = DateSerial(2026, 1, 1) + DateValue::Days{(8 * 3600.0 + 0.5) / 86400.0};
    auto clip = [&](const std::string& id) {
        VozavIvavId c = StoreFixture::Clip(id);
        c.KillDate = half_second_on;
        return c;
    };
    f.store.AddOrUpdateVozavIvavId(1, clip("A"));
    f.store.AddOrUpdateVozavIvavId(1, clip("B"));
    EXPECT_EQ(f.T().Row(1)->Status, 0);
    EXPECT_EQ(f.T().Row(2)->Status, 0);
    f.clock.Advance(std::chrono::milliseconds(499));
    f.store.AddOrUpdateVozavIvavId(1, clip("C"));
    EXPECT_EQ(f.T().Row(3)->Status, 0);
    f.clock.Advance(std::chrono::milliseconds(2));
    f.store.AddOrUpdateVozavIvavId(1, clip("D"));
    f.store.AddOrUpdateVozavIvavId(1, clip("A"));   // stored again: passed now
    EXPECT_EQ(f.T().Row(4)->Status, 1);
    EXPECT_EQ(f.T().Row(1)->Status, 1);
    EXPECT_EQ(f.T().Row(2)->Status, 0);
}

}  // namespace
}  // namespace qvx
