// A database linked to an SQL table: every change goes through the
// write-through first, and one it refuses is not made (or, for a delete of
// many entries, stops where it was refused with the views tidy).

#include <algorithm>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/hooks.h"
#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

// Answers yes until the call numbered `refuseAt` (from 1; 0 never refuses).
struct ScriptedTable : SqlWriteThrough {
    int calls = 0;
    int refuseAt = 0;
    std::vector<std::string> asked;

    bool Answer(const char* what)
    {
        asked.emplace_back(what);
        // The count goes up before the comparison, so the first call is number 1 and a refuseAt of
        // 0 never matches. Only the matching call is refused; later ones get yes again until a
        // test sets calls back to 0.
        return ++calls != refuseAt;
    }
    bool InsertRecord(TDBManager&, void*, TDBCategoryData&) override { return Answer("insert"); }
    bool DeleteRecord(TDBManager&, void*, TDBCategoryData&) override { return Answer("delete"); }
    bool UpdateValue(TDBManager&, void*, std::string_view, int32_t, const TDBFieldInfo&) override
    {
        return Answer("update");
    }
    bool AddField(TDBManager&, void*, const TDBFieldInfo&) override { return Answer("add field"); }
    bool DeleteField(TDBManager&, void*, const TDBFieldInfo&) override { return Answer("delete field"); }
    bool ChangeField(TDBManager&, void*, const TDBFieldInfo&, const TDBFieldInfo&) override
    {
        return Answer("change field");
    }
};

std::vector<int32_t> g_kinds;
int32_t RecordKind(intptr_t, NotifyEvent* event)
{
    g_kinds.push_back(event->kind);
    return 1;
}

class SqlWriteThroughTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        name = addField("Name");
        // The tree is built before the table is linked, so none of its inserts are asked about or
        // counted.
        buildTree();
        previous = SetSqlWriteThrough(&table);
        manager().LinkSqlTable({.connection = 1});
        g_kinds.clear();
    }
    void TearDown() override
    {
        KORVAX_SetNotification(nullptr, 0);
        // The write-through is shared beyond this fixture and points at its member table, so the
        // earlier one must be back before the fixture is destroyed.
        SetSqlWriteThrough(previous);
        TreeTest::TearDown();
    }

    ScriptedTable table;
    SqlWriteThrough* previous = nullptr;
    int32_t name = -1;
};

TEST_F(SqlWriteThroughTest, RefusedAddsAndChangesAreNotMade)
{
    const Ids before = tree();
    table.refuseAt = 1;
    EXPECT_EQ(addRecord(A, "neu"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_INSERT);
    EXPECT_EQ(tree(), before) << "the refused record is taken back";
    // The seven entries buildTree makes: A, a1, B, b1, a2, r1 and E.
    EXPECT_EQ(manager().EntryCount(), 7);

    // Sets the count back so that the next question is number 1 again and is refused too.
    table.calls = 0;
    FieldDesc d = desc("Neu");
    EXPECT_EQ(KORVAX_AddField(db, &d, -1, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_ADD_FIELD);
    EXPECT_EQ(KORVAX_GetFieldSize(db), 1);

    table.calls = 0;
    // a1 was made while no table was linked and so has no row key from an insert. It gets one
    // here, as a record with a row in the table would have.
    manager().GetEntry(a1)->sqlRowKey = 5;
    EXPECT_EQ(KORVAX_SetData(db, name, "neu", a1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_UPDATE);
    EXPECT_STREQ(KORVAX_GetData(db, name, a1, 0, 0), "");

    table.refuseAt = 0;
    EXPECT_EQ(KORVAX_SetData(db, name, "neu", a1, 0, nullptr, nullptr), 1);
    EXPECT_STREQ(KORVAX_GetData(db, name, a1, 0, 0), "neu");
    EXPECT_GE(addRecord(A, "neu"), 0);
}

TEST_F(SqlWriteThroughTest, ARefusedDeleteStopsThereWithTheViewsTidyAndTheHostTold)
{
    KORVAX_SetNotification(&RecordKind, 0);
    // Children go before the category holding them: a2 goes, b1 is
    // refused, so B keeps its child and nothing hangs without its category.
    table.refuseAt = 2;
    EXPECT_EQ(KORVAX_DeleteRecord(db, A, 6, 0, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_DELETE);
    // The delete works from the last child to the first: a2 is call 1 and b1 is call 2. Nothing is
    // asked after the refusal, so B, a1 and A are never tried.
    EXPECT_EQ(table.calls, 2);
    EXPECT_EQ(tree(), (Ids{A, a1, B, b1, r1, E}));
    EXPECT_EQ(manager().GetEntry(a2), nullptr);
    EXPECT_EQ(KORVAX_GetItemCount(db), 3) << "A, B and E stand in the tidy view";
    // The call failed as a whole, but a2 is really gone. The database must therefore count as
    // modified and the host must hear of the deletion, or both would keep an outdated picture.
    EXPECT_TRUE(manager().IsModified());
    EXPECT_NE(std::find(g_kinds.begin(), g_kinds.end(), KORVAX_NOTIFY_DELETED), g_kinds.end());
}

TEST_F(SqlWriteThroughTest, WithoutALinkedTableNothingIsAskedAndWithoutAWriteThroughEverythingIsRefused)
{
    manager().LinkSqlTable({});
    EXPECT_GE(addRecord(A, "neu"), 0);
    EXPECT_EQ(KORVAX_SetData(db, name, "x", a1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(KORVAX_DeleteRecord(db, a2, 0, 0, nullptr, 1), 1);
    // The list takes down each question before it is answered, so an empty list means that none
    // was put, not merely that none was refused.
    EXPECT_TRUE(table.asked.empty());

    manager().LinkSqlTable({.connection = 1});
    // A linked table with nobody to write to it must not drift away from the database, so changes
    // are refused with the same errors as when the table says no.
    SetSqlWriteThrough(nullptr);
    EXPECT_EQ(addRecord(A, "neu"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_INSERT);
    EXPECT_EQ(KORVAX_DeleteRecord(db, a1, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_SQL_DELETE);
}

} // namespace
} // namespace korvax::test
