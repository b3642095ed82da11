// Clip-list paging against the clip-catalogue simulator, and the paging rules on their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "paging_station.h"

namespace qvx {
namespace {

std::string DescriptionOf(const PagingStation& s, uint32_t n) {
    const int32_t r = s.store.FindRow(1, ClipCatalogueSim::MakeClip(n).id8);
    return r ? s.T().Clip(r).Description : "<missing>";
}

// The clip store's program folder of a test station goes with the station: a suite run leaves no
// folder behind in the tests' output.
TEST(ClipListPaging, TestStationLeavesNoFolderBehind) {
    std::string folder;
    {
        PagingStation s;
        folder = s.folder;
        s.Start();
        ASSERT_TRUE(std::filesystem::is_directory(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ClipListPaging, PagesADomainOf2000ClipsAndKeepsUpWithChanges) {
    PagingStation s;
    s.sim.Fill(2000);
    s.Start();
    s.RunUntilLoaded(120000);
    ASSERT_EQ(s.T().RowCount, 2000);
    EXPECT_EQ(s.link.Domain(1)->ListChannel, 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(DescriptionOf(s, 1234), "Clip 1234");
    EXPECT_EQ(s.T().TypeCount, 3);
    EXPECT_EQ(s.T().AgencyCount, 7);
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(s.T().Index[static_cast<size_t>(i)].Count(), 2000);

    // The splash closes: polling starts. Three new clips, two changed, twelve removed.
    s.paging.timeMB(1)->SetEnabled(true);
    for (uint32_t n : {5001u, 5002u, 5003u}) s.sim.AddClip(ClipCatalogueSim::MakeClip(n));
    for (uint32_t n : {10u, 20u}) s.sim.ChangeClip(ClipCatalogueSim::MakeClip(n, " new"));
    for (uint32_t n = 100; n < 112; ++n) s.sim.RemoveClip(ClipCatalogueSim::MakeClip(n).id8);
    s.Advance(10000);
    EXPECT_EQ(s.T().RowCount, 2000 + 3 - 12);
    EXPECT_EQ(DescriptionOf(s, 10), "Clip 10 new");
    EXPECT_EQ(DescriptionOf(s, 5002), "Clip 5002");
    EXPECT_EQ(DescriptionOf(s, 105), "<missing>");
    EXPECT_TRUE(s.paging.IsRemovedQueueEmpty(1));
    // Requests alternate removed, added, removed ... and none waits on another's list.
    EXPECT_GE(s.sim.ListRequests(0x03), 2);
    EXPECT_GE(s.sim.ListRequests(0x02), 2);
    // A clip removed and added again between two askings stays.
    s.sim.RemoveClip(ClipCatalogueSim::MakeClip(7).id8);
    s.sim.AddClip(ClipCatalogueSim::MakeClip(7, " back"));
    s.Advance(5000);
    EXPECT_EQ(DescriptionOf(s, 7), "Clip 7 back");
}

TEST(ClipListPaging, ALostListReplyRestartsTheFullListAndTheCatalogueEndsComplete) {
    PagingStation s;
    s.sim.Fill(3000);
    s.Start();
    for (int i = 0; i < 100 && s.T().RowCount < 50; ++i) s.Advance(10);
    ASSERT_TRUE(s.paging.ListOpen(1));   // the full list is under way
    s.sim.LoseNextListReply();
    s.RunUntilLoaded(120000);
    EXPECT_EQ(s.T().RowCount, 3000);
    EXPECT_EQ(s.paging.ListRestarts(1), 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 2);
    EXPECT_TRUE(s.Logged("Clip list of domain 1 stalled; loading the full list again"));
}

TEST(ClipListPaging, AnEmptyServerEndsTheFullLoadAndPollingStarts) {
    PagingStation s;
    s.Start();
    s.RunUntilLoaded(10000);
    EXPECT_FALSE(s.link.Domain(1)->ListInProgress);
    EXPECT_TRUE(s.paging.timeMB(1)->Enabled());
    s.sim.AddClip(ClipCatalogueSim::MakeClip(9));
    s.Advance(4000);
    EXPECT_EQ(s.T().RowCount, 1);
}

// A server that answers the server information question of the list start-up without its
// information (a server that does not know the question): the domain is listed in full at the
// question's limit, not left without its catalogue for the run.
TEST(ClipListPaging, AServerInformationRequestAnsweredWithoutItsInformationListsTheDomainInFull) {
    CatalogueSimOptions options;
    options.server_information = false;
    PagingStation s(options);
    s.sim.Fill(300);
    s.Start();
    s.Advance(kListStallMs - 1000);
    EXPECT_EQ(s.sim.ListRequests(0x01), 0) << "still within the limit";
    s.RunUntilLoaded(60000);
    EXPECT_EQ(s.T().RowCount, 300);
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_TRUE(s.Logged("Clip list of domain 1: SV: 1 did not answer the server information request; loading the full list"));
}

// A listed clip whose status the server answers D0 84 (the ID is not there: gone between its
// information and its status) is passed over, as one whose information is not found: the full
// list goes on with the next ID instead of stalling there and being loaded again and again.
TEST(ClipListPaging, AListedClipWhoseStatusIsUnknownIsPassedOverAndTheListGoesOn) {
    PagingStation s;
    s.sim.Fill(300);
    s.sim.SetStatusUnknown(ClipCatalogueSim::MakeClip(150).id8);
    s.Start();
    s.RunUntilLoaded(120000);
    EXPECT_EQ(s.T().RowCount, 299);
    EXPECT_EQ(DescriptionOf(s, 150), "<missing>");
    EXPECT_EQ(DescriptionOf(s, 151), "Clip 151");
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(s.paging.ListRestarts(1), 0);
}

// A list channel that falls silent while one of its change lists is open, on a domain that keeps
// its clip store over a lost connection (Reload_On_Com_Error 0): that list ended with its channel.
// Once the channel answers again, polling goes on with the next change list; the catalogue is not
// loaded again, and a clip added meanwhile is found by the polling.
TEST(ClipListPaging, AListChannelLostInAChangeListResumesPollingWithoutAReload) {
    struct Row {
        const char* open_at_loss;
        int open_mode;   // C1 4C mode of the list left open by the silence
    };
    const Row rows[] = {{"added-ID list", 0x02}, {"removed-ID list", 0x03}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.open_at_loss);
        PagingStation s;
        s.sim.Fill(20);
        s.Start(false, 60000, false, /*reload_on_com_error=*/false);
        s.RunUntilLoaded(20000);
        ASSERT_EQ(s.T().RowCount, 20);
        s.paging.timeMB(1)->SetEnabled(true);
        // The list asked before the one to be left open has just ended.
        const int before = r.open_mode == 0x02 ? 3 : 2;
        for (int i = 0; i < 1000 && !(s.link.Domain(1)->ListMode == before && !s.paging.ListOpen(1)); ++i) s.Advance(5);
        s.sim.SetSilent(true);
        for (int i = 0; i < 400 && !s.paging.ListOpen(1); ++i) s.Advance(5);
        ASSERT_TRUE(s.paging.ListOpen(1));
        ASSERT_EQ(s.link.Domain(1)->ListMode, r.open_mode);
        s.Advance(8000);   // the silence loses the list channel
        ASSERT_EQ(s.link.Domain(1)->ListChannel, 0);
        s.Advance(20000);
        s.sim.SetSilent(false);
        s.sim.AddClip(ClipCatalogueSim::MakeClip(99));
        s.link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);   // its answer elects it again
        s.Advance(40000);
        EXPECT_EQ(s.link.Domain(1)->ListChannel, 1);
        EXPECT_EQ(s.sim.ListRequests(0x01), 1);   // the full list of the start only
        EXPECT_EQ(s.T().RowCount, 21);
        EXPECT_EQ(DescriptionOf(s, 99), "Clip 99");
        EXPECT_FALSE(s.Logged("stalled"));
    }
}

// A list channel lost before the domain's clip store was ever loaded (the server fell silent at the
// list start-up's ID-size request), on a domain that keeps its clip store over a lost connection:
// there is nothing to keep, and the next list channel lists the domain from the start.
TEST(ClipListPaging, AListChannelLostBeforeTheFirstLoadListsTheDomainAtTheNextOne) {
    PagingStation s;
    s.sim.Fill(30);
    s.sim.GoSilentAt(0xC0C3);
    s.Start(false, 60000, false, /*reload_on_com_error=*/false);
    s.Advance(8000);   // the silence loses the list channel
    ASSERT_EQ(s.link.Domain(1)->ListChannel, 0);
    ASSERT_EQ(s.sim.ListRequests(0x01), 0);
    s.sim.SetSilent(false);
    s.link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);   // its answer elects it again
    s.Advance(100);
    s.RunUntilLoaded(60000);
    EXPECT_EQ(s.link.Domain(1)->ListChannel, 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(s.T().RowCount, 30);
    // Loaded now: a later loss keeps it, and the channel is not asked for a new list start-up.
    s.sim.SetSilent(true);
    s.Advance(8000);
    ASSERT_EQ(s.link.Domain(1)->ListChannel, 0);
    s.sim.SetSilent(false);
    s.link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);
    s.Advance(5000);
    EXPECT_EQ(s.link.Domain(1)->ListChannel, 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(s.T().RowCount, 30);
}

// A domain served by two servers (channel 1 on the first, channel 2 on the second), whose list
// channel's server falls silent for good while it lists the domain, by its full list or before
// its bulk clip file came: the list is not held on the silent channel for the rest of the run.
// Once it has stalled there, the channel is given up (the log says so), the domain's other server
// is elected at its next answer and lists the whole domain, and the domain then polls.
TEST(ClipListPaging, AListChannelSilentForGoodInItsFullLoadHandsTheDomainToItsOtherServer) {
    struct Row {
        const char* loading;
        bool bulk_download;
    };
    for (const Row& r : {Row{"full list", false}, Row{"bulk clip file", true}}) {
        SCOPED_TRACE(r.loading);
        PagingStation s;
        s.settings.channels.ChannelDomain[2] = 1;
        ClipCatalogueSim second(s.loop);
        second.Serve();
        s.sim.Fill(3000);
        second.Fill(3000);
        LinkConfig config;
        for (int ch : {1, 2}) {
            LinkChannelConfig& c = config.channels[ch];
            c.enabled = true;
            c.address = "127.0.0.1";
            c.port = std::to_string(ch == 1 ? s.sim.Port() : second.Port());
            c.domain = 1;
        }
        config.domains[1].bulk_download = r.bulk_download;
        config.domains[1].reload_on_com_error = true;
        s.decoders.Attach();
        s.conv.Attach();
        s.clip_store.config().bulk_wait_ms = 5000;
        s.clip_store.Start();
        s.bulk = &s.clip_store.bulk();
        s.link.Start(config);
        s.sim.SetBulkSilent(true);   // the first server never sends its file
        s.link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);   // its answer elects channel 1
        for (int i = 0; i < 400 && !(r.bulk_download ? s.bulk->Waiting(1) : s.T().RowCount >= 50); ++i) s.Advance(10);
        ASSERT_EQ(s.link.Domain(1)->ListChannel, 1);
        ASSERT_TRUE(s.link.Domain(1)->ListInProgress);
        s.sim.SetSilent(true);
        // The second server answers its channel's questions all along.
        for (int t = 0; t < 240 && !(s.link.Domain(1)->ListChannel == 2 && s.link.Domain(1)->ListLoaded &&
                                     !s.link.Domain(1)->ListInProgress);
             ++t) {
            s.Advance(500);
            if (t % 4 == 0) s.link.SendChannelCommand(2, Raw({0xC0, 0xC2}), 1, false);
        }
        EXPECT_EQ(s.link.Domain(1)->ListChannel, 2);
        EXPECT_FALSE(s.link.Domain(1)->ListInProgress);
        EXPECT_EQ(s.T().RowCount, 3000);
        EXPECT_EQ(DescriptionOf(s, 2999), "Clip 2999");
        EXPECT_TRUE(s.Logged("Clip list of domain 1 stalled on SV: 1, whose server does not answer"));
        EXPECT_TRUE(s.paging.timeMB(1)->Enabled());
        // The domain polls its new list channel: a clip added there is listed.
        second.AddClip(ClipCatalogueSim::MakeClip(7001));
        for (int t = 0; t < 20; ++t) {
            s.Advance(500);
            if (t % 4 == 0) s.link.SendChannelCommand(2, Raw({0xC0, 0xC2}), 1, false);
        }
        EXPECT_EQ(DescriptionOf(s, 7001), "Clip 7001");
    }
}

// --- The paging rules without a server ----------------------------------------------------------

struct Rules {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    platform::TestServices services;
    std::array<ServerDomain, 9> domains{};
    std::vector<std::pair<std::string, int>> sent;   // block, tag
    std::vector<std::string> logs;
    int refreshes = 0;
    struct Site : VozavIvavStoreSite {
        Rules& r;
        explicit Site(Rules& rules) : r(rules) {}
        ServerDomain* StoreDomain(int d) override { return &r.domains[static_cast<size_t>(d)]; }
    } site{*this};
    VozavIvavStore store{clock, &services, VideoStandard::Ntsc, site};
    // The paging's wire: what it sends, logs and refreshes, kept for the test.
    struct Wire : ClipStoreWire {
        Rules& r;
        explicit Wire(Rules& rules) : r(rules) {}
        void SendListBlock(int, std::string_view b, int tag) override { r.sent.emplace_back(std::string(b), tag); }
        void RefreshGrid(int) override { ++r.refreshes; }
        void WriteLog(std::string_view line) override { r.logs.emplace_back(line); }
    } wire{*this};
    VozavIvavPaging paging{loop, store, wire};
    Rules() {
        std::array<int32_t, 9> caps{};
        caps.fill(1000);
        store.AllocateVozavIvav(caps);
        domains[1].ListChannel = 4;
    }
    static VozavIvavListEntry Entry(const std::string& id) {
        VozavIvavListEntry e;
        e.InUse = true;
        e.ID = id;
        e.ID.resize(8, '\0');
        return e;
    }
};

// A server that starts each full list and then falls silent: the list is loaded again after 10 s,
// then after ever longer waits (never more than five minutes apart), and the log says so once;
// when the list finally comes through, the log says that once too and the next stall starts
// from the first wait again.
TEST(ClipListPagingRules, StalledDomainBacksOffAndSaysSoOnce) {
    Rules r;
    r.paging.SendVozavIvavListCommand(1, 4, 3);
    const std::string full_list = Raw({0xC1, 0x4C, 0x01});
    std::vector<int64_t> loads;   // when each full-list request went out, ms from the first
    const int64_t start = r.loop.NowMs();
    ASSERT_EQ(r.sent.size(), 1u);
    loads.push_back(0);
    size_t seen = 1;
    for (int ms = 0; ms <= 20 * 60 * 1000; ms += 100) {
        r.clock.Advance(std::chrono::milliseconds(100));
        r.loop.RunOnce(0);
        for (; seen < r.sent.size(); ++seen)
            if (r.sent[seen].first == full_list) loads.push_back(r.loop.NowMs() - start);
    }
    // Waits of about 10, 20, 40, 80, 160 s and then 300 s each (the watch looks once a second).
    const std::vector<int64_t> want = {0, 10000, 30000, 70000, 150000, 310000, 610000, 910000};
    ASSERT_EQ(loads.size(), want.size()) << "loads: " << loads.size();
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        EXPECT_GE(loads[i], want[i]);
        EXPECT_LE(loads[i], want[i] + 1000 * static_cast<int64_t>(i));
    }
    EXPECT_EQ(r.paging.ListRestarts(1), 7);
    EXPECT_EQ(r.paging.StallWaitMs(1), kListStallMaxMs);
    ASSERT_EQ(r.logs.size(), 1u);
    EXPECT_EQ(r.logs[0].rfind("Clip list of domain 1 stalled; loading the full list again", 0), 0u) << r.logs[0];

    // The list comes through: said once, and the next stall waits 10 s again.
    r.paging.OnListEnd(1, 1);
    ASSERT_EQ(r.logs.size(), 2u);
    EXPECT_EQ(r.logs[1], "Clip list of domain 1 loaded after its stall");
    EXPECT_EQ(r.paging.StallWaitMs(1), kListStallMs);
    r.paging.OnListEnd(1, 1);
    EXPECT_EQ(r.logs.size(), 2u);
}

TEST(ClipListPagingRules, TicksAlternateRemovedAndAddedRequestsOnBothIdForms) {
    struct Row {
        bool long_ids, unicode;
        std::vector<std::pair<std::string, int>> want;
    };
    const Row rows[] = {
        {false, false, {{Raw({0xC1, 0x4C, 0x03}), 3}, {Raw({0xC1, 0x4C, 0x02}), 2}, {Raw({0xC1, 0x4C, 0x03}), 3}}},
        {true, true,
         {{Raw({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}), 1}, {Raw({0xC1, 0x4C, 0x23}), 23},
          {Raw({0xC1, 0x4C, 0x22}), 22}, {Raw({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}), 1},
          {Raw({0xC1, 0x4C, 0x23}), 23}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.long_ids);
        Rules t;
        t.domains[1].LongIDs = r.long_ids;
        t.domains[1].Unicode = r.unicode;
        t.domains[1].ListMode = r.long_ids ? 21 : 1;
        for (int tick = 0; tick < 3; ++tick) {
            t.paging.timeMB_Timer(1);
            t.paging.OnListEmpty(1, t.domains[1].ListMode);   // each list answered empty
        }
        EXPECT_EQ(t.sent, r.want);
    }
}

TEST(ClipListPagingRules, NoNewRequestWhileAListIsOpenOrTheListChannelIsGone) {
    Rules t;
    t.domains[1].ListMode = 1;
    t.paging.timeMB_Timer(1);
    t.paging.timeMB_Timer(1);   // the removed-ID list has not ended
    EXPECT_EQ(t.sent.size(), 1u);
    t.domains[1].ListChannel = 0;
    t.paging.OnListEnd(1, 3);
    t.paging.timeMB_Timer(1);
    EXPECT_EQ(t.sent.size(), 1u);
}

TEST(ClipListPagingRules, DrainDeletesFiveAPassAndKeepsIdsAddedAgain) {
    Rules t;
    for (int i = 0; i < 14; ++i) t.store.AddOrUpdateVozavIvavId(1, [&] {
        VozavIvavId r;
        r.ID = Rules::Entry("R" + std::to_string(i)).ID;
        return r;
    }());
    for (int i = 0; i < 14; ++i) t.paging.QueueRemovedId(1, Rules::Entry("R" + std::to_string(i)));
    t.paging.QueueRemovedId(1, Rules::Entry("        "));   // a blank ID: freed, no deletion
    t.paging.QueueAddedId(1, Rules::Entry("R0"));
    t.paging.QueueAddedId(1, Rules::Entry("R1"));
    t.paging.DrainRemovedIds(1, false);
    EXPECT_EQ(t.store.Table(1)->RowCount, 14 - 5);
    EXPECT_FALSE(t.paging.IsRemovedQueueEmpty(1));
    t.paging.DrainRemovedIds(1, false);
    t.paging.DrainRemovedIds(1, true);
    EXPECT_TRUE(t.paging.IsRemovedQueueEmpty(1));
    EXPECT_EQ(t.store.Table(1)->RowCount, 2);   // R0 and R1 were added again
    EXPECT_EQ(t.refreshes, 1);
    EXPECT_TRUE(t.paging.timeMBUpdate(1)->Enabled());
    t.clock.Advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(t.refreshes, 2);
    EXPECT_FALSE(t.paging.timeMBUpdate(1)->Enabled());
}

TEST(ClipListPagingRules, QueuesGrowByTheirStepsKeepingTheirEntries) {
    Rules t;
    t.domains[1].ListMode = 3;
    t.paging.timeMB_Timer(1);   // added-ID request: queue 0..32
    for (int i = 0; i < 34; ++i) t.paging.QueueAddedId(1, Rules::Entry("A" + std::to_string(i)));
    EXPECT_EQ(t.paging.AddedIDs(1)->size(), 65u);
    EXPECT_EQ((*t.paging.AddedIDs(1))[33].ID, Rules::Entry("A33").ID);
    t.paging.OnListEnd(1, 2);
    t.paging.timeMB_Timer(1);   // removed-ID request: queue 0..100
    for (int i = 0; i < 102; ++i) t.paging.QueueRemovedId(1, Rules::Entry("D" + std::to_string(i)));
    EXPECT_EQ(t.paging.RemovedIDs(1)->size(), 201u);
}

}  // namespace
}  // namespace qvx

