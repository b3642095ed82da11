// The reply decoders of what the operator sees: the channel's time code and time left, the clip
// loaded on it, the clip information slots, the transport buttons, audio meters and faders, the
// disk space of a server and the server clock that the computer clock follows.
//
// ReplyDecoders sits beside the station's ServerLink: it plugs its decoders into the link's reply
// dispatcher (time code 74 04, loaded ID D8 03, nothing loaded D0 03) and keeps the tables the
// decoders fill (ClipInfo slots, audio levels and peak holds, the server clock time). The
// replies of general interest (server clock D4 A4, disk space D8 C7, audio levels D4 51, D8 51,
// DF 51 and the audio count D4 50) come through the second dispatcher's entry, which
// DecodeGeneralReply serves until the reply follow-up takes that entry over and calls it.
//
// Windows are reached through ChannelWindows: the channel panels, segmenting views, the QC view
// and the remaining-space window register their ViewControls there while they are open.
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
#include "server_link/audio_meters.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_clock.h"
#include "server_link/server_link.h"
#include "server_link/view_controls.h"

namespace qvx {

// What the decoders ask of subsystems that are not theirs. Each is optional.
struct ReplyDecoderHooks {
    // The clip store's agency and type lists of a domain (AddDomainAgency, AddDomainType).
    std::function<void(int domain, std::string_view agency)> add_domain_agency;
    std::function<void(int domain, std::string_view type)> add_domain_type;
    // The platform's clock service (platform::Services::SetSystemClock).
    std::function<platform::ClockSetResult(const platform::LocalDateTime&)> set_system_clock;
    // The logged-in user's name ("" when nobody is logged in).
    std::function<std::string()> current_user_name;
};

class ReplyDecoders {
public:
    ReplyDecoders(ServerLink& link, platform::EventLoop& loop);
    ~ReplyDecoders();
    ReplyDecoders(const ReplyDecoders&) = delete;
    ReplyDecoders& operator=(const ReplyDecoders&) = delete;

    // Plugs the decoders into the link's dispatcher: time code, loaded ID and nothing loaded, and
    // the second dispatcher's entry for the replies of general interest.
    void Attach();

    ChannelWindows Windows;
    std::array<int, 13> PanelFaderPage{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};   // slots 1..12
    ReplyDecoderHooks& hooks() { return hooks_; }

    // --- Tables (checked: out of range gives nullptr) -------------------------------------------
    ClipInfoSlot* ClipInfo(int slot);
    const AudioMeterLevelTable& AudioMeterLevels() const { return levels_; }
    MeterPeaks& Peaks() { return peaks_; }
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
    void PaintChannelButtons(int slot, int channel);
    void ShowAudioFaderArea(int slot, int audio_count);
    void SetClockFromServer(std::string_view data);
    void ShowDiskSpace(std::string_view data);
    void timeSETTIME_Timer();

private:
    bool Valid(int channel) const { return channel >= 0 && channel <= kMaxChannel; }
    VideoStandard Standard() const;
    // Every open window showing the channel, by kind.
    template <typename Fn> void ForEachPanel(int channel, Fn&& fn);
    template <typename Fn> void ForEachSegmentingView(int channel, Fn&& fn);
    template <typename Fn> void ForEachPicon(int channel, Fn&& fn);
    ViewControls* QCPanelFor(int channel);
    void DecodeLevelReply(const ServerReplyContext& reply, int code);

    ServerLink& link_;
    platform::EventLoop& loop_;
    ReplyDecoderHooks hooks_;
    std::array<ClipInfoSlot, kClipInfoSlots> clip_info_;
    AudioMeterLevelTable levels_{};
    MeterPeaks peaks_;
    std::string server_clock_time_;
    std::optional<ServerClockSetting> pending_clock_;
    std::optional<platform::ClockSetResult> last_clock_set_;
    std::unique_ptr<platform::Timer> timeSETTIME_;
    ReplyDecoder second_;
};

// The four pieces of a time code text shown in lblTC 1..4: "hh:", "mm:", "ss;", "ff".
std::string TimecodePiece(std::string_view timecode, int piece);

}  // namespace qvx
