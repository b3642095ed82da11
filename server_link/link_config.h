// The settings the server channel link reads, as the station loads them at start-up. The station
// fills these from its channel, domain and general settings; the link never reads QVX.INI itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "server_link/server_datagram.h"

namespace qvx {

// One server channel (section "SV n").
struct LinkChannelConfig {
    bool enabled = false;        // ChannelEnabled: SV_IP_Address is not blank
    std::string label;           // SV_Label
    std::string address;         // SV_IP_Address: first server path
    std::string address2;        // SV_IP_Address_2: failover path, "" = never fail over
    int nic = 1;                 // SV_Nic_Card: the card the first path is sent from
    int nic2 = 2;                // SV_Nic_Card_2: the card of the failover path
    std::string port = "331";    // SV_Port, read as a number when sending
    int codec = 1;               // SV_Channel: 1-based codec number on the server
    int domain = 1;              // SV_Domain 1..8
    bool key_lock = false;       // SV_Key_Lock
    int function = 0;            // SV_Function: 0 play/record, 1 play only, 2 record only
    int protect_server = 0;      // SV_Protect_Server: partner channel, 0 none
    int protect_record = 0;      // SV_Protect_Record 0..5
    int protect_play = 0;        // SV_Protect_Play 0..2
    bool auto_input = true;      // SV_Auto_Input: C5 CF 00 00 03 FF FF in place of C0 C0
};

// Station-wide settings the link reads (General_Settings).
struct LinkStationConfig {
    std::string sv_udp_address = "1";   // SV_UDP_Address
    bool video_standard_pal = false;    // Video_Standard is "PAL": 25 frames per second, else 30
    bool record_termination = true;     // Record_Termination
    int manual_record_delay_time = 0;   // Manual_Record_Delay_Time, seconds
    std::string protect_append = "P";   // Protect_Append, at most 5 characters
    int sv_low_time_warning = 5;        // SV_Low_Time_Warning, hours; 0 = off
    bool update_pc_clock = true;        // Update_PC_Clock: the computer clock follows the server
    int remaining_space_offset_1 = 0;   // Remaining_Space_Offset_1, added to the first bit rate
    int remaining_space_offset_2 = 0;   // Remaining_Space_Offset_2, added to the second
    // Network_Card_n_IP_Address (n = 1..4, element 0 unused): each channel's socket sends from the
    // card its path names (SV_Nic_Card, SV_Nic_Card_2), so that a station with two cards, or two
    // stations on one computer, keep their server traffic apart. "" = any address.
    std::array<std::string, 5> card_addresses{};
};

// The settings of the domains 1..8 (section "VozavIvav_Domain_n") the link reads.
struct LinkDomainConfig {
    bool unicode = false;                // Unicode
    bool reload_on_com_error = true;     // Reload_On_Com_Error
    bool logging = false;                // Logging (VozavIvavLogging)
    bool bulk_download = false;          // DTA_VozavIvav
};

// The channel's SV_Port as a number (leading blanks, then digits); 0 when there is none.
inline int ParsePortNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long v = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v <= 65535) {
        v = v * 10 + (text[i] - '0');
        any = true;
        ++i;
    }
    return any && v <= 65535 ? static_cast<int>(v) : 0;
}

struct LinkConfig {
    LinkStationConfig station;
    std::array<LinkChannelConfig, kChannelCount> channels;
    std::array<LinkDomainConfig, 9> domains;   // 1..8 used
};

}  // namespace qvx
