// What a deck sends on its serial line is outside bytes: any bytes read from a deck's port must
// leave its cache holding only replies of the right kind, never crash the pump.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/device_link_protocol.h"
#include "device_server/vtr_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    brindle::VTRCache c;
    size_t total = 0;
    for (const std::string& block : brindle::SplitVtrBlocks(in)) {
        if (block.empty()) std::abort();
        total += block.size();
        brindle::AcceptVtrReply(c, block, 1);
        if (!c.StatusReply.empty() && (static_cast<uint8_t>(c.StatusReply[0]) != qvx::kStatusReplyCmd1 ||
                                       static_cast<uint8_t>(c.StatusReply[1]) != qvx::kStatusReplyCmd2))
            std::abort();
        if (!c.TimeReply.empty() && (static_cast<uint8_t>(c.TimeReply[0]) != qvx::kTimeReplyCmd1 ||
                                     c.TimeReply.size() < 2 ||
                                     static_cast<uint8_t>(c.TimeReply[1]) == qvx::kStatusReplyCmd2))
            std::abort();
    }
    if (total != in.size()) std::abort();
    return 0;
}
