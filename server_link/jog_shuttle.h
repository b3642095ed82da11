// The knob of a server channel: jog, shuttle and variable speed.
//
// Three knobs move a channel: the on-screen knob of each channel panel, the on-screen knob of the
// QC view and the external jog/shuttle controller (which acts on the panel it is assigned to).
// Each reading of a knob becomes one transport block for the knob mode in force; the builders
// only keep that block in SearchCommand and say which knob picture to show. The callers' knob
// timers send SearchCommand: a channel panel's jog timer every 150 ms to its channel and, as a
// play command, to the channel's protect partner.
//
// Blocks are 21 cc 00 (still), 21 cc s or 22 cc s1 s2, where cc names the mode and direction
// (11/21 jog forward/reverse, 12/22 variable speed, 13/23 shuttle) and the speed bytes are the
// 9-pin tape-deck speed data: speed = 10^(N/32 - 2) x play speed, N = s1 + s2/256.
//
// Knob positions 1..20 are the 18-degree sectors counted from the top: 1 still at the top,
// 2..10 forward with rising speed, 11 at the bottom (no command), 12..20 reverse with the speed
// falling again towards the top. A position p on the reverse side runs at the speed of position
// 22 - p forward.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "server_link/link_tables.h"

namespace qvx {

// SearchMode of a knob: what its readings build.
inline constexpr int kSearchModeNone = 0;   // not chosen yet
inline constexpr int kSearchModeJog = 1;
inline constexpr int kSearchModeShuttle = 2;
inline constexpr int kSearchModeVar = 3;

// SearchMode indexes: the channel panels use their slot 1..12, the QC view its channel index (0).
inline constexpr int kSearchModeSlots = 13;

// The shuttle scale: a channel panel's on-screen knob uses the narrow one, the external
// controller the wide one, the QC view a scale of its own.
enum class ShuttleScale { Narrow, Wide, QCView };

// The block of one reading, or nothing for a reading the tables have no block for.
// Jog by the signed step count (0 still; 9 or more and -9 or less run at the top speed).
std::optional<std::string> JogBlock(int step, bool qc_view);
// Variable speed by knob position (the QC view has a block for position 0 and plays position 6
// and 16 at 0.99 rather than 1.0).
std::optional<std::string> VarBlock(int position, bool qc_view);
// Shuttle by knob position.
std::optional<std::string> ShuttleBlock(int position, ShuttleScale scale);

// What a knob reading asks its window to show.
struct KnobReading {
    // The picture of imglstSearch to put on the knob; 0 leaves the knob as it is.
    int knob_picture = 0;
    // Whether a block was built (SearchCommand replaced).
    bool built = false;
};

// The knobs' shared state: the mode of each panel slot and of the QC view, and the block last
// built by any of them. One per station.
class JogShuttle {
public:
    explicit JogShuttle(const LinkViews& views) : views_(views) {}

    // A reading of a channel panel's knob (slot 1..12): the panel's knob shows picture `position`;
    // a panel whose mode was never chosen is set to jog; jog builds from `step`, var and shuttle
    // from `position` (shuttle on the wide scale when `wide`).
    KnobReading BuildJogCommand(int position, int slot, int step, bool wide);
    // A reading of the QC view's knob for `channel` (QCViewChannel): a mode never chosen is set
    // to shuttle; while the QC view shows this channel its knob shows picture `position` (1 for
    // position 0).
    KnobReading BuildQCJogCommand(int channel, int position, int step);

    // The mode of a panel slot 1..12 or of the QC view's channel index (0); 0 for an index
    // outside 0..12.
    int SearchMode(int index) const;
    // The mode buttons of the panels and the QC view choose it (1 jog, 2 shuttle, 3 var).
    void SetSearchMode(int index, int mode);
    // The block last built; a reading without a block leaves it as it was.
    const std::string& SearchCommand() const { return search_command_; }

private:
    static bool ValidIndex(int index) { return index >= 0 && index < kSearchModeSlots; }

    const LinkViews& views_;
    std::array<int, kSearchModeSlots> search_mode_{};
    std::string search_command_;
};

}  // namespace qvx
