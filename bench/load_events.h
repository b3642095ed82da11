#pragma once
// The load benches' recording events: one a call, each on the next channel, stored in the EventBase
// (with a deck's play and a router's take beside, where the bench has its device room); the clips
// those recordings leave in the simulator's catalogue; and the process's processor time and
// instruction count.

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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
// The instructions the process's threads (this one and those it starts later) ran in user space
// since the counter was made; -1 where this user may not count them.
class InstructionCount {
public:
    InstructionCount() {
        perf_event_attr a{};
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof a;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        a.inherit = 1;
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    }
    ~InstructionCount() {
        if (fd_ >= 0) ::close(fd_);
    }
    InstructionCount(const InstructionCount&) = delete;
    InstructionCount& operator=(const InstructionCount&) = delete;
    long long Now() const {
        long long v = 0;
        if (fd_ < 0 || ::read(fd_, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) return -1;
        return v;
    }

private:
    int fd_ = -1;
};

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
    // `deck_every` above 0: each event also takes a source to a destination on router 1, and every
    // deck_every'th plays deck 1 and stops it at its end (one deck: its events must not overlap).
    LoadEvents(qvx::EventBaseEditing* events, platform::ManualClock& clock, int channels, int deck_every = 0)
        : events_(events), clock_(clock), channels_(channels), deck_every_(deck_every) {}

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
        if (deck_every_ > 0 && added_ % deck_every_ == 0) {
            qvx::VtrPart& v = e.vtr[0];
            v.head = p.head;
            v.VTR = 1;
            v.StartCommand = 2;   // Play
            v.EndCommand = 3;     // Stop
            v.StartCueTC = "00:00:00;00";
            v.EndCueTC = "00:00:00;00";
        }
        if (deck_every_ > 0) {
            qvx::RouterPart& r = e.router[0];
            r.head = p.head;
            r.Router = 1;
            r.Source = static_cast<int16_t>(1 + added_ % 16);
            r.Destination = static_cast<int16_t>(1 + (added_ / 16) % 16);
            r.Levels.fill(false);
            r.Levels[0] = true;
        }
        // The slot that ends last, as the editor works it out (of equal ends, the last offered).
        qvx::LatestEnd latest;
        for (int16_t code = 1; code <= qvx::kSlotCodeCount; ++code)
            if (const qvx::SubEventHead* h = e.Head(code); h && h->Enabled)
                qvx::TrackLastDevice(latest, false, h->EndSeconds, code);
        e.overall.LastDevice = latest.SlotCode;
        ++added_;
        events_->table().Store(e);
        if (told) events_->EditorStoredEvent(0);
    }
    int Added() const { return added_; }
    // The events the EventBase holds now.
    int Stored() const { return events_ ? events_->table().StoredCount() : 0; }

private:
    qvx::EventBaseEditing* events_;
    platform::ManualClock& clock_;
    int channels_;
    int deck_every_;
    int added_ = 0;
};

}  // namespace qvx_bench
