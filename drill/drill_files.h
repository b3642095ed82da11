// The drill's own reading of files: a file's bytes, whole, as the stations left them.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qvx {

// The file's bytes ("" when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace qvx
