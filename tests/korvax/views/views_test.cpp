// Named views, the default view's kind, and seeking in tree order.

#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

class ViewsTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        buildTree();
    }
};

// A second CreateView with the same name in other case returns the existing view's number and
// leaves its kind alone. New names get the next number, counting from 1, because 0 is the default
// view.
TEST_F(ViewsTest, NamedViewsAreFoundByNameInAnyCase)
{
    EXPECT_EQ(KORVAX_CreateView(db, "Liste", 1), 1);
    EXPECT_EQ(KORVAX_CreateView(db, "LISTE", 2), 1);
    EXPECT_EQ(manager().View(1)->kind, 1) << "kind stays";
    EXPECT_EQ(KORVAX_CreateView(db, "Andere", 3), 2);
    EXPECT_EQ(children(-2, {.view = 1}), (Ids{A, r1, E}));
    // View 1 has kind 1, yet its lists still hold records, and b1 appears although B is closed.
    EXPECT_EQ(tree(A, 1), (Ids{a1, B, b1, a2}));

    // New entries go into every view at once.
    const int32_t a3 = addRecord(A, "a3");
    // a3 was added after both views existed; it stands last among A's children in view 2 as well.
    EXPECT_EQ(children(A, {.view = 2}), (Ids{a1, B, a2, a3}));
    EXPECT_EQ(info(a3, 2).depth, 1);

    EXPECT_EQ(KORVAX_HasMember(db, 99), 0);
    EXPECT_EQ(KORVAX_CreateView(reinterpret_cast<KORVAX_DB>(0x5A5A), "X", 1), -1);
    EXPECT_EQ(KORVAX_GetItemCount(reinterpret_cast<KORVAX_DB>(0x5A5A)), -1);
    // The 5 was there before the two calls on a handle that is no database. They answer -1 without
    // replacing it, unlike KORVAX_Seek, which sets 1 for such a handle.
    EXPECT_EQ(KORVAX_GetLastError(), 5) << "the last error stays";
    EXPECT_EQ(KORVAX_GetItemCount(db), 3);
}

// For the default view CreateView returns 0 and does change the kind, where a named view keeps its
// own. The running numbers follow the kind: at first A, a1, B count 0, 1, 2; with kind 1 only A,
// B, E count, as 0, 1, 2.
TEST_F(ViewsTest, DefaultViewOfCategoriesNumbersCategories)
{
    EXPECT_EQ(number(B), 2);
    EXPECT_EQ(KORVAX_CreateView(db, "", 1), 0);
    EXPECT_EQ(number(A), 0);
    EXPECT_EQ(number(B), 1);
    EXPECT_EQ(number(E), 2);
    // In tree order a2 follows B, whose number is 1, so a2 shows 1 too.
    EXPECT_EQ(number(a2), 1) << "a record shows the category number before it";
    EXPECT_EQ(info(-2).childCount, 2) << "only categories count";
    EXPECT_EQ(KORVAX_CreateView(db, nullptr, 2), 0);
    // Only records count now: a1 is 0 and b1 is 1, although B is closed.
    EXPECT_EQ(number(b1), 1) << "a view of records numbers inside closed categories";
}

// Each case is traced over the tree order A, a1, B, b1, a2, r1, E. Forward steps go into the
// closed B, backward steps pass over its content, so a1 plus two is b1 while a2 minus one is B.
TEST_F(ViewsTest, SeekInTreeOrder)
{
    struct Case {
        const char* what;
        // With tree 0 the steps stay among the siblings, and wrap then returns to the first of
        // them. Kind 1 stops at categories, 2 at records, 3 at both.
        int32_t start, delta, wrap, tree, kind;
        int32_t expected;
    };
    // Without a start (-1) the direction alone picks the first or last entry; the answer can then
    // be A even when the kind asks for records.
    const Case cases[] = {
        {"wraps to the first", E, 1, 1, 1, 3, A},
        {"no wrap at the end", E, 1, 0, 1, 3, -1},
        {"next in tree order", a2, 1, 0, 1, 3, r1},
        {"enters a closed category", B, 1, 0, 1, 3, b1},
        {"back over a closed category", a2, -1, 0, 1, 3, B},
        {"back from the first wraps", A, -1, 1, 1, 3, E},
        {"two steps", a1, 2, 0, 1, 3, b1},
        {"siblings only", a1, 1, 0, 0, 3, B},
        {"siblings wrap in the parent", a2, 1, 1, 0, 3, a1},
        {"siblings end", a2, 1, 0, 0, 3, -1},
        {"records step over categories", a1, 1, 0, 1, 2, b1},
        {"categories step over records", A, 1, 0, 1, 1, B},
        {"no start: first", -1, 1, 0, 1, 2, A},
        {"no start: last", -1, -1, 0, 1, 3, E},
        {"no step", a2, 0, 0, 1, 3, a2},
    };
    for (const Case& c : cases) {
        const int32_t before = manager().CurrentEntry();
        int32_t owner = -9;
        EXPECT_EQ(KORVAX_Seek(db, c.start, c.delta, c.wrap, c.tree, 1, &owner, c.kind, 0), c.expected) << c.what;
        // A successful seek resets the last error to 0, and one that finds nothing leaves 5.
        EXPECT_EQ(KORVAX_GetLastError(), c.expected == -1 ? 5 : 0) << c.what;
        EXPECT_EQ(manager().CurrentEntry(), before) << c.what;
    }
}

// Ids from -3 down are positions relative to the current entry. For a2 they give its parent A, a2
// itself, the very last entry e1, the first sibling a1, the next entry r1 and the previous one B;
// -9 names no position.
TEST_F(ViewsTest, PositionIdsResolveInTheDefaultView)
{
    const int32_t e1 = addRecord(E, "e1");
    // With E closed, stepping back from A wraps to E, while -5 still reaches e1 inside it.
    setOpen(E, false);
    struct Case {
        int32_t current;
        int32_t id;
        int32_t expected;
    };
    const Case cases[] = {
        {a2, -3, A},  {a2, -4, a2}, {a2, -5, e1}, {a2, -6, a1}, {a2, -7, r1}, {a2, -8, B},
        {r1, -6, A},  {e1, -7, A},  {A, -8, E},   {-2, -7, A},  {-2, -8, e1}, {a2, -9, -1},
    };
    for (const Case& c : cases) {
        // The current entry is set anew for each case, since the position ids are resolved against
        // it. The step of 0 below makes the resolved id itself the answer.
        manager().SetCurrentEntry(c.current);
        EXPECT_EQ(KORVAX_Seek(db, c.id, 0, 0, 1, 1, nullptr, 3, 0), c.expected) << c.current << " " << c.id;
        EXPECT_EQ(manager().CurrentEntry(), c.current) << "peeking leaves the current entry";
    }
}

TEST_F(ViewsTest, SeekSelectsAndFillsTheOwner)
{
    int32_t owner = -9;
    // The sixth argument is 0 here, so the entry found also becomes the current one. B is a
    // category and is its own owner; for a record the owner is the category that holds it.
    EXPECT_EQ(KORVAX_Seek(db, a1, 1, 0, 1, 0, &owner, 3, 0), B);
    EXPECT_EQ(manager().CurrentEntry(), B);
    EXPECT_EQ(owner, B);
    // -4 starts at the current entry B, and two steps lead over b1 to a2.
    EXPECT_EQ(KORVAX_Seek(db, -4, 2, 0, 1, 0, &owner, 3, 1), a2);
    EXPECT_EQ(owner, A);
    EXPECT_EQ(KORVAX_Seek(db, r1, 0, 0, 1, 1, &owner, 3, 0), r1);
    // A record at the top level is owned by the root, -2.
    EXPECT_EQ(owner, -2);
    // Seeking to -1 without a step clears the current entry.
    EXPECT_EQ(KORVAX_Seek(db, -1, 0, 0, 1, 0, nullptr, 3, 0), -1);
    EXPECT_EQ(manager().CurrentEntry(), -1);
    EXPECT_EQ(KORVAX_Seek(reinterpret_cast<KORVAX_DB>(0x5A5A), A, 1, 0, 1, 0, nullptr, 3, 0), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

// With wrap the search for a record passes L and K and ends at the start itself, so the only
// record is its own next one. Without wrap the same step finds nothing.
TEST_F(EngineTest, SeekForTheOnlyRecordComesBackToIt)
{
    const int32_t category = KORVAX_AddCategory(db, -2, "K");
    const int32_t record = addRecord(category);
    KORVAX_AddCategory(db, -2, "L");
    EXPECT_EQ(KORVAX_Seek(db, record, 1, 1, 1, 1, nullptr, 2, 0), record);
    EXPECT_EQ(KORVAX_Seek(db, record, 1, 0, 1, 1, nullptr, 2, 0), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    // Backward steps never enter the closed category again, so the round
    // cannot pass the start; it still ends there.
    const int32_t open = 1;
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, -2, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(KORVAX_Seek(db, record, -1, 1, 1, 1, nullptr, 2, 0), record);
}

} // namespace
} // namespace korvax::test
