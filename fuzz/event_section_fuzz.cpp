// Event sections arrive from the other station over the network: any bytes, for any section
// number, must be read without a crash, and whatever was read must travel again unchanged (what
// a station sends of a mirrored event is what it received).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "eventbase/event_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int section = static_cast<int>(data[0] % 15) - 1;   // -1 and 13 are refused
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const qvx::Settings settings;
    qvx::EventRecord first;
    qvx::ParseEventSection(first, section, text);
    if (section < 0 || section >= qvx::kEventSectionCount) {
        if (!(first == qvx::EventRecord{})) std::abort();
        if (!qvx::BuildEventSection(first, settings, section).empty()) std::abort();
        return 0;
    }
    const std::string sent = qvx::BuildEventSection(first, settings, section);
    qvx::EventRecord second = first;
    qvx::ParseEventSection(second, section, sent);
    if (qvx::BuildEventSection(second, settings, section) != sent) std::abort();
    return 0;
}
