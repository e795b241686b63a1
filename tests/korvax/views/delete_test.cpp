// Deleting entries with what lies below them, and emptying a database.

#include <tuple>

#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

// Every test starts on the same seven entries: A holding a1, B with b1 inside, and a2, then r1 and
// E at the top level. B is closed in the view, which matters wherever a test steps through entries
// or reads running numbers.
class DeleteTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        buildTree();
        // Building the tree changes the database, so the flag is cleared here; from then on
        // IsModified tells whether the test's own call changed anything.
        manager().ClearModified();
    }
    // Asks the manager by id and not a view, so an entry merely missing from a list can be told
    // from a deleted one.
    bool exists(int32_t id) { return manager().GetEntry(id) != nullptr; }
};

TEST_F(DeleteTest, ModesDecideWhatIsDeletedAndWhatGoesToTheTop)
{
    struct Case {
        const char* what;
        int32_t id;
        int32_t mode;
        Ids tree;
        Ids gone;
    };
    // Lifted entries end up at the front of the top level in reverse order, as if each were put
    // first in turn. Mode 0 on A lifts a1, B and a2, which gives a2, B, a1 before r1, with b1
    // still under B. Mode 2 also deletes B, so b1 is lifted on its own between a1 and a2. On the
    // root, mode 4 turns A, E into E, A.
    const Case cases[] = {
        {"mode 6: everything below", A, 6, {r1, E}, {A, a1, B, b1, a2}},
        {"mode 0: direct children to the top", A, 0, {a2, B, b1, a1, r1, E}, {A}},
        {"mode 4: direct records deleted, categories lifted", A, 4, {B, b1, r1, E}, {A, a1, a2}},
        {"mode 2: categories at every depth deleted, records lifted", A, 2, {a2, b1, a1, r1, E}, {A, B}},
        {"root, mode 4: top-level records", -2, 4, {E, A, a1, B, b1, a2}, {r1}},
        {"root, mode 6: all", -2, 6, {}, {A, a1, B, b1, a2, r1, E}},
        {"a record", a2, 0, {A, a1, B, b1, r1, E}, {a2}},
    };
    for (const Case& c : cases) {
        // A delete uses up the tree, so each case gets a fresh one. The table took its ids before
        // the loop and relies on every rebuild giving out the same ones.
        SetUp();
        EXPECT_EQ(KORVAX_DeleteRecord(db, c.id, c.mode, 0, nullptr, 1), 1) << c.what;
        EXPECT_EQ(tree(), c.tree) << c.what;
        for (int32_t id : c.gone)
            EXPECT_FALSE(exists(id)) << c.what << ": " << id;
        EXPECT_TRUE(manager().IsModified()) << c.what;
        // Stored positions follow the default view after the tidying pass.
        for (size_t i = 0; i < children(-2).size(); ++i)
            EXPECT_EQ(storedPosition(children(-2)[i]), static_cast<int32_t>(i)) << c.what;
        TearDown();
    }
}

TEST_F(DeleteTest, LiftedEntriesTakeTheTopLevelKey)
{
    ASSERT_EQ(KORVAX_DeleteRecord(db, A, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(manager().GetEntry(a1)->categoryKey, -2);
    // A record's categoryKey names its parent, but a category's leads to its own definition, and
    // the parent stands there as parentKey.
    EXPECT_EQ(manager().GetCategoryDef(manager().GetEntry(B)->categoryKey)->parentKey, -2);
    EXPECT_EQ(info(B).depth, 0);
    // b1 was not lifted itself; it moves from depth 2 to 1 because B above it went from 1 to 0.
    EXPECT_EQ(info(b1).depth, 1);
    EXPECT_EQ(KORVAX_GetItemCount(db), 2) << "B and E stand in the view";
}

TEST_F(DeleteTest, CurrentEntryBecomesTheOneBefore)
{
    ASSERT_EQ(KORVAX_DeleteRecord(db, a2, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(manager().CurrentEntry(), B) << "backwards over the closed category";
    // The id -4 stands for the current entry, here B, so B goes together with b1 and the step back
    // lands on a1.
    ASSERT_EQ(KORVAX_DeleteRecord(db, -4, 6, 0, nullptr, 1), 1);
    EXPECT_EQ(manager().CurrentEntry(), a1);
    ASSERT_EQ(KORVAX_DeleteRecord(db, -2, 6, 0, nullptr, 1), 1);
    EXPECT_EQ(manager().CurrentEntry(), -1);
    const int32_t only = addRecord(-2);
    ASSERT_EQ(KORVAX_DeleteRecord(db, only, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(manager().CurrentEntry(), -1) << "the only entry is gone, no id left to name";
}

TEST_F(DeleteTest, WithoutTidyingDeletedEntriesLeaveEveryView)
{
    ASSERT_EQ(KORVAX_CreateView(db, "Zweite", 3), 1);
    ASSERT_EQ(KORVAX_DeleteRecord(db, a1, 0, 0, nullptr, 0), 1);
    ASSERT_EQ(KORVAX_DeleteRecord(db, r1, 0, 0, nullptr, 0), 1);
    for (int32_t view : {0, 1}) {
        EXPECT_EQ(children(A, {.view = view}), (Ids{B, a2})) << view;
        EXPECT_EQ(children(-2, {.view = view}), (Ids{A, E})) << view;
    }
    // A is 0, B is 1 and a2 is 2; b1 takes no number because B is closed.
    EXPECT_EQ(number(a2), 2) << "numbers follow at once";
}

TEST_F(DeleteTest, TemporaryEntriesGoWithTheirCategory)
{
    const int32_t draft = KORVAX_AddRecord(db, B, "Entwurf", 1, nullptr, -1, 0, nullptr);
    EXPECT_EQ(children(B), (Ids{b1})) << "temporary entries are not listed";
    ASSERT_EQ(KORVAX_DeleteRecord(db, B, 0, 0, nullptr, 1), 1);
    EXPECT_FALSE(exists(draft));
    EXPECT_TRUE(exists(b1));
    EXPECT_EQ(tree(), (Ids{b1, A, a1, a2, r1, E}));
    int32_t categories = -1, records = -1;
    KORVAX_CountEntries(db, &categories, &records);
    // The four are b1, a1, a2 and r1.
    EXPECT_EQ(records, 4);
}

TEST_F(DeleteTest, Failures)
{
    EXPECT_EQ(KORVAX_DeleteRecord(db, -1, 6, 0, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_DeleteRecord(db, 99, 6, 0, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_DeleteRecord(reinterpret_cast<KORVAX_DB>(0x5A5A), A, 6, 0, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The refused calls must leave no trace, neither in the modified flag nor in the tree.
    EXPECT_FALSE(manager().IsModified());
    EXPECT_EQ(tree().size(), 7u);
}

TEST_F(DeleteTest, EmptyDataKeepsCountersAndOptionallyTheFields)
{
    addField("BETRAG", 1);
    ASSERT_EQ(KORVAX_EmptyData(db, 1), 1);
    int32_t categories = -1, records = -1;
    KORVAX_CountEntries(db, &categories, &records);
    EXPECT_EQ(categories + records, 0);
    EXPECT_EQ(tree(), Ids{});
    EXPECT_EQ(KORVAX_GetItemCount(db), 0);
    EXPECT_EQ(manager().CurrentEntry(), -1);
    EXPECT_EQ(KORVAX_GetFieldSize(db), 1);
    // The seven entries of the tree used up ids 0 to 6, and emptying does not set the counter
    // back.
    EXPECT_EQ(addRecord(-2), 7) << "ids are not given out again";
    ASSERT_EQ(KORVAX_EmptyData(db, 0), 1);
    EXPECT_EQ(KORVAX_GetFieldSize(db), 0);
    EXPECT_EQ(KORVAX_AddCategory(db, -2, "Neu"), 8);
}

} // namespace
} // namespace korvax::test

namespace korvax::test {
namespace {

// Events as the host sees them: (kind, entry, value 1, value 2).
std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> g_events;
int32_t g_answerDeleting = 1;
// A negative value leaves the mode as the caller passed it.
int32_t g_newMode = -1;

int32_t HearEvent(intptr_t, NotifyEvent* event)
{
    g_events.emplace_back(event->kind, event->entryId, event->value1, event->value2);
    // Kind 3 asks before the delete: value2 brings the mode in and takes a changed one back, and
    // the answer 0 refuses.
    if (event->kind == 3 && g_newMode >= 0)
        event->value2 = g_newMode;
    return event->kind == 3 ? g_answerDeleting : 1;
}

class DeleteEventsTest : public DeleteTest {
protected:
    void SetUp() override
    {
        DeleteTest::SetUp();
        g_events.clear();
        g_answerDeleting = 1;
        g_newMode = -1;
        // Set only after the tree is built, so that g_events holds nothing but the events of the
        // test.
        KORVAX_SetNotification(HearEvent, 0);
    }
    void TearDown() override
    {
        // Taken off before the database is torn down, so that HearEvent hears nothing from the
        // teardown or from later tests.
        KORVAX_SetNotification(nullptr, 0);
        DeleteTest::TearDown();
    }
    using Events = std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>;
};

TEST_F(DeleteEventsTest, EveryDeletedEntryThenTheTreeThenTheCurrentEntry)
{
    ASSERT_EQ(KORVAX_DeleteRecord(db, B, 6, 1, nullptr, 1), 1);
    // b1 is reported before B, the category that holds it, and the last event names a1, the new
    // current entry.
    EXPECT_EQ(g_events, (Events{{3, B, -10, 6}, {4, b1, -10, 0}, {4, B, -10, 0}, {9, B, -10, 0}, {2, a1, -10, 0}}));
}

TEST_F(DeleteEventsTest, TheHostRefusesOrChangesTheMode)
{
    g_answerDeleting = 0;
    EXPECT_EQ(KORVAX_DeleteRecord(db, A, 6, 1, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    EXPECT_EQ(tree().size(), 7u);
    EXPECT_FALSE(manager().IsModified());

    g_answerDeleting = 1;
    g_newMode = 0;
    ASSERT_EQ(KORVAX_DeleteRecord(db, A, 6, 1, nullptr, 1), 1);
    EXPECT_EQ(tree(), (Ids{a2, B, b1, a1, r1, E})) << "the contents were lifted, not deleted";

    // Without the ask flag the host is not asked.
    g_events.clear();
    ASSERT_EQ(KORVAX_DeleteRecord(db, r1, 0, 0, nullptr, 1), 1);
    // No kind 3 comes first, and a record ends with a second kind 4 where the category above had
    // kind 9. The entry before r1 is now the lifted a1.
    EXPECT_EQ(g_events, (Events{{4, r1, -10, 0}, {4, r1, -10, 0}, {2, a1, -10, 0}}));
}

} // namespace
} // namespace korvax::test
