// Containers in blocks of their own: from 1 MB up their memory is whole 2 MB blocks, 2 MB-aligned,
// and they hold and move their elements like any vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/large_pages.h"

namespace {

using platform::kLargePage;
using Rows = std::vector<std::string, platform::LargeBlockAllocator<std::string>>;

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % kLargePage == 0; }

TEST(LargePages, LargeContainersLieOnWholeAlignedBlocks) {
    EXPECT_EQ(platform::LargeBlockBytes(100), 100u);
    EXPECT_EQ(platform::LargeBlockBytes(kLargePage / 2 - 1), kLargePage / 2 - 1);
    EXPECT_EQ(platform::LargeBlockBytes(kLargePage / 2), kLargePage);
    EXPECT_EQ(platform::LargeBlockBytes(kLargePage + 1), 2 * kLargePage);

    const size_t large = 3 * kLargePage / sizeof(std::string);   // six megabytes of elements
    Rows rows;
    for (size_t n : {size_t{10}, large / 8, large}) {
        SCOPED_TRACE(n);
        rows.reserve(n);
        if (n * sizeof(std::string) >= kLargePage / 2) EXPECT_TRUE(Aligned(rows.data()));
        // Grown an element at a time past what was reserved: every element kept, each its own.
        const size_t from = rows.size();
        for (size_t i = from; i < n + 3; ++i) rows.push_back("row " + std::to_string(i) + std::string(i % 40, 'x'));
        for (size_t i = 0; i < rows.size(); i += 997) {
            EXPECT_EQ(rows[i], "row " + std::to_string(i) + std::string(i % 40, 'x'));
        }
    }
    const Rows copy = rows;
    EXPECT_TRUE(Aligned(copy.data()));
    EXPECT_EQ(copy, rows);
    Rows moved = std::move(rows);
    EXPECT_EQ(moved, copy);
    moved.resize(5);
    moved.shrink_to_fit();
    EXPECT_EQ(moved.back(), "row 4xxxx");
}

}  // namespace
