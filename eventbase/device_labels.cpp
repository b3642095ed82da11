/*
 * Finds device labels in the settings by number. The pointer functions choose the table and its
 * highest number and leave the range check to At; the functions returning an optional run the same
 * lookup and copy the text. A pointer refers into the settings and must not be kept across a
 * change to them.
 */
#include "eventbase/device_labels.h"


namespace qvx {

namespace {

template <class Table>
const std::string* At(const Table& table, int n, int highest) {
    // Both limits count: a table shorter than the device's highest number gives nullptr, not a
    // read past its end.
    if (n < 0 || n > highest || static_cast<size_t>(n) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(n)];
}

std::optional<std::string> Copy(const std::string* label) {
    if (!label) return std::nullopt;
    return *label;
}

}  // namespace

const std::string* ChannelLabelAt(const Settings& s, int channel) { return At(s.channels.ChannelLabel, channel, 96); }
const std::string* VtrLabelAt(const Settings& s, int vtr) { return At(s.vtrs.VTRLabel, vtr, 16); }
const std::string* RouterLabelAt(const Settings& s, int router) { return At(s.routers.RTRLabel, router, 8); }
const std::string* GpiLabelAt(const Settings& s, int gpi) { return At(s.gpis.GpiLabel, gpi, 4); }
const std::string* ProcLabelAt(const Settings& s, int proc) {
    // 17 reads converter entry 1 and 32 entry 16; 33 becomes 17 and gives nullptr.
    if (proc > 16) return At(s.kv2s.KV2Label, proc - 16, 16);
    return At(s.procs.ProcLabel, proc, 16);
}

std::optional<std::string> ChannelLabelOf(const Settings& s, int channel) { return Copy(ChannelLabelAt(s, channel)); }
std::optional<std::string> VtrLabelOf(const Settings& s, int vtr) { return Copy(VtrLabelAt(s, vtr)); }
std::optional<std::string> RouterLabelOf(const Settings& s, int router) { return Copy(RouterLabelAt(s, router)); }
std::optional<std::string> ProcLabelOf(const Settings& s, int proc) { return Copy(ProcLabelAt(s, proc)); }

std::string DayMarks(const std::array<bool, 7>& days) {
    static const char kLetters[] = "SMTWTFS";
    std::string out;
    for (size_t d = 0; d < 7; ++d) {
        out += days[d] ? kLetters[d] : '_';
        out += ' ';
    }
    return out;
}

}  // namespace qvx
