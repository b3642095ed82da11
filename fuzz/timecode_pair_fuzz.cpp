// A ZTA segment line is outside text: the pair is both or neither, each at most eleven
// characters with ";" before its frames, and taken from the line itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "segment_lists/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto [first, second] = qvx::FindTimecodePair(line);
    if (first.empty() != second.empty()) std::abort();
    for (const std::string* t : {&first, &second}) {
        if (t->size() > 11) std::abort();
        if (!t->empty() && (t->size() < 9 || (*t)[8] != ';' || (*t)[2] != ':')) std::abort();
    }
    for (const qvx::VideoStandard standard : {qvx::VideoStandard::Pal, qvx::VideoStandard::Ntsc})
        for (int format = -1; format <= 16; ++format) {
            const std::string tc = qvx::ParseImportTimecode(line, 1, format, standard);
            if (tc.size() != 11) std::abort();
        }
    return 0;
}
