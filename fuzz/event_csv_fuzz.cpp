// Planned-recordings files come from other systems and from hand: any bytes must read into rows
// of twelve fields whose texts are UTF-8 without a line end, and every field's number and date
// reading must answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eventbase/event_csv.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const qvx::EventCsvRow& row : qvx::ParseEventCsv(bytes)) {
        for (const std::string& field : row) {
            if (field.find_first_of("\r\n") != std::string::npos) std::abort();
            if (!field.empty() && (field.front() == ' ' || field.back() == ' ')) std::abort();
            for (size_t i = 0; i < field.size();)
                if (!qvx::NextUtf8(field, i)) std::abort();
            (void)qvx::EventCsvNumber(field);
            (void)qvx::EventCsvDate(field);
        }
    }
    return 0;
}
