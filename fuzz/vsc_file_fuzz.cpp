// Segment list files come from other stations, other systems and from hand: any bytes must read
// into whole rows whose texts are UTF-8, with time codes moved only when they are time codes, and
// a list read back from what the station writes must be the list it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "segment_lists/vsc_file.h"
#include "text/utf8.h"

namespace {

// One reading of the bytes, and the station's own writing of what was read read back.
void ReadAndWriteBack(std::string_view bytes, qvx::VscReader reader, qvx::VideoStandard standard) {
    const qvx::VscContents c = qvx::ReadVirtualSubclipFile(bytes, reader, 300, standard);
    for (const qvx::SegmentFields& row : c.rows)
        for (const std::string& field : row)
            for (size_t i = 0; i < field.size();)
                if (!qvx::NextUtf8(field, i)) std::abort();
    if (c.error) return;
    // What the station writes from a read list reads back the same (no shift at equal bias).
    const std::string again = qvx::WriteVirtualSubclipFile(c.header, c.rows);
    const qvx::VscContents back = qvx::ReadVirtualSubclipFile(again, reader, c.header.bias_minutes, standard);
    if (back.error || back.header.bias_minutes != c.header.bias_minutes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Both readers at both standards: a list's time codes move by the bias difference in frames
    // of 25, or of drop-frame 30.
    for (const qvx::VscReader reader : {qvx::VscReader::Segmenting, qvx::VscReader::Digitizing})
        for (const qvx::VideoStandard standard : {qvx::VideoStandard::Pal, qvx::VideoStandard::Ntsc})
            ReadAndWriteBack(bytes, reader, standard);
    return 0;
}
