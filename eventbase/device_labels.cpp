#include "eventbase/device_labels.h"


namespace qvx {

namespace {

template <class Table>
std::optional<std::string> Pick(const Table& table, int n, int highest) {
    if (n < 0 || n > highest || static_cast<size_t>(n) >= table.size()) return std::nullopt;
    return table[static_cast<size_t>(n)];
}

}  // namespace

std::optional<std::string> ChannelLabelOf(const Settings& s, int channel) {
    return Pick(s.channels.ChannelLabel, channel, 96);
}
std::optional<std::string> VtrLabelOf(const Settings& s, int vtr) { return Pick(s.vtrs.VTRLabel, vtr, 16); }
std::optional<std::string> RouterLabelOf(const Settings& s, int router) {
    return Pick(s.routers.RTRLabel, router, 8);
}
std::optional<std::string> GpiLabelOf(const Settings& s, int gpi) { return Pick(s.gpis.GpiLabel, gpi, 4); }
std::optional<std::string> ProcLabelOf(const Settings& s, int proc) {
    if (proc > 16) return Pick(s.kv2s.KV2Label, proc - 16, 16);
    return Pick(s.procs.ProcLabel, proc, 16);
}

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
