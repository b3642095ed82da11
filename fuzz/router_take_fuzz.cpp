// Router takes come from the station's datagrams: any take text, through any protocol of the
// table, gives bytes or a refusal with its reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device_server/router_take_builders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int position = data[0] % (brindle::kRouterProtocols + 2);
    const std::string_view take(reinterpret_cast<const char*>(data + 1), size - 1);
    // The protocol table's builder; a per-level protocol's take at one level.
    const brindle::RouterTakeRow* row = brindle::FindRouterTakeRow(brindle::kRouterTakeTable, position);
    if (!row || !row->build) return 0;
    const bool per_level = brindle::TakePerLevel(row->form);
    const std::string bytes = row->build(take, row->form, per_level ? static_cast<int>(size % 8) : 0, nullptr);
    const std::string why = brindle::RouterTakeRefusal(position, take);
    // Every refusal has its reason; nothing that is sent has one (ProBel with no level aside).
    if (bytes.empty() && why.empty()) std::abort();
    if (!bytes.empty() && !why.empty() && !per_level) std::abort();
    return 0;
}
