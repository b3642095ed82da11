// The sections of QVX.INI in the order of the file. The save writes them in this order (a new
// file holds its sections in this order); the load reads the same keys, in the order of the
// load, which differs from the save's in three places: the SpotBase filters are read before the
// general settings, the channel keys come in a slightly different order, and the remaining-space
// offsets are read earlier among the general settings. Nothing in the load depends on one key
// being read before another except the steps, which sit where they need to.
//
//   1. "QVX_HD", "General_Settings" Unicode_Enabled and Version
//   2. "Network_Settings"
//   3. channel sections SV 0..96, domain sections, tape decks, routers, "TEST_CENTER",
//      processing amplifiers, GPIs
//   4. "General_Settings" (colours and warning times), "Mode", "General_Settings" (further keys)
//   5. "SpotBase_Filters", "Orvik_Settings", "QC"
//   6. "Search_Knob", converters, "VSC_Settings", "SpotBase_Settings", "Harkel", "Fast_SubClip",
//      "Arduino_Alarm"
#include "core/settings_sections.h"

#include <string>

namespace qvx {

namespace {

// 1. The keys that tell the next load how this file was written: labels are ByteCodes and the
// older Unicode rule for domain 1 no longer applies. The load reads them before the table
// (DecideLoadFlags).
void AddFileMarks(SettingsTable& t) {
    t.Constant("QVX_HD", "QVX_HD", "1");
    t.Constant("General_Settings", "Unicode_Enabled", "1");
    t.Constant("General_Settings", "Version", std::to_string(kSettingsVersion));
}

}  // namespace

void AddSettingsSections(SettingsTable& t, Settings& s, TableOrder order) {
    const bool load = order == TableOrder::Load;
    AddFileMarks(t);
    AddNetworkSettings(t, s.general);
    AddServerChannels(t, s.channels, order);
    AddServerDomains(t, s);
    AddTapeDecks(t, s.vtrs);
    AddRouters(t, s.routers);
    AddTestCenter(t, s.testCenter);
    AddProcUnits(t, s.procs);
    AddGpiUnits(t, s.gpis);
    if (load) AddSpotBaseFilters(t, s.spotBaseFilters);
    AddGeneralColours(t, s.general);
    AddModeSettings(t, s.general);
    AddGeneralFurtherKeys(t, s, order);
    if (!load) AddSpotBaseFilters(t, s.spotBaseFilters);
    AddOrvikSettings(t, s.general);
    AddQCSettings(t, s.general);
    AddSearchKnob(t, s.searchKnob);
    AddConverters(t, s.kv2s);
    AddTextImport(t, s.textImport);
    AddSpotBaseSettings(t, s.features);
    AddHarkel(t, s.features);
    AddFastSubClip(t, s.features);
    AddArduinoAlarm(t, s.features);
}

}  // namespace qvx
