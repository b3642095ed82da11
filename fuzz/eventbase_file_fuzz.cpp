// EventBase files come from disks, shares and older stations: any bytes must either read into a
// table or be refused with a reason, never crash; and what reads in must write out again and read
// back to the same table. Cut at its events and read in pieces side by side, it reads as in one
// pass: the same table, or the same error in the same line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eventbase/eventbase_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qvx::LoadMoment moment{qvx::DateSerial(2024, 6, 5), 50400};
    const qvx::EventBaseParse p = qvx::ParseEventBaseBytes(bytes, moment, qvx::ParallelRead{1});
    const qvx::EventBaseParse side = qvx::ParseEventBaseBytes(bytes, moment, qvx::ParallelRead{2, 1});
    if (side.table.has_value() != p.table.has_value() || side.events != p.events || side.line != p.line ||
        side.error.number != p.error.number || side.error.description != p.error.description)
        std::abort();
    if (p.table && !(side.table->Records() == p.table->Records())) std::abort();
    if (!p.table) {
        if (p.error.description.empty() || p.error.number == 0) std::abort();
        return 0;
    }
    const std::string written = qvx::WriteEventBaseBytes(*p.table);
    const qvx::EventBaseParse again = qvx::ParseEventBaseBytes(written, moment);
    if (!again.table) std::abort();
    if (qvx::WriteEventBaseBytes(*again.table) != written) std::abort();
    return 0;
}
