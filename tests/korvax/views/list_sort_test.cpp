// Named list views and sort settings: the list exports, the manager's list
// operations by kind, the stored block and the .view / .sort files.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "korvax/base/mem_file.h"
#include "korvax/base/temp_directory.h"
#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/settings/settings_file.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax::test {
namespace {

// Checks named list views and sort settings at three levels: the exports on a database, the
// manager's own list operations, and the stored forms in a block or a file. Views and sorts share
// one vector, and OwnerFilter decides which kind an operation sees, so a test must set it before
// adding or counting. Indexes from those operations count within that kind and need VectorIndex to
// reach the vector. The later tests build blocks byte by byte to cover an older form and broken
// input.
class ListSortTest : public EngineTest {
protected:
    // The fields get the indexes 0 to 3 in this order, and the tables below rely on it. The last
    // one goes through KORVAX_AddField directly because it needs an empty caption and the
    // read-only mark; its index comes back in the descriptor.
    void SetUp() override
    {
        EngineTest::SetUp();
        name = addField("Name");
        amount = addField("Betrag", kTypeNumber);
        date = addField("Datum", kTypeDate);
        FieldDesc d = desc("Gesperrt", kTypeYesNo);
        d.caption = "";
        d.readOnly = 1;
        KORVAX_AddField(db, &d, -1, 1);
        locked = d.fieldIndex;
    }
    TDBManager& manager() { return *FindDatabase(db); }
    TListAndSortDisplayFieldInfoMananger& list() { return ListAndSortSettingsOf(manager()); }
    // Selects the view kind and leaves it selected. Add answers an index among the views, which
    // VectorIndex turns into the place in the shared vector. The reference returned is good only
    // until another setting is added, since the vector may then move its elements.
    TListAndSortDisplayFieldInfoData& view(const char* viewName, std::vector<const char*> fields)
    {
        list().OwnerFilter = 0;
        const int32_t n = list().Add(viewName);
        auto& setting = list().settings[static_cast<size_t>(list().VectorIndex(n, kSettingKindView))];
        for (const char* field : fields) {
            TListSortAndDisplayFieldInfo column;
            column.fieldName = field;
            setting.columns.push_back(column);
        }
        return setting;
    }
    // Writes each key as field name and direction, so "Name-" is a descending key on Name. The
    // sort setting must exist, because the lookup result is used without a test.
    std::vector<std::string> keys(const char* sortName)
    {
        std::vector<std::string> result;
        for (const auto& key : list().Setting(sortName, kSettingKindSort)->columns)
            result.push_back(key.fieldName + (key.ascending ? "+" : "-"));
        return result;
    }
    int32_t name{}, amount{}, date{}, locked{};
};

TEST_F(ListSortTest, ViewSizeAndColumnInfo)
{
    // "Weg" is no field of the database. A view may keep such a column: it counts in the size of
    // 4, but asking for its details answers -5.
    TListAndSortDisplayFieldInfoData& columns = view("Liste", {"Betrag", "Datum", "Name", "Weg"});
    columns.columns[0].width = 80;
    columns.columns[2].caption = "Kunde";
    columns.columns[2].alignment = 2;
    columns.columns[2].readOnly = 1;
    // The database has four fields and the view has four columns, so both calls give 4.
    EXPECT_EQ(KORVAX_GetListDisplayFieldSize(db, nullptr), 4);
    EXPECT_EQ(KORVAX_GetListDisplayFieldSize(db, "LISTE"), 4);
    EXPECT_EQ(KORVAX_GetListDisplayFieldSize(db, "fehlt"), -2);
    EXPECT_EQ(KORVAX_GetListDisplayFieldSize(nullptr, "Liste"), -1);

    struct Case {
        int32_t column;
        int32_t result;
        uint8_t alignment;
        const char* fieldName;
        const char* caption;
        int32_t fieldIndex;
        int32_t width;
        uint8_t readOnly;
    };
    // The view columns store no caption except "Kunde", so the field's own name fills in. Likewise
    // the alignment follows the field type (number 1, date 2) unless the column sets one, as
    // column 2 does. A column without its own width has 100. An index outside the view gives -3, a
    // column whose field is missing gives -5.
    const Case cases[] = {
        {0, 1, 1, "Betrag", "Betrag", amount, 80, 0},
        {1, 1, 2, "Datum", "Datum", date, 100, 0},
        {2, 1, 2, "Name", "Kunde", name, 100, 1},
        {3, -5, 0, nullptr, nullptr, 0, 0, 0},
        {4, -3, 0, nullptr, nullptr, 0, 0, 0},
        {-1, -3, 0, nullptr, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ListDisplayFieldInfo info{};
        ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(db, "Liste", c.column, &info), c.result) << c.column;
        if (c.result != 1)
            continue;
        EXPECT_EQ(info.alignment, c.alignment) << c.column;
        EXPECT_STREQ(info.fieldName, c.fieldName);
        EXPECT_STREQ(info.caption, c.caption);
        EXPECT_EQ(info.fieldIndex, c.fieldIndex);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.readOnly, c.readOnly);
    }
    EXPECT_EQ(KORVAX_SetListDisplayFieldInfoColWidth(db, "Liste", 3, 10), -5);
    EXPECT_EQ(KORVAX_SetListDisplayFieldInfoColWidth(db, "Liste", 4, 10), -3);
    // A width is stored in a view, so a call without a view name has no place to put it and
    // answers -2.
    EXPECT_EQ(KORVAX_SetListDisplayFieldInfoColWidth(db, nullptr, 0, 10), -2);
    // The refused calls above are kept out of the check: only the successful width change may set
    // the flag.
    manager().ClearModified();
    EXPECT_EQ(KORVAX_SetListDisplayFieldInfoColWidth(db, "Liste", 1, 33), 1);
    EXPECT_EQ(columns.columns[1].width, 33);
    EXPECT_TRUE(manager().IsModified());
}

TEST_F(ListSortTest, WithoutAViewEveryFieldIsAColumnAndTheWidthIsLeft)
{
    struct Case {
        int32_t field;
        uint8_t alignment;
        const char* caption;
        uint8_t readOnly;
    };
    // Without a view the alignment comes from the field type alone: text 0, number 1, date and
    // yes/no 2. The field with an empty caption shows its name.
    const Case cases[] = {
        {0, 0, "Name", 0},
        {1, 1, "Betrag", 0},
        {2, 2, "Datum", 0},
        {3, 2, "Gesperrt", 1},
    };
    for (const Case& c : cases) {
        ListDisplayFieldInfo info{};
        // A recognisable value, because this path must leave the caller's width untouched.
        info.width = 1234;
        ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(db, nullptr, c.field, &info), 1);
        EXPECT_EQ(info.alignment, c.alignment) << c.field;
        EXPECT_STREQ(info.caption, c.caption);
        EXPECT_EQ(info.readOnly, c.readOnly);
        EXPECT_EQ(info.fieldIndex, c.field);
        EXPECT_EQ(info.width, 1234);
    }
    ListDisplayFieldInfo info{};
    // The column number is a field index here, so one past the last field answers -5 and not the
    // -3 of a view.
    EXPECT_EQ(KORVAX_GetListDisplayFieldInfo(db, nullptr, 4, &info), -5);
    EXPECT_EQ(KORVAX_GetListDisplayFieldInfo(nullptr, nullptr, 0, &info), -1);
    // The null handle is reported by the return value -1 alone; no error code is set.
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(ListSortTest, SetListSortTopInfoMakesAFieldTheFirstKey)
{
    // With the last argument set, only an existing sort is changed. The name is unknown, so
    // nothing is created and the answer is -2.
    EXPECT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", name, 1, 1), -2);
    EXPECT_EQ(list().CountByKind(kSettingKindSort), 0);
    // The last argument now permits a new setting, but the field is checked first. A bad field
    // must not leave an empty sort behind, which the count below confirms.
    EXPECT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", 9, 1, 0), -3);
    EXPECT_EQ(KORVAX_SetListSortTopInfo(db, nullptr, name, 1, 0), -2);
    EXPECT_EQ(KORVAX_SetListSortTopInfo(db, "   ", name, 1, 0), -2);
    EXPECT_EQ(list().CountByKind(kSettingKindSort), 0);

    manager().ClearModified();
    // Trailing blanks are cut before the name is stored, so later calls without them find the same
    // setting.
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung  ", name, 1, 0), 1);
    EXPECT_TRUE(manager().IsModified());
    EXPECT_EQ(list().settings.back().name, "Sortierung");
    EXPECT_EQ(keys("Sortierung"), std::vector<std::string>{"Name+"});
    // The lookup ignores case, and the field is already the first key. Only its direction changes,
    // and no second key for it appears.
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "sortierung", name, 0, 1), 1);
    EXPECT_EQ(keys("Sortierung"), std::vector<std::string>{"Name-"});

    // A new key goes to the front and pushes the earlier ones back: Name- becomes Betrag+, Name-
    // and then Datum+, Betrag+, Name-.
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", amount, 1, 1), 1);
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", date, 1, 1), 1);
    EXPECT_EQ(keys("Sortierung"), (std::vector<std::string>{"Datum+", "Betrag+", "Name-"}));
    // The key moves from the end to the front and the others keep their order. The direction 0x101
    // counts as ascending.
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", name, 0x101, 1), 1);
    EXPECT_EQ(keys("Sortierung"), (std::vector<std::string>{"Name+", "Datum+", "Betrag+"}));

    // A key held twice loses the later one; names compare exactly here.
    auto& sortKeys = list().Setting("Sortierung", kSettingKindSort)->columns;
    // The keys are Name+, Datum+, Betrag+, and this appends a second Datum+. Putting Betrag in
    // front then removes the later Datum along the way, leaving Betrag-, Name+, Datum+.
    sortKeys.push_back(sortKeys[1]);
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Sortierung", amount, 0, 1), 1);
    EXPECT_EQ(keys("Sortierung"), (std::vector<std::string>{"Betrag-", "Name+", "Datum+"}));

    // Start values that no call answers, so a result left unwritten would show.
    int32_t field = -9;
    int32_t direction = -9;
    EXPECT_EQ(KORVAX_GetListSortTopInfo(db, "SORTIERUNG", &field, &direction), 1);
    EXPECT_EQ(field, amount);
    EXPECT_EQ(direction, 0);
    // The pointer for the direction may be null; the caller then gets the field alone.
    EXPECT_EQ(KORVAX_GetListSortTopInfo(db, "fehlt", &field, nullptr), -2);
    EXPECT_EQ(KORVAX_GetListSortTopInfo(db, nullptr, nullptr, nullptr), -2);
    // A key whose field no longer exists is still a key: the call succeeds and reports field -1.
    // Only a sort without keys answers -3.
    sortKeys.front().fieldName = "weg";
    EXPECT_EQ(KORVAX_GetListSortTopInfo(db, "Sortierung", &field, nullptr), 1);
    EXPECT_EQ(field, -1);
    sortKeys.clear();
    EXPECT_EQ(KORVAX_GetListSortTopInfo(db, "Sortierung", &field, &direction), -3);
}

TEST_F(ListSortTest, SetListDisplayFieldPosInsertsOrExchanges)
{
    TListAndSortDisplayFieldInfoData& columns = view("Liste", {"Name", "Betrag"});
    // Reads the columns afresh on each call, so it shows the state after every change.
    auto names = [&] {
        std::vector<std::string> result;
        for (const auto& column : columns.columns)
            result.push_back(column.fieldName);
        return result;
    };
    // Position -1 means the end. The new column takes the width given and the caption of the
    // field.
    ASSERT_EQ(KORVAX_SetListDisplayFieldPos(db, "Liste", -1, 55, date), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Betrag", "Datum"}));
    EXPECT_EQ(columns.columns[2].width, 55);
    EXPECT_EQ(columns.columns[2].caption, "Datum");
    // A field not yet in the view is inserted, and the columns from position 1 on move back by
    // one.
    ASSERT_EQ(KORVAX_SetListDisplayFieldPos(db, "Liste", 1, 0, locked), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Gesperrt", "Betrag", "Datum"}));
    // Name is already in the view, so it changes places with the column at the target instead of
    // being inserted again. Target -1 is the last column, so Name at 0 and Datum at 3 swap while
    // the two between them stay.
    ASSERT_EQ(KORVAX_SetListDisplayFieldPos(db, "Liste", -1, 0, name), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Datum", "Gesperrt", "Betrag", "Name"}));
    EXPECT_EQ(columns.columns[3].width, 100);

    // This export answers 0 and sets an error code, unlike the size and width calls with their
    // negative results.
    EXPECT_EQ(KORVAX_SetListDisplayFieldPos(db, "fehlt", 0, 0, name), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorInputData);
    EXPECT_EQ(KORVAX_SetListDisplayFieldPos(db, "Liste", 0, 0, 17), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFieldIndex);
    EXPECT_EQ(KORVAX_SetListDisplayFieldPos(nullptr, "Liste", 0, 0, name), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
}

TEST(ListSortManagerTest, ListOperationsSeeOnlyTheSelectedKind)
{
    TListAndSortDisplayFieldInfoMananger list;
    EXPECT_EQ(list.Add("Liste"), 0);
    EXPECT_EQ(list.Add("Kurz"), 1);
    EXPECT_EQ(list.Add("liste  "), 0);   // trailing blanks and case: the same setting
    EXPECT_EQ(list.Add("   "), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.GetFileFilter(), "Ansichts-Einstellung (*.view)|*.view|");

    list.OwnerFilter = 1;
    EXPECT_EQ(list.Count(), 0);
    // The new setting lies at place 2 in the vector, but its index is 0 because only sorts are
    // counted now.
    EXPECT_EQ(list.Add("Liste"), 0);   // only the other kind had it
    EXPECT_EQ(list.settings.size(), 3u);
    EXPECT_EQ(list.settings[2].kind, kSettingKindSort);
    EXPECT_STREQ(list.GetName(0), "Liste");
    EXPECT_EQ(list.GetName(1), nullptr);
    EXPECT_STREQ(list.GetFileFilter(), "Sortier-Einstellung (*.sort)|*.sort|");
    // Without a new name no copy is made and the index of the setting itself comes back. The next
    // copy gets index 1, which shows that there was still only one sort.
    EXPECT_EQ(list.Copy(0, nullptr), 0);
    EXPECT_EQ(list.Copy(0, "Kopie "), 1);
    EXPECT_EQ(list.Copy(5, "x"), -1);
    EXPECT_TRUE(list.SetDescription(1, "zweite"));
    EXPECT_STREQ(list.GetDescription(1), "zweite");
    // Two sorts now differ only in case, "Liste" and "liste". A search by name answers the first
    // of them.
    EXPECT_TRUE(list.SetName(1, "liste"));   // no check on renaming
    EXPECT_EQ(list.FindByName("LISTE"), 0);
    // Deleting index 0 removes the first sort and not the first view, so both views are still
    // counted below.
    EXPECT_TRUE(list.Delete(0));
    EXPECT_FALSE(list.Delete(3));
    EXPECT_EQ(list.CountByKind(kSettingKindSort), 1);
    EXPECT_EQ(list.CountByKind(kSettingKindView), 2);
    EXPECT_EQ(list.CreatePage(0, nullptr, nullptr, "liste"), nullptr);   // no page maker installed
}

std::string Bytes(TMemFile& file) { return std::string(file.Data(), static_cast<size_t>(file.Length())); }

// Copies the value in the machine's own byte order. On a little-endian machine this matches the
// low-byte-first numbers in the blocks.
void AppendInt(std::string& bytes, int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }
void AppendString(std::string& bytes, const std::string& text)
{
    AppendInt(bytes, static_cast<int32_t>(text.size()));
    bytes += text;
}

// A setting record of version 1: no ignore-categories, description or
// notify flag; one column.
std::string VersionOneSetting(const std::string& settingName)
{
    // The order of these calls is the format itself: numbers take four bytes, flags one byte, and
    // texts follow their length. Each number is chosen to differ from its neighbours, so a reader
    // that is one member off gives a wrong value in the test that checks them.
    std::string bytes;
    AppendInt(bytes, kListAndSortRecordMagic);
    AppendInt(bytes, 1);
    AppendInt(bytes, 7);                 // flags
    bytes += '\x01';                     // kind: sort
    AppendInt(bytes, 12);                // start entry
    bytes += '\x01';                     // categories
    bytes += '\x00';                     // recursive
    AppendString(bytes, settingName);
    // The number of columns. Each column is a record of its own with a magic and a version, and
    // this one has version 2 although the setting around it has version 1.
    AppendInt(bytes, 1);
    AppendInt(bytes, kListAndSortRecordMagic);
    AppendInt(bytes, 2);
    AppendInt(bytes, 5);                 // reserved
    bytes += std::string("\x01\x00\x01\x00", 4);
    // The width, checked as 70 after reading; the field name and an empty caption follow.
    AppendInt(bytes, 70);
    AppendString(bytes, "Name");
    AppendString(bytes, "");
    AppendInt(bytes, 0);
    AppendInt(bytes, 0);
    return bytes;
}

TEST(ListSortBlockTest, RoundTripAndTheOlderBlockForm)
{
    TListAndSortDisplayFieldInfoMananger list;
    list.defaultName = "Liste";
    list.Add("Liste");
    list.settings[0].description = "alle Spalten";
    TListSortAndDisplayFieldInfo column;
    column.fieldName = "Name";
    column.caption = "Kunde";
    column.reserved = 3;
    list.settings[0].columns.push_back(column);
    // Switches the kind so that the second setting is a sort. The block must hold both kinds,
    // whichever one is selected while writing.
    list.OwnerFilter = 1;
    list.Add("Sortierung");
    list.settings[1].notifyAfterSortFlag = 1;
    list.settings[1].ignoreCategoriesFlag = 1;
    TMemFile file(64);
    list.WriteBlock(file);
    const std::string written = Bytes(file);
    // The current form starts with a tag of its own, followed by a version number. The older form
    // below starts with the record magic instead, and this is how a reader can tell them apart.
    EXPECT_EQ(written.substr(0, 8), std::string("\xF3\xEE\x27\x04\x01\x00\x00\x00", 8));

    TListAndSortDisplayFieldInfoMananger read;
    file.SeekToBegin();
    ASSERT_TRUE(read.ReadBlock(file));
    EXPECT_EQ(read.defaultName, "Liste");
    ASSERT_EQ(read.settings.size(), 2u);
    EXPECT_EQ(read.settings[0].columns.at(0).caption, "Kunde");
    // The resolved index is -1 after reading; the column is known only by its field name until it
    // is matched with a database.
    EXPECT_EQ(read.settings[0].columns.at(0).resolvedFieldIndex, -1);
    EXPECT_EQ(read.settings[1].notifyAfterSortFlag, 1);
    TMemFile again(64);
    // Writing the read list again must give the same bytes, which also covers the members not
    // checked singly.
    read.WriteBlock(again);
    EXPECT_EQ(Bytes(again), written);

    // The older form: "YMRA", then the count at once.
    std::string old;
    AppendInt(old, kListAndSortRecordMagic);
    AppendInt(old, 1);
    old += VersionOneSetting("Alt");
    TMemFile oldFile(64);
    oldFile.Write(old.data(), static_cast<int64_t>(old.size()));
    oldFile.SeekToBegin();
    // The older form holds neither a version nor a default name. The 9 and the "Liste" from the
    // earlier read must therefore survive, while the two settings are replaced by the one in the
    // block.
    read.version = 9;
    ASSERT_TRUE(read.ReadBlock(oldFile));
    EXPECT_EQ(read.version, 9);
    EXPECT_EQ(read.defaultName, "Liste");
    ASSERT_EQ(read.settings.size(), 1u);
    const TListAndSortDisplayFieldInfoData& alt = read.settings[0];
    EXPECT_EQ(alt.name, "Alt");
    EXPECT_EQ(alt.flags, 7);
    EXPECT_EQ(alt.startEntryId, 12);
    EXPECT_EQ(alt.recursiveFlag, 0);
    // Members that a version 1 record does not store come out as 0 or empty.
    EXPECT_EQ(alt.ignoreCategoriesFlag, 0);
    EXPECT_EQ(alt.description, "");
    EXPECT_EQ(alt.columns.at(0).width, 70);
    EXPECT_EQ(alt.columns.at(0).reserved, 5);
}

TEST(ListSortBlockTest, WrongMagicsFailAndKeepWhatWasReadBefore)
{
    std::string bytes;
    AppendInt(bytes, kListAndSortRecordMagic);
    AppendInt(bytes, 2);
    bytes += VersionOneSetting("gut");
    std::string bad = VersionOneSetting("schlecht");
    // Spoils the first byte of the second record's magic; its length and the rest stay intact.
    bad[0] = 'X';
    bytes += bad;
    TMemFile file(64);
    file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.SeekToBegin();
    TListAndSortDisplayFieldInfoMananger list;
    // The first record was complete before the second failed, so it stays in the list. A caller
    // that needs all or nothing has to read into a separate list.
    EXPECT_FALSE(list.ReadBlock(file));
    ASSERT_EQ(list.settings.size(), 1u);
    EXPECT_EQ(list.settings[0].name, "gut");

    std::string unknown;
    AppendInt(unknown, 0x12345678);
    TMemFile other(64);
    other.Write(unknown.data(), 4);
    other.SeekToBegin();
    // An unknown tag at the start of the block is refused by the return value.
    EXPECT_FALSE(list.ReadBlock(other));

    std::string huge;
    AppendInt(huge, kListAndSortRecordMagic);
    // The largest positive count with no record behind it. This case throws, while a wrong magic
    // only returns false, so callers have to handle both.
    AppendInt(huge, 0x7FFFFFFF);
    TMemFile hugeFile(64);
    hugeFile.Write(huge.data(), 8);
    hugeFile.SeekToBegin();
    EXPECT_THROW(list.ReadBlock(hugeFile), std::exception);
}

// Gives each test a temporary folder of its own, so files from one test cannot meet those of
// another. The helpers write and read whole files and list settings with their kind.
class SettingsFilesTest : public testing::Test {
protected:
    TTempDirectory folder{"view-files"};
    // Joins without a separator, so it relies on the folder path ending in one.
    std::string path(const char* name) { return folder.Path() + name; }
    // Binary mode keeps the bytes from being changed as line ends. The stream is a temporary and
    // closes at the end of the statement, so the file is complete before it is imported.
    static void write(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Adds "/s" for a sort and "/v" for a view, which makes both kind and order visible in one
    // comparison.
    static std::vector<std::string> names(const TListAndSortDisplayFieldInfoMananger& list)
    {
        std::vector<std::string> result;
        for (const auto& setting : list.settings)
            result.push_back(setting.name + (setting.kind == kSettingKindSort ? "/s" : "/v"));
        return result;
    }
};

TEST_F(SettingsFilesTest, ViewAndSortFilesRoundTripAndImportOnlyTheirKind)
{
    TListAndSortDisplayFieldInfoMananger source;
    source.Add("Liste");
    source.OwnerFilter = 1;
    source.Add("Sortierung");
    ASSERT_EQ(ExportSettingsFile(source, path("a.sort")), SettingsFileResult::Done);
    const std::string bytes = read(path("a.sort"));
    // A file is the file tag followed by the same block that WriteBlock makes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x4B\x66\x0B\x04\xF3\xEE\x27\x04", 8));

    TListAndSortDisplayFieldInfoMananger target;
    target.Add("Eigene Ansicht");
    target.OwnerFilter = 1;
    target.Add("Eigene Sortierung");
    target.defaultName = "bleibt";
    // The selected kind is sorts, so the target's own sort is replaced while its view and default
    // name stay. The view that is also in the file is passed over.
    ASSERT_EQ(ImportSettingsFile(target, path("a.sort")), SettingsFileResult::Done);
    EXPECT_EQ(names(target), (std::vector<std::string>{"Eigene Ansicht/v", "Sortierung/s"}));
    EXPECT_EQ(target.defaultName, "bleibt");

    // The same file now supplies its view, which shows that it holds both kinds and that
    // OwnerFilter decides, not the file extension. The kept sort stands first and the imported
    // view is appended.
    target.OwnerFilter = 0;
    ASSERT_EQ(ImportSettingsFile(target, path("a.sort")), SettingsFileResult::Done);
    EXPECT_EQ(names(target), (std::vector<std::string>{"Sortierung/s", "Liste/v"}));

    // The older block form behind the file tag.
    std::string old;
    AppendInt(old, SettingsFileTag);
    AppendInt(old, kListAndSortRecordMagic);
    AppendInt(old, 1);
    old += VersionOneSetting("Alt");
    write(path("alt.view"), old);
    // The record is a sort, so it comes in only with sorts selected, even from a file named .view.
    target.OwnerFilter = 1;
    ASSERT_EQ(ImportSettingsFile(target, path("alt.view")), SettingsFileResult::Done);
    EXPECT_EQ(names(target), (std::vector<std::string>{"Liste/v", "Alt/s"}));
}

TEST_F(SettingsFilesTest, ABrokenFileLeavesTheListAsItWas)
{
    TListAndSortDisplayFieldInfoMananger list;
    list.Add("Liste");
    std::string broken;
    AppendInt(broken, SettingsFileTag);
    AppendInt(broken, kListAndSortRecordMagic);
    AppendInt(broken, 2);
    // The first record is valid and the second is not. The block reader alone would keep the
    // first; the import must not let it reach the list.
    broken += VersionOneSetting("halb");
    std::string bad = VersionOneSetting("kaputt");
    bad[0] = 'X';
    broken += bad;
    write(path("kaputt.view"), broken);
    // Thirty bytes cover the file tag, the magic, the count and 18 bytes of the first record, so
    // the data ends in the middle of it.
    write(path("kurz.view"), broken.substr(0, 30));
    // Only the file tag is replaced here, so this file is refused for its first four bytes.
    write(path("fremd.view"), std::string("\x01\x02\x03\x04", 4) + broken.substr(4));
    // The last file was never written. A missing file gives the same answer as a damaged one.
    for (const char* file : {"kaputt.view", "kurz.view", "fremd.view", "fehlt.view"}) {
        EXPECT_EQ(ImportSettingsFile(list, path(file)), SettingsFileResult::WrongFileType) << file;
        EXPECT_EQ(names(list), std::vector<std::string>{"Liste/v"}) << file;
    }
}

} // namespace
} // namespace korvax::test
