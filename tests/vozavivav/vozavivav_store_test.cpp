// The clip tables: storing, updating, deleting and clearing rows, the overflow rule, full loads,
// and the domain agency and type lists.
#include <gtest/gtest.h>

#include <map>

#include "store_fixture.h"

namespace qvx {
namespace {

TEST(VozavIvavTable, SizeCodeZeroHoldsOneRowLessThanItsCapacityThenOverflowsOnce) {
    StoreFixture f(10);
    f.domains[1].MaxRecords = 0;
    for (int i = 1; i <= 9; ++i) f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID" + std::to_string(i)));
    EXPECT_EQ(f.T().RowCount, 9);
    EXPECT_TRUE(f.services.Boxes().empty());

    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID10"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID11"));
    EXPECT_EQ(f.T().RowCount, 9);
    ASSERT_EQ(f.services.Boxes().size(), 1u);   // the second record is dropped without a word
    EXPECT_EQ(f.services.Boxes()[0].box.title, "VozavIvav Overflow!!!");
    EXPECT_EQ(f.services.Boxes()[0].box.text,
              "The VozavIvav has gone over the allowed ID count.  No new ID's will be added.  QVX has "
              "automatically reconfigured for a larger VozavIvav.  You must restart QVX now for these "
              "changes to be applied.");
    EXPECT_EQ(f.saved, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(f.domains[1].MaxRecords, 1);

    // Updates still succeed; a deletion frees a row that a new ID then takes.
    VozavIvavId changed = StoreFixture::Clip("ID3");
    changed.Description = "changed";
    f.store.AddOrUpdateVozavIvavId(1, changed);
    EXPECT_EQ(f.T().Clip(f.store.FindRow(1, Id8("ID3"))).Description, "changed");
    f.store.DeleteVozavIvavId(1, Id8("ID5"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID12"));
    EXPECT_EQ(f.store.FindRow(1, Id8("ID12")), 5);
    EXPECT_EQ(f.services.Boxes().size(), 1u);
}

// A larger size that could not be saved is not promised after a restart: the box says why.
TEST(VozavIvavTable, AnOverflowWhoseSettingsCannotBeSavedSaysSo) {
    StoreFixture f(1);
    f.save_error = "Permission denied";
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID1"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("ID2"));
    ASSERT_EQ(f.services.Boxes().size(), 1u);
    EXPECT_EQ(f.services.Boxes()[0].box.title, "VozavIvav Overflow!!!");
    EXPECT_EQ(f.services.Boxes()[0].box.text,
              "The VozavIvav has gone over the allowed ID count.  No new ID's will be added.  QVX could not save a "
              "larger VozavIvav in QVX.INI (Permission denied): a restart would not make it larger.  Make QVX.INI "
              "writable, then set a larger VozavIvav size for this domain in the server settings.");
}

TEST(VozavIvavTable, SizeCodeStopsAtFifteenAndAnUnusedDomainOverflowsAtOnce) {
    StoreFixture f(0);
    f.domains[2].MaxRecords = 15;
    f.domains[3].MaxRecords = 4;
    f.store.AddOrUpdateVozavIvavId(2, StoreFixture::Clip("A"));
    f.store.AddOrUpdateVozavIvavId(3, StoreFixture::Clip("A"));
    EXPECT_EQ(f.saved, (std::vector<std::pair<int, int>>{{2, 15}, {3, 5}}));
    EXPECT_EQ(f.T(2).RowCount, 0);
    EXPECT_EQ(f.services.Boxes().size(), 2u);
}

TEST(VozavIvavTable, AnIdListedTwiceDuringAFullLoadGetsOneRow) {
    StoreFixture f;
    f.domains[1].ListInProgress = true;
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("A"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("B"));
    VozavIvavId again = StoreFixture::Clip("A");
    again.Description = "second listing";
    f.store.AddOrUpdateVozavIvavId(1, again);
    EXPECT_EQ(f.T().RowCount, 2);
    EXPECT_EQ(f.T().AppendCount, 2);
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(f.T().Index[static_cast<size_t>(i)].Count(), 2) << i;
    EXPECT_EQ(f.T().Clip(1).Description, "second listing");
    f.store.DeleteVozavIvavId(1, Id8("A"));
    EXPECT_EQ(f.T().RowCount, 1);
    EXPECT_EQ(f.store.FindRow(1, Id8("A")), 0);
}

TEST(VozavIvavTable, RowTakesCodeAndFamilyByTheDomainsIdFormAndItsStatusFromTheKillDate) {
    struct Row {
        const char* kill;
        uint8_t status;
    };
    const Row rows[] = {
        {"12/31/2025", 1},   // past
        {"01/01/2026", 1},   // today: counts from its midnight
        {"01/02/2026", 0},
        {"nonsense", 1},     // not a date: date 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kill);
        StoreFixture f;
        VozavIvavId rec = StoreFixture::Clip("SUB1");
        rec.FamilyID = Id8("PARENT");
        rec.OwnParent = false;
        rec.ExtID = "A long clip name";
        rec.ExtFamilyID = "The parent's long name";
        rec.KillDate = ClipDate(r.kill);
        f.store.AddOrUpdateVozavIvavId(1, rec);
        f.domains[2].LongIDs = true;
        f.store.AddOrUpdateVozavIvavId(2, rec);
        const VozavIvavClip a = f.T(1).Clip(1);
        const VozavIvavClip b = f.T(2).Clip(1);
        EXPECT_EQ(a.Status, r.status);
        EXPECT_EQ(a.Code, Id8("SUB1"));
        EXPECT_EQ(a.Family, Id8("PARENT"));
        EXPECT_EQ(b.Code, "A long clip name");
        EXPECT_EQ(b.Family, "The parent's long name");
        EXPECT_EQ(a.IDType, 1);
    }
}

TEST(VozavIvavTable, DeletingAnUnknownIdChangesNothingAndClearingEmptiesEverything) {
    StoreFixture f;
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("A"));
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("B"));
    f.store.BuildVozavIvavView(1, "", 0, true);
    ASSERT_FALSE(f.T().ViewStale);
    f.store.DeleteVozavIvavId(1, Id8("Z"));
    f.store.DeleteVozavIvavId(1, "A");   // IDs compare exactly: the padded form is the key
    EXPECT_FALSE(f.T().ViewStale);
    EXPECT_EQ(f.T().RowCount, 2);

    f.store.ClearVozavIvavDomain(1);
    EXPECT_EQ(f.T().RowCount, 0);
    EXPECT_EQ(f.T().ViewCount, 0);
    EXPECT_EQ(f.T().AppendCount, 0);
    EXPECT_EQ(f.T().ViewSortKey, -1);
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(f.T().Index[static_cast<size_t>(i)].At(1), 0);
    f.store.AddOrUpdateVozavIvavId(1, StoreFixture::Clip("C"));
    EXPECT_EQ(f.store.FindRow(1, Id8("C")), 1);
    f.store.BuildVozavIvavView(1, "", 0, true);
    EXPECT_EQ(f.store.ViewRows(1), (std::vector<int32_t>{1}));
}

TEST(VozavIvavTable, DomainsOutsideOneToEightChangeNothing) {
    StoreFixture f;
    for (int d : {0, 9, -1}) {
        f.store.AddOrUpdateVozavIvavId(d, StoreFixture::Clip("A"));
        f.store.DeleteVozavIvavId(d, Id8("A"));
        f.store.ClearVozavIvavDomain(d);
        f.store.BuildVozavIvavView(d, "", 0, true);
        f.store.AddDomainType(d, "X");
        EXPECT_EQ(f.store.Table(d), nullptr);
    }
}

// --- Agency and type lists ---------------------------------------------------------------------

TEST(DomainLists, TextsAreCleanedListedOnceAndGetTheirTreeNodes) {
    StoreFixture f;
    f.store.AddDomainType(1, "  News[1]  ");
    f.store.AddDomainType(1, "News 1");
    f.store.AddDomainType(1, "news 1");
    f.store.AddDomainType(1, "[]^`{}");     // cleans to nothing
    f.store.AddDomainAgency(1, "@home");
    f.store.AddDomainType(1, "@home");
    f.store.AddDomainAgency(1, "Café");     // é is in the code page above 122: a blank
    EXPECT_EQ(f.T().TypeCount, 3);
    EXPECT_EQ(f.T().Types[1], "News 1");
    EXPECT_EQ(f.T().Types[2], "news 1");
    EXPECT_EQ(f.T().Types[3], "@home");
    EXPECT_EQ(f.T().AgencyCount, 1);
    EXPECT_EQ(f.T().Agencies[1], "Caf");
    ASSERT_EQ(f.tree_nodes.size(), 4u);
    EXPECT_EQ(f.tree_nodes[0], (std::array<std::string, 3>{"P01C08I0", "P01C08I1", "News 1"}));
    EXPECT_EQ(f.tree_nodes[3], (std::array<std::string, 3>{"P01C04I0", "P01C04I1", "Caf"}));
}

TEST(DomainLists, UnicodeDomainsKeepTextsAsTheyAreAndListsGrowByAHundredAndSurviveAClear) {
    StoreFixture f;
    f.domains[1].Unicode = true;
    f.store.AddDomainAgency(1, " Ünïcødé Ω ");
    EXPECT_EQ(f.T().Agencies[1], " Ünïcødé Ω ");
    for (int i = 1; i <= 102; ++i) f.store.AddDomainType(1, "T" + std::to_string(i));
    EXPECT_EQ(f.T().Types.size(), 203u);   // elements 0..202
    f.store.ClearVozavIvavDomain(1);
    EXPECT_EQ(f.T().TypeCount, 102);
    EXPECT_EQ(f.T().AgencyCount, 1);
}

TEST(DomainLists, ClipInformationOffersAgencyOnlyOutsideExtendedDomains) {
    StoreFixture f;
    std::string block(94, ' ');
    block.replace(73, 4, "ACME");
    block.replace(89, 2, "AD");
    block[44] = 2;
    VozavIvavId r = StoreFixture::Clip("A");
    f.store.ParseClipInfo(1, r, block);
    f.domains[2].ExtendedIDs = true;
    f.store.ParseClipInfo(2, r, block);
    f.store.ParseClipInfo(3, r, block.substr(0, 44));   // stops before the rate byte: no offers
    EXPECT_EQ(f.T(1).AgencyCount, 1);
    EXPECT_EQ(f.T(1).TypeCount, 1);
    EXPECT_EQ(f.T(2).AgencyCount, 0);
    EXPECT_EQ(f.T(2).TypeCount, 1);
    EXPECT_EQ(f.T(3).TypeCount, 0);
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// Clips changed and deleted over and over: the texts their rows gave up are gathered away now and
// then, and through it all every row reads back what it was last stored with and every ID finds
// its row (also after its neighbours in the ID lookup were deleted and others took their place).
TEST(VozavIvavTable, RowsKeepTheirTextsAndIdsThroughManyChangesAndDeletions) {
    StoreFixture f(2000);
    f.domains[1].LongIDs = true;
    std::map<std::string, VozavIvavId> want;   // by ClipID8
    size_t stores = 0;
    auto store = [&](int n, int round) {
        VozavIvavId r = StoreFixture::Clip("C" + std::to_string(n));
        r.ExtID = "Clip " + std::to_string(n) + (round % 3 ? "" : " (new cut)");
        r.Description = "Take " + std::to_string(round) + " of clip " + std::to_string(n) + std::string(n % 7 * 40, '.');
        r.Agency = n % 2 ? "NEWS" : "";
        r.UF2 = std::to_string(round % 5);
        f.store.AddOrUpdateVozavIvavId(1, r);
        want[r.ID] = r;
        ++stores;
    };
    for (int round = 0; round < 30; ++round) {
        for (int n = 0; n < 800; ++n) {
            if ((n + round) % 11 == 0) {
                f.store.DeleteVozavIvavId(1, Id8("C" + std::to_string(n)));
                want.erase(Id8("C" + std::to_string(n)));
            } else {
                store(n, round);
            }
        }
    }
    ASSERT_EQ(f.T().RowCount, static_cast<int32_t>(want.size()));
    // The texts held stay in proportion to the rows (those they refer to and at most as many given
    // up since the last gathering), not to every text ever stored.
    EXPECT_LT(f.T().Texts.Count(), (want.size() + 200) * 18 * 2 + 1024);
    EXPECT_LT(f.T().Texts.Count(), stores / 2);   // each store had a description of its own
    for (const auto& [id, rec] : want) {
        SCOPED_TRACE(rec.ExtID);
        const int32_t row = f.store.FindRow(1, id);
        ASSERT_NE(row, 0);
        const VozavIvavClip c = f.T().Clip(row);
        EXPECT_EQ(c.KeyID, id);
        EXPECT_EQ(c.Code, rec.ExtID);
        EXPECT_EQ(c.Description, rec.Description);
        EXPECT_EQ(c.Agency, rec.Agency);
        EXPECT_EQ(c.UF2, rec.UF2);
        EXPECT_EQ(c.Family, rec.ExtFamilyID);
    }
    EXPECT_EQ(f.store.FindRow(1, Id8("C99999")), 0);
}

}  // namespace
}  // namespace qvx
