// The clip information replies: DF C3, the server's answer to the attribute request
// C9 C3 + ClipID8 + attribute number and to the long-ID request C8 C3 + ClipID8. The request tag
// alone says what was asked and what the answer is for:
//
//   tag 0        the long ID of the clip loaded on a channel: ChannelLoadedID32, and the views
//                of the channel told (ChannelChange::LoadedId)
//   tag 1        the family clip's long ID of a list record, then its ID status (C8 84, tag 1);
//                the clip store takes these first (ReplyRoute::ListAttribute)
//   tag 2        the family clip's long ID of the clip in the ID information window: the
//                "Subclip / Parent:" text, then the clip's ID status (C8 84, tag 2)
//   tag 22       the long description of a channel's clip: ClipInfoDescription, views told
//                (ChannelChange::Description)
//   tags 30..49  the list record's attribute chain: the clip store's (ListAttribute)
//   tags 57..69  the ID information chain: owner, department, title, description, agency, user
//                fields 1..4 and the AFD value of the clip in the ID information window, one
//                attribute per request, each asked under 50 + its number
//
// A chain must never be left half done. Every request this object asks (Ask) waits for its answer
// under its own channel and tag; one not answered within kAttributeAnswerMs is asked again, at
// most kAttributeRetries times, and then the chain ends with a log line (and, for the windows the
// operator opened, a message). A server that answers an attribute request with D0 C3 (it keeps no
// such attribute) gives an empty value and the chain goes on, so neither the ID information window
// nor the clip list's paging waits for an answer that cannot come.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"

namespace qvx {

inline constexpr int kAttributeAnswerMs = 2000;   // an attribute answer later than this is asked again
inline constexpr int kAttributeRetries = 2;       // ... at most this many times

// The request tags of the clip information replies.
namespace attribute_tag {
inline constexpr int kLoadedLongId = 0;
inline constexpr int kListFamilyLongId = 1;
inline constexpr int kSpotInfoFamilyLongId = 2;
inline constexpr int kQcAttribute = 12;            // the QC view's attribute 11: no effect
inline constexpr int kLongDescription = 22;
inline constexpr int kListChainBase = 30;          // list record chain: 30 + attribute
inline constexpr int kListChainLast = 49;
inline constexpr int kSpotInfoChainBase = 50;      // ID information chain: 50 + attribute
inline constexpr int kSpotInfoChainFirst = 57;
inline constexpr int kSpotInfoChainLast = 69;
}  // namespace attribute_tag

// Attribute numbers (the last byte of C9 C3).
namespace attribute_number {
inline constexpr int kRecordDate = 0;
inline constexpr int kCodecRecorded = 1;
inline constexpr int kUserName = 7;
inline constexpr int kDepartment = 8;
inline constexpr int kTitle = 9;
inline constexpr int kQcAttribute = server_command::kTrimmedClipItem;   // the QC view's trimmed clip item
inline constexpr int kDescription = 12;
inline constexpr int kAgency = 13;
inline constexpr int kUserField1 = 14;   // .. 17: user fields 1..4
inline constexpr int kAfd = 19;
}  // namespace attribute_number

// The attribute after `attribute` in the station's chains (7, 8, 9, 12, 13, 14..17, 19, or for
// the list chain 0, 1 first); -1 after the last one or for a number no chain asks.
int NextChainAttribute(int attribute);
// The name of an attribute in the station's messages ("department", "user field 2", ...).
std::string AttributeName(int attribute);

class ClipInfoFollowUp {
public:
    ClipInfoFollowUp(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                     platform::EventLoop& loop);
    ~ClipInfoFollowUp();
    ClipInfoFollowUp(const ClipInfoFollowUp&) = delete;
    ClipInfoFollowUp& operator=(const ClipInfoFollowUp&) = delete;

    // The second dispatcher's attribute replies become this object's once it is attached; until
    // then Ask sends without waiting, since no answer would end the wait.
    void SetAttached(bool attached) { attached_ = attached; }

    // DF C3: one attribute of a clip or its long ID, by the request tag.
    void DecodeAttributeReply(const ServerReplyContext& reply);
    // D0 C3 under any tag but 0: the server keeps no value for what was asked. The step is
    // answered as with an empty value, so its chain goes on (the list record's chain through the
    // clip store's entry). False for a tag no chain uses.
    bool DecodeNoAttributeReply(const ServerReplyContext& reply);

    // Sends a request of a chain (queued, tag as given) and waits for its answer under that tag
    // on that channel; a second request under the same channel and tag replaces the first wait.
    void Ask(int channel, std::string_view block, int tag);
    // A step of the ID information window's chain (the parent's long ID under tag 2, a text
    // attribute under 50 + its number), asked as Ask does, its answer taken by the chain's ticket
    // (IdConversations::AskSpotInfoStep): an answer about a clip the window has gone on from
    // reaches none of this object's steps.
    void AskSpotInfo(int channel, std::string_view block, int tag);
    // Whether a request under the tag waits for its answer on the channel.
    bool Waiting(int channel, int tag) const { return waits_.count({channel, tag}) != 0; }

    // The wait timer: every 250 ms while a request waits.
    platform::Timer& timeAttribute() { return *timeAttribute_; }
    void timeAttribute_Timer();

private:
    struct Wait {
        std::string block;
        int tries = 1;
        int64_t asked_ms = 0;
    };
    void Answered(int channel, int tag);
    // The window's chain's answer (DF C3, or D0 C3: no value kept), by its ticket.
    void SpotInfoAnswer(const ServerReplyContext& r);
    void SpotInfoChainStep(const ServerReplyContext& r, const std::string& data);
    // `block` is the request given up (C9 C3 + ClipID8 + attribute, or C8 C3 + ClipID8).
    void GiveUp(int channel, int tag, const std::string& block);
    std::string SpotInfoIdText() const;

    ServerLink& link_;
    ReplyDecoders& decoders_;
    IdConversations& conv_;
    platform::EventLoop& loop_;
    bool attached_ = false;
    std::map<std::pair<int, int>, Wait> waits_;
    std::unique_ptr<platform::Timer> timeAttribute_;
};

}  // namespace qvx
