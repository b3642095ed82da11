// Bytes written and read in tests of binary protocols: a byte string from numbers, and the
// bytes as hexadecimal pairs ("55 0A F0 01") for readable expectations and failure messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qvx_test {

inline std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// A clip ID as the server's 8-byte field holds it: cut or padded with zero bytes to 8.
inline std::string Id8(std::string_view id) {
    std::string s(id);
    s.resize(8, '\0');
    return s;
}

inline std::string Hex(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (!s.empty()) s += ' ';
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

}  // namespace qvx_test
