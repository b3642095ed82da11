/*
 * Turns raw setting bytes into display text. Black level, hue and gain are looked up in tables of
 * 256 strings, each built on first use by a formula and then corrected in single rows; audio gain
 * is computed on every call.
 */
#include "devices/procamp/procamp_values.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace qvx {

namespace {

using Table = std::array<std::string, 256>;

// Zero would get a minus, so callers deal with it first or never produce it.
std::string Sign(long n) { return n > 0 ? "+" : "-"; }

Table BuildBlackTable() {
    Table t;
    for (int i = 0; i < 256; ++i) {
        long n = std::lround(40.0 * (i - 128) / 17.0);
        // Shifts the lower half up by a tenth: 127 gives -2, then -1, shown as "-0.1", and 0 gives
        // -301, then -300, shown as "-30.0".
        if (i < 128) n += 1;
        if (n == 0) {
            t[i] = "0.0";
            continue;
        }
        const long a = std::labs(n);
        t[i] = Sign(n) + std::to_string(a / 10) + "." + std::to_string(a % 10);
    }
    // Where the unit's own readings depart from the arithmetic.
    t[37] = "-21.4";
    t[189] = "+14.1";
    t[255] = "+30.0";
    return t;
}

Table BuildHueTable() {
    Table t;
    for (int i = 0; i < 256; ++i) {
        // -89.9 + 0.703125 x i degrees, in tenths truncated toward zero; never 0.
        const long n = (225L * i - 28768L) / 32L;
        // For example, 128 gives 32 / 32 = 1 and reads "+0.01", while 127 gives -193 / 32 = -6 and
        // reads "-0.06".
        const long a = std::labs(n);
        // The unit writes a 0 between the point and the tenths digit.
        t[i] = Sign(n) + std::to_string(a / 10) + ".0" + std::to_string(a % 10);
    }
    t[44] = "-58.08";
    return t;
}

Table BuildGainTable() {
    Table t;
    // The formula would take the logarithm of a negative number for 0, so this row is fixed and
    // the loop starts at 1.
    t[0] = "-99.99";
    for (int i = 1; i < 256; ++i) {
        const double g = 20.0 * std::log10((2.0 * i - 1.0) / 255.0);
        const long m = std::lround(g * 100.0);
        if (m == 0) {
            t[i] = "0.00";
            continue;
        }
        const long a = std::labs(m);
        // Hundredths below 10 need a leading zero: 129 gives m = 7 and must read "+0.07", not
        // "+0.7".
        const long frac = a % 100;
        t[i] = Sign(m) + std::to_string(a / 100) + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
    }
    t[3] = "-34.13";
    t[234] = "+5.27";
    t[254] = "+6.00";
    return t;
}

const Table& BlackTable() {
    static const Table t = BuildBlackTable();
    return t;
}
const Table& HueTable() {
    static const Table t = BuildHueTable();
    return t;
}
const Table& GainTable() {
    static const Table t = BuildGainTable();
    return t;
}

bool IsByte(int16_t v) { return v >= 0 && v <= 255; }

}  // namespace

std::string FormatBlackLevelIre(int16_t value) {
    return (IsByte(value) ? BlackTable()[static_cast<size_t>(value)] : std::string()) + " IRE";
}

std::string FormatHueDegrees(int16_t value) {
    return IsByte(value) ? HueTable()[static_cast<size_t>(value)] : std::string();
}

std::string FormatProcGainDb(int16_t value) {
    return (IsByte(value) ? GainTable()[static_cast<size_t>(value)] : std::string()) + " dB";
}

std::string FormatAudioGainDb(int16_t value) {
    // In half decibels: -40 (-20 dB) at 88 and below, one half per step above.
    const long halves = value > 88 ? -40L + (value - 88) : -40L;
    // 128 is zero. The two values beside it have a space after the sign, which the general form
    // below does not write: 129 reads "+ 0.5 dB", 131 "+1.5 dB".
    if (halves == 0) return "0 dB";
    if (halves == 1) return "+ 0.5 dB";
    if (halves == -1) return "- 0.5 dB";
    const long a = std::labs(halves);
    // An odd count of halves leaves a half over: 89 gives -39, so 19 and ".5", read as "-19.5 dB".
    std::string number = std::to_string(a / 2) + (a % 2 ? ".5" : "");
    return (halves > 0 ? "+" : "-") + number + " dB";
}

}  // namespace qvx
