// How the reply fuzz targets read their input: byte 0 picks the channel, byte 1 is the request
// tag, byte 2 picks one of the target's reply codes (255: the rest is the whole payload, code
// included), and the rest follows the code as reply data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzz_input {

struct Reply {
    int channel_byte = 0;
    int tag = 0;
    std::string payload;
};

inline Reply ReadReply(const uint8_t* data, size_t size, std::span<const uint16_t> codes) {
    Reply r;
    r.channel_byte = data[0];
    r.tag = data[1];
    if (data[2] == 255) {
        r.payload.assign(reinterpret_cast<const char*>(data + 3), size - 3);
    } else {
        const uint16_t code = codes[data[2] % codes.size()];
        r.payload.push_back(static_cast<char>(code >> 8));
        r.payload.push_back(static_cast<char>(code & 0xFF));
        r.payload.append(reinterpret_cast<const char*>(data + 3), size - 3);
    }
    return r;
}

}  // namespace fuzz_input
