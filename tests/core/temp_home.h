// A fresh, empty program folder for one test (removed afterwards) and whole-file helpers, for the
// tests of the users, the activity log, the protocol trace and the screen layouts.
#pragma once

#include <string>

#include "tests/support/temp_folder.h"

namespace qvx_test {

class TempHome : public TempFolder {
public:
    TempHome() : TempFolder("qvx_core_home") {}
    std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

}  // namespace qvx_test
