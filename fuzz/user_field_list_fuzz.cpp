// User-field files are any text files the operator picks: the reader must take any bytes without
// crashing and give at most 1025 entries, each a non-empty text of at most 25 characters in valid
// UTF-8 without a line end, the whole of a short line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "spotbase/user_field_lists.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = qvx::UdfEntriesFromBytes(bytes);
    if (entries.size() > static_cast<size_t>(qvx::kUdfLineLimit)) std::abort();
    size_t line_ends = 0;
    for (char c : bytes) line_ends += c == '\n' || c == '\r';
    if (entries.size() > line_ends + 1) std::abort();
    for (const std::string& e : entries) {
        if (e.empty() || e.find_first_of("\r\n") != std::string::npos) std::abort();
        size_t i = 0;
        while (i < e.size())
            if (!qvx::NextUtf8(e, i)) std::abort();
        if (qvx::CharCount(e) > static_cast<size_t>(qvx::kUdfEntryCharacters)) std::abort();
    }
    // A single short line of plain ASCII comes back as it is.
    if (size > 0 && size <= 25 && entries.size() == 1 && line_ends == 0) {
        bool ascii = true;
        for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii && entries[0] != bytes) std::abort();
    }
    return 0;
}
