// Two stations in one test program, each on its own manual clock, talking over loopback: the
// backup copies every change of the master's EventBase, takes the automation over when the
// master falls silent and hands it back when the master answers again; requests are answered
// whoever sends them, but answers from a third sender, or from the partner in the wrong role,
// are not obeyed.
#include <gtest/gtest.h>

#include <filesystem>

#include "eventbase/event_sections.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/redundancy_link.h"
#include "platform/udp_socket.h"
#include "station/station_sockets.h"
#include "tests/eventbase/store_station.h"
#include "tests/support/unit_address.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

std::string RoleIni(int role, bool on = true, const std::string& peer = "127.0.0.1") {
    return "[General_Settings]\r\nEventBase_Redundancy=" + std::string(on ? "1" : "0") +
           "\r\nEventBase_Master=" + std::to_string(role) + "\r\nEventBase_Master_IP_1=" + peer + "\r\n";
}

// An event whose byte fields all fit one byte, as the link carries them.
EventRecord LinkEvent(int n) {
    EventRecord e = FullEvent(n);
    for (ProcPart& p : e.proc) {
        p.Black = 5;
        p.Delay2B = 9;
    }
    for (int code = 1; code <= kSlotCodeCount; ++code) e.Head(code)->SubStatus = static_cast<int16_t>(code);
    return e;
}

struct Pair {
    StoreStation master, backup;

    explicit Pair(int backup_role = 0, const std::string& master_peer = "127.0.0.1") {
        master.extra_ini = RoleIni(1, true, master_peer);
        backup.extra_ini = RoleIni(backup_role);
        master.BuildAndStart();
        backup.BuildAndStart();
        Connect();
    }
    void Connect() {
        master.store->redundancy().SetPartnerRequestPort(Rx(backup).LocalPort());
        backup.store->redundancy().SetPartnerRequestPort(Rx(master).LocalPort());
    }
    static platform::UdpSocket& Rx(StoreStation& s) { return *s.st->sockets().wsStatusRx(1); }
    static platform::UdpSocket& Tx(StoreStation& s) { return *s.st->sockets().wsStatusTx(1); }
    void Pump() {
        for (int i = 0; i < 4; ++i) {
            master.loop.RunOnce(0);
            backup.loop.RunOnce(0);
        }
    }
    // Both clocks move on together in steps of 10 ms; datagrams are delivered between steps.
    void Step(int ms) {
        for (int t = 0; t < ms; t += 10) {
            master.Advance(10);
            backup.Advance(10);
            Pump();
        }
    }
    const EventRecords& Events(StoreStation& s) { return s.store->table().Records(); }
    // The two tables section by section, so that a difference names its event and field group.
    void ExpectSameTables() {
        const EventTable& a = master.store->table();
        const EventTable& b = backup.store->table();
        ASSERT_EQ(a.UBound(), b.UBound());
        for (int e = 0; e <= a.UBound(); ++e)
            for (int s = 0; s < kEventSectionCount; ++s)
                EXPECT_EQ(BuildEventSection(a, Settings{}, e, s), BuildEventSection(b, Settings{}, e, s))
                    << "event " << e << " section " << s;
        EXPECT_TRUE(a.Records() == b.Records());
    }
    void MasterStores(const EventRecord& e) {
        master.store->table().Store(e);
        master.store->EventBaseChanged = true;
    }
};

TEST(RedundancyLink, BackupMirrorsEveryChangeAndSavesIntoItsOpenFile) {
    Pair p;
    const std::filesystem::path file = p.backup.home / "copy.ebf";
    p.backup.store->ShowEventBaseFile(file.string());
    p.MasterStores(LinkEvent(1));
    p.MasterStores(LinkEvent(2));
    p.MasterStores(LinkEvent(3));
    p.master.store->table().Free(2);   // a free slot in between keeps its number
    p.Step(3000);
    p.ExpectSameTables();
    EXPECT_EQ(p.backup.st->run.MasterActive, false);
    EXPECT_EQ(p.master.st->run.MasterActive, true);
    EXPECT_EQ(p.backup.store->redundancy().LinkState(), 11);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(LoadEventBase(file.string(), LoadMoment{DateSerial(2026, 1, 1), 0}).table->StoredCount(), 2);

    // A change on the master reaches the backup at its next poll.
    EventRecord changed = LinkEvent(4);
    changed.server[0].TimecodeType = 3;
    changed.server[0].PresetTimecode = "09:59:30;00";
    p.master.store->table().Store(changed, 2);
    p.master.store->DeleteEvent(1);
    p.Step(2000);
    p.ExpectSameTables();
    EXPECT_EQ(p.Events(p.backup)[2].server[0].PresetTimecode, "09:59:30;00");
    EXPECT_TRUE(p.Events(p.backup)[1].IsFree());
}

// A master answers its backup whatever its own partner addresses say: its settings dialog leaves
// them closed on a master, so they are blank there, or they may name other stations.
TEST(RedundancyLink, MasterAnswersItsBackupWhateverItsOwnPartnerAddresses) {
    for (const char* master_peer : {"", "127.0.0.9"}) {
        SCOPED_TRACE(std::string("the master's EventBase_Master_IP_1: \"") + master_peer + "\"");
        Pair p(0, master_peer);
        p.MasterStores(LinkEvent(1));
        p.MasterStores(LinkEvent(2));
        p.Step(10000);   // longer than a silent master takes to lose the automation
        EXPECT_EQ(p.backup.store->redundancy().LinkState(), 11);
        EXPECT_EQ(p.backup.st->run.MasterActive, false);
        EXPECT_EQ(p.master.st->run.MasterActive, true);
        EXPECT_EQ(p.backup.Log().find("EventBase master not answering"), std::string::npos);
        p.ExpectSameTables();
    }
}

// Any sender that asks gets its answer, back at the address and port it asked from: a client on
// a third address asking for a channel's status line, or a second station polling for changes.
TEST(RedundancyLink, EveryRequestIsAnsweredBackToItsSender) {
    StoreStation master;
    master.extra_ini = RoleIni(1, true, "");
    master.BuildAndStart();
    master.store->EventBaseChanged = true;
    const std::string h("1\x00\x01" "4", 4);
    struct Row {
        const char* sender;
        std::string request, answer_head;
    };
    const Row rows[] = {
        {"127.0.0.2", h + std::string("\x01\x05", 2), h + std::string("\x01\x05", 2)},
        {"127.0.0.3", h + std::string("\x02\x00", 2), h + std::string("\x02\x00", 2)},
        {"127.0.0.1", h + std::string("\x02\x00", 2), h + std::string("\x00\x10\x01", 3)},   // told already
        {"127.0.0.2", h + std::string("\x0B\x00\x01", 3), h + std::string("\x0A\x00\x01", 3)},
    };
    const int rx_port = master.st->sockets().wsStatusRx(1)->LocalPort();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("from ") + r.sender + " " + testing::PrintToString(r.request));
        platform::UdpSocket client(master.loop);
        ASSERT_TRUE(client.Bind(r.sender, 0).ok());
        std::string answer;
        client.OnDataArrival = [&](const platform::Datagram& d) { answer = d.data; };
        client.SendTo("127.0.0.1", rx_port, r.request);
        for (int i = 0; i < 20 && answer.empty(); ++i) master.loop.RunOnce(5);
        EXPECT_EQ(answer.substr(0, r.answer_head.size()), r.answer_head);
    }
}

TEST(RedundancyLink, BackupTakesOverWhenTheMasterFallsSilentAndHandsBack) {
    Pair p;
    p.MasterStores(LinkEvent(1));
    p.Step(2000);
    ASSERT_EQ(p.Events(p.backup), p.Events(p.master));
    const int master_port = Pair::Rx(p.master).LocalPort();
    Pair::Rx(p.master).Close();   // the master stops answering
    p.Step(5000);
    EXPECT_EQ(p.backup.st->run.MasterActive, false);
    p.Step(4000);
    EXPECT_EQ(p.backup.st->run.MasterActive, true);
    EXPECT_TRUE(p.backup.st->CheckMasterStation(false));
    // The backup runs the copy it holds: nothing of it was lost while the master was silent.
    p.ExpectSameTables();

    // The master changes its schedule and returns: the backup copies it and hands back.
    p.MasterStores(LinkEvent(7));
    ASSERT_TRUE(Pair::Rx(p.master).Bind("127.0.0.1", master_port).ok());
    p.Step(4000);
    EXPECT_EQ(p.backup.st->run.MasterActive, false);
    p.ExpectSameTables();
}

// The master comes back at any moment of the backup's cycle (a poll out on the link with a
// partner, or on the other link, which has none and must first be given up): the backup yields
// at the first state-machine tick after the master's answer, a few seconds at most, so that the
// span in which both stations run the automation stays that short.
TEST(RedundancyLink, BackupHandsBackWithinSecondsWhateverMomentTheMasterReturns) {
    for (int phase_ms : {0, 260, 510, 770, 1030, 1470}) {
        SCOPED_TRACE("master back " + std::to_string(phase_ms) + " ms into the cycle");
        Pair p;
        p.Step(2000);
        const int master_port = Pair::Rx(p.master).LocalPort();
        Pair::Rx(p.master).Close();
        int silent_ms = 0;
        while (!p.backup.st->run.MasterActive && silent_ms < 12000) {
            p.Step(10);
            silent_ms += 10;
        }
        ASSERT_TRUE(p.backup.st->run.MasterActive);
        p.Step(phase_ms);
        ASSERT_TRUE(Pair::Rx(p.master).Bind("127.0.0.1", master_port).ok());
        int back_ms = 0;
        while (p.backup.st->run.MasterActive && back_ms < 10000) {
            p.Step(10);
            back_ms += 10;
        }
        EXPECT_FALSE(p.backup.st->run.MasterActive);
        EXPECT_LE(back_ms, 3000);
        EXPECT_TRUE(p.master.st->run.MasterActive);
    }
}

// A backup holds the copy of one master's table. When it is set to mirror another master (a new
// partner address), or mirrors again after a spell of running as a master of its own, its table
// is no copy of the partner's: the first answer starts a whole copy, even when the partner has
// nothing new to tell (another station asked it first), so that a takeover never runs a table
// the partner did not have.
TEST(RedundancyLink, ACopyIsTakenWholeFromAPartnerItIsNotOf) {
    for (const bool new_partner : {true, false}) {
        SCOPED_TRACE(new_partner ? "another master named" : "after a spell as master");
        Pair p;
        StoreStation other(qvx_test::NextUnitAddress());
        other.extra_ini = RoleIni(1, true, "");
        other.BuildAndStart();
        ASSERT_TRUE(Pair::Rx(other).IsOpen());
        auto step = [&](int ms) {
            for (int t = 0; t < ms; t += 10) {
                other.Advance(10);
                p.Step(10);
                for (int i = 0; i < 4; ++i) other.loop.RunOnce(0);
            }
        };
        p.MasterStores(LinkEvent(1));
        p.MasterStores(LinkEvent(2));
        step(2000);
        p.ExpectSameTables();
        Settings& set = p.backup.st->settings();
        if (new_partner) {
            other.st->settings().general.EventBaseMasterIp[1] = "";
            other.store->table().Store(LinkEvent(5));
            other.store->EventBaseChanged = false;   // another station has asked already
            set.general.EventBaseMasterIp[1] = std::string(qvx::Trim(other.st->settings().general.NetworkCardIp[1]));
            p.backup.store->redundancy().SetPartnerRequestPort(Pair::Rx(other).LocalPort());
        } else {
            set.general.EventBaseMaster = 1;
            step(2000);
            p.backup.store->table().Store(LinkEvent(9));   // its own schedule while it is master
            p.master.store->EventBaseChanged = false;
            set.general.EventBaseMaster = 0;
        }
        step(3000);
        const EventTable& partner = new_partner ? other.store->table() : p.master.store->table();
        EXPECT_TRUE(p.backup.store->table().Records() == partner.Records());
        EXPECT_EQ(p.backup.store->table().StoredCount(), new_partner ? 1 : 2);
    }
}

// Two stations mirror one master: each hears of every change of the master's table, whichever
// of them asks first after it, and both end with the master's table.
TEST(RedundancyLink, EveryStationPollingTheMasterHearsOfEachChange) {
    Pair p;
    StoreStation second(qvx_test::NextUnitAddress());
    second.extra_ini = RoleIni(2);
    second.BuildAndStart();
    ASSERT_TRUE(Pair::Rx(second).IsOpen());
    second.store->redundancy().SetPartnerRequestPort(Pair::Rx(p.master).LocalPort());
    auto step = [&](int ms) {
        for (int t = 0; t < ms; t += 10) {
            second.Advance(10);
            p.Step(10);
            for (int i = 0; i < 4; ++i) second.loop.RunOnce(0);
        }
    };
    auto expect_copies = [&](int stored) {
        EXPECT_TRUE(p.backup.store->table().Records() == p.master.store->table().Records());
        EXPECT_TRUE(second.store->table().Records() == p.master.store->table().Records());
        EXPECT_EQ(p.backup.store->table().StoredCount(), stored);
        EXPECT_EQ(second.store->table().StoredCount(), stored);
    };
    p.MasterStores(LinkEvent(1));
    step(3000);
    expect_copies(1);
    for (int change = 2; change <= 4; ++change) {
        SCOPED_TRACE("change " + std::to_string(change));
        p.MasterStores(LinkEvent(change));
        step(2000);
        expect_copies(change);
    }
    p.master.store->DeleteEvent(1);
    step(2000);
    expect_copies(3);
}

// The master's table changes while a backup copies it: an event already copied and one still to
// come change together. The copy the backup puts in place is the master's table as it stood at one
// moment, never part before and part after the change; the change itself follows at the next poll.
TEST(RedundancyLink, ACopyIsOfOneMomentOfTheMastersTable) {
    for (const int copied_before_change : {1, 2}) {
        SCOPED_TRACE("the change lands once the copy holds " + std::to_string(copied_before_change) + " events");
        Pair p;
        for (int n = 1; n <= 4; ++n) p.MasterStores(LinkEvent(n));
        p.Step(3000);
        p.ExpectSameTables();
        const EventRecords first = p.Events(p.master);

        // A change the backup hears of at its next poll starts a new copy.
        EventRecord moved = LinkEvent(1);
        moved.server[0].PresetTimecode = "10:30:00;00";
        p.master.store->table().Store(moved, 1);
        p.master.store->EventBaseChanged = true;
        const EventRecords before = p.Events(p.master);
        RedundancyLink& link = p.backup.store->redundancy();
        for (int t = 0; t < 2000 && link.PendingMirror().UBound() < copied_before_change + 1; t += 10) p.Step(10);
        ASSERT_EQ(link.PendingMirror().UBound(), copied_before_change + 1);

        // One change of two events: one the copy holds, one it has still to ask for.
        EventRecord early = LinkEvent(11), late = LinkEvent(14);
        early.server[0].PresetTimecode = "11:00:00;00";
        late.server[0].PresetTimecode = "14:00:00;00";
        p.master.store->table().Store(early, copied_before_change);
        p.master.store->table().Store(late, 4);
        p.master.store->EventBaseChanged = true;
        const EventRecords after = p.Events(p.master);

        // Datagrams only, no clock: the copy runs on answers; each table the backup puts in place
        // is looked at.
        bool put_in_place = false;
        for (int i = 0; i < 400 && !put_in_place; ++i) {
            p.Pump();
            const EventRecords& now = p.Events(p.backup);
            if (now == first) continue;
            put_in_place = true;
            EXPECT_TRUE(now == before || now == after) << "a copy part before and part after the change";
        }
        ASSERT_TRUE(put_in_place);
        p.Step(2000);
        p.ExpectSameTables();
    }
}

// The answering side keeps the table of each copy's beginning for that copier alone: a repeat of
// the first request is the same copy, another copier or a new copy after a poll gets the table as
// it stands.
TEST(RedundancyLink, EachCopyIsAnsweredFromTheTableOfItsBeginning) {
    StoreStation s;
    s.BuildAndStart();
    RedundancyLink& link = s.store->redundancy();
    s.store->table().Store(LinkEvent(1));
    const std::string h("1\x00\x01" "3", 4), h2("1\x00\x01" "4", 4);
    const std::string first = std::string("\x0B\x00\x01", 3), second = std::string("\x0C\x00\x01", 3);
    const uint64_t backup = 1, other = 2;
    const auto section = [&](const EventRecord& e, int n) {
        return std::string(1, static_cast<char>(11 + n)) + std::string("\x00\x01", 2) + BuildEventSection(e, s.st->settings(), n);
    };
    EXPECT_EQ(link.AnswerRequest(h + first, backup), h + section(LinkEvent(1), 0));
    s.store->table().Store(LinkEvent(6), 1);   // changed while the copy runs
    struct Step {
        std::string request;
        uint64_t asker;
        int event_shown;   // whose sections come back
        int section;
    } steps[] = {
        {h + first, backup, 1, 0},    // the same request again: the same copy
        {h2 + second, backup, 1, 1},  // the copy goes on from the table of its beginning
        {h + first, other, 6, 0},     // another copier starts from the table now
        {h2 + std::string("\x02\x00", 2), backup, 0, 0},   // the backup's poll ends its copy
        {h + first, backup, 6, 0},    // its next copy is of the table now
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::PrintToString(st.request) + " from " + std::to_string(st.asker));
        const std::string a = link.AnswerRequest(st.request, st.asker);
        if (st.event_shown) EXPECT_EQ(a, st.request.substr(0, 4) + section(LinkEvent(st.event_shown), st.section));
    }
    // A request that names no copier is answered from the table now.
    EXPECT_EQ(link.AnswerRequest(h2 + second), h2 + section(LinkEvent(6), 1));
}

TEST(RedundancyLink, ClientMirrorsButNeverTakesOver) {
    Pair p(2);
    p.MasterStores(LinkEvent(1));
    p.Step(2000);
    p.ExpectSameTables();
    Pair::Rx(p.master).Close();
    p.Step(20000);
    EXPECT_EQ(p.backup.st->run.MasterActive, false);
}

TEST(RedundancyLink, LinkOffSendsNothingButStillAnswersThePartner) {
    StoreStation master, backup;
    master.extra_ini = RoleIni(1);
    backup.extra_ini = RoleIni(0, false);
    master.BuildAndStart();
    backup.BuildAndStart();
    EXPECT_EQ(backup.st->run.MasterActive, true);
    platform::UdpSocket& tx = *master.st->sockets().wsStatusTx(1);
    std::string answer;
    tx.OnDataArrival = [&](const platform::Datagram& d) { answer = d.data; };
    backup.store->EventBaseChanged = true;
    tx.SendTo("127.0.0.1", backup.st->sockets().wsStatusRx(1)->LocalPort(), std::string("1\x00\x01" "1\x02\x00", 6));
    for (int i = 0; i < 10 && answer.empty(); ++i) {
        backup.loop.RunOnce(5);
        master.loop.RunOnce(5);
    }
    EXPECT_EQ(answer, std::string("1\x00\x01" "1\x02\x00", 6));
    EXPECT_EQ(backup.store->redundancy().LastRequest(), "");   // the backup itself never asked
}

TEST(RedundancyLink, AnswersByTheRequestTable) {
    StoreStation s;
    s.BuildAndStart();
    RedundancyLink& link = s.store->redundancy();
    s.store->table().Store(LinkEvent(1));
    s.store->EventBaseChanged = true;
    const std::string h("1\x00\x01" "7", 4);
    const std::string no_data("\x00\x10\x01", 3);
    struct Case {
        std::string request, answer_head;
    } cases[] = {
        {h + std::string("\x02\x00", 2), h + std::string("\x02\x00", 2)},
        {h + std::string("\x02\x00", 2), h + no_data},   // only the first poll after a change
        {h + std::string("\x0B\x00\x02", 3), h + std::string("\x0A\x00\x02", 3)},
        {h + std::string("\x17\x01\x2C", 3), h + std::string("\x0A\x01\x2C", 3)},
        {h + std::string("\x01\x00", 2), h + no_data},
        {h + std::string("\x01\x61", 2), h + no_data},
        {h + "\x03", h + no_data},
        {"1\x05", std::string("1\x05") + no_data},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string a = link.AnswerRequest(c.request);
        EXPECT_EQ(a, c.answer_head) << testing::PrintToString(c.request);
    }
    const std::string section0 = link.AnswerRequest(h + std::string("\x0B\x00\x01", 3));
    EXPECT_EQ(section0, h + std::string("\x0B\x00\x01", 3) + BuildEventSection(LinkEvent(1), s.st->settings(), 0));
    const std::string channel = link.AnswerRequest(h + std::string("\x01\x05", 2));
    EXPECT_EQ(channel.substr(0, 6), h + std::string("\x01\x05", 2));
    EXPECT_EQ(std::count(channel.begin(), channel.end(), '\xFF'), 7);
}

TEST(RedundancyLink, RequestsFollowTheQueueAndHeaderRules) {
    StoreStation s;
    // A partner address of the test's own, where nothing answers (a station running on this
    // computer answers at 127.0.0.1).
    s.extra_ini = RoleIni(0, true, qvx_test::NextUnitAddress());
    s.BuildAndStart();
    RedundancyLink& link = s.store->redundancy();
    EXPECT_EQ(link.BuildRedundancyHeader(0), std::string("1\x00\x01" "1", 4));
    for (int i = 2; i <= 10; ++i) link.BuildRedundancyHeader(0);
    EXPECT_EQ(link.BuildRedundancyHeader(0), std::string("1\x00\x01" "1", 4));   // 2..9, 0, then 1
    // The first poll: six bytes; nothing else goes out while it waits for its answer.
    s.Advance(1000);   // the state machine chooses link 1
    s.Advance(500);
    EXPECT_EQ(link.LastRequest(), std::string("1\x00\x01" "2\x02\x00", 6));
    link.SendRedundancyRequest(std::string("\x17\x01\x2C", 3), 0);
    EXPECT_EQ(link.LastRequest(), std::string("1\x00\x01" "2\x02\x00", 6));
    // Unanswered: three repeats, then the link is given up and the queued request goes out on
    // the other link.
    s.Advance(1000);
    EXPECT_EQ(link.LinkIndex(), 2);
    EXPECT_EQ(link.LinkState(), 1);
    s.Advance(500);
    EXPECT_EQ(link.LastRequest(), std::string("1\x00\x01" "3\x17\x01\x2C", 7));
}

// A datagram aimed at one of the stations from some sender, and whether it may be obeyed.
struct Forged {
    const char* name;
    enum From { ThirdHost, PartnerHostOtherPort, MasterRequestSocket } from;
    bool obeyed;
    bool stale_header = false;   // an answer to an earlier request
};

TEST(RedundancyLink, OnlyThePartnerIsObeyed) {
    const Forged cases[] = {
        {"a third host", Forged::ThirdHost, false},
        {"the partner's address from another port", Forged::PartnerHostOtherPort, false},
        {"the master's answer socket", Forged::MasterRequestSocket, true},
        {"the master, answering another request", Forged::MasterRequestSocket, false, true},
    };
    for (const Forged& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        p.MasterStores(LinkEvent(1));
        p.Step(2000);
        Pair::Rx(p.master).Close();
        p.Step(1600);   // the link is given up and a poll waits for its answer
        RedundancyLink& link = p.backup.store->redundancy();
        ASSERT_EQ(link.LinkState(), 1);
        // Wait until a poll waits for its answer on link 1 (link 2 has no card here).
        for (int t = 0; t < 3000 && !(link.LinkIndex() == 1 && link.ResendCount() > 1); t += 10) p.Step(10);
        ASSERT_GT(link.ResendCount(), 1);
        std::string answer = link.LastRequest().substr(0, 4) + std::string("\x02\x00", 2);
        if (c.stale_header) answer[3] = answer[3] == '0' ? '9' : static_cast<char>(answer[3] - 1);
        platform::UdpSocket other(p.backup.loop);
        ASSERT_EQ(link.LinkIndex(), 1);   // the poll waits on link 1 (link 2 has no card here)
        const int link_port = p.backup.st->sockets().wsStatusTx(1)->LocalPort();
        if (c.from == Forged::ThirdHost) {
            ASSERT_TRUE(other.Bind("127.0.0.2", 0).ok());
            other.SendTo("127.0.0.1", link_port, answer);
        } else if (c.from == Forged::PartnerHostOtherPort) {
            ASSERT_TRUE(other.Bind("127.0.0.1", 0).ok());
            other.SendTo("127.0.0.1", link_port, answer);
        } else {
            p.master.st->sockets().wsStatusRx(2)->Close();
            ASSERT_TRUE(Pair::Rx(p.master).Bind("127.0.0.1", 0).ok());
            p.backup.store->redundancy().SetPartnerRequestPort(Pair::Rx(p.master).LocalPort());
            Pair::Rx(p.master).SendTo("127.0.0.1", link_port, answer);
        }
        p.Pump();
        p.backup.loop.RunOnce(20);
        p.Pump();
        EXPECT_EQ(link.LinkState() == 11, c.obeyed);
    }
}

TEST(RedundancyLink, TheMasterNeverTakesACopy) {
    Pair p;
    p.backup.store->table().Store(LinkEvent(5));
    p.backup.store->EventBaseChanged = true;
    p.MasterStores(LinkEvent(1));
    const EventRecords before = p.Events(p.master);
    // The backup's answer socket, as the partner's, sends the master an end of table and a
    // changed answer; the master sends no requests and obeys no answers.
    const int master_tx = Pair::Tx(p.master).LocalPort();
    for (const std::string& forged : {std::string("1\x00\x01" "1\x0A\x00\x01", 7), std::string("1\x00\x01" "1\x02\x00", 6),
                                      std::string("1\x00\x01" "1\x0B\x00\x01", 7) + BuildEventSection(LinkEvent(5), Settings{}, 0)}) {
        Pair::Rx(p.backup).SendTo("127.0.0.1", master_tx, forged);
        p.Pump();
        p.master.loop.RunOnce(20);
    }
    p.Step(3000);
    EXPECT_EQ(p.Events(p.master), before);
    EXPECT_EQ(p.master.store->redundancy().LastRequest(), "");
    EXPECT_EQ(p.master.st->run.MasterActive, true);
}

}  // namespace
