/*
 * Turns the placements that views report into INI sections, and turns a section back into an
 * entry. A save loads the file, overlays one section per view in memory and writes the result out;
 * a read fetches a single view's section. Both build section names through Prefix, so the special
 * layout number must be set before either call.
 */
#include "core/screen_layout.h"

#include <cmath>
#include <limits>

#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

// A window's coordinate in twips as a whole number, halves to the even neighbour; values no
// window can have (beyond 32 bits, not a number) are written as 0.
long long Twips(double value) {
    const double r = RoundHalfEven(value);
    // Tested after rounding and before the cast: 2147483647.5 rounds up to 2147483648 and gives 0,
    // while casting an infinity or NaN would be undefined.
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() ||
        r > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<long long>(r);
}

int32_t ReadTwips(const platform::IniFile& file, std::string_view section, std::string_view key) {
    return ValInt32(file.Get(section, key, "0")).value_or(0);
}

}  // namespace

std::string LayoutPrefix(int16_t special_layout_number, int16_t user_index) {
    if (special_layout_number != 0) return "Special_" + std::to_string(special_layout_number) + "_";
    return "User_" + std::to_string(user_index) + "_";
}

// Asks for every key whatever the view's kind, so a size or channel the view never saves normally
// comes back as its default.
ScreenLayoutEntry ReadScreenLayoutEntry(const platform::IniFile& file, std::string_view section) {
    ScreenLayoutEntry e;
    e.Open = Val(Trim(file.Get(section, "Open", "0"))) == 1.0;
    e.Left = ReadTwips(file, section, "Left");
    e.Top = ReadTwips(file, section, "Top");
    e.Height = ReadTwips(file, section, "Height");
    e.Width = ReadTwips(file, section, "Width");
    e.Channel = ValInt16(file.Get(section, "Channel", "1")).value_or(1);
    return e;
}

// Only a reference to the registry is kept, so it must outlive the store.
ScreenLayoutStore::ScreenLayoutStore(const ViewRegistry& views, std::string screen_ini_path)
    : views_(views), path_(std::move(screen_ini_path)) {}

void ScreenLayoutStore::SaveScreenLayoutTo(platform::IniFile& file, int16_t user_index) const {
    const std::string prefix = Prefix(user_index);
    for (const LayoutView& view : views_.SaveOrder()) {
        ViewPlacement p = views_.Report(view);
        // Resetting instead of skipping the view overwrites the position left by an earlier save.
        if (!p.open) p = ViewPlacement{};   // closed: 0 everywhere, Channel 1
        const std::string section = prefix + view.name;
        file.Set(section, "Open", p.open ? "1" : "0");
        file.Set(section, "Left", NumberText(Twips(p.left)));
        file.Set(section, "Top", NumberText(Twips(p.top)));
        if (view.kind->HasSize()) {
            file.Set(section, "Height", NumberText(Twips(p.height)));
            file.Set(section, "Width", NumberText(Twips(p.width)));
        }
        if (view.kind->HasChannel()) file.Set(section, "Channel", NumberText(static_cast<long long>(p.channel)));
    }
}

platform::IniStatus ScreenLayoutStore::SaveScreenLayout(int16_t user_index) const {
    platform::IniFile file;
    if (auto st = file.Load(path_); !st) return st;
    SaveScreenLayoutTo(file, user_index);
    return file.Save();
}

ScreenLayoutEntry ScreenLayoutStore::ReadEntry(int16_t user_index, const LayoutView& view) const {
    platform::IniFile file;
    // The file is loaded afresh on each call, so a read sees the latest save.
    if (!file.Load(path_)) return {};
    return ReadScreenLayoutEntry(file, Prefix(user_index) + view.name);
}

}  // namespace qvx
