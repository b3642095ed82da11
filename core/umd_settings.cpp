#include "core/umd_settings.h"

#include "core/number_reading.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// The display's keys in the file's order: stem, default, and whether the field is a text.
struct UmdKey {
    const char* stem;
    const char* default_text;
    bool text;
};

constexpr UmdKey kKeys[16] = {
    {"Network_Card_", "1", false},     {"IP_Address_", "", true},         {"TCP_Port_", "9801", true},
    {"Protocol_", "1", false},         {"Virtual_GPI_", "0", false},      {"Tally_Type_", "0", false},
    {"Address_", "1", true},           {"Line_1_", "0", false},           {"Line_2_", "0", false},
    {"Line_3_", "0", false},           {"Line_Color_1_", "0", false},     {"Line_Color_2_", "0", false},
    {"Line_Color_3_", "0", false},     {"Line_Alignment_1_", "1", false}, {"Line_Alignment_2_", "1", false},
    {"Line_Alignment_3_", "1", false},
};

std::string& TextOf(int key, UmdDisplaySettings& d) {
    return key == 1 ? d.IPAddress : key == 2 ? d.TCPPort : d.Address;
}

int16_t& NumberOf(int key, UmdDisplaySettings& d) {
    switch (key) {
        case 0: return d.NetworkCard;
        case 3: return d.Protocol;
        case 4: return d.VirtualGPI;
        case 5: return d.TallyType;
        default: break;
    }
    if (key <= 9) return d.Line[static_cast<size_t>(key - 7)];
    if (key <= 12) return d.LineColor[static_cast<size_t>(key - 10)];
    return d.LineAlignment[static_cast<size_t>(key - 13)];
}

bool IsLineSource(int key) { return key >= 7 && key <= 9; }

}  // namespace

std::string UmdSectionName(int channel) { return "SV_" + std::to_string(channel) + "_UMD_Settings"; }

UmdSettings UmdSettingsFrom(const platform::IniFile& file) {
    UmdSettings table;
    for (int c = 0; c < kServerChannelCount; ++c) {
        const std::string section = UmdSectionName(c);
        // A channel without a section has the defaults throughout.
        if (!file.HasSection(section)) continue;
        for (int j = 1; j <= kUmdDisplays; ++j) {
            UmdDisplaySettings& d = table.At(c, j);
            for (int i = 0; i < 16; ++i) {
                const UmdKey& k = kKeys[i];
                const std::string value = file.Get(section, k.stem + std::to_string(j), k.default_text);
                if (k.text) {
                    TextOf(i, d) = std::string(Trim(value));
                    continue;
                }
                // A hand-edited value beyond the 16-bit range takes the key's default, so that one
                // odd key never stops the rest of the file from loading.
                const std::optional<int16_t> n = ValInt16(value);
                int16_t v = n ? *n : *ValInt16(k.default_text);
                // A line source beyond the list shows the ID.
                if (IsLineSource(i) && v > kLineLabel) v = kLineId;
                NumberOf(i, d) = v;
            }
        }
    }
    return table;
}

void PutUmdSettings(const UmdSettings& table, platform::IniFile& file) {
    for (int c = 0; c < kServerChannelCount; ++c) {
        const std::string section = UmdSectionName(c);
        for (int j = 1; j <= kUmdDisplays; ++j) {
            UmdDisplaySettings d = table.At(c, j);
            for (int i = 0; i < 16; ++i) {
                const std::string key = kKeys[i].stem + std::to_string(j);
                if (kKeys[i].text) file.Set(section, key, Trim(TextOf(i, d)));
                else file.Set(section, key, NumberText(static_cast<long long>(NumberOf(i, d))));
            }
        }
    }
}

UmdSettings LoadUmdSettingsFile(const std::string& path) {
    platform::IniFile file;
    if (!file.Load(path)) return UmdSettings{};
    return UmdSettingsFrom(file);
}

platform::IniStatus SaveUmdSettingsFile(const std::string& path, const UmdSettings& table) {
    platform::IniFile file;
    // A file that exists but cannot be read is left alone: writing would lose what it holds.
    if (platform::IniStatus read = file.Load(path); !read) return read;
    PutUmdSettings(table, file);
    return file.Save();
}

}  // namespace qvx
