// Screen layouts: which view windows are open, where they stand, how large they are and which
// channel, tape deck or unit each shows, kept in SCREEN.INI in the program folder. Each user has
// a layout of their own (saved on request, and after a Yes when they log off from the login window
// or the station shuts down), and there are 16 special layouts shared by all users (saved by an
// Administrator); the blank layout 17 is never written, so restoring it closes every view.
//
// A layout is 51 sections, one per view window (core/view_registry.h), named by the layout's
// prefix and the view name:
//   User_<user index>_<view>     SpecialLayoutNumber 0 (user index 0 when nobody is logged in)
//   Special_<n>_<view>           SpecialLayoutNumber n, 1..16 (17: the blank layout)
// e.g. User_3_SV_View_1, Special_2_VozavIvav_View. Keys, in the order they are written, as the
// view has them: Open ("1"/"0"), Left, Top, Height, Width (twips relative to the main window's
// client area, whole numbers, "-120" when negative), Channel. A closed view is written with 0 for
// Left, Top, Height and Width and 1 for Channel. Every save writes every key of all 51 sections
// (283 keys), so it replaces the whole layout; sections of other layouts and keys a view does not
// have are left as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/view_registry.h"
#include "platform/ini_file.h"

namespace qvx {

inline constexpr int16_t kSpecialLayoutCount = 16;
inline constexpr int16_t kBlankLayout = 17;

// The layout prefix: "Special_<n>_" when the special layout number is not 0, else
// "User_<user index>_". Numbers as they are, unchecked.
std::string LayoutPrefix(int16_t special_layout_number, int16_t user_index);

// One section read back with the restore's defaults (Open "0", Left/Top/Height/Width "0", Channel
// "1"): Open is open when its trimmed text reads as the number 1 ("1", "01", "1.0"; not "-1" or
// "yes"); the numbers are read by the station's number rule and rounded half to even; a value
// that does not fit its field (32-bit positions, 16-bit Channel) takes the key's default.
ScreenLayoutEntry ReadScreenLayoutEntry(const platform::IniFile& file, std::string_view section);

class ScreenLayoutStore {
public:
    ScreenLayoutStore(const ViewRegistry& views, std::string screen_ini_path);

    // The layout the next save or restore uses; kept after a save.
    int16_t SpecialLayoutNumber() const { return special_layout_number_; }
    void SetSpecialLayoutNumber(int16_t n) { special_layout_number_ = n; }
    std::string Prefix(int16_t user_index) const {
        return LayoutPrefix(special_layout_number_, user_index);
    }

    // Writes the layout that SpecialLayoutNumber selects (user_index is used only for layout 0),
    // from what each view reports now, replacing SCREEN.INI in one step. Returns what happened;
    // the station's callers go on either way. A file that exists but cannot be read is not
    // written (the other layouts in it would be lost).
    platform::IniStatus SaveScreenLayout(int16_t user_index) const;
    // The same into a file in memory.
    void SaveScreenLayoutTo(platform::IniFile& file, int16_t user_index) const;

    // One view's section of the selected layout, read from SCREEN.INI as the restore reads it
    // (a missing or unreadable file gives the defaults: the view is closed).
    ScreenLayoutEntry ReadEntry(int16_t user_index, const LayoutView& view) const;

    const std::string& Path() const { return path_; }
    const ViewRegistry& Views() const { return views_; }

private:
    const ViewRegistry& views_;
    std::string path_;
    int16_t special_layout_number_ = 0;
};

}  // namespace qvx
