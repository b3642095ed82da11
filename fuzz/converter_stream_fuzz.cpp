// Arbitrary bytes on a converter's display stream: each read taken as one frame (with a cut
// frame's rest joined to it), unescaping, cutting the lines and the lamp block, the shown-state
// comparison and the lamp decoder.
//
// Input: byte 0 sets the read sizes (0: the whole stream in one read; otherwise 1..766 bytes
// per read, cycling by the byte's bits); the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/converter/converter_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t cut = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    qvx::Kv2DisplayReader reader;
    qvx::Kv2DisplayState shown;
    size_t at = 0;
    int turn = 0;
    while (at < stream.size()) {
        const size_t n = cut == 0 ? stream.size() : 1 + 3 * static_cast<size_t>((cut * (turn + 1)) & 0xFF);
        const size_t held = reader.Held();
        const std::string_view read = stream.substr(at, n);
        const std::string frame = reader.Read(read);
        // A frame never holds more than the read and what was kept before it.
        if (frame.size() > read.size() + held) __builtin_trap();
        const auto changes = shown.Apply(frame);
        if (changes.lamps) (void)qvx::DecodeKv2LampBlock(shown.lamps);
        for (const std::string& line : shown.lines)
            if (line.size() > qvx::kv2::kLineBytes) __builtin_trap();
        if (reader.Held() >= 2 * qvx::kv2::kFrameSize) __builtin_trap();
        at += n;
        ++turn;
    }
    (void)qvx::DecodeKv2LampBlock(stream);
    return 0;
}
