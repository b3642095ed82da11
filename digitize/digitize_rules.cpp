#include "digitize/digitize_rules.h"

#include <cstdio>
#include <cstdlib>

#include "core/device_link_protocol.h"
#include "server_link/clip_attributes.h"
#include "server_link/id_utilities.h"

namespace qvx {

namespace {

std::string Bcd(const TimecodeBcd& bcd) { return std::string(reinterpret_cast<const char*>(bcd.data()), bcd.size()); }

const std::string kUnicodeMode("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10);

std::string LongIdBlock(std::string_view id) {
    const std::string cut = CutLongId(id);
    return std::string("\xCF\xC4", 2) + static_cast<char>(cut.size()) + cut;
}

}  // namespace

std::string CutLongId(std::string_view id) { return CutToChars(id, kLongIdChars); }

RowCheck CheckDigitizeRowCells(const RowCells& row, std::string_view preroll, VideoStandard standard,
                               bool typed_only) {
    const std::string id = DigTrim(row.id);
    if (id.empty()) return RowCheck::NoId;
    if (typed_only && !IdTypeable(id)) return RowCheck::UntypeableId;
    if (typed_only && !DescriptionTypeable(row.description)) return RowCheck::UntypeableDescription;
    if (TimecodeToFrames(standard, row.duration) == 0) return RowCheck::ZeroDuration;
    if (TimecodeToFrames(standard, DigTrim(row.eom)) < TimecodeToFrames(standard, DigTrim(row.som)))
        return RowCheck::SomAfterEom;
    if (TimecodeToFrames(standard, DigTrim(preroll)) > TimecodeToFrames(standard, DigTrim(row.som)))
        return RowCheck::SomBelowPreroll;
    return RowCheck::Good;
}

std::string RowCheckMessage(RowCheck check, std::string_view id_cell) {
    const std::string id = DigTrim(id_cell);
    switch (check) {
        case RowCheck::Good: return {};
        case RowCheck::NoId: return "Please enter a valid ID! (" + std::string(id_cell) + ")";
        case RowCheck::ZeroDuration: return "The duration must be greater than 00:00:00;00. (" + id + ")";
        case RowCheck::SomAfterEom: return "The SOM cannot be greater than the EOM. (" + id + ")";
        case RowCheck::SomBelowPreroll: return "The SOM must be greater than the VTR pre-roll time.";
        case RowCheck::UntypeableId:
            return "The ID holds characters that cannot be used in an ID. (" + id + ")";
        case RowCheck::UntypeableDescription:
            return "The description holds characters that cannot be used in a description. (" + id + ")";
    }
    return {};
}

bool StorageShort(std::string_view remaining, std::string_view total, VideoStandard standard) {
    if (remaining.size() != 11) return false;
    return TimecodeToFrames(standard, remaining) < TimecodeToFrames(standard, total);
}

std::vector<TaggedBlock> PrepareIdBlocks(std::string_view id, bool long_ids, bool unicode) {
    std::vector<TaggedBlock> out;
    if (!long_ids) {
        out.push_back({std::string("\xA8\x18", 2) + PadID8(id), 8});
        return out;
    }
    if (unicode) out.push_back({kUnicodeMode, 0});
    out.push_back({LongIdBlock(id), 8});
    return out;
}

std::vector<TaggedBlock> CreateIdBlocks(std::string_view id, bool long_ids, bool unicode) {
    std::vector<TaggedBlock> out;
    if (!long_ids) {
        out.push_back({std::string("\xC8\x4A", 2) + PadID8(id), 3});
        return out;
    }
    if (unicode) out.push_back({kUnicodeMode, 0});
    out.push_back({LongIdBlock(DigTrimRight(id)), 3});
    return out;
}

std::string OutPointBlock(std::string_view out_point) {
    return std::string("\x44\x15", 2) + Bcd(TimecodeToBcd(out_point, false));
}

std::string StripeBlock(std::string_view som, bool drop_frame, std::string_view loaded_id) {
    return std::string("\xCC\xB6", 2) + Bcd(TimecodeToBcd(som, drop_frame)) + std::string(loaded_id);
}

std::string DeckCueBlock(std::string_view cue_point) {
    return AddVTRChecksum(std::string(vtr_block::kCueUpWithData) + Bcd(TimecodeToBcd(cue_point, false)));
}

std::optional<std::string> CueTimeText(int count) {
    if (count < 1 || count > 16) return std::nullopt;
    const int left = 240 - 15 * count;
    char buf[40];
    std::snprintf(buf, sizeof buf, "VTR Cue Time: 00:%02d:%02d;00", left / 60, left % 60);
    return std::string(buf);
}

}  // namespace qvx
