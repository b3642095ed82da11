/*
 * Cuts UTF-8 text to a number of characters or bytes, stepping over whole characters, and measures
 * IDs in either unit.
 */
#include "text/text_cut.h"

#include "text/utf8.h"

namespace qvx {

std::string CutToChars(std::string_view text, std::size_t max_chars) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < max_chars; ++n) NextChar(text, i);
    return std::string(text.substr(0, i));
}

std::string CutToBytes(std::string_view text, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        NextChar(text, next);
        // The character's end is tested before it is taken: "abcé" is five bytes, so a limit of 4
        // keeps "abc".
        if (next > max_bytes) break;
        i = next;
    }
    return std::string(text.substr(0, i));
}

std::size_t IdLength(std::string_view id, IdMeasure measure) {
    return measure == IdMeasure::Bytes ? id.size() : CharCount(id);
}

std::string CutId(std::string_view id, std::size_t max_length, IdMeasure measure) {
    return measure == IdMeasure::Bytes ? CutToBytes(id, max_length) : CutToChars(id, max_length);
}

}  // namespace qvx
