// The settings sheet: the settings list page over any list of named
// settings, the entry pages of the six kinds and the calculation page, as
// rules without widgets; KORVAX_ConfigOptions with the user acting on the
// offscreen sheet.

#include "korvax/base/mem_file.h"
#include "korvax/core/db_manager.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/korvax.h"
#include "korvax/settings/config_container.h"
#include "korvax/settings/settings_file.h"
#include "korvax/ui/calc_page.h"
#include "korvax/ui/property_sheet_rules.h"
#include "korvax/ui/settings_entry_pages.h"
#include "korvax/ui/settings_list_page.h"
#include "korvax/settings/list_sort_settings.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "scripted_ui.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvax {
namespace {

using ListPage = TConfigureBaseConfigDialog;

// A database with the fields Name, Ort, PLZ, Geheim (hidden) and Betrag
// (number), and ten records.
class SettingsSheet : public testing::Test {
protected:
    // Builds the same database for each test. Regional settings come first, and databases left
    // open by earlier tests are closed before a new one is made.
    void SetUp() override
    {
        // Only a pointer is handed over, so TearDown withdraws it before the member is destroyed.
        zlv::setRegionalSettings(&german_);
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        // The handle is the manager's address; tests use the exported functions through one and
        // look inside through the other.
        db = reinterpret_cast<TDBManager*>(handle);
        // The order fixes the field indices used as plain numbers later: Name 0, Ort 1, PLZ 2,
        // Geheim 3, Betrag 4.
        for (const char* name : {"Name", "Ort", "PLZ", "Geheim", "Betrag"}) {
            FieldDesc desc{};
            desc.maxLength = -1;
            desc.decimals = 2;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.type = std::string(name) == "Betrag" ? KORVAX_FIELD_NUMBER : KORVAX_FIELD_TEXT;
            desc.name = name;
            desc.caption = name;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
        db->Field(3)->typeInfo.hidden = true;
        // The script test depends on both the ten records and the value 5 in Betrag, which it
        // expects to read back as "5.00".
        for (int i = 0; i < 10; ++i) {
            const int32_t id = KORVAX_AddRecord(handle, -2, ("Satz " + std::to_string(i)).c_str(), 0, nullptr, -1, 0,
                                                nullptr);
            KORVAX_SetData(handle, 0, "Meier", id, 0, nullptr, nullptr);
            KORVAX_SetData(handle, 4, "5", id, 0, nullptr, nullptr);
            ids.push_back(id);
        }
        folder = zlv::makeTempFolder("zlv-settings-");
        // The path is shared by all calculation pages. Pointing it into the temporary folder keeps
        // the tests off any other settings file; TearDown resets it before the folder is removed.
        TCalcMapPage::SetSettingsFile(folder + "korvax.ini");
    }
    void TearDown() override
    {
        TCalcMapPage::SetSettingsFile("");
        zlv::removeTree(folder);
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }

    // The sheet with the list page over a list, set up as when it opens.
    ListPage& Open(TBaseConfigClass& list, int32_t owner)
    {
        // Replaces the previous sheet and destroys its pages, so a page reference from an earlier
        // call must not be used after this.
        sheet = std::make_unique<PropertySheetRules>("Einstellungen", true);
        auto page = std::make_unique<ListPage>(*sheet, *db, list, owner);
        // Taken before ownership moves to the sheet below; it stays usable as long as that sheet
        // lives.
        ListPage& made = *page;
        // Stands in for the file dialog. It hands out chosenFiles from the front and returns
        // false, as if the user had cancelled, once they are used up.
        made.SetFileChooser([this](std::string& path, bool, const std::string& filter) {
            filters.push_back(filter);
            if (chosenFiles.empty())
                return false;
            path = chosenFiles.front();
            chosenFiles.erase(chosenFiles.begin());
            return true;
        });
        sheet->AddPage(std::move(page));
        // Comes after AddPage, because starting the sheet is what brings the list page to its
        // opening state, with an entry selected and its entry pages added.
        sheet->Start();
        return made;
    }
    std::vector<std::string> PageTitles() const
    {
        std::vector<std::string> titles;
        for (int i = 0; i < sheet->PageCount(); ++i) titles.push_back(sheet->Page(i)->Title());
        return titles;
    }
    // Reads the order of the settings list itself, which can differ from the page's items: a
    // renamed entry keeps its place here but moves to the end there.
    static std::vector<std::string> Names(const TBaseConfigClass& list)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.GetName(i));
        return names;
    }
    // Acts like a click in the list: first the new selection, then the notification. The name must
    // be present, since a miss would set the selection to items.size(), one past the last item.
    void Select(ListPage& page, const std::string& name)
    {
        auto& items = page.State().items;
        page.State().selection = static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
        page.LbnSelChange();
    }

    zlv::RegionalSettings german_;
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
    std::vector<int32_t> ids;
    std::string folder;
    std::unique_ptr<PropertySheetRules> sheet;
    // Answers for the file chooser, used up from the front; empty means cancelled.
    std::vector<std::string> chosenFiles;
    std::vector<std::string> filters;
    // Installs itself as the UI services when the fixture is built and puts the previous ones back
    // when it is destroyed, so messages from the rules land here and not on screen.
    test::ScriptedUi ui;
};

TEST_F(SettingsSheet, AKindWithoutEntriesGetsOneWithItsPagesWhenOpened)
{
    TClipBoardContainer& list = db->blocks.settings.Clipboard;
    ListPage& page = Open(list, 5);
    // Opening alone made this entry. It also received the owner given to Open and became the
    // default, so the sheet never starts with nothing to edit.
    EXPECT_EQ(Names(list), std::vector<std::string>{"Neue Einstellung1"});
    EXPECT_EQ(list.Entries[0].Owner, 5);
    EXPECT_EQ(page.State().items, std::vector<std::string>{"Neue Einstellung1"});
    EXPECT_EQ(page.State().selection, 0);
    EXPECT_EQ(page.State().name, "Neue Einstellung1");
    EXPECT_EQ(std::string(list.GetDefault()), "Neue Einstellung1");
    EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Verf\xFCgbare Einstellungen", "Datenfelder", "Separatoren"}));

    page.CmNew(); // the name field shows a taken name
    EXPECT_EQ(page.State().items.back(), "Neue Einstellung2");
    // The blanks around the name are trimmed before it is used, and as "Monat" is free it is taken
    // without a number.
    page.State().name = " Monat ";
    page.CmNew();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Neue Einstellung1", "Neue Einstellung2", "Monat"}));
    EXPECT_EQ(std::string(list.GetDefault()), "Monat");
}

TEST_F(SettingsSheet, EntryPagesPerKind)
{
    struct Case {
        TBaseConfigClass* list;
        std::vector<std::string> titles;
    };
    TSettingsLists& lists = db->blocks.settings;
    const Case cases[] = {
        {&lists.Clipboard, {"Datenfelder", "Separatoren"}},
        {&lists.FieldConfig, {"Datenfelder"}},
        {&lists.FileExport, {"Bearbeiten"}},
        {&lists.Email, {"Email-Einstellungen", "Datenfelder"}},
        {&lists.Replace, {"Ersetzen-Einstellungen", "Datenfelder"}},
        {&lists.Calc, {"Bearbeiten"}},
    };
    for (const Case& c : cases) {
        Open(*c.list, 0);
        std::vector<std::string> titles = PageTitles();
        // The first title is that of the list page, which is the same for each kind; only the
        // entry pages are compared.
        titles.erase(titles.begin());
        EXPECT_EQ(titles, c.titles) << c.list->GetFileFilter();
    }
    // The sheet is dropped before the lists are changed behind its back.
    sheet.reset();
    // A page is made only for an entry visible under the filter.
    TEmailContainer& email = lists.Email;
    email.Entries.clear();
    // Add gives a new entry the current filter as its owner. X therefore belongs to owner 3 and Y
    // to -1; under filter 5 X is hidden, while Y is visible because -1 matches whatever the filter
    // is.
    email.OwnerFilter = 3;
    email.Add("X");
    email.OwnerFilter = -1;
    email.Add("Y");
    email.OwnerFilter = 5;
    EXPECT_EQ(email.CreatePage(0, nullptr, db, "X"), nullptr);
    // The caller owns the page that CreatePage returns.
    std::unique_ptr<TPropertyPage> y(email.CreatePage(0, nullptr, db, "Y"));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->Title(), "Email-Einstellungen");
    // Email has two pages, numbered 0 and 1. A number past the last gives null even for a visible
    // entry, as does page 1 of the calculation kind below.
    EXPECT_EQ(email.CreatePage(2, nullptr, db, "Y"), nullptr);
    lists.Calc.Add("C");
    EXPECT_EQ(lists.Calc.CreatePage(1, nullptr, db, "C"), nullptr);
}

TEST_F(SettingsSheet, CopyRenameAndDelete)
{
    TReplaceContainer& list = db->blocks.settings.Replace;
    list.OwnerFilter = -1;
    list.Add("Liste");
    list.Entries[0].Description = "alle Orte";
    list.Entries[0].ReplaceText = "neu";
    ListPage& page = Open(list, 4);

    page.CmCopy();
    // The first copy took the selection with it. Going back to "Liste" makes the second copy start
    // from the same name, so it meets the taken "Kopie von Liste" and gets a 1 appended.
    page.State().selection = 0;
    page.LbnSelChange();
    page.CmCopy();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Liste", "Kopie von Liste", "Kopie von Liste1"}));
    EXPECT_EQ(list.Entries[1].Description, "alle Orte");
    EXPECT_EQ(list.Entries[1].ReplaceText, "neu");
    // The copy takes over the contents but not the owner: the source has -1, the copy gets the 4
    // the page was opened with.
    EXPECT_EQ(list.Entries[1].Owner, 4);

    // Renaming to the same name in capitals, or to nothing, is refused.
    Select(page, "Liste");
    // Names are compared without regard to case, and the entry's own name counts as taken too.
    page.State().name = "LISTE";
    page.CmRename();
    page.State().name = "";
    page.CmRename();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Eine Einstellung mit diesem Namen existiert bereits!",
                                                     "Ung\xFCltige Zeichenkettenl\xE4nge!"}));
    EXPECT_EQ(Names(list)[0], "Liste");
    page.State().name = "Orte";
    page.CmRename();
    EXPECT_EQ(Names(list)[0], "Orte") << "the entry keeps its place";
    // The page removes the old item and appends the new one, so "Orte" stands last here though it
    // is still first in the settings list.
    EXPECT_EQ(page.State().items, (std::vector<std::string>{"Kopie von Liste", "Kopie von Liste1", "Orte"}));
    EXPECT_EQ(std::string(list.GetDefault()), "Orte");

    // A description typed for the shown entry goes into it on the next
    // selection.
    page.State().description = "umbenannt";
    Select(page, "Kopie von Liste");
    EXPECT_EQ(list.Entries[0].Description, "umbenannt");

    // Deleting: No keeps; the last item hands over to the one before, the
    // first to the next, the only one leaves nothing.
    ui.answers = {zlv::MessageAnswer::No};
    page.CmDelete();
    EXPECT_EQ(list.Count(), 3);
    // "Orte" is the last of three items, at index 2. Its deletion leaves indices 0 and 1, so the
    // selection moves to 1.
    Select(page, "Orte");
    page.CmDelete();
    EXPECT_EQ(page.State().items, (std::vector<std::string>{"Kopie von Liste", "Kopie von Liste1"}));
    EXPECT_EQ(page.State().selection, 1);
    // Deleting index 0 leaves the selection at 0, which now means the entry that followed.
    Select(page, "Kopie von Liste");
    page.CmDelete();
    EXPECT_EQ(page.State().items, std::vector<std::string>{"Kopie von Liste1"});
    EXPECT_EQ(page.State().selection, 0);
    // Text still waiting to be stored when its entry is deleted. It must be discarded with the
    // entry and not stay in the field.
    page.State().description = "weg damit";
    page.CmDelete();
    EXPECT_TRUE(page.State().items.empty());
    EXPECT_EQ(page.State().selection, -1);
    EXPECT_EQ(page.State().name, "");
    EXPECT_EQ(page.State().description, "");
    EXPECT_EQ(std::string(list.GetDefault()), "");
    // Only the list page is left; the entry pages went with the last entry.
    EXPECT_EQ(sheet->PageCount(), 1);
    EXPECT_FALSE(page.State().deleteEnabled || page.State().copyEnabled || page.State().renameEnabled ||
                 page.State().exportEnabled);
}

TEST_F(SettingsSheet, TheDefaultEntryIsSelectedByItsWholeName)
{
    TDBFieldConfigContainer& list = db->blocks.settings.FieldConfig;
    list.Add("Monatsliste");
    list.Add("Monat");
    // "Monatsliste" stands first and begins with the same letters, so a search by prefix would
    // select index 0. The match ignores case, and the default then takes the spelling of the
    // entry.
    list.SetDefault("monat");
    ListPage& page = Open(list, 0);
    EXPECT_EQ(page.State().selection, 1);
    EXPECT_EQ(std::string(list.GetDefault()), "Monat");
}

TEST_F(SettingsSheet, ExportAndImportCarryEveryOwner)
{
    TEmailContainer& list = db->blocks.settings.Email;
    // The filter in force during Add becomes the owner, which gives one entry each for -1, 5 and
    // 7.
    for (int32_t owner : {-1, 5, 7}) {
        list.OwnerFilter = owner;
        list.Add(("Owner " + std::to_string(owner)).c_str());
    }
    ListPage& page = Open(list, 5);
    // Owner 5 sees its own entry and the one with -1, while the entry of 7 stays hidden. The
    // export still has to write all three.
    EXPECT_EQ(page.State().items, (std::vector<std::string>{"Owner -1", "Owner 5"}));
    const std::string file = folder + "alle.email";
    chosenFiles = {file};
    page.CmExport();
    EXPECT_EQ(filters.back(), "Email-Einstellung (*.email)|*.email|");
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(file, bytes));
    // Guards the substr below and makes sure the file holds at least its four-byte tag.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4B\x66\x0B\x04", 4));

    // A failed write is reported.
    chosenFiles = {folder + "fehlt/alle.email"};
    // The folder "fehlt" was never created, so the file cannot be opened for writing.
    page.CmExport();
    EXPECT_EQ(ui.messages.back(), "Fehler beim Schreiben!");

    // Elsewhere the file brings all three back; the page lists those its
    // filter shows, and selects the file's default entry.
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    TEmailContainer& target = reinterpret_cast<TDBManager*>(other)->blocks.settings.Email;
    // "Alt" is there to show that an import replaces the list: afterwards there are three entries,
    // not four.
    target.OwnerFilter = 7;
    target.Add("Alt");
    sheet.reset();
    ListPage& second = Open(target, 7);
    chosenFiles = {file};
    second.CmImport();
    EXPECT_EQ(target.Entries.size(), 3u);
    EXPECT_EQ(second.State().items, (std::vector<std::string>{"Owner -1", "Owner 7"}));
    EXPECT_EQ(second.State().selection, 0) << "the file's default entry";
    EXPECT_EQ(std::string(target.GetDefault()), "Owner -1");

    // Refused files leave the list as it was: a wrong tag, a list cut off
    // after its tag.
    const std::string wrong = folder + "falsch.email";
    const std::string cut = folder + "kurz.email";
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the import reads them.
    std::ofstream(wrong, std::ios::binary) << "NOPE and more";
    // Dropping three bytes from the end keeps the tag intact, so this file passes the first check
    // and fails only while the list is read.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    for (const std::string& path : {wrong, cut}) {
        ui.messages.clear();
        chosenFiles = {path};
        second.CmImport();
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Falscher Dateityp oder Datei defekt!"}) << path;
        EXPECT_EQ(target.Entries.size(), 3u) << path;
    }
    KORVAX_CloseDB(other);
}

TEST_F(SettingsSheet, FieldPageListsAndMoves)
{
    TDBFieldConfigData entry;
    // One name the database has and one it does not; an entry may hold both.
    entry.Fields.Add("Ort");
    entry.Fields.Add("Fehlt");
    TDBFieldMapPage page(*db, entry.Fields);
    page.SetActive();
    // A reference to the live state, so each command below shows its effect in c at once.
    auto& c = page.State();
    EXPECT_EQ(c.available, (std::vector<std::string>{"Betrag", "Name", "PLZ"})) << "sorted, no hidden field";
    EXPECT_EQ(c.active, (std::vector<std::string>{"Ort", "Fehlt"}));
    // Nothing is selected yet, so there is nothing to move in either direction.
    EXPECT_FALSE(c.upEnabled || c.downEnabled || c.addEnabled || c.removeEnabled);

    c.activeSelection = 0;
    page.EnableButtons();
    // The first item cannot go up and the last cannot go down. With two items each position allows
    // exactly one of the moves.
    EXPECT_FALSE(c.upEnabled);
    EXPECT_TRUE(c.downEnabled);
    c.activeSelection = 1;
    page.EnableButtons();
    EXPECT_TRUE(c.upEnabled);
    EXPECT_FALSE(c.downEnabled);

    // "<---" on the last item: the new last is selected; the name goes
    // behind the other list's selected item, not into sorted order.
    c.availableSelection = 0;
    page.CmRemove();
    EXPECT_EQ(c.active, std::vector<std::string>{"Ort"});
    EXPECT_EQ(c.activeSelection, 0);
    EXPECT_EQ(c.available, (std::vector<std::string>{"Betrag", "Fehlt", "Name", "PLZ"}));
    EXPECT_EQ(c.availableSelection, 1);
    page.CmAdd();
    // CmAdd put "Fehlt" behind the selected "Ort" and selected it; one step up then swaps the two.
    page.CmUp();
    EXPECT_EQ(c.active, (std::vector<std::string>{"Fehlt", "Ort"}));
    // The entry is written only when the page is left. Until then the moves exist in the page's
    // state alone.
    page.KillActive();
    EXPECT_EQ(entry.Fields.Items(), (std::vector<std::string>{"Fehlt", "Ort"})) << "unknown names stay";

    page.CmAll();
    page.KillActive();
    // Taking all fields follows the database order, not the sorted order of the list. The hidden
    // field is left out, and so is "Fehlt", which is no field of this database.
    EXPECT_EQ(entry.Fields.Items(), (std::vector<std::string>{"Name", "Ort", "PLZ", "Betrag"}));
    page.CmClear();
    page.KillActive();
    EXPECT_EQ(entry.Fields.Count(), 0);
}

TEST_F(SettingsSheet, SeparatorEmailAndReplacePagesReadAndWriteTheirEntry)
{
    TClipBoardData clip;
    clip.FieldEnd = 3;
    clip.RecordEnd = 0;
    // The page works on the two variables passed in, record end first and field end second, so
    // their order matters.
    TSeparatorConf1MapPage separators(clip.RecordEnd, clip.FieldEnd);
    separators.SetActive();
    const auto& choices = TSeparatorConf1MapPage::Choices();
    // The state holds an index into Choices(), not the stored number, which is why the text is
    // looked up through it.
    EXPECT_EQ(choices[static_cast<size_t>(separators.State().fieldEndItem)].text, "Semikolon");
    EXPECT_EQ(choices[static_cast<size_t>(separators.State().recordEndItem)].text, "Zeilenumbruch");
    EXPECT_EQ(choices.front().text, "Kein Trennzeichen");
    // 9 belongs to none of the choices, so the page shows no selection instead of a wrong one.
    clip.RecordEnd = 9;
    separators.SetActive();
    EXPECT_EQ(separators.State().recordEndItem, -1);
    separators.KillActive();
    EXPECT_EQ(clip.RecordEnd, 9) << "no selection keeps the stored value";

    TEmailData mail;
    // The lower three bits are the page's check boxes. 64 has no box there and must come through
    // unchanged.
    mail.MailFlags = 7 | 64;
    mail.Attachment = "/vorlagen/brief.txt";
    TEmailMapPage email(mail);
    email.SetActive();
    EXPECT_TRUE(email.State().attachment && email.State().templateFile && email.State().spooler);
    email.State().subject = "Rechnung";
    email.KillActive();
    EXPECT_EQ(mail.MailFlags, 7 | 64);
    EXPECT_EQ(mail.Subject, "Rechnung");
    email.State().templateFile = false;
    email.SetFileChooser([](std::string& path) {
        // The chooser receives the current attachment as its starting path and overwrites it with
        // the choice.
        EXPECT_EQ(path, "/vorlagen/brief.txt");
        path = "/vorlagen/neu.txt";
        return true;
    });
    email.CmBrowse();
    email.KillActive();
    // Unticking the template box clears the bit with value 4: 7 becomes 3, and 64 is still set.
    EXPECT_EQ(mail.MailFlags, 3 | 64);
    EXPECT_EQ(mail.Attachment, "/vorlagen/neu.txt");

    TReplaceData replace;
    replace.ReplaceText = "alt";
    TReplaceMapPage replacePage(replace);
    replacePage.SetActive();
    EXPECT_EQ(replacePage.Text(), "alt");
    replacePage.Text() = "neu";
    replacePage.KillActive();
    EXPECT_EQ(replace.ReplaceText, "neu");

    // Without the merge library the definition keeps its bytes. The real
    // library beside the test program must stay out: with an application
    // made by an earlier widget test its dialog would wait for a user.
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    TFileExpData exportEntry;
    exportEntry.Definition = {'a', 'b', 'c'};
    TFileExportMapPage exportPage(*db, exportEntry);
    exportPage.CmEdit();
    EXPECT_EQ(exportEntry.Definition, (std::vector<char>{'a', 'b', 'c'}));
    // Neither the failed edit nor anything before it may have loaded the library.
    EXPECT_FALSE(OutsideLibraryLoaded(false));
    // The path outlives the test object, so it is put back for the tests that follow.
    SetMergeLibraryPath("");
}

TEST_F(SettingsSheet, TheFileExportPageHasItsDefinitionEditedByTheMergeLibrary)
{
    SetMergeLibraryPath(FAKE_MERGE_PATH);
    // Opening the same path again gives the instance the page uses, not a second copy. What is set
    // or read through these functions is therefore the state the page's calls work with.
    void* fake = dlopen(FAKE_MERGE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr);
    const auto flags = reinterpret_cast<int32_t (*)()>(dlsym(fake, "FakeMerge_Flags"));
    const auto answer = reinterpret_cast<void (*)(int32_t)>(dlsym(fake, "FakeMerge_SetExportResult"));
    // The length comes back separately because the definition may contain zero bytes, which would
    // end an ordinary C string.
    const auto handedOver = [&] {
        int32_t size = 0;
        const char* bytes = reinterpret_cast<const char* (*)(int32_t*)>(dlsym(fake, "FakeMerge_TargetBytes"))(&size);
        return std::string(bytes, static_cast<size_t>(size));
    };
    TFileExpData entry;
    // The zero in the middle shows that the definition is carried by length and not cut at the
    // first zero.
    entry.Definition = {'a', '\0', 'c'};
    TFileExportMapPage page(*db, entry);

    // The library edits the definition; the page takes the edited bytes.
    answer(1);
    page.CmEdit();
    EXPECT_EQ(handedOver(), std::string("a\0c", 3));
    EXPECT_EQ(flags(), 0x4400);
    // The fake library marks its edit by appending a plus sign.
    EXPECT_EQ(entry.Definition, (std::vector<char>{'a', '\0', 'c', '+'}));
    // With categories the library offers their columns too.
    ASSERT_GE(KORVAX_AddCategory(handle, -2, "Gruppe"), 0);
    page.CmEdit();
    // The category adds 0x800 to the earlier 0x4400.
    EXPECT_EQ(flags(), 0x4C00);
    // The second edit started from the four bytes the first one left and added another plus sign.
    EXPECT_EQ(entry.Definition.size(), 5u);

    // A refused or impossible edit keeps the bytes and leaves its code.
    answer(0);
    page.CmEdit();
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_FREE_TEXT);
    EXPECT_EQ(entry.Definition.size(), 5u);
    // The next edit must report the missing library even though the fake one worked before, so the
    // page has to follow the changed path.
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    page.CmEdit();
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_ODBC_LIBRARY);
    EXPECT_EQ(entry.Definition.size(), 5u);
    SetMergeLibraryPath("");
    dlclose(fake);
}

TEST_F(SettingsSheet, CalculationPaletteInsertsAtTheCaret)
{
    TCalcData entry;
    TCalcMapPage page(*db, entry);
    page.SetupWindow();
    page.SetActive();
    auto& c = page.State();
    // Picks a palette item by its text. An unknown text leaves the old selection in place.
    const auto select = [&](TCalcMapPage::PaletteId id, const std::string& text) {
        auto& palette = c.palettes[id];
        for (size_t i = 0; i < palette.items.size(); ++i)
            if (palette.items[i].text == text) palette.selection = static_cast<int>(i);
    };
    struct Case {
        TCalcMapPage::PaletteId palette;
        const char* item;
        const char* script;
        size_t caret;
        // The whole script after the insertion, with blanks and line ends exactly as they must
        // come out.
        const char* result;
    };
    using P = TCalcMapPage::PaletteId;
    // A function inserted between an opening and a closing bracket is part of an expression and
    // gets no semicolon; elsewhere it ends with one. "a(1, " has no closing bracket behind the
    // caret, so it counts as a statement. Empty arguments leave their commas, so the four of
    // strpos give three.
    const Case cases[] = {
        {P::kFunctions, "abs", "x := ( \r\n )", 6, "x := ( abs()  \r\n )"},
        {P::kFunctions, "abs", "x := ", 5, "x :=  abs(); "},
        {P::kFunctions, "strpos", "", 0, " strpos(, , , ); "},
        {P::kFunctions, "Field", "", 0, " Field[]; "},
        {P::kFunctions, "DBRecordCount", "a(1, ", 5, "a(1,  DBRecordCount; "},
        {P::kFunctions, "DBInclude", "f(x, ,y)", 5, "f(x,  DBInclude(, ) ,y)"},
        {P::kLogic, "if then", "", 0, " if() then { } "},
        {P::kLogic, "repeat until", "", 0, " repeat {} until() "},
        {P::kLogic, "and", "a", 1, "a and "},
        {P::kArithmetic, "var", "ab", 1, "avar := ;b"},
        {P::kComparisons, "<>", "", 0, " <> "},
        {P::kFields, "PLZ", "", 0, " PLZ "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.item) + " in '" + k.script + "'");
        c.script = k.script;
        c.selectionStart = c.selectionEnd = k.caret;
        select(k.palette, k.item);
        page.InsertText(k.palette);
        EXPECT_EQ(c.script, k.result);
        // The caret ends behind the inserted text. For "x := " with the caret at 5, " abs(); "
        // adds eight characters, so it moves to 13.
        EXPECT_EQ(c.selectionStart, k.caret + (std::string(k.result).size() - std::string(k.script).size()));
    }
    // A selection is replaced.
    c.script = "x := alt;";
    // The range from 5 up to but not including 8 covers "alt"; the operator with its blanks takes
    // its place.
    c.selectionStart = 5;
    c.selectionEnd = 8;
    select(P::kComparisons, "=");
    page.InsertText(P::kComparisons);
    EXPECT_EQ(c.script, "x :=  = ;");

    // Group switches: none ticked leaves the palette empty, and the choice
    // is kept in korvax.ini for the next page.
    c.math = c.database = c.date = c.strings = false;
    // Changing a switch does not rebuild the palette by itself in this test, so the fill is called
    // as the check boxes would call for it.
    page.FillPalettes();
    EXPECT_TRUE(c.palettes[P::kFunctions].items.empty());
    c.script = "x";
    // With no item to insert the script must stay as it is.
    page.InsertText(P::kFunctions);
    EXPECT_EQ(c.script, "x");
    c.math = c.date = c.strings = true;
    // Leaving the page stores the switches. The database group is still off from above, hence "0"
    // for it and "1" for mathematics.
    page.KillActive();
    EXPECT_EQ(zlv::readProfileString(folder + "korvax.ini", "CALC", "USE_DB_FNC", ""), "0");
    EXPECT_EQ(zlv::readProfileString(folder + "korvax.ini", "CALC", "USE_MATH_FNC", ""), "1");
    TCalcMapPage next(*db, entry);
    // The next page reads the stored switches here and fills its palette from them, so the
    // database functions are missing from the start.
    next.SetupWindow();
    EXPECT_FALSE(next.State().database);
    for (const auto& item : next.State().palettes[P::kFunctions].items) EXPECT_NE(item.text, "DBInclude");
}

TEST_F(SettingsSheet, TestingAScriptChangesNothing)
{
    TCalcData entry;
    TCalcMapPage page(*db, entry);
    page.SetupWindow();
    const std::string file = folder + "aus.txt";
    const std::string clipboard = ui.clipboardText();
    // Covers two field assignments, a file and the clipboard, so a test run that let any of them
    // through would be noticed.
    entry.Script = "/* zwei Felder */ Betrag := 9; PLZ := \"1\"; WriteTextFile(\"" + file +
                   "\", \"x\", 0); WriteTextClipboard(\"y\");";
    // 16 has no control on the page and is checked at the end for having survived.
    entry.CalcFlags = TCalcData::FlagAllRecords | 16;
    page.SetActive();
    page.CmTest();
    ASSERT_FALSE(ui.messages.empty());
    // Two assignments in ten records would give 20 if assignments were counted.
    EXPECT_EQ(ui.messages.back(), "Es w\xE4ren 10 Eintr\xE4ge betroffen.") << "entries, not assignments";
    EXPECT_EQ(ui.captions.back(), "Korvax Version 1.0");
    // The script assigns 9, so the old value shows that the database was left alone.
    for (int32_t id : ids) EXPECT_STREQ(KORVAX_GetData(handle, 4, id, 1, 0), "5.00");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ui.clipboardText(), clipboard);

    // One entry: no error, or the evaluation error alone.
    page.State().allRecords = false;
    page.State().script = "Betrag := 1;";
    page.CmTest();
    EXPECT_EQ(ui.messages.back(), "Es ist kein Fehler aufgetreten.");
    ui.messages.clear();
    // The text has three characters and position 3 makes the evaluation fail. The script parses
    // correctly, so this is an evaluation error and not a parser error.
    page.State().script = "Name := char_at(\"abc\", 3);";
    page.CmTest();
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with start 0 can only match at the beginning, so it serves as a test for the prefix;
    // the rest of the message is left open.
    EXPECT_EQ(ui.messages[0].rfind("Auswertungsfehler: ", 0), 0u) << ui.messages[0];

    // A parse error behind a comment points at the place in the editor's
    // text, not in the text without the comment.
    ui.messages.clear();
    page.State().script = "/* abc */ Betrag := ;";
    page.CmTest();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("Parserfehler: ", 0), 0u);
    EXPECT_EQ(ui.captions.back().rfind("Zeichenkette: '", 0), 0u);
    // The semicolon is at index 20 in the editor. Without the nine characters of the comment it
    // would be at 11, so the position has to be converted back before it is selected.
    EXPECT_EQ(page.State().script.substr(page.State().selectionStart, 1), ";");
    EXPECT_EQ(page.State().selectionEnd, page.State().selectionStart + 1);

    // Leaving the page keeps the script and bit 0 only of the flags.
    page.KillActive();
    EXPECT_EQ(entry.Script, "/* abc */ Betrag := ;");
    // The box for all records was unticked above, so its bit is gone while 16 is kept.
    EXPECT_EQ(entry.CalcFlags, 16);
}

// ---- the export with the sheet on screen

class ConfigOptions : public SettingsSheet {
protected:
    // These tests open real widgets, which need an application object first; the rule tests of the
    // base class do without one.
    static void SetUpTestSuite() { test::EnsureApplication(); }
    template <class W>
    static W* Find(QWidget* sheet, const char* name)
    {
        // Widgets are found by object name. A missing one is recorded as a failure with its name,
        // and the caller gets null.
        W* widget = sheet->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* sheet, const char* name)
    {
        // Sends a real mouse click, so a disabled button would not react.
        QTest::mouseClick(Find<QPushButton>(sheet, name), Qt::LeftButton);
    }
};

TEST_F(ConfigOptions, OkAfterNewAndCopyKeepsTheEntries)
{
    QStringList tabs;
    // Runs while KORVAX_ConfigOptions below waits in the modal sheet. Opening has already made
    // "Neue Einstellung1", so New adds number 2 and Copy duplicates that one.
    test::OnModal<QDialog>([&](QDialog* sheetWidget) {
        Click(sheetWidget, "new");
        Click(sheetWidget, "copy");
        auto* tabWidget = sheetWidget->findChild<QTabWidget*>();
        for (int i = 0; tabWidget && i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
        Click(sheetWidget, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigOptions(handle, nullptr, KORVAX_OPTION_CLIPBOARD, 6, "Zwischenablage", "Standard"), 1);
    EXPECT_EQ(tabs, (QStringList{QString::fromUtf8("Verfügbare Einstellungen"), "Datenfelder", "Separatoren"}));
    EXPECT_EQ(Names(db->blocks.settings.Clipboard),
              (std::vector<std::string>{"Neue Einstellung1", "Neue Einstellung2", "Kopie von Neue Einstellung2"}));
    EXPECT_EQ(std::string(db->blocks.settings.Clipboard.GetDefault()), "Kopie von Neue Einstellung2");
    // The copy carries the owner passed to the export, here 6.
    EXPECT_EQ(db->blocks.settings.Clipboard.Entries[2].Owner, 6);
    EXPECT_TRUE(db->IsModified());
}

TEST_F(ConfigOptions, ClosingWithoutOkGivesError8AndKeepsTheChanges)
{
    // Building the database counts as a change, so the mark is cleared to show that opening the
    // sheet sets it again.
    db->ClearModified();
    test::OnModal<QDialog>([&](QDialog* sheetWidget) { sheetWidget->close(); });
    EXPECT_EQ(KORVAX_ConfigOptions(handle, nullptr, KORVAX_OPTION_CALCULATION, 0, "Berechnen", nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    // The entry made on opening stays although the sheet was closed without OK: edits go straight
    // into the lists and are not rolled back.
    EXPECT_EQ(Names(db->blocks.settings.Calc), std::vector<std::string>{"Neue Einstellung1"});
    EXPECT_TRUE(db->IsModified());
    // 9 is no known kind. The call returns without showing a sheet, and the last error goes from 8
    // back to 0, so 0 as a result does not always come with an error code.
    EXPECT_EQ(KORVAX_ConfigOptions(handle, nullptr, 9, 0, "Nichts", nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(ConfigOptions, SortKindListsTheSortSettingsWhateverTheOwner)
{
    // Leaves a filter for another kind in the shared list, which the sort sheet has to replace
    // with its own.
    ListAndSortSettingsOf(*db).OwnerFilter = kSettingKindView;
    std::vector<std::string> shown;
    test::OnModal<QDialog>([&](QDialog* sheetWidget) {
        auto* list = Find<QListWidget>(sheetWidget, "settings");
        for (int i = 0; list && i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
        Click(sheetWidget, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigOptions(handle, nullptr, KORVAX_OPTION_SORT, 77, "Sortierungen", nullptr), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"Neue Einstellung1"});
    // Counted with owner 0 though the sheet was opened with 77, so a sort setting is not tied to
    // the owner.
    EXPECT_EQ(KORVAX_NumOptions(handle, KORVAX_OPTION_SORT, 0), 1);
}

} // namespace
} // namespace korvax
