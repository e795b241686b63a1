// Emptying a database: the entries always go; without keeping the structure
// also the data fields, the named list views and sorts, the print set-ups and
// the six settings lists, while the named filters stay. Checked in memory and
// in the file written afterwards.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/stat.h>

#include "korvax/core/hooks.h"
#include "korvax/core/dbd_fixture.h"
#include "korvax/core/dbd_test_support.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax::test {
namespace {

// Each position here is also the position of that kind's count in NamedThings::settings, so the
// two arrays must stay the same length and order.
constexpr std::array<int32_t, 6> kSettingsKinds = {5, 6, 7, 8, 10, 12};

// The tests fill these counts by position: {2, 0, 1, 1, 1, 1, {...}} reads as two fields, no
// entries, one view, one sort, one filter and one print set-up. Moving a member changes the
// meaning of those rows without a compile error.
struct NamedThings {
    int32_t fields = 0;
    int32_t entries = 0;
    int32_t listViews = 0;
    int32_t sorts = 0;
    int32_t filters = 0;
    int32_t printSetups = 0;
    std::array<int32_t, 6> settings{};

    bool operator==(const NamedThings&) const = default;
};

// GoogleTest picks this up to print a mismatch with names instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const NamedThings& n)
{
    out << "fields " << n.fields << ", entries " << n.entries << ", views " << n.listViews << ", sorts " << n.sorts
        << ", filters " << n.filters << ", print set-ups " << n.printSetups << ", settings";
    for (int32_t count : n.settings)
        out << ' ' << count;
    return out;
}

class DatabaseClearTest : public DbdTest {
protected:
    // One of every named thing a database holds.
    static void AddNamedThings(KORVAX_DB db)
    {
        TDBManager& m = Db(db);
        TListAndSortDisplayFieldInfoMananger& lists = ListAndSortSettingsOf(m);
        // Set before each Add, so the two names go in under different owners and show up in Count
        // as one view and one sort.
        lists.OwnerFilter = 0;
        // A failing ASSERT leaves only this helper, not the test that called it; the count the
        // test takes right after catches a set-up that stopped halfway.
        ASSERT_GE(lists.Add("Kundenliste"), 0);
        lists.OwnerFilter = 1;
        ASSERT_GE(lists.Add("Nach Name"), 0);
        const FilterPartDesc condition{"Name", 2, "Meier", 1, 0, 0, 0};
        ASSERT_EQ(KORVAX_SetFilter(db, "Alle Meier", &condition), 1);
        TPrintData setup;
        setup.Name = "Kundenliste";
        m.blocks.printSetups.push_back(setup);
        for (int32_t kind : kSettingsKinds)
            ASSERT_GE(m.blocks.settings.GetConfigContainer(kind)->Add("Eintrag"), 0) << kind;
    }

    static NamedThings Count(KORVAX_DB db)
    {
        TDBManager& m = Db(db);
        NamedThings n;
        n.fields = m.FieldCount();
        n.entries = m.EntryCount();
        TListAndSortDisplayFieldInfoMananger& lists = ListAndSortSettingsOf(m);
        n.listViews = lists.CountByKind(kSettingKindView);
        n.sorts = lists.CountByKind(kSettingKindSort);
        n.filters = int32_t(FilterListOf(m).filters.size());
        n.printSetups = int32_t(m.blocks.printSetups.size());
        for (size_t i = 0; i < kSettingsKinds.size(); ++i)
            n.settings[i] = m.blocks.settings.GetConfigContainer(kSettingsKinds[i])->Count();
        return n;
    }

    // Saved, closed and opened again.
    KORVAX_DB Reopen(KORVAX_DB db, const std::string& name)
    {
        Db(db).MarkModified();
        EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
        EXPECT_EQ(KORVAX_CloseDB(db), 1);
        // The handle passed in is closed by now; the caller goes on with this one and has to check
        // it for null.
        return Open(name);
    }
};

TEST_F(DatabaseClearTest, EmptyingKeepsOrDropsTheStructure)
{
    // Both cases start from {2, 3, 1, 1, 1, 1, ...}. Keeping the structure takes only the entries
    // from 3 to 0; dropping it leaves just the one filter.
    const struct {
        int32_t keepStructure;
        NamedThings expected;
    } cases[] = {
        {1, {2, 0, 1, 1, 1, 1, {1, 1, 1, 1, 1, 1}}},
        {0, {0, 0, 0, 0, 1, 0, {0, 0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepStructure);
        const std::string name = "leer" + std::to_string(c.keepStructure) + ".dbd";
        KORVAX_DB db = MakeSample(name);
        AddNamedThings(db);
        ASSERT_EQ(Count(db), (NamedThings{2, 3, 1, 1, 1, 1, {1, 1, 1, 1, 1, 1}}));
        // Remembered to show that emptying does not set the counter back, which would let new
        // entries take the ids of dropped ones.
        const int32_t nextId = Db(db).Counters().entryId;

        ASSERT_EQ(KORVAX_EmptyData(db, c.keepStructure), 1);
        EXPECT_EQ(Count(db), c.expected);
        EXPECT_EQ(Db(db).Counters().entryId, nextId) << "the counters stay";

        db = Reopen(db, name);
        ASSERT_NE(db, nullptr) << KORVAX_GetLastError();
        EXPECT_EQ(Count(db), c.expected) << "as stored";
        EXPECT_EQ(KORVAX_CloseDB(db), 1);
    }
}

// Emptying what holds no entry, keeping the structure, marks the database
// modified, but the file already holds it as it stands: the save writes
// nothing. Emptying what holds entries, or dropping the structure, is written.
TEST_F(DatabaseClearTest, EmptyingAnEmptyDatabaseWritesNothing)
{
    const struct {
        bool entries;
        int32_t keepStructure;
        bool written;
    } cases[] = {{false, 1, false}, {true, 1, true}, {false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " " << c.keepStructure);
        KORVAX_DB db = MakeSample("e.dbd");
        // Stores a database that is already without entries, so the second emptying further down
        // finds nothing to change in the file when the structure is kept.
        if (!c.entries) {
            ASSERT_EQ(KORVAX_EmptyData(db, 1), 1);
        }
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        db = Open("e.dbd");
        ASSERT_NE(db, nullptr);
        struct stat before {}, after {};
        ASSERT_EQ(::stat(path("e.dbd").c_str(), &before), 0);
        ASSERT_EQ(KORVAX_EmptyData(db, c.keepStructure), 1);
        // True in all three cases, also where nothing is written: the flag alone does not decide
        // whether the file is replaced.
        EXPECT_TRUE(Db(db).IsModified());
        // Closing does the save here; there is no separate KORVAX_Save.
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        ASSERT_EQ(::stat(path("e.dbd").c_str(), &after), 0);
        // A save that writes puts a new file in place of the old one, which shows as a new inode
        // number even when both saves fall within one time stamp.
        EXPECT_EQ(after.st_ino != before.st_ino, c.written);
        ::unlink(path("e.dbd").c_str());
        ::unlink(path("e.dbd_backup").c_str());
    }
}

TEST_F(DatabaseClearTest, StoredListAndSortBytesAreDroppedToo)
{
    // A version 4 file holds one sort setting "Nach Name".
    FixtureOptions options;
    options.version = 4;
    options.oldRecordForm = true;
    for (bool keepStructure : {true, false}) {
        SCOPED_TRACE(keepStructure);
        const std::string name = keepStructure ? "behalten.dbd" : "leeren.dbd";
        writeFile(name, FixtureFile(options));
        KORVAX_DB db = Open(name);
        ASSERT_NE(db, nullptr) << KORVAX_GetLastError();
        // Without this check the 0 expected after dropping the structure would also pass if the
        // setting had never been read.
        ASSERT_EQ(ListAndSortSettingsOf(Db(db)).CountByKind(kSettingKindSort), 1);
        // Calls the manager directly instead of going through KORVAX_EmptyData; the test marks the
        // change itself on the next line.
        Db(db).Clear(keepStructure, false);
        Db(db).MarkModified();
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        ASSERT_EQ(KORVAX_CloseDB(db), 1);

        db = Open(name);
        ASSERT_NE(db, nullptr) << KORVAX_GetLastError();
        EXPECT_EQ(ListAndSortSettingsOf(Db(db)).CountByKind(kSettingKindSort), keepStructure ? 1 : 0);
        EXPECT_EQ(KORVAX_CloseDB(db), 1);
    }
}

} // namespace
} // namespace korvax::test
