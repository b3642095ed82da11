#include "server_link/unicode_folding.h"

#include "core/text_utils.h"
#include "server_link/reply_acceptance.h"

namespace qvx {

namespace {

bool FoldsLongIdText(int tag) {
    return (tag >= 0 && tag <= 5) || tag == 17 || tag == 18 || (tag >= 21 && tag <= 27) ||
           (tag >= 37 && tag <= 39) || (tag >= 41 && tag <= 47) || (tag >= 57 && tag <= 59) ||
           (tag >= 61 && tag <= 67);
}

// UTF-16LE bytes as display text; an odd last byte is no character and is left out.
std::string DecodeUtf16(std::string_view bytes) {
    return Utf16LeBytesToUtf8(bytes.substr(0, bytes.size() & ~size_t{1}));
}

char CountByte(size_t n) { return static_cast<char>(n > 255 ? 255 : n); }

}  // namespace

namespace {

std::string Fold(std::string_view payload, int tag, int list_mode,
                 std::string (*decode)(std::string_view)) {
    const int code = ReplyCode(payload);
    if (code == 0xDFC3 && FoldsLongIdText(tag)) {
        const std::string text = payload.size() > 3 ? decode(payload.substr(3)) : std::string();
        std::string out(payload.substr(0, 2));
        out.push_back(CountByte(CharCount(text)));
        return out + text;
    }
    if ((code == 0xDF4C || code == 0xDF4D) && list_mode >= 21 && list_mode <= 23) {
        if (payload.size() < 11) return std::string(payload);
        const std::string text = decode(payload.substr(11));
        std::string out(payload.substr(0, 2));
        out.push_back(CountByte(8 + CharCount(text)));
        out.append(payload.substr(3, 8));
        return out + text;
    }
    return std::string(payload);
}

std::string DecodeSingleByte(std::string_view bytes) { return Windows1252ToUtf8(bytes); }

}  // namespace

std::string FoldUnicodeReply(std::string_view payload, int tag, int list_mode) {
    return Fold(payload, tag, list_mode, DecodeUtf16);
}

std::string FoldSingleByteReply(std::string_view payload, int tag, int list_mode) {
    return Fold(payload, tag, list_mode, DecodeSingleByte);
}

}  // namespace qvx
