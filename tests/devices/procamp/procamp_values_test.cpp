/*
 * Pins the exact text that four formatters give for raw setting values, each against its own table
 * of value and expected string. 128 is the centre, and values outside 0 to 255 are tried too.
 */
#include <gtest/gtest.h>

#include "devices/procamp/procamp_values.h"

using namespace qvx;

// Neighbouring values may share a text, as 188 and 189 do; out of range, only the unit remains.
TEST(ProcValueTexts, BlackLevelInIre) {
    const std::pair<int, const char*> rows[] = {
        {0, "-30.0 IRE"},  {1, "-29.8 IRE"},  {2, "-29.5 IRE"},  {37, "-21.4 IRE"}, {126, "-0.4 IRE"},
        {127, "-0.1 IRE"}, {128, "0.0 IRE"},  {129, "+0.2 IRE"}, {130, "+0.5 IRE"}, {188, "+14.1 IRE"},
        {189, "+14.1 IRE"}, {254, "+29.6 IRE"}, {255, "+30.0 IRE"}, {256, " IRE"},    {-1, " IRE"},
    };
    for (const auto& [v, want] : rows) EXPECT_EQ(FormatBlackLevelIre(static_cast<int16_t>(v)), want) << v;
}

// The last digit is tenths behind a fixed zero: 128, 129 and 130 mean 0.1, 0.8 and 1.5 degrees, so
// 130 reads "+1.05".
TEST(ProcValueTexts, HueWithTheUnitsZeroAfterThePoint) {
    const std::pair<int, const char*> rows[] = {
        {0, "-89.09"}, {1, "-89.01"},  {4, "-87.00"},  {32, "-67.04"}, {44, "-58.08"}, {127, "-0.06"},
        {128, "+0.01"}, {129, "+0.08"}, {130, "+1.05"}, {255, "+89.03"}, {256, ""},      {-1, ""},
    };
    for (const auto& [v, want] : rows) EXPECT_EQ(FormatHueDegrees(static_cast<int16_t>(v)), want) << v;
}

// Most rows equal 20*log10((2v-1)/255), as 64 gives 127/255 or -6.05 dB, but 254 would give 5.97,
// so that formula alone fails.
TEST(ProcValueTexts, LumaAndChromaGainInDb) {
    const std::pair<int, const char*> rows[] = {
        {0, "-99.99 dB"}, {1, "-48.13 dB"}, {2, "-38.59 dB"}, {3, "-34.13 dB"}, {64, "-6.05 dB"},
        {127, "-0.07 dB"}, {128, "0.00 dB"}, {129, "+0.07 dB"}, {160, "+1.95 dB"}, {199, "+3.85 dB"},
        {234, "+5.27 dB"}, {253, "+5.94 dB"}, {254, "+6.00 dB"}, {255, "+6.00 dB"}, {-1, " dB"},
        {256, " dB"},
    };
    for (const auto& [v, want] : rows) EXPECT_EQ(FormatProcGainDb(static_cast<int16_t>(v)), want) << v;
}

// The gain is (v-128)/2, held at -20 dB below 88 but not capped above: 255 gives +63.5. Only the
// half-decibel texts beside zero have a space after the sign.
TEST(ProcValueTexts, AudioGainInHalfDecibels) {
    const std::pair<int, const char*> rows[] = {
        {0, "-20 dB"},    {87, "-20 dB"}, {88, "-20 dB"},    {89, "-19.5 dB"}, {126, "-1 dB"},
        {127, "- 0.5 dB"}, {128, "0 dB"}, {129, "+ 0.5 dB"}, {130, "+1 dB"},   {131, "+1.5 dB"},
        {168, "+20 dB"},  {255, "+63.5 dB"}, {-5, "-20 dB"},
    };
    for (const auto& [v, want] : rows) EXPECT_EQ(FormatAudioGainDb(static_cast<int16_t>(v)), want) << v;
}
