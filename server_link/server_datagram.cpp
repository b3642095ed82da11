#include "server_link/server_datagram.h"

#include "core/text_utils.h"

namespace qvx {

std::string_view TrimBlankEnds(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

char NormaliseStationAddress(std::string_view setting) {
    // One character, not one byte: settings hold UTF-8, and an accented letter of QVX.INI is
    // the single header byte it was in the file.
    const std::optional<std::string> bytes = Utf8ToWindows1252Exact(TrimBlankEnds(setting));
    return bytes && bytes->size() == 1 ? (*bytes)[0] : '1';
}

std::string BuildChannelHeader(char station_address, int channel, uint8_t tag, int& sequence) {
    sequence = (sequence + 1) % 10;
    if (sequence < 0) sequence = 1;
    std::string header(4, '\0');
    header[0] = station_address;
    header[1] = static_cast<char>(tag);
    header[2] = static_cast<char>(static_cast<uint8_t>(channel));
    header[3] = static_cast<char>('0' + sequence);
    return header;
}

char CodecByte(int codec_number) {
    int v = codec_number - 1;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<char>(static_cast<uint8_t>(v));
}

std::string BuildServerDatagram(std::string_view header, int codec_number, std::string_view block) {
    std::string d;
    d.reserve(header.size() + 1 + block.size());
    d.append(header);
    d.push_back(CodecByte(codec_number));
    d.append(block);
    return d;
}

void AppendUtf16le(std::string& out, std::string_view text, size_t max_bytes) {
    std::string utf16 = Utf8ToUtf16LeBytes(text);
    if (utf16.size() > max_bytes) {
        size_t keep = max_bytes & ~size_t{1};
        // Never leave the first half of a surrogate pair at the end.
        if (keep >= 2) {
            const unsigned last = static_cast<uint8_t>(utf16[keep - 2]) |
                                  static_cast<uint8_t>(utf16[keep - 1]) << 8;
            if (last >= 0xD800 && last <= 0xDBFF) keep -= 2;
        }
        utf16.resize(keep);
    }
    out += utf16;
}

namespace {

// The bytes of a text-carrying block kept between its count byte and its text; -1 for a block
// that carries no text.
int KeptBeforeText(std::string_view block) {
    if (block.size() < 2 || static_cast<uint8_t>(block[0]) != 0xCF) return -1;
    switch (static_cast<uint8_t>(block[1])) {
        case 0xC2: return 10;   // 10 bytes of clip data
        case 0xC4: return 0;    // the long ID alone
        case 0xCA: return 8;    // the 8-byte ID
        case 0xCC: return 9;    // the 8-byte ID and the attribute number
        default: return -1;
    }
}

// Attributes whose text a Unicode domain takes as UTF-16; the others stay single-byte.
bool Utf16Attribute(uint8_t attribute) {
    return attribute == 7 || attribute == 8 || attribute == 9 || (attribute >= 11 && attribute <= 17);
}

}  // namespace

std::string_view BlockText(std::string_view block) {
    const int kept = KeptBeforeText(block);
    if (kept < 0 || block.size() < 3 + static_cast<size_t>(kept)) return {};
    return block.substr(3 + static_cast<size_t>(kept));
}

std::optional<std::string> BlockForWire(std::string_view block, bool unicode) {
    const int kept = KeptBeforeText(block);
    if (kept < 0 || block.size() < 3 + static_cast<size_t>(kept)) return std::string(block);
    const bool cc = static_cast<uint8_t>(block[1]) == 0xCC;
    if (cc && block.size() < 12) return std::string(block);
    // The AFD value (attribute 19) is fourteen bytes, not a text: it goes as it is on every domain.
    if (cc && static_cast<uint8_t>(block[11]) == 19) return std::string(block);
    if (unicode && (!cc || Utf16Attribute(static_cast<uint8_t>(block[11])))) return ConvertBlockForUnicode(block);
    const std::optional<std::string> text = Utf8ToWindows1252Exact(BlockText(block));
    if (!text) return std::nullopt;
    std::string out(block.substr(0, 3 + static_cast<size_t>(kept)));
    // The count byte is one byte: a longer text is cut to what it can count.
    out += text->substr(0, 255 - static_cast<size_t>(kept));
    out[2] = static_cast<char>(static_cast<uint8_t>(out.size() - 3));
    return out;
}

std::string ConvertBlockForUnicode(std::string_view block) {
    if (block.size() < 2 || static_cast<uint8_t>(block[0]) != 0xCF) return std::string(block);
    const uint8_t cmd2 = static_cast<uint8_t>(block[1]);
    // Bytes kept after the count byte before the text begins.
    size_t kept = 0;
    switch (cmd2) {
        case 0xC2: kept = 10; break;   // 10 bytes of clip data
        case 0xC4: kept = 0; break;    // the long ID alone
        case 0xCA: kept = 8; break;    // the 8-byte ID
        case 0xCC: {                   // the 8-byte ID and the attribute number
            kept = 9;
            if (block.size() < 12) return std::string(block);
            const uint8_t attribute = static_cast<uint8_t>(block[11]);
            const bool text_attribute = attribute == 7 || attribute == 8 || attribute == 9 ||
                                        (attribute >= 11 && attribute <= 17);
            if (!text_attribute) return std::string(block);
            break;
        }
        default: return std::string(block);
    }
    // A block too short to hold its fixed part is not ours to reshape.
    if (block.size() < 3 + kept) return std::string(block);
    std::string out(block.substr(0, 2));
    out.push_back('\0');   // count, written below
    out.append(block.substr(3, kept));
    const size_t before = out.size();
    AppendUtf16le(out, block.substr(3 + kept), 255 - kept);
    out[2] = static_cast<char>(static_cast<uint8_t>(kept + (out.size() - before)));
    return out;
}

}  // namespace qvx
