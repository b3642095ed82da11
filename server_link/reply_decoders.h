// The reply decoders of what the operator sees: the channel's time code and time left, the clip
// loaded on it, the clip information slots, the transport state, audio levels, the disk space of
// a server and the server clock that the computer clock follows.
//
// ReplyDecoders sits beside the station's ServerLink: it plugs its decoders into the link's reply
// dispatcher (time code 74 04, loaded ID D8 03, nothing loaded D0 03) and keeps the tables the
// decoders fill (ClipInfo slots, each channel's ChannelReadings, the server clock time). The
// replies of general interest (server clock D4 A4, disk space D8 C7, audio levels D4 51, D8 51,
// DF 51 and the audio count D4 50) come through the second dispatcher's entry, which
// DecodeGeneralReply serves until the reply follow-up takes that entry over and calls it.
//
// The decoders never paint. They update the channel's state and raise one change for the channel
// on Events(); the windows that show the channel subscribe there and draw from the state
// (channel_views/). A channel that no window shows is decoded and nothing more.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/timer.h"
#include "server_link/audio_levels.h"
#include "server_link/channel_events.h"
#include "server_link/channel_state.h"
#include "server_link/channel_view.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/link_roles.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_clock.h"
#include "server_link/server_link.h"

namespace qvx {

class ReplyDecoders : public ChannelOnlineNotice {
public:
    ReplyDecoders(ServerLink& link, platform::EventLoop& loop);
    ~ReplyDecoders();
    ReplyDecoders(const ReplyDecoders&) = delete;
    ReplyDecoders& operator=(const ReplyDecoders&) = delete;

    // Plugs the decoders into the link's dispatcher: time code, loaded ID and nothing loaded, and
    // the second dispatcher's entry for the replies of general interest.
    void Attach();

    // The logged-in operator's name, through the link's CurrentOperator role ("" without one).
    std::string CurrentUserName() const;
    // The changes of the channels, for the windows that show them.
    ChannelEvents& Events() { return events_; }
    // ChannelOnlineNotice (registered on the link by Attach): ChannelChange::Online.
    void ChannelOnlineChanged(int channel) override;
    // The link whose replies these are: the windows read the channel records and states there.
    ServerLink& link() { return link_; }

    // --- Tables (checked: out of range gives nullptr) -------------------------------------------
    // What a window reads of channel 0..96: its link record, transport state, readings and clip
    // information together (an invalid view outside 0..96).
    ChannelView View(int channel) const;
    const ClipInfoSlot* ClipInfo(int slot) const;
    // The requester of a clip's information names the slot the reply fills and the ClipID8 it
    // waits for (the slot's ClipInfoRequestedID), and the channel it asks where only that
    // channel's answers are its own; a slot out of range is ignored.
    struct ClipInfoRequest {
        int slot = 0;
        std::string id;
        int channel = -1;   // -1: an answer from any channel
    };
    void AwaitClipInfo(const ClipInfoRequest& request);
    const ChannelReadings* Readings(int channel) const;
    // The levels of the last level reply, whichever channel it came from.
    const AudioMeterLevelTable& AudioMeterLevels() const { return levels_; }
    const std::string& ServerClockTime() const { return server_clock_time_; }
    platform::Timer& timeSETTIME() { return *timeSETTIME_; }
    // What the clock service answered when timeSETTIME last set the clock.
    std::optional<platform::ClockSetResult> LastClockSet() const { return last_clock_set_; }

    // --- Reply decoders ---------------------------------------------------------------------------
    void DecodeTimecodeReply(const ServerReplyContext& reply);
    void DecodeLoadedIdReply(const ServerReplyContext& reply);
    void DecodeNothingLoadedReply(const ServerReplyContext& reply);
    // The server clock (D4 A4 with tag 0), disk space (D8 C7 with tag 1), audio levels (D4 51,
    // D8 51, DF 51 with tags 0 and 1) and the audio count (D4 50). False for any other reply.
    bool DecodeGeneralReply(const ServerReplyContext& reply);
    // The second dispatcher behind this object's entry: the reply follow-up sets it, and whatever
    // was put in front of the entry (the clip store's list attribute handler) stays in front.
    // Without one, the entry serves the replies of general interest itself.
    void SetSecondDispatcher(ReplyDecoder dispatcher) { second_ = std::move(dispatcher); }

    // --- Procedures of the decoders ----------------------------------------------------------
    void DecodeClipInfo(int domain, int slot, std::string_view block);
    // Whether the clip of the block may be loaded on the channel; when not and not quiet, the
    // operator is told why.
    bool CheckClipFormat(int channel, std::string_view block, bool quiet);
    // Queues the attribute blocks of a clip on the channel (tag 0). A kill date the server
    // cannot keep is left out, written to the activity log and reported in the result.
    ClipAttributeBlocks WriteClipAttributes(int channel, const ClipAttributes& attributes);
    std::string BuildNumberedID(int domain, std::string_view id, double count);
    void SetClockFromServer(std::string_view data);
    void timeSETTIME_Timer();

private:
    // The writable readings, for the link's own code only (LinkRecords).
    friend class LinkRecords;
    ChannelReadings* WritableReadings(int channel);
    ClipInfoSlot* WritableClipInfo(int slot);

    bool Valid(int channel) const { return channel >= 0 && channel <= kMaxChannel; }
    VideoStandard Standard() const;
    void DecodeLevelReply(const ServerReplyContext& reply, int code);
    void DecodeDiskSpaceReply(int channel, std::string_view data);
    // Runs a timer handler so that no exception leaves it; what it threw goes to the activity log.

    ServerLink& link_;
    platform::EventLoop& loop_;
    std::array<ClipInfoSlot, kClipInfoSlots> clip_info_;
    std::array<ChannelReadings, kChannelCount> readings_;
    AudioMeterLevelTable levels_ = SilentLevels();
    ChannelEvents events_;
    std::string server_clock_time_;
    std::optional<ServerClockSetting> pending_clock_;
    std::optional<platform::ClockSetResult> last_clock_set_;
    std::unique_ptr<platform::Timer> timeSETTIME_;
    ReplyDecoder second_;
};

}  // namespace qvx
