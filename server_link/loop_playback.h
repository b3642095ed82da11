// Loop playback: a server channel playing its loaded clip over and over.
//
// The loop buttons of the channel panel and the QC view switch a channel's loop mode on with the
// loaded ID remembered (nothing is sent); from then on the loop keeper, a 500 ms timer, looks at
// every looping channel that answers: when the server reports that the channel is no longer busy
// with the clip (bit 0 of status byte 10 clear) it cues the clip again (A8 04 + ID) and plays it
// (A0 05). Loop mode ends by the loop button (which sends A0 06), by a recording on the channel
// (nothing sent: the recording must not be disturbed) or by another clip being loaded (the keeper
// sends A0 06 once). The keeper acts on the looping channel alone; its protect partner is not
// sent the loop's commands.
//
// A channel that falls silent keeps its loop mode and the keeper carries on when it answers
// again. The silence watchdog forgets what the channel held, so after a silence the keeper waits
// until the channel has said again what it holds (its loaded ID, or that nothing is loaded):
// an ID the station merely has not heard yet is not another clip, and the loop survives a
// network drop.
//
// The timer only runs while some channel loops; a tick with no looping channel stops it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "server_link/link_tables.h"

namespace qvx {

class ServerLink;
class ReplyDecoders;

inline constexpr int kLoopTimerMs = 500;
// A clip must be longer than this many frames to loop (3 s at 30 frames, 3.6 s at 25).
inline constexpr int kLoopShortestFrames = 90;

// The loop buttons' refusals (information icon, OK).
inline constexpr std::string_view kLoopRecordingText = "This feature is not available at this time.";
inline constexpr std::string_view kLoopRecordingTitle = "Server Recording";
inline constexpr std::string_view kLoopTooShortText = "The currently loaded ID must be at least three seconds long.";
inline constexpr std::string_view kLoopTooShortTitle = "Duration Problem";

// What a press of a loop button did.
enum class LoopButtonResult {
    Stopped,            // loop mode was on: now off, A0 06 sent
    Started,            // loop mode on for the loaded ID
    RefusedRecording,   // the channel records: kLoopRecordingText
    RefusedTooShort,    // the loaded clip is 90 frames or shorter: kLoopTooShortText
    NothingLoaded,      // no ID loaded: nothing happens, no message
    Ignored,            // not a channel 0..96
};

class LoopPlayback : private ChannelObserver {
public:
    LoopPlayback(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop);
    ~LoopPlayback();
    LoopPlayback(const LoopPlayback&) = delete;
    LoopPlayback& operator=(const LoopPlayback&) = delete;

    // A press of the loop button of a channel panel or of the QC view, after the window's own
    // checks (key lock, privilege, the channel on line). The window shows the refusal's message.
    LoopButtonResult LoopButton(int channel);

    // Whether the channel loops (ChannelLoopMode), and the ID it keeps playing (ChannelLoopID).
    bool Looping(int channel) const;
    std::string ChannelLoopID(int channel) const;

    // The keeper's tick (timeLoop's Timer event).
    void timeLoop_Timer();
    platform::Timer& timeLoop() { return *timeLoop_; }
    // The station is closing: the keeper sends nothing more.
    void Stop();

private:
    void ChannelChanged(int channel, ChannelChange what) override;
    void StartLooping(int channel, const std::string& id);
    void EndLooping(int channel);
    void Tick();

    ServerLink& link_;
    ReplyDecoders& decoders_;
    std::array<std::string, kChannelCount> loop_id_;
    // The channel said it has nothing loaded since the keeper last saw a clip on it.
    std::array<bool, kChannelCount> nothing_loaded_reported_{};
    std::unique_ptr<platform::Timer> timeLoop_;
    bool stopped_ = false;
};

}  // namespace qvx
