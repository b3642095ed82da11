// What a router sends back is outside bytes: whatever a router of any protocol answers, the
// device server reads it into a log text of bounded length with counts that match the text, and
// its log of a line never holds more than a minute's lines; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device_server/router_answers.h"
#include "device_server/router_protocols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int protocol = data[0] % (brindle::kRouterProtocols + 2);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const brindle::RouterAnswer a = brindle::ReadRouterAnswer(protocol, bytes);
    if (bytes.empty() != a.text.empty()) std::abort();
    if (a.text.size() > 4096) std::abort();
    if (a.acknowledgements < 0 || a.refusals < 0 || a.reports < 0) std::abort();
    // What is counted is shown, unless the line ran out of room ("and N more").
    const bool all_shown = a.text.find("more") == std::string::npos;
    if (all_shown && a.refusals > 0 && a.text.find("NAK") == std::string::npos) std::abort();
    if (all_shown && a.reports > 0 && a.text.find("connected") == std::string::npos && a.text.find("tally") == std::string::npos)
        std::abort();

    // The same bytes read piece by piece, as a port gives them, within one minute.
    brindle::RouterAnswerLog log;
    size_t lines = 0;
    for (size_t at = 0; at < bytes.size(); at += 1 + (static_cast<uint8_t>(bytes[at]) % 7)) {
        const std::string_view piece = bytes.substr(at, 1 + (static_cast<uint8_t>(bytes[at]) % 7));
        for (const auto& line : log.Read("Router 1 (Com port 1)", protocol, piece, (at & 1) != 0, static_cast<int64_t>(at))) {
            if (line.text.empty() || line.text.size() > 4200) std::abort();
            ++lines;
        }
    }
    if (lines > static_cast<size_t>(brindle::RouterAnswerLog::kLinesPerMinute)) std::abort();
    return 0;
}
