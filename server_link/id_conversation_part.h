// One conversation of the ID conversations (list load, ID information and rename, creation and
// loading): the replies the ID route table (id_conversations.cpp) gives it, and what every
// conversation needs to carry one on — the channel's shared variables, its domain, the queued
// send and the link's warning box.
#pragma once

#include <string>
#include <string_view>

#include "server_link/link_services.h"
#include "server_link/reply_dispatcher.h"

namespace platform {
class EventLoop;
}

namespace qvx {

class IdConversations;
class ReplyDecoders;
class ServerLink;
struct ChannelConversation;
struct ServerDomain;

class IdConversationPart {
public:
    virtual ~IdConversationPart() = default;
    IdConversationPart(const IdConversationPart&) = delete;
    IdConversationPart& operator=(const IdConversationPart&) = delete;

    // A reply of the code (CMD1 << 8 | CMD2) under a tag the route table gives this conversation.
    virtual void Decode(int code, const ServerReplyContext& reply) = 0;

protected:
    IdConversationPart(IdConversations& owner, ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
        : conv_(owner), link_(link), decoders_(decoders), loop_(loop) {}

    ChannelConversation* Channel(int channel);
    ServerDomain* DomainOf(int channel);
    void Send(int channel, std::string_view block, int tag);
    // C8 B1 00 00 00 02 00 00 00 02 with tag 0 on Unicode domains.
    void SendUnicodeBlock(int channel);
    std::string Text(int number) const;
    void ShowBox(const std::string& text, BoxIcon icon = BoxIcon::Exclamation);
    BoxAnswer AskYesNo(const std::string& text);
    // ClipPrivilegeCheck, or false without a player.
    bool Privileged(int level);
    std::string UserName() const;
    std::string ChannelLabel(int channel);

    IdConversations& conv_;
    ServerLink& link_;
    ReplyDecoders& decoders_;
    platform::EventLoop& loop_;
};

}  // namespace qvx
