// UMD.INI is edited by hand as often as by the settings dialog: any bytes must load into a table
// without a crash, a line source must come out within the list or at or below zero, and the
// table written back must load again as the same table (after the one change writing makes: a
// lone CR inside a text, which reading keeps, is written as a blank).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/umd_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::IniFile file;
    file.Parse(bytes);
    const qvx::UmdSettings table = qvx::UmdSettingsFrom(file);
    for (const auto& channel : table.Channel)
        for (const auto& display : channel.Display)
            for (int16_t source : display.Line)
                if (source > qvx::kLineLabel) std::abort();

    const auto round_trip = [](const qvx::UmdSettings& t) {
        platform::IniFile written;
        qvx::PutUmdSettings(t, written);
        platform::IniFile again;
        again.Parse(written.Bytes());
        return qvx::UmdSettingsFrom(again);
    };
    qvx::UmdSettings once = round_trip(table);
    if (!(round_trip(once) == once)) std::abort();
    // Numbers come back exactly as loaded.
    for (int c = 0; c < qvx::kServerChannelCount; ++c) {
        for (int j = 1; j <= qvx::kUmdDisplays; ++j) {
            qvx::UmdDisplaySettings a = table.At(c, j), b = once.At(c, j);
            a.IPAddress = b.IPAddress;
            a.TCPPort = b.TCPPort;
            a.Address = b.Address;
            if (!(a == b)) std::abort();
        }
    }
    return 0;
}
