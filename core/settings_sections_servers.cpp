// The server channel sections "SV 0" .. "SV 96" and the server domain sections
// "VozavIvav_Domain_1" .. "VozavIvav_Domain_8", and the clip-table sizes that follow from them.
#include <string>

#include "core/settings_sections.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

// Default addresses and codecs follow a layout of eight servers with four codecs each: channels
// 1..32 on servers 1..8, channel 0 (QC playback) on the first server; channels 33..96 have no
// address and so start disabled.
std::string DefaultChannelAddress(int n, const char* network) {
    // The network text must end with its dot, since the host number is simply appended. Channel 0
    // is handled apart from the formula below, which would give it host 0.
    if (n == 0) return std::string(network) + "1";
    // Integer division groups the channels by four: 1 to 4 give server 1, 5 gives (5 + 3) / 4 = 2,
    // and 32 gives 8.
    if (n <= 32) return std::string(network) + std::to_string((n + 3) / 4);
    return "";
}

// Channel 5 gives 4 % 4 + 1 = 1, channel 8 gives 4. Channel 0 needs its own case because -1 % 4 is
// -1 in C++, which would make it codec 0.
std::string DefaultChannelCodec(int n) { return n == 0 ? "1" : std::to_string((n - 1) % 4 + 1); }

}  // namespace

// The keys whose position differs between load and save are wrapped in small lambdas, so their
// names and defaults are written once. Each lambda must run exactly once per channel in either
// order; otherwise a key would be missing or added twice.
void AddServerChannels(SettingsTable& t, ServerChannelSettings& c, TableOrder order) {
    const bool load = order == TableOrder::Load;
    for (int n = 0; n < kServerChannelCount; ++n) {
        const std::string s = DeviceSection("SV", n);
        const auto address = [&] {
            t.Text(s, "SV_IP_Address", c.ChannelAddress[n], DefaultChannelAddress(n, "192.168.90."));
        };
        const auto nic2 = [&] { t.Int16(s, "SV_Nic_Card_2", c.ChannelNic2[n], "2"); };
        const auto port = [&] { t.Text(s, "SV_Port", c.ChannelPort[n], "331"); };

        t.Label(s, "SV_Label", c.ChannelLabel[n], "Orvik #" + std::to_string(n));
        t.Flag(s, "SV_Key_Lock", c.ChannelKeyLock[n], "0");
        t.Flag(s, "SV_Auto_Input", c.ChannelAutoInput[n], "1");
        t.Int16(s, "SV_Nic_Card", c.ChannelNic[n], "1");
        if (load) {
            nic2();
            address();
        } else {
            address();
            nic2();
        }
        t.Text(s, "SV_IP_Address_2", c.ChannelAddress2[n], DefaultChannelAddress(n, "192.168.91."));
        if (!load) port();
        t.Int16(s, "SV_Channel", c.ChannelCodec[n], DefaultChannelCodec(n));
        // The server link sends nothing to a channel without an address.
        t.Step([&c, n](const LoadFlags&) {
            // Derived, not stored in the file. The step has to follow the address entry, or it
            // would judge the previous address. An address of blanks counts as empty, and the
            // second address plays no part. The channel number is captured by value because the
            // loop variable is gone when the step runs; the settings are captured by reference and
            // must outlive the table.
            c.ChannelEnabled[n] = !Trim(c.ChannelAddress[n]).empty();
        });
        t.Int16(s, "SV_Domain", c.ChannelDomain[n], "1");
        t.Int16(s, "SV_Type", c.ChannelServerType[n], "0");
        t.Int16(s, "SV_Function", c.ChannelFunction[n], "0");
        t.Int16(s, "SV_Protect_Server", c.ChannelProtectServer[n], "0");
        t.Int16(s, "SV_Protect_Record", c.ChannelProtectRecord[n], "0");
        t.Int16(s, "SV_Protect_Play", c.ChannelProtectPlay[n], "0");
        if (load) port();
        t.Int16(s, "SV_Source_Router", c.ChannelSourceRouter[n], "1");
        t.Int16(s, "SV_Source_Input", c.ChannelSourceInput[n], std::to_string(n));
        t.Text(s, "SV_Source_Name", c.ChannelSourceName[n], "IN " + std::to_string(n));
        t.Int16(s, "SV_Destination_Router", c.ChannelDestinationRouter[n], "1");
        t.Int16(s, "SV_Destination_Output", c.ChannelDestinationOutput[n], std::to_string(n));
        t.Text(s, "SV_Destination_Name", c.ChannelDestinationName[n], "OUT " + std::to_string(n));
        // The fader is the first index and the channel the second, the reverse of how the file
        // nests them.
        for (int k = 1; k <= kAudioFaderCount; ++k)
            t.Int32(s, "SV_AUDIO_Channel_" + std::to_string(k), c.ChannelAudioLevels[k][n], "32767");
    }
}

// The whole Settings object is needed because the logging flags lie outside the domain structure.
void AddServerDomains(SettingsTable& t, Settings& s) {
    for (int d = 1; d < kServerDomainCount; ++d) {
        const std::string sec = "VozavIvav_Domain_" + std::to_string(d);
        ServerDomainSettings& dom = s.ServerDomains[d];
        t.Label(sec, "Name", dom.Name, "Domain " + std::to_string(d));
        t.Flag(sec, "Unicode", dom.Unicode, "0");
        t.Flag(sec, "DTA_VozavIvav", dom.BulkDownload, "0");
        t.Flag(sec, "Logging", s.VozavIvavLogging[d], "0");
        // Through VozavIvavRowCapacity, code 2 gives domain 1 30,000 rows and code 0 gives the
        // others 10,000.
        t.Int16(sec, "Max_Records", dom.SizeCode, d == 1 ? "2" : "0");
        t.Flag(sec, "Reload_On_Com_Error", dom.ReloadOnComError, "1");
    }
    // Files from before labels were byte-coded made domain 1 a Unicode domain by default.
    t.Step([&s](const LoadFlags& flags) {
        // Placed after the domain keys so that it overrides the value just read. It can switch
        // Unicode on but never off.
        if (flags.LegacyUnicode) s.ServerDomains[1].Unicode = true;
    });
}

int32_t VozavIvavRowCapacity(int16_t size_code) {
    // Codes 1 to 9 give 20,000 to 100,000 rows in steps of 10,000; codes 10 to 15 give 125,000 to
    // 250,000 in steps of 25,000. Anything else, including 0 and negative codes, falls back to
    // 10,000.
    if (size_code >= 1 && size_code <= 9) return 10000 * (size_code + 1);
    if (size_code >= 10 && size_code <= 15) return 125000 + 25000 * (size_code - 10);
    return 10000;
}

int32_t DomainRowCapacity(const Settings& settings, int domain) {
    // Also guards the array access below.
    if (domain < 1 || domain >= kServerDomainCount) return 0;
    bool named = false;
    // Starts at 1, so a domain named by channel 0 alone gets no rows, whatever its size code.
    for (int n = 1; n < kServerChannelCount; ++n)
        named = named || settings.channels.ChannelDomain[n] == domain;
    return named ? VozavIvavRowCapacity(settings.ServerDomains[domain].SizeCode) : 0;
}

}  // namespace qvx
