/*
 * Runs ParseAppOptions over a table of command lines and checks that each either reports an error
 * or yields the listed home folder and flags.
 */
#include "apps/app_options.h"

#include <gtest/gtest.h>

namespace {

TEST(AppOptions, ReadsTheCommandLine) {
    struct Row {
        std::vector<std::string> args;
        std::string home;
        bool headless, help, version;
        bool error;
    };
    const Row rows[] = {
        {{"--home", "/srv/qvx"}, "/srv/qvx", false, false, false, false},
        {{"--home=/srv/qvx", "--headless"}, "/srv/qvx", true, false, false, false},
        {{"--help"}, "", false, true, false, false},
        {{"--version", "--home", "x"}, "x", false, false, true, false},
        {{"--home"}, "", false, false, false, true},
        {{"--home="}, "", false, false, false, true},
        {{"--bogus"}, "", false, false, false, true},
    };
    for (const auto& r : rows) {
        std::string joined;
        for (const auto& a : r.args) joined += a + " ";
        // Names the row's arguments in a failure message, since all rows share the same checks.
        SCOPED_TRACE(joined);
        auto o = platform::ParseAppOptions(r.args);
        EXPECT_EQ(!o.error.empty(), r.error);
        // After an expected error the other columns are not compared.
        if (r.error) continue;
        // An empty home in a good row means none was given, so only the check for a non-empty
        // default applies.
        if (!r.home.empty()) EXPECT_EQ(o.home, r.home);
        EXPECT_FALSE(o.home.empty());   // defaults to the current folder
        EXPECT_EQ(o.headless, r.headless);
        EXPECT_EQ(o.help, r.help);
        EXPECT_EQ(o.version, r.version);
    }
}

}  // namespace
