// Router label lists come from the program folder, where anyone may have copied or hand-edited
// them: the reader must take any bytes without crashing, store only whole records, and a list it
// read must be written back to the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "router_labels/router_label_lists.h"

namespace {

bool HasQuote(const std::string& s) { return s.find('"') != std::string::npos; }

// A side's table and the table it is read into again, blank at every use. They are made once: a
// fresh table is more than 100 KB, which the allocator maps and unmaps on every input, and that
// alone held the target to a few dozen inputs a second.
template <typename Record>
std::vector<Record>& BlankTable(int which) {
    static std::vector<Record> tables[2] = {std::vector<Record>(qvx::kRouterRecords),
                                            std::vector<Record>(qvx::kRouterRecords)};
    std::vector<Record>& t = tables[which];
    std::fill(t.begin(), t.end(), Record{});
    return t;
}

template <typename Record, typename Parse, typename Format>
void CheckSide(std::string_view bytes, Parse parse, Format format) {
    std::vector<Record>& records = BlankTable<Record>(0);
    const qvx::ListReadResult result = parse(bytes, std::span<Record>(records));
    if (result.records < 0 || result.records > qvx::kRouterRecords) std::abort();
    for (size_t i = static_cast<size_t>(result.records); i < records.size(); ++i)
        if (!(records[i] == Record{})) std::abort();

    // Writing what was read and reading it again gives the same records, unless a text held a
    // double quote (the format cannot carry one, so the writer leaves it out).
    const std::span<const Record> read(records.data(), static_cast<size_t>(result.records));
    for (const Record& r : read)
        if (HasQuote(r.Icon) || HasQuote(r.Description) || HasQuote(r.Label)) return;
    std::vector<Record>& again = BlankTable<Record>(1);
    const qvx::ListReadResult second = parse(format(read), std::span<Record>(again));
    if (second.records != result.records || second.end != qvx::ListReadEnd::EndOfFile) std::abort();
    for (size_t i = 0; i < read.size(); ++i)
        if (!(again[i] == read[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSide<qvx::RouterInputRecord>(bytes, qvx::ParseRouterInputList, qvx::FormatRouterInputList);
    CheckSide<qvx::RouterOutputRecord>(bytes, qvx::ParseRouterOutputList, qvx::FormatRouterOutputList);
    return 0;
}
