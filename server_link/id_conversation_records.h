// The conversations' own writable access to their variables: a channel's conversation record and
// the sub-clip and gang variables. Outside server_link/ they are read-only (IdConversations'
// accessors are const) and a window hands its values in by a named request of IdConversations
// (SetAddId, AskLoad, SetSubClip, AskCrashRecord, ...); the code of server_link/ (and a test's or
// fuzz target's set-up) writes them through these. The mutable-link-record rule finds a use of
// IdConversationRecords outside server_link/.
#pragma once

#include "server_link/id_conversations.h"

namespace qvx {

class IdConversationRecords {
public:
    static ChannelConversation* Channel(IdConversations& conv, int channel) { return conv.WritableChannel(channel); }
    // The answer flag of the sub clip under way (SubclipReplyReceived).
    static bool& SubClipEnded(IdConversations& conv) { return conv.SubclipReplyReceived; }
    static int& FirmwareProgress(IdConversations& conv) { return conv.FirmwareProgressStep; }
};

}  // namespace qvx
