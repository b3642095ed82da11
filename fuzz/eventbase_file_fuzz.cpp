// EventBase files come from disks, shares and older stations: any bytes must either read into a
// table or be refused with a reason, never crash; and what reads in must write out again and read
// back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eventbase/eventbase_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qvx::LoadMoment moment{qvx::DateSerial(2024, 6, 5), 50400};
    const qvx::EventBaseParse p = qvx::ParseEventBaseBytes(bytes, moment);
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
