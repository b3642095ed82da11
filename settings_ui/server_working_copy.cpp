/*
 * Moves the channel settings between the shared table, which keeps one array per field, and a
 * working copy, which keeps one record per channel, and checks the working copy. LoadWorkingCopy
 * fills the records and StoreWorkingCopy writes them back; the three functions between and after
 * them only read. CommunicationChanged compares the two sides, so it has to run before
 * StoreWorkingCopy, after which they are equal and it could only answer false.
 */
#include "settings_ui/server_working_copy.h"

#include "settings_ui/settings_dialogs.h"

namespace qvx {

// Entry 0 is copied along with the channels, although the address and protect checks begin at 1. A
// field added to EditedChannel needs a line here and one in StoreWorkingCopy; with only the
// second, storing would overwrite the shared value with the record's default.
void LoadWorkingCopy(const ServerChannelSettings& s, EditedChannels& work) {
    for (size_t n = 0; n < work.size(); ++n) {
        EditedChannel& e = work[n];
        e.Label = s.ChannelLabel[n];
        e.KeyLock = s.ChannelKeyLock[n];
        e.Nic = s.ChannelNic[n];
        e.Address = s.ChannelAddress[n];
        e.Nic2 = s.ChannelNic2[n];
        e.Address2 = s.ChannelAddress2[n];
        e.Port = s.ChannelPort[n];
        e.Codec = s.ChannelCodec[n];
        e.Domain = s.ChannelDomain[n];
        e.ServerType = s.ChannelServerType[n];
        e.Function = s.ChannelFunction[n];
        e.AutoInput = s.ChannelAutoInput[n];
        e.ProtectServer = s.ChannelProtectServer[n];
        e.ProtectRecord = s.ChannelProtectRecord[n];
        e.ProtectPlay = s.ChannelProtectPlay[n];
        e.SourceRouter = s.ChannelSourceRouter[n];
        e.SourceInput = s.ChannelSourceInput[n];
        e.SourceName = s.ChannelSourceName[n];
        e.DestinationRouter = s.ChannelDestinationRouter[n];
        e.DestinationOutput = s.ChannelDestinationOutput[n];
        e.DestinationName = s.ChannelDestinationName[n];
    }
}

void StoreWorkingCopy(const EditedChannels& work, ServerChannelSettings& s) {
    for (size_t n = 0; n < work.size(); ++n) {
        const EditedChannel& e = work[n];
        s.ChannelLabel[n] = e.Label;
        s.ChannelKeyLock[n] = e.KeyLock;
        s.ChannelNic[n] = e.Nic;
        s.ChannelAddress[n] = e.Address;
        s.ChannelNic2[n] = e.Nic2;
        s.ChannelAddress2[n] = e.Address2;
        s.ChannelPort[n] = e.Port;
        s.ChannelCodec[n] = e.Codec;
        s.ChannelDomain[n] = e.Domain;
        s.ChannelServerType[n] = e.ServerType;
        s.ChannelFunction[n] = e.Function;
        s.ChannelAutoInput[n] = e.AutoInput;
        s.ChannelProtectServer[n] = e.ProtectServer;
        s.ChannelProtectRecord[n] = e.ProtectRecord;
        s.ChannelProtectPlay[n] = e.ProtectPlay;
        s.ChannelSourceRouter[n] = e.SourceRouter;
        s.ChannelSourceInput[n] = e.SourceInput;
        s.ChannelSourceName[n] = e.SourceName;
        s.ChannelDestinationRouter[n] = e.DestinationRouter;
        s.ChannelDestinationOutput[n] = e.DestinationOutput;
        s.ChannelDestinationName[n] = e.DestinationName;
    }
}

// Stops at the first bad address. With "10.0.0" as the second address of channel 3, the text names
// channel 3 and address 2.
std::string ValidateServerAddresses(const EditedChannels& work) {
    for (size_t n = 1; n < work.size(); ++n) {
        const std::string* addresses[2] = {&work[n].Address, &work[n].Address2};
        for (int k = 0; k < 2; ++k) {
            const std::string& a = *addresses[k];
            if (a.empty() || IsDottedQuad(a)) continue;
            return "Orvik Channel " + std::to_string(n) +
                   " does not have a valid IP address for Orvik IP Address " + std::to_string(k + 1) + ".";
        }
    }
    return {};
}

bool CommunicationChanged(const EditedChannels& work, const ServerChannelSettings& s) {
    for (size_t n = 0; n < work.size(); ++n) {
        const EditedChannel& e = work[n];
        if (e.Address != s.ChannelAddress[n] || e.Address2 != s.ChannelAddress2[n] ||
            e.Nic != s.ChannelNic[n] || e.Nic2 != s.ChannelNic2[n] || e.Domain != s.ChannelDomain[n]) {
            return true;
        }
    }
    return false;
}

std::string CheckProtectChannels(const EditedChannels& work) {
    constexpr int kPlayOnly = 1;
    constexpr int kRecordOnly = 2;
    for (size_t j = 1; j < work.size(); ++j) {
        const int p = work[j].ProtectServer;
        // Besides meaning no protect channel, this keeps negative numbers away from the casts to
        // size_t below, where they would become huge.
        if (p <= 0) continue;
        const std::string& label = work[j].Label;
        if (static_cast<size_t>(p) == j) {
            return "The protect server for " + label + " is set for " + label +
                   ".  The protect server channel cannot be the same as the main channel.";
        }
        // A protect channel outside the table protects nothing; the link ignores it.
        if (static_cast<size_t>(p) >= work.size()) continue;
        // The index is within 1..size-1 here, as both ends were ruled out above.
        const EditedChannel& partner = work[static_cast<size_t>(p)];
        // Channel 5 with ProtectServer 6 and ProtectRecord 2 is refused when channel 6 has
        // Function 1. A partner with Function 0 passes both tests.
        if (work[j].ProtectRecord > 0 && partner.Function == kPlayOnly)
            return "The protect server for " + label + " is set for a play only codec.  Please review your settings.";
        if (work[j].ProtectPlay > 0 && partner.Function == kRecordOnly)
            return "The protect server for " + label + " is set for a record only codec.  Please review your settings.";
    }
    return {};
}

}  // namespace qvx
