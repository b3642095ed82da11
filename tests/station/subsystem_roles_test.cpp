// The roles subsystems play for the station: one player per role, found where the station calls
// it, and the start-up calling the steps of whichever subsystems registered, in its order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/station_roles.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"

using namespace station_test;

namespace {

// The controller's end of a pseudo-terminal: the station opens the other end as its COM port.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

struct Paging : qvx::ListPaging {
    std::vector<int> started;
    void StartListPaging(int domain) override { started.push_back(domain); }
};

// A subsystem that plays every start-up role and records the calls in their order.
class RecordingSubsystem : public qvx::StationSubsystem,
                           public qvx::StatusOutputsStartup,
                           public qvx::SpotBaseStartup,
                           public qvx::UserFieldLists,
                           public qvx::EventBaseStartup,
                           public qvx::SearchKnob {
public:
    explicit RecordingSubsystem(std::vector<std::string>& calls) : calls_(calls) {}
    void Attach(qvx::Station& st) override {
        st.roles().Register<qvx::StatusOutputsStartup>(*this);
        st.roles().Register<qvx::SpotBaseStartup>(*this);
        st.roles().Register<qvx::UserFieldLists>(*this);
        st.roles().Register<qvx::EventBaseStartup>(*this);
        st.roles().Register<qvx::SearchKnob>(*this);
    }
    void LoadUmdSettings() override { calls_.push_back("LoadUmdSettings"); }
    void SetSpotBaseColumns(int16_t profile) override {
        calls_.push_back("SetSpotBaseColumns " + std::to_string(profile));
    }
    void BuildSpotBaseTree() override { calls_.push_back("BuildSpotBaseTree"); }
    void LoadUdfLists() override { calls_.push_back("LoadUdfLists"); }
    const std::vector<std::string>& UdfList(int) const override { return no_entries_; }
    void ResetWorkingTables() override { calls_.push_back("ResetWorkingTables"); }
    std::optional<std::string> LoadEventBaseFile(const std::string& path) override {
        calls_.push_back("LoadEventBaseFile " + path);
        return std::nullopt;
    }
    void ShowEventBaseFile(const std::string& path) override { calls_.push_back("ShowEventBaseFile " + path); }
    void StartControllerPoll() override { calls_.push_back("StartControllerPoll"); }
    void ReleaseSearchKnob() override { calls_.push_back("ReleaseSearchKnob"); }

private:
    std::vector<std::string>& calls_;
    std::vector<std::string> no_entries_;
};

}  // namespace

TEST(SubsystemRoles, OnePlayerPerRoleAndOnlyItsOwnPlayerLeavesIt) {
    qvx::SubsystemRoles roles;
    EXPECT_EQ(roles.Find<qvx::ListPaging>(), nullptr);   // nobody plays it: the caller does nothing
    Paging first, second;
    roles.Register<qvx::ListPaging>(first);
    EXPECT_EQ(roles.Find<qvx::ListPaging>(), &first);
    roles.Register<qvx::ListPaging>(second);   // a stand-in replaces the player
    EXPECT_EQ(roles.Find<qvx::ListPaging>(), &second);
    roles.Unregister<qvx::ListPaging>(first);  // a player that no longer plays takes nobody off
    EXPECT_EQ(roles.Find<qvx::ListPaging>(), &second);
    EXPECT_EQ(roles.Find<qvx::SearchKnob>(), nullptr);
    roles.Unregister<qvx::ListPaging>(second);
    EXPECT_EQ(roles.Find<qvx::ListPaging>(), nullptr);
}

TEST(SubsystemRoles, TheStartUpCallsTheRegisteredStepsInItsOrder) {
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    TestStation t;
    t.com_ports = [&](int port) { return port == 3 ? pty.path() : std::string(); };
    t.extra_ini = "[General_Settings]\r\nVozavIvav_Profile=1\r\nEventBase_Auto_Load=1\r\n"
                  "Search_Knob_Enabled=1\r\nSearch_Knob_Com_Port=3\r\n[EventBase]\r\nLast_File=/data/week.ebf\r\n";
    t.Create();
    std::vector<std::string> calls;
    t.st->AddSubsystem(std::make_unique<RecordingSubsystem>(calls));
    t.Start();
    const std::vector<std::string> want = {
        "LoadUmdSettings",       "SetSpotBaseColumns 1",         "LoadUdfLists",
        "ResetWorkingTables",    "LoadEventBaseFile /data/week.ebf", "ShowEventBaseFile /data/week.ebf",
        "StartControllerPoll",   "ReleaseSearchKnob",            "BuildSpotBaseTree",
    };
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(t.st->views().IsOpen(qvx::ViewKindId::EventView));
}

// Two subsystems that look each other up as they are destroyed (as one unhooks itself from
// another it was added after).
struct FirstAdded : qvx::StationSubsystem {
    qvx::Station* st = nullptr;
    std::vector<std::string>* seen = nullptr;
    void Attach(qvx::Station& s) override { st = &s; }
    ~FirstAdded() override;
};
struct AddedAfter : qvx::StationSubsystem {
    qvx::Station* st = nullptr;
    std::vector<std::string>* seen = nullptr;
    void Attach(qvx::Station& s) override { st = &s; }
    ~AddedAfter() override {
        seen->push_back(st->FindSubsystem<FirstAdded>() ? "after: first alive" : "after: first gone");
    }
};
FirstAdded::~FirstAdded() {
    seen->push_back(st->FindSubsystem<AddedAfter>() ? "first: after alive" : "first: after gone");
}

// The station destroys its subsystems last added first, each out of the list before it goes: a
// subsystem's destructor finds those it was added after, and none already destroyed.
TEST(SubsystemRoles, SubsystemsGoLastAddedFirstAndNeverMeetADestroyedOne) {
    std::vector<std::string> seen;
    {
        TestStation t;
        t.Create();
        t.st->AddSubsystem(std::make_unique<FirstAdded>()).seen = &seen;
        t.st->AddSubsystem(std::make_unique<AddedAfter>()).seen = &seen;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"after: first alive", "first: after gone"}));
}

TEST(SubsystemRoles, TheStationPlaysListPagingItselfUntilAStandInTakesOver) {
    TestStation t;
    t.Create();
    EXPECT_NE(t.st->roles().Find<qvx::ListPaging>(), nullptr);
    Paging stand_in;
    t.st->roles().Register<qvx::ListPaging>(stand_in);
    t.Start();
    t.Advance(10000);   // the splash closes after its quiet seconds
    EXPECT_EQ(stand_in.started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    t.st->roles().Unregister<qvx::ListPaging>(stand_in);
}
