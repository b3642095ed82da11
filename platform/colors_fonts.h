// Colours as the station stores them (0x00BBGGRR) and fonts: values that the settings, the
// program's dialogs (colour and font choosers) and the forms model share.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A colour as the station stores it: 0x00BBGGRR, red in the low byte.
using Color = int32_t;
constexpr Color Rgb(int r, int g, int b) {
    return static_cast<Color>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr int RedOf(Color c) { return c & 255; }
constexpr int GreenOf(Color c) { return (c >> 8) & 255; }
constexpr int BlueOf(Color c) { return (c >> 16) & 255; }

inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kRed = Rgb(255, 0, 0);
inline constexpr Color kGreen = Rgb(0, 255, 0);
inline constexpr Color kBlue = Rgb(0, 0, 255);
inline constexpr Color kYellow = Rgb(255, 255, 0);
inline constexpr Color kCyan = Rgb(0, 255, 255);
inline constexpr Color kMagenta = Rgb(255, 0, 255);
inline constexpr Color kButtonFace = Rgb(240, 240, 240);   // the default of forms and buttons
inline constexpr Color kWindowBack = kWhite;               // the default of text and list boxes
inline constexpr Color kWindowText = kBlack;
inline constexpr Color kHighlight = Rgb(0, 120, 215);
inline constexpr Color kHighlightText = kWhite;
inline constexpr Color kGrayText = Rgb(109, 109, 109);

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
