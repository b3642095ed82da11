// What the station does with the servers' reports of general interest, beyond showing them:
//
//  - Audio levels asked by the event editor (request tags 2 and 3, its server slots 1 and 2): kept
//    for the slot's audio sliders (the panels' and the QC view's levels are the reply decoders').
//  - The server clock asked by the gang view's Start All (D4 A4 under tag 1): every pending gang
//    member is started at one server time (gang_start.h).
//  - The record-cue status of a digitizing run's pre-roll (D5 A4 under the view's number 1..8):
//    once the server has answered the cue, the view's pre-roll moves on and its step runs at once;
//    until then the status is asked again, 50 ms apart and for 10 s at most.
//  - The remaining record time of a channel's server (84 1C, DA C7): kept per channel
//    (ChannelRecordTimeLeft) for the low-time warning, the free-space checks and the Remaining
//    Space window, which follows the change.
//  - The storage counts (D8 C7): under tag 0 (the end of a list start-up) they size the domain's
//    bar of the start-up splash; under tag 1 they are the two-rate remaining-space window's disk
//    space (the reply decoders'); a domain that logs writes the count either way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/event_loop.h"
#include "server_link/audio_levels.h"
#include "server_link/gang_start.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_link.h"

namespace qvx {

// The event editor's server slots whose audio sliders follow the level replies.
inline constexpr int kEditorServerSlots = 2;
// Digitizing views 1..8; a view's number is the request tag of its record-cue status request.
inline constexpr int kDigitizingViews = 8;
// How long a digitizing pre-roll asks for the record-cue status before it gives up.
inline constexpr int kRecordCueWaitLimitMs = 10000;
// A "not yet" this long after the last one belongs to a new pre-roll: the wait before it ended
// without a word (the run stopped or failed the row, the view closed, the channel went silent).
inline constexpr int kRecordCueWaitGapMs = 2000;

// The levels of the last level reply asked for an editor slot: the sliders take the stored values
// (65535 less the level) of the first `Sliders` audio channels (2, 4 or 16).
struct EditorSliderLevels {
    AudioMeterLevelTable Levels = SilentLevels();
    int Sliders = 0;
    int Channel = -1;   // the channel that answered
};

class ServerReports {
public:
    ServerReports(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                  platform::EventLoop& loop);

    // --- Gang start -------------------------------------------------------------------------------
    // GangStartPending(1..96): kGangPlay or kGangRecord while the member waits for its start.
    std::array<uint8_t, kChannelCount> GangStartPending{};
    // The gang window marks what Start All or its Play asks of a member: kGangNothing, kGangPlay
    // or kGangRecord (a channel outside 1..96 is ignored).
    void SetGangStart(int channel, uint8_t start);
    // Gang_Offset: how much later each recorder above channel 1 starts than the member before.
    TimecodeText GangOffset{kEmptyTimecode};
    // Start All's request: the server clock of domain 1's list channel, under tag 1. False when
    // domain 1 has no list channel to ask. An answer that has not come within kStatusWaitLimitMs
    // starts nobody: the operator and the log are told, and the members stay pending.
    bool AskGangStartTime();

    // --- Digitizing pre-roll ----------------------------------------------------------------------
    // DigitizePrerollStep(1..8): 0 ask for the record-cue status, 1 asked, 2 the server answered.
    int DigitizePrerollStep(int view) const;
    void SetDigitizePrerollStep(int view, int step);

    // --- Event editor -----------------------------------------------------------------------------
    // The levels for slot 1 or 2; silence for any other slot.
    const EditorSliderLevels& EditorLevels(int slot) const;

    // --- Reply handlers (the second dispatcher's) ---------------------------------------------
    // D4 51, D8 51, DF 51 under tags 2 and 3; false for other tags (the decoders' then).
    bool EditorLevelReply(const ServerReplyContext& reply);
    // D4 A4 under tag 1; false for other tags.
    bool GangStartReply(const ServerReplyContext& reply);
    void DigitizingStatusReply(const ServerReplyContext& reply);
    void RemainingTimeReply(const ServerReplyContext& reply);
    void StorageCountsReply(const ServerReplyContext& reply);

private:
    VideoStandard Standard() const;

    ServerLink& link_;
    ReplyDecoders& decoders_;
    IdConversations& conv_;
    platform::EventLoop& loop_;
    std::array<EditorSliderLevels, kEditorServerSlots + 1> editor_{};
    std::array<int, kDigitizingViews + 1> preroll_step_{};
    struct CueWait {
        int64_t first_ms, last_ms;   // first and latest asked again
    };
    std::map<std::pair<int, int>, CueWait> cue_waits_;   // (channel, view)
    BoundedReplyWaits gang_start_wait_{loop_, kStatusWaitLimitMs};
};

}  // namespace qvx
