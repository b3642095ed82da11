// The Harkel status files: two identical fixed-column text files for an outside system, holding
// for each of the first N server channels (N = 16, 32, .. 80 or 96) a status line of 180
// characters (label, server address, codec, loaded IDs, clip description, status word) and then an
// event line of 200 characters (the channel's next server event of the day). Every 2 s
// (timeHarkel) one step of a three-tick cycle runs: ask every exported channel for its loaded ID
// (C0 03), then for its status (61 20 0B), then build the lines and write the files that changed.
//
// A file is written to a temporary file beside it and renamed over it, so a reader never meets
// half a file; a file that could not be written is tried again at the next cycle and the failure
// is logged once, not at every try. Paths are Windows paths as QVX.INI holds them: "C:\..." lies
// in the folder LOCAL.INI names for drive C (the program folder unless it says otherwise).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/activity_log.h"
#include "core/dates.h"
#include "core/local_settings.h"   // MapStationPath
#include "core/settings.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "station/station_roles.h"
#include "status_outputs/channel_readout.h"

namespace qvx {

class ServerLink;

inline constexpr int kHarkelTickMs = 2000;
inline constexpr size_t kHarkelStatusWidth = 180;
inline constexpr size_t kHarkelEventWidth = 200;

// The next server event of a channel today (the automation plays the role that gives it).
using HarkelEvent = NextServerEvent;

// What the export asks of the rest of the station.
class HarkelSources {
public:
    // The channel's next scheduled server event of today, if any.
    virtual std::optional<HarkelEvent> NextEventOf(int channel) const = 0;
    // C0 03 (after forgetting the cached ID, so that the clip's information is asked again) and
    // 61 20 0B, queued on the channel as plain commands; channels without a server ignore them.
    virtual void AskLoadedId(int channel) = 0;
    virtual void AskStatus(int channel) = 0;

protected:
    ~HarkelSources() = default;
};

// The channels a File_32_Channels code exports.
int HarkelChannelCount(uint8_t code);
std::string BuildHarkelStatusLine(const ChannelView& channel);
std::string BuildHarkelEventLine(const ChannelView& channel, const std::optional<HarkelEvent>& event);
// The file's bytes: the status lines, then the event lines, each ended by CR LF.
std::string HarkelFileBytes(const ChannelView* channels, const std::optional<HarkelEvent>* events, int count);

class HarkelExport {
public:
    HarkelExport(platform::EventLoop& loop, const FeatureSettings& settings, const ChannelReadout& channels,
                 HarkelSources& sources, const ActivityLog& log, std::string drive_c);
    ~HarkelExport();
    HarkelExport(const HarkelExport&) = delete;
    HarkelExport& operator=(const HarkelExport&) = delete;

    void Start() { timer_.SetEnabled(true); }
    void Stop() { timer_.SetEnabled(false); }
    void timeHarkel_Timer();

    int Phase() const { return HarkelPhase; }
    // Where file 1 or 2 goes ("" when its path is blank).
    std::string FilePath(int file) const;
    platform::Timer& timeHarkel() { return timer_; }

private:
    void WriteHarkelFile(int file, const std::string& bytes);

    const FeatureSettings& settings_;
    const ChannelReadout& channels_;
    HarkelSources& sources_;
    const ActivityLog& log_;
    std::string drive_c_;
    int HarkelPhase = 0;
    std::array<std::optional<std::string>, 3> written_;   // what each file holds, once written
    std::array<bool, 3> failure_logged_{};
    platform::Timer timer_;
};

}  // namespace qvx
