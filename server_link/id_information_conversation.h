// The ID information window's conversation: the clip's information (DF 5F under tag 2), its
// relation and protection (D2 84 under tag 2), and the rename's checks (D2 84 under tag 8: the clip
// must not be recording; D8 C4 under tag 2: the new name is taken). What it learns goes into the ID
// information (id_information.h), which the window's presenter draws; the attribute chain that
// follows is the clip information follow-up's (clip_info_follow_up.h), the rename's end the reply
// follow-up's (id_request_follow_up.cpp).
#pragma once

#include "server_link/id_conversation_part.h"

namespace qvx {

class IdInformationConversation : public IdConversationPart {
public:
    IdInformationConversation(IdConversations& owner, ServerLink& link, ReplyDecoders& decoders,
                              platform::EventLoop& loop)
        : IdConversationPart(owner, link, decoders, loop) {}

    void Decode(int code, const ServerReplyContext& reply) override;

    // The steps of the window's chain, each handed its answer by the chain's ticket
    // (IdConversations::TakeSpotInfo, AskSpotInfoStatus).
    void ClipInformation(const ServerReplyContext& r);
    void Status(const ServerReplyContext& r);
    // The rename's checks, each handed its answer by the rename's ticket (IdConversations::
    // AwaitRenameAnswer, DeliverRename).
    void RenameCheck(const ServerReplyContext& r);
    void RenameTaken(const ServerReplyContext& r);
};

}  // namespace qvx
