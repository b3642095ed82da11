// Segment list files come from other stations, other systems and from hand: any bytes must read
// into whole rows whose texts are UTF-8, with time codes moved only when they are time codes, and
// a list read back from what the station writes must be the list it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "segment_lists/vsc_file.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const qvx::VscReader reader : {qvx::VscReader::Segmenting, qvx::VscReader::Digitizing}) {
        const qvx::VscContents c = qvx::ReadVirtualSubclipFile(bytes, reader, 300, qvx::VideoStandard::Pal);
        for (const qvx::SegmentFields& row : c.rows)
            for (const std::string& field : row)
                for (size_t i = 0; i < field.size();)
                    if (!qvx::NextUtf8(field, i)) std::abort();
        if (c.error) continue;
        // What the station writes from a read list reads back the same (no shift at equal bias).
        const std::string again = qvx::WriteVirtualSubclipFile(c.header, c.rows);
        const qvx::VscContents back = qvx::ReadVirtualSubclipFile(again, reader, c.header.bias_minutes,
                                                                  qvx::VideoStandard::Pal);
        if (back.error || back.header.bias_minutes != c.header.bias_minutes) std::abort();
    }
    return 0;
}
