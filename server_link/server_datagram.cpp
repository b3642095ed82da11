#include "server_link/server_datagram.h"

#include <array>

namespace qvx {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Windows-1252 code points of the bytes 0x80..0x9F (the five undefined ones map to themselves).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToCodePoint(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

// Reads one character at text[i]: a well-formed UTF-8 sequence, or else one Windows-1252 byte.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    }
    if (len > 0 && i + len <= text.size()) {
        bool ok = true;
        for (int k = 1; k < len && ok; ++k) {
            const uint8_t b = byte(i + k);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        const char32_t min_for_len = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (ok && cp >= min_for_len && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            i += len;
            return cp;
        }
    }
    ++i;
    return Cp1252ToCodePoint(b0);
}

}  // namespace

char NormaliseStationAddress(std::string_view setting) {
    const std::string_view t = TrimBlanks(setting);
    return t.size() == 1 ? t[0] : '1';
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
    size_t written = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = NextCodePoint(text, i);
        const size_t need = cp > 0xFFFF ? 4 : 2;
        if (written + need > max_bytes) break;
        const auto put = [&](char16_t u) {
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        };
        if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        written += need;
    }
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
