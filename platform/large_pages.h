// Large blocks of memory in 2 MB pages where the kernel gives them: a block of tens of megabytes
// is then first written in a few page faults instead of thousands, and walks over it stay out of
// the translation misses.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr size_t kLargePage = size_t{2} << 20;

// Advises the kernel to back the whole 2 MB pages inside [data, data + bytes) with large pages.
// Only advice: where the kernel keeps small pages the memory works the same.
void AdviseLargePages(const void* data, size_t bytes);

}  // namespace platform
