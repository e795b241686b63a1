// The rules of the data-field page, without widgets: the page works on
// working copies and carries them into the database at OK.

#include "korvax/ui/data_field_page.h"

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/korvax.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "scripted_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace korvax {
namespace {

using Page = TDatenFeldTypDialog;

// Drives the page as its widgets would: a test changes State(), calls the matching handler and
// finally Ok(). Results are then read from the database through db or the exported functions, so a
// check on State() shows the working copies and a check on db shows what was applied.
class DataFieldPage : public testing::Test {
protected:
    void SetUp() override
    {
        // Only a pointer is handed over, so TearDown has to reset it before german_ is destroyed.
        // The tests rely on its decimal comma.
        zlv::setRegionalSettings(&german_);
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        ASSERT_NE(handle, nullptr);
        db = reinterpret_cast<TDBManager*>(handle);
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }

    // Index -1 appends the field. The ASSERT ends only this helper, not the test that calls it.
    void AddField(const char* name, int16_t type = 0, const char* caption = nullptr)
    {
        FieldDesc desc{};
        desc.type = type;
        desc.maxLength = -1;
        desc.decimals = 2;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = name;
        desc.caption = caption ? caption : name;
        ASSERT_EQ(KORVAX_AddField(handle, &desc, -1, 1), 1) << name;
    }
    int32_t AddRecord() { return KORVAX_AddRecord(handle, -2, "Eintrag", 0, nullptr, -1, 0, nullptr); }
    std::string Raw(int32_t field, int32_t id)
    {
        const char* value = KORVAX_GetData(handle, field, id, 1, 0);
        return value ? value : "<none>";
    }

    // The page as the export opens it, on the field at the index.
    std::unique_ptr<Page> Open(int32_t index = 0)
    {
        auto page = std::make_unique<Page>(db, db->Field(index));
        // Both calls have to run before a test reads State(); they fill the entries and the
        // controls. With no fields at all the selection then stays at -1.
        page->SetupWindow();
        page->SetActive();
        return page;
    }
    // The index is changed before the handler runs, as with a real combo box. The page must
    // therefore remember by itself which field is being left, since State() already names the new
    // one.
    static void Select(Page& page, int index)
    {
        page.State().fieldSelection = index;
        page.CbnSelChangeField();
    }
    // Edits still standing in the controls are taken over here as well, so a test may change
    // State() and call this without selecting another field first.
    static void Ok(Page& page)
    {
        ASSERT_TRUE(page.KillActive());
        ASSERT_TRUE(page.Apply());
    }
    // Reads the database and not the page's entries, so pending renames, additions and moves do
    // not show up.
    std::vector<std::string> FieldNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < db->FieldCount(); ++i) names.push_back(db->Field(i)->name);
        return names;
    }

    zlv::RegionalSettings german_;
    test::ScriptedUi ui;
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

TEST_F(DataFieldPage, StartsOnTheGivenFieldWithItsSettingsShown)
{
    AddField("Datum", kTypeDate);
    AddField("Betrag", kTypeNumber, "Betrag (EUR)");
    db->Field(1)->typeInfo.minValue = 1.5L;
    auto page = Open(1);
    const Page::Controls& c = page->State();
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.fieldSelection, 1);
    EXPECT_EQ(c.name, "Betrag");
    // typeItem is a position in TypeChoices(), not the stored type value, hence the comparison by
    // text.
    EXPECT_STREQ(Page::TypeChoices()[static_cast<size_t>(c.typeItem)].text, "Zahl");
    EXPECT_EQ(c.caption, "Betrag (EUR)");
    EXPECT_EQ(c.decimals, "2");
    EXPECT_EQ(c.maxLength, "-1");
    // Limits are shown with six decimals whatever the field's own setting is, here 2.
    EXPECT_EQ(c.minimum, "1,500000");
    EXPECT_EQ(c.sqlTypeItem, 0);
    EXPECT_TRUE(c.numberEnabled);
    EXPECT_FALSE(c.lengthEnabled);
    EXPECT_FALSE(c.linkEnabled);
    // The field is the last of two, so it can go up but not down.
    EXPECT_TRUE(c.upEnabled);
    EXPECT_FALSE(c.downEnabled);
    EXPECT_EQ(Page::SqlTypeChoices().size(), 22u);
}

TEST_F(DataFieldPage, ButtonsAndControlsFollowTheSelection)
{
    // Without any field only "new" is available; everything that needs a selected field is off.
    auto empty = Open();
    EXPECT_EQ(empty->State().fieldSelection, -1);
    EXPECT_TRUE(empty->State().newEnabled);
    EXPECT_FALSE(empty->State().deleteEnabled);
    EXPECT_FALSE(empty->State().editEnabled);
    EXPECT_FALSE(empty->State().lengthEnabled);

    AddField("A");
    AddField("B");
    AddField("C");
    auto page = Open(1);
    EXPECT_TRUE(page->State().upEnabled && page->State().downEnabled && page->State().deleteEnabled);
    EXPECT_TRUE(page->State().lengthEnabled && page->State().contentKindEnabled);
    // As with the field list, the item is set first and the handler then switches the groups of
    // controls: link on, length off.
    page->State().typeItem = 6; // "Link zu einer Datenbank"
    page->CbnSelChangeType();
    EXPECT_TRUE(page->State().linkEnabled);
    EXPECT_FALSE(page->State().lengthEnabled);
    // The selection travels with the field, from 1 to 2, which is the last place, so moving down
    // is switched off.
    page->CmMoveDown();
    EXPECT_EQ(page->State().fieldSelection, 2);
    EXPECT_TRUE(page->State().upEnabled);
    EXPECT_FALSE(page->State().downEnabled);
}

TEST_F(DataFieldPage, ACaptionThatFollowedTheNameFollowsARename)
{
    struct Case {
        const char* caption;
        const char* expected;
    } cases[] = {{"Betrag", "Summe"}, {"BETRAG", "Summe"}, {"Betrag (EUR)", "Betrag (EUR)"}};
    // The old name and caption are compared without regard to case: "BETRAG" counts as following
    // the name and becomes "Summe", while "Betrag (EUR)" is a caption of its own and stays.
    for (const Case& c : cases) {
        KORVAX_CloseAllDBs();
        // Closing all databases leaves both members pointing at a manager that is gone, so they
        // are set again. The page of the previous pass has already been destroyed at the end of
        // its loop body.
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        db = reinterpret_cast<TDBManager*>(handle);
        AddField("Betrag", kTypeNumber, c.caption);
        auto page = Open();
        page->State().name = "Summe";
        Ok(*page);
        EXPECT_EQ(db->Field(0)->name, "Summe") << c.caption;
        EXPECT_EQ(db->Field(0)->caption, c.expected) << c.caption;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DataFieldPage, RefusedNamesBringAMessageAndKeepTheName)
{
    AddField("Betrag");
    AddField("Datum");
    struct Case {
        const char* typed;
        const char* message;   // null: accepted
        const char* kept;
    } cases[] = {
        {"BETRAG", nullptr, "BETRAG"},
        {"datum", "Der Feldname existiert bereits!", "Betrag"},
        {"", "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!", "Betrag"},
        {"Soll|Haben", "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!", "Betrag"},
        {"Soll\\Haben", "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!", "Betrag"},
        {"{Betrag", "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!", "Betrag"},
        {"Betrag}", "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!", "Betrag"},
    };
    // "BETRAG" is accepted because a field does not clash with itself; "datum" clashes with the
    // other field despite its case.
    for (const Case& c : cases) {
        // An accepted name from an earlier pass has reached the database ("BETRAG"), so the
        // starting name is restored for each case.
        db->Field(0)->name = "Betrag";
        ui.messages.clear();
        auto page = Open();
        page->State().name = c.typed;
        page->State().caption = "Anzeige";
        Select(*page, 1);   // storing happens on leaving the field
        EXPECT_EQ(page->State().entries[0].text, c.kept) << c.typed;
        EXPECT_EQ(page->State().entries[0].field.caption, "Anzeige") << "other edits are stored all the same";
        if (c.message) {
            // Exactly one message: leaving the field must not report the same refusal twice.
            ASSERT_EQ(ui.messages.size(), 1u) << c.typed;
            EXPECT_EQ(ui.messages[0], c.message);
            EXPECT_EQ(ui.icons[0], zlv::MessageIcon::Information);
            EXPECT_EQ(ui.captions[0], "Korvax Version 1.0");
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.typed;
        }
        // The controls now show "Datum", so the refused text is gone and OK has nothing left to
        // object to.
        Ok(*page);
        EXPECT_EQ(db->Field(0)->name, c.kept) << c.typed;
    }
}

TEST_F(DataFieldPage, NewFieldsTakeFreeNamesAndAreAppendedWithTheirInitialValues)
{
    AddField("Neues Datenfeld");
    // The records exist before the fields do, so applying the new fields has to fill their values
    // into records already present.
    const int32_t first = AddRecord();
    const int32_t second = AddRecord();
    auto page = Open();
    for (int i = 0; i < 3; ++i) {
        // "Neues Datenfeld" is taken, so the numbering starts at 1, and each pass has to count the
        // unsaved fields of the earlier ones as taken too. CmNew selects the new field, so the
        // initial value set next belongs to it and is stored when the next CmNew leaves it.
        page->CmNew();
        page->State().initialValue = "Wert" + std::to_string(i + 1);
    }
    ASSERT_EQ(page->State().entries.size(), 4u);
    EXPECT_EQ(page->State().entries[1].text, "Neues Datenfeld1");
    EXPECT_EQ(page->State().entries[2].text, "Neues Datenfeld2");
    EXPECT_EQ(page->State().entries[3].text, "Neues Datenfeld3");
    EXPECT_EQ(page->State().entries[3].field.caption, "Neues Datenfeld3");
    EXPECT_EQ(page->State().fieldSelection, 3);
    EXPECT_EQ(db->FieldCount(), 1) << "nothing reaches the database before OK";
    Ok(*page);
    EXPECT_EQ(FieldNames(),
              (std::vector<std::string>{"Neues Datenfeld", "Neues Datenfeld1", "Neues Datenfeld2", "Neues Datenfeld3"}));
    for (int32_t id : {first, second})
        for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(Raw(i, id), "Wert" + std::to_string(i));
}

TEST_F(DataFieldPage, DeletingAsksAndANewFieldDeletedBeforeOkIsNeverAdded)
{
    AddField("Betrag");
    AddField("Konto");
    const int32_t id = AddRecord();
    KORVAX_SetData(handle, 1, "1200", id, 0, nullptr, nullptr);
    auto page = Open();
    page->CmNew();
    // Scripts a single answer. Once it is used up, the later questions in this test are answered
    // so that the deletion goes ahead.
    ui.answers = {zlv::MessageAnswer::No};
    page->CmDelete();
    EXPECT_EQ(page->State().entries.size(), 3u) << "No keeps the field";
    // The page's texts are single-byte, with F6 for "ö"; the dialog test sees the same message as
    // Unicode.
    EXPECT_EQ(ui.messages.back(), "Soll das Datenfeld wirklich gel\xF6scht werden?");
    EXPECT_EQ(ui.icons.back(), zlv::MessageIcon::Question);
    page->CmDelete();                  // the new field, the last entry
    // With no following entry nothing is selected, and the previous one is not chosen instead.
    // Deleting "Betrag" below shows the other case, where the successor moves into index 0.
    EXPECT_EQ(page->State().fieldSelection, -1);
    EXPECT_FALSE(page->State().deleteEnabled);
    Select(*page, 0);
    page->CmDelete();                  // "Betrag": "Konto" takes its place
    EXPECT_EQ(page->State().fieldSelection, 0);
    EXPECT_EQ(page->State().name, "Konto");
    // The new field is counted too although the database never had it, so applying has to cope
    // with a serial that matches no stored field.
    EXPECT_EQ(page->DeletedSerials().size(), 2u);
    Ok(*page);
    EXPECT_EQ(FieldNames(), std::vector<std::string>{"Konto"});
    // The value was set through index 1 and is now read through index 0: it belongs to the field,
    // not to the position.
    EXPECT_EQ(Raw(0, id), "1200");
}

TEST_F(DataFieldPage, MovingChangesTheFieldOrderButNotTheRecordsValues)
{
    AddField("A");
    AddField("B");
    AddField("C");
    const int32_t id = AddRecord();
    for (int32_t i = 0; i < 3; ++i) KORVAX_SetData(handle, i, std::string(1, char('a' + i)).c_str(), id, 0, nullptr, nullptr);
    // Held by value, so it is a snapshot that the later comparison can rely on.
    const korvax::TValueList valuesBefore = db->GetRecordData(db->GetEntry(id)->dataKey)->values;
    auto page = Open(2);
    // Two steps from the end: A B C becomes A C B and then C A B.
    page->CmMoveUp();
    page->CmMoveUp();
    EXPECT_FALSE(page->State().upEnabled);
    Ok(*page);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(db->GetRecordData(db->GetEntry(id)->dataKey)->values, valuesBefore);
    // The stored list is unchanged, yet index 0 now yields "c". Reading therefore cannot use a
    // field's position as its place in the record's values.
    EXPECT_EQ(Raw(0, id), "c");
    EXPECT_EQ(Raw(1, id), "a");
}

TEST_F(DataFieldPage, ANumberFieldTurnedIntoTextKeepsItsStoredTexts)
{
    AddField("Betrag", kTypeNumber);
    const int32_t id = AddRecord();
    ASSERT_EQ(KORVAX_SetData(handle, 0, "12,5", id, 0, nullptr, nullptr), 1);
    // The comma input is stored with a point and padded to the field's two decimals.
    ASSERT_EQ(Raw(0, id), "12.50");
    auto page = Open();
    page->State().typeItem = 0;
    page->CbnSelChangeType();
    Ok(*page);
    EXPECT_EQ(db->Field(0)->Type(), kTypeText);
    EXPECT_EQ(Raw(0, id), "12.50");
    // As text the value is handed out exactly as stored; it is no longer turned into "12,50".
    EXPECT_STREQ(KORVAX_GetData(handle, 0, id, 0, 0), "12.50");
}

TEST_F(DataFieldPage, EditedSettingsReachTheFieldAndUnlistedMembersStay)
{
    AddField("Menge", kTypeNumber);
    db->Field(0)->typeInfo.errorText = "Bitte eine Zahl";
    db->Field(0)->typeInfo.contentKind = 3;   // no item of its own: kept
    auto page = Open();
    Page::Controls& c = page->State();
    // -1 means that no item matches the stored kind. Storing has to leave the member alone in that
    // case, or OK would overwrite the 3.
    EXPECT_EQ(c.contentKindItem, -1);
    // Whole-number members are rounded, not cut off: 3.6 becomes 4.
    c.decimals = "3,6";
    c.counting = true;
    c.counterStart = "100";
    c.hasMin = true;
    c.minimum = "0,25";
    c.hasMax = true;
    // Limits are rounded to six decimals, so this arrives as 99.123457.
    c.maximum = "99,1234567";
    c.readOnly = true;
    c.sqlTypeItem = 3;   // SQL_LONGVARCHAR
    c.initialValue = "1";
    Ok(*page);
    const TDataTypeInfo& t = db->Field(0)->typeInfo;
    EXPECT_EQ(t.decimals, 4);
    EXPECT_TRUE(t.counting);
    EXPECT_EQ(t.counterStart, 100);
    EXPECT_TRUE(t.hasMin && t.hasMax && t.readOnly);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.minValue), 0.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.maxValue), 99.123457);
    // The stored value is the SQL type code of the chosen item, -1, not its position 3.
    EXPECT_EQ(t.sqlType, -1);
    EXPECT_EQ(t.initialValue, "1");
    EXPECT_EQ(t.contentKind, 3);
    EXPECT_EQ(t.errorText, "Bitte eine Zahl");
}

TEST_F(DataFieldPage, OutOfRangeNumbersAreKeptInsideTheirMembers)
{
    AddField("Text");
    auto page = Open();
    // Does not fit into 32 bits and has to end at the largest 32-bit value instead of wrapping
    // round.
    page->State().maxLength = "99999999999";
    // Too large even for a 64-bit integer, so limiting the value after an integer conversion would
    // not be enough; it ends at the 16-bit minimum.
    page->State().decimals = "-99999999999999999999";
    Ok(*page);
    EXPECT_EQ(db->Field(0)->typeInfo.maxLength, 2147483647);
    EXPECT_EQ(db->Field(0)->typeInfo.decimals, -32768);
}

// A database file that is open in the pool under the name of a real file.
class LinkTarget {
public:
    // mkstemp reserves a real file name, but the file stays empty. The fields come from the
    // manager put into the pool under that path, so a page listing them must have found the open
    // database and not read the file.
    LinkTarget()
    {
        char pattern[] = "/tmp/korvax_link_XXXXXX";
        const int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
        path = pattern;
        auto target = std::make_unique<TDBManager>(1);
        for (const char* name : {"Name", "anschrift", "Kundennummer"}) {
            TDBFieldInfo field;
            field.name = name;
            target->AddFieldToRecords(field, -1);
        }
        // Ownership passes to the pool; the destructor below removes only the file.
        TDBPoolManager::Instance().Add(path, std::move(target));
    }
    ~LinkTarget() { unlink(path.c_str()); }
    std::string path;
};

TEST_F(DataFieldPage, ALinkFieldTakesItsDatabaseAndDisplayField)
{
    AddField("Kunde");
    LinkTarget target;
    auto page = Open();
    Page::Controls& c = page->State();
    c.typeItem = 6;
    page->CbnSelChangeType();
    EXPECT_EQ(page->LinkDatabaseStart(), "");
    page->CmLinkDatabase(target.path);
    // Sorted without regard to case: by byte values "anschrift" would come last. The positions
    // therefore differ from the order of the fields in the linked database.
    EXPECT_EQ(c.linkFields, (std::vector<std::string>{"anschrift", "Kundennummer", "Name"}));
    EXPECT_EQ(c.linkDatabaseText, target.path);
    // Position 1 in the sorted list, "Kundennummer", which is stored by name and not by index.
    c.linkFieldItem = 1;
    Ok(*page);
    EXPECT_EQ(db->Field(0)->Type(), kTypeLink);
    EXPECT_EQ(db->Field(0)->typeInfo.linkDatabaseFile, target.path);
    EXPECT_EQ(db->Field(0)->typeInfo.linkDisplayField, "Kundennummer");

    // Shown again: the list is filled from the field's file and its display
    // field selected; switched away from a link, the display field goes.
    auto again = Open();
    EXPECT_EQ(again->State().linkFieldItem, 1);
    EXPECT_EQ(again->State().linkDatabaseText, target.path);
    again->State().typeItem = 0;
    again->CbnSelChangeType();
    Ok(*again);
    EXPECT_EQ(db->Field(0)->typeInfo.linkDisplayField, "");
    // Only the display field is dropped when the type changes; the chosen file stays with the
    // field.
    EXPECT_EQ(db->Field(0)->typeInfo.linkDatabaseFile, target.path);
}

TEST_F(DataFieldPage, ALinkFileThatIsNotOpenIsReadForItsFieldsAndLeftClosed)
{
    const std::string folder = zlv::makeTempFolder("korvax-ui-");
    const std::string file = folder + "kunden.dbd";
    KORVAX_DB target = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    for (const char* name : {"Ort", "Firma"}) {
        FieldDesc desc{};
        desc.name = name;
        desc.caption = name;
        ASSERT_EQ(KORVAX_AddField(target, &desc, -1, 1), 1);
    }
    // Closing takes the database out of the pool, so the page has to open the file itself to list
    // its fields.
    ASSERT_EQ(KORVAX_CloseDB(target), 1);
    AddField("Kunde", kTypeLink);
    db->Field(0)->typeInfo.linkDatabaseFile = file;
    // Written in lower case on purpose: it must still select "Ort", item 1 after sorting.
    db->Field(0)->typeInfo.linkDisplayField = "ort";
    auto page = Open();
    EXPECT_EQ(page->State().linkFields, (std::vector<std::string>{"Firma", "Ort"}));
    EXPECT_EQ(page->State().linkFieldItem, 1);
    // The one remaining database is the fixture's own.
    EXPECT_EQ(KORVAX_GetDBCount(), 1) << "the file is not left open";
    zlv::removeTree(folder);
}

TEST_F(DataFieldPage, AMissingLinkFileGivesAnEmptyList)
{
    AddField("Kunde", kTypeLink);
    // Set directly on the field, so the page meets the missing file while it is being opened and
    // must still come up.
    db->Field(0)->typeInfo.linkDatabaseFile = "/nonexistent/kunden.dbd";
    auto page = Open();
    EXPECT_TRUE(page->State().linkFields.empty());
    EXPECT_EQ(page->State().linkFieldItem, -1);
}

TEST_F(DataFieldPage, FailedWriteThroughsKeepTheFieldsAsTheyWere)
{
    AddField("Betrag");
    AddField("Konto");
    auto page = Open();
    // A rename, a new field and a deletion are all pending, so each kind of change is refused
    // once.
    page->State().name = "Summe";
    page->CmNew();
    Select(*page, 1);
    page->CmDelete();
    // A linked SQL table refuses every change in this state of the engine.
    db->LinkSqlTable({.connection = 7});
    // Ok() also asserts that Apply returns true, so refused changes cannot be recognised by its
    // result.
    Ok(*page);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Betrag", "Konto"}));
}

} // namespace
} // namespace korvax
