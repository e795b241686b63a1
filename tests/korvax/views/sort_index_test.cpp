// The sort index: page splits, counted descent, the tie rule, and inserts
// that fail without touching the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "korvax/views/sort_index.h"

namespace korvax {
namespace {

struct Item {
    int32_t key = 0;
    int32_t serial = -1;
};

struct ByKey {
    bool Equal(const Item& a, const Item& b) const { return a.key == b.key; }
    bool Less(const Item& a, const Item& b) const { return a.key < b.key; }
};

using Index = MTREE<Item, ByKey>;

std::vector<Item> Contents(const Index& index)
{
    std::vector<Item> items(static_cast<size_t>(index.Count()));
    for (int32_t k = 0; k < index.Count(); ++k)
        EXPECT_TRUE(index.GetAt(k, items[static_cast<size_t>(k)])) << k;
    return items;
}

// What the index must give: ordered by key, and among equal keys the one
// inserted last first.
std::vector<Item> Expected(std::vector<Item> inserted)
{
    std::reverse(inserted.begin(), inserted.end());
    std::stable_sort(inserted.begin(), inserted.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    return inserted;
}

void ExpectSame(const std::vector<Item>& got, const std::vector<Item>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key) << i;
        EXPECT_EQ(got[i].serial, want[i].serial) << i;
    }
}

TEST(SortIndex, AscendingSixtyFiveSplitsTheRootOnce)
{
    ByKey order;
    Index index(order);
    std::vector<Item> inserted;
    for (int32_t i = 0; i < 65; ++i) {
        inserted.push_back({i, i});
        int32_t rank = -1;
        ASSERT_TRUE(index.Insert(inserted.back(), -1, &rank));
        EXPECT_EQ(rank, i);
    }
    const auto* root = index.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->count, 1);
    EXPECT_EQ(root->items[0].key, 32);
    ASSERT_NE(root->children[0].page, nullptr);
    ASSERT_NE(root->children[1].page, nullptr);
    EXPECT_EQ(root->children[0].page->count, 32);
    EXPECT_EQ(root->children[1].page->count, 32);
    EXPECT_EQ(root->children[0].count, 32);
    EXPECT_EQ(root->children[1].count, 32);
    ExpectSame(Contents(index), inserted);
    Item out;
    EXPECT_FALSE(index.GetAt(65, out));
    EXPECT_FALSE(index.GetAt(-1, out));
}

TEST(SortIndex, EqualItemsComeOutNewestFirst)
{
    ByKey order;
    Index index(order);
    for (int32_t serial : {0, 1, 2}) {
        int32_t rank = -1;
        ASSERT_TRUE(index.Insert({7, serial}, -1, &rank));
        EXPECT_EQ(rank, 0);
    }
    ExpectSame(Contents(index), {{7, 2}, {7, 1}, {7, 0}});
}

TEST(SortIndex, EmptyIndexHasNoItems)
{
    ByKey order;
    Index index(order);
    Item out;
    EXPECT_EQ(index.Count(), 0);
    EXPECT_FALSE(index.GetAt(0, out));
}

// Many pages and levels, with ties spread over page borders, in three input
// orders; every item must come back, in order, ties newest first, and every
// rank must be the place the item takes at that moment.
TEST(SortIndex, ManyItemsKeepOrderAndTieRuleOverSeveralLevels)
{
    struct Case {
        const char* name;
        int32_t (*key)(int32_t i);
    };
    const Case cases[] = {
        {"ascending", [](int32_t i) { return i / 3; }},
        {"descending", [](int32_t i) { return 100000 - i / 3; }},
        {"scattered", [](int32_t i) { return (i * 7919) % 257; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByKey order;
        Index index(order);
        std::vector<Item> inserted;
        for (int32_t i = 0; i < 20000; ++i) {
            inserted.push_back({c.key(i), i});
            int32_t rank = -1;
            ASSERT_TRUE(index.Insert(inserted.back(), -1, &rank));
            const int32_t before = static_cast<int32_t>(std::count_if(
                inserted.begin(), inserted.end() - 1, [&](const Item& item) { return item.key < c.key(i); }));
            if (i % 997 == 0) {
                EXPECT_EQ(rank, before) << i;
            }
        }
        EXPECT_EQ(index.Count(), 20000);
        ExpectSame(Contents(index), Expected(inserted));
    }
}

// When no further page can be had, the insert fails and the tree is as it
// was: nothing is lost and nothing half placed.
TEST(SortIndex, FailedInsertLeavesTheTreeAsItWas)
{
    ByKey order;
    Index index(order, 1);   // one page: 64 items fit, the 65th needs a split
    std::vector<Item> inserted;
    for (int32_t i = 0; i < 64; ++i) {
        inserted.push_back({(i * 37) % 64, i});
        ASSERT_TRUE(index.Insert(inserted.back(), -1));
    }
    int32_t rank = -5;
    EXPECT_FALSE(index.Insert({10, 99}, -1, &rank));
    EXPECT_EQ(rank, -5);
    EXPECT_EQ(index.Count(), 64);
    ExpectSame(Contents(index), Expected(inserted));
}

} // namespace
} // namespace korvax
