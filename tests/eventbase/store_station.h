// A test station with the EventBase store added, a few helpers to fill its table and to read
// its event list.
#pragma once

#include <memory>
#include <string>

#include "eventbase/event_view.h"
#include "eventbase/eventbase_store.h"
#include "tests/eventbase/event_fixtures.h"
#include "tests/station/test_station.h"

namespace eventbase_test {

class StoreStation : public station_test::TestStation {
public:
    // On the network card address given (127.0.0.1 unless told).
    using station_test::TestStation::TestStation;
    // Builds the station with the store; Start() then runs the start-up.
    void Build() {
        Create();
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
    }
    void BuildAndStart() {
        Build();
        st->Start();
    }
    // A user of the given level logged on (1 Operator, 2 Master Operator, 3 Administrator).
    void LogOn(int level) {
        qvx::UserRecord u;
        u.Name = "level" + std::to_string(level);
        u.Privilege = static_cast<qvx::PrivilegeLevel>(level);
        st->users().SetUser(5, u);
        st->users().SetCurrentUserIndex(5);
    }
    qvx::frmEvent& view() { return store->EventWindow(); }
    platform::Grid& grid() { return view().gridEvent; }
    std::string Cell(int row, int col) { return grid().TextMatrix(row, col); }
    // The events of column 9, top to bottom.
    std::vector<int> ListedIndexes() {
        std::vector<int> v;
        for (int r = 1; r < grid().Rows(); ++r) {
            const std::string s = Cell(r, 9);
            if (!s.empty()) v.push_back(std::stoi(s));
        }
        return v;
    }
    qvx::DateValue Today() const { return store->Today(); }

    qvx::EventBaseStore* store = nullptr;
};

}  // namespace eventbase_test
