#include "core/umd_settings.h"

#include <unordered_map>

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

// The field of display d that key i names (const or not).
template <class D>
auto& TextOf(int key, D& d) {
    return key == 1 ? d.IPAddress : key == 2 ? d.TCPPort : d.Address;
}

template <class D>
auto& NumberOf(int key, D& d) {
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

namespace {

// The 64 key names of a channel's section in the file's order (display 1's 16 keys, then
// display 2's ...), and their folded forms for matching the lines of a section in one pass.
struct UmdKeyNames {
    std::array<std::string, kServerChannelCount> section;   // "SV_<channel>_UMD_Settings"
    std::array<std::string, 16 * kUmdDisplays> name;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // folded name -> 16 * (display - 1) + key
    std::unordered_map<std::string, int, Hash, std::equal_to<>> index_of_fold;
    // folded section name -> channel
    std::unordered_map<std::string, int, Hash, std::equal_to<>> channel_of_fold;
};

const UmdKeyNames& KeyNames() {
    static const UmdKeyNames names = [] {
        UmdKeyNames n;
        for (int c = 0; c < kServerChannelCount; ++c) {
            n.section[static_cast<size_t>(c)] = UmdSectionName(c);
            n.channel_of_fold.emplace(*platform::FoldedName(n.section[static_cast<size_t>(c)]), c);
        }
        for (int j = 1; j <= kUmdDisplays; ++j) {
            for (int i = 0; i < 16; ++i) {
                const int at = 16 * (j - 1) + i;
                n.name[static_cast<size_t>(at)] = kKeys[i].stem + std::to_string(j);
                n.index_of_fold.emplace(*platform::FoldedName(n.name[static_cast<size_t>(at)]), at);
            }
        }
        return n;
    }();
    return names;
}

// Sets key i of display d from the value as read (a missing key reads as its default).
void ReadKey(int i, std::string_view value, UmdDisplaySettings& d) {
    const UmdKey& k = kKeys[i];
    if (k.text) {
        TextOf(i, d) = std::string(Trim(value));
        return;
    }
    // A hand-edited value beyond the 16-bit range takes the key's default, so that one odd key
    // never stops the rest of the file from loading.
    const std::optional<int16_t> n = ValInt16(value);
    int16_t v = n ? *n : *ValInt16(k.default_text);
    // A line source beyond the list shows the ID.
    if (IsLineSource(i) && v > kLineLabel) v = kLineId;
    NumberOf(i, d) = v;
}

}  // namespace

UmdSettings UmdSettingsFrom(const platform::IniFile& file) {
    UmdSettings table;
    const UmdKeyNames& names = KeyNames();
    // A channel without a section has the defaults throughout; each key of a section is taken
    // from its line, read once.
    for (std::string_view fold : file.SectionFolds()) {
        const auto channel = names.channel_of_fold.find(fold);
        if (channel == names.channel_of_fold.end()) continue;
        const int c = channel->second;
        std::array<bool, 16 * kUmdDisplays> seen{};
        for (const platform::IniFile::Entry& e : file.Entries(names.section[static_cast<size_t>(c)])) {
            const auto it = names.index_of_fold.find(e.key_fold);
            if (it == names.index_of_fold.end()) continue;
            const int at = it->second;
            seen[static_cast<size_t>(at)] = true;
            ReadKey(at % 16, platform::IniValueText(e.value), table.At(c, at / 16 + 1));
        }
        for (int at = 0; at < 16 * kUmdDisplays; ++at)
            if (!seen[static_cast<size_t>(at)])
                ReadKey(at % 16, kKeys[at % 16].default_text, table.At(c, at / 16 + 1));
    }
    return table;
}

void PutUmdChannel(const UmdSettings& table, int channel, platform::IniFile& file) {
    const UmdKeyNames& names = KeyNames();
    std::array<std::string, 16 * kUmdDisplays> values;
    std::array<platform::IniFile::KeyValue, 16 * kUmdDisplays> keys;
    for (int j = 1; j <= kUmdDisplays; ++j) {
        const UmdDisplaySettings& d = table.At(channel, j);
        for (int i = 0; i < 16; ++i) {
            const auto at = static_cast<size_t>(16 * (j - 1) + i);
            values[at] = kKeys[i].text ? std::string(Trim(TextOf(i, d)))
                                       : NumberText(static_cast<long long>(NumberOf(i, d)));
            keys[at] = {names.name[at], values[at]};
        }
    }
    file.SetMany(names.section[static_cast<size_t>(channel)], keys);
}

void PutUmdSettings(const UmdSettings& table, platform::IniFile& file) {
    for (int c = 0; c < kServerChannelCount; ++c) PutUmdChannel(table, c, file);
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
