#include "station/station.h"

#include "platform/services.h"
#include "station/main_window.h"

namespace qvx {

std::string StationVersionText() {
    return std::to_string(StationVersion::kMajor) + "." + std::to_string(StationVersion::kMinor) +
           "." + std::to_string(StationVersion::kRevision);
}

std::unique_ptr<platform::SingleInstanceLock> TakeSingleInstance(platform::Services& services) {
    auto lock = services.AcquireSingleInstance("QVX");
    if (!lock) {
        services.MsgBox("This program is already running.  Please check if it has been minimized.",
                        platform::MsgButtons::OK, platform::MsgIcon::None, "Program already running");
    }
    return lock;
}

Station::Station(platform::EventLoop& loop, platform::Services& services,
                 platform::Desktop& desktop, std::string program_folder)
    : loop_(loop), services_(services), desktop_(desktop),
      program_folder_(std::move(program_folder)), main_(std::make_unique<MDIMain>(*this)) {}

Station::~Station() = default;

}  // namespace qvx
