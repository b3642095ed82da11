// The digitizing view's text and ZTA imports read files from outside: any bytes, under any column
// layout, give at most 255 text rows in Start TC order or 99 ZTA segments in ID order, each with
// eleven-character time codes (counted in characters) and UTF-8 texts, and never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "segment_lists/text_import.h"
#include "text/utf8.h"

namespace {

void CheckDigitizeRows(const qvx::SegmentImport& got, size_t max_rows, int order_column) {
    if (got.rows.size() > max_rows) std::abort();
    for (size_t r = 0; r < got.rows.size(); ++r) {
        const qvx::SegmentFields& row = got.rows[r];
        if (row[qvx::segment_col::ID].empty()) std::abort();
        // Eleven characters, as the file had them (an accented one takes two bytes here).
        if (qvx::CharCount(row[qvx::segment_col::StartTC]) != 11 || qvx::CharCount(row[qvx::segment_col::EndTC]) != 11)
            std::abort();
        if (r > 0 && row[order_column] < got.rows[r - 1][order_column]) std::abort();
        for (const std::string& field : row)
            for (size_t i = 0; i < field.size();)
                if (!qvx::NextUtf8(field, i)) std::abort();
    }
    if (got.refused && !got.rows.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 36 bytes choose the layout (eighteen 16-bit settings), the rest is the file.
    int16_t v[18] = {};
    const size_t head = size < sizeof v ? size : sizeof v;
    std::memcpy(v, data, head);
    qvx::TextImportSettings s;
    int16_t* fields[18] = {&s.ImportIDStart,        &s.ImportIDLength,        &s.ImportDescriptionStart,
                           &s.ImportDescriptionLength, &s.ImportSOMStart,     &s.ImportSOMFormat,
                           &s.ImportEOMStart,       &s.ImportEOMFormat,       &s.ImportAgencyStart,
                           &s.ImportAgencyLength,   &s.ImportTypeStart,       &s.ImportTypeLength,
                           &s.ImportTapeStart,      &s.ImportTapeLength,      &s.ImportStoreRoomStart,
                           &s.ImportStoreRoomLength, &s.ImportBinStart,       &s.ImportBinLength};
    for (size_t i = 0; i < 18; ++i) *fields[i] = v[i];
    const std::string_view file(reinterpret_cast<const char*>(data) + head, size - head);
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    CheckDigitizeRows(qvx::ReadDigitizeTextRows(file, s, qvx::VideoStandard::Pal, "k"), qvx::kDigitizeTextImportRows,
                      qvx::segment_col::StartTC);
    CheckDigitizeRows(qvx::ReadDigitizeZtaRows(whole, qvx::VideoStandard::Ntsc, "k"), qvx::kDigitizeZtaImportRows,
                      qvx::segment_col::ID);
    return 0;
}
