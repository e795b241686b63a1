// The named filters and the list view and sort settings in the database
// file: written and read through their own stored forms.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "korvax/core/dbd_test_support.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax::test {
namespace {

class StoredBlocksTest : public DbdTest {
protected:
    // The sample with a named filter "Auswahl" and a sort "Nach Betrag"
    // (descending on field 1), saved.
    KORVAX_DB MakeWithFiltersAndSorts(const std::string& name)
    {
        KORVAX_DB db = MakeSample(name);
        FilterPartDesc condition{};
        condition.fieldName = "Name";
        condition.op = 2;
        condition.value = "Meier GmbH";
        EXPECT_EQ(KORVAX_SetFilter(db, "Auswahl", &condition), 1);
        EXPECT_EQ(KORVAX_SetListSortTopInfo(db, "Nach Betrag", 1, 0, 0), 1);
        EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
        return db;
    }
    static std::string FilterText(KORVAX_DB db, const char* name)
    {
        const char* text = KORVAX_GetFilter(db, name);
        return text ? text : "<null>";
    }
    static void ExpectFiltersAndSorts(KORVAX_DB db, const std::string& filterText)
    {
        EXPECT_EQ(FilterText(db, "auswahl"), filterText);
        int32_t field = -1;
        int32_t direction = -1;
        EXPECT_EQ(KORVAX_GetListSortTopInfo(db, "nach betrag", &field, &direction), 1);
        EXPECT_EQ(field, 1);
        EXPECT_EQ(direction, 0);
    }
};

// Saves the database read from the file again and closes it; gives the
// bytes written. (The first rewrite of a new database stores top-level
// categories under the parent key they read back as.)
std::string Resave(KORVAX_DB db, const std::string& fileName, const std::string& folder)
{
    TDBManager& m = *reinterpret_cast<TDBManager*>(db);
    m.MarkModified();
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    std::ifstream in(folder + fileName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(StoredBlocksTest, FiltersAndSortsSetThroughTheExportsComeBackAfterReopening)
{
    KORVAX_DB db = MakeWithFiltersAndSorts("a.dbd");
    const std::string filterText = FilterText(db, "Auswahl");
    ASSERT_NE(filterText, "<null>");
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    db = Open("a.dbd");
    ASSERT_NE(db, nullptr);
    // Read as objects.
    ASSERT_TRUE(Db(db).StoredFilters() && Db(db).StoredListAndSortSettings());
    ExpectFiltersAndSorts(db, filterText);
    const std::string saved = Resave(db, "a.dbd", path(""));
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    db = Open("a.dbd");
    ASSERT_NE(db, nullptr);
    ExpectFiltersAndSorts(db, filterText);
    EXPECT_EQ(Resave(db, "a.dbd", path("")), saved) << "a file the engine wrote is rewritten byte for byte";

    // A database that never touched its filters or sorts writes the empty
    // blocks the core writes.
    ASSERT_EQ(KORVAX_CloseDB(MakeSample("plain.dbd")), 1);
    KORVAX_DB plain = Open("plain.dbd");
    ASSERT_NE(plain, nullptr);
    const std::string plainSaved = Resave(plain, "plain.dbd", path(""));
    ASSERT_EQ(KORVAX_CloseDB(plain), 1);
    plain = Open("plain.dbd");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Resave(plain, "plain.dbd", path("")), plainSaved);
    ASSERT_TRUE(Db(plain).StoredFilters() && Db(plain).StoredListAndSortSettings());
    EXPECT_TRUE(FilterListOf(Db(plain)).filters.empty());
    EXPECT_TRUE(ListAndSortSettingsOf(Db(plain)).settings.empty());
}

TEST_F(StoredBlocksTest, ReadingAgainReplacesTheFiltersAndSortsByTheFilesOnes)
{
    KORVAX_DB db = MakeWithFiltersAndSorts("a.dbd");
    const std::string filterText = FilterText(db, "Auswahl");
    FilterPartDesc other{};
    other.fieldName = "Name";
    other.op = 0;
    other.value = "X";
    ASSERT_EQ(KORVAX_SetFilter(db, "Auswahl", &other), 1);
    ASSERT_EQ(KORVAX_SetFilter(db, "Neu", &other), 1);
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Nach Betrag", 0, 1, 1), 1);
    ASSERT_EQ(KORVAX_Load(db, nullptr, 0), 1);
    ExpectFiltersAndSorts(db, filterText);
    EXPECT_EQ(FilterListOf(Db(db)).Find("Neu"), nullptr);
}

// Each damaged block is refused with error 25; the database that tried to
// read it keeps its filters, sorts and records.
TEST_F(StoredBlocksTest, DamagedBlocksFailTheReadAndLeaveTheDatabaseAsItWas)
{
    KORVAX_DB db = MakeWithFiltersAndSorts("a.dbd");
    const std::string filterText = FilterText(db, "Auswahl");
    const std::string good = readFile("a.dbd");
    auto le32 = [](int32_t value) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    auto patched = [&](size_t offset, const std::string& bytes) {
        std::string file = good;
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    // The list block opens with its magic and version 1; record data with
    // the same magic is followed by its form version byte 2.
    const size_t listBlock = good.find(le32(kListAndSortBlockMagic) + le32(1));
    ASSERT_NE(listBlock, std::string::npos);
    const size_t sortRecord = good.find(le32(kListAndSortRecordMagic) + le32(4), listBlock);
    ASSERT_NE(sortRecord, std::string::npos);
    const size_t filterName = good.find(le32(7) + "Auswahl");
    ASSERT_NE(filterName, std::string::npos);
    const size_t filterCount = filterName - 1 - 4;
    const size_t conditionCount = filterName + 4 + 7;
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"list and sort block magic", patched(listBlock, "XXXX")},
        {"sort record magic", patched(sortRecord, "XXXX")},
        {"sort column count beyond the file", patched(good.find(le32(1) + le32(kListAndSortRecordMagic), sortRecord),
                                                      le32(0x7FFFFFFF))},
        {"filter count beyond the file", patched(filterCount, le32(0x7FFFFFFF))},
        {"negative filter count", patched(filterCount, le32(-1))},
        {"filter name beyond the file", patched(filterName, le32(0x7FFFFFF0))},
        {"condition count beyond the file", patched(conditionCount, le32(0x10000000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.file, good);
        writeFile("bad.dbd", c.file);
        EXPECT_EQ(Open("bad.dbd"), nullptr);
        EXPECT_EQ(KORVAX_GetLastError(), 25);
        EXPECT_EQ(KORVAX_Load(db, path("bad.dbd").c_str(), 0), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 25);
        ExpectFiltersAndSorts(db, filterText);
        EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
        EXPECT_EQ(readFile("bad.dbd"), c.file) << "a refused file is left as it was";
    }
}

} // namespace
} // namespace korvax::test
