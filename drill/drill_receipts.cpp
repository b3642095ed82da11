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
    {DrillServerKind::CueUp, {"\xA8\x02", 2}, "record cue-up"},
    {DrillServerKind::CueUpAt, {"\xAC\x02", 2}, "record cue-up at"},
    {DrillServerKind::Load, {"\x28\x31", 2}, "load"},
    {DrillServerKind::NumberedQuery, {"\xC8\x4A", 2}, "numbered ID query"},
    {DrillServerKind::ClipFields, {"\xCF\x44", 2}, "clip fields"},
    {DrillServerKind::TextAttribute, {"\xCF\xCC", 2}, "text attribute"},
    {DrillServerKind::LongIdLookup, {"\xCF\xC4", 2}, "long-ID lookup"},
    {DrillServerKind::TimedStart, {"\xC4\xCD", 2}, "timed start"},
    {DrillServerKind::NumberedLookup, {"\xCF\xC4", 2}, "numbered long-ID lookup"},
    {DrillServerKind::TimecodeMode, {"\xC1\xB7", 2}, "time-code mode block"},
};

// A clip fields block: the command, the ClipID8, the field mask and the 59 bytes of the fields
// (the kill date's server date word at 12-13, low byte first, as day x 2048 + month x 128 + year
// - 1900; the description at 14 for 25 bytes, the agency at 39 for 15, the type at 54 for 5).
constexpr size_t kFieldsIdAt = 2, kFieldsMaskAt = 10, kFieldsAt = 11, kFieldsSize = 59;
// A text attribute block: the command, a count, the ClipID8, the attribute's number, its text.
constexpr size_t kAttributeIdAt = 3, kAttributeNumberAt = 11, kAttributeTextAt = 12;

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

// The label of four time-code bytes as sent, whatever the rate.
std::string LabelOfBcd(std::string_view b) {
    char t[24];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d;%02d", BcdByte(b[3]), BcdByte(b[2]), BcdByte(b[1]), BcdByte(static_cast<char>(b[0] & 0x3F)));
    return t;
}

// An ID as sent: the 8 characters of the block, NUL padding taken off.
std::string IdOf(std::string_view b) {
    std::string id(b);
    while (!id.empty() && id.back() == '\0') id.pop_back();
    return id;
}

DrillClipFields FieldsOf(std::string_view block) {
    DrillClipFields f;
    f.mask = static_cast<uint8_t>(block[kFieldsMaskAt]);
    const std::string_view v = block.substr(kFieldsAt);
    const unsigned word = static_cast<uint8_t>(v[12]) | static_cast<unsigned>(static_cast<uint8_t>(v[13])) << 8;
    f.kill_day = static_cast<int>(word / 2048);
    f.kill_month = static_cast<int>(word / 128 % 16);
    f.kill_year = static_cast<int>(word % 128) + 1900;
    f.description = IdOf(v.substr(14, 25));
    f.agency = IdOf(v.substr(39, 15));
    f.type = IdOf(v.substr(54, 5));
    return f;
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

namespace {

// The processing amplifier's parameters a start sets, by their code, and the setting of the event
// each takes: a level or source written as one byte (01 v), an on/off setting as 01 01 or 01 00,
// an audio delay as two bytes (02 02 a b).
struct ProcParameter {
    uint8_t code;
    const char* name;
    int16_t ProcPart::*value;
    bool ProcPart::*flag;
    int16_t ProcPart::*second;
};
constexpr ProcParameter kProcParameters[] = {
    {0x2A, "video source", &ProcPart::VideoSource, nullptr, nullptr},
    {0x8A, "kelvo link", nullptr, &ProcPart::KelvoLink, nullptr},
    {0x4E, "noise reduction", nullptr, &ProcPart::NoiseReduction, nullptr},
    {0xB9, "video agc", nullptr, &ProcPart::VideoAgc, nullptr},
    {0x21, "luma", &ProcPart::Luma, nullptr, nullptr},
    {0x22, "black", &ProcPart::Black, nullptr, nullptr},
    {0x23, "chroma", &ProcPart::Chroma, nullptr, nullptr},
    {0x24, "hue", &ProcPart::Hue, nullptr, nullptr},
    {0x62, "audio 1 source", &ProcPart::Audio1Source, nullptr, nullptr},
    {0x63, "audio 2 source", &ProcPart::Audio2Source, nullptr, nullptr},
    {0x76, "brevo sync", nullptr, &ProcPart::BrevoSync, nullptr},
    {0x64, "audio 1 delay", &ProcPart::Delay1A, nullptr, &ProcPart::Delay1B},
    {0x71, "audio 2 delay", &ProcPart::Delay2A, nullptr, &ProcPart::Delay2B},
    {0x72, "gain 1 right", &ProcPart::Gain1Right, nullptr, nullptr},
    {0x73, "gain 1 left", &ProcPart::Gain1Left, nullptr, nullptr},
    {0x74, "gain 2 right", &ProcPart::Gain2Right, nullptr, nullptr},
    {0x75, "gain 2 left", &ProcPart::Gain2Left, nullptr, nullptr},
};
constexpr uint8_t kProcWriteByte = 0x01, kProcWriteBytes = 0x02;

std::string SettingText(const char* name, int value, int second = -1) {
    return std::string(name) + " " + std::to_string(value) + (second >= 0 ? "," + std::to_string(second) : "");
}

}  // namespace

std::string DrillProcSettingText(std::string_view p) {
    if (p.size() < 3) return "";
    const auto byte = [&](size_t k) { return static_cast<int>(static_cast<uint8_t>(p[k])); };
    for (const ProcParameter& q : kProcParameters) {
        if (byte(0) != q.code) continue;
        if (q.second) {
            if (p.size() != 5 || byte(1) != kProcWriteBytes || byte(2) != 2) return "";
            return SettingText(q.name, byte(3), byte(4));
        }
        if (p.size() != 3 || byte(1) != kProcWriteByte) return "";
        return SettingText(q.name, byte(2));
    }
    return "";
}

std::vector<std::string> DrillOwedProcSettings(const ProcPart& part) {
    std::vector<std::string> owed;
    for (const ProcParameter& q : kProcParameters) {
        if (q.flag) owed.push_back(SettingText(q.name, part.*q.flag ? 1 : 0));
        else if (q.second) owed.push_back(SettingText(q.name, part.*q.value, part.*q.second));
        else owed.push_back(SettingText(q.name, part.*q.value));
    }
    return owed;
}

int DrillConverterKnobSteps(std::string_view p) {
    // The front panel's block (F5 02 10 and sixteen bytes): the hold byte, three bytes, the four
    // key bytes (the last one's top bit says the knob turned) and the knob's steps, low byte first.
    if (p.size() != 19 || p.substr(0, 3) != std::string_view("\xF5\x02\x10", 3)) return 0;
    const std::string_view k = p.substr(3);
    if (!(static_cast<uint8_t>(k[7]) & 0x80)) return 0;
    uint32_t steps = 0;
    for (size_t b = 0; b < 4; ++b) steps |= static_cast<uint32_t>(static_cast<uint8_t>(k[8 + b])) << (8 * b);
    return static_cast<int32_t>(steps);
}

std::string DrillRecallText(int preset) { return "recall of preset " + std::to_string(preset); }

int DrillEventOfId(std::string_view id) {
    if (id.size() < 4 || (id[0] != 'D' && id[0] != 'P')) return 0;
    int n = 0;
    for (size_t k = 1; k < 4; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(id[k]))) return 0;
        n = n * 10 + (id[k] - '0');
    }
    return n;
}

std::string ServerReceiptReader::AsLongId(int channel, int tag, std::string_view id8) {
    const std::string id = IdOf(id8);
    if (long_id_)
        if (std::string l = long_id_(channel, id8); !l.empty()) return l;
    if (const auto it = long_of_id8_.find({channel, id}); it != long_of_id8_.end()) return it->second;
    const auto lookup = lookups_.find({channel, tag > kLastJobTag ? tag - 100 : tag});
    if (lookup == lookups_.end() || lookup->second.bound) return id;
    lookup->second.bound = true;
    long_of_id8_[{channel, id}] = lookup->second.long_id;
    return lookup->second.long_id;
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
    else if (job && begins(K::CueUp, 10)) kind = K::CueUp;
    else if (job && begins(K::CueUpAt, 14)) kind = K::CueUpAt;
    else if (job && begins(K::Load, 10)) kind = K::Load;
    else if (tag == kOrdinaryTag && begins(K::EndTimecode, 6)) kind = K::EndTimecode;
    else if (tag == kOrdinaryTag && begins(K::TimecodeMode, 3)) kind = K::TimecodeMode;
    else if (tag == kOrdinaryTag && begins(K::ClipFields, kFieldsAt + kFieldsSize)) kind = K::ClipFields;
    else if (tag == kOrdinaryTag && block.size() >= kAttributeTextAt && block.starts_with(DrillBlockBytes(K::TextAttribute)))
        kind = K::TextAttribute;
    else if (is(K::Record)) kind = K::Record;
    else if (is(K::Play)) kind = K::Play;
    else if (tag == kOrdinaryTag)
        for (const K t : {K::Stop, K::Pause, K::Rewind, K::FastForward})
            if (is(t)) kind = t;
    // A long-ID creation under a job's tag: the next ClipID8 the job names is its new clip's.
    if (kind == K::None && job && block.starts_with(std::string_view("\xCF\xC2", 2)))
        if (const auto it = lookups_.find({channel, tag}); it != lookups_.end()) it->second.bound = false;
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
            // After a long-ID lookup the job asks about the clip by the ClipID8 the server
            // answered: a step of its conversation, not another start.
            if (kind != K::LongIdLookup && last.block.starts_with(DrillBlockBytes(K::LongIdLookup)) &&
                at_ms - last.at_ms < kFollowUpMs) {
                AsLongId(channel, tag, block.substr(2, 8));
                return std::nullopt;
            }
            if (kind == K::LongIdLookup) lookups_[{channel, tag}] = {IdOf(block.substr(3)), false};
            const std::string_view id = kind == K::LongIdLookup ? block.substr(3) : block.substr(2, 8);
            const int event = DrillEventOfId(id);
            const bool follow_up = last.event == event && last.block != block && at_ms - last.at_ms < kFollowUpMs;
            const std::string before = last.block;
            last = {std::string(block), event, at_ms};
            if (follow_up) {
                // Only a record numbers its ID (a record's IDs begin with D), and only once the
                // server said the ID asked before was in use: the server is asked whether it holds
                // that ID (on the long-ID domain, that long ID).
                const bool looked_up = kind == K::LongIdLookup;
                if (kind == K::IdCue || (looked_up && id[0] != 'D')) return std::nullopt;
                const std::string_view asked = looked_up ? std::string_view(before).substr(3) : std::string_view(before).substr(2, 8);
                r.kind = looked_up ? K::NumberedLookup : K::NumberedQuery;
                r.block = ServerBlock::Step;
                r.event = event;
                r.id = IdOf(id);
                r.asked_before = IdOf(asked);
                r.held = !holds_ || holds_(channel, asked);
                return r;
            }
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
            r.timecode = LabelOfBcd(block.substr(2));
            return r;
        }
        case K::TimedStart: {
            const auto it = job_first_.find({channel, job_tag});
            r.event = it == job_first_.end() ? 0 : it->second.event;
            r.block = ServerBlock::Timed;
            r.frames = FramesOfBcd(block.substr(2), fps_);
            r.timecode = LabelOfBcd(block.substr(2));
            return r;
        }
        case K::Record:
        case K::Play: {
            // The job's own tag, or tag 0 for an Exact Play's play command.
            if (job_tag >= kFirstJobTag && job_tag <= kLastJobTag) {
                if (const auto it = job_first_.find({channel, job_tag}); it != job_first_.end()) r.event = it->second.event;
            } else if (const auto it = last_of_kind_.find({channel, kind == K::Play ? 'P' : 'D'}); it != last_of_kind_.end()) {
                r.event = it->second;
                r.by_kind = true;
            }
            r.block = ServerBlock::Run;
            return r;
        }
        case K::EndTimecode: {
            const auto it = last_of_kind_.find({channel, 'D'});
            r.event = it == last_of_kind_.end() ? 0 : it->second;
            r.by_kind = true;
            r.block = ServerBlock::End;
            r.frames = FramesOfBcd(block.substr(2), fps_);
            r.timecode = LabelOfBcd(block.substr(2));
            r.end_seconds = static_cast<double>(r.frames) / fps_;
            return r;
        }
        case K::CueUp:
        case K::CueUpAt:
        case K::Load: {
            // A step of the job's conversation under its tag: the event is the job's, whatever ID
            // the block names. A cue-up at a preset time code carries the preset, its frames byte
            // with the drop-frame flag where the station's setting gives it.
            const auto it = job_first_.find({channel, tag});
            r.event = it == job_first_.end() ? 0 : it->second.event;
            r.block = ServerBlock::Step;
            r.id = AsLongId(channel, tag, block.substr(kind == K::CueUpAt ? 6 : 2, 8));
            if (kind == K::CueUpAt) {
                r.timecode = LabelOfBcd(block.substr(2, 4));
                r.drop_flag = (static_cast<uint8_t>(block[2]) & 0x40) != 0;
            }
            return r;
        }
        case K::TimecodeMode: {
            // Sent with tag 0 before a record's cue-up: it goes with the channel's last record.
            const auto it = last_of_kind_.find({channel, 'D'});
            r.event = it == last_of_kind_.end() ? 0 : it->second;
            r.block = ServerBlock::Step;
            r.mode = static_cast<uint8_t>(block[2]);
            return r;
        }
        case K::ClipFields:
        case K::TextAttribute: {
            // Written with tag 0 as the recording starts: they go with the record their ID names
            // (two records of a channel run at once by a stepped clock write theirs together), or
            // else with the channel's last record.
            r.block = ServerBlock::Step;
            if (kind == K::ClipFields) {
                r.id = AsLongId(channel, tag, block.substr(kFieldsIdAt, 8));
                r.fields = FieldsOf(block);
            } else {
                r.id = AsLongId(channel, tag, block.substr(kAttributeIdAt, 8));
                r.attribute = static_cast<uint8_t>(block[kAttributeNumberAt]);
                r.text = std::string(block.substr(kAttributeTextAt));
            }
            const auto it = last_of_kind_.find({channel, 'D'});
            r.event = r.id.starts_with('D') && DrillEventOfId(r.id) != 0 ? DrillEventOfId(r.id)
                      : it == last_of_kind_.end()                       ? 0
                                                                        : it->second;
            return r;
        }
        default: return r;   // a transport command: no ID, the channel's transport due
    }
}

}  // namespace qvx
