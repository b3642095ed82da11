/*
 * Rewrites long-ID replies so that their text is UTF-8 and their count byte counts characters.
 * Both entry points share one routine and differ only in the decoder they hand it; the tag selects
 * attribute replies, the list mode selects list replies.
 */
#include "server_link/unicode_folding.h"

#include "server_link/reply_acceptance.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_datagram.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

namespace {

bool FoldsLongIdText(int tag) {
    return (tag >= 0 && tag <= 5) || tag == 17 || tag == 18 || (tag >= 21 && tag <= 27) ||
           (tag >= 37 && tag <= 39) || (tag >= 41 && tag <= 47) || (tag >= 57 && tag <= 59) ||
           (tag >= 61 && tag <= 67);
}


std::string Fold(std::string_view payload, int tag, int list_mode,
                 std::string (*decode)(std::string_view)) {
    const int code = ReplyCode(payload);
    if (code == reply_code::kAttribute && FoldsLongIdText(tag)) {
        // With three bytes or fewer there is no text, and the count is made from zero characters.
        const std::string text = payload.size() > 3 ? decode(payload.substr(3)) : std::string();
        std::string out(payload.substr(0, 2));
        out.push_back(CountByte(CharCount(text)));
        return out + text;
    }
    if ((code == reply_code::kListFirstLongId || code == reply_code::kListNextLongId) &&
        list_mode >= request_tag::kLongFullList && list_mode <= request_tag::kLongRemovedList) {
        // The text starts after two code bytes, the count and eight fixed bytes; on a shorter
        // payload substr(11) would throw.
        if (payload.size() < 11) return std::string(payload);
        const std::string text = decode(payload.substr(11));
        std::string out(payload.substr(0, 2));
        // Counts the eight bytes copied next plus the characters: a five-letter ID gives 13,
        // though UTF-16 carried it in ten bytes.
        out.push_back(CountByte(8 + CharCount(text)));
        out.append(payload.substr(3, 8));
        return out + text;
    }
    return std::string(payload);
}

}  // namespace

std::string FoldUnicodeReply(std::string_view payload, int tag, int list_mode) {
    // An odd last byte of UTF-16LE is no character and is left out.
    return Fold(payload, tag, list_mode, Utf16LeBytesToUtf8);
}

std::string FoldSingleByteReply(std::string_view payload, int tag, int list_mode) {
    return Fold(payload, tag, list_mode, Windows1252ToUtf8);
}

}  // namespace qvx
