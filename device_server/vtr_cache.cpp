/*
 * Cuts what was read from a deck's port into blocks and files each block in that deck's cache by
 * its first two bytes. Status and time replies overwrite the previous ones and renew the time of
 * the last reply; anything else leaves the cache untouched.
 */
#include "device_server/vtr_cache.h"

#include "core/device_link_protocol.h"

namespace brindle {

std::vector<std::string> SplitVtrBlocks(std::string_view bytes) {
    std::vector<std::string> blocks;
    while (!bytes.empty()) {
        // The length must be at least 1, or the loop would never end. If a block announces 14
        // bytes and 9 are left, those 9 become the last block.
        const size_t len = std::min(bytes.size(), qvx::VtrBlockLength(static_cast<uint8_t>(bytes[0])));
        blocks.emplace_back(bytes.substr(0, len));
        bytes.remove_prefix(len);
    }
    return blocks;
}

VtrReplyEffect AcceptVtrReply(VTRCache& cache, std::string_view r, int64_t now_ms) {
    if (r.size() < 2) return VtrReplyEffect::Dropped;
    const auto b = [&](size_t i) { return static_cast<uint8_t>(r[i]); };
    if (b(0) == qvx::kStatusReplyCmd1 && b(1) == qvx::kStatusReplyCmd2) {
        cache.LastReplyAtMs = now_ms;
        cache.StatusReply = std::string(r);
        return VtrReplyEffect::Status;
    }
    // The 00 goes before the checksum; two bytes alone have no checksum to go before.
    if (b(0) == qvx::kShortStatusReplyCmd1 && b(1) == qvx::kStatusReplyCmd2 && r.size() >= 3) {
        std::string s(r);
        s[0] = static_cast<char>(qvx::kStatusReplyCmd1);
        // For 7A 20, ten status bytes and a checksum, 13 bytes in all, the 00 goes in at index 12
        // and the checksum moves to index 13, giving 14 bytes.
        s.insert(s.size() - 1, 1, '\0');
        cache.LastReplyAtMs = now_ms;
        cache.StatusReply = std::move(s);
        return VtrReplyEffect::Status;
    }
    if (b(0) == qvx::kTimeReplyCmd1) {
        cache.LastReplyAtMs = now_ms;
        // The deck has shown that it is alive, so the reply time is renewed, but the cached time
        // stays as it was.
        if (b(1) == qvx::kStatusReplyCmd2) return VtrReplyEffect::KeepReading;
        cache.TimeReply = std::string(r);
        return VtrReplyEffect::Time;
    }
    return VtrReplyEffect::Dropped;
}

}  // namespace brindle
