// Settings files come from disk, where anyone may have edited them: any bytes must parse, answer
// queries and write back without a crash, and what is written must read back the same.
#include "platform/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::IniFile f;
    f.Parse(bytes);

    // Query with names taken from the input itself, so that existing sections and keys are hit.
    const std::string_view head = bytes.substr(0, bytes.size() < 16 ? bytes.size() : 16);
    const std::string names[] = {"S", "General_Settings", std::string(head), "SV 1", ""};
    for (const auto& s : names)
        for (const auto& k : names) (void)f.Get(s, k, "default");

    // Writing back and reading again gives the same file.
    const std::string once = f.Bytes();
    platform::IniFile g;
    g.Parse(once);
    if (g.Bytes() != once) std::abort();

    // A key written reads back as written (ASCII value without line breaks, trimmed, cut).
    std::string value;
    for (char c : bytes.substr(0, 300))
        value += (c >= 0x21 && c <= 0x7E) ? c : 'x';
    if (g.Set("Fuzz Section", "Fuzz_Key", value)) {
        platform::IniFile h;
        h.Parse(g.Bytes());
        if (h.Get("fuzz section", "fuzz_key", "?") != value.substr(0, platform::kIniReadLimit))
            std::abort();
    }
    for (const auto& s : names)
        for (const auto& k : names) (void)g.Set(s, k, std::string(bytes.substr(0, 40)));
    (void)g.Bytes();
    return 0;
}
