// Arbitrary bytes on a converter's display stream: reassembly across reads, unescaping, cutting
// the lines and the lamp block, the shown-state comparison and the lamp decoder.
//
// Input: byte 0 sets the read sizes (1..256 bytes per read, cycling by the byte's bits); the
// rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/converter_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t cut = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    qvx::Kv2StreamDecoder decoder;
    qvx::Kv2DisplayState shown;
    size_t at = 0;
    int turn = 0;
    while (at < stream.size()) {
        const size_t n = 1 + static_cast<size_t>((cut * (turn + 1)) & 0xFF);
        for (const std::string& message : decoder.Feed(stream.substr(at, n))) {
            const auto changes = shown.Apply(message);
            if (changes.lamps) (void)qvx::DecodeKv2LampBlock(shown.lamps);
            if (message.size() > 2 * qvx::kv2::kMessageSize + 8) __builtin_trap();
        }
        if (decoder.Pending() > qvx::kv2::kMaxPendingBytes) __builtin_trap();
        at += n;
        ++turn;
    }
    (void)qvx::DecodeKv2LampBlock(stream);
    return 0;
}
