// The texts an operator reads for a processing amplifier's raw setting bytes (0..255 as the unit
// reports them; 128 reads as zero): black level in IRE, hue, luma and chroma gain in dB, and an
// audio channel's gain in dB. The event editor's summary of a processing-amplifier action shows
// them. Pure: the three tables are built once and never change.
//
// The tables reproduce the unit's own front-panel readings, including the few rows where the unit
// departs from the arithmetic (so that the station and the unit never disagree about a setting).
#pragma once

#include <cstdint>
#include <string>

namespace qvx {

std::string FormatBlackLevelIre(int16_t value);   // "-30.0 IRE" .. "+30.0 IRE"; " IRE" outside 0..255
std::string FormatHueDegrees(int16_t value);      // "-89.09" .. "+89.03"; "" outside 0..255
std::string FormatProcGainDb(int16_t value);      // "-99.99 dB" .. "+6.00 dB"; " dB" outside 0..255
std::string FormatAudioGainDb(int16_t value);     // "-20 dB" .. "+63.5 dB", 0.5 dB per step above 88

}  // namespace qvx
