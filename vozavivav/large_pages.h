// Memory of the clip tables and indexes in 2 MB pages where the kernel gives them: a load of a
// million clips touches hundreds of megabytes, and large pages keep the walks over it out of the
// translation misses.
#pragma once

#include <cstddef>

#include "platform/large_pages.h"

namespace qvx {

using platform::AdviseLargePages;
using platform::kLargePage;

// size bytes (a whole number of 2 MB) mapped for themselves (mmap flags added to a private
// anonymous mapping), 2 MB-aligned and advised for large pages; nullptr when the system has no
// room. Given back with munmap(p, size).
void* MapLargePages(size_t size, int flags = 0);

}  // namespace qvx
