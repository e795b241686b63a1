// Moving, renaming, opening and closing entries.

#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

// Moves, renames, opens and closes entries of a small tree and checks the default view, a named
// view and the stored positions and keys. A holds a1, B and a2; B holds b1; r1 and the empty
// category E follow A at the top level. The id -2 stands for the root. MoveChild takes steps or a
// target entry, while SetCategoryInfo combines name, open state and move in one call, where a null
// pointer leaves that part alone.
class MoveTest : public TreeTest {
protected:
    // The second view exists before any move, so every move has to keep two views in step. The
    // flag is cleared last, so that building the tree does not count as a change.
    void SetUp() override
    {
        TreeTest::SetUp();
        buildTree();
        ASSERT_EQ(KORVAX_CreateView(db, "Zweite", 3), 1);
        manager().ClearModified();
    }
    // Passes null for the name and the open state, so that only the move part of
    // KORVAX_SetCategoryInfo runs.
    int32_t moveInto(int32_t id, int32_t parent, const int32_t* position, int32_t type, int32_t* reached,
                     int32_t testOnly = 0)
    {
        return KORVAX_SetCategoryInfo(db, id, nullptr, nullptr, &parent, position, type, reached, testOnly, 0);
    }
};

TEST_F(MoveTest, StepsInTreeOrder)
{
    struct Case {
        const char* what;
        int32_t id, target, kind;
        Ids tree;
    };
    // Target -8 steps up and -7 steps down; other targets are entries. Kind 3 steps over
    // categories and records, kind 2 over records only: a2 going up passes B and lands before a1.
    // Dropped on a category, an entry becomes its first child; dropped on a record, it takes the
    // place in front of it.
    const Case cases[] = {
        {"up from the first goes to the end", A, -8, 3, {r1, E, A, a1, B, b1, a2}},
        {"down from the last goes to the front", E, -7, 3, {E, A, a1, B, b1, a2, r1}},
        {"down into the next category", r1, -7, 3, {A, a1, B, b1, a2, E, r1}},
        {"up out of a category", a1, -8, 3, {a1, A, B, b1, a2, r1, E}},
        {"down out of a category", a2, -7, 3, {A, a1, B, b1, a2, r1, E}},
        {"up among records", a2, -8, 2, {A, a2, a1, B, b1, r1, E}},
        {"onto a category", r1, B, 3, {A, a1, B, r1, b1, a2, E}},
        {"onto a record", r1, a1, 3, {A, r1, a1, B, b1, a2, E}},
        {"onto the root", b1, -2, 3, {b1, A, a1, B, a2, r1, E}},
    };
    for (const Case& c : cases) {
        // Each case needs the untouched tree. The table took its ids from the tree built first, so
        // every rebuild has to hand out the same ids.
        SetUp();
        EXPECT_EQ(KORVAX_MoveChild(db, c.id, c.target, c.kind), 1) << c.what;
        EXPECT_EQ(tree(), c.tree) << c.what;
        EXPECT_EQ(tree(-2, 1), c.tree) << c.what << " (named view)";
        EXPECT_EQ(manager().CurrentEntry(), c.id) << c.what;
        EXPECT_TRUE(manager().IsModified()) << c.what;
        // The stored positions at the top level must run 0, 1, 2 and so on without a gap, in the
        // order shown.
        for (size_t i = 0; i < children(-2).size(); ++i)
            EXPECT_EQ(storedPosition(children(-2)[i]), static_cast<int32_t>(i)) << c.what;
        TearDown();
    }
}

TEST_F(MoveTest, DownOutOfACategoryLandsAfterIt)
{
    ASSERT_EQ(KORVAX_MoveChild(db, a2, -7, 3), 1);
    EXPECT_EQ(children(-2), (Ids{A, a2, r1, E}));
    // A record at the top level carries the root's key -2 as its category.
    EXPECT_EQ(manager().GetEntry(a2)->categoryKey, -2);
    EXPECT_EQ(info(a2).depth, 0);
    // Records are numbered through the tree and categories are not counted: a1 is 1, b1 is 2, a2
    // is 3 and r1 is 4.
    EXPECT_EQ(number(a2), 3);
    EXPECT_EQ(number(r1), 4) << "renumbered after the move";
}

TEST_F(MoveTest, RefusedMovesChangeNothing)
{
    const int32_t bId = B;
    // B lies inside A, so this move would cut both off from the tree. SetCategoryInfo reports it
    // with code 19, while MoveChild refuses the same move without one.
    EXPECT_EQ(moveInto(A, bId, nullptr, 1, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 19);
    EXPECT_EQ(KORVAX_MoveChild(db, A, B, 3), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0) << "refused without a code";
    EXPECT_EQ(KORVAX_MoveChild(db, A, A, 3), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(moveInto(r1, a1, nullptr, 1, nullptr), 0) << "type 1 onto a record";
    EXPECT_EQ(KORVAX_GetLastError(), 19);
    EXPECT_EQ(moveInto(r1, a1, nullptr, 0, nullptr), 0) << "a record takes no children, put back";
    EXPECT_EQ(KORVAX_GetLastError(), 19);
    // The named view is checked too, because an entry put back after a failed move has to return
    // to its old place in both views.
    EXPECT_EQ(tree(-2, 1), (Ids{A, a1, B, b1, a2, r1, E}));
    EXPECT_EQ(number(r1), 4);
    EXPECT_EQ(KORVAX_MoveChild(db, -1, A, 3), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_MoveChild(db, A, 99, 3), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(tree(), (Ids{A, a1, B, b1, a2, r1, E}));
    EXPECT_FALSE(manager().IsModified());

    // Parts done before the failing one stay done, unmarked.
    EXPECT_EQ(KORVAX_SetCategoryInfo(db, A, "Neu", nullptr, &bId, nullptr, 1, nullptr, 0, 0), 0);
    // The name is set before the move is tried, so it stays when the move into B is refused. The
    // modified mark belongs to the successful end of the call and is not reached.
    EXPECT_EQ(info(A).name, "Neu");
    EXPECT_FALSE(manager().IsModified());
}

TEST_F(MoveTest, TestOnlyChecksAndChangesNothing)
{
    int32_t reached = -9;
    // The last argument asks for the check alone: the answer is 1 because the move would be
    // allowed, and r1 stays where it is.
    EXPECT_EQ(moveInto(r1, A, nullptr, 1, &reached, 1), 1);
    EXPECT_EQ(tree(), (Ids{A, a1, B, b1, a2, r1, E}));
    EXPECT_TRUE(manager().IsModified());
}

TEST_F(MoveTest, PlacedFirstInACategory)
{
    const int32_t zero = 0;
    int32_t reached = -9;
    ASSERT_EQ(moveInto(r1, A, &zero, 1, &reached), 1);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(children(A), (Ids{r1, a1, B, a2}));
    EXPECT_EQ(children(A, {.view = 1}), (Ids{r1, a1, B, a2}));
    EXPECT_EQ(storedPosition(r1), 0);
    EXPECT_EQ(storedPosition(a1), 1);
    // A record stores the key of the category it lies in, so r1 must now have the key of A.
    EXPECT_EQ(manager().GetEntry(r1)->categoryKey, manager().GetEntry(A)->categoryKey);
    // r1 now comes first, followed by a1, b1 and a2 as 2, 3 and 4.
    EXPECT_EQ(number(r1), 1);
    EXPECT_EQ(number(a2), 4);
    // The positions of B and a2, further back in the category, are checked only after this call.
    manager().TidyViews();
    EXPECT_EQ(storedPosition(B), 2);
    EXPECT_EQ(storedPosition(a2), 3);
}

TEST_F(MoveTest, MoveNextToAnEntryAndOutOfTheTree)
{
    const int32_t one = 1;
    int32_t reached = -9;
    // The target is a record, so E goes into the category of b1, directly in front of it. Its
    // depth becomes 2, below A at 0 and B at 1.
    ASSERT_EQ(moveInto(E, b1, nullptr, 2, &reached), 1) << "type 2: next to b1";
    EXPECT_EQ(children(B), (Ids{E, b1}));
    EXPECT_EQ(manager().GetCategoryDef(manager().GetEntry(E)->categoryKey)->parentKey,
              manager().GetEntry(B)->categoryKey);
    EXPECT_EQ(info(E).depth, 2);
    ASSERT_EQ(moveInto(E, -1, &one, 1, &reached), 1) << "no parent: top level";
    EXPECT_EQ(children(-2), (Ids{A, E, r1}));
    // A category at the top level has the parent key -1, unlike a record there, whose category key
    // is -2.
    EXPECT_EQ(manager().GetCategoryDef(manager().GetEntry(E)->categoryKey)->parentKey, -1);
}

TEST_F(MoveTest, OpeningAndClosing)
{
    // The open state is passed by address, since a null pointer means that it is not to be
    // changed.
    const int32_t closed = 0, open = 1;
    EXPECT_EQ(KORVAX_SetCategoryInfo(db, r1, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 10) << "a record at the top level";
    // The last argument is the view, and there is no view 5.
    EXPECT_EQ(KORVAX_SetCategoryInfo(db, A, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 5), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 12);

    // For a record inside a category the stored state goes to that category, here A, while the
    // record's own node shows it in the view.
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, a1, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(info(a1).expanded, 1);
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, a1, nullptr, &closed, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_FALSE(manager().GetCategoryDef(manager().GetEntry(A)->categoryKey)->expanded)
        << "the record's category stores the state";
    EXPECT_EQ(info(A).expanded, 1) << "its node stays open";

    ASSERT_EQ(KORVAX_SetCategoryInfo(db, -2, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 1), 1);
    EXPECT_EQ(info(-2, 1).expanded, 1);
    EXPECT_EQ(number(A, 1), 0) << "the named view numbers once its root is open";
    // Closing the root in view 0 is kept in the file state, and a listing of open branches then
    // finds nothing below it.
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, -2, nullptr, &closed, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_FALSE(manager().FileState().rootExpanded);
    EXPECT_EQ(children(-2, {.onlyExpanded = true}), Ids{});
}

TEST_F(MoveTest, RenameSetsNameOrTitle)
{
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, A, "Konten", nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, a1, "Miete", nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(info(A).name, "Konten");
    // For a category the new name must also reach the stored definition, not just the node shown
    // in the view.
    EXPECT_EQ(manager().GetCategoryDef(manager().GetEntry(A)->categoryKey)->fallbackName, "Konten");
    EXPECT_EQ(info(a1).name, "Miete");
    EXPECT_TRUE(manager().IsModified());
    EXPECT_EQ(KORVAX_SetCategoryInfo(db, 99, "X", nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

} // namespace
} // namespace korvax::test
