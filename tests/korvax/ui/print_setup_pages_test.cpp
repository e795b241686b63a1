// The print set-up pages: the output fields page, the page set-up page and
// the set-up list page with ".prn" files, their rules headless; the three
// pages in the settings sheet offscreen; and a set-up changed on the pages
// that prints the change into a PDF.

#include "korvax/ui/output_fields_page.h"
#include "korvax/ui/page_setup_page.h"
#include "korvax/ui/print_settings_pages.h"
#include "korvax/ui/print_setup_list_page.h"

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_device.h"
#include "korvax/print/layout/print_out.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/property_sheet_rules.h"
#include "korvax/settings/list_sort_settings.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "scripted_ui.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvax {
namespace {

// Fields: Datum (date), Betrag (number, caption "Betrag (EUR)"), Text (text,
// no caption), Geheim (hidden), Bezahlt (yes/no), Dauer (time).
class PrintSetupPages : public testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts use decimal commas, so the test brings its own settings instead of
        // depending on the machine. A pointer to a member is passed, which is why TearDown takes
        // it back before the fixture goes away.
        zlv::setRegionalSettings(&german_);
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        const struct {
            const char* name;
            const char* caption;
            int16_t type;
        } fields[] = {{"Datum", "Datum", KORVAX_FIELD_DATE},     {"Betrag", "Betrag (EUR)", KORVAX_FIELD_NUMBER},
                      {"Text", "", KORVAX_FIELD_TEXT},            {"Geheim", "Geheim", KORVAX_FIELD_TEXT},
                      {"Bezahlt", "Bezahlt", KORVAX_FIELD_YESNO}, {"Dauer", "Dauer", KORVAX_FIELD_TIME}};
        for (const auto& f : fields) {
            FieldDesc desc{};
            desc.type = f.type;
            desc.maxLength = -1;
            desc.decimals = 2;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.dateFormat = "%d.%m.%Y";
            desc.name = f.name;
            desc.caption = f.caption;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
        // Counted from 0, so this is "Geheim". The flag is set directly on the manager after the
        // field has been added.
        db().Field(3)->typeInfo.hidden = true;
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }
    TDBManager& db() { return *reinterpret_cast<TDBManager*>(handle); }
    // The stored list itself and not a copy: the tests read results from it and change set-ups
    // behind the page's back.
    std::vector<TPrintData>& setups() { return db().blocks.printSetups; }
    // The reference points into the vector. Adding another set-up can move the elements, so it
    // should be used before the next one is added.
    TPrintData& named(const std::string& name)
    {
        TPrintData setup;
        setup.Name = name;
        setups().push_back(setup);
        return setups().back();
    }
    // Opens the page the way a sheet does: SetupWindow first, then SetActive. With a name that is
    // not stored yet, this also creates the set-up. The working copy is optional.
    std::unique_ptr<TTablePrintDialog> openFields(const std::string& name, TPrintData* working = nullptr)
    {
        auto page = std::make_unique<TTablePrintDialog>(db(), name, working);
        page->SetupWindow();
        page->SetActive();
        return page;
    }
    static std::vector<std::string> shownTexts(TTablePrintDialog& page)
    {
        std::vector<std::string> texts;
        for (const auto& item : page.State().shown) texts.push_back(item.text);
        return texts;
    }

    zlv::RegionalSettings german_;
    KORVAX_DB handle = nullptr;
};

// Opening the page for an unknown name stores a new set-up with one column for each visible field.
// "Geheim" is left out, and "Text", which has no caption, takes its field name as the title.
TEST_F(PrintSetupPages, OutputFieldsOfANewSetupAreTheVisibleFields)
{
    auto page = openFields("Liste");
    ASSERT_EQ(setups().size(), 1u);
    const TPrintData& stored = setups()[0];
    EXPECT_EQ(stored.Name, "Liste");
    std::vector<std::pair<std::string, std::string>> columns;
    for (const TPrintItem& item : stored.Items) columns.push_back({item.FieldName, item.ColumnTitle});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Datum", "Datum"}, {"Betrag", "Betrag (EUR)"}, {"Text", "Text"}, {"Bezahlt", "Bezahlt"}, {"Dauer", "Dauer"}};
    EXPECT_EQ(columns, expected);
    auto& c = page->State();
    EXPECT_TRUE(c.available.empty());
    EXPECT_EQ(c.shownSelection, 0);
    EXPECT_EQ(c.columnTitle, "Datum");
    // Nothing is left to add, and the first column is selected, so only moving down is possible.
    EXPECT_FALSE(c.allEnabled);
    EXPECT_FALSE(c.upEnabled);
    EXPECT_TRUE(c.downEnabled);

    // Column choice and order: back, forth, all, up, down.
    page->CmRemoveAll();
    // The list of available fields is sorted by name, not kept in field order. The selection
    // indexes below depend on that.
    EXPECT_EQ(c.available, (std::vector<std::string>{"Betrag", "Bezahlt", "Datum", "Dauer", "Text"}));
    EXPECT_TRUE(c.shown.empty());
    EXPECT_FALSE(c.removeEnabled);
    c.availableSelection = 2;   // Datum
    page->CmAdd();
    // With "Datum" gone the list begins with "Betrag" again, so the index is 0 although the field
    // was second among the output columns.
    c.availableSelection = 0;   // Betrag, behind the selected Datum
    page->CmAdd();
    EXPECT_EQ(shownTexts(*page), (std::vector<std::string>{"Datum", "Betrag"}));
    // The selection travels with the moved column, so pressing the button again would move the
    // same one.
    page->CmUp();
    EXPECT_EQ(shownTexts(*page), (std::vector<std::string>{"Betrag", "Datum"}));
    EXPECT_EQ(c.shownSelection, 0);
    // Without a selection there is no column to insert behind, so everything goes to the end.
    c.shownSelection = -1;
    page->CmAddAll();   // at the end, in the available list's order
    EXPECT_EQ(shownTexts(*page), (std::vector<std::string>{"Betrag", "Datum", "Bezahlt", "Dauer", "Text"}));
    // Leaving the page is the step that writes the columns to the stored set-up, so the order is
    // read from there only afterwards.
    page->KillActive();
    ASSERT_EQ(setups()[0].Items.size(), 5u);
    EXPECT_EQ(setups()[0].Items[0].FieldName, "Betrag");
}

// A column's title and width belong to its entry among the shown columns, not to the field.
// Removing the column drops them, and adding it again starts from the caption and the defaults.
TEST_F(PrintSetupPages, AColumnMovedBackAndForthLosesItsSettings)
{
    auto page = openFields("Liste");
    auto& c = page->State();
    c.shownSelection = 1;   // Betrag
    // The tests set a control's value and then call the matching handler, as the real page does
    // after user input. Without this call the title typed next would go to the column selected
    // before.
    page->EvSelectionChange();
    c.columnTitle = "Umsatz";
    page->EvTitleChange();
    c.autoWidth = false;
    page->CmAutoWidth();
    // Read with the decimal comma of the German settings, giving 25.5.
    c.width = "25,5";
    page->EvWidthChange();
    EXPECT_EQ(c.shown[1].column.ColumnTitle, "Umsatz");
    EXPECT_DOUBLE_EQ(c.shown[1].column.Width, 25.5);
    page->CmRemove();
    // "Betrag" is the only field that is not shown, so it stands at index 0.
    c.availableSelection = 0;
    page->CmAdd();
    const TPrintItem& back = c.shown[static_cast<size_t>(c.shownSelection)].column;
    EXPECT_EQ(back.FieldName, "Betrag");
    EXPECT_EQ(back.ColumnTitle, "Betrag (EUR)");
    EXPECT_DOUBLE_EQ(back.Width, TPrintItem().Width);
    EXPECT_EQ(back.AutoWidth, 1);

    // Typing into the title with no column selected changes nothing.
    c.shownSelection = -1;
    page->EvSelectionChange();
    c.columnTitle = "Niemand";
    page->EvTitleChange();
    // The typed title must not have ended up in any column, neither the first nor the one selected
    // last.
    for (const auto& item : c.shown) EXPECT_NE(item.column.ColumnTitle, "Niemand");
}

TEST_F(PrintSetupPages, SumsOnlyForNumbersYesNoAndTimes)
{
    auto page = openFields("Liste");
    auto& c = page->State();
    // The indexes count the shown columns, where the hidden "Geheim" has no place: 1 is the
    // number, 3 the yes/no field and 4 the time.
    const struct {
        int column;
        bool sum;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}};
    for (const auto& t : cases) {
        c.shownSelection = t.column;
        page->EvSelectionChange();
        EXPECT_EQ(c.sumEnabled, t.sum) << c.shown[static_cast<size_t>(t.column)].text;
        // Subtotals depend on the sum. As long as no sum is checked they stay disabled, even for
        // columns that could have one.
        EXPECT_FALSE(c.subtotalsEnabled);
    }
    c.shownSelection = 1;
    page->EvSelectionChange();
    c.sum = true;
    page->CmSum();
    EXPECT_TRUE(c.subtotalsEnabled);
    c.subtotals = true;
    page->CmSubtotals();
    page->KillActive();
    EXPECT_EQ(setups()[0].Items[1].Sum, 1);
    EXPECT_EQ(setups()[0].Items[1].Subtotals, 1);
}

// Follows how the three width controls switch each other on and off. The edit is open either when
// the automatic width is off or when it is on with "Maximale" checked.
TEST_F(PrintSetupPages, AutomaticSizeAndMaximum)
{
    auto page = openFields("Liste");
    auto& c = page->State();
    EXPECT_TRUE(c.autoWidth);
    EXPECT_FALSE(c.widthEnabled);
    EXPECT_TRUE(c.widthMaximumEnabled);
    // With the automatic width still on, checking this box alone is enough to enable the edit.
    c.widthIsMaximum = true;
    page->CmWidthMaximum();
    EXPECT_TRUE(c.widthEnabled);
    // Unchecking "automatisch" enables the edit and clears "Maximale"; the
    // column keeps its flag.
    c.autoWidth = false;
    page->CmAutoWidth();
    EXPECT_TRUE(c.widthEnabled);
    EXPECT_FALSE(c.widthIsMaximum);
    EXPECT_FALSE(c.widthMaximumEnabled);
    EXPECT_EQ(c.shown[0].column.WidthIsMaximum, 1);
    // Checked again: the edit stays disabled until "Maximale" is checked.
    c.autoWidth = true;
    page->CmAutoWidth();
    EXPECT_FALSE(c.widthEnabled);
    c.widthIsMaximum = true;
    page->CmWidthMaximum();
    EXPECT_TRUE(c.widthEnabled);
    // The height the same way.
    c.autoHeight = false;
    // One step is enough here: the edit opens and the maximum box is locked, as with the width.
    page->CmAutoHeight();
    EXPECT_TRUE(c.heightEnabled);
    EXPECT_FALSE(c.heightMaximumEnabled);
}

// KillActive writes to two places, the stored set-up and the caller's working copy, and afterwards
// both must hold the same values.
TEST_F(PrintSetupPages, LeavingThePageWritesStoredAndWorkingSetup)
{
    TPrintData& stored = named("Liste");
    stored.SortName = "Nach Datum";
    TPrintItem item;
    item.FieldName = "Text";
    stored.Items.push_back(item);
    stored.LineColor = 0x0000FF;
    TPrintData working = stored;
    // Differs from the stored colour on purpose. No control on this page sets it, so the check
    // further down shows which of the two wins.
    working.LineColor = 0;
    auto page = openFields("liste", &working);   // found without regard to case
    auto& c = page->State();
    EXPECT_TRUE(c.sorted);
    EXPECT_EQ(c.lineWidth, "0,10");
    // Kept to two decimals, so 0.254 is stored as 0.25.
    c.lineWidth = "0,254";
    c.spacing = "1,5";
    // The option is stored the other way round: showing no pictures sets a bit, showing them
    // leaves it out.
    c.showPictures = false;
    c.fitToWidth = true;
    c.ignore = true;
    c.ignoreText = "0,00";
    page->KillActive();
    for (const TPrintData* s : {static_cast<const TPrintData*>(&setups()[0]), static_cast<const TPrintData*>(&working)}) {
        EXPECT_DOUBLE_EQ(s->LineWidth, 0.25);
        EXPECT_DOUBLE_EQ(s->Spacing, 1.5);
        EXPECT_EQ(s->Options, TPrintData::OptionNoPicturesInPreview | TPrintData::OptionFitToPageWidth |
                                  TPrintData::OptionIgnoreText);
        EXPECT_EQ(s->IgnoreText, "0,00");
        EXPECT_EQ(s->SortName, "Nach Datum");   // checked: left as it was
    }
    EXPECT_EQ(working.LineColor, 0x0000FF);   // from the stored set-up
    // Unchecking the box removes the sort setting's name from both set-ups on the next KillActive.
    c.sorted = false;
    page->KillActive();
    EXPECT_EQ(setups()[0].SortName, "");
    EXPECT_EQ(working.SortName, "");
}

// The sheet works on the database's current sort setting. CmSortSetting therefore puts the
// set-up's own name there first, takes the chosen name from it afterwards, and then restores what
// was there before.
TEST_F(PrintSetupPages, TheSortSettingSheetWritesItsName)
{
    named("Liste");
    TPrintData working;
    ListAndSortSettingsOf(db()).defaultName = "Vorher";
    static std::string seen;
    // Replaces the real sheet, so the test needs no window. The lambda captures nothing, and
    // "seen" is static for that reason.
    SetSortSettingSheetRunner([](TDBManager& d, QWidget*) {
        seen = ListAndSortSettingsOf(d).defaultName;
        ListAndSortSettingsOf(d).defaultName = "Nach Betrag";
        return 1;
    });
    auto page = openFields("Liste", &working);
    page->CmSortSetting(nullptr);
    // The runner stays in force beyond this test, so the real one is put back at once.
    SetSortSettingSheetRunner(&RunSortSettingSheet);
    EXPECT_EQ(seen, "");   // the set-up's (empty) sort setting was current
    EXPECT_EQ(setups()[0].SortName, "Nach Betrag");
    EXPECT_EQ(working.SortName, "Nach Betrag");
    EXPECT_EQ(ListAndSortSettingsOf(db()).defaultName, "Vorher");
}

TEST_F(PrintSetupPages, PageSetupLoadsAndStores)
{
    TPrintData setup;
    // No button stands for this value. The page shows none as checked, and as long as the user
    // picks none, the set-up keeps its 5 instead of being overwritten with -1.
    setup.Title1Align = 5;   // as a file may hold it
    setup.DateAlign = 1;
    setup.MarginLeft = 7.25;
    PropertySheetRules sheet("Druckeinstellungen", true);
    TDruckDialog page(&sheet, setup);
    page.SetActive();
    auto& c = page.State();
    EXPECT_EQ(c.title1Align, -1);   // none checked
    EXPECT_EQ(c.dateAlign, 1);
    EXPECT_EQ(c.marginLeft, "7,25");
    EXPECT_EQ(c.marginTop, "10,00");
    c.marginLeft = "12,5";
    // A decimal point is understood as well as a comma, and the value is cut to two decimals:
    // 3.333 becomes 3.33.
    c.marginBottom = "3.333";
    c.title2 = "Kontenblatt";
    c.landscape = true;
    c.showDate = false;
    c.title2Align = 0;
    EXPECT_TRUE(page.KillActive());
    EXPECT_DOUBLE_EQ(setup.MarginLeft, 12.5);
    EXPECT_DOUBLE_EQ(setup.MarginBottom, 3.33);
    EXPECT_EQ(setup.Title1Align, 5);   // kept
    EXPECT_EQ(setup.Title2Align, 0);
    EXPECT_EQ(setup.Title2Template, "Kontenblatt");
    EXPECT_EQ(setup.Landscape, 1);
    EXPECT_EQ(setup.ShowDate, 0);
    // Activating the page again loads it from the set-up, so the margin typed as "12,5" comes back
    // in its full form.
    page.SetActive();
    EXPECT_EQ(c.marginLeft, "12,50");
    // Apply turns Cancel into Close.
    EXPECT_TRUE(sheet.CancelEnabled());
    // Once the changes have been applied there is nothing left that Cancel could take back.
    page.Apply();
    EXPECT_FALSE(sheet.CancelEnabled());
}

// Adds the set-up list page in a sheet without a window. A test fills the stored set-ups first and
// calls start() afterwards, because the list, the selection and the dependent pages are built at
// that point.
class PrintSetupList : public PrintSetupPages {
protected:
    void SetUp() override
    {
        // Comes first, because the page is built on the database that it opens.
        PrintSetupPages::SetUp();
        sheet = std::make_unique<PropertySheetRules>("Druckeinstellungen: Tabellarischer Ausdruck", true);
        sheet->AddPage(std::make_unique<TConfigurePrintoutDialog>(*sheet, db()));
    }
    void start() { sheet->Start(); }
    // The cast relies on the list page being the first one added; the pages of the selected set-up
    // follow behind it.
    TConfigurePrintoutDialog& page() { return *static_cast<TConfigurePrintoutDialog*>(sheet->Page(0)); }
    std::vector<std::string> storedNames()
    {
        std::vector<std::string> names;
        for (const TPrintData& s : setups()) names.push_back(s.Name);
        return names;
    }

    test::ScriptedUi ui;
    std::unique_ptr<PropertySheetRules> sheet;
};

// An empty database does not show an empty list: starting the sheet creates a set-up, selects it,
// makes it the default and adds its two pages behind the list page.
TEST_F(PrintSetupList, AnEmptyListGetsANewSetupWithItsPages)
{
    start();
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Neue Einstellung1"});
    EXPECT_EQ(page().State().names, std::vector<std::string>{"Neue Einstellung1"});
    EXPECT_EQ(page().State().selection, 0);
    EXPECT_EQ(db().blocks.defaultPrintSetup, "Neue Einstellung1");
    ASSERT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(sheet->Page(1)->Title(), "Ausgabefelder");
    EXPECT_EQ(sheet->Page(2)->Title(), "Seite einrichten");
    EXPECT_EQ(page().Title(), "Verf\xFCgbare Einstellungen");

    // New with the name of an existing set-up gets the generated name; a
    // free typed name is taken.
    page().State().name = "neue einstellung1";
    page().CmNew();
    page().State().name = "Journal";
    page().CmNew();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Neue Einstellung1", "Neue Einstellung2", "Journal"}));
    EXPECT_EQ(page().State().selection, 2);
}

TEST_F(PrintSetupList, TheDefaultIsSelectedAndDescriptionsAreKept)
{
    named("Journal").Description = "Alle Buchungen";
    named("Konten");
    // Only the beginning of a name, and in lower case. It still finds "Konten", and the stored
    // default is then replaced by the full name.
    db().blocks.defaultPrintSetup = "kon";
    start();
    auto& c = page().State();
    EXPECT_EQ(c.selection, 1);   // the first entry that begins with the name
    EXPECT_EQ(db().blocks.defaultPrintSetup, "Konten");
    c.description = "Kontenliste";
    c.selection = 0;
    // A change of selection does two things in this order: it saves the edited description to the
    // set-up left behind, then loads the name and description of the new one. The other way round,
    // the text would go to the wrong set-up.
    page().EvSelectionChange();
    EXPECT_EQ(setups()[1].Description, "Kontenliste");
    EXPECT_EQ(c.description, "Alle Buchungen");
    EXPECT_EQ(c.name, "Journal");
}

TEST_F(PrintSetupList, RenameRules)
{
    named("Journal");
    named("Konten");
    start();
    auto& c = page().State();
    c.selection = 0;
    page().EvSelectionChange();
    // A name that differs from the set-up's own only in case is neither an error nor a change:
    // "JOURNAL" leaves "Journal" as it is. The same kind of match with a different set-up is
    // refused, as "konten" shows.
    const struct {
        const char* name;
        const char* message;   // null: none
        std::vector<std::string> stored;
    } cases[] = {
        {"", "Ung\xFCltige Zeichenkettenl\xE4nge!", {"Journal", "Konten"}},
        {"JOURNAL", nullptr, {"Journal", "Konten"}},
        {"konten", "Eine Einstellung mit diesem Namen existiert bereits!", {"Journal", "Konten"}},
        {"Buchungsjournal", nullptr, {"Buchungsjournal", "Konten"}},
    };
    for (const auto& t : cases) {
        ui.messages.clear();
        // The list box and the stored list can be in different orders, so the row of the first
        // stored set-up is looked up by name.
        c.selection = static_cast<int>(std::find(c.names.begin(), c.names.end(), storedNames()[0]) - c.names.begin());
        page().EvSelectionChange();
        c.name = t.name;
        page().CmRename();
        EXPECT_EQ(storedNames(), t.stored) << t.name;
        if (t.message) {
            ASSERT_EQ(ui.messages.size(), 1u) << t.name;
            EXPECT_EQ(ui.messages[0], t.message);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << t.name;
        }
    }
    // The renamed set-up stands last in the list box, first in the list;
    // copying it copies that set-up.
    EXPECT_EQ(c.names, (std::vector<std::string>{"Konten", "Buchungsjournal"}));
    EXPECT_EQ(c.selection, 1);
    // Marks the renamed set-up, which is row 1 in the box but index 0 in storage. A copy made with
    // the row number would take "Konten" and miss the 33.
    setups()[0].MarginLeft = 33;
    page().CmCopy();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Buchungsjournal", "Konten", "Kopie von Buchungsjournal"}));
    EXPECT_DOUBLE_EQ(setups()[2].MarginLeft, 33);
}

TEST_F(PrintSetupList, DeletingTheSelectedSetup)
{
    named("A");
    named("B");
    named("C");
    start();
    auto& c = page().State();
    c.selection = 2;
    page().EvSelectionChange();
    // Only one answer is prepared. The second question finds none left and counts as a yes.
    ui.answers = {zlv::MessageAnswer::No};
    page().CmDelete();
    EXPECT_EQ(storedNames().size(), 3u);
    page().CmDelete();   // yes
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], "Soll dieser Eintrag wirklich gel\xF6scht werden?");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c.selection, 1);   // the last went: the one before
    c.selection = 0;
    page().EvSelectionChange();
    // Deleting the first entry keeps the selection at row 0, where "B" has moved up.
    page().CmDelete();
    EXPECT_EQ(c.names, std::vector<std::string>{"B"});
    EXPECT_EQ(c.selection, 0);
    // With the last set-up go its two pages and the default name; the list page alone remains.
    page().CmDelete();
    EXPECT_TRUE(setups().empty());
    EXPECT_EQ(c.selection, -1);
    EXPECT_FALSE(c.selectedEnabled);
    EXPECT_EQ(sheet->PageCount(), 1);
    EXPECT_EQ(db().blocks.defaultPrintSetup, "");
}

TEST_F(PrintSetupList, ExportWritesAllAndImportIsAllOrNothing)
{
    const std::string folder = zlv::makeTempFolder("zlv-prn-");
    ASSERT_FALSE(folder.empty());
    // A value to recognise this set-up by after it has been written and read back.
    named("Journal").MarginTop = 20;
    named("Konten");
    start();
    const std::string file = folder + "alle.prn";
    page().CmExport(nullptr, &file);
    std::vector<TPrintData> read;
    ASSERT_EQ(ReadPrintSetupFile(file, 2, read), PrintSetupFileResult::Done);
    EXPECT_EQ(read.size(), 2u);

    // Into the same database: overwritten by name, nothing added.
    setups()[0].MarginTop = 5;
    page().CmImport(nullptr, &file);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Journal", "Konten"}));
    EXPECT_DOUBLE_EQ(setups()[0].MarginTop, 20);

    // A file whose second record is of print type 1, and one cut short:
    // nothing is imported, the first record included.
    std::vector<TPrintData> other(2);
    // The first record would be acceptable by itself. Its absence afterwards shows that the whole
    // file is checked before anything is stored.
    other[0].Name = "Neu";
    other[1].Name = "Fremd";
    other[1].PrintType = 1;
    const std::string mixed = folder + "gemischt.prn";
    ASSERT_EQ(WritePrintSetupFile(mixed, other), PrintSetupFileResult::Done);
    page().CmImport(nullptr, &mixed);
    EXPECT_EQ(ui.messages.back(), "Dieser Einstellungstyp kann nicht an dieser Stelle eingef\xFCgt werden!");
    other[1].PrintType = 2;
    const std::string shorter = folder + "kurz.prn";
    ASSERT_EQ(WritePrintSetupFile(shorter, other), PrintSetupFileResult::Done);
    // Ten bytes fewer leave the last record incomplete, while the first can still be read in full.
    std::filesystem::resize_file(shorter, std::filesystem::file_size(shorter) - 10);
    page().CmImport(nullptr, &shorter);
    EXPECT_EQ(ui.messages.back(), "Falscher Dateityp oder Datei defekt!");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Journal", "Konten"}));

    // A good file of new set-ups: appended and selected.
    const std::string good = folder + "neu.prn";
    // Keeps only "Neu", the record that was refused twice because of its neighbour and is now
    // accepted.
    other.resize(1);
    ASSERT_EQ(WritePrintSetupFile(good, other), PrintSetupFileResult::Done);
    page().CmImport(nullptr, &good);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Journal", "Konten", "Neu"}));
    EXPECT_EQ(page().State().names.back(), "Neu");
    EXPECT_EQ(page().State().selection, 2);
    // An export that cannot write says so.
    const std::string nowhere = folder + "fehlt/x.prn";
    page().CmExport(nullptr, &nowhere);
    EXPECT_EQ(ui.messages.back(), "Fehler beim Schreiben!");
    zlv::removeTree(folder);
}

// The sheets on screen.
class PrintSetupSheets : public test::WidgetTest {
protected:
    // Adds "Text" as field 0 and "Betrag" as field 1, a number with two decimals. The printing
    // test sets its data by these indexes.
    void SetUp() override
    {
        WidgetTest::SetUp();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        for (const char* name : {"Text", "Betrag"}) {
            FieldDesc desc{};
            desc.type = std::string(name) == "Betrag" ? KORVAX_FIELD_NUMBER : KORVAX_FIELD_TEXT;
            desc.maxLength = -1;
            desc.decimals = 2;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.name = name;
            desc.caption = name;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }
    TDBManager& db() { return *reinterpret_cast<TDBManager*>(handle); }
    KORVAX_DB handle = nullptr;
};

TEST_F(PrintSetupSheets, TheSetupListSheetHasThreePagesAndNoCancel)
{
    QStringList tabs;
    // Starts as true, so the check for a missing Cancel button fails if the sheet did not appear
    // at all.
    bool cancelVisible = true;
    test::OnModal<QDialog>([&](QDialog* sheet) {
        auto* tabWidget = sheet->findChild<QTabWidget*>();
        for (int i = 0; tabWidget && i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
        cancelVisible = sheet->findChild<QPushButton*>("cancel")->isVisible();
        // New, typed name.
        sheet->findChild<QLineEdit*>("name")->setText(QStringLiteral("Journal"));
        QTest::mouseClick(sheet->findChild<QPushButton*>("new"), Qt::LeftButton);
        QTest::mouseClick(sheet->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    EXPECT_EQ(KORVAX_ConfigOptions(handle, nullptr, KORVAX_OPTION_PRINT, 0, nullptr, nullptr), 1);
    EXPECT_EQ(tabs, (QStringList{QString::fromUtf8("Verfügbare Einstellungen"), "Ausgabefelder", "Seite einrichten"}));
    EXPECT_FALSE(cancelVisible);
    // Two, because the sheet had already created a set-up of its own for the empty list before
    // "Journal" was added.
    ASSERT_EQ(db().blocks.printSetups.size(), 2u);
    EXPECT_EQ(db().blocks.printSetups[1].Name, "Journal");
    EXPECT_EQ(db().blocks.defaultPrintSetup, "Journal");
}

TEST_F(PrintSetupSheets, EinstellenChoosesTheSortSettingInItsSheet)
{
    for (const char* name : {"Nach Text", "Nach Betrag"}) {
        TListAndSortDisplayFieldInfoData setting;
        setting.name = name;
        setting.kind = kSettingKindSort;
        ListAndSortSettingsOf(db()).settings.push_back(setting);
    }
    ListAndSortSettingsOf(db()).defaultName = "Vorher";
    TPrintData working;
    working.SortName = "Nach Text";
    // Stored as a copy of the working set-up, so both begin with the same sort setting; the
    // reference serves to name the stored one.
    TPrintData& stored = db().blocks.printSetups.emplace_back(working);
    stored.Name = "Liste";
    TTablePrintDialog page(db(), "Liste", &working);
    page.SetupWindow();
    page.SetActive();
    QString title;
    QStringList shown;
    QString selected;
    test::OnModal<QDialog>([&](QDialog* sheet) {
        title = sheet->windowTitle();
        auto* list = sheet->findChild<QListWidget*>("settings");
        for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
        if (list && list->currentItem()) selected = list->currentItem()->text();
        // A missing list is passed over so that OK is still pressed. The test then fails on its
        // checks and does not hang in an open sheet.
        if (list) list->setCurrentRow(1);
        sheet->findChild<QPushButton*>("ok")->click();
    });
    page.CmSortSetting(nullptr);
    EXPECT_EQ(title, QStringLiteral("Sortierung festlegen"));
    EXPECT_EQ(shown, (QStringList{"Nach Text", "Nach Betrag"}));
    EXPECT_EQ(selected, QStringLiteral("Nach Text"));   // the set-up's setting is current
    EXPECT_EQ(db().blocks.printSetups[0].SortName, "Nach Betrag");
    EXPECT_EQ(working.SortName, "Nach Betrag");
    EXPECT_EQ(ListAndSortSettingsOf(db()).defaultName, "Vorher");
}

// Goes from the controls to the paper: values entered on both pages must reach the working set-up,
// and a print-out built from it must show them in the PDF.
TEST_F(PrintSetupSheets, ChangesOnThePagesReachThePrintedPdf)
{
    // Has no columns of its own; they come from the visible fields when the output fields page is
    // opened.
    TPrintData working;
    working.Name = "Liste";
    for (int i = 1; i <= 3; ++i) {
        const int32_t id = KORVAX_AddRecord(handle, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        KORVAX_SetData(handle, 0, ("Posten " + std::to_string(i)).c_str(), id, 0, nullptr, nullptr);
        // The same amount three times, so the sum 7,50 is a text that no single row contains.
        KORVAX_SetData(handle, 1, "2,50", id, 0, nullptr, nullptr);
    }
    test::OnModal<QDialog>([&](QDialog* sheet) {
        // Output fields: the amount column titled "Preis" and summed.
        auto* shown = sheet->findChild<QListWidget*>("shown");
        // Row 1 is "Betrag". It must be selected first, since the title and the sum apply to the
        // selected column.
        shown->setCurrentRow(1);
        sheet->findChild<QLineEdit*>("columnTitle")->setText(QStringLiteral("Preis"));
        QTest::mouseClick(sheet->findChild<QCheckBox*>("sum"), Qt::LeftButton);
        // Page set-up: a title, and no sixth character in a margin.
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        auto* title = sheet->findChild<QLineEdit*>("title1");
        title->setText(QStringLiteral("Preisliste März"));
        auto* margin = sheet->findChild<QLineEdit*>("marginLeft");
        margin->clear();
        // Typed as keys because the length limit applies to typing. The edit takes five
        // characters, so the final 5 is dropped.
        QTest::keyClicks(margin, QStringLiteral("12,505"));
        EXPECT_EQ(margin->text(), QStringLiteral("12,50"));
        sheet->findChild<QRadioButton*>("title1Align0")->click();
        QTest::mouseClick(sheet->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    {
        // The sheet lives only in this block, so it is gone before the working set-up is checked
        // and printed.
        TExPropertySheet sheet(nullptr, "Druckeinstellungen", true);
        AddPrintSettingsPages(sheet.Rules(), db(), "Liste", working);
        sheet.Execute();
    }
    // The set-up holds Latin-1 while the edit holds Unicode, so the umlaut must arrive as a single
    // byte.
    EXPECT_EQ(working.Title1Template, "Preisliste M\xE4rz");
    EXPECT_DOUBLE_EQ(working.MarginLeft, 12.5);
    EXPECT_EQ(working.Title1Align, 0);
    ASSERT_EQ(working.Items.size(), 2u);
    EXPECT_EQ(working.Items[1].Sum, 1);

    // The database has to be prepared before a print-out is built directly on it, as in the
    // preview tests.
    db().PreparePrintData(nullptr);
    TQarnexPrintOut out(db(), working, 0, nullptr, -1, 0);
    const std::string folder = zlv::makeTempFolder("zlv-pages-");
    const std::string path = folder + "liste.pdf";
    ASSERT_TRUE(WritePrintOutPdf(out, path, "Zelvaro", nullptr, nullptr));
    QProcess text;
    // The -layout option keeps the text in the arrangement of the page.
    text.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QString::fromUtf8("Preisliste März"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Preis"));
    EXPECT_TRUE(printed.contains("7,50"));   // the sum
    zlv::removeTree(folder);
}

} // namespace
} // namespace korvax
