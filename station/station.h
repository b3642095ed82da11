// The station's context: one object that owns everything a running station holds (its loop,
// services, desktop, settings and state tables, main window). Windows and procedures reach the
// station's state through it; tests build a fresh one on a manual clock.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Desktop;
class EventLoop;
class Services;
class SingleInstanceLock;
}  // namespace platform

namespace qvx {

class MDIMain;

// The program's version: major, minor and revision (shown as "3.0.70").
struct StationVersion {
    static constexpr int kMajor = 3;
    static constexpr int kMinor = 0;
    static constexpr int kRevision = 70;
};
std::string StationVersionText();

// The first step of the start-up: only one station may run on a program folder. Returns the lock
// the running station holds, or nothing after telling the operator that the station already runs.
std::unique_ptr<platform::SingleInstanceLock> TakeSingleInstance(platform::Services& services);

class Station {
public:
    Station(platform::EventLoop& loop, platform::Services& services, platform::Desktop& desktop,
            std::string program_folder);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    platform::EventLoop& loop() const { return loop_; }
    platform::Services& services() const { return services_; }
    platform::Desktop& desktop() const { return desktop_; }
    const std::string& ProgramFolder() const { return program_folder_; }

    MDIMain& main_window() { return *main_; }

private:
    platform::EventLoop& loop_;
    platform::Services& services_;
    platform::Desktop& desktop_;
    std::string program_folder_;
    std::unique_ptr<MDIMain> main_;
};

}  // namespace qvx
