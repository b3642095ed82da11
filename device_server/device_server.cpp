#include "device_server/device_server.h"

#include "device_server/main_window.h"

namespace brindle {

std::string DeviceServerVersionText() {
    return std::to_string(DeviceServerVersion::kMajor) + "." +
           std::to_string(DeviceServerVersion::kMinor);
}

DeviceServer::DeviceServer(platform::EventLoop& loop, platform::Services& services,
                           platform::Desktop& desktop, std::string program_folder)
    : loop_(loop), services_(services), desktop_(desktop),
      program_folder_(std::move(program_folder)), main_(std::make_unique<frmMain>(*this)) {}

DeviceServer::~DeviceServer() = default;

}  // namespace brindle
