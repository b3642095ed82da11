// A fresh program folder for one test, removed afterwards, and small file helpers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessary_test {

class TestFolder {
public:
    TestFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessary_test.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TestFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tessary_test

namespace tessary_test {

// A small but complete Windows icon file: one 16 x 16 image of 32-bit colour in one colour, as
// the router icons folder holds them.
inline std::string IconBytes(unsigned char r, unsigned char g, unsigned char b) {
    std::string s;
    auto u16 = [&](unsigned v) { s += static_cast<char>(v & 255); s += static_cast<char>((v >> 8) & 255); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    const unsigned pixels = 16 * 16 * 4, mask = 16 * 4;
    u16(0); u16(1); u16(1);                                  // icon file, one image
    s += static_cast<char>(16); s += static_cast<char>(16);  // width, height
    s += '\0'; s += '\0';                                    // colours, reserved
    u16(1); u16(32); u32(40 + pixels + mask); u32(22);       // planes, bits, size, offset
    u32(40); u32(16); u32(32); u16(1); u16(32); u32(0); u32(pixels + mask);
    u32(0); u32(0); u32(0); u32(0);
    for (int i = 0; i < 16 * 16; ++i) {
        s += static_cast<char>(b); s += static_cast<char>(g); s += static_cast<char>(r); s += static_cast<char>(255);
    }
    s.append(mask, '\0');
    return s;
}

}  // namespace tessary_test
