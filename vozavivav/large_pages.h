// Memory of the clip tables and indexes in 2 MB pages where the kernel gives them: a load of a
// million clips touches hundreds of megabytes, and large pages keep the walks over it out of the
// translation misses.
#pragma once

#include <cstddef>

#include "platform/large_pages.h"

namespace qvx {

using platform::AdviseLargePages;
using platform::kLargePage;
using platform::MapLargePages;

}  // namespace qvx
