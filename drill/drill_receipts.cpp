#include "drill/drill_receipts.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "server_link/server_command.h"
#include "server_link/server_datagram.h"

namespace qvx {

namespace {

// The resends of a datagram come within a second or two of it.
constexpr int64_t kResendWindowMs = 3000;
// A first block under the tag that carried one of the same event moments ago, with another ID: the
// job's conversation asking again (an incremented ID), not another start.
constexpr int64_t kFollowUpMs = 15000;
// The header (station address, tag, channel, sequence digit) and the codec byte.
constexpr size_t kBlockAt = 5;

int BcdByte(char b) {
    const auto v = static_cast<uint8_t>(b);
    return (v >> 4) * 10 + (v & 0x0F);
}

bool Is(std::string_view block, const ServerCommand& c) { return block == std::string_view(c); }
bool Begins(std::string_view block, const ServerCommand& c) { return block.starts_with(std::string_view(c)); }

}  // namespace

int DrillEventOfId(std::string_view id) {
    if (id.size() < 4 || (id[0] != 'D' && id[0] != 'P')) return 0;
    int n = 0;
    for (size_t k = 1; k < 4; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(id[k]))) return 0;
        n = n * 10 + (id[k] - '0');
    }
    return n;
}

std::optional<ServerReceipt> ServerReceiptReader::Read(int channel, std::string_view d, int64_t at_ms) {
    namespace sc = server_command;
    namespace tag_of = request_tag;
    if (d.size() < kBlockAt + 2) return std::nullopt;
    const int tag = static_cast<uint8_t>(d[1]);
    const std::string_view block = d.substr(kBlockAt);
    const bool job = tag > tag_of::kJobBase && tag <= tag_of::kJobRecordStartBase;
    const bool first = job && block.size() >= 10 && (Begins(block, sc::kClipInformation) || Begins(block, sc::kIdExistence));
    const bool transport = tag == tag_of::kOrdinary && (Is(block, sc::kStop) || Is(block, sc::kShuttleStill) ||
                                                         Is(block, sc::kRewind) || Is(block, sc::kFastForward));
    const bool run = Is(block, sc::kRecord) || Is(block, sc::kPlay);
    const bool end = tag == tag_of::kOrdinary && block.size() >= 6 && Begins(block, sc::kEndTimecode);
    if (!first && !transport && !run && !end) return std::nullopt;
    auto& recent = recent_[channel];
    std::erase_if(recent, [&](const auto& x) { return at_ms - x.second > kResendWindowMs; });
    if (std::any_of(recent.begin(), recent.end(), [&](const auto& x) { return x.first == d; })) return std::nullopt;
    recent.push_back({std::string(d), at_ms});
    const double at = static_cast<double>(at_ms) / 1000.0;
    if (first) {
        const std::string_view id = block.substr(2, 8);
        const int event = DrillEventOfId(id);
        FirstBlock& last = job_first_[{channel, tag}];
        const bool follow_up = last.event == event && last.block != block && at_ms - last.at_ms < kFollowUpMs;
        last = {std::string(block), event, at_ms};
        if (follow_up) return std::nullopt;
        last_of_kind_[{channel, id[0]}] = event;
        return ServerReceipt{channel, event, at};
    }
    if (transport) return ServerReceipt{channel, 0, at};
    if (run) {
        // The job's own tag (n + 10, or n + 110 from its record start's status), or tag 0 for an
        // Exact Play's play command.
        const int job_tag = tag > tag_of::kJobRecordStartBase ? tag - 100 : tag;
        int event = 0;
        if (job_tag > tag_of::kJobBase && job_tag <= tag_of::kJobRecordStartBase) {
            if (const auto it = job_first_.find({channel, job_tag}); it != job_first_.end()) event = it->second.event;
        } else if (const auto it = last_of_kind_.find({channel, Is(block, sc::kPlay) ? 'P' : 'D'}); it != last_of_kind_.end()) {
            event = it->second;
        }
        return ServerReceipt{channel, event, at, ServerBlock::Run};
    }
    // The end time code: frames, seconds, minutes, hours.
    const double seconds = BcdByte(block[5]) * 3600.0 + BcdByte(block[4]) * 60.0 + BcdByte(block[3]) + BcdByte(block[2]) / 25.0;
    const auto it = last_of_kind_.find({channel, 'D'});
    return ServerReceipt{channel, it == last_of_kind_.end() ? 0 : it->second, at, ServerBlock::End, seconds};
}

}  // namespace qvx
