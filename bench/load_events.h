#pragma once
// The load benches' recording events: one a call, each on the next channel, stored in the EventBase;
// the clips those recordings leave in the simulator's catalogue; and the process's processor time.

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/dates.h"
#include "eventbase/event_record.h"
#include "eventbase/eventbase_roles.h"
#include "platform/clock.h"
#include "tools/video_server_sim.h"

namespace qvx_bench {

// User and system time of the process so far, in seconds.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Clips of 900 frames added one a call to the simulator's first catalogue, R0000001 onwards.
class RecordedClips {
public:
    explicit RecordedClips(qvx::VideoServerSim& sim) : sim_(sim) {}
    void Add() {
        char b[16];
        std::snprintf(b, sizeof b, "R%07d", next_++);
        qvx::SimClip c;
        c.duration_frames = 900;
        sim_.options().Catalogue(1).AddClip(std::string(b, 8), c);
    }

private:
    qvx::VideoServerSim& sim_;
    int next_ = 1;
};

class LoadEvents {
public:
    LoadEvents(qvx::EventBaseEditing* events, platform::ManualClock& clock, int channels)
        : events_(events), clock_(clock), channels_(channels) {}

    // One recording of 2 s on the next channel, starting `from_now` seconds from now (before now: run
    // and ended earlier today); `told` tells the EventBase's views of it as the editor does.
    void Add(bool told, double from_now) {
        if (!events_) return;
        const platform::LocalDateTime now = clock_.LocalNow();
        const double seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second;
        qvx::EventRecord e;
        const qvx::DateValue today = qvx::DateOf(now);
        e.overall.FromDate = today;
        e.overall.ToDate = today;
        e.overall.Days.fill(true);
        e.overall.Active = qvx::kActiveOneTime;
        e.overall.Sort = "load" + std::to_string(added_);
        e.overall.Description = "Load " + std::to_string(added_);
        e.overall.LastDevice = 1;
        qvx::ServerPart& p = e.server[0];
        p.head.Enabled = true;
        p.head.Days.fill(true);
        p.head.StartSeconds = seconds + from_now;
        p.head.EndSeconds = seconds + from_now + 2;
        p.Server = static_cast<int16_t>(1 + added_ % channels_);
        p.Command = 2;
        if (from_now < 0) {
            p.head.LastStartDate = today;
            p.head.LastEndDate = today;
            e.overall.Status = qvx::kStatusEnded;
        }
        ++added_;
        events_->table().Store(e);
        if (told) events_->EditorStoredEvent(0);
    }
    int Added() const { return added_; }

private:
    qvx::EventBaseEditing* events_;
    platform::ManualClock& clock_;
    int channels_;
    int added_ = 0;
};

}  // namespace qvx_bench
