// The automation soak's schedule (qvx-soak-events) run by a station against the simulated server
// on the manual clock: every record is still recording when the station checks it, 10.5 s after
// its start, so the soak shows each record took; its plays find their clips playing, and no event
// is reported.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eventbase/eventbase_file.h"
#include "tests/automation/automation_station.h"
#include "tests/support/temp_folder.h"

namespace automation_test {
namespace soak_test {

// Seconds of a "HH:MM:SS;FF" time of the file.
double TimeSeconds(const std::string& t) {
    int h = 0, m = 0, s = 0;
    return std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600.0 + m * 60.0 + s : -1;
}

TEST(SoakEvents, EveryRecordOutlivesTheStationsRecordCheck) {
    qvx_test::TempFolder folder("qvx_soak_events");
    const std::string file = (folder / "soak.ebf").string();
    const std::string command = std::string(QVX_SOAK_EVENTS_PROGRAM) + " --out " + file +
                                " --count 12 --spacing 12 --lead 40 --channels 4 > " + (folder / "out").string() + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = qvx_test::ReadBytes(folder / "out");
    if (out.find("pass midnight") != std::string::npos) GTEST_SKIP() << "too close to midnight for a soak schedule";
    ASSERT_EQ(status, 0) << out;
    const qvx::EventBaseParse parsed = qvx::LoadEventBase(file, qvx::LoadMoment{});
    ASSERT_TRUE(parsed.table) << parsed.error.description;

    // The soak's events on the station's day, as far apart as the file has them.
    AutomationStation t;
    t.sim.options().pal = true;
    t.Start();
    double first = -1, last = 0;
    int records = 0, plays = 0;
    for (int n = 1; n <= parsed.table->UBound(); ++n) {
        const qvx::EventRecord* e = parsed.table->Event(n);
        if (e == nullptr || !e->server[0].head.Enabled) continue;
        const qvx::ServerPart& s = e->server[0];
        const double start = TimeSeconds(e->overall.StartTime);
        if (first < 0) first = start;
        const int duration = static_cast<int>(TimeSeconds(e->overall.Duration));
        const double at = Seconds(8, 0, 0) + (start - first);
        t.Add(t.ServerEvent(at, duration, s.Server, s.Command, s.EveryDayID));
        last = std::max(last, at + duration);
        records += s.Command == 2;
        plays += s.Command == 5;
    }
    ASSERT_EQ(records, 9);
    ASSERT_EQ(plays, 2);
    t.AdvanceTo(last + 30);

    EXPECT_EQ(t.LogLines("EVENT ERROR"), std::vector<std::string>{});
    EXPECT_EQ(t.automation->ProblemWindows().size(), 0u);
    // Each record made its clip, as long as the event.
    for (const std::string id : {"SOAK001", "SOAK002", "SOAK003", "SOAK004", "SOAK006", "SOAK008", "SOAK009", "SOAK011", "SOAK012"}) {
        SCOPED_TRACE(id);
        const auto& clips = t.sim.options().Catalogue(1).clips;
        ASSERT_EQ(clips.count(qvx_test::Id8(id)), 1u);
        EXPECT_EQ(clips.at(qvx_test::Id8(id)).duration_frames, 20 * 25);
    }
}

TEST(SoakEvents, ASpacingThatWouldCutARecordShortIsRefused) {
    qvx_test::TempFolder folder("qvx_soak_events");
    const std::string command = std::string(QVX_SOAK_EVENTS_PROGRAM) + " --out " + (folder / "soak.ebf").string() +
                                " --spacing 5 --channels 4 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "soak.ebf"));
}

}  // namespace soak_test
}  // namespace automation_test
