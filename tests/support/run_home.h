// A folder of this run's own for a test that runs the real programs (a station's or device
// server's home): made as <name>.XXXXXX under the tests' output folder ($QVX_TEST_OUTPUT/<kind>/),
// or, where that folder is not this user's to write (another user's run of the same tree), under
// the temporary folder. Two runs in one tree, or by two users, never share, empty or remove each
// other's homes. The homes are removed when the test program ends with every test passed, and
// kept, their paths told on the standard error, for a look when one failed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qvx_test {

class RunHomes {
public:
    ~RunHomes() {
        const bool passed = ::testing::UnitTest::GetInstance()->Passed();
        for (const std::filesystem::path& p : made_) {
            std::error_code ec;
            if (passed) {
                std::filesystem::remove_all(p, ec);
            } else {
                std::fprintf(stderr, "kept for a look: %s\n", p.c_str());
            }
        }
    }
    std::filesystem::path Make(const std::string& kind, const std::string& name) {
        namespace fs = std::filesystem;
        std::vector<fs::path> bases;
        if (const char* out = std::getenv("QVX_TEST_OUTPUT"); out && *out) bases.push_back(fs::path(out) / kind);
        bases.push_back(fs::temp_directory_path() / ("qvx-" + kind + "-" + std::to_string(::geteuid())));
        for (const fs::path& base : bases) {
            std::error_code ec;
            fs::create_directories(base, ec);
            std::string pattern = (base / (name + ".XXXXXX")).string();
            if (::mkdtemp(pattern.data()) == nullptr) continue;
            made_.emplace_back(pattern);
            return made_.back();
        }
        ADD_FAILURE() << "no folder could be made for " << kind << "/" << name;
        return {};
    }

private:
    std::vector<std::filesystem::path> made_;
};

inline RunHomes& TheRunHomes() {
    static RunHomes homes;
    return homes;
}

// A new, empty home of this run's own (see above).
inline std::filesystem::path RunHome(const std::string& kind, const std::string& name) {
    return TheRunHomes().Make(kind, name);
}

}  // namespace qvx_test
