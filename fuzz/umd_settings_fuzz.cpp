// UMD.INI is edited by hand as often as by the settings dialog: any bytes must load into a table
// without a crash, a line source must come out within the list or at or below zero, and the
// table written back must load again as the same table. Only the channels the input holds are
// written back (the others are the defaults, read and written alike; the tests write whole
// tables): writing all 97 sections would make every input cost a whole settings save.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "core/umd_settings.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::IniFile file;
    file.Parse(bytes);
    const qvx::UmdSettings table = qvx::UmdSettingsFrom(file);
    for (const auto& channel : table.Channel)
        for (const auto& display : channel.Display)
            for (int16_t source : display.Line)
                if (source > qvx::kLineLabel) std::abort();

    static const std::map<std::string, int, std::less<>> channel_of_fold = [] {
        std::map<std::string, int, std::less<>> m;
        for (int c = 0; c < qvx::kServerChannelCount; ++c)
            m.emplace(*platform::FoldedName(qvx::UmdSectionName(c)), c);
        return m;
    }();
    platform::IniFile written;
    for (std::string_view fold : file.SectionFolds())
        if (const auto it = channel_of_fold.find(fold); it != channel_of_fold.end())
            qvx::PutUmdChannel(table, it->second, written);
    platform::IniFile again;
    again.Parse(written.Bytes());
    // What writing changes: a lone CR inside a text (which reading keeps) is written as a blank,
    // and the text is read back trimmed of the blanks and tabs the file's reader trims (so a tab
    // that stood between CRs at its end goes too).
    qvx::UmdSettings expected = table;
    for (auto& channel : expected.Channel) {
        for (auto& d : channel.Display) {
            for (std::string* text : {&d.IPAddress, &d.TCPPort, &d.Address}) {
                std::replace(text->begin(), text->end(), '\r', ' ');
                const size_t b = text->find_first_not_of(" \t");
                *text = b == std::string::npos ? std::string() : text->substr(b, text->find_last_not_of(" \t") - b + 1);
            }
        }
    }
    if (!(qvx::UmdSettingsFrom(again) == expected)) std::abort();
    return 0;
}
