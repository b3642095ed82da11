// A fresh program folder for one test, removed afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace tessary_test {

class TestFolder : public qvx_test::TempFolder {
public:
    TestFolder() : TempFolder("tessary_test") {}
};

using qvx_test::ReadBytes;
using qvx_test::WriteBytes;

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
