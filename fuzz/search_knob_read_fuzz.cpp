// The external controller's serial line: whatever bytes one poll reads, the message finder gives
// the newest complete message (or nothing) last, every key message and at most one jog or shuttle
// message before it; the key codes and shuttle values decode without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devices/controller/search_knob_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view read(reinterpret_cast<const char*>(data), size);
    const std::string_view newest = qvx::FindSearchKnobMessage(read);
    const auto messages = qvx::SearchKnobMessagesOfRead(read);
    if (newest.size() != 2 && !messages.empty()) std::abort();
    const bool marked = newest.size() == 2 && (static_cast<uint8_t>(newest[0]) == 0x80 ||
                                               static_cast<uint8_t>(newest[0]) == 0x81 ||
                                               static_cast<uint8_t>(newest[0]) == 0x82);
    if (marked != !messages.empty()) std::abort();
    if (marked && (messages.back().marker != static_cast<uint8_t>(newest[0]) ||
                   messages.back().data != static_cast<uint8_t>(newest[1])))
        std::abort();
    if (messages.size() > size / 2) std::abort();
    // At most one jog or shuttle message, and none before a newest one of them.
    int wheels = 0;
    for (size_t i = 0; i + 1 < messages.size(); ++i) wheels += messages[i].marker != qvx::kSearchKnobKeyMarker;
    if (wheels > 1) std::abort();
    if (wheels == 1 && messages.back().marker != qvx::kSearchKnobKeyMarker) std::abort();
    for (const qvx::SearchKnobReadMessage& m : messages) {
        const qvx::SearchKnobKeyCode key = qvx::DecodeSearchKnobKey(m.data);
        if (key.key_index < -1 || key.key_index > 19) std::abort();
        for (int type = 0; type <= 3; ++type) {
            const int position = qvx::SearchKnobShuttlePosition(type, m.data);
            if (position < 0 || position > 20 || position == 11) std::abort();
        }
    }
    return 0;
}
