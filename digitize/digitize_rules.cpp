/*
 * Turns the cells of a digitize list into values, checks them before a run and builds the byte
 * blocks that the run sends. The functions keep no state between calls, and failures come back as
 * a result code, a bool or an empty optional, so the caller decides what to show or send. Time
 * codes that are compared go through the video standard as frame counts, while those that only
 * become BCD bytes keep the fields of their text.
 */
#include "digitize/digitize_rules.h"

#include <cstdio>
#include <cstdlib>

#include "core/device_link_protocol.h"
#include "text/code_page.h"
#include "text/text_cut.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

// The four BCD bytes as the data a command carries.
std::string BcdData(const TimecodeBcd& bcd) { return std::string(bcd.begin(), bcd.end()); }

// A time code as a cell or a caller's text shows it, its fields kept as they stand (the bytes they
// make are the text's, whatever the rate).
Timecode CellFields(std::string_view text) { return Timecode::FromTextFields(VideoStandard::Ntsc, text); }

}  // namespace

std::string CutLongId(std::string_view id) { return CutToChars(id, kLongIdChars); }

DigitizeRow DigitizeRowFromCells(VideoStandard standard, const std::vector<std::string>& cells) {
    // A row with fewer cells than columns is normal input: a missing column reads as empty text
    // instead of indexing past the vector.
    const auto cell = [&](int col) -> std::string_view {
        return col < static_cast<int>(cells.size()) ? std::string_view(cells[static_cast<size_t>(col)])
                                                    : std::string_view();
    };
    DigitizeRow row;
    row.selected = CellSelects(cell(seg_col::kSelected));
    row.id = cell(seg_col::kId);
    row.description = cell(seg_col::kDescription);
    row.som = CellOperand(standard, cell(seg_col::kSom));
    row.eom = CellTimecode(standard, cell(seg_col::kEom));
    row.duration = CellTimecode(standard, cell(seg_col::kDuration));
    row.kill_date = cell(seg_col::kKillDate);
    row.agency = cell(seg_col::kAgency);
    row.type = cell(seg_col::kType);
    row.state = CellNumber(cell(seg_col::kStatus));
    return row;
}

std::string DigitizeStateText(int state) { return std::to_string(state); }

bool DescriptionKeptByServer(std::string_view description) {
    // The conversion has a value only if every character fits the code page: "é" passes, a
    // Cyrillic letter does not. Blanks around the text are trimmed first and so do not count.
    return Utf8ToWindows1252Exact(DigTrim(description)).has_value();
}

// The first rule broken is the one reported, so the order decides which message the operator sees:
// the ID, then the description, then the times.
RowCheck CheckDigitizeRowCells(const RowCells& row, const Timecode& preroll, VideoStandard standard,
                               bool typed_only) {
    const std::string id = DigTrim(row.id);
    if (id.empty()) return RowCheck::NoId;
    if (typed_only && !IdTypeable(id)) return RowCheck::UntypeableId;
    if (typed_only && !DescriptionKeptByServer(row.description)) return RowCheck::DescriptionNotKept;
    // The cells as the values they show (the duration's fields read where they stand).
    const Timecode duration = Timecode::FromTextFields(standard, row.duration);
    const Timecode som = CellTimecode(standard, row.som);
    const Timecode eom = CellTimecode(standard, row.eom);
    // The duration is judged from its own cell and is not worked out from SOM and EOM, so a row
    // with good marks but an empty or zero duration stops here.
    if (duration.Frames() == 0) return RowCheck::ZeroDuration;
    // Equal SOM and EOM pass this test.
    if (eom.Frames() < som.Frames()) return RowCheck::SomAfterEom;
    // The pre-roll is counted at the row's standard so that both sides are frames of the same
    // rate. With a 5 s pre-roll at NTSC (150 frames), a SOM of 00:00:05;00 passes and 00:00:04;29
    // (149 frames) is refused.
    if (preroll.FramesAt(standard) > som.Frames()) return RowCheck::SomBelowPreroll;
    return RowCheck::Good;
}

std::string RowCheckMessage(RowCheck check, std::string_view id_cell) {
    const std::string id = DigTrim(id_cell);
    switch (check) {
        case RowCheck::Good: return {};
        // Shows the cell untrimmed, since the trimmed ID is empty in this case.
        case RowCheck::NoId: return "Please enter a valid ID! (" + std::string(id_cell) + ")";
        case RowCheck::ZeroDuration: return "The duration must be greater than 00:00:00;00. (" + id + ")";
        case RowCheck::SomAfterEom: return "The SOM cannot be greater than the EOM. (" + id + ")";
        case RowCheck::SomBelowPreroll: return "The SOM must be greater than the VTR pre-roll time.";
        case RowCheck::UntypeableId:
            return "The ID holds characters that cannot be used in an ID. (" + id + ")";
        case RowCheck::DescriptionNotKept:
            return "The description holds characters that the server cannot keep. (" + id + ")";
    }
    return {};
}

bool StorageShort(const Timecode& remaining, const Timecode& total, VideoStandard standard) {
    // Without a full time code there is nothing to compare, so the answer is "not short" and the
    // run is not held up. A remaining time equal to the total is also enough.
    if (remaining.TextLength() != 11) return false;
    return remaining.FramesAt(standard) < total.FramesAt(standard);
}

std::vector<TaggedBlock> PrepareIdBlocks(std::string_view id, bool long_ids, bool unicode) {
    std::vector<TaggedBlock> out;
    if (!long_ids) {
        out.push_back({server_command::kIdExistence + PadShownID8(id), 8});
        return out;
    }
    // The mode block has to stay ahead of the lookup, because the ID that follows is sent under
    // that mode.
    if (unicode) out.push_back({server_command::kUnicodeMode.Block(), 0});
    out.push_back({LongIdLookupBlock(CutLongId(id)), 8});
    return out;
}

std::vector<TaggedBlock> CreateIdBlocks(std::string_view id, bool long_ids, bool unicode) {
    std::vector<TaggedBlock> out;
    if (!long_ids) {
        out.push_back({server_command::kClipInformation + PadShownID8(id), 3});
        return out;
    }
    if (unicode) out.push_back({server_command::kUnicodeMode.Block(), 0});
    // Trailing blanks go before the cut, so an ID of 30 characters and 5 blanks is passed on as 30
    // characters; PrepareIdBlocks, which does not trim, would pass on 32.
    out.push_back({LongIdLookupBlock(CutLongId(DigTrimRight(id))), 3});
    return out;
}

std::string OutPointBlock(std::string_view out_point) { return server_command::OutPointBlock(CellFields(out_point)); }

std::string StripeBlock(const Timecode& som, bool drop_frame, std::string_view loaded_id) {
    // The loaded ID is appended as given, with no padding or cutting, so the caller must hand it
    // over in its 8-byte form.
    return server_command::kReStripe + BcdData(TimecodeToBcd(som, drop_frame)) + std::string(loaded_id);
}

std::string DeckCueBlock(const Timecode& cue_point) {
    // The checksum is added last because it has to cover both the command and the BCD data. The
    // drop-frame flag is false for every cue point, whatever the rate.
    return AddVTRChecksum(std::string(vtr_block::kCueUpWithData) + BcdData(TimecodeToBcd(cue_point, false)));
}

std::string DeckCueBlock(std::string_view cue_point) { return DeckCueBlock(CellFields(cue_point)); }

std::optional<std::string> CueTimeText(int count) {
    // Each tick takes 15 s off 240: count 1 gives 225 s, shown as 00:03:45;00, and count 16 gives
    // 00:00:00;00. Count 17 would go negative, and count 0 is the starting text, kCueTimeStart.
    if (count < 1 || count > 16) return std::nullopt;
    const int left = 240 - 15 * count;
    char buf[40];
    std::snprintf(buf, sizeof buf, "VTR Cue Time: 00:%02d:%02d;00", left / 60, left % 60);
    return std::string(buf);
}

}  // namespace qvx
