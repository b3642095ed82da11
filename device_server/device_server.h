// The device server's context: everything a running device server holds (loop, services,
// desktop, settings, ports, main window). Tests build a fresh one on a manual clock.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Desktop;
class EventLoop;
class Services;
}  // namespace platform

namespace brindle {

class frmMain;

struct DeviceServerVersion {
    static constexpr int kMajor = 2;
    static constexpr int kMinor = 15;
};
std::string DeviceServerVersionText();   // "2.15"

class DeviceServer {
public:
    DeviceServer(platform::EventLoop& loop, platform::Services& services,
                 platform::Desktop& desktop, std::string program_folder);
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    platform::EventLoop& loop() const { return loop_; }
    platform::Services& services() const { return services_; }
    platform::Desktop& desktop() const { return desktop_; }
    const std::string& ProgramFolder() const { return program_folder_; }

    frmMain& main_window() { return *main_; }

private:
    platform::EventLoop& loop_;
    platform::Services& services_;
    platform::Desktop& desktop_;
    std::string program_folder_;
    std::unique_ptr<frmMain> main_;
};

}  // namespace brindle
