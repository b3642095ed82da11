// The homes the measuring scripts make (--prepare writes one and stops), as the station reads
// them: their servers are simulators on this computer, so the station never sets the computer's
// clock from theirs (run as root, which the idle measure of the whole demo asks for, it would
// step this computer's clock every 30 s).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/settings_store.h"
#include "tests/support/temp_folder.h"

namespace measuring_homes_test {

TEST(MeasuringHomes, TheStationNeverSetsTheComputersClock) {
    struct Row { const char* script; const char* args; };
    const Row rows[] = {
        {QVX_IDLE_SCRIPT, "default"},   // a fresh home
        {QVX_IDLE_SCRIPT, "8"},         // server channels, a processing amplifier, converter and deck
        {QVX_IDLE_SCRIPT, "full"},      // the demo's whole home
        {QVX_SOAK_SCRIPT, ""},          // the automation soak's
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.script) + " " + r.args);
        qvx_test::TempFolder folder("qvx_measuring_home");
        const std::string home = (folder / "home").string();
        const std::string command = std::string("bash ") + r.script + " --prepare " + home + " " + r.args + " > " +
                                    (folder / "prepare.out").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << qvx_test::ReadBytes(folder / "prepare.out");
        qvx::Settings s;
        s.paths = qvx::IniPathsFor(home);
        const qvx::LoadResult loaded = qvx::LoadSettings(s);
        ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
        EXPECT_FALSE(s.general.UpdatePCClock);
    }
}

}  // namespace measuring_homes_test
