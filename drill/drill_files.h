// The drill's own reading of files: a file's bytes, whole, as the stations left them (and put back).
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

// Puts the bytes back as the file's whole content.
inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace qvx
