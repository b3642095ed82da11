/*
 * Turns one reading of a channel knob into a transport block, a short byte string that sets the
 * direction and speed of play. The free builders hold no state: they pick a speed from constant
 * tables by jog step or knob position and put it in a block, or return nothing where there is
 * none. JogShuttle adds the state, one mode for each index and a single last block shared by all
 * knobs. A reading settles the mode first, then builds, and replaces the shared block only when a
 * new one came out. The caller therefore has to use the block before another knob's reading
 * overwrites it.
 */
#include "server_link/jog_shuttle.h"

#include <cstdint>

namespace qvx {

namespace {

// CMD2 of each mode, forward; reverse adds 0x10.
constexpr int kJogForward = 0x11;
constexpr int kVarForward = 0x12;
constexpr int kShuttleForward = 0x13;
constexpr int kReverse = 0x10;

// Speed data: one byte (N) or two (N, then N's fraction in 256ths). The tables' unused entries
// (positions 0 and 1, step 0) are never read: those readings are still or have no block.
struct Speed {
    // As fractions, 0x36 0x5C gives N = 54 + 92/256 = 54.36, and 10^(54.36/32 - 2) is half play
    // speed.
    uint8_t s1 = 0;
    uint8_t s2 = 0;
    bool one_byte = false;
};

constexpr Speed Two(uint8_t s1, uint8_t s2) { return {s1, s2, false}; }
// One(0x40) and Two(0x40, 0x00) mean the same speed, 1.0; only the length of the block differs.
constexpr Speed One(uint8_t s) { return {s, 0, true}; }

// The braces build the string from single characters, so the closing zero byte counts in its size;
// a plain C string would end before it.
std::string Still(int cmd2) {
    return std::string{static_cast<char>(0x21), static_cast<char>(cmd2), '\0'};
}

// The low digit of the first byte is the number of data bytes that follow the mode byte, so it has
// to change together with the form of the speed.
std::string Block(int cmd2, Speed s) {
    if (s.one_byte) return std::string{static_cast<char>(0x21), static_cast<char>(cmd2), static_cast<char>(s.s1)};
    return std::string{static_cast<char>(0x22), static_cast<char>(cmd2), static_cast<char>(s.s1),
                       static_cast<char>(s.s2)};
}

// Jog steps 1..9 (9 standing for 9 or more): 0.05 .. 0.8 on a panel, 0.05 .. 0.99 on the QC view.
constexpr std::array<Speed, 10> kPanelJog = {Speed{},        Two(0x16, 0x5C), Two(0x1C, 0xE6), Two(0x20, 0x00),
                                             Two(0x29, 0xA0), Two(0x2F, 0x43), Two(0x33, 0x43), Two(0x36, 0x5C),
                                             Two(0x38, 0xE6), Two(0x3C, 0xE6)};
// These are the panel's steps without its 0.08, moved down by one, with 0.99 added at the top:
// step 2 gives 0.1 here and 0.08 on a panel.
constexpr std::array<Speed, 10> kQCJog = {Speed{},        Two(0x16, 0x5C), Two(0x20, 0x00), Two(0x29, 0xA0),
                                          Two(0x2F, 0x43), Two(0x33, 0x43), Two(0x36, 0x5C), Two(0x38, 0xE6),
                                          Two(0x3C, 0xE6), Two(0x3F, 0xDC)};

// Forward knob positions 2..10: variable speed 0.2 .. 1.8.
constexpr std::array<Speed, 11> kPanelVar = {Speed{},         Speed{},         Two(0x29, 0xA0), Two(0x33, 0x43),
                                             Two(0x38, 0xE6), Two(0x3C, 0xE6), One(0x40),       Two(0x42, 0x86),
                                             Two(0x44, 0xAB), Two(0x46, 0x86), Two(0x48, 0x2A)};
// Forward knob positions 2..10: shuttle, narrow 0.05 .. 25, wide 0.1 .. 93, QC view 0.1 .. 25.
constexpr std::array<Speed, 11> kNarrowShuttle = {Speed{},         Speed{},         Two(0x16, 0x5C), Two(0x20, 0x00),
                                                  Two(0x2C, 0xBA), Two(0x36, 0x5C), Two(0x40, 0x00), Two(0x49, 0xA0),
                                                  Two(0x56, 0x5C), Two(0x60, 0x00), Two(0x6C, 0xBA)};
constexpr std::array<Speed, 11> kWideShuttle = {Speed{},         Speed{},         Two(0x20, 0x00), Two(0x2C, 0xBA),
                                                Two(0x36, 0x5C), Two(0x40, 0x00), Two(0x49, 0xA0), Two(0x56, 0x5C),
                                                Two(0x60, 0x00), Two(0x6C, 0xBA), Two(0x7F, 0x00)};
// Follows the wide scale up to position 7, save for 0.99 in place of 1.0 at position 5, then
// climbs more gently: about 7.5, 12.4 and 25 instead of 10, 25 and 93.
constexpr std::array<Speed, 11> kQCShuttle = {Speed{},         Speed{},         Two(0x20, 0x00), Two(0x2C, 0xBA),
                                              Two(0x36, 0x5C), Two(0x3F, 0xDC), Two(0x49, 0xA0), Two(0x56, 0x5C),
                                              One(0x5C),       One(0x63),       Two(0x6C, 0xBA)};

// A knob position's block from a table of the forward positions 2..10: position 1 is still, 11
// has no block, 12..20 run backwards at the speed of 22 - position. Position 0 is still only
// where still_at_zero says so (the QC view).
std::optional<std::string> ByPosition(int position, int forward, const std::array<Speed, 11>& table,
                                      bool still_at_zero) {
    if (position == 0) return still_at_zero ? std::optional<std::string>(Still(forward)) : std::nullopt;
    if (position == 1) return Still(forward);
    if (position >= 2 && position <= 10) return Block(forward, table[static_cast<size_t>(position)]);
    // Position 12 reads entry 10 and position 20 entry 2, so the index stays within the filled
    // entries. Wide shuttle at 14 reads entry 8, ten times play speed, and gives 22 23 60 00.
    if (position >= 12 && position <= 20) return Block(forward + kReverse, table[static_cast<size_t>(22 - position)]);
    return std::nullopt;   // 11 (the bottom) and anything off the knob
}

}  // namespace

std::optional<std::string> JogBlock(int step, bool qc_view) {
    if (step == 0) return Still(kJogForward);
    const int cmd2 = step > 0 ? kJogForward : kJogForward + kReverse;
    // The limit is tested before the sign is turned, so even the lowest int is never negated,
    // which would overflow. The result is 1..9 and never reaches the empty entry 0: step -12 on
    // the QC view becomes 9 and gives 22 21 3F DC.
    const int magnitude = step > 0 ? (step > 9 ? 9 : step) : (step < -9 ? 9 : -step);
    return Block(cmd2, (qc_view ? kQCJog : kPanelJog)[static_cast<size_t>(magnitude)]);
}

std::optional<std::string> VarBlock(int position, bool qc_view) {
    if (!qc_view) return ByPosition(position, kVarForward, kPanelVar, false);
    // The QC view plays its middle position at 0.99 in the two-byte form.
    std::array<Speed, 11> qc = kPanelVar;
    // Changes a local copy, so the panels keep 1.0 in the one-byte form. Reverse position 16 reads
    // this entry too, as 22 - 16 = 6.
    qc[6] = Two(0x3F, 0xDC);
    return ByPosition(position, kVarForward, qc, true);
}

std::optional<std::string> ShuttleBlock(int position, ShuttleScale scale) {
    switch (scale) {
        case ShuttleScale::Narrow: return ByPosition(position, kShuttleForward, kNarrowShuttle, false);
        case ShuttleScale::Wide: return ByPosition(position, kShuttleForward, kWideShuttle, false);
        case ShuttleScale::QCView: return ByPosition(position, kShuttleForward, kQCShuttle, true);
    }
    // Reached only by a value that is none of the enumerators; the switch has no default.
    return std::nullopt;
}

int JogShuttle::SearchMode(int index) const {
    return ValidIndex(index) ? search_mode_[static_cast<size_t>(index)] : kSearchModeNone;
}

void JogShuttle::SetSearchMode(int index, int mode) {
    // The mode is stored as given. Setting kSearchModeNone makes the next reading choose its
    // default again; a value outside the four modes makes readings build nothing.
    if (ValidIndex(index)) search_mode_[static_cast<size_t>(index)] = mode;
}

KnobReading JogShuttle::BuildJogCommand(int position, int slot, int step, bool wide) {
    KnobReading reading;
    reading.knob_picture = position;
    // The picture is already set here, so a bad slot still moves the knob but builds no block and
    // touches no mode.
    if (!ValidIndex(slot)) return reading;
    // A reference, so that the default chosen on the next line stays in force for later readings
    // and shows in SearchMode.
    int& mode = search_mode_[static_cast<size_t>(slot)];
    if (mode == kSearchModeNone) mode = kSearchModeJog;
    std::optional<std::string> block;
    switch (mode) {
        case kSearchModeJog: block = JogBlock(step, false); break;
        case kSearchModeVar: block = VarBlock(position, false); break;
        case kSearchModeShuttle: block = ShuttleBlock(position, wide ? ShuttleScale::Wide : ShuttleScale::Narrow); break;
        default: break;
    }
    // Without a block, as at position 11 in var or shuttle, the earlier command stays and built
    // remains false, which is how the caller tells an old command from a new one.
    if (block) {
        search_command_ = std::move(*block);
        reading.built = true;
    }
    return reading;
}

KnobReading JogShuttle::BuildQCJogCommand(int channel, int position, int step) {
    KnobReading reading;
    // The index is checked before the array is read; the order of the two conditions matters. The
    // default differs from a panel's, which is jog.
    if (ValidIndex(channel) && search_mode_[static_cast<size_t>(channel)] == kSearchModeNone)
        search_mode_[static_cast<size_t>(channel)] = kSearchModeShuttle;
    // Position 0 shows picture 1 because a picture of 0 means leave the knob alone. When the view
    // shows another channel the picture stays 0, yet the block is still built.
    if (views_.QCViewChannel == channel) reading.knob_picture = position == 0 ? 1 : position;
    if (!ValidIndex(channel)) return reading;
    std::optional<std::string> block;
    switch (search_mode_[static_cast<size_t>(channel)]) {
        case kSearchModeJog: block = JogBlock(step, true); break;
        case kSearchModeVar: block = VarBlock(position, true); break;
        case kSearchModeShuttle: block = ShuttleBlock(position, ShuttleScale::QCView); break;
        default: break;
    }
    // Writes the same command the panels use, so a QC reading replaces a panel's last block.
    if (block) {
        search_command_ = std::move(*block);
        reading.built = true;
    }
    return reading;
}

}  // namespace qvx
