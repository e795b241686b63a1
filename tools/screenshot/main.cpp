// screenshot [--screen WxH] <dialog>|all [output.png]
//
// Opens an engine dialog the way the engine does, on the offscreen platform,
// saves a picture of it as PNG (default: <build>/screenshots/<dialog>.png) and
// closes it again. "list" names the dialogs it knows. The offscreen screen is
// 1280x800 unless --screen gives another size (the main window fills it).

#include "korvax/korvax.h"
#include "korvax/core/db_manager.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/odbc_merge/merge_dialogs_widget.h"
#include "korvax/ui/filter_page.h"
#include "korvax/ui/settings_list_page.h"
#include "korvax/settings/config_container.h"
#include "korvax/ui/sort_categories_dialog.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/install_hooks.h"
#include "korvax/print/layout/hooks.h"
#include "korvax/print/layout/print_run.h"
#include "korvax/ui/print_preview_window.h"
#include "korvax/ui/print_settings_pages.h"
#include "korvax/ui/qt_ui_services.h"
#include "korvax/views/hooks.h"
#include "korvax/ui/window_helpers.h"
#include "platform/cp1252_literal.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "program_shots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

// A page with a few lines of text, standing in for the pages that run in
// the sheet.
class SamplePage : public korvax::SheetPage {
public:
    SamplePage(std::string title, std::string text) : title_(std::move(title)), text_(std::move(text)) {}
    std::string Title() const override { return title_; }
    // Page, layout and label all end up below the parent, which deletes them. The stretch keeps
    // the text at the top, and the minimum size gives the sheet a page of ordinary extent to lay
    // out around a single line.
    QWidget* CreatePageWidget(QWidget* parent) override
    {
        auto* page = new QWidget(parent);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QString::fromStdString(text_), page));
        layout->addStretch();
        page->setMinimumSize(420, 260);
        return page;
    }

private:
    std::string title_;
    std::string text_;
};

// A small in-memory database with a field of each kind the dialogs show.
KORVAX_DB SampleDatabase()
{
    // The caller closes the handle with KORVAX_CloseDB. The fields are addressed by their position
    // in this list: 0 Datum, 1 Betrag, 2 Buchungstext, 3 Bezahlt, which ShowPreview relies on when
    // it fills its rows.
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    const struct {
        const char* name;
        int16_t type;
        const char* caption;
    } fields[] = {{"Datum", KORVAX_FIELD_DATE, "Belegdatum"},
                  {"Betrag", KORVAX_FIELD_NUMBER, "Betrag (EUR)"},
                  {"Buchungstext", KORVAX_FIELD_TEXT, "Buchungstext"},
                  {"Bezahlt", KORVAX_FIELD_YESNO, "Bezahlt"}};
    for (const auto& field : fields) {
        // The braces zero every member, so whatever is not assigned below is 0 or null.
        FieldDesc desc{};
        desc.type = field.type;
        desc.maxLength = -1;
        desc.decimals = 2;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = field.name;
        desc.caption = field.caption;
        KORVAX_AddField(db, &desc, -1, 1);
    }
    return db;
}

// A journal of 120 bookings printed through the preview at a zoom entry.
int g_previewZoom = 8;

// Takes the place of the engine's own preview runner while ShowPreview prints. The runner receives
// only the print run, so the zoom entry reaches it through g_previewZoom. exec blocks until the
// timer in Render closes the window; if the set-up fails, no window opens and there is no picture.
void PreviewAtZoom(korvax::PrintRun& run)
{
    korvax::TQRXPreviewWindow window(run);
    if (!window.SetupWindow()) return;
    window.resize(1200, 860);
    window.SelectZoom(g_previewZoom);
    window.exec();
}

// Supplies the titles in the prepare step and returns 0 for every other step. The titles are
// literals, so the pointers stay valid after the return.
int32_t PreviewTitles(PrintRequest* request, int32_t code)
{
    if (code != KORVAX_PRINT_PREPARE) return 0;
    request->title1Text = "Journal 2026";
    request->title2Text = "Zeitraum: 01.01.2026 bis 31.12.2026";
    return 1;
}

void ShowPreview(int zoom)
{
    KORVAX_DB db = SampleDatabase();
    const char* texts[] = {"Büromaterial"_cp1252, "Miete Januar", "Telefon und Internet", "Erlöse Beratung"_cp1252,
                           "Fahrtkosten", "Bewirtung Kunde Müller"_cp1252};
    for (int i = 0; i < 120; ++i) {
        const int32_t id = KORVAX_AddRecord(db, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        // The day stays within 1 to 28 and the month within 1 to 12, so every date exists. For the
        // last row, i = 119, the day is 1 + 7 and the month 1 + 11: "8.12.2026".
        const std::string date = std::to_string(1 + i % 28) + "." + std::to_string(1 + i / 10) + ".2026";
        // The cents run from 10 to 99 and so have two digits without padding. For i = 119 the
        // euros are 10 + 4403 % 900 = 813 and the cents 10 + 29 = 39: "813,39".
        const std::string amount = std::to_string(10 + (i * 37) % 900) + "," + std::to_string(10 + i % 90);
        KORVAX_SetData(db, 0, date.c_str(), id, 0, nullptr, nullptr);
        KORVAX_SetData(db, 1, amount.c_str(), id, 0, nullptr, nullptr);
        KORVAX_SetData(db, 2, texts[i % 6], id, 0, nullptr, nullptr);
        // Every third row, starting with the first, is unpaid: 40 of the 120.
        KORVAX_SetData(db, 3, i % 3 ? "1" : "0", id, 0, nullptr, nullptr);
    }
    korvax::TPrintData setup;
    setup.Name = "Journal";
    for (const char* field : {"Datum", "Buchungstext", "Betrag", "Bezahlt"}) {
        korvax::TPrintItem item;
        item.FieldName = field;
        item.ColumnTitle = field;
        // Only the amount and the yes/no column are marked to be summed; the date and the text
        // have nothing to add up.
        item.Sum = std::string(field) == "Betrag" || std::string(field) == "Bezahlt";
        setup.Items.push_back(item);
    }
    // The loop used the field names as titles; the first item, Datum, gets the caption it has in
    // the database.
    setup.Items[0].ColumnTitle = "Belegdatum";
    // The handle is the address of the manager itself, so the set-up can be stored in it directly.
    // KORVAX_PrintTable then finds it under its name, "Journal".
    reinterpret_cast<korvax::TDBManager*>(db)->blocks.printSetups.push_back(setup);
    g_previewZoom = zoom;
    // The replacement holds for this one print only. With "all", other dialogs follow in the same
    // process, so the standard runner is put back right after it.
    korvax::SetPrintPreviewRunner(&PreviewAtZoom);
    KORVAX_PrintTable(db, "Journal", nullptr, &PreviewTitles, 0, nullptr, -1, 1);
    korvax::SetPrintPreviewRunner(&korvax::RunPrintPreview);
    KORVAX_CloseDB(db);
}

// The preview's settings sheet with its two pages, shown at a page.
void ShowPrintSettings(int startPage)
{
    KORVAX_DB db = SampleDatabase();
    // The pages work on this object, so it is declared outside the block and outlives the sheet.
    korvax::TPrintData working;
    working.Name = "Journal";
    working.Title1Template = "Journal 2026";
    {
        // The inner block destroys the sheet and its pages before the database they refer to is
        // closed.
        korvax::TExPropertySheet sheet(nullptr, "Druckeinstellungen", true, startPage);
        sheet.Rules().SetShowHelp(true);
        korvax::AddPrintSettingsPages(sheet.Rules(), *reinterpret_cast<korvax::TDBManager*>(db), "Journal",
                                      working);
        sheet.Execute();
    }
    KORVAX_CloseDB(db);
}

// The settings sheet of an option kind with a few entries, showing the page
// at the index once it is up.
void ShowSettingsSheet(int32_t kind, int page)
{
    KORVAX_DB handle = SampleDatabase();
    auto& db = *reinterpret_cast<korvax::TDBManager*>(handle);
    // All six containers are filled whatever kind is asked for, so the code below can set up every
    // list without telling the kinds apart. Each gets the same three names, with "Offene Posten"
    // as its default.
    for (int32_t each : {5, 6, 7, 8, 10, 12}) {
        korvax::TBaseConfigClass* filled = db.blocks.settings.GetConfigContainer(each);
        filled->OwnerFilter = -1;
        for (const char* name : {"Monatsliste", "Offene Posten", "Jahresabschluss"}) filled->Add(name);
        filled->SetDefault("Offene Posten");
        filled->SetDescription(1, "Alle offenen Posten mit Betrag und Datum, für die Mahnung."_cp1252);
    }
    // The container the sheet will show; the others stay filled but out of sight.
    korvax::TBaseConfigClass* list = db.blocks.settings.GetConfigContainer(kind);
    auto& lists = db.blocks.settings;
    for (const char* field : {"Datum", "Betrag"}) {
        // Entries[1] is the second name added above, "Offene Posten". It exists only because of
        // that loop, so the details have to come after it. As the default entry, it is also the
        // one given a description and the one the detail pages are meant to show.
        lists.Clipboard.Entries[1].Fields.Add(field);
        lists.Email.Entries[1].AddressFields.Add(field);
        lists.Replace.Entries[1].Fields.Add(field);
    }
    lists.Clipboard.Entries[1].FieldEnd = 1;
    lists.Email.Entries[1].Subject = "Ihre Rechnung";
    lists.Email.Entries[1].Message = "Sehr geehrte Damen und Herren,\n\nanbei Ihre Rechnung.";
    lists.Email.Entries[1].Attachment = "/home/benutzer/Vorlagen/Rechnung.txt";
    lists.Email.Entries[1].MailFlags = 2;
    lists.Replace.Entries[1].ReplaceText = "erledigt";
    lists.Calc.Entries[1].Script = "/* Betrag mit Steuer */\nif (Bezahlt = 0) then {\n  Betrag := Betrag * 1.19;\n}";
    korvax::TExPropertySheet sheet(nullptr, "Einstellungen", true);
    sheet.Rules().AddPage(std::make_unique<korvax::TConfigureBaseConfigDialog>(sheet.Rules(), db, *list, 0));
    // Execute blocks, so the page is selected from its event loop: a timer of 0 fires once the
    // loop runs. With the sheet as context, the call is dropped if the sheet is gone by then.
    QTimer::singleShot(0, &sheet, [&sheet, page] { sheet.Rules().SelectPage(page); });
    sheet.Execute();
    KORVAX_CloseDB(handle);
}

// The two variants differ in the title and in the Cancel button. Each page passes into the
// ownership of the sheet, and the return value is that of Execute.
int ShowSheet(bool hideCancel)
{
    korvax::TExPropertySheet sheet(nullptr, hideCancel ? "Druckeinstellungen" : "Datenfelder bearbeiten", hideCancel);
    sheet.Rules().AddPage(std::make_unique<SamplePage>("Verfügbare Einstellungen"_cp1252, "Seite 1"));
    sheet.Rules().AddPage(std::make_unique<SamplePage>("Seite einrichten", "Seite 2"));
    return sheet.Execute();
}

// A set-up of data sources for the merge library's dialogs, without ODBC.
class SampleCatalog : public odbc_merge::SourceCatalog {
public:
    // Fixed names in place of a query, so the pictures do not depend on what the machine has set
    // up.
    std::vector<std::string> DataSources() override { return {"Buchhaltung", "Kunden-MariaDB", "Lager"}; }
    // Gives the same three tables for any source. It cannot fail, so the error text is left as it
    // was.
    bool Tables(const std::string&, std::vector<std::string>& tables, std::string&) override
    {
        tables = {"artikel", "buchungen", "kunden"};
        return true;
    }
    // Ignores the definition: whichever table is chosen, the dialogs see these seven columns.
    bool Columns(const odbc_merge::MergeDefinition&, std::vector<std::string>& columns, std::string&) override
    {
        columns = {"Datum", "Beleg", "Text", "Konto", "Gegenkonto", "Betrag", "Steuer"};
        return true;
    }
};

// Maps each dialog's name to the code that opens it. The map is built at the first call and is
// sorted by name, which gives the order of "list" and of a run over "all". An entry has to block
// until its dialog is closed, because Render takes the picture from within that wait, and it has
// to dispose of its own sample data.
const std::map<std::string, std::function<void()>>& Dialogs()
{
    static const std::map<std::string, std::function<void()>> dialogs = {
        {"message", [] {
             // A delete question: "Nein" is the button Enter presses.
             zlv::ui().question("Soll dieser Eintrag wirklich gelöscht werden?"_cp1252, "Zelvaro",
                                zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, zlv::MessageAnswer::No,
                                nullptr);
         }},
        {"password", [] {
             zlv::SecretText password;
             zlv::ui().askPassword("Bitte geben Sie das Paßwort ein:"_cp1252, "Zelvaro", password, nullptr);
         }},
        {"password-compression", [] {
             KORVAX_DB db = SampleDatabase();
             KORVAX_ConfigurePWDAndCompression(db, nullptr, nullptr, nullptr);
             KORVAX_CloseDB(db);
         }},
        {"filter", [] {
             // The settings sheet that hosts the filter page is not built yet.
             KORVAX_DB db = SampleDatabase();
             // The sheet takes the page over, while the page keeps referring to the database.
             korvax::TExPropertySheet sheet(nullptr, "Einstellungen", false);
             sheet.Rules().AddPage(std::make_unique<korvax::TFilterDialog>(*reinterpret_cast<korvax::TDBManager*>(db)));
             sheet.Execute();
             KORVAX_CloseDB(db);
         }},
        {"list-view", [] {
             KORVAX_DB db = SampleDatabase();
             // The same engine call serves this entry and "sort" below; the last argument tells
             // them apart, 0 for the list view and 1 for the sorting.
             KORVAX_ConfigView(db, nullptr, "Listenansicht bearbeiten", "Buchungen", 0);
             KORVAX_CloseDB(db);
         }},
        {"sort", [] {
             KORVAX_DB db = SampleDatabase();
             KORVAX_ConfigView(db, nullptr, "Sortierung bearbeiten", "Nach Datum", 1);
             KORVAX_CloseDB(db);
         }},
        {"sort-categories", [] {
             korvax::SortDialogState state;
             korvax::RunSortCategoriesDialog(state);
         }},
        {"backup", [] {
             // A small tree in a temporary folder, with the options kept there.
             const std::string folder = zlv::makeTempFolder("screenshot-backup-");
             // Creates "Daten" along with "Belege" below it, so the files in both can be written.
             // The names are appended straight to the folder, which therefore has to end in a
             // separator.
             std::filesystem::create_directories(folder + "Daten/Belege");
             for (const char* name : {"Daten/Konten.dbd", "Daten/Buchungen.dbd", "Daten/Belege/2024-001.jpg",
                                      "Kunden.dbd"})
                 std::ofstream(folder + name) << std::string(48000, 'x');
             // The options file lies in the folder handed to KORVAX_Backup, so the dialog starts
             // from these values and not from the user's.
             zlv::writeProfileStrings(folder + "Backup.Ini", {{"COMMON", "BACKUPPATH", folder + "Sicherung/"},
                                                              {"COMMON", "IGNOREFILTER", "bak|tmp"}});
             // The strings own the text and files[] only points into them, so entries has to last
             // until the call returns. One entry is a folder, ending in a slash, the other a
             // single file.
             const std::string entries[] = {folder + "Daten/", folder + "Kunden.dbd"};
             const char* files[] = {entries[0].c_str(), entries[1].c_str()};
             KORVAX_Backup(0, 2, files, 1, nullptr, folder.c_str());
             // Reached only once the dialog is closed, as the call before it blocks; the tree must
             // not vanish while the dialog reads it.
             zlv::removeTree(folder);
         }},
        {"merge-import", [] {
             SampleCatalog catalog;
             // The choice works with the catalog it is given, so the catalog is declared first and
             // destroyed last.
             odbc_merge::ImportChoice choice(catalog, {{"BELEGDATUM", "Belegdatum"},
                                                       {"BELEGNUMMER", "Belegnummer"},
                                                       {"BUCHUNGSTEXT", "Buchungstext"},
                                                       {"SOLLKONTO_NUMMER", "Soll-Konto-Nummer"},
                                                       {"HABENKONTO_NUMMER", "Haben-Konto-Nummer"},
                                                       {"BRUTTO_BETRAG", "Bruttobetrag"}});
             // Source, table and links are set in the order a user would choose them, so the
             // dialog opens with a half-finished import: two of the six fields are linked.
             choice.SelectDataSource("Kunden-MariaDB");
             choice.SelectTable("buchungen");
             choice.Link(1, 1);
             choice.Link(2, 2);
             korvax::QtMergeDialogs().ChooseImport(choice, nullptr);
         }},
        {"merge-import-columns", [] {
             SampleCatalog catalog;
             odbc_merge::ImportChoice choice(catalog, {});
             odbc_merge::TextFileOptions options;
             choice.SelectTextFile("/home/anna/Export/buchungen.csv", options);
             choice.SetImported(6, false);
             korvax::QtMergeDialogs().ChooseImport(choice, nullptr);
         }},
        {"merge-export", [] {
             SampleCatalog catalog;
             odbc_merge::MergeDefinition start;
             start.dataSource = "Lager";
             start.table = "kunden";
             odbc_merge::ExportChoice choice(catalog, start);
             korvax::QtMergeDialogs().ChooseExport(choice, true, nullptr);
         }},
        {"property-sheet", [] { ShowSheet(false); }},
        {"settings-list", [] { ShowSettingsSheet(KORVAX_OPTION_CLIPBOARD, 0); }},
        {"settings-fields", [] { ShowSettingsSheet(KORVAX_OPTION_CLIPBOARD, 1); }},
        {"settings-separators", [] { ShowSettingsSheet(KORVAX_OPTION_CLIPBOARD, 2); }},
        {"settings-export", [] { ShowSettingsSheet(KORVAX_OPTION_FILE_EXPORT, 1); }},
        {"settings-email", [] { ShowSettingsSheet(KORVAX_OPTION_EMAIL, 1); }},
        {"settings-replace", [] { ShowSettingsSheet(KORVAX_OPTION_REPLACE, 1); }},
        {"settings-calc", [] { ShowSettingsSheet(KORVAX_OPTION_CALCULATION, 1); }},
        {"preview", [] { ShowPreview(8); }},
        {"preview-40", [] { ShowPreview(6); }},
        {"print-output-fields", [] { ShowPrintSettings(0); }},
        {"print-page-setup", [] { ShowPrintSettings(1); }},
        {"print-setups", [] {
             KORVAX_DB db = SampleDatabase();
             auto& setups = reinterpret_cast<korvax::TDBManager*>(db)->blocks.printSetups;
             for (const char* name : {"Journal", "Kontenliste", "Buchungsstapel"}) {
                 korvax::TPrintData setup;
                 setup.Name = name;
                 setups.push_back(setup);
             }
             // Index 1 is "Kontenliste", the set-up preselected by name in the next call, so the
             // description belongs to the entry that is marked.
             setups[1].Description = "Alle Konten mit Kontonummer und Bezeichnung";
             KORVAX_ConfigOptions(db, nullptr, KORVAX_OPTION_PRINT, 0, nullptr, "Kontenliste");
             KORVAX_CloseDB(db);
         }},
        {"data-fields", [] {
             KORVAX_DB db = SampleDatabase();
             KORVAX_ConfigDataFields(db, nullptr, "Datenfelder bearbeiten", 1);
             KORVAX_CloseDB(db);
         }},
        {"property-sheet-no-cancel", [] { ShowSheet(true); }},
        {"colour", [] {
             uint32_t colour = 0x00336699;
             korvax::ChooseColorDlg(nullptr, colour);
         }},
        {"font", [] {
             korvax::TFontRecord record;
             korvax::InitFontRecord(record, 10, false, nullptr);
             korvax::ChooseFontDlg(nullptr, record);
         }},
        {"file-open", [] {
             std::string path;
             // The filter alternates a label with its patterns, separated by bars. The start
             // folder comes from a temporary that lives until the end of the statement, and thus
             // as long as the dialog is open.
             korvax::FileOpenSaveDlg(nullptr, path, true,
                                     "Unterstützte Formate(*.dbd;*.imp)|*.dbd;*.imp|DQV-Datenbanken(*.dbd)|*.dbd|"_cp1252,
                                     nullptr, korvax::kFileMustExist, QDir::homePath().toUtf8().constData(), nullptr);
         }},
        {"folder", [] {
             std::string path = QDir::homePath().toStdString();
             korvax::BrowseForFolder(nullptr, path, nullptr);
         }},
    };
    return dialogs;
}

// Runs the dialog; once it is up, takes its picture and closes it.
bool Render(const std::string& name, const QString& output)
{
    // A window that is not modal: show it, let it lay out, photograph it.
    if (const auto window = ProgramWindows().find(name); window != ProgramWindows().end()) {
        // The entry builds the window and may return null. CloseProgramWindows runs in that case
        // too, so that whatever was set up for the window does not reach into the next picture.
        QWidget* shown = window->second();
        if (!shown) {
            CloseProgramWindows();
            return false;
        }
        shown->show();
        // Several rounds, because handling one layout event can queue further ones.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        const bool ok = shown->grab().save(output, "PNG");
        CloseProgramWindows();
        return ok;
    }
    bool saved = false;
    auto* timer = new QTimer;
    // Counts the ticks without a dialog. At 20 ms each, the 200th gives up after about 4 seconds
    // and leaves saved false.
    int polls = 0;
    QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog && ++polls < 200) return;
        // Stopped before the grab, so that no further tick can come in while the picture is taken
        // and the dialog closed.
        timer->stop();
        if (!dialog) return;
        saved = dialog->grab().save(output, "PNG");
        // Ends the dialog's own event loop, which lets the blocking call below return.
        dialog->close();
    });
    // Has to be started before the dialog: the next call does not return while it is open, and the
    // ticks arrive through its event loop. The names come from AllNames, so one that is not in
    // Dialogs is in ProgramDialogs, and at() finds it.
    timer->start(20);
    if (Dialogs().count(name)) Dialogs().at(name)();
    else ProgramDialogs().at(name)();
    // A dialog function may return without ever showing a dialog, and the timer then still runs.
    // Its handler refers to the local variables here, so it has to go before they do.
    delete timer;
    return saved;
}

// Every name the tool knows: the engine's dialogs and the program's windows.
std::vector<std::string> AllNames()
{
    // The three groups follow one another, each sorted by name within itself. Render decides by
    // the same maps how a name is opened.
    std::vector<std::string> names;
    for (const auto& entry : Dialogs()) names.push_back(entry.first);
    for (const auto& entry : ProgramDialogs()) names.push_back(entry.first);
    for (const auto& entry : ProgramWindows()) names.push_back(entry.first);
    return names;
}

} // namespace

// Points the offscreen platform at a screen of the size ("1024x768"); the
// configuration file lives in a temporary folder removed at exit.
std::string ScreenConfig(const std::string& size)
{
    int width = 0, height = 0;
    // Both numbers are required, and a screen under 320x240 is refused: "1024" or "200x100" gives
    // an empty string, which main reports as wrong usage.
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 320 || height < 240) return {};
    // Static, so the handler at exit can use it without a capture. It is constructed before that
    // handler is registered, and exit works in reverse order, so the folder is removed while the
    // string still exists.
    static const std::string folder = zlv::makeTempFolder("zlv-screen-");
    if (folder.empty()) return {};
    const std::string file = folder + "screen.json";
    // The stream closes with the statement, so the file is complete before QApplication reads it.
    std::ofstream(file) << "{\"screens\":[{\"name\":\"screen\",\"x\":0,\"y\":0,\"width\":" << width
                        << ",\"height\":" << height << ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}";
    std::atexit([] { zlv::removeTree(folder); });
    return file;
}

int main(int argc, char** argv)
{
    std::string screen = "1280x800";
    // Drops the option so that the rest reads as if it had not been given. "tool --screen 1024x768
    // filter out.png" with argc 5 becomes "tool filter out.png" with argc 3. The size is copied
    // first, because its slot then takes the program name.
    if (argc > 2 && std::string(argv[1]) == "--screen") {
        screen = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    // The screen size applies when the platform is unset or exactly "offscreen". Any other value
    // is left alone, and --screen then has no effect.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen") {
        const std::string config = ScreenConfig(screen);
        if (config.empty()) {
            std::fprintf(stderr, "screenshot: --screen wants a size such as 1024x768\n");
            return 2;
        }
        // Overwrites the plain "offscreen" with the form that names the file. This must happen
        // before QApplication is constructed, which picks the platform.
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    }
    QApplication application(argc, argv);
    zlv::keepCNumberForm();
    // Linked statically, the layers are joined here as libkorvax.so joins
    // them when it is loaded.
    korvax::InstallViewsHooks();
    korvax::InstallUiHooks();
    // Both cases print the same text, but only the call without arguments counts as wrong usage
    // and returns 2.
    if (argc < 2 || std::string(argv[1]) == "list") {
        std::printf("usage: screenshot [--screen WxH] <dialog>|all [output.png]\ndialogs:");
        for (const auto& name : AllNames()) std::printf(" %s", name.c_str());
        std::printf("\n");
        return argc < 2 ? 2 : 0;
    }
    const std::string wanted = argv[1];
    const auto names = AllNames();
    // An unknown name is turned away before anything is drawn, so Render can rely on finding its
    // entry.
    if (wanted != "all" && std::find(names.begin(), names.end(), wanted) == names.end()) {
        std::fprintf(stderr, "screenshot: no dialog \"%s\" (see: screenshot list)\n", wanted.c_str());
        return 2;
    }
    QDir().mkpath(QStringLiteral(ZLV_SCREENSHOT_DIR));
    int failures = 0;
    for (const auto& name : names) {
        if (wanted != "all" && name != wanted) continue;
        // An output path is used only for a single dialog. With "all", every picture would go to
        // the same file, so the argument is ignored and each gets its own name in the default
        // folder.
        const QString output = argc > 2 && wanted != "all"
                                   ? QString::fromLocal8Bit(argv[2])
                                   : QStringLiteral(ZLV_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png";
        if (Render(name, output)) {
            std::printf("%s\n", output.toLocal8Bit().constData());
        } else {
            std::fprintf(stderr, "screenshot: %s did not render\n", name.c_str());
            // The run goes on after a failure, so one dialog that does not open does not cost the
            // other pictures. The exit code is then 1; 2 is kept for wrong usage.
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
