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

// Blocks made ready ahead: an allocation they hold takes them (the same memory, trimmed to its
// size); one they would hold with more than a third left over, or one too big, maps its own; the
// blocks nobody took go back when their set goes.
TEST(LargePages, PreparedBlocksAreTakenByAllocationsTheyFit) {
    using Block = std::vector<char, platform::LargeBlockAllocator<char>>;
    {
        platform::PreparedBlocks room;
        room.Prepare(6 * kLargePage);
        room.Prepare(2 * kLargePage);
        room.Prepare(kLargePage / 4);   // below the large blocks: nothing made
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 2u);

        Block too_small(3 * kLargePage);   // the 6 MB block would be half spare: a block of its own
        EXPECT_TRUE(Aligned(too_small.data()));
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 2u);

        Block fits(5 * kLargePage + 1);   // 6 MB: the prepared one
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 1u);
        Block trimmed(kLargePage + kLargePage / 2);   // 2 MB: the prepared one, whole
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 0u);
        fits.back() = 'x';
        trimmed.back() = 'y';
        EXPECT_TRUE(Aligned(fits.data()));
        EXPECT_TRUE(Aligned(trimmed.data()));
        EXPECT_EQ(fits.back(), 'x');
        EXPECT_EQ(trimmed.back(), 'y');

        room.Prepare(4 * kLargePage);
        Block larger(6 * kLargePage);   // more than the block holds
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 1u);
    }
    // The 4 MB block nobody took went with its set.
    EXPECT_EQ(platform::PreparedBlocks::Waiting(), 0u);
    {
        platform::PreparedBlocks room;
        room.Prepare(8 * kLargePage);
        Block six(6 * kLargePage);   // a quarter spare: taken, the rest given back
        EXPECT_EQ(platform::PreparedBlocks::Waiting(), 0u);
        six.assign(six.size(), 'z');
        EXPECT_EQ(six[6 * kLargePage - 1], 'z');
    }
}
