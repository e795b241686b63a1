// A chain of categories far deeper than any stack would hold with one frame
// per level: every walk over the tree goes through it without recursion.

#include <memory>

#include "korvax/core/db_pool.h"
#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

// Builds a chain of 100000 nested categories directly in the manager's tables and then runs the
// public tree calls over it: listing, entry info, ancestry, seeking, the build callback, creating
// a view, moving and deleting. A walk that used one stack frame per level would be at risk of
// overflowing here. Later checks rely on the chain staying whole until the move near the end.
constexpr int32_t kDepth = 100000;

TEST(DeepTreeTest, WalksNeverRecurse)
{
    KORVAX_CloseAllDBs();
    TDBManager* manager = TDBPoolManager::Instance().AddUnnamed(std::make_unique<TDBManager>(2));
    KORVAX_DB db = reinterpret_cast<KORVAX_DB>(manager);
    // Built straight into the tables, parents first, as a file would be.
    std::vector<TDBCategoryData*> batch;
    // The first category hangs below -1, and each new key becomes the parent of the next, so every
    // pass adds one level.
    int32_t parentKey = -1;
    for (int32_t i = 0; i < kDepth; ++i) {
        TDBCategoryDef* def = manager->NewCategoryDef(parentKey, "K");
        def->expanded = true;
        parentKey = def->key;
        batch.push_back(manager->NewEntry(def->key, manager->NewRecordData("")->dataKey, true, -1, -1));
    }
    manager->DefaultView().root.expanded = true;
    manager->InsertIntoViews(batch);
    manager->TidyViews();
    // Entry ids count up from 0, so the last is 99999. With one entry per level, that is also its
    // depth and running number.
    const int32_t deepest = kDepth - 1;

    int32_t count = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 1, &count, &ids, 3, nullptr, 0), 1);
    EXPECT_EQ(count, kDepth);
    EXPECT_EQ(ids[count - 1], deepest);
    KORVAX_GetCategoryDeleteChildList(ids);

    int32_t depth = -1, number = -1;
    CategoryInfo info{};
    info.depth = &depth;
    info.runningNumber = &number;
    ASSERT_EQ(KORVAX_GetCategoryInfo(db, deepest, &info), 1);
    EXPECT_EQ(depth, deepest);
    EXPECT_EQ(number, deepest);
    EXPECT_EQ(KORVAX_IsChildOf(db, 0, deepest), 1);
    EXPECT_EQ(KORVAX_Seek(db, -5, 0, 0, 1, 1, nullptr, 3, 0), deepest);

    int32_t shown = 0;
    // Without captures the lambda converts to a plain callback, so the counter travels through the
    // user argument.
    const auto countShown = [](intptr_t parent, int32_t, int32_t, int32_t, intptr_t user) -> intptr_t {
        ++*reinterpret_cast<int32_t*>(user);
        return parent;
    };
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 0, countShown, reinterpret_cast<intptr_t>(&shown), 0, -1), 1);
    EXPECT_EQ(shown, kDepth);
    EXPECT_EQ(KORVAX_CreateView(db, "Zweite", 3), 1);

    // Moving the deepest entry to the root first takes it out of the chain, so deleting entry 0
    // with everything below it leaves exactly one category.
    EXPECT_EQ(KORVAX_MoveChild(db, deepest, -2, 3), 1);
    EXPECT_EQ(KORVAX_DeleteRecord(db, 0, 6, 0, nullptr, 1), 1);
    int32_t categories = -1;
    KORVAX_CountEntries(db, &categories, nullptr);
    EXPECT_EQ(categories, 1);
    KORVAX_CloseAllDBs();
}

} // namespace
} // namespace korvax::test
