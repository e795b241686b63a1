// Placing batches of entries into a view: entries wait for their category,
// parents that are missing or form a cycle put categories at the top level.

#include <gtest/gtest.h>

#include "korvax/core/db_manager.h"

namespace korvax {
namespace {

class ViewInsertTest : public testing::Test {
protected:
    TDBCategoryData* category(int32_t parentKey)
    {
        TDBCategoryDef* def = db.NewCategoryDef(parentKey, "K");
        return db.NewEntry(def->key, db.NewRecordData("")->dataKey, true, -1, -1);
    }
    TDBCategoryData* record(int32_t categoryKey)
    {
        return db.NewEntry(categoryKey, db.NewRecordData("r")->dataKey, false, -1, -1);
    }
    // Pre-order ids with depths, every node of the default view.
    std::vector<std::pair<int32_t, int32_t>> shape()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        WalkBelow(db.DefaultView().root, [&](TDBNode& node) {
            out.emplace_back(node.id, node.depth);
            return true;
        });
        return out;
    }

    TDBManager db{1};
};

TEST_F(ViewInsertTest, EntriesWaitForTheirCategory)
{
    TDBCategoryData* top = category(-1);
    TDBCategoryData* sub = category(top->categoryKey);
    TDBCategoryData* inSub = record(sub->categoryKey);
    std::vector<TDBCategoryData*> batch{inSub, sub, top};
    db.InsertIntoViews(batch);
    EXPECT_TRUE(batch.empty());
    db.TidyViews();
    using Shape = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(shape(), (Shape{{top->id, 0}, {sub->id, 1}, {inSub->id, 2}}));
    EXPECT_EQ(inSub->node->parent, sub->node);
}

TEST_F(ViewInsertTest, MissingParentsAndCyclesEndAtTheTopLevel)
{
    TDBCategoryData* orphan = category(77);
    TDBCategoryData* first = category(-1);
    TDBCategoryData* second = category(first->categoryKey);
    // A damaged file: the two parents name each other.
    db.GetCategoryDef(first->categoryKey)->parentKey = second->categoryKey;
    TDBCategoryData* inSecond = record(second->categoryKey);
    TDBCategoryData* loose = record(-1);
    std::vector<TDBCategoryData*> batch{inSecond, second, first, orphan, loose};
    db.InsertIntoViews(batch);
    db.TidyViews();
    using Shape = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(shape(), (Shape{{orphan->id, 0}, {loose->id, 0}, {second->id, 0}, {first->id, 1}, {inSecond->id, 1}}));
    EXPECT_EQ(first->siblingPosition, 0);
    EXPECT_EQ(loose->siblingPosition, 1);
    EXPECT_EQ(second->siblingPosition, 2);
}

} // namespace
} // namespace korvax
