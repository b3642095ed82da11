// The section lists of QVX.INI: one function per section or group of numbered sections, each
// adding that part's keys to a SettingsTable in the file's order. AddSettingsSections
// (settings_sections.cpp) calls them in the order of the whole file.
#pragma once

#include "core/settings_store.h"

namespace qvx {

// Station-wide sections (settings_sections_station.cpp).
void AddNetworkSettings(SettingsTable& t, GeneralSettings& g);
void AddGeneralColours(SettingsTable& t, GeneralSettings& g);
void AddModeSettings(SettingsTable& t, GeneralSettings& g);
void AddGeneralFurtherKeys(SettingsTable& t, Settings& s, TableOrder order);
void AddOrvikSettings(SettingsTable& t, GeneralSettings& g);
void AddQCSettings(SettingsTable& t, GeneralSettings& g);

// Server channels and domains (settings_sections_servers.cpp).
void AddServerChannels(SettingsTable& t, ServerChannelSettings& c, TableOrder order);
void AddServerDomains(SettingsTable& t, Settings& s);

// Tape decks, routers, test centre, processing amplifiers, GPIs and converters
// (settings_sections_devices.cpp).
void AddTapeDecks(SettingsTable& t, VTRSettings& v);
void AddRouters(SettingsTable& t, RouterSettings& r);
void AddTestCenter(SettingsTable& t, TestCenterSettings& tc);
void AddProcUnits(SettingsTable& t, ProcUnitSettings& p);
void AddGpiUnits(SettingsTable& t, GPISettings& g);
void AddConverters(SettingsTable& t, KV2UnitSettings& k);

// SpotBase filters, controller key maps and the feature sections
// (settings_sections_features.cpp).
void AddSpotBaseFilters(SettingsTable& t, SpotBaseFilterSettings& f);
void AddSearchKnob(SettingsTable& t, SearchKnobKeyMaps& m);
void AddTextImport(SettingsTable& t, TextImportSettings& i);
void AddSpotBaseSettings(SettingsTable& t, FeatureSettings& f);
void AddHarkel(SettingsTable& t, FeatureSettings& f);
void AddFastSubClip(SettingsTable& t, FeatureSettings& f);
void AddArduinoAlarm(SettingsTable& t, FeatureSettings& f);

}  // namespace qvx
