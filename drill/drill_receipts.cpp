#include "drill/drill_receipts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace qvx {

namespace {

// The resends of a datagram come within a second or two of it.
constexpr int64_t kResendWindowMs = 3000;
// A first block under the tag that carried one of the same event moments ago, with another ID: the
// job's conversation asking again (an incremented ID), not another start.
constexpr int64_t kFollowUpMs = 15000;
// The header (station address, tag, channel, sequence digit) and the codec byte.
constexpr size_t kBlockAt = 5;
// Request tags: 0 for the ordinary blocks, 11..110 for an automation job's first blocks (and its
// out point), 111 and up for the blocks sent from its record start's status.
constexpr int kOrdinaryTag = 0;
constexpr int kFirstJobTag = 11;
constexpr int kLastJobTag = 110;

struct KindBytes {
    DrillServerKind kind;
    std::string_view bytes;
    const char* name;
};
// The drill's own table of the blocks a start sends.
constexpr KindBytes kBlocks[] = {
    {DrillServerKind::IdQuery, {"\xC8\x4A", 2}, "ID query"},
    {DrillServerKind::IdCue, {"\xA8\x18", 2}, "ID cue"},
    {DrillServerKind::Stop, {"\x20\x00", 2}, "stop"},
    {DrillServerKind::Pause, {"\x21\x13\x00", 3}, "pause"},
    {DrillServerKind::Rewind, {"\x20\x20", 2}, "rewind"},
    {DrillServerKind::FastForward, {"\x20\x10", 2}, "fast forward"},
    {DrillServerKind::Record, {"\x20\x02", 2}, "record command"},
    {DrillServerKind::Play, {"\x20\x01", 2}, "play command"},
    {DrillServerKind::OutPoint, {"\x44\x15", 2}, "out point"},
    {DrillServerKind::EndTimecode, {"\xC4\x87", 2}, "end time code"},
    {DrillServerKind::LongIdLookup, {"\xCF\xC4", 2}, "long-ID lookup"},
    {DrillServerKind::TimedStart, {"\xC4\xCD", 2}, "timed start"},
};

const KindBytes* Entry(DrillServerKind kind) {
    for (const KindBytes& k : kBlocks)
        if (k.kind == kind) return &k;
    return nullptr;
}

int BcdByte(char b) {
    const auto v = static_cast<uint8_t>(b);
    return (v >> 4) * 10 + (v & 0x0F);
}

// Four time-code bytes (frames, seconds, minutes, hours) as frames of the day, `fps` a second.
int64_t FramesOfBcd(std::string_view b, int fps) {
    return ((BcdByte(b[3]) * 60 + BcdByte(b[2])) * 60 + BcdByte(b[1])) * int64_t{fps} + BcdByte(b[0]);
}

// An ID as sent: the 8 characters of the block, NUL padding taken off.
std::string IdOf(std::string_view b) {
    std::string id(b);
    while (!id.empty() && id.back() == '\0') id.pop_back();
    return id;
}

}  // namespace

std::string_view DrillBlockBytes(DrillServerKind kind) {
    const KindBytes* k = Entry(kind);
    return k ? k->bytes : std::string_view();
}

std::string DrillBlockName(DrillServerKind kind) {
    const KindBytes* k = Entry(kind);
    if (!k) return "nothing";
    std::string s = k->name;
    for (const char c : k->bytes) {
        char b[4];
        std::snprintf(b, sizeof b, " %02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        s += b;
    }
    return s;
}

int DrillEventOfId(std::string_view id) {
    if (id.size() < 4 || (id[0] != 'D' && id[0] != 'P')) return 0;
    int n = 0;
    for (size_t k = 1; k < 4; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(id[k]))) return 0;
        n = n * 10 + (id[k] - '0');
    }
    return n;
}

std::optional<ServerReceipt> ServerReceiptReader::Read(int channel, std::string_view d, int64_t at_ms, const DrillSender& from) {
    using K = DrillServerKind;
    if (d.size() < kBlockAt + 2) return std::nullopt;
    const int tag = static_cast<uint8_t>(d[1]);
    const std::string_view block = d.substr(kBlockAt);
    const auto is = [&](K k) { return block == DrillBlockBytes(k); };
    const auto begins = [&](K k, size_t size) { return block.size() == size && block.starts_with(DrillBlockBytes(k)); };
    const bool job = tag >= kFirstJobTag && tag <= kLastJobTag;
    // A long-ID lookup: its count byte, then the ID in full.
    const bool lookup = job && block.size() >= 3 && block.starts_with(DrillBlockBytes(K::LongIdLookup)) &&
                        block.size() == 3 + static_cast<size_t>(static_cast<uint8_t>(block[2]));
    // The job's tag (n + 10, or n + 110 from its record start's status).
    const int job_tag = tag > kLastJobTag ? tag - 100 : tag;
    K kind = K::None;
    if (lookup) kind = K::LongIdLookup;
    else if (job_tag >= kFirstJobTag && job_tag <= kLastJobTag && begins(K::TimedStart, 6)) kind = K::TimedStart;
    else if (job && begins(K::IdQuery, 10)) kind = K::IdQuery;
    else if (job && begins(K::IdCue, 10)) kind = K::IdCue;
    else if (job && begins(K::OutPoint, 6)) kind = K::OutPoint;
    else if (tag == kOrdinaryTag && begins(K::EndTimecode, 6)) kind = K::EndTimecode;
    else if (is(K::Record)) kind = K::Record;
    else if (is(K::Play)) kind = K::Play;
    else if (tag == kOrdinaryTag)
        for (const K t : {K::Stop, K::Pause, K::Rewind, K::FastForward})
            if (is(t)) kind = t;
    if (kind == K::None) return std::nullopt;
    // A resend is the same datagram from the same socket; the same bytes from another station are
    // its own start.
    auto& recent = recent_[channel];
    std::erase_if(recent, [&](const Recent& x) { return at_ms - x.at_ms > kResendWindowMs; });
    if (std::any_of(recent.begin(), recent.end(), [&](const Recent& x) { return x.datagram == d && x.socket == from.socket; }))
        return std::nullopt;
    recent.push_back({std::string(d), from.socket, at_ms});
    ServerReceipt r;
    r.channel = channel;
    r.run_seconds = static_cast<double>(at_ms) / 1000.0;
    r.kind = kind;
    r.sender = from.station;
    switch (kind) {
        case K::IdQuery:
        case K::IdCue:
        case K::LongIdLookup: {
            FirstBlock& last = job_first_[{channel, tag}];
            // After a long-ID lookup the job names the clip by the ClipID8 the server answered:
            // a step of its conversation, not another start.
            if (kind != K::LongIdLookup && last.block.starts_with(DrillBlockBytes(K::LongIdLookup)) &&
                at_ms - last.at_ms < kFollowUpMs)
                return std::nullopt;
            const std::string_view id = kind == K::LongIdLookup ? block.substr(3) : block.substr(2, 8);
            const int event = DrillEventOfId(id);
            const bool follow_up = last.event == event && last.block != block && at_ms - last.at_ms < kFollowUpMs;
            last = {std::string(block), event, at_ms};
            if (follow_up) return std::nullopt;
            last_of_kind_[{channel, id[0]}] = event;
            r.event = event;
            r.id = IdOf(id);
            return r;
        }
        case K::OutPoint: {
            const auto it = job_first_.find({channel, tag});
            r.event = it == job_first_.end() ? 0 : it->second.event;
            r.block = ServerBlock::Out;
            r.frames = FramesOfBcd(block.substr(2), fps_);
            return r;
        }
        case K::TimedStart: {
            const auto it = job_first_.find({channel, job_tag});
            r.event = it == job_first_.end() ? 0 : it->second.event;
            r.block = ServerBlock::Timed;
            r.frames = FramesOfBcd(block.substr(2), fps_);
            return r;
        }
        case K::Record:
        case K::Play: {
            // The job's own tag, or tag 0 for an Exact Play's play command.
            if (job_tag >= kFirstJobTag && job_tag <= kLastJobTag) {
                if (const auto it = job_first_.find({channel, job_tag}); it != job_first_.end()) r.event = it->second.event;
            } else if (const auto it = last_of_kind_.find({channel, kind == K::Play ? 'P' : 'D'}); it != last_of_kind_.end()) {
                r.event = it->second;
            }
            r.block = ServerBlock::Run;
            return r;
        }
        case K::EndTimecode: {
            const auto it = last_of_kind_.find({channel, 'D'});
            r.event = it == last_of_kind_.end() ? 0 : it->second;
            r.block = ServerBlock::End;
            r.frames = FramesOfBcd(block.substr(2), fps_);
            r.end_seconds = static_cast<double>(r.frames) / fps_;
            return r;
        }
        default: return r;   // a transport command: no ID, the channel's transport due
    }
}

}  // namespace qvx
