/*
 * Carries the device server's settings between the INI file and a DeviceServerSettings, both ways,
 * under section and key names built from 1-based numbers. A load asks for each key with a default
 * text, so an absent key and a written one go through the same reading rules; the first number
 * that does not fit is remembered and returned at the end. A save first checks that the texts
 * would survive the file, then loads the file, sets the table's keys over its contents and writes
 * it back. The line settings text is built separately, from list positions.
 */
#include "device_server/device_server_settings.h"

#include <tuple>
#include <utility>
#include <vector>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "platform/ini_file.h"

namespace brindle {

namespace {

constexpr const char* kNetworkSection = "Network_Settings";
constexpr const char* kStationsSection = "Stations";

std::string Num(long long v) { return std::to_string(v); }
std::string ComSection(int n) { return "Com_Port_" + Num(n); }
std::string NetSection(int n) { return "Network_Port_" + Num(n); }
// The cards share one section, so the number sits in the key: card 2 gives "Card_2_IP".
std::string CardKey(int n, const char* what) { return "Card_" + Num(n) + "_" + what; }
std::string Trimmed(std::string_view s) { return std::string(qvx::Trim(s)); }

// The defaults of COM port n's ten keys, in the file's order.
struct ComDefaults {
    const char* enable;
    const char* baud;
    const char* parity;
    const char* type;
    std::string id;
};
// Ports 1 and 2 are routers at 9600 without parity, with only port 1 enabled. Ports 3 to 18 are
// enabled VTR ports at 38400, odd parity, for device IDs 1 to 16: port 3 gets ID 1, port 18 gets
// ID 16. The ports after them are disabled VTR ports with ID 1.
ComDefaults DefaultsOf(int n) {
    if (n == 1) return {"1", "6", "2", "2", "1"};
    if (n == 2) return {"0", "6", "2", "2", "2"};
    if (n <= 18) return {"1", "10", "3", "1", Num(n - 2)};
    return {"0", "10", "3", "1", "1"};
}

// Reads the keys. A number key that does not fit keeps what its field held and fails the load,
// but the keys after it are still read: the settings dialogs show them and a dialog's Save writes
// the whole table back, so stopping there would replace every later port and network device of
// the file (addresses and logins included) with zeros and empty texts.
struct Reader {
    // Held by reference, so the file must outlive the reader.
    const platform::IniFile& file;
    LoadFailure failure;
    std::string Text(const std::string& section, const char* key, std::string_view def) const {
        return file.Get(section, key, def);
    }
    // The default is text too and passes the same range check as a value from the file.
    void Number(const std::string& section, const char* key, std::string_view def, int16_t& out) {
        const auto v = ReadNumberSetting(Text(section, key, def));
        if (!v) {
            if (!failure) failure = "Overflow";
            return;
        }
        out = *v;
    }
};

}  // namespace

// "0" and "2" both read as false; a nonzero number is not enough.
bool ReadBooleanSetting(std::string_view text) { return qvx::Val(qvx::Trim(text)) == 1.0; }

std::optional<int16_t> ReadNumberSetting(std::string_view text) { return qvx::ValInt16(text); }

// The positions stand for 38400 baud, 8 data bits, 1 stop bit and odd parity, the same line
// settings as the default of a VTR port.
ComPortSettings StandardVtrPort() {
    ComPortSettings p;
    p.Enabled = false;
    p.BaudRate = 10;
    p.DataBits = 4;
    p.StopBits = 1;
    p.Parity = 3;
    p.DtrEnabled = true;
    p.RtsEnabled = false;
    p.DeviceType = kDeviceTypeVtr;
    p.DeviceId = 1;
    p.Protocol = 1;
    return p;
}

// Fields are overwritten in place and a number that fails leaves its field alone, so what the
// caller passes in matters: a fresh struct leaves 0 there, a used one its earlier value.
LoadFailure LoadDeviceServerSettings(const platform::IniFile& file, DeviceServerSettings& s) {
    Reader r{file, {}};
    for (int n = 1; n <= kNetworkCards; ++n)
        s.NetworkCards[n].IpAddress =
            Trimmed(r.Text(kNetworkSection, CardKey(n, "IP").c_str(), n == 1 ? "192.168.90.131" : ""));
    for (int n = 1; n <= kNetworkCards; ++n)
        s.NetworkCards[n].Port = Trimmed(r.Text(kNetworkSection, CardKey(n, "Port").c_str(), "890"));

    for (int n = 1; n <= kComPorts; ++n) {
        const std::string sec = ComSection(n);
        const ComDefaults d = DefaultsOf(n);
        ComPortSettings& p = s.ComPorts[n];
        p.Enabled = ReadBooleanSetting(r.Text(sec, "Port_Enable", d.enable));
        r.Number(sec, "Baud_Rate", d.baud, p.BaudRate);
        r.Number(sec, "Data_Bits", "4", p.DataBits);
        r.Number(sec, "Stop_Bits", "1", p.StopBits);
        r.Number(sec, "Parity", d.parity, p.Parity);
        p.DtrEnabled = ReadBooleanSetting(r.Text(sec, "DTR", "1"));
        p.RtsEnabled = ReadBooleanSetting(r.Text(sec, "RTS", "0"));
        r.Number(sec, "Device_Type", d.type, p.DeviceType);
        r.Number(sec, "ID_Number", d.id, p.DeviceId);
        r.Number(sec, "Protocol", "1", p.Protocol);
        // Tested after all the port's numbers are read, so an overflow among them is still
        // reported. A Device_Type that overflows into a fresh struct leaves 0, which is below 1,
        // so that port also becomes the standard disabled one.
        if (p.DeviceType < kDeviceTypeVtr || p.DeviceType > kDeviceTypeTimecodeReader) p = StandardVtrPort();
        // Kept outside the port's struct, so the device path survives the replacement above.
        s.ComDevicePaths[n] = Trimmed(file.Get(sec, "Device_Path", ""));
    }

    for (int n = 1; n <= kNetworkDevices; ++n) {
        const std::string sec = NetSection(n);
        NetworkDeviceSettings& d = s.NetworkDevices[n];
        d.Enabled = ReadBooleanSetting(r.Text(sec, "Port_Enable", "0"));
        d.IpAddress = Trimmed(r.Text(sec, "IP_Address", "127.0.0.1"));
        d.Port = Trimmed(r.Text(sec, "IP_Port", "23"));
        r.Number(sec, "Port_Type", "0", d.PortType);
        r.Number(sec, "Device_Type", "2", d.DeviceType);
        r.Number(sec, "ID_Number", Num(n), d.DeviceId);
        r.Number(sec, "Protocol", "1", d.Protocol);
        d.UserName = Trimmed(r.Text(sec, "User_Name", ""));
        d.Password = Trimmed(r.Text(sec, "User_Password", ""));
    }

    // The list is appended to below; without this a second load into the same struct would double
    // the stations.
    s.AllowedStations.clear();
    for (int n = 1; n <= kAllowedStations; ++n) {
        const std::string a = Trimmed(file.Get(kStationsSection, "Station_" + Num(n), ""));
        // Gaps close up: with only Station_1 and Station_3 filled, the list has two entries, so an
        // index does not give the station's number.
        if (!a.empty()) s.AllowedStations.push_back(a);
    }
    return r.failure;
}

LoadFailure LoadDeviceServerSettings(const std::string& path, DeviceServerSettings& s) {
    platform::IniFile file;
    const platform::IniStatus st = file.Load(path);
    // A file that cannot be read returns here with s untouched.
    if (!st) return st.message;
    return LoadDeviceServerSettings(file, s);
}

// Loads from an empty file object, so the defaults stand in one place, the load itself. The result
// can be dropped because the default numbers all fit 16 bits.
DeviceServerSettings DefaultDeviceServerSettings() {
    DeviceServerSettings s;
    (void)LoadDeviceServerSettings(platform::IniFile{}, s);
    return s;
}

// Changes only the file object; writing it to disk is left to the caller. Element 0 of each array
// is unused and is not stored.
void StoreDeviceServerSettings(platform::IniFile& file, const DeviceServerSettings& s) {
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    for (int n = 1; n <= kNetworkCards; ++n) {
        file.Set(kNetworkSection, CardKey(n, "IP"), Trimmed(s.NetworkCards[n].IpAddress));
        file.Set(kNetworkSection, CardKey(n, "Port"), Trimmed(s.NetworkCards[n].Port));
    }
    for (int n = 1; n <= kComPorts; ++n) {
        const std::string sec = ComSection(n);
        const ComPortSettings& p = s.ComPorts[n];
        file.Set(sec, "Port_Enable", flag(p.Enabled));
        file.Set(sec, "Baud_Rate", Num(p.BaudRate));
        file.Set(sec, "Data_Bits", Num(p.DataBits));
        file.Set(sec, "Stop_Bits", Num(p.StopBits));
        file.Set(sec, "Parity", Num(p.Parity));
        file.Set(sec, "DTR", flag(p.DtrEnabled));
        file.Set(sec, "RTS", flag(p.RtsEnabled));
        file.Set(sec, "Device_Type", Num(p.DeviceType));
        file.Set(sec, "ID_Number", Num(p.DeviceId));
        file.Set(sec, "Protocol", Num(p.Protocol));
    }
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const std::string sec = NetSection(n);
        const NetworkDeviceSettings& d = s.NetworkDevices[n];
        file.Set(sec, "Port_Enable", flag(d.Enabled));
        file.Set(sec, "IP_Address", d.IpAddress);
        file.Set(sec, "IP_Port", d.Port);
        file.Set(sec, "Port_Type", Num(d.PortType));
        file.Set(sec, "Device_Type", Num(d.DeviceType));
        file.Set(sec, "ID_Number", Num(d.DeviceId));
        file.Set(sec, "Protocol", Num(d.Protocol));
        file.Set(sec, "User_Name", d.UserName);
        file.Set(sec, "User_Password", d.Password);
    }
}

namespace {

// The first text the file would not give back as typed, named by its key and section (never
// shown: it may be a password): a router login that came back cut, or with "?" for a letter the
// code page lacks, would be refused by the router at the next start.
std::optional<std::string> TextTheFileCannotGiveBack(const DeviceServerSettings& s) {
    // The values are views into s, which outlives this list; sections and keys are built here, so
    // the list owns them.
    std::vector<std::tuple<std::string, std::string, std::string_view>> texts;
    for (int n = 1; n <= kNetworkCards; ++n) {
        texts.emplace_back(kNetworkSection, CardKey(n, "IP"), s.NetworkCards[n].IpAddress);
        texts.emplace_back(kNetworkSection, CardKey(n, "Port"), s.NetworkCards[n].Port);
    }
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = s.NetworkDevices[n];
        // The pairs hold pointers, so the texts, a password among them, are not copied for the
        // check.
        for (const auto& [key, value] : {std::pair{"IP_Address", &d.IpAddress}, std::pair{"IP_Port", &d.Port},
                                         std::pair{"User_Name", &d.UserName}, std::pair{"User_Password", &d.Password}})
            texts.emplace_back(NetSection(n), key, *value);
    }
    for (const auto& [section, key, value] : texts) {
        switch (platform::IniValueFit(value)) {
            case platform::IniFit::Whole: break;
            case platform::IniFit::LetterNotKept:
                return key + " of [" + section + "] has letters the file cannot keep";
            case platform::IniFit::TooLong:
                return key + " of [" + section + "] is too long: the file gives back " +
                       std::to_string(platform::kIniReadLimit) + " characters";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SaveDeviceServerSettings(const std::string& path,
                                                     const DeviceServerSettings& s) {
    // Checked before the file is opened, so a refused text leaves the file as it was.
    if (std::optional<std::string> text = TextTheFileCannotGiveBack(s)) return text;
    platform::IniFile file;
    // An unreadable file is not replaced: its other sections (this computer's device paths and
    // stations) would be lost.
    if (const platform::IniStatus st = file.Load(path); !st) return st.message;
    // Set over the contents just loaded, which is how the keys outside the table stay in the file.
    StoreDeviceServerSettings(file, s);
    if (const platform::IniStatus st = file.Save(); !st) return st.message;
    return std::nullopt;
}

// The parameters run baud, data, parity, stop, but the text runs baud, parity, data, stop. All
// four are plain ints, so a swapped pair compiles unnoticed: (10, 4, 3, 1) gives "38400,o,8,1".
std::string BuildComSettingsString(int BaudRate, int DataBits, int Parity, int StopBits) {
    static const char* const kBaud[] = {"110", "300", "600", "1200", "2400", "9600", "14400",
                                        "19200", "28800", "38400", "56000", "128000", "256000"};
    static const char* const kParity[] = {"e", "n", "o"};
    static const char* const kData[] = {"5", "6", "7", "8"};
    static const char* const kStop[] = {"1", "1.5", "2"};
    // Positions count from 1, hence pos - 1. A position of 0, as in an unset field, gives an empty
    // piece: (0, 4, 3, 1) gives ",o,8,1". The count passed in must match the list's length, or the
    // lookup could run past its end.
    const auto pick = [](const char* const* list, int count, int pos) {
        return pos >= 1 && pos <= count ? std::string(list[pos - 1]) : std::string();
    };
    return pick(kBaud, 13, BaudRate) + "," + pick(kParity, 3, Parity) + "," + pick(kData, 4, DataBits) +
           "," + pick(kStop, 3, StopBits);
}

}  // namespace brindle
