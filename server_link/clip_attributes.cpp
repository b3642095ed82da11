/*
 * Builds the command blocks that write a clip's metadata to the server. Fixed fields are gathered
 * in one 59-byte area with a mask of those filled in; on domains with extended IDs the numbered
 * text attributes follow, one block each. A text that cannot be sent is reported in the result
 * while the others still go out. The blocks must be queued in the order returned, as the Unicode
 * mode block has to come before the texts it governs.
 */
#include "server_link/clip_attributes.h"

#include <algorithm>

#include "core/text_utils.h"
#include "core/timecode.h"
#include "server_link/clip_info_block.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/id_utilities.h"
#include "text/text_cut.h"

namespace qvx {

namespace {

bool Blank(std::string_view s) { return TrimBlankEnds(s).empty(); }

// A fixed field holds Windows-1252 bytes, cut to its width.
void Put(std::string& block, size_t pos1, std::string_view wire_text, size_t width) {
    const std::string_view cut = wire_text.substr(0, width);
    // Replaces exactly as many bytes as it writes, so the area keeps its length and a short text
    // leaves NULs behind it.
    block.replace(pos1 - 1, cut.size(), cut);
}

// The 9 added to the count stands for the eight ID bytes and the attribute number: a text of 10
// bytes gives 19. The cap at 255 keeps a long UTF-8 text from wrapping the count byte.
std::string TextAttribute(std::string_view id8, int number, std::string_view text) {
    std::string b;
    b += server_command::kTextAttribute;
    // The count of the text as the station holds it (UTF-8); the block's wire form counts its own
    // bytes again (Windows-1252 or UTF-16), which is what the server reads.
    b.push_back(static_cast<char>(std::min<size_t>(text.size() + 9, 255)));
    b += PadID8(id8);
    b.push_back(static_cast<char>(number));
    b += text;
    return b;
}

const char* ClipAttributeName(int number) {
    switch (number) {
        case 1: return "source";
        case 7: return "user";
        case 8: return "department";
        case 9: return "title";
        case 12: return "description";
        case 13: return "agency";
        default: return "user field";
    }
}

}  // namespace

ClipAttributeBlocks BuildClipAttributeBlocks(const ClipAttributes& a, bool extended_ids,
                                             bool unicode, std::string_view user_name) {
    ClipAttributeBlocks out;
    // Indexes are one below the layout's positions: the kill date word at 13-14 goes to fields[12]
    // and fields[13].
    std::string fields(59, '\0');
    int mask = 0;
    if (!Blank(a.start_timecode)) {
        const TimecodeBcd bcd = TimecodeToBcd(a.start_timecode, false);
        for (size_t i = 0; i < 4; ++i) fields[i] = static_cast<char>(bcd[i]);
        mask += 1;
    }
    if (!Blank(a.kill_date)) {
        const std::optional<DateValue> date = ParseShortDate(a.kill_date);
        std::string word;
        if (date) {
            const platform::Date c = DayOf(*date);
            word = PackServerDate(c.Year(), c.Month(), c.Day());
        }
        // A text that is no date leaves the word empty, so it is refused here together with a date
        // that does not pack into two bytes.
        if (word.size() == 2) {
            fields[12] = word[0];
            fields[13] = word[1];
            mask += 8;
        } else {
            out.kill_date_refused = true;
        }
    }
    // A fixed field the server cannot store is left out of the mask: the server keeps its own.
    const auto fixed = [&](const char* field, std::string_view text, size_t pos1, size_t width, int bit) {
        if (Blank(text)) return;
        // Converted before it is cut: at one byte a character, the cut to the field width cannot
        // split a character.
        const std::optional<std::string> wire = Utf8ToWindows1252Exact(TrimBlankEnds(text));
        if (!wire) {
            out.refused.push_back({field, std::string(TrimBlankEnds(text))});
            return;
        }
        Put(fields, pos1, *wire, width);
        // Adding works as setting a bit because each field is handled once; start and type
        // together give 1 + 64 = 65.
        mask += bit;
    };
    if (!extended_ids) {
        fixed("description", a.description, 15, 25, 16);
        fixed("agency", a.agency, 40, 15, 32);
    }
    fixed("type", a.type, 55, 5, 64);
    if (mask > 0) {
        std::string b = server_command::kClipFields.Block();
        b += PadID8(a.id);
        b.push_back(static_cast<char>(mask));
        b += fields;
        out.blocks.push_back(std::move(b));
    }
    if (!extended_ids) return out;

    if (unicode) out.blocks.emplace_back(server_command::kUnicodeMode);
    const auto attribute = [&](int number, std::string_view text, size_t longest) {
        // Cut to its characters: the wire form (a byte or two a character) then fits its count byte.
        std::string block = TextAttribute(a.id, number, CutToChars(text, longest));
        // Serves here as a test of whether the text can be sent; the block queued below still
        // holds display text. Unlike a fixed field, an empty text is not skipped: its block goes
        // out with count 9.
        if (!BlockForWire(block, unicode)) {
            out.refused.push_back({ClipAttributeName(number), std::string(BlockText(block))});
            return;
        }
        out.blocks.push_back(std::move(block));
    };
    const auto unless_kept = [&](int number, std::string_view text, size_t longest) {
        if (text != kKeepAttribute) attribute(number, text, longest);
    };
    // Queued ahead of the clip's own user text, which is also attribute 7 and follows unless it is
    // the keep marker.
    attribute(7, user_name, 32);
    attribute(12, a.description, 120);
    attribute(13, a.agency, 15);
    unless_kept(1, a.source, 19);
    unless_kept(7, a.user, 32);
    unless_kept(8, a.department, 32);
    unless_kept(9, a.title, 32);
    for (int i = 0; i < 4; ++i) unless_kept(14 + i, a.user_fields[i], 25);
    return out;
}

std::string MapTimecodeMode(int mode) {
    switch (mode) {
        // Built by count and character, since a string made from the literal "\x00" would be empty
        // and the mode byte would be missing from the command.
        case 1: return std::string(1, '\x00');
        case 3: return std::string(1, '\x02');
        case 4: return std::string(1, '\x04');
        case 5: return std::string(1, '\x01');
        default: return std::string(1, '\x08');
    }
}

}  // namespace qvx
