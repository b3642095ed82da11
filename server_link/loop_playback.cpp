/*
 * Toggles loop mode per channel and keeps a looping clip running by cueing and playing it again
 * from a timer. LoopButton checks the channel and calls StartLooping, which sets the flag in the
 * link's channel record, remembers the ID and enables the timer. Tick then compares that record
 * and the channel state with what was remembered, and either replays or ends the loop.
 * ChannelChanged only leaves a note for Tick.
 */
#include "server_link/loop_playback.h"

#include "core/timecode.h"
#include "server_link/handler_guard.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "server_link/link_records.h"

namespace qvx {

LoopPlayback::LoopPlayback(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
    : link_(link), decoders_(decoders), timeLoop_(std::make_unique<platform::Timer>(loop, kLoopTimerMs, false)) {
    timeLoop_->OnTimer = [this] { timeLoop_Timer(); };
}

// The decoders hold this object as an observer, so they must outlive it.
LoopPlayback::~LoopPlayback() { decoders_.Events().UnsubscribeAll(*this); }

bool LoopPlayback::Looping(int channel) const {
    const ChannelLinkRecord* c = link_.Channel(channel);
    return c && c->ChannelLoopMode;
}

std::string LoopPlayback::ChannelLoopID(int channel) const {
    return LinkTables::Valid(channel) ? loop_id_[static_cast<size_t>(channel)] : std::string();
}

LoopButtonResult LoopPlayback::LoopButton(int channel) {
    ChannelLinkRecord* c = LinkRecords::Channel(link_, channel);
    const ChannelState* state = link_.ChannelStates(channel);
    const ClipInfoSlot* clip = decoders_.ClipInfo(channel);
    if (!c || !state || !clip) return LoopButtonResult::Ignored;
    // Tested before the recording check, so a press ends a running loop even while the channel
    // records.
    if (c->ChannelLoopMode) {
        EndLooping(channel);
        link_.SendChannelCommand(channel, server_command::kLoopEnd, request_tag::kOrdinary, false);
        return LoopButtonResult::Stopped;
    }
    if (state->Recording) return LoopButtonResult::RefusedRecording;
    const VideoStandard vs = StandardOf(link_.StationConfig().video_standard_pal);
    // An ejected channel has nothing to loop: the clip information still holds the clip it had,
    // whose length is no reason to tell the operator anything.
    if (TrimBlankEnds(c->ChannelLoadedID).empty()) return LoopButtonResult::NothingLoaded;
    if (clip->ClipInfoDuration.FramesAt(vs) <= kLoopShortestFrames) return LoopButtonResult::RefusedTooShort;
    // The ID is passed untrimmed because Tick compares it exactly with ChannelLoadedID; a trimmed
    // copy could look like another clip.
    StartLooping(channel, c->ChannelLoadedID);
    return LoopButtonResult::Started;
}

void LoopPlayback::StartLooping(int channel, const std::string& id) {
    const auto ch = static_cast<size_t>(channel);
    LinkRecords::Channel(link_, channel)->ChannelLoopMode = true;
    loop_id_[ch] = id;
    // A report left from an earlier loop would let Tick take an ID unknown after a silence for an
    // unloaded clip.
    nothing_loaded_reported_[ch] = false;
    decoders_.Events().Subscribe(channel, *this);
    // A looping channel is polled for its status even when no window shows it.
    link_.Wake();
    if (!stopped_) timeLoop_->SetEnabled(true);
}

// Sends nothing, so callers decide whether the server is told. The remembered ID stays, and the
// timer is left for Tick to stop.
void LoopPlayback::EndLooping(int channel) {
    if (ChannelLinkRecord* c = LinkRecords::Channel(link_, channel)) c->ChannelLoopMode = false;
    decoders_.Events().Unsubscribe(channel, *this);
}

void LoopPlayback::ChannelChanged(int channel, ChannelChange what) {
    if (!LinkTables::Valid(channel)) return;
    if (Names(what, ChannelChange::NothingLoaded)) nothing_loaded_reported_[static_cast<size_t>(channel)] = true;
}

void LoopPlayback::Stop() {
    stopped_ = true;
    timeLoop_->SetEnabled(false);
}

void LoopPlayback::timeLoop_Timer() {
    RunGuarded(link_.services(), "timeLoop_Timer", [this] { Tick(); });
}

void LoopPlayback::Tick() {
    if (stopped_) return;
    bool any = false;
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        ChannelLinkRecord* c = LinkRecords::Channel(link_, ch);
        if (!c || !c->ChannelLoopMode) continue;
        // Counted before the online check, so a silent channel keeps the timer alive for its
        // return.
        any = true;
        if (!c->ChannelOnline) continue;
        const ChannelState* state = link_.ChannelStates(ch);
        const auto i = static_cast<size_t>(ch);
        // A recording ends the loop without a word to the server: the recording goes on.
        if (state->Recording) {
            EndLooping(ch);
            continue;
        }
        if (!c->ChannelLoadedID.empty()) {
            nothing_loaded_reported_[i] = false;
        } else if (!nothing_loaded_reported_[i]) {
            continue;   // back from a silence: what it holds is not known yet
        }
        // An empty ID gets here only once reported: with "A" remembered, "" differs and the loop
        // ends.
        if (c->ChannelLoadedID != loop_id_[i]) {
            EndLooping(ch);
            link_.SendChannelCommand(ch, server_command::kLoopEnd, request_tag::kOrdinary, false);
            continue;
        }
        // Still busy with the clip.
        if (state->Status10Bit0) continue;
        // Cue goes before play. If bit 0 is still clear at the next tick, both are sent again.
        link_.SendChannelCommand(ch, server_command::kLoopCue + c->ChannelLoadedID, request_tag::kOrdinary, false);
        link_.SendChannelCommand(ch, server_command::kLoopPlay, request_tag::kOrdinary, false);
    }
    // A loop ended in this pass was still counted, so the timer stops one tick later.
    if (!any) timeLoop_->SetEnabled(false);
}

}  // namespace qvx
