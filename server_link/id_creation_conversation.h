// The creation and loading of clips on a channel, each step named by the request tag of the reply
// it handles: a manual recording's new ID (Add ID, gang Add ID, digitizing: tag 3), loading an ID
// (tag 5), a sub clip (tag 6), deleting an ID (tag 7), a crash recording (tags 9 and 8), and the
// clip loaded on a channel (tag 0). Its replies: DF 5F (the ID exists: replace it?), D0 00 (the ID
// is free), D2 84 (protection), 81 18 (existence) and D8 C4 (the ClipID8 of a long ID).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "server_link/id_conversation_part.h"
#include "server_link/id_conversations.h"

namespace qvx {

class IdCreationConversation : public IdConversationPart {
public:
    IdCreationConversation(IdConversations& owner, ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
        : IdConversationPart(owner, link, decoders, loop) {}

    void Decode(int code, const ServerReplyContext& reply) override;

    const std::optional<IdConversations::PendingDeletion>& DeletionPending() const { return deletion_; }

    // The sub clip SubClipID (its ClipID8 known) made on channel ch from its parent: CF 85 with
    // its marks, its attributes, the re-stripe when asked, the window closed.
    void CreateSubClipOnServer(int ch);
    // A digitizing preparation's answer about `asked`, by its ticket (IdConversations::AskPrepareLoad).
    void PrepareAnswered(const ServerReplyContext& r, const std::string& asked);
    // D8 C4 under tag 3, 6 or 9: the long ID a creation looked up is taken (its ClipID8), for the
    // creation whose lookup it answers (IdConversations::AwaitCreationLookup).
    void CreationNameTaken(const ServerReplyContext& r);
    // DF 5F, D0 00 or D2 84 under tag 7: the answer to a check of the deletion asked, for the
    // deletion whose check it answers (IdConversations::AwaitDeletionCheck).
    void DeletionCheckAnswered(const ServerReplyContext& r);
    // DF 5F, D0 00 or D2 84 under tag 6: the answer to a check of the sub clip's ClipID8, for the
    // sub clip whose check it answers (IdConversations::AwaitSubClipCheck).
    void SubClipCheckAnswered(const ServerReplyContext& r);

private:
    void DecodeClipInformationReply(const ServerReplyContext& r);
    void DecodeIdNotFoundReply(const ServerReplyContext& r);
    void DecodeIdStatusReply(const ServerReplyContext& r);
    void DecodeIdExistenceReply(const ServerReplyContext& r);
    void DecodeLongIdLookupReply(const ServerReplyContext& r);
    void ClipInfoReplace(const ServerReplyContext& r, std::string_view block, bool sub_clip);
    void ClipInfoTag9(const ServerReplyContext& r);
    void StatusForPanels(const ServerReplyContext& r);
    void ExistenceForDeletion(const ServerReplyContext& r);
    void NextCrashRecordName(int channel, bool pad);
    void DeletionClipInformation(const ServerReplyContext& r);
    void DeletionStatus(const ServerReplyContext& r);
    void SubClipStatus(const ServerReplyContext& r);

    std::optional<IdConversations::PendingDeletion> deletion_;
    // Per channel, the creation whose replacement the operator agreed to: the status query's
    // answer deletes and re-creates its clip only while the channel still waits on it.
    std::array<std::optional<IdConversations::CreationAsked>, kChannelCount> replace_asked_{};
};

}  // namespace qvx
