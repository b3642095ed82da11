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
    std::string bytes;
    switch (position) {
        case 1: bytes = brindle::BuildTarselTake(take); break;
        case 2: bytes = brindle::BuildImageTake(take); break;
        case 3: bytes = brindle::BuildUtahTake(take, 0); break;
        case 4: bytes = brindle::BuildProBelTake(take, 1, static_cast<int16_t>(size % 8)); break;
        case 5: bytes = brindle::BuildSonyRouterTake(take); break;
        case 7: bytes = brindle::BuildGvgTake(take, 0); break;
        case 8: bytes = brindle::BuildBtsTake(take); break;
        case 9: bytes = brindle::BuildPesaTake(take, 4); break;
        case 10: bytes = brindle::BuildPesaTake(take, 6); break;
        case 11: bytes = brindle::BuildEsBusTake(take); break;
        case 12: bytes = brindle::BuildNVisionTake(take); break;
        case 14: bytes = brindle::BuildVideoQuipTake(take); break;
        case 15: bytes = brindle::BuildEvertzTake(take, 0); break;
        case 16: bytes = brindle::BuildProBel02Take(take); break;
        case 17: bytes = brindle::BuildGvgTake(take, -1); break;
        case 18: bytes = brindle::BuildUtahTake(take, -1); break;
        case 19: bytes = brindle::BuildUtahAvsTake(take); break;
        case 20: bytes = brindle::BuildEvertzTake(take, -1); break;
        default: break;
    }
    const std::string why = brindle::RouterTakeRefusal(position, take);
    // Every refusal has its reason; nothing that is sent has one (ProBel with no level aside).
    if (bytes.empty() && why.empty() && position != 0 && position != 6 && position != 13 && position < 21) std::abort();
    if (!bytes.empty() && !why.empty() && position != 4) std::abort();
    return 0;
}
