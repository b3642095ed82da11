#include "device_server/device_server_log.h"

#include <unistd.h>

#include <filesystem>

#include "core/activity_log.h"

namespace brindle {

DeviceServerLog::DeviceServerLog(const platform::Clock& clock, std::string folder)
    : clock_(clock), folder_(std::move(folder)) {}

std::string DeviceServerLog::FilePath(const platform::LocalDateTime& when) const {
    return (std::filesystem::path(folder_) / ("Brindle_" + qvx::DateText(when) + ".TXT")).string();
}

void DeviceServerLog::WriteDeviceServerLog(std::string_view text) const {
    // One reading of the clock names the file and stamps the line.
    const platform::LocalDateTime now = clock_.LocalNow();
    const int fd = qvx::OpenForAppend(FilePath(now));
    if (fd < 0) return;
    // Log texts are bytes already (a router take is logged as the bytes that are queued).
    std::string line = qvx::TimeText(now);
    line += ' ';
    line += text;
    line += "\r\n";
    (void)qvx::AppendBytes(fd, line);
    ::close(fd);
}

}  // namespace brindle
