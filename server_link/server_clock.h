// Three small decoders of replies of general interest: the server's clock (so that the station's
// computer clock agrees with its servers to the second), the disk space of a server (shown in the
// remaining-space window, channel_views/remaining_space_presenter.h) and the texts of a failed
// server operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/string_table.h"

namespace qvx {

// The next whole second of a server clock reply and how long until it comes.
struct ServerClockSetting {
    std::string ServerClockTime;   // "hh:mm:ss"
    int hour = 0, minute = 0, second = 0;
    int delay_ms = 0;              // from the reply to that second
};

// The clock data (D4 A4 from payload byte 3): BCD frames (the drop-frame bit 0x40 ignored),
// seconds, minutes, hours. Nothing for data of another length, for a time that is no time of day,
// or when the next second would be midnight (the day would be wrong).
std::optional<ServerClockSetting> PrepareServerClock(std::string_view data, bool pal);

// The disk-space data (D8 C7 from payload byte 3): free space and capacity in megabits, 32-bit
// big-endian each. Nothing for data of another length or a capacity of 0.
struct DiskSpace {
    uint32_t free_megabits = 0;
    uint32_t capacity_megabits = 0;
};
std::optional<DiskSpace> DecodeDiskSpace(std::string_view data);

// "Operation aborted." and the reason of server error numbers 2..10; "" for any other number.
std::string GetServerErrorText(double number, const StringTable& texts = StringTable::Station());

}  // namespace qvx
