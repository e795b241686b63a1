// Records and categories: one id space, parents, special ids, duplicates,
// membership and the tree test.

#include <cstring>
#include <string>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"

namespace korvax::test {
namespace {

// Adds, copies and looks up entries through the KORVAX exports and checks the outcome in the
// TDBManager behind the handle. Expected ids are written out as plain numbers: they come from one
// counter starting at 0, so adding or moving a call that creates an entry shifts the ids after it.
// As a parent, -2 stands for the top level. Error codes are read directly after the failing call.
// SpecialIdsTest builds on this fixture with a small fixed tree for the negative ids that stand
// for positions.
class RecordsTest : public EngineTest {
protected:
    TDBManager& manager() { return *FindDatabase(db); }
};

TEST_F(RecordsTest, RecordsAndCategoriesShareOneIdSpaceFrom0)
{
    EXPECT_EQ(addRecord(), 0);
    EXPECT_EQ(KORVAX_AddCategory(db, -2, "Konten"), 1);
    EXPECT_EQ(addRecord(1, "Kasse"), 2);
    EXPECT_EQ(manager().GetEntry(0)->categoryKey, -2);
    // A record holds the key of its category's definition, not the entry id; the category's own
    // entry holds the same key, which is what links the two.
    EXPECT_EQ(manager().GetEntry(2)->categoryKey, manager().GetEntry(1)->categoryKey);
    EXPECT_EQ(addRecord(-1), 3);
    EXPECT_EQ(manager().GetEntry(3)->categoryKey, -1);
    EXPECT_STREQ(manager().GetEntryName(1, true), "Konten");
    EXPECT_STREQ(manager().GetEntryName(2, true), "Kasse");
    // The flag decides what an unknown id gives: null when true, an empty text when false.
    EXPECT_EQ(manager().GetEntryName(9, true), nullptr);
    EXPECT_STREQ(manager().GetEntryName(9, false), "");
    EXPECT_EQ(manager().CurrentEntry(), 3);
    EXPECT_TRUE(manager().IsModified());
}

TEST_F(RecordsTest, ParentMustBeAnExistingCategory)
{
    const int32_t record = addRecord();
    struct Case {
        int32_t parent;
        int32_t error;
    };
    // A parent that exists but is a record gives 20, an id that does not exist gives 6; adding and
    // duplicating must agree on this.
    for (const Case c : {Case{record, 20}, Case{42, 6}}) {
        EXPECT_EQ(addRecord(c.parent), -1) << c.parent;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.parent;
        EXPECT_EQ(KORVAX_AddCategory(db, c.parent, "X"), -1) << c.parent;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.parent;
        EXPECT_EQ(KORVAX_DuplicateRecord(db, record, c.parent, nullptr), -1) << c.parent;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.parent;
    }
    // A refused call leaves no entry, record data or category behind and does not move the current
    // entry. The id 1 handed out below shows that no entry id was used up either.
    EXPECT_EQ(manager().EntryCount(), 1);
    EXPECT_EQ(manager().RecordDataCount(), 1);
    EXPECT_EQ(manager().CategoryCount(), 0);
    EXPECT_EQ(manager().CurrentEntry(), record);
    EXPECT_EQ(addRecord(-9), 1);   // ids below -8 stand for none
    EXPECT_EQ(KORVAX_AddCategory(nullptr, -2, "X"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(RecordsTest, InitialValueOfANewRecord)
{
    const int32_t number = addField("Betrag", kTypeNumber);
    FieldDesc date = desc("Datum", kTypeDate);
    // Adding the field writes its index back into the description, which is used as
    // date.fieldIndex below.
    KORVAX_AddField(db, &date, -1, 1);

    // The initial value passes through the field's number format: "1,5" is stored with a point and
    // two decimals.
    const int32_t a = KORVAX_AddRecord(db, -2, "A", 0, "1,5", number, 0, nullptr);
    EXPECT_EQ(raw(number, a), "1.50");
    const int32_t b = KORVAX_AddRecord(db, -2, "B", 0, "32.1.2007", date.fieldIndex, 0, nullptr);
    EXPECT_EQ(raw(date.fieldIndex, b), "32.1.2007");   // refused by the check: kept as given

    const int32_t dataKeys = manager().Counters().dataKey;
    // Only fields 0 and 1 exist. The failure comes after a data key was drawn but before an entry
    // id was, so the next record still gets id 2.
    EXPECT_EQ(KORVAX_AddRecord(db, -2, "C", 0, "x", 7, 0, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 2);
    EXPECT_EQ(manager().RecordDataCount(), 2);
    EXPECT_EQ(manager().Counters().dataKey, dataKeys + 1);   // the key stays used
    EXPECT_EQ(addRecord(), 2);
    // An initial value without a field index is ignored.
    EXPECT_EQ(raw(number, KORVAX_AddRecord(db, -2, "D", 0, "9", -1, 0, nullptr)), "");
}

TEST_F(RecordsTest, TemporaryRecordIsMarkedUntilItGetsAValue)
{
    addField("Name");
    const int32_t id = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
    // The mark is kept twice, on the entry and on its record data, and the first value has to
    // clear both. The pointer is held across SetData, so the same entry is looked at before and
    // after.
    const TDBCategoryData* entry = manager().GetEntry(id);
    EXPECT_TRUE(entry->temporary);
    EXPECT_TRUE(manager().GetRecordData(entry->dataKey)->temporary);
    ASSERT_EQ(KORVAX_SetData(db, 0, "x", id, 0, nullptr, nullptr), 1);
    EXPECT_FALSE(entry->temporary);
    EXPECT_FALSE(manager().GetRecordData(entry->dataKey)->temporary);
}

TEST_F(RecordsTest, DuplicateCopiesValuesButNotCountersOrReadOnlyFields)
{
    addField("Text");
    FieldDesc counter = desc("Nr", kTypeNumber);
    counter.counting = 1;
    KORVAX_AddField(db, &counter, -1, 1);
    FieldDesc fixed = desc("Fest");
    fixed.readOnly = 1;
    fixed.initialValue = "start";
    KORVAX_AddField(db, &fixed, -1, 1);

    const int32_t source = addRecord(-2, "Quelle");
    KORVAX_SetData(db, 0, "Inhalt", source, 0, nullptr, nullptr);
    // Written straight into the record data, so that the source no longer holds the initial value;
    // a copy that took the value over would show "geaendert" instead of "start".
    manager().GetRecordData(manager().GetEntry(source)->dataKey)->values.Set(2, "geaendert");
    KORVAX_SetSpecialData(db, 0, 5, source);

    const int32_t copy = KORVAX_DuplicateRecord(db, source, -2, "Kopie");
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(raw(0, copy), "Inhalt");
    EXPECT_EQ(raw(1, source), "1");
    // The counting field draws its next number for the copy, 2 after the source's 1.
    EXPECT_EQ(raw(1, copy), "2");
    EXPECT_EQ(raw(2, copy), "start");
    EXPECT_STREQ(manager().GetEntryName(copy, true), "Kopie");
    // The 5 set on the source is not carried over; -1 is what a record without special data gives.
    EXPECT_EQ(KORVAX_GetSpecialData(db, 0, copy), -1);
    EXPECT_EQ(manager().CurrentEntry(), copy);

    const int32_t category = KORVAX_AddCategory(db, -2, "K");
    EXPECT_GE(KORVAX_DuplicateRecord(db, category, -2, nullptr), 0);   // a category may be copied
    EXPECT_EQ(KORVAX_DuplicateRecord(db, 99, -2, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_DuplicateRecord(db, -1, -2, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

TEST_F(RecordsTest, HasMemberTakesTheIdAsItIs)
{
    const int32_t id = addRecord();
    EXPECT_EQ(KORVAX_HasMember(db, id), 1);
    EXPECT_EQ(KORVAX_HasMember(db, -2), 1);
    // Record 0 is both the first and the current entry, so -3 and -4 would find it if they were
    // resolved here. Among the negative ids tried, only -2 counts as a member.
    for (int32_t missing : {-4, -3, -1, 5}) {
        EXPECT_EQ(KORVAX_HasMember(db, missing), 0) << missing;
        EXPECT_EQ(KORVAX_GetLastError(), 5) << missing;
    }
}

// Tree (categories collapsed):   c0 [ r1, c2 [ r3 ] ], r4
class SpecialIdsTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // The ids are asserted because the tests below name them as numbers; a fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(KORVAX_AddCategory(db, -2, "c0"), 0);
        ASSERT_EQ(addRecord(0), 1);
        ASSERT_EQ(KORVAX_AddCategory(db, 0, "c2"), 2);
        ASSERT_EQ(addRecord(2), 3);
        ASSERT_EQ(addRecord(-2), 4);
    }
    int32_t resolve(int32_t current, int32_t id)
    {
        // Must come before the lookup, since -4, -6, -7 and -8 depend on the current entry. Ids
        // that do not exist, such as 77, are accepted here too.
        manager().SetCurrentEntry(current);
        return manager().ResolveId(id);
    }
};

TEST_F(SpecialIdsTest, PositionsResolveInTheDefaultView)
{
    struct Case {
        int32_t current;
        int32_t special;
        int32_t expected;
    };
    // -7 walks down into categories and wraps round: 0, 1, 2, 3, 4, then 0 again. -8 is not its
    // reverse: from r4 it gives c0, not r3, because it does not enter the category before it. -6
    // stays on its level, so r1 and r3 give themselves. Ids from 0 up come back without a check
    // that they exist, as 12 does.
    const Case cases[] = {
        {4, -1, -1},  {4, -2, -2},  {4, -3, 0},   {4, -4, 4},  {-2, -4, -2}, {77, -4, 77},
        {4, -5, 4},   {3, -6, 3},   {1, -6, 1},   {4, -6, 0},  {-2, -6, -1}, {77, -6, -1},
        {4, -7, 0},   {0, -7, 1},   {1, -7, 2},   {2, -7, 3},  {3, -7, 4},   {-2, -7, 0},
        {4, -8, 0},   {1, -8, 0},   {0, -8, -2},  {3, -8, 2},  {-2, -8, 4},  {77, -7, -1},
        {4, -9, -1},  {4, 12, 12},  {4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.current, c.special), c.expected) << "current " << c.current << " id " << c.special;
}

TEST_F(SpecialIdsTest, LastEntryDescendsIntoTheLastTopLevelCategory)
{
    ASSERT_EQ(KORVAX_AddCategory(db, -2, "c5"), 5);
    // An empty category is itself the last entry. Once c5 holds c6 and c6 holds record 7, the
    // descent goes through both levels to 7.
    EXPECT_EQ(resolve(4, -5), 5);
    ASSERT_EQ(KORVAX_AddCategory(db, 5, "c6"), 6);
    ASSERT_EQ(addRecord(6), 7);
    EXPECT_EQ(resolve(4, -5), 7);
}

TEST_F(SpecialIdsTest, EmptyDatabaseHasNoPositions)
{
    KORVAX_DB empty = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    TDBManager& m = *FindDatabase(empty);
    for (int32_t id : {-3, -5, -6, -7, -8})
        EXPECT_EQ(m.ResolveId(id), -1) << id;
    // With nothing added yet, the current entry is the top level, so -4 still has an answer where
    // the other positions have none.
    EXPECT_EQ(m.ResolveId(-4), -2);
}

TEST_F(SpecialIdsTest, ExportsResolveSpecialIds)
{
    addField("Name");
    manager().SetCurrentEntry(3);
    ASSERT_EQ(KORVAX_SetData(db, 0, "aktuell", -4, 0, nullptr, nullptr), 1);
    // c0 is a category, yet it takes a field value like a record.
    ASSERT_EQ(KORVAX_SetData(db, 0, "erster", -3, 0, nullptr, nullptr), 1);
    EXPECT_EQ(raw(0, 3), "aktuell");
    EXPECT_EQ(raw(0, 0), "erster");
    EXPECT_EQ(raw(0, -7), "");   // r4 follows r3
    // This also shows that writing to c0 did not make it the current entry; with a category as
    // parent the call would have succeeded.
    EXPECT_EQ(KORVAX_AddRecord(db, -4, nullptr, 0, nullptr, -1, 0, nullptr), -1);   // r3 is a record
    EXPECT_EQ(KORVAX_GetLastError(), 20);
}

TEST_F(SpecialIdsTest, OwnerCategoryAndNamesOfEntries)
{
    TDBManager& m = manager();
    int32_t isCategory = -1;
    EXPECT_EQ(m.GetOwnerCategory(2, &isCategory), 2);
    EXPECT_EQ(isCategory, 1);
    EXPECT_EQ(m.GetOwnerCategory(3, &isCategory), 2);
    EXPECT_EQ(isCategory, 0);
    EXPECT_EQ(m.GetOwnerCategory(4, &isCategory), -2);
    EXPECT_EQ(isCategory, 0);
    // For an unknown id the flag is still set to 1, over the 0 left by the call before, so the
    // returned -1 has to be tested before the flag is used.
    EXPECT_EQ(m.GetOwnerCategory(99, &isCategory), -1);
    EXPECT_EQ(isCategory, 1);

    TDBCategoryDef* def = m.GetCategoryDef(m.GetEntry(0)->categoryKey);
    def->name.clear();
    EXPECT_STREQ(m.GetEntryName(0, true), "c0");   // the fallback name
    EXPECT_STREQ(m.GetEntryText(m.GetEntry(0)), "c0");
    EXPECT_STREQ(m.GetEntryText(m.GetEntry(1)), "");
    EXPECT_EQ(m.GetEntryText(nullptr), nullptr);
    EXPECT_EQ(TDBManager::ParentNode(m.GetEntry(3)->node), m.GetEntry(2)->node);
    EXPECT_TRUE(m.HasCategoryData());
    EXPECT_TRUE(m.RemoveCategoryData(def->key));
    EXPECT_FALSE(m.RemoveCategoryData(-7));
    // The fallback name needs the definition as well: an empty name gives "c0", a removed
    // definition gives null.
    EXPECT_EQ(m.GetEntryName(0, true), nullptr);
}

TEST_F(SpecialIdsTest, WantedIdsNeverRepeatAnId)
{
    TDBManager& m = manager();
    EXPECT_EQ(m.NewEntry(-2, -1, false, -1, 3)->id, 5);   // taken: the counter's next
    // An id above the counter is granted and lifts the counter to 21, so later entries cannot run
    // into it. An id below the counter, like 10, leaves it alone.
    EXPECT_EQ(m.NewEntry(-2, -1, false, -1, 20)->id, 20);
    EXPECT_EQ(m.Counters().entryId, 21);
    EXPECT_EQ(m.NewEntry(-2, -1, false, -1, 10)->id, 10);   // free below the counter
    EXPECT_EQ(m.Counters().entryId, 21);
    EXPECT_EQ(m.NewEntry(-2, -1, false, -1, -1)->id, 21);
}

TEST_F(SpecialIdsTest, IsChildOfSearchesBelowTheEntry)
{
    // The search goes through all levels: r3 lies in c2, which lies in c0. An entry counts as its
    // own child, and a plain no leaves the error code at 0, unlike an unknown id.
    EXPECT_EQ(KORVAX_IsChildOf(db, 0, 3), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, 0, 4), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_IsChildOf(db, 3, 3), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, -2, 3), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, -2, -2), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, 2, 1), 0);
    EXPECT_EQ(KORVAX_IsChildOf(db, 9, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    // Resolved, -3 would be c0, which does hold r1, and the answer would be 1.
    EXPECT_EQ(KORVAX_IsChildOf(db, -3, 1), 0);   // taken as it is
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

TEST_F(RecordsTest, DatabaseIdentifierIsAGuidText)
{
    char buffer[40];
    // The filler shows where writing stops: 36 characters and the closing zero fill buffer[0] to
    // buffer[36], so buffer[37] must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(KORVAX_GetDBIdentifier(db, buffer), 1);
    EXPECT_TRUE(IsGuidText(buffer))
        << buffer;
    EXPECT_EQ(buffer[37], '#');

    TDBFileState state = manager().FileState();
    // An identifier of 100 characters has to be cut to 36, or it would run past the caller's
    // buffer.
    state.identifier = std::string(100, 'X');
    manager().SetFileState(state);
    ASSERT_EQ(KORVAX_GetDBIdentifier(db, buffer), 1);
    EXPECT_EQ(std::strlen(buffer), 36u);
    EXPECT_EQ(buffer[37], '#');
    EXPECT_EQ(KORVAX_GetDBIdentifier(db, nullptr), 0);
}

} // namespace
} // namespace korvax::test
