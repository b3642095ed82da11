// The device sections: tape decks "VTR 1" .. "VTR 16", routers "RTR 1" .. "RTR 8",
// "TEST_CENTER", processing amplifiers "PROC 1" .. "PROC 16", GPI units "GPI 1" .. "GPI 4" and
// converters "KV2 1" .. "KV2 16". Nothing here is clamped: device numbers, routers and ports are
// taken as the file holds them.
#include <string>

#include "core/settings_sections.h"

namespace qvx {

namespace {

// The device server and the GPI units sit by default at the first network card's address.
constexpr const char* kFirstCardAddress = "192.168.90.131";

}  // namespace

// Decks fill array slots 1 to kVtrCount, and slot 0 is left untouched. Deck 3, for example, gets
// the label "VTR# 3", device number 3, input 99 named "IN 99" and output 99 named "OUT 99". Deck
// 16 ends at 112, so the deck defaults follow straight on from server channel 96.
void AddTapeDecks(SettingsTable& t, VTRSettings& v) {
    for (int n = 1; n <= kVtrCount; ++n) {
        // The key names are the same for all decks, so the section name is what keeps one deck's
        // values apart from another's in the file.
        const std::string s = DeviceSection("VTR", n);
        // Decks follow the 96 server channels on the routers: deck 1 is input and output 97.
        const std::string io = std::to_string(n + 96);
        t.Label(s, "VTR_Label", v.VTRLabel[n], "VTR# " + std::to_string(n));
        t.Flag(s, "VTR_Key_Lock", v.VTRKeyLock[n], "0");
        t.Int16(s, "VTR_Nic_Card", v.VTRNicCard[n], "1");
        t.Text(s, "VTR_IP_Address", v.VTRIPAddress[n], kFirstCardAddress);
        t.Text(s, "VTR_Port", v.VTRPort[n], "890");
        // By default all decks share one address and port 890. The device number therefore has to
        // differ from deck to deck, and it follows the loop counter.
        t.Int16(s, "VTR_Number", v.VTRNumber[n], std::to_string(n));
        // This key is spelled with a hyphen while its neighbours use underscores. The spelling is
        // part of the file format: under another spelling, the value in an existing file would not
        // be found and the five-second default would take its place.
        t.Timecode(s, "VTR_Pre-Roll", v.VTRPreRoll[n], "00:00:05;00");
        t.Int16(s, "VTR_Source_Router", v.VTRSourceRouter[n], "1");
        // Number and name are separate keys that merely start from the same value. Nothing here
        // ties them together afterwards, so a changed input number in the file leaves the name as
        // it was.
        t.Int16(s, "VTR_Source_Input", v.VTRSourceInput[n], io);
        t.Text(s, "VTR_Source_Name", v.VTRSourceName[n], "IN " + io);
        t.Int16(s, "VTR_Destination_Router", v.VTRDestinationRouter[n], "1");
        t.Int16(s, "VTR_Destination_Output", v.VTRDestinationOutput[n], io);
        t.Text(s, "VTR_Destination_Name", v.VTRDestinationName[n], "OUT " + io);
        // Unlike the other keys of this section, this one carries no "VTR_" prefix. It is also the
        // one deck switch that starts on, as the key lock starts off.
        t.Flag(s, "Servo_Lock", v.VTRServoCheck[n], "1");
    }
}

// Routers need no routing keys of their own, just a label, a lock and the way to reach them. As
// with the decks, address and port are the same by default, so router 2 differs from router 1 in
// its label "Router 2" and its number 2.
void AddRouters(SettingsTable& t, RouterSettings& r) {
    for (int n = 1; n <= kRouterCount; ++n) {
        const std::string s = DeviceSection("RTR", n);
        t.Label(s, "RTR_Label", r.RTRLabel[n], "Router " + std::to_string(n));
        t.Flag(s, "RTR_Key_Lock", r.RTRKeyLock[n], "0");
        t.Int16(s, "RTR_Nic_Card", r.RTRNicCard[n], "1");
        t.Text(s, "RTR_IP_Address", r.RTRIPAddress[n], kFirstCardAddress);
        t.Text(s, "RTR_Port", r.RTRPort[n], "890");
        t.Int16(s, "RTR_Number", r.RTRNumber[n], std::to_string(n));
    }
}

// There is a single test centre, so the section name is a plain literal and the fields are not
// arrays. Output number and output name start in agreement (1 and "OUT 1") but are stored as two
// independent keys.
void AddTestCenter(SettingsTable& t, TestCenterSettings& tc) {
    t.Flag("TEST_CENTER", "Auto_Enabled", tc.TestCenterAutoEnabled, "0");
    t.Int16("TEST_CENTER", "Router_Number", tc.TestCenterRouter, "1");
    t.Int16("TEST_CENTER", "Destination_Output", tc.TestCenterOutput, "1");
    // A router output label, kept as plain text (the router takes it as such).
    t.Text("TEST_CENTER", "Destination_Name", tc.TestCenterOutputName, "OUT 1");
}

void AddProcUnits(SettingsTable& t, ProcUnitSettings& p) {
    for (int n = 1; n <= kProcUnitCount; ++n) {
        const std::string s = DeviceSection("PROC", n);
        // SDI signals sit at router inputs and outputs 41..56, composite ones at 1..16 of
        // router 2.
        const std::string sdi = std::to_string(n + 40);
        t.Label(s, "PROC_Label", p.ProcLabel[n], "Proc# " + std::to_string(n));
        t.Flag(s, "PROC_Key_Lock", p.ProcKeyLock[n], "0");
        t.Int16(s, "PROC_Nic_Card", p.ProcNicCard[n], "1");
        // Here the units differ by address, not by a device number as decks and routers do, which
        // is why they can all use the same port. The offset 139 puts unit 1 at .140, clear of the
        // .131 used for the first network card.
        t.Text(s, "PROC_IP_Address", p.ProcIPAddress[n], "192.168.90." + std::to_string(n + 139));
        t.Text(s, "PROC_Port", p.ProcPort[n], "4750");
        // Kept as text because the default ends in a letter, which an integer key could not hold.
        t.Text(s, "PROC_DCN_Number", p.ProcDcnNumber[n], "5057201C");
        t.Int16(s, "PROC_SDI_Source_Router", p.ProcSdiSourceRouter[n], "1");
        t.Int16(s, "PROC_SDI_Source_Input", p.ProcSdiSourceInput[n], sdi);
        t.Text(s, "PROC_SDI_Source_Name", p.ProcSdiSourceName[n], "IN " + sdi);
        t.Int16(s, "PROC_SDI_Destination_Router", p.ProcSdiDestinationRouter[n], "1");
        t.Int16(s, "PROC_SDI_Destination_Output", p.ProcSdiDestinationOutput[n], sdi);
        t.Text(s, "PROC_SDI_Destination_Name", p.ProcSdiDestinationName[n], "OUT " + sdi);
        // The composite side uses router 2 with its own numbering from 1. On router 1 the same
        // numbers are already the default inputs and outputs of server channels 1 to 16.
        t.Int16(s, "PROC_CMP_Source_Router", p.ProcCmpSourceRouter[n], "2");
        t.Int16(s, "PROC_CMP_Source_Input", p.ProcCmpSourceInput[n], std::to_string(n));
        t.Text(s, "PROC_CMP_Source_Name", p.ProcCmpSourceName[n], "IN " + std::to_string(n));
        t.Int16(s, "PROC_CMP_Destination_Router", p.ProcCmpDestinationRouter[n], "2");
        t.Int16(s, "PROC_CMP_Destination_Output", p.ProcCmpDestinationOutput[n], std::to_string(n));
        t.Text(s, "PROC_CMP_Destination_Name", p.ProcCmpDestinationName[n], "OUT " + std::to_string(n));
        // The unit's stored defaults: 128 is the neutral setting of every gain, black and hue.
        t.Int16(s, "PROC_Video_Source", p.ProcVideoSource[n], "0");
        t.Int16(s, "PROC_Luma", p.ProcLuma[n], "128");
        t.Int16(s, "PROC_Black", p.ProcBlack[n], "128");
        t.Int16(s, "PROC_Chroma", p.ProcChroma[n], "128");
        t.Int16(s, "PROC_Hue", p.ProcHue[n], "128");
        t.Flag(s, "PROC_Kelvo_Link", p.ProcKelvoLink[n], "0");
        t.Flag(s, "PROC_Noise_Reduction", p.ProcNoiseReduction[n], "0");
        t.Flag(s, "PROC_Video_AGC", p.ProcVideoAgc[n], "0");
        t.Int16(s, "PROC_Audio1_Source", p.ProcAudio1Source[n], "0");
        t.Int16(s, "PROC_Audio2_Source", p.ProcAudio2Source[n], "0");
        t.Int16(s, "PROC_Gain1_Right", p.ProcGain1Right[n], "128");
        t.Int16(s, "PROC_Gain1_Left", p.ProcGain1Left[n], "128");
        t.Int16(s, "PROC_Gain2_Right", p.ProcGain2Right[n], "128");
        t.Int16(s, "PROC_Gain2_Left", p.ProcGain2Left[n], "128");
        // The one switch of this section that starts on; the key lock, link, noise reduction and
        // AGC flags start off.
        t.Flag(s, "PROC_Brevo_Sync", p.ProcBrevoSync[n], "1");
        // The four delays start at 0, not at the 128 used for the gains above.
        t.Int16(s, "PROC_Delay1A", p.ProcDelay1A[n], "0");
        t.Int16(s, "PROC_Delay1B", p.ProcDelay1B[n], "0");
        t.Int16(s, "PROC_Delay2A", p.ProcDelay2A[n], "0");
        t.Int16(s, "PROC_Delay2B", p.ProcDelay2B[n], "0");
    }
}

// Output labels are indexed by unit first and output second, both from 1. Their default depends on
// the output alone: output 3 of unit 2 is "GPI 3", the same text as the default label of unit 3
// itself, so these texts do not identify a unit.
void AddGpiUnits(SettingsTable& t, GPISettings& g) {
    for (int n = 1; n <= kGpiUnitCount; ++n) {
        const std::string s = DeviceSection("GPI", n);
        t.Label(s, "GPI_Label", g.GpiLabel[n], "GPI " + std::to_string(n));
        t.Flag(s, "GPI_Key_Lock", g.GpiKeyLock[n], "0");
        t.Int16(s, "GPI_Nic_Card", g.GpiNicCard[n], "1");
        t.Text(s, "GPI_IP_Address", g.GpiIPAddress[n], kFirstCardAddress);
        t.Text(s, "GPI_Port", g.GpiPort[n], "890");
        t.Int16(s, "GPI_Number", g.GpiNumber[n], std::to_string(n));
        // Output names are edited in plain text boxes and stored as plain text.
        for (int k = 1; k <= kGpiOutputCount; ++k)
            t.Text(s, "GPI_Output_" + std::to_string(k) + "_Label", g.GpiOutputLabels[n][k],
                   "GPI " + std::to_string(k));
    }
}

void AddConverters(SettingsTable& t, KV2UnitSettings& k) {
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        const std::string s = DeviceSection("KV2", n);
        // Converter n starts at the address and routing of processing amplifier n.
        const std::string sdi = std::to_string(n + 40);
        t.Label(s, "KV2_Label", k.KV2Label[n], "KV2# " + std::to_string(n));
        t.Flag(s, "KV2_Key_Lock", k.KV2KeyLock[n], "0");
        t.Int16(s, "KV2_Nic_Card", k.KV2NicCard[n], "1");
        t.Text(s, "KV2_IP_Address", k.KV2IPAddress[n], "192.168.90." + std::to_string(n + 139));
        t.Text(s, "KV2_Port", k.KV2Port[n], "4750");
        t.Text(s, "KV2_DCN_Number", k.KV2DcnNumber[n], "5057201C");
        t.ListChoice(s, "KV2_Preset_Unity", k.KV2PresetUnity[n], "1");
        t.ListChoice(s, "KV2_Type", k.KV2Type[n], "1");   // 0-based: 0 KV1, 1 KV2, 2 KV3
        t.Int16(s, "KV2_SDI_Source_Router", k.KV2SdiSourceRouter[n], "1");
        t.Int16(s, "KV2_SDI_Source_Input", k.KV2SdiSourceInput[n], sdi);
        t.Text(s, "KV2_SDI_Source_Name", k.KV2SdiSourceName[n], "IN " + sdi);
        t.Int16(s, "KV2_SDI_Destination_Router", k.KV2SdiDestinationRouter[n], "1");
        t.Int16(s, "KV2_SDI_Destination_Output", k.KV2SdiDestinationOutput[n], sdi);
        t.Text(s, "KV2_SDI_Destination_Name", k.KV2SdiDestinationName[n], "OUT " + sdi);
        t.Int16(s, "KV2_CMP_Source_Router", k.KV2CmpSourceRouter[n], "2");
        t.Int16(s, "KV2_CMP_Source_Input", k.KV2CmpSourceInput[n], std::to_string(n));
        t.Text(s, "KV2_CMP_Source_Name", k.KV2CmpSourceName[n], "IN " + std::to_string(n));
        t.Int16(s, "KV2_CMP_Destination_Router", k.KV2CmpDestinationRouter[n], "2");
        t.Int16(s, "KV2_CMP_Destination_Output", k.KV2CmpDestinationOutput[n], std::to_string(n));
        t.Text(s, "KV2_CMP_Destination_Name", k.KV2CmpDestinationName[n], "OUT " + std::to_string(n));
    }
}

}  // namespace qvx
