// The names the EventBase shows for the devices its events drive: server channel labels, tape
// deck, router, GPI, processing-amplifier and converter labels, read from the station's settings.
// A number outside its table gives nothing (std::nullopt), which the list and the export treat
// each in their own way.
#pragma once

#include <optional>
#include <string>

#include "core/settings.h"
#include "server_link/clip_info_block.h"   // ShortDateText: the station's one short date form

namespace qvx {

std::optional<std::string> ChannelLabelOf(const Settings& s, int channel);   // 0..96
std::optional<std::string> VtrLabelOf(const Settings& s, int vtr);           // 0..16
std::optional<std::string> RouterLabelOf(const Settings& s, int router);     // 0..8
// 0..16 a processing amplifier, 17..32 converter unit proc - 16.
std::optional<std::string> ProcLabelOf(const Settings& s, int proc);
// The same labels where they stand in the settings (no copy); nullptr for a number outside its
// table.
const std::string* ChannelLabelAt(const Settings& s, int channel);
const std::string* VtrLabelAt(const Settings& s, int vtr);
const std::string* RouterLabelAt(const Settings& s, int router);
const std::string* GpiLabelAt(const Settings& s, int gpi);
const std::string* ProcLabelAt(const Settings& s, int proc);

// Day marks, Sunday first: the day's letter and a blank when set, else "_ " (14 characters).
std::string DayMarks(const std::array<bool, 7>& days);


}  // namespace qvx
