// The list load of a domain's clips, on the domain's list channel: the list pages (one ID per
// request and answer: D8 4C, D8 4D, DF 4C, DF 4D; D0 4C empty, D0 4D end), the ID sizes of the
// domain's server (D1 C3), the server version that chooses between the bulk clip file and the
// paging (DF B1), and each listed clip's record (DF 5F, D0 00 and D2 84 under tag 1) handed to the
// clip store (ClipListReplies); the splash's progress bar of each domain (ListLoadProgress).
#pragma once

#include <array>

#include "server_link/id_conversation_part.h"
#include "server_link/id_conversations.h"

namespace qvx {

class ListLoadConversation : public IdConversationPart {
public:
    ListLoadConversation(IdConversations& owner, ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
        : IdConversationPart(owner, link, decoders, loop) {}

    void Decode(int code, const ServerReplyContext& reply) override;
    ListProgressBar* ListProgress(int domain);

private:
    void DecodeListReply(const ServerReplyContext& r);
    void DecodeIdSizesReply(const ServerReplyContext& r);
    void DecodeServerInformationReply(const ServerReplyContext& r);
    void ListIdReply(const ServerReplyContext& r, int code);
    void ListEndReply(const ServerReplyContext& r);
    void CountListedId(const ServerReplyContext& r, ServerDomain& d);
    // The listed clip's record: its information block (DF 5F), the end of its list (D0 00) and its
    // status word (D2 84), all under tag 1.
    void RecordInformation(const ServerReplyContext& r);
    void RecordNotFound(const ServerReplyContext& r);
    void RecordStatus(const ServerReplyContext& r);

    std::array<ListProgressBar, 9> progress_;
};

}  // namespace qvx
