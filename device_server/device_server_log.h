// The device server's daily log: "Brindle_" + yyyymmdd + ".TXT" in the program folder, one line
// "hh:mm:ss text" CR LF per call, the file opened and closed for every line (so the first line
// after midnight starts the next day's file). A line that cannot be written is lost silently.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace brindle {

class DeviceServerLog {
public:
    DeviceServerLog(const platform::Clock& clock, std::string folder);

    void WriteDeviceServerLog(std::string_view text) const;

    // The file a line written at `when` goes to.
    std::string FilePath(const platform::LocalDateTime& when) const;
    const std::string& Folder() const { return folder_; }

private:
    const platform::Clock& clock_;
    std::string folder_;
};

}  // namespace brindle
