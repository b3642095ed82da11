// Text and ZTA segment files come from outside: any bytes, under any column layout, must give at
// most the rows asked for, each with eleven-character time codes and UTF-8 texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "segment_lists/text_import.h"
#include "text/utf8.h"

namespace {

void Check(const qvx::SegmentImport& got, size_t max_rows) {
    if (got.rows.size() > max_rows) std::abort();
    for (const qvx::SegmentFields& row : got.rows) {
        if (row[qvx::segment_col::ID].empty()) std::abort();
        if (row[qvx::segment_col::EndTC].size() != 11) std::abort();   // sums fall back to 00:00:00;00
        for (const std::string& field : row)
            for (size_t i = 0; i < field.size();)
                if (!qvx::NextUtf8(field, i)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 24 bytes choose the layout (twelve 16-bit settings), the rest is the file.
    qvx::TextImportSettings s;
    int16_t v[12] = {};
    const size_t head = size < sizeof v ? size : sizeof v;
    std::memcpy(v, data, head);
    s.ImportIDStart = v[0];
    s.ImportIDLength = v[1];
    s.ImportDescriptionStart = v[2];
    s.ImportDescriptionLength = v[3];
    s.ImportSOMStart = v[4];
    s.ImportSOMFormat = v[5];
    s.ImportEOMStart = v[6];
    s.ImportEOMFormat = v[7];
    s.ImportAgencyStart = v[8];
    s.ImportAgencyLength = v[9];
    s.ImportTapeStart = v[10];
    s.ImportTapeLength = v[11];
    const std::string_view file(reinterpret_cast<const char*>(data) + head, size - head);
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    Check(qvx::ImportSegmentText(file, s, qvx::VideoStandard::Pal, "k", qvx::kSegmentingImportRows, true),
          qvx::kSegmentingImportRows);
    Check(qvx::ImportSegmentZta(whole, qvx::VideoStandard::Ntsc, "k", qvx::kSegmentingImportRows),
          qvx::kSegmentingImportRows);
    (void)qvx::IsZtaMultiSegmentFile(whole);
    return 0;
}
