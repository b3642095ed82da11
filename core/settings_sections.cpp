// The sections and keys of QVX.INI, in the order the save writes them; the load reads the same
// list. Each function below is one step of the file, in the file's order:
//   1. "QVX_HD", "General_Settings" Unicode_Enabled and Version
//   2. "Network_Settings"
//   3. channel sections SV 0..96, domain sections, tape decks, routers, "TEST_CENTER",
//      processing amplifiers, GPIs
//   4. "General_Settings" (colours and warning times), "Mode", "General_Settings" (further keys)
//   5. "SpotBase_Filters", "Orvik_Settings", "QC"
//   6. "Search_Knob", converters, "VSC_Settings", "SpotBase_Settings", "Harkel", "Fast_SubClip",
//      "Arduino_Alarm"
// A key is added where the file holds it; the load and the save need no other change.
#include <string>

#include "core/settings_store.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

// 1. The keys that tell the next load how this file was written: labels are ByteCodes and the
// older Unicode rule for domain 1 no longer applies.
void AddFileMarks(SettingsTable& t) {
    t.Constant("QVX_HD", "QVX_HD", "1");
    t.Constant("General_Settings", "Unicode_Enabled", "1");
    t.Constant("General_Settings", "Version", std::to_string(kSettingsVersion));
}

// Default addresses follow a layout of eight servers with four codecs each: channels 1..32 on
// servers 1..8, channel 0 (QC playback) on the first server; channels 33..96 have no address.
std::string DefaultChannelAddress(int n, const char* network) {
    if (n == 0) return std::string(network) + "1";
    if (n <= 32) return std::string(network) + std::to_string((n + 3) / 4);
    return "";
}

// 3a. Server channel sections SV 0 .. SV 96.
void AddServerChannels(SettingsTable& t, ServerChannelSettings& c) {
    for (int n = 0; n < kServerChannelCount; ++n) {
        const std::string s = DeviceSection("SV", n);
        t.Label(s, "SV_Label", c.ChannelLabel[n], "Orvik #" + std::to_string(n));
        t.Flag(s, "SV_Key_Lock", c.ChannelKeyLock[n], "0");
        t.Flag(s, "SV_Auto_Input", c.ChannelAutoInput[n], "1");
        t.Int16(s, "SV_Nic_Card", c.ChannelNic[n], "1");
        t.Text(s, "SV_IP_Address", c.ChannelAddress[n], DefaultChannelAddress(n, "192.168.90."));
        t.Step([&c, n](const LoadFlags&) {
            c.ChannelEnabled[n] = ToBoolean(!Trim(c.ChannelAddress[n]).empty());
        });
        t.Int16(s, "SV_Nic_Card_2", c.ChannelNic2[n], "2");
        t.Text(s, "SV_IP_Address_2", c.ChannelAddress2[n], DefaultChannelAddress(n, "192.168.91."));
    }
}

// 3b. Server domain sections VozavIvav_Domain_1 .. _8 (no blank before the number).
void AddServerDomains(SettingsTable& t, Settings& s) {
    for (int d = 1; d < kServerDomainCount; ++d) {
        const std::string sec = "VozavIvav_Domain_" + std::to_string(d);
        ServerDomainSettings& dom = s.ServerDomains[d];
        t.Label(sec, "Name", dom.Name, "Domain " + std::to_string(d));
        t.Flag(sec, "Unicode", dom.Unicode, "0");
        t.Flag(sec, "DTA_VozavIvav", dom.BulkDownload, "0");
        t.Flag(sec, "Logging", s.VozavIvavLogging[d], "0");
        t.Int16(sec, "Max_Records", dom.SizeCode, d == 1 ? "2" : "0");
        t.Flag(sec, "Reload_On_Com_Error", dom.ReloadOnComError, "1");
    }
    // Files from before labels were byte-coded made domain 1 a Unicode domain by default.
    t.Step([&s](const LoadFlags& flags) {
        if (flags.LegacyUnicode) s.ServerDomains[1].Unicode = kTrue;
    });
}

// 4c. "General_Settings", the keys after "Mode".
void AddGeneralFurtherKeys(SettingsTable& t, GeneralSettings& g) {
    t.VideoStandard("General_Settings", "Video_Standard", g.VideoStandardPal, "NTSC");
}

}  // namespace

void AddSettingsSections(SettingsTable& t, Settings& s) {
    AddFileMarks(t);
    AddServerChannels(t, s.channels);
    AddServerDomains(t, s);
    AddGeneralFurtherKeys(t, s.general);
}

}  // namespace qvx
