// A timecode reader's serial text: whatever arrives, only complete lines are taken, the tail that
// stays is what followed the last CR, and a time that is returned is a plausible time of day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device_server/timecode_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string buffer(reinterpret_cast<const char*>(data), size);
    const std::string before = buffer;
    const auto t = brindle::TakeTimecodeReaderLine(buffer);
    const size_t last_cr = before.rfind('\r');
    const std::string tail = last_cr == std::string::npos ? before : before.substr(last_cr + 1);
    if (buffer != tail) std::abort();
    if (t) {
        if (t->hour < 0 || t->hour > 23 || t->minute < 0 || t->minute > 59 || t->second < 0 || t->second > 59) std::abort();
        if ((t->hour == 0 && t->minute == 0) || (t->hour == 23 && t->minute == 59)) std::abort();
    }
    return 0;
}
