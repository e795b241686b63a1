/*
 * Builds the shipped template tables: charts of accounts, EÜR assignments, balance-sheet mapping,
 * booking texts, company tables and the keyword list. GenerateAll loads and cross-checks the
 * sources first, then hands the results to one writer function per kind of table. Each writer sets
 * up fields, sorts and views, adds its records and saves below the program folder. The print
 * set-up folder is shared through g_setupDir, which has to be set before the first writer runs.
 * The writers look up categories and form lines without handling a miss, because loading has
 * already refused such sources.
 */
#include "tools/mkdata/generate.h"

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "tools/mkdata/account_fields.h"
#include "tools/mkdata/balance_source.h"
#include "tools/mkdata/chart_source.h"
#include "tools/mkdata/table_writer.h"
#include "tools/mkdata/template_sources.h"

#include <filesystem>
#include <map>
#include <stdexcept>

namespace zlv::mkdata {

// Each name serves twice: as the name given to the TableWriter and, behind the program folder, as
// the path to save to. Names with umlauts need the _cp1252 literal because the engine takes 1252
// text.
const char* const kSkr03Template = "Standard/skr-03.dbd";
const char* const kSkr04Template = "Standard/skr-04.dbd";
const char* const kSkr03EuerTemplate = "Vorlagen/eür_skr03_06.dbd"_cp1252;
const char* const kSkr04EuerTemplate = "Vorlagen/eür_skr04_06.dbd"_cp1252;
const char* const kBalanceTemplate = "Vorlagen/bilanz_skr03.dbd";
const char* const kPlanPrintTable = "Vorlagen/AfA-Plan-Druck.dbd";
const char* const kSkr03BookingTexts = "Vorlagen/vorlage_skr03_neue_konten.Buchungstexte";
const char* const kSkr04BookingTexts = "Vorlagen/vorlage_skr04_neue_konten.Buchungstexte";
const char* const kAbcTable = "Standard/kontenabc.dbd";

namespace {

// Values go into the table as text, numbers included.
std::string Text(long number) { return std::to_string(number); }

// A category is shown outside expert mode only when it and every category
// above it are.
bool ShownOutsideExpertMode(const Chart& chart, const std::string& name)
{
    // Climbs from the category to the top level, whose parent is empty. If "Bank" is shown but its
    // parent "Finanzen" is not, the second round returns false. The loop ends because LoadChart
    // accepts only parents listed earlier.
    for (std::string at = name; !at.empty();) {
        const Category* found = nullptr;
        for (const Category& category : chart.categories)
            if (equalsNoCase(category.name, at))
                found = &category;
        // A name that isn't in the chart counts as hidden.
        if (!found)
            return false;
        if (!found->shownOutsideExpertMode)
            return false;
        at = found->parent;
    }
    return true;
}

// The folder of the print set-up sources (the reports' set-ups), empty for none.
std::string g_setupDir;

// Does nothing without a set-up folder or without a source file, so callers can pass nullptr for
// tables that have no print set-ups.
void TakePrintSetups(TableWriter& table, const char* sourceFile)
{
    if (!g_setupDir.empty() && sourceFile)
        table.TakeSettings(g_setupDir + "/" + sourceFile);
}

// Writes categories before accounts, since each record is added under the id its category
// received. The .at lookups can't miss for a chart from LoadChart, which has checked each parent
// and category name.
void WriteChart(const Chart& chart, const EuerLines& euer, const std::string& programDir, const char* file)
{
    TableWriter table(file);
    TakePrintSetups(table, "Druck-Konten.dbd");
    // The sorts, the views and the EÜR column below refer to fields by index, so the fields are
    // added first.
    table.AddSchema(zlv::AccountsSchema());
    table.AddSort("Konten#1", kAccountNumber);
    table.AddSort("Konten#2", kAccountNumber);
    // "Drucken" of the accounts dialog prints the chart in this order.
    table.AddSort("DruckKontenPlan", kAccountNumber);
    // The account list pane and the accounts dialog show number and name first.
    table.AddListView("Konten#1", {{kAccountNumber, 70}, {kAccountName, 240}});
    table.AddListView("Konten#2", {{kAccountNumber, 70}, {kAccountName, 240}});
    // The EÜR line last, where the upgrade of older companies puts it.
    if (KORVAX_SetListDisplayFieldPos(table.Handle(), "Konten#1", -1, 50, kAccountEuerLine) != 1)
        throw std::runtime_error(std::string(file) + ": the EÜR column cannot be placed");

    // Keys are upper-cased as in LoadChart, so an account may write its category in other letter
    // case than the category list does.
    std::map<std::string, int32_t> categoryIds;   // upper-cased name -> id
    for (const Category& category : chart.categories) {
        // Top-level categories have no parent to look up and get -2, the same value the tables
        // without categories pass for their records.
        const int32_t parent = category.parent.empty() ? -2 : categoryIds.at(upper1252(category.parent));
        const int32_t id = table.AddCategory(parent, category.name, "category|" + category.name);
        table.Set(kAccountShownInExpertMode, id, "1");
        // The flag is worked out over all ancestors, so a visible category below a hidden one is
        // stored as "0".
        table.Set(kAccountShownOutsideExpertMode, id, ShownOutsideExpertMode(chart, category.name) ? "1" : "0");
        categoryIds[upper1252(category.name)] = id;
    }
    for (const Account& account : chart.accounts) {
        const int32_t id = table.AddRecord(categoryIds.at(upper1252(account.category)), "account|" + Text(account.number));
        table.Set(kAccountName, id, account.name);
        table.Set(kAccountNumber, id, Text(account.number));
        // An account without VAT position leaves the field unset; writing -1 would store it as a
        // number.
        if (account.vatPosition >= 0)
            table.Set(kAccountVatPosition, id, Text(account.vatPosition));
        table.Set(kAccountType, id, Text(account.type));
        table.Set(kAccountTaxRate, id, Text(account.taxRateId));
        table.Set(kAccountAutomatic, id, account.automatic ? "1" : "0");
        table.Set(kAccountShownInExpertMode, id, "1");
        // An account has no flag of its own outside expert mode; it follows its category and
        // everything above that.
        table.Set(kAccountShownOutsideExpertMode, id, ShownOutsideExpertMode(chart, account.category) ? "1" : "0");
        if (account.euerKennzahl >= 0)
            table.Set(kAccountEuerLine, id, Text(euer.at(account.euerKennzahl).line));
    }
    table.Save(programDir + "/" + file);
}

// Account number -> line of the Anlage EÜR, for the accounts that have one.
void WriteEuerAssignment(const Chart& chart, const EuerLines& euer, const std::string& programDir,
                         const char* file)
{
    TableWriter table(file);
    table.AddField({"KONTONUMMER", "Kontonummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, true, true});
    table.AddField({"EÜR_ZUORDNUNG"_cp1252, "EÜR Zuordnung"_cp1252, KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, true});
    table.AddField({"KONTONAME", "Kontoname", KORVAX_FIELD_TEXT});
    for (const Account& account : chart.accounts) {
        if (account.euerKennzahl < 0)
            continue;
        const int32_t id = table.AddRecord(-2, "account|" + Text(account.number));
        table.Set(kEuerAccountNumber, id, Text(account.number));
        table.Set(kEuerLine, id, Text(euer.at(account.euerKennzahl).line));
        table.Set(kEuerAccountName, id, account.name);
    }
    table.Save(programDir + "/" + file);
}

// One entry per account number of every range: the report looks accounts
// up by number. SKR03 names stand beside the numbers the chart has.
void WriteBalanceMapping(const std::vector<BalanceRange>& ranges, const Chart& skr03, const std::string& programDir)
{
    // Points into the chart's own account names instead of copying them; the chart outlives this
    // function's use of the map and isn't changed.
    std::map<long, const std::string*> names;
    for (const Account& account : skr03.accounts)
        names[account.number] = &account.name;

    TableWriter table(kBalanceTemplate);
    // Numbers are unique by the source's checks; a unique field would make
    // the engine compare every new value with all others.
    table.AddField({"KONTONUMMER", "Kontonummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, true});
    // These fields follow the order of BalanceTemplateField, from KONTONAME at 1 to GUV at 6.
    table.AddField({"KONTONAME", "Kontoname", KORVAX_FIELD_TEXT});
    table.AddField({"KONTEXT", "Kontext", KORVAX_FIELD_TEXT});
    table.AddField({"BEREICH", "Kontenbereich", KORVAX_FIELD_TEXT});
    table.AddField({"AKTIVA", "Aktiva", KORVAX_FIELD_TEXT});
    table.AddField({"PASSIVA", "Passiva", KORVAX_FIELD_TEXT});
    table.AddField({"GUV", "GuV", KORVAX_FIELD_TEXT});
    for (const BalanceRange& range : ranges) {
        // Each record keeps the range it came from as text. The range 100-102 gives three records,
        // for 100, 101 and 102, all with "100-102".
        const std::string span = Text(range.first) + "-" + Text(range.last);
        for (long number = range.first; number <= range.last; ++number) {
            const int32_t id = table.AddRecord(-2, "account|" + Text(number));
            table.Set(kBalanceAccountNumber, id, Text(number));
            // A range may cover numbers the chart doesn't have; those records are still written,
            // only without a name.
            if (const auto name = names.find(number); name != names.end())
                table.Set(kBalanceAccountName, id, *name->second);
            // Pairs each text with its field so that empty ones can be skipped in one loop. The
            // pointers refer to the range, which stays in place for the whole inner loop.
            const std::pair<BalanceTemplateField, const std::string*> texts[] = {
                {kBalanceContext, &range.context},
                {kBalanceAssets, &range.assets},
                {kBalanceLiabilities, &range.liabilities},
                {kBalanceProfitLoss, &range.profitLoss}};
            for (const auto& [field, text] : texts)
                if (!text->empty())
                    table.Set(field, id, *text);
            table.Set(kBalanceRange, id, span);
        }
    }
    table.Compress();
    table.Save(programDir + "/" + kBalanceTemplate);
}

// Shared by the two booking text templates and the company's own booking text table, so a change
// here alters the view of all three.
std::vector<std::pair<int32_t, int32_t>> BookingTextColumns()
{
    return {{1, 200}, {4, 90}, {5, 70}, {2, 170}, {3, 170}};
}

// The default accounts are saved as numbers; the company opening links them
// to its own accounts of the text's year.
void WriteBookingTexts(const std::vector<BookingText>& texts, bool skr03, const std::string& programDir,
                       const char* file)
{
    // Field indexes within BookingTextsSchema; they must move along if that schema changes. Credit
    // comes before debit here, the reverse of the order in which they are set below.
    enum { kText = 1, kSavedCredit = 6, kSavedDebit = 7, kYear = 8 };
    TableWriter table(file);
    table.AddSchema(zlv::BookingTextsSchema());
    table.AddSort("BuchungsTexte#1", kText);
    table.AddListView("BuchungsTexte#1", BookingTextColumns());
    // Both charts' templates come from the same texts; skr03 only selects which pair of account
    // numbers is saved.
    for (const BookingText& text : texts) {
        const int32_t id = table.AddRecord(-2, "text|" + text.text);
        table.Set(kText, id, text.text);
        table.Set(kSavedDebit, id, Text(skr03 ? text.skr03Debit : text.skr04Debit));
        table.Set(kSavedCredit, id, Text(skr03 ? text.skr03Credit : text.skr04Credit));
        table.Set(kYear, id, kBookingTextYear);
    }
    table.Save(programDir + "/" + file);
}

using Columns = std::vector<std::pair<int32_t, int32_t>>;

// One row describes one table for WriteCompanyTables. The schema is held as a function so it is
// called only when the table is written, and its address also tells which tables get default
// records. A list view needs a sort name, because it is stored under it; without one it is
// ignored.
struct CompanyTable {
    const char* file;
    const zlv::TableSchema& (*schema)();
    const char* sortName;      // nullptr: rows keep the order they were written in
    int32_t sortField;
    const char* printSetups = nullptr;  // source of the table's print set-ups
    Columns (*listView)() = nullptr;     // the leading columns of the list view of the sort's name
};

// The master-data lists: the columns the dialogs show first (field, width).
// The receipt-number and booking-text lists have their account columns at
// index 3, where the dialogs put their "Kontenfilter" button.
Columns TaxRateColumns() { return {{1, 120}, {2, 190}, {3, 110}, {5, 150}, {4, 120}, {6, 165}, {9, 80}}; }
Columns ReceiptNumberColumns() { return {{1, 90}, {2, 190}, {3, 95}, {5, 180}, {4, 80}}; }

// CompanyTableTemplates returns these files in the same order, so a table added here is both
// generated and listed.
const CompanyTable kCompanyTables[] = {
    {"Standard/Steuersaetze.dbd", &zlv::TaxRatesSchema, "Steuersaetze#1", 1, "Druck-Steuersaetze.dbd",
     &TaxRateColumns},
    {"Standard/Kontentypen.dbd", &zlv::AccountTypesSchema, nullptr, 0},
    {"Standard/Belegnummern.dbd", &zlv::ReceiptNumbersSchema, "Belegnummern#1", 1, "Druck-Belegnummern.dbd",
     &ReceiptNumberColumns},
    {"Standard/Buchungstexte.dbd", &zlv::BookingTextsSchema, "BuchungsTexte#1", 1, "Druck-Buchungstexte.dbd",
     &BookingTextColumns},
    {"Standard/Buchungen.dbd", &zlv::BookingsSchema, "Buchungen#1", 1, "Druck-Buchungen.dbd"},
    {"Standard/Kassenbericht.dbd", &zlv::CashReportSchema, nullptr, 0, "Druck-Kassenbericht.dbd"},
    {"Standard/EA.dbd", &zlv::IncomeExpensesSchema, nullptr, 0, "Druck-EA.dbd"},
    {"Standard/anlagen.dbd", &zlv::AssetsSchema, "Anlagen#1", 0, "Druck-Anlagen.dbd"},
    {"Standard/bilanz.dbd", &zlv::BalanceSheetSchema, nullptr, 0, "Druck-Bilanz.dbd"},
    {"Standard/eür.dbd"_cp1252, &zlv::EuerSchema, nullptr, 0, "Druck-Euer.dbd"},
};

// Handles all tables of the list alike and then fills two of them, the tax rates and the account
// types. The others are saved without records.
void WriteCompanyTables(const std::string& programDir)
{
    for (const CompanyTable& company : kCompanyTables) {
        TableWriter table(company.file);
        TakePrintSetups(table, company.printSetups);
        table.AddSchema(company.schema());
        if (company.sortName)
            table.AddSort(company.sortName, company.sortField);
        if (company.sortName && company.listView)
            table.AddListView(company.sortName, company.listView());
        // The default rates a new company gets, with the ids the charts name
        // (0 none, 1 reduced, 2 normal) and the 16 % rate for receipts from
        // 2007 on that the 2007 accounts use.
        if (company.schema == &zlv::TaxRatesSchema) {
            // A rate has up to two percentages, each with its own start date. A null date leaves
            // its field unset, while an empty second percentage is still written as an empty text.
            struct Rate {
                const char *shortName, *name, *rate1, *rate2, *validFrom1, *validFrom2;
            };
            // The order is part of the data, because charts refer to these rows by id. A row put
            // in front would shift the rates of every account. The normal rate shows both steps:
            // 16 at first, 19.00 from 1.1.2007. The last row has id 3, above
            // kLastDefaultTaxRateId, so LoadChart refuses it in a chart's tax rate column.
            const Rate rates[] = {
                {"Ohne USt.", "Ohne Umsatzsteuer", "0", "", nullptr, nullptr},
                {"USt. ermäßigt"_cp1252, "Umsatzsteuer ermäßigt"_cp1252, "7", "", nullptr, nullptr},
                {"USt. normal", "Umsatzsteuer normal", "16", "19.00", nullptr, "1.1.2007"},
                {"USt. 16% alt", "Umsatzsteuer 16% alt", "16", "", "1.1.2007", nullptr},
            };
            for (const Rate& rate : rates) {
                const int32_t id = table.AddRecord(-2, std::string("rate|") + rate.shortName);
                table.Set(1, id, rate.shortName);
                table.Set(2, id, rate.name);
                table.Set(3, id, rate.rate1);
                table.Set(4, id, rate.rate2);
                if (rate.validFrom1)
                    table.Set(5, id, rate.validFrom1);
                if (rate.validFrom2)
                    table.Set(6, id, rate.validFrom2);
            }
        }
        // The whole program takes these record ids as the account types.
        if (company.schema == &zlv::AccountTypesSchema) {
            // The order gives the ids 0 to 3, the same range LoadChart accepts in the "typ"
            // column. New types can only go at the end, and that range would have to grow with
            // them.
            const char* const types[] = {"Einnahmen", "Ausgaben", "Neutral", "Anlagen"};
            for (const char* type : types) {
                const int32_t id = table.AddRecord(-2, std::string("type|") + type);
                table.Set(1, id, type);
            }
        }
        table.Save(programDir + "/" + company.file);
    }
}

// The print table of the depreciation plan with its set-up; every print
// fills it anew.
void WritePlanPrintTable(const std::string& programDir)
{
    // Only fields and print set-up are saved; no record is added here.
    TableWriter table(kPlanPrintTable);
    TakePrintSetups(table, "Druck-AfaPlan.dbd");
    table.AddSchema(zlv::AfaPlanPrintSchema());
    table.Save(programDir + "/" + kPlanPrintTable);
}

// The fields are added in the order of AbcField, which the sort, the view and the values below use
// as indexes.
void WriteAbc(const std::vector<AbcEntry>& entries, const std::string& programDir)
{
    TableWriter table(kAbcTable);
    table.AddField({"STICHWORT", "Stichwort", KORVAX_FIELD_TEXT});
    table.AddField({"HINWEIS", "Hinweis", KORVAX_FIELD_TEXT});
    table.AddField({"SKR03", "SKR03", KORVAX_FIELD_NUMBER});
    table.AddField({"SKR04", "SKR04", KORVAX_FIELD_NUMBER});
    table.AddSort("ABC#1", kAbcKeyword);
    table.AddListView("ABC#1", {{kAbcKeyword, 260}, {kAbcSkr03, 70}, {kAbcSkr04, 70}, {kAbcNote, 200}});
    for (size_t i = 0; i < entries.size(); ++i) {
        const AbcEntry& entry = entries[i];
        // The key is built from the position and not from the keyword, so it is unique whatever
        // the keywords are. Inserting an entry changes the keys of all entries after it.
        const int32_t id = table.AddRecord(-2, "entry|" + Text(static_cast<long>(i)));
        table.Set(kAbcKeyword, id, entry.keyword);
        // The SKR03 number decides for both: when it is negative, neither account field is set and
        // the entry carries only its texts.
        if (entry.skr03 >= 0) {
            table.Set(kAbcSkr03, id, Text(entry.skr03));
            table.Set(kAbcSkr04, id, Text(entry.skr04));
        }
    }
    table.Save(programDir + "/" + kAbcTable);
}

} // namespace

// The keyword list is appended by hand because WriteAbc writes it outside kCompanyTables. The two
// charts also lie in Standard/ but are left out.
std::vector<std::string> CompanyTableTemplates()
{
    std::vector<std::string> files;
    for (const CompanyTable& table : kCompanyTables)
        files.push_back(table.file);
    files.push_back(kAbcTable);
    return files;
}

// All sources are loaded before any folder or file is made, so a bad source leaves the program
// folder untouched. A failure while writing has no such guard: tables saved before it stay.
void GenerateAll(const std::string& sourceDir, const std::string& programDir, const std::string& setupDir)
{
    // The set-up path is joined to file names for the engine and therefore converted to 1252 once,
    // ahead of all writers. An empty path turns the set-ups off.
    g_setupDir = setupDir.empty() ? std::string() : cp1252FromUtf8(setupDir);
    const EuerLines euer = LoadEuerLines(sourceDir);
    const Chart skr03 = LoadChart(sourceDir, "skr03", euer);
    const Chart skr04 = LoadChart(sourceDir, "skr04", euer);
    const std::vector<BalanceRange> balance = LoadBalanceRanges(sourceDir);
    // The booking texts and the keyword list receive both charts, so these have to be loaded
    // first.
    const std::vector<BookingText> bookingTexts = LoadBookingTexts(sourceDir, skr03, skr04);
    const std::vector<AbcEntry> abc = LoadAbc(sourceDir, skr03, skr04);

    // The folders are made from the path as given, whereas the table writers get the 1252 form
    // below. Folders that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(programDir) / "Standard");
    std::filesystem::create_directories(std::filesystem::path(programDir) / "Vorlagen");
    const std::string target = cp1252FromUtf8(programDir);

    WriteChart(skr03, euer, target, kSkr03Template);
    WriteChart(skr04, euer, target, kSkr04Template);
    WriteEuerAssignment(skr03, euer, target, kSkr03EuerTemplate);
    WriteEuerAssignment(skr04, euer, target, kSkr04EuerTemplate);
    WriteBalanceMapping(balance, skr03, target);
    WritePlanPrintTable(target);
    WriteBookingTexts(bookingTexts, true, target, kSkr03BookingTexts);
    WriteBookingTexts(bookingTexts, false, target, kSkr04BookingTexts);
    WriteCompanyTables(target);
    WriteAbc(abc, target);
}

} // namespace zlv::mkdata
