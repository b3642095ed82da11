// The demo home scripts/run writes (--prepare writes it and stops) as the station reads it: the
// SpotBase demo's list channels keep their labels whether or not the station has saved the file
// (a saved file keeps labels as byte codes), and the demo never takes the computer's time from
// its simulated servers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/ini_file.h"
#include "tests/support/temp_folder.h"

namespace demo_home_test {

// Runs scripts/run --prepare on the home; its output goes to <home>/prepare.out.
int Prepare(const qvx_test::TempFolder& home) {
    const std::string command = "QVX_DEMO_HOME=" + home.str() + " QVX_DEMO_ADDRESS=127.0.3.1 QVX_SPOTBASE_DEMO=1 bash " +
                                QVX_RUN_SCRIPT + " --prepare > " + (home / "prepare.out").string() + " 2>&1";
    return std::system(command.c_str());
}

std::unique_ptr<qvx::Settings> Load(const qvx_test::TempFolder& home) {
    auto s = std::make_unique<qvx::Settings>();
    s->paths = qvx::IniPathsFor(home.str());
    const qvx::LoadResult r = qvx::LoadSettings(*s);
    EXPECT_TRUE(r.status.ok()) << r.status.message;
    return s;
}

void ExpectDemoSettings(const qvx::Settings& s) {
    EXPECT_EQ(s.channels.ChannelLabel[9], "DEMO 2");
    EXPECT_EQ(s.channels.ChannelLabel[10], "DEMO 3");
    EXPECT_EQ(s.procs.ProcLabel[1], "Proc Amp 1");
    EXPECT_EQ(s.kv2s.KV2Label[1], "Converter 1");
    EXPECT_EQ(s.vtrs.VTRLabel[1], "Deck 1");
    EXPECT_EQ(s.routers.RTRLabel[1], "Router 1");
    EXPECT_FALSE(s.general.UpdatePCClock);
}

TEST(DemoHome, LabelsReadBackAndTheClockStaysTheComputersBeforeAndAfterASave) {
    qvx_test::TempFolder home("qvx_demo_home");
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    {
        SCOPED_TRACE("a new home");
        ExpectDemoSettings(*Load(home));
    }

    // The station saves (labels become byte codes) with the clock setting turned on by hand; the
    // next start writes the home again.
    {
        auto s = Load(home);
        s->general.UpdatePCClock = true;
        ASSERT_TRUE(qvx::SaveSettings(*s).ok());
    }
    platform::IniFile saved;
    ASSERT_TRUE(saved.Load((home / "QVX.INI").string()).ok());
    ASSERT_EQ(saved.Get("SV 9", "SV_Label", ""), "68-0-69-0-77-0-79-0-32-0-50-0");
    ASSERT_EQ(saved.Get("General_Settings", "Update_PC_Clock", ""), "1");
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    {
        SCOPED_TRACE("a home the station has saved");
        ExpectDemoSettings(*Load(home));
    }

    // A home whose device sections are missing gets them in the file's form too.
    {
        auto s = Load(home);
        ASSERT_TRUE(qvx::SaveSettings(*s).ok());
    }
    std::string ini = qvx_test::ReadBytes(home / "QVX.INI");
    const size_t proc = ini.find("[PROC 1]");
    ASSERT_NE(proc, std::string::npos);
    ini.replace(proc, 8, "[PROC 9]");
    qvx_test::WriteBytes(home / "QVX.INI", ini);
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    {
        SCOPED_TRACE("a saved home without its processing amplifier");
        ExpectDemoSettings(*Load(home));
    }
}

}  // namespace demo_home_test

namespace demo_home_test {

// What the script says about logging on names the user the station will let in: the built-in
// admin while LOCAL.INI names no default user (the demo's LOCAL.INI holds only its controller's
// port), LOCAL.INI's own once it names one, and the saved users once User Management saved them.
TEST(DemoHome, TheLogOnHintNamesTheUserTheStationLetsIn) {
    qvx_test::TempFolder home("qvx_demo_home");
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    std::string out = qvx_test::ReadBytes(home / "prepare.out");
    EXPECT_NE(out.find("Log on as admin / admin (the station's built-in default user: LOCAL.INI names none)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("LOCAL.INI's default user"), std::string::npos) << out;

    std::string local = qvx_test::ReadBytes(home / "LOCAL.INI");
    qvx_test::WriteBytes(home / "LOCAL.INI", local + "[Default_User]\r\nName=chief\r\nPassword=a-long-passphrase\r\n");
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    out = qvx_test::ReadBytes(home / "prepare.out");
    EXPECT_NE(out.find("Log on as chief with the password LOCAL.INI gives"), std::string::npos) << out;
    EXPECT_EQ(out.find("a-long-passphrase"), std::string::npos) << "a password is never shown";

    qvx_test::WriteBytes(home / "USER.INI", "[USERS]\r\nUser_1=someone\r\n");
    ASSERT_EQ(Prepare(home), 0) << qvx_test::ReadBytes(home / "prepare.out");
    out = qvx_test::ReadBytes(home / "prepare.out");
    EXPECT_NE(out.find("Log on as one of the users User Management saved"), std::string::npos) << out;
}

}  // namespace demo_home_test
