// The start-up's EventBase read ahead. A station with tens of thousands of events spends most of
// its start reading the EventBase file its settings name for the auto-load; the program begins
// that read on a thread of its own before it builds the station (and, with a screen, before the
// toolkit has connected), and the auto-load takes what was read when it loads that same file. The
// read fills a table of its own and touches nothing of the station, whose event loop stays on
// the one thread; the result is the one LoadEventBase gives, errors and their lines included.
#pragma once

#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "core/subsystem_roles.h"
#include "eventbase/eventbase_file.h"
#include "platform/clock.h"

namespace qvx {

// The read of the start-up's EventBase file begun before the station was built. The program
// registers its read ahead on the station in this role; the EventBase store asks it once, in the
// auto-load.
class EventBaseReadAheadRole : public SubsystemRole {
public:
    // The read of `path`, given once (the caller waits for it to end); nothing when another file,
    // or none, was read ahead, or it was taken already. A read of another file is let go.
    virtual std::optional<EventBaseParse> TakeRead(const std::string& path) = 0;
    // About how many events the file being read ahead holds (0: none is, or not known).
    virtual size_t ExpectedEvents() const { return 0; }
};

// The file the auto-load of the station whose QVX.INI is `main_ini` loads: Last_File of
// [EventBase] when [General_Settings] EventBase_Auto_Load is on, else nothing.
std::optional<std::string> AutoLoadFile(const std::string& main_ini);

// The moment a load marks the slots' once-a-day guards by: the local date and the seconds since
// midnight of `now`.
LoadMoment LoadMomentAt(const platform::LocalDateTime& now);

class EventBaseReadAhead final : public EventBaseReadAheadRole {
public:
    // Begins reading the auto-load's file of the station in `home` (nothing when it has none),
    // with the moment read from `clock` now.
    EventBaseReadAhead(const std::string& home, const platform::Clock& clock);
    // Waits for a read still under way.
    ~EventBaseReadAhead() override;
    EventBaseReadAhead(const EventBaseReadAhead&) = delete;
    EventBaseReadAhead& operator=(const EventBaseReadAhead&) = delete;

    std::optional<EventBaseParse> TakeRead(const std::string& path) override;
    size_t ExpectedEvents() const override;
    // Waits for the read to end (nothing when none is under way).
    void Wait() const;
    // The file being read ahead (empty when none).
    const std::string& File() const { return path_; }

private:
    std::string path_;
    std::future<EventBaseParse> read_;
};

}  // namespace qvx
