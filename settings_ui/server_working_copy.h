// The server settings dialog's working copy of the channel settings and the checks its "Apply
// And Save" runs over it, apart from the window so that they can be tested and timed alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/number_reading.h"
#include "core/settings.h"

namespace qvx {

// One channel's entry of the working copy: the values of its "SV n" section the dialog edits,
// and SV_Port, which it carries unchanged.
struct EditedChannel {
    std::string Label;                 // SV_Label
    bool KeyLock = false;             // SV_Key_Lock
    int16_t Nic = 1;                   // SV_Nic_Card 1..4
    std::string Address;               // SV_IP_Address
    int16_t Nic2 = 1;                  // SV_Nic_Card_2 1..4
    std::string Address2;              // SV_IP_Address_2
    std::string Port;                  // SV_Port
    int16_t Codec = 1;                 // SV_Channel 1..8
    int16_t Domain = 1;                // SV_Domain 1..8
    int16_t ServerType = 0;            // SV_Type 0 SD, 1 HD
    int16_t Function = 0;              // SV_Function 0 play/record, 1 play only, 2 record only
    bool AutoInput = true;            // SV_Auto_Input
    int16_t ProtectServer = 0;         // SV_Protect_Server 0 none, 1..96
    int16_t ProtectRecord = 0;         // SV_Protect_Record 0..5
    int16_t ProtectPlay = 0;           // SV_Protect_Play 0..2
    int16_t SourceRouter = 1;          // SV_Source_Router 1..8
    int16_t SourceInput = 0;           // SV_Source_Input
    std::string SourceName;            // SV_Source_Name
    int16_t DestinationRouter = 1;     // SV_Destination_Router 1..8
    int16_t DestinationOutput = 0;     // SV_Destination_Output
    std::string DestinationName;       // SV_Destination_Name
};

using EditedChannels = std::array<EditedChannel, kServerChannelCount>;

void LoadWorkingCopy(const ServerChannelSettings& shared, EditedChannels& work);
void StoreWorkingCopy(const EditedChannels& work, ServerChannelSettings& shared);

// The complaint about the first badly formed server address of channels 1..96 (first address,
// then second, channel by channel), or the empty text. An empty address is not in use.
std::string ValidateServerAddresses(const EditedChannels& work);

// Whether any channel's addresses (exact text), network cards or domain differ from the shared
// table: such a change needs a restart before a domain may switch to Unicode.
bool CommunicationChanged(const EditedChannels& work, const ServerChannelSettings& shared);

// The complaint about the first channel 1..96 whose protect channel cannot protect it, or the
// empty text.
std::string CheckProtectChannels(const EditedChannels& work);

}  // namespace qvx
