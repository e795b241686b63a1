// The small-block heap of open databases and the page buffer of file
// images: sizes, reuse, contents, and what happens when memory runs out.

#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "korvax/base/page_buffer.h"
#include "korvax/base/small_block_heap.h"

namespace korvax {
namespace {

TEST(SmallBlockHeap, CapacitiesGoInSixteenByteSteps)
{
    const struct {
        size_t size, capacity;
    } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {424, 432}, {2048, 2048}, {2049, 2049}, {100000, 100000}};
    for (const auto& c : cases)
        EXPECT_EQ(TSmallBlockHeap::Capacity(c.size), c.capacity) << c.size;
}

// Blocks of every size, large ones included, hold their bytes side by side;
// when all are back the regions are used again instead of new ones.
TEST(SmallBlockHeap, BlocksKeepTheirBytesAndRegionsAreUsedAgain)
{
    const size_t liveBefore = TSmallBlockHeap::LiveBlocks();
    ASSERT_EQ(liveBefore, 0u) << "no database may be open in this test";
    size_t regionsAfterFirstRound = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<unsigned char*, size_t>> blocks;
        for (int i = 0; i < 20000; ++i) {
            const size_t size = size_t(1 + (i * 37) % 3000);   // up to beyond the largest step
            auto* block = static_cast<unsigned char*>(TSmallBlockHeap::Allocate(size));
            std::memset(block, i & 0xFF, TSmallBlockHeap::Capacity(size));
            blocks.emplace_back(block, size);
        }
        EXPECT_EQ(TSmallBlockHeap::LiveBlocks(), blocks.size());
        // Every other block goes back and comes again with other contents.
        for (size_t i = 0; i < blocks.size(); i += 2) {
            TSmallBlockHeap::Release(blocks[i].first, blocks[i].second);
            blocks[i].first = static_cast<unsigned char*>(TSmallBlockHeap::Allocate(blocks[i].second));
            std::memset(blocks[i].first, int(i & 0xFF), TSmallBlockHeap::Capacity(blocks[i].second));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto [block, size] = blocks[i];
            const size_t capacity = TSmallBlockHeap::Capacity(size);
            ASSERT_EQ(block[0], i & 0xFF) << i;
            ASSERT_EQ(block[capacity - 1], i & 0xFF) << i;
        }
        for (const auto& [block, size] : blocks)
            TSmallBlockHeap::Release(block, size);
        EXPECT_EQ(TSmallBlockHeap::LiveBlocks(), 0u);
        if (round == 0)
            regionsAfterFirstRound = TSmallBlockHeap::RegionBytes();
        else
            EXPECT_EQ(TSmallBlockHeap::RegionBytes(), regionsAfterFirstRound) << round;
    }
    if (TSmallBlockHeap::UsesRegions()) {
        EXPECT_GT(regionsAfterFirstRound, 0u);
    }
    TSmallBlockHeap::Release(nullptr, 16);   // ignored
    EXPECT_EQ(TSmallBlockHeap::LiveBlocks(), 0u);
}

TEST(SmallBlockHeap, AGivenBackBlockIsTheNextOfItsSize)
{
    if (!TSmallBlockHeap::UsesRegions())
        GTEST_SKIP() << "blocks come from the system heap in this build";
    void* keep = TSmallBlockHeap::Allocate(40);   // keeps the regions in use
    void* a = TSmallBlockHeap::Allocate(100);
    void* b = TSmallBlockHeap::Allocate(100);
    TSmallBlockHeap::Release(a, 100);
    EXPECT_EQ(TSmallBlockHeap::Allocate(112), a);   // the same step
    void* c = TSmallBlockHeap::Allocate(100);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    for (void* block : {a, b, c})
        TSmallBlockHeap::Release(block, 100);
    TSmallBlockHeap::Release(keep, 40);
}

// A large database leaves its regions for the next, which takes them
// before it maps new ones (those beyond 64 MB whether or not the system took
// their pages meanwhile).
TEST(SmallBlockHeap, ALargeDatabaseLeavesItsRegionsForTheNext)
{
    if (!TSmallBlockHeap::UsesRegions())
        GTEST_SKIP() << "blocks come from the system heap in this build";
    for (int round = 0; round < 2; ++round) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 50000; ++i) {
            blocks.push_back(static_cast<unsigned char*>(TSmallBlockHeap::Allocate(2000)));
            std::memset(blocks.back(), round + 1, 2000);
        }
        EXPECT_GT(TSmallBlockHeap::RegionBytes(), size_t(90) << 20);
        EXPECT_LT(TSmallBlockHeap::RegionBytes(), size_t(100) << 20) << round;
        for (unsigned char* block : blocks)
            ASSERT_EQ(block[1999], round + 1);
        for (unsigned char* block : blocks)
            TSmallBlockHeap::Release(block, 2000);
    }
}

TEST(PageBuffer, NewBytesAreZeroAndKeptBytesStay)
{
    TPageBuffer buffer(10);
    ASSERT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(buffer.Data()[i], 0);
    std::memset(buffer.Data(), 'x', 10);

    // Grown across many pages and beyond a huge page: the start stays, the rest is zero.
    buffer.Resize(5u << 20);
    EXPECT_EQ(std::string(buffer.Data(), 10), "xxxxxxxxxx");
    for (size_t i = 10; i < buffer.Size(); i += 4093)
        ASSERT_EQ(buffer.Data()[i], 0) << i;
    std::memset(buffer.Data(), 'y', buffer.Size());

    // Shrunk inside a page and grown again: what lay beyond the smaller size reads zero.
    buffer.Resize(5);
    buffer.Resize(3u << 20);
    EXPECT_EQ(std::string(buffer.Data(), 5), "yyyyy");
    for (size_t i = 5; i < buffer.Size(); i += 511)
        ASSERT_EQ(buffer.Data()[i], 0) << i;

    TPageBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(moved.Size(), 3u << 20);
    moved.Resize(0);
    EXPECT_EQ(moved.Data(), nullptr);
}

TEST(PageBuffer, MemoryTheSystemRefusesThrowsAndChangesNothing)
{
    TPageBuffer buffer(100);
    buffer.Data()[0] = 'a';
    EXPECT_THROW(buffer.Resize(SIZE_MAX / 2), std::bad_alloc);
    EXPECT_EQ(buffer.Size(), 100u);
    EXPECT_EQ(buffer.Data()[0], 'a');
    EXPECT_THROW(TPageBuffer(SIZE_MAX - 10), std::bad_alloc);
}

} // namespace
} // namespace korvax
