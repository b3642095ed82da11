// A fresh, empty folder for one test (a program folder, say), removed with everything in it when
// the test ends, and whole-file helpers. Shared by the tests of every folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qvx_test {

class TempFolder {
public:
    // The folder is made under TMPDIR (or the system's temporary folder) as <prefix>.XXXXXX.
    explicit TempFolder(const std::string& prefix = "qvx_test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Makes every further write of the file at `p` fail, as a file the program cannot write: its
// place is taken by a folder.
inline void BlockFile(const std::filesystem::path& p) {
    std::filesystem::remove(p);
    std::filesystem::create_directory(p);
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qvx_test
