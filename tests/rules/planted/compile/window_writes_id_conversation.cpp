// A planted window that writes what the ID conversations keep for a conversation under way: a
// channel's record, the sub-clip variables, the gang window's flag, the clip the ID information
// window was asked to show and what its chain has read of that clip. The conversations' accessors
// give a window const records and the variables are theirs alone, so each planted write (one a
// build, chosen by PLANTED_WRITE) must fail to compile at its line (marked "planted write N"):
// rules.planted.id_conversation_record.* build it and demand the compiler's refusal there. Built
// without PLANTED_WRITE, the same window only reads and asks by the named requests, which compiles
// (rules.planted.id_conversation_record.reads): the refusals come from the writes, not the file.
#include <string>

#include "server_link/id_conversations.h"

void Show(const void*);

void PlantedWindow(qvx::IdConversations& ids, int c) {
#if PLANTED_WRITE == 1
    ids.Channel(c)->ChannelIdAccepted = true;   // planted write 1
#elif PLANTED_WRITE == 2
    auto record = ids.Channel(c);
    record->AddIDKillDate.clear();   // planted write 2
#elif PLANTED_WRITE == 3
    qvx::ChannelConversation* writable = ids.WritableChannel(c);   // planted write 3
    Show(writable);
#elif PLANTED_WRITE == 4
    ids.SubClipParentID = "PARENT01";   // planted write 4
#elif PLANTED_WRITE == 5
    ids.SubclipReplyReceived = true;   // planted write 5
#elif PLANTED_WRITE == 6
    ids.GangAddOpen = false;   // planted write 6
#elif PLANTED_WRITE == 7
    ids.Channel(c)->ChannelNextRecordID.clear();   // planted write 7
#elif PLANTED_WRITE == 8
    ids.spot_info_.id8 = "NEWS0001";   // planted write 8
#elif PLANTED_WRITE == 9
    ids.SpotInfoAsked().channel = c;   // planted write 9
#elif PLANTED_WRITE == 10
    auto& asked = ids.SpotInfoAsked();
    asked.id32.clear();   // planted write 10
#elif PLANTED_WRITE == 11
    ids.SpotInfoAnswered().read |= 1u;   // planted write 11
#elif PLANTED_WRITE == 12
    ids.spot_info_answers_.department = "News";   // planted write 12
#else
    const qvx::ChannelConversation* record = ids.Channel(c);
    Show(&record->ChannelNextRecordID);
    Show(&record->AddIDKillDate);
    const qvx::IdConversations::SubClipVariables sub = ids.SubClip();
    Show(&sub.parent_id);
    const bool ended = ids.SubClipEnded();
    const bool open = ids.GangAddWindowOpen();
    Show(&ended);
    Show(&open);
    ids.AskCrashRecord(c, "1", "Crash-1");
    ids.GangAddWindowShown(true);
    ids.GangAddSetUpSent();
    ids.AskSpotInfo({c, "NEWS0001", "Evening news"});
    Show(&ids.SpotInfoAsked().id32);
    Show(&ids.SpotInfoAnswered().department);
#endif
}
