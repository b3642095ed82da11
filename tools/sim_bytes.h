// Byte helpers the simulators share: a byte text from a list of numbers, and a BCD byte's value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qvx {

inline std::string SimBytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

inline int SimFromBcd(uint8_t b) { return ((b >> 4) & 0x0F) * 10 + (b & 0x0F); }

}  // namespace qvx
