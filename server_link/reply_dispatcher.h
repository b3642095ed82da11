// The first reply dispatcher: every accepted reply goes to exactly one decoder, chosen by its
// reply code (and, for a few codes, its request tag) in a fixed order. The decoders of the later
// reply Parts of the station plug into the entries here; a code none of the entries takes goes on
// to the second dispatcher (DecodeMoreServerReplies).
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace qvx {

enum class ReplyRoute {
    ListFirstId,                // D8 4C: first ID of a list (8-character ID)
    ListEmpty,                  // D0 4C: empty list
    ListNextId,                 // D8 4D: next ID
    ListEnd,                    // D0 4D: end of the list
    ListFirstLongId,            // DF 4C: first ID with its long ID
    ListNextLongId,             // DF 4D: next ID with its long ID
    IdSizes,                    // D1 C3: ID sizes of the domain's server
    StatusFollowUp,             // 7B 20 with tags 0..110, after the status is decoded
    AutomationRecordStart,      // 7B 20 with tags above 110, after the status is decoded
    Timecode,                   // 74 04
    LoadedId,                   // D8 03
    NothingLoaded,              // D0 03
    ClipInformation,            // DF 5F with tags 0..9
    AutomationClipInformation,  // DF 5F with tags 10 and above
    IdNotFound,                 // D0 00
    IdStatusForLists,           // D2 84 with tags 1..7
    IdStatusForPanels,          // D2 84 with tags 0, 8 and 11 and above
    IdStatusUnknownId,          // D0 84
    ServerInformation,          // DF B1
    IdExistence,                // 81 18
    LongIdLookup,               // D8 C4
    MoreServerReplies,          // any other code: the second dispatcher
    NoDecoder,                  // D2 84 with tags 9 and 10: taken by the table, decoded by none
    Count
};

inline constexpr size_t kReplyRouteCount = static_cast<size_t>(ReplyRoute::Count);

// The route of a reply code (CMD1 << 8 | CMD2, as ReplyCode gives it; -1 for a payload without a
// code) and tag: the first row of the dispatch table that matches.
ReplyRoute RouteReply(int reply_code, int tag);

// One accepted reply as the decoders receive it.
struct ServerReplyContext {
    int channel = 0;              // 0..96, the socket that received it
    std::string_view payload;     // reply code and data (folded on Unicode domains)
    int tag = 0;                  // request tag
    int job_index = 0;            // tag - 10 for tags of 11 and more, else 0
    int domain = 0;               // the channel's domain
};

using ReplyDecoder = std::function<void(const ServerReplyContext&)>;

// The decoder entries, one per route. An entry left empty drops its replies without harm.
class ReplyDispatcher {
public:
    void SetDecoder(ReplyRoute route, ReplyDecoder decoder);
    const ReplyDecoder& Decoder(ReplyRoute route) const;
    // Runs the decoder of the route; false when the entry is empty.
    bool Run(ReplyRoute route, const ServerReplyContext& reply) const;

private:
    std::array<ReplyDecoder, kReplyRouteCount> decoders_;
};

}  // namespace qvx
