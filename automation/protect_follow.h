// The protect channel's QC chase (timeQCProtect, 500 ms, on every station whatever its role):
// a main channel whose protect play mode is "On Records (QC Chase)" has its partner play the
// recording a fixed distance (Cue_Back_Time) behind the recorded end, so the material can be
// watched while it is recorded. One step per pair and tick: load the main channel's ID on the
// partner, cue it to the end minus the distance, start it, then follow while it plays.
#pragma once

#include <array>
#include <memory>

#include "core/station_limits.h"
#include "platform/timer.h"

namespace qvx {

class StationContacts;

inline constexpr int kProtectFollowMs = 500;

class ProtectFollow {
public:
    explicit ProtectFollow(StationContacts& contacts);
    ~ProtectFollow();

    void Start();
    void timeQCProtect_Timer();
    platform::Timer& timeQCProtect() { return *timer_; }
    // ChannelProtectCued: the chase has cued the protect channel and not yet started it.
    bool Cued(int channel) const;

private:
    bool RecordingLongerThanCueBack(int main) const;

    StationContacts& c_;
    std::unique_ptr<platform::Timer> timer_;
    std::array<bool, kServerChannelCount> cued_{};
    // The log has said that the channel is named as its own partner (until the setting changes).
    std::array<bool, kServerChannelCount> self_partner_told_{};
};

}  // namespace qvx
