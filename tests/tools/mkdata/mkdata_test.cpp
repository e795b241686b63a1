// The shipped templates against their sources: the build's generated files
// are opened with the engine and compared with the CSV content, with the
// accounts the company layer relies on and with the 2007 table.
#include "korvax/korvax.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "table_2007.h"
#include "tools/mkdata/balance_source.h"
#include "tools/mkdata/chart_source.h"
#include "tools/mkdata/generate.h"
#include "tools/mkdata/source_table.h"
#include "tools/mkdata/table_writer.h"
#include "tools/mkdata/template_sources.h"
#include "zelvaro/data/company_schema.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace zlv::mkdata;

namespace {

// Both paths are macros set by the build. The loaders read kSources to learn what a template
// should contain; kProgramDir holds the generated files that are opened to see what they do
// contain.
const std::string kSources = ZLV_DATA_SOURCES;
const std::string kProgramDir = ZLV_PROGRAM_DIR;

// The engine takes and returns Windows-1252, while literals in this source and the test output are
// UTF-8. Cp is applied to a literal or path before it meets the engine, Utf8 to stored text before
// it is printed or used as a file name.
std::string Utf8(const std::string& text) { return zlv::utf8FromCp1252(text); }
std::string Cp(const std::string& text) { return zlv::cp1252FromUtf8(text); }

// A copy of what the engine holds for one id, so tests can search and compare entries without
// asking the engine again.
struct StoredEntry {
    std::string name;        // category name, or field NAME of an account
    bool isCategory = false;
    // -1 means the entry has no parent. Top-level categories such as Sachkonten keep it, whereas
    // an account with -1 fails the chart test.
    int32_t parent = -1;
    // Has a key for every field index of the table, so at() throws only for an index the table
    // does not have. Null and empty values both arrive as an empty string.
    std::map<int, std::string> values;   // field -> stored text
};

// Every entry of a generated table, by id.
class OpenTable {
public:
    // Reads the whole table once, from a path relative to kProgramDir. A constructor cannot report
    // a test failure to its caller, so a file that does not open leaves db null and entries empty;
    // each test must check db before it relies on the contents.
    explicit OpenTable(const std::string& relativePath)
    {
        db = KORVAX_OpenDB((Cp(kProgramDir) + "/" + relativePath).c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
        if (!db)
            return;
        int32_t count = 0;
        int32_t* ids = nullptr;
        // Kind 3 returns categories and accounts in one list, which is why the loop has to ask for
        // isCategory on each id. A result other than 1 leaves entries empty although db is open;
        // tests notice this through their counts or lookups.
        if (KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 3, nullptr, 0) != 1)
            return;
        const int32_t fields = KORVAX_GetFieldSize(db);
        for (int32_t i = 0; i < count; ++i) {
            StoredEntry entry;
            int32_t isCategory = 0;
            // The engine writes the name into this buffer. It is cleared for each entry, so a call
            // that writes nothing gives an empty name and not the one of the entry before.
            char name[4096] = {};
            // CategoryInfo works as a request: the caller sets pointers to the places it wants
            // filled. Value initialisation leaves the other pointers null.
            CategoryInfo info{};
            info.isCategory = &isCategory;
            info.name = name;
            info.nameSize = sizeof name;
            // Points straight into entry, so the parent is in place after the call without a
            // further copy. Its -1 default remains if the engine writes nothing.
            info.parent = &entry.parent;
            KORVAX_GetCategoryInfo(db, ids[i], &info);
            entry.isCategory = isCategory != 0;
            entry.name = name;
            for (int32_t field = 0; field < fields; ++field) {
                // The returned pointer is turned into a std::string before the next engine call,
                // so entries does not depend on how long the engine keeps the text. The null check
                // is needed because a std::string must not be built from a null pointer.
                const char* value = KORVAX_GetData(db, field, ids[i], 1, 0);
                entry.values[field] = value ? value : "";
            }
            entries[ids[i]] = entry;
        }
        // The list was allocated by the engine and must go back through its own function, after
        // the last use of ids.
        KORVAX_GetCategoryDeleteChildList(ids);
    }
    ~OpenTable()
    {
        if (db)
            KORVAX_CloseDB(db);
    }
    int32_t Field(const char* name) const { return KORVAX_GetFieldIndex(db, name); }

    // Stays open as long as the object lives, because tests pass it to further engine calls such
    // as KORVAX_IsChildOf after the entries have been read.
    KORVAX_DB db = nullptr;
    std::map<int32_t, StoredEntry> entries;
};

// The label is more than trace text: LoadChart uses it as the base name of the source files, so
// skr03 leads to skr03.csv and skr03_kategorien.csv. The skr03 flag selects the number column in
// the 2007 table.
struct ChartCase {
    const char* label;
    const char* file;
    bool skr03;
};

const ChartCase kCharts[] = {{"skr03", kSkr03Template, true}, {"skr04", kSkr04Template, false}};

// Reading a chart's link fields makes the engine open the tables they
// link to (Kontentypen.dbd, Steuersaetze.dbd beside the chart); they are
// closed before the engine is unloaded.
class CloseLinkedTables : public testing::Environment {
public:
    void TearDown() override { KORVAX_CloseAllDBs(); }
};
// Registered while static objects are initialised, which is before RUN_ALL_TESTS. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may do so.
const testing::Environment* const kCloseLinkedTables = testing::AddGlobalTestEnvironment(new CloseLinkedTables);

// A file that cannot be opened gives an empty string and no error, so a caller comparing two files
// must first make sure that one of them has content. Binary mode keeps every byte as stored.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// --- Sources --------------------------------------------------------------------

TEST(SourceTable, ReadsQuotedValuesCommentsAndConvertsToCp1252)
{
    const SourceTable table = SourceTable::Parse("# Kommentar\r\na;b;c\r\n1;\"Zins \"\"neu\"\" \";Erlöse\n\n2;;\n", "t.csv");
    ASSERT_EQ(table.Rows().size(), 2u);
    EXPECT_EQ(table.Rows()[0].line, 3);
    EXPECT_EQ(table.Value(table.Rows()[0], "b"), "Zins \"neu\" ");
    EXPECT_EQ(table.Value(table.Rows()[0], "c"), "Erl\xF6se");
    // Column b of the second row is empty, so Number returns the fallback passed as its last
    // argument.
    EXPECT_EQ(table.Number(table.Rows()[1], "b", -1), -1);
    EXPECT_EQ(table.Number(table.Rows()[0], "a", -1), 1);
}

TEST(SourceTable, RefusesMalformedLinesWithTheirPlace)
{
    // Messages are compared in full, including the file name given to Parse and the line counted
    // from 1. In the fourth case the first three characters do exist in Windows-1252; the CJK
    // character after them causes the refusal. The last case has no line number, as there is no
    // single line to blame.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a;b\n1;2;3\n", "t.csv:2: 3 columns, the header has 2"},
        {"a;b\n\"1;2\n", "t.csv:2: quote not closed"},
        {"a;b\n\"1\"x;2\n", "t.csv:2: text after a closing quote"},
        {"a;b\n1;Zeichen \xE2\x82\xAC\xE2\x84\xA2\xE2\x80\xB9 \xE4\xB8\x80\n", "t.csv:2: not UTF-8 text that Windows-1252 can hold"},
        {"a;b\n1;\xFF\n", "t.csv:2: not UTF-8 text that Windows-1252 can hold"},
        {"# nur Kommentar\n", "t.csv: no header line"},
    };
    for (const auto& c : cases) {
        try {
            SourceTable::Parse(c.text, "t.csv");
            // Reached only when Parse returned without throwing, which here is the failure.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const SourceError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

// A chart source with one fault each is refused, naming the line.
TEST(ChartSource, RefusesFaultyCharts)
{
    const std::string header = "nummer;name;kategorie;typ;steuersatz;ustva;automatik;euer_kz\n";
    const std::string good = "1000;Kasse;Finanzkonto;2;0;;0;\n";
    // Each added line differs from an acceptable account in one point. KASSE against Kasse shows
    // that names must differ in more than case, and 10000 is the first number beyond the upper
    // limit of 9999.
    const struct {
        std::string accounts;
        const char* message;
    } cases[] = {
        {good + "1000;Bank;Finanzkonto;2;0;;0;\n", "number given twice"},
        {good + "1200;KASSE;Finanzkonto;2;0;;0;\n", "name given twice"},
        {good + "1200;Bank;Banken;2;0;;0;\n", "unknown category"},
        {good + "1200;Bank;Finanzkonto;4;0;;0;\n", "\"typ\" outside 0 to 3"},
        {good + "1200;Bank;Finanzkonto;2;3;;0;\n", "\"steuersatz\" outside 0 to 2"},
        {good + "1200;Bank;Finanzkonto;2;0;;2;\n", "\"automatik\" must be 0 or 1"},
        {good + "1200;Bank;Finanzkonto;2;0;;0;999\n", "unknown EUER Kennzahl"},
        {good + "10000;Debitor;Finanzkonto;2;0;;0;\n", "\"nummer\" outside 1 to 9999"},
        {good + "12a0;Bank;Finanzkonto;2;0;;0;\n", "\"nummer\" is no number"},
    };
    const std::string folder = zlv::makeTempFolder("mkdata-src-");
    ASSERT_FALSE(folder.empty());
    // Knows Kennzahl 112 and no other, which is what makes 999 in the cases unknown.
    std::ofstream(folder + "euer_2006.csv") << "kennzahl;zeile;bezeichnung\n112;10;Umsatzsteuerpflichtige Betriebseinnahmen\n";
    // Defines Sachkonten and, below it, Finanzkonto. Banken is left out so that one case can name
    // a category that does not exist.
    std::ofstream(folder + "t_kategorien.csv") << "name;oberkategorie;nicht_experte\nSachkonten;;1\nFinanzkonto;Sachkonten;1\n";
    const EuerLines euer = LoadEuerLines(folder);
    for (const auto& c : cases) {
        // Rewrites the file for each case. The unnamed stream closes at the end of the statement,
        // so LoadChart reads the complete text.
        std::ofstream(folder + "t.csv", std::ios::trunc) << header << c.accounts;
        try {
            LoadChart(folder, "t", euer);
            ADD_FAILURE() << "accepted: " << c.accounts;
        } catch (const SourceError& error) {
            // Searches for part of the message, since the path in front of /t.csv changes with
            // every temporary folder.
            EXPECT_NE(std::string(error.what()).find("/t.csv:3: " + std::string(c.message)), std::string::npos)
                << error.what();
        }
    }
    // The counter-check: the shared good line loads by itself, so the refusals above were caused
    // by the added lines and not by the header, the categories or the first account.
    std::ofstream(folder + "t.csv", std::ios::trunc) << header << good;
    EXPECT_EQ(LoadChart(folder, "t", euer).accounts.size(), 1u);
    zlv::removeTree(folder);
}

// The balance ranges, booking texts and the Kontierungs-ABC are refused
// with their place when they would give a wrong or ambiguous template.
TEST(TemplateSources, RefuseFaultyRangesTextsAndKeywords)
{
    const std::string folder = zlv::makeTempFolder("mkdata-src-");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder + "euer_2006.csv") << "kennzahl;zeile;bezeichnung\n";
    std::ofstream(folder + "c_kategorien.csv") << "name;oberkategorie;nicht_experte\nFinanzkonto;;1\n";
    std::ofstream(folder + "c.csv") << "nummer;name;kategorie;typ;steuersatz;ustva;automatik;euer_kz\n"
                                       "1000;Kasse;Finanzkonto;2;0;;0;\n1200;Bank;Finanzkonto;2;0;;0;\n";
    // This one chart is later passed as both SKR03 and SKR04, so messages about an unknown account
    // name c whichever column is at fault. It holds the accounts 1000 and 1200; 1300 and 4711 in
    // the cases are unknown to it.
    const Chart chart = LoadChart(folder, "c", LoadEuerLines(folder));

    const std::string ranges = "von;bis;kontext;aktiva;passiva;guv\n1000;1099;;IV. Kasse;;\n";
    const std::string texts = "bezeichnung;skr03_soll;skr03_haben;skr04_soll;skr04_haben\nBar;1000;1200;1000;1200\n";
    const std::string abc = "stichwort;skr03;skr04\nK;;\nKasse;1000;1000\n";
    // An empty message marks input that must be accepted. 999 to 999 ends directly before 1000 to
    // 1099 and is fine, while 1050 to 1150 shares 1050 to 1099 with it and is refused.
    const struct {
        const char* file;
        std::string text;
        const char* message;
    } cases[] = {
        {"bilanz_skr03.csv", ranges + "1050;1150;;IV. Kasse;;\n", "range overlaps another"},
        {"bilanz_skr03.csv", ranges + "999;999;;IV. Kasse;;\n", ""},
        {"bilanz_skr03.csv", ranges + "0900;0950;;;;\n", "range without position"},
        {"bilanz_skr03.csv", ranges + "2000;1900;;IV. Kasse;;\n", "range outside 1 to 99999 or reversed"},
        {"bilanz_skr03.csv", ranges + "99990;100000;;IV. Kasse;;\n", "range outside 1 to 99999 or reversed"},
        {"buchungstexte.csv", texts + "BAR;1000;1200;1000;1200\n", "booking text empty or given twice"},
        {"buchungstexte.csv", texts + "Bank;1000;1300;1000;1200\n", "\"skr03_haben\" names no account of c"},
        {"kontenabc.csv", abc + "Bank;1200;\n", "keyword without text, or with the number of one chart only"},
        {"kontenabc.csv", abc + "Bank;1200;4711\n", "\"skr04\" names no account of c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All three files are first put back to their good text and then one is overwritten.
        // Without the reset, the fault of an earlier case would still be there and could be
        // reported in place of the current one.
        std::ofstream(folder + "bilanz_skr03.csv", std::ios::trunc) << ranges;
        std::ofstream(folder + "buchungstexte.csv", std::ios::trunc) << texts;
        std::ofstream(folder + "kontenabc.csv", std::ios::trunc) << abc;
        std::ofstream(folder + c.file, std::ios::trunc) << c.text;
        // The faulty line is the last one.
        const auto line = std::count(c.text.begin(), c.text.end(), '\n');
        const std::string where = std::string(c.file) + ":" + std::to_string(line) + ": " + c.message;
        try {
            LoadBalanceRanges(folder);
            LoadBookingTexts(folder, chart, chart);
            LoadAbc(folder, chart, chart);
            // Reached when all three loaders accepted their files, which is right only for a case
            // with an empty message.
            EXPECT_STREQ(c.message, "") << "accepted";
        } catch (const SourceError& error) {
            EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
        }
    }
    zlv::removeTree(folder);
}

// --- Generated charts ---------------------------------------------------------------

// Every account of the source once, in its category, with its values; no
// other record; every record in a category.
TEST(ShippedCharts, HoldEveryAccountOfTheSourceWithItsValues)
{
    // Needed twice: LoadChart checks each Kennzahl against it, and the comparison below uses it to
    // turn a Kennzahl into the form line that the table stores.
    const EuerLines euer = LoadEuerLines(kSources);
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.label);
        const Chart chart = LoadChart(kSources, c.label, euer);
        // Guards against an empty or cut source, with which the loops below would pass while
        // testing next to nothing.
        EXPECT_GT(chart.accounts.size(), 300u);
        OpenTable table(c.file);
        ASSERT_NE(table.db, nullptr);
        // Fields are addressed by index from here on. With 27 fields the last index is 26, the one
        // that holds the EÜR line.
        ASSERT_EQ(KORVAX_GetFieldSize(table.db), 27);

        // The pointers lead into table.entries. They stay valid because the table outlives this
        // map and nothing is added to or removed from entries after the constructor.
        std::map<long, const StoredEntry*> byNumber;
        std::set<std::string> names;
        std::map<std::string, int> categories;
        for (const auto& [id, entry] : table.entries) {
            if (entry.isCategory) {
                // emplace reports false for a key that is already present, so a second category of
                // the same name fails here. The upper-case key also catches names that differ only
                // in case.
                EXPECT_TRUE(categories.emplace(zlv::upper1252(entry.name), id).second) << Utf8(entry.name);
                continue;
            }
            const long number = std::stol(entry.values.at(2));
            EXPECT_TRUE(byNumber.emplace(number, &entry).second) << number;
            EXPECT_TRUE(names.insert(zlv::upper1252(entry.values.at(1))).second) << Utf8(entry.values.at(1));
            // Must stop the test before the next line, which looks the parent up and would throw
            // for -1.
            ASSERT_NE(entry.parent, -1) << number;
            EXPECT_TRUE(table.entries.at(entry.parent).isCategory);
        }
        // Equal counts here, together with finding every source account below, rule out both lost
        // and additional records.
        EXPECT_EQ(byNumber.size(), chart.accounts.size());
        EXPECT_EQ(categories.size(), chart.categories.size());

        for (const Account& account : chart.accounts) {
            SCOPED_TRACE(account.number);
            const auto found = byNumber.find(account.number);
            ASSERT_NE(found, byNumber.end());
            const StoredEntry& entry = *found->second;
            EXPECT_EQ(entry.values.at(1), account.name);
            EXPECT_TRUE(zlv::equalsNoCase(table.entries.at(entry.parent).name, account.category));
            // A negative position in the source means none and is stored as an empty field, not as
            // -1.
            EXPECT_EQ(entry.values.at(3), account.vatPosition < 0 ? "" : std::to_string(account.vatPosition));
            EXPECT_EQ(entry.values.at(4), std::to_string(account.type));
            EXPECT_EQ(entry.values.at(5), std::to_string(account.taxRateId));
            EXPECT_EQ(entry.values.at(20), account.automatic ? "1" : "0");
            // Expected to be 1 for every account, as field 21 is expected to be 0, whatever the
            // source line says.
            EXPECT_EQ(entry.values.at(23), "1");
            // The source names a Kennzahl but the table stores its form line. With a source line
            // such as 112;10, an account with Kennzahl 112 holds 10. A negative Kennzahl leaves
            // the field empty.
            EXPECT_EQ(entry.values.at(26),
                      account.euerKennzahl < 0 ? "" : std::to_string(euer.at(account.euerKennzahl).line));
            EXPECT_EQ(entry.values.at(21), "0");
        }
    }
}

// The categories the program looks for by name, and which direct children of
// "Sachkonten" stay visible outside expert mode.
TEST(ShippedCharts, HaveTheListViewsOfTheAccountPanes)
{
    // Both views must start with the account number and name and be sorted by field 2, the account
    // number. Later columns are left open.
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.label);
        OpenTable table(c.file);
        ASSERT_NE(table.db, nullptr);
        for (const char* view : {"Konten#1", "Konten#2"}) {
            // Checked first so that the columns 0 and 1 read below are sure to exist.
            ASSERT_GT(KORVAX_GetListDisplayFieldSize(table.db, view), 2) << view;
            ListDisplayFieldInfo first{}, second{};
            ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(table.db, view, 0, &first), 1);
            ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(table.db, view, 1, &second), 1);
            EXPECT_STREQ(first.fieldName, "NUMMER");
            EXPECT_STREQ(second.fieldName, "NAME");
            EXPECT_EQ(first.width, 70);
            // Starts at -1, which is no field index, so a call that reports success without
            // filling in the field still fails the comparison.
            int32_t field = -1, direction = -1;
            EXPECT_EQ(KORVAX_GetListSortTopInfo(table.db, view, &field, &direction), 1);
            EXPECT_EQ(field, 2);
        }
    }
}

TEST(ShippedCharts, HaveTheCategoriesTheProgramLooksFor)
{
    // Written in upper case because the category names are converted with upper1252 before they
    // are looked up here. A new visible category below Sachkonten has to be added to this set.
    const std::set<std::string> shownChildren = {
        "BETRIEBSAUSGABEN", "EINNAHMEN", "ERHALTENE ANZAHLUNGEN", "FINANZKONTO", "GELEISTETE ANZAHLUNGEN",
        "INTERIMSKONTO", "KAPITAL", "PRIVAT", "SALDOVORTRAG", "UMSATZSTEUERVORAUSZAHLUNG"};
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.label);
        OpenTable table(c.file);
        ASSERT_NE(table.db, nullptr);
        std::map<std::string, int32_t> byName;
        for (const auto& [id, entry] : table.entries)
            if (entry.isCategory)
                byName[zlv::upper1252(entry.name)] = id;
        // Cp has to run before upper1252, which works on single Windows-1252 bytes. The ö of
        // anlagevermögen is two bytes in UTF-8; after Cp it is \xF6, which becomes \xD6 and
        // matches the key.
        for (const char* name : {"Sachkonten", "debitoren", "kreditoren", "anlagevermögen", "finanzkonto", "Privat",
                                 "Verbindlichkeiten"})
            EXPECT_TRUE(byName.count(zlv::upper1252(Cp(name)))) << name;
        for (const char* top : {"Sachkonten", "debitoren", "kreditoren"})
            EXPECT_EQ(table.entries.at(byName.at(zlv::upper1252(top))).parent, -1) << top;

        const int32_t sachkonten = byName.at("SACHKONTEN");
        for (const auto& [id, entry] : table.entries) {
            if (!entry.isCategory || entry.parent != sachkonten)
                continue;
            const bool shown = shownChildren.count(zlv::upper1252(entry.name)) != 0;
            // Applies to direct children of Sachkonten, where field 24 holds 1 for a visible
            // category and 0 for a hidden one.
            EXPECT_EQ(entry.values.at(24), shown ? "1" : "0") << Utf8(entry.name);
            // Everything below a hidden category is hidden too.
            for (const auto& [childId, child] : table.entries) {
                // The inner loop runs over accounts as well as categories, so a visible account
                // below a hidden category fails too. For a visible category nothing is demanded of
                // what lies below it.
                if (KORVAX_IsChildOf(table.db, id, childId) && !shown) {
                    EXPECT_EQ(child.values.at(24), "0") << Utf8(child.name);
                }
            }
        }
        // The loop above tests just the categories it finds, so one that had disappeared from the
        // chart would go unnoticed there.
        for (const char* shown : {"EINNAHMEN", "BETRIEBSAUSGABEN", "FINANZKONTO", "PRIVAT", "KAPITAL", "SALDOVORTRAG"})
            EXPECT_TRUE(byName.count(shown)) << shown;
    }
}

// Accounts the company layer names or computes with.
TEST(ShippedCharts, CarryTheAccountsTheProgramComputesWith)
{
    struct Expected {
        long number;
        int type;
    };
    // One row per chart, since the same role has a different number in each: the finance range is
    // 1000 to 1250 in SKR03 and 1550 to 1850 in SKR04. Both ends belong to the range.
    const struct {
        const char* file;
        long financeFirst, financeLast;
        std::vector<long> automaticVat;      // the VAT accounts of the automatic
        std::vector<Expected> fixedTypes;    // types every opening sets
        std::vector<long> others;
    } cases[] = {
        {kSkr03Template, 1000, 1250,
         {1570, 1571, 1575, 1576, 1770, 1771, 1775, 1776, 1572, 1574, 1772, 1774},
         {{1780, 1}, {1781, 1}, {1789, 1}, {1790, 1}, {1791, 1}, {980, 2}, {986, 2}, {1570, 1}, {1571, 1},
          {1572, 1}, {1573, 1}, {1574, 1}, {1575, 1}, {1576, 1}, {1577, 1}, {1578, 1}, {1579, 1}, {1588, 1}},
         {4678, 9000, 9008, 9009, 1000, 1200, 1400, 1600, 1800, 1890, 880, 800, 3120, 3125, 3140, 3145, 3420,
          3425, 3435, 3440, 8400, 8300}},
        {kSkr04Template, 1550, 1850,
         {1400, 1401, 1405, 1406, 3800, 3801, 3805, 3806, 1402, 1404, 3802, 3804},
         {{3820, 1}, {3830, 1}, {1400, 1}, {1401, 1}, {1402, 1}, {1403, 1}, {1404, 1}, {1405, 1}, {1406, 1},
          {1407, 1}, {1408, 1}, {1409, 1}, {1433, 1}},
         {9000, 9008, 9009, 1600, 1800, 1200, 3300, 2100, 2180, 2010, 2900, 5920, 5925, 5940, 5945, 5420, 5425,
          5435, 5440, 4400, 4300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenTable table(c.file);
        ASSERT_NE(table.db, nullptr);
        std::map<long, const StoredEntry*> byNumber;
        int32_t finance = -1;
        for (const auto& [id, entry] : table.entries) {
            if (!entry.isCategory)
                byNumber[std::stol(entry.values.at(2))] = &entry;
            else if (zlv::equalsNoCase(entry.name, "finanzkonto"))
                finance = id;
        }
        for (long number : c.automaticVat) {
            // The assertion must come before the lookups by index: operator[] on an absent number
            // would insert a null pointer, which the next line would dereference.
            ASSERT_TRUE(byNumber.count(number)) << number;
            EXPECT_EQ(byNumber[number]->values.at(20), "0") << number;   // booked to, never automatic itself
            EXPECT_EQ(byNumber[number]->values.at(5), "0") << number;
        }
        for (const Expected& e : c.fixedTypes) {
            ASSERT_TRUE(byNumber.count(e.number)) << e.number;
            // The types are ids from Kontentypen.dbd. Account 1780 must have 1, which is Ausgaben
            // there, and account 980 must have 2, Neutral.
            EXPECT_EQ(byNumber[e.number]->values.at(4), std::to_string(e.type)) << e.number;
        }
        for (long number : c.others)
            EXPECT_TRUE(byNumber.count(number)) << number;
        // The finance category holds exactly the accounts of the finance range.
        ASSERT_NE(finance, -1);
        // Counts the accounts in the range, because the comparison in the loop would also hold for
        // a chart without finance accounts.
        int inRange = 0;
        for (const auto& [number, entry] : byNumber) {
            const bool financeNumber = number >= c.financeFirst && number <= c.financeLast;
            // Tests both directions at once. In SKR03 account 1200 lies in the range and must be
            // in the category; account 1400 lies outside and must not be.
            EXPECT_EQ(entry->parent == finance, financeNumber) << number;
            inRange += financeNumber;
        }
        EXPECT_GE(inRange, 10);
    }
}

// Each account of the 2007 table stands in the chart as the company opening
// writes it, so a new company's accounts need no rewrite.
TEST(ShippedCharts, CarryThe2007AccountsAsTheOpeningWritesThem)
{
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.label);
        OpenTable table(c.file);
        ASSERT_NE(table.db, nullptr);
        // Keyed by the stored text and not by a number, because the 2007 table also gives its
        // account numbers as text.
        std::map<std::string, const StoredEntry*> byNumber;
        for (const auto& [id, entry] : table.entries)
            if (!entry.isCategory)
                byNumber[entry.values.at(2)] = &entry;
        for (const Account2007& row : kAccounts2007) {
            // A row covers both charts. An empty number means that it has no account in this
            // chart, so the row is skipped.
            const std::string number = c.skr03 ? row.skr03 : row.skr04;
            if (number.empty())
                continue;
            SCOPED_TRACE(number);
            ASSERT_TRUE(byNumber.count(number));
            const StoredEntry& entry = *byNumber[number];
            // Three of the names are the same in the table; the chart keeps
            // NAME unique by adding the number.
            const std::string name = Cp(row.name);
            if (entry.values.at(1) != name) {
                EXPECT_EQ(entry.values.at(1), name + " (" + number + ")");
            }
            EXPECT_EQ(entry.values.at(3), std::to_string(row.position));
            EXPECT_EQ(entry.values.at(4), std::to_string(row.type));
            EXPECT_EQ(entry.values.at(20), row.automatic ? "1" : "0");
            // Rounding makes the rate a whole number that can be compared exactly. The tax rate id
            // follows from it: 19 and 16 both give 2, 7 gives 1 and everything else 0. An account
            // of the 16 % rate thus shares the id of the normal rate.
            const long rate = std::lround(row.rate);
            EXPECT_EQ(entry.values.at(5), rate == 16 || rate == 19 ? "2" : rate == 7 ? "1" : "0");
        }
    }
}

// --- EÜR assignment templates -------------------------------------------------------

TEST(ShippedEuerTemplates, NameOnlyAccountsOfTheirChartWithTheChartsLine)
{
    const struct {
        const char* file;
        const char* chart;
    } cases[] = {{kSkr03EuerTemplate, kSkr03Template}, {kSkr04EuerTemplate, kSkr04Template}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.file));
        OpenTable assignment(c.file);
        OpenTable chart(c.chart);
        ASSERT_NE(assignment.db, nullptr);
        ASSERT_NE(chart.db, nullptr);
        // Includes accounts without a line, stored as empty text. An assignment to such an account
        // is then told apart from one to an account the chart does not have.
        std::map<std::string, std::string> lineByNumber;
        for (const auto& [id, entry] : chart.entries)
            if (!entry.isCategory)
                lineByNumber[entry.values.at(2)] = entry.values.at(26);
        int assigned = 0;
        std::set<std::string> seen;
        for (const auto& [id, entry] : assignment.entries) {
            ASSERT_FALSE(entry.isCategory);
            const std::string& number = entry.values.at(kEuerAccountNumber);
            EXPECT_TRUE(seen.insert(number).second) << number;
            // Ends the test before operator[] is used, which would add the unknown number to the
            // map with an empty line.
            ASSERT_TRUE(lineByNumber.count(number)) << number;
            EXPECT_EQ(entry.values.at(kEuerLine), lineByNumber[number]) << number;
            EXPECT_FALSE(entry.values.at(kEuerLine).empty()) << number;
            ++assigned;
        }
        int withLine = 0;
        for (const auto& [number, line] : lineByNumber)
            withLine += !line.empty();
        // Completes the comparison: the assigned numbers are distinct and belong to the chart, so
        // equal counts mean that no account with a line was left out.
        EXPECT_EQ(assigned, withLine);
        EXPECT_GT(assigned, 100);
    }
}

// --- Balance-sheet mapping ------------------------------------------------------------

namespace {

// The texts the balance sheet looks positions up by: each row's lookup text,
// or its position text when it has none.
const char* const kAssetPositions[] = {
    "Ausstehende Einlagen auf das gezeichnete Kapital",
    "1. Konzessionen, Lizenzen und ähnliche Rechte und Werte",
    "2. Geschäfts- oder Firmenwert",
    "3. Geleistete Anzahlungen",
    "1. Grundstücke, grundstücksgleiche Rechte und Bauten",
    "2. Technische  Anlagen und Maschinen",
    "3. andere Anlagen. Betriebs- und Geschäftsausstattung",
    "4. Geleistete Anzahlungen und Anlagen im Bau",
    "1. Anteile an verbundenen Unternehmen",
    "2. Ausleihungen an verbundene Unternehmen",
    "3. Beteiligungen",
    "4. Ausleihungen an Unternehmen. mit denen ein Beteil.verh. besteht",
    "5. Wertpapiere des Anlagevermögens",
    "6. sonstige Ausleihungen",
    "1. Roh-. Hilfs- und Betriebsstoffe",
    "2. Unfertige Erzeugnisse",
    "3. Fertige Erzeugnisse und Waren",
    "4. Geleistete Anzahlungen",
    "1. Forderungen aus Lieferungen und Leistungen",
    "2. Forderungen gegen verbundene Unternehmen",
    "3. Forderungen gegen Unternehmen. mit denen ein Beteil.verh. besteht",
    "4. Sonstige Vermögensgegenstände",
    "2. Eigene Anteile",
    "3. Sonstige Wertpapiere",
    "IV. Kassenbestand, Guthaben b. Kreditinstituten, Postgiro",
};
// Listed compares these texts in full and ignores nothing but case. Spelling, double letters and
// punctuation are part of the lookup, so tidying a text here would make the test refuse a mapping
// that carries the original one.
const char* const kLiabilityPositions[] = {
    "Ausstehende Einlagen auf das gezeichnete Kapital",
    "Einlagen/Entnahmen",
    "II. Kapitalrücklagen",
    "1. gesetzliche Rücklagen",
    "2. Rücklagen für eigene Anteile",
    "3. satzungsmäßige Rücklagen",
    "4. andere Gewinnrücklagen",
    "IV. Gewinn- und Verlustvortrag",
    "V. Jahresüberschuß/Jahresfehlbetrag",
    "I. Sonderposten mit Rücklageanteil",
    "1. Rückstellungen für Pensionen und ähnliche Verpflichtungen",
    "2. Steuerrückstellungen",
    "3. sonstige Rückstellungenn",
    "1. Anleihen",
    "2. Verbindlichkeiten gegenüber Kreditinstituten",
    "3. erhaltene Anzahlungen auf Bestellungen",
    "4. Verbindlichkeiten aus Lieferungen u. Leistungen",
    "5. Verb. aus Annahme gez. Wechsel und Ausstellung eig. Wechsel",
    "6. Verbindlichkeiten gegenüber verbundenen Unternehmen",
    "7. Verbindl. geg. Unternehmen. mit denen ein Beteili.verh. best",
    "8. sonstige Verbindlichkeiten",
};
const char* const kProfitLossPositions[] = {
    "Umsatzerlöse", "Bestandsveränderungen fertige/unfertige Erzeugnisse", "Aktivierte Eigenleistungen",
    "Sonstige betriebliche Erträge", "Materialaufwand", "Personalaufwand", "Abschreibungen",
    "Andere betriebliche Aufwendungen", "Raumkosten", "Versicherungen, Beiträge und Abgaben",
    "Reparaturen und Instandhaltungen", "Fahrzeugkosten", "Werbe- und Reisekosten", "Kosten der Warenabgabe",
    "Verschiedene betriebliche Kosten", "Sonstige betriebliche Aufwendungen", "Erträge aus Beteiligungen",
    "Erträge aus anderen Wertpapieren u. Ausleihungen", "Sonstige Zinsen und ähnliche Erträge",
    "Abschreibungen auf Finanzanlagen u. Wertpapiere des UV", "Zinsen und ähnliche Aufwendungen",
    "Außerordentliche Erträge", "Außerordentliche Aufwendungen",
};

// Searches the half-open range from first to last. The lists are UTF-8 and the stored text is
// Windows-1252, so each candidate is converted before the comparison. Empty text matches no
// position, which is why callers leave empty fields out.
bool Listed(const std::string& text, const char* const* first, const char* const* last)
{
    for (; first != last; ++first)
        if (zlv::equalsNoCase(text, Cp(*first)))
            return true;
    return false;
}

} // namespace

// Every position text of the mapping is one the balance sheet looks for;
// every SKR03 balance account has a side, every income and expense account a
// profit-and-loss position; personal accounts are mapped by range.
TEST(ShippedBalanceTemplate, MapsEverySkr03AccountToPositionsOfTheLayout)
{
    OpenTable mapping(kBalanceTemplate);
    ASSERT_NE(mapping.db, nullptr);
    std::map<long, const StoredEntry*> byNumber;
    for (const auto& [id, entry] : mapping.entries) {
        ASSERT_FALSE(entry.isCategory);
        const long number = std::stol(entry.values.at(kBalanceAccountNumber));
        // A repeated number would make the lookup by account ambiguous, so it ends the test at
        // once.
        ASSERT_TRUE(byNumber.emplace(number, &entry).second) << number;
        SCOPED_TRACE(number);
        const std::string& assets = entry.values.at(kBalanceAssets);
        const std::string& liabilities = entry.values.at(kBalanceLiabilities);
        const std::string& profitLoss = entry.values.at(kBalanceProfitLoss);
        // The accrual groups have no position row; their accounts carry the
        // group's heading.
        if (!assets.empty() && assets != "C. Rechnungsabgrenzungsposten") {
            EXPECT_TRUE(Listed(assets, std::begin(kAssetPositions), std::end(kAssetPositions))) << Utf8(assets);
        }
        if (!liabilities.empty() && liabilities != "D. Rechnungsabgrenzungsposten") {
            EXPECT_TRUE(Listed(liabilities, std::begin(kLiabilityPositions), std::end(kLiabilityPositions)))
                << Utf8(liabilities);
        }
        if (!profitLoss.empty()) {
            EXPECT_TRUE(Listed(profitLoss, std::begin(kProfitLossPositions), std::end(kProfitLossPositions)))
                << Utf8(profitLoss);
        }
        // A record must give at least one position; one with all three empty would map its account
        // to nothing.
        EXPECT_FALSE(assets.empty() && liabilities.empty() && profitLoss.empty());
        // Only the twice-named position needs a context word.
        const bool twice = assets == "1. Anteile an verbundenen Unternehmen";
        const std::string& context = entry.values.at(kBalanceContext);
        // Compares two conditions, so it fails both when the ambiguous position lacks its context
        // and when any other position has one.
        EXPECT_EQ(!context.empty(), twice);
        if (twice) {
            EXPECT_TRUE(context == Cp("Anlagevermögen") || context == Cp("Umlaufvermögen")) << Utf8(context);
        }
    }

    // From here the test goes the other way. The loop above showed that the entries are valid;
    // this one starts from the chart and shows that its accounts have entries.
    const EuerLines euer = LoadEuerLines(kSources);
    const Chart skr03 = LoadChart(kSources, "skr03", euer);
    const auto inRange = [](long n, long first, long last) { return n >= first && n <= last; };
    for (const Account& account : skr03.accounts) {
        const long n = account.number;
        SCOPED_TRACE(n);
        if (n >= 9000)
            continue;   // carried balances and statistics
        // Sorts accounts by number. 1200 and 3980 count as balance accounts and need a side, while
        // 8400 does not and needs a profit-and-loss position.
        const bool balance = n < 2000 || inRange(n, 3970, 3999) || inRange(n, 7000, 7999);
        const bool incomeTax = inRange(n, 2200, 2299) || inRange(n, 4320, 4339);
        const auto found = byNumber.find(n);
        // Accounts of the income tax ranges, such as 2200 or 4320, may have an entry or not;
        // neither is tested here.
        if (incomeTax) {
            continue;
        }
        ASSERT_NE(found, byNumber.end());
        const StoredEntry& entry = *found->second;
        EXPECT_EQ(entry.values.at(kBalanceAccountName), account.name);
        if (balance) {
            // One side is enough. Account 1000, for example, has an asset position and no
            // liability position.
            EXPECT_FALSE(entry.values.at(kBalanceAssets).empty() && entry.values.at(kBalanceLiabilities).empty());
        } else {
            EXPECT_FALSE(entry.values.at(kBalanceProfitLoss).empty());
        }
    }

    // The first four numbers are the ends of two ranges: 69999 must still map like 10000, and
    // 70000 already like 99999. Accounts 1200 and 1000 show the difference between a position on
    // both sides and one on the asset side alone.
    const struct {
        long number;
        const char* assets;
        const char* liabilities;
    } personal[] = {
        {10000, "1. Forderungen aus Lieferungen und Leistungen", "8. sonstige Verbindlichkeiten"},
        {69999, "1. Forderungen aus Lieferungen und Leistungen", "8. sonstige Verbindlichkeiten"},
        {70000, "4. Sonstige Vermögensgegenstände", "4. Verbindlichkeiten aus Lieferungen u. Leistungen"},
        {99999, "4. Sonstige Vermögensgegenstände", "4. Verbindlichkeiten aus Lieferungen u. Leistungen"},
        {1200, "IV. Kassenbestand, Guthaben b. Kreditinstituten, Postgiro",
         "2. Verbindlichkeiten gegenüber Kreditinstituten"},
        {1000, "IV. Kassenbestand, Guthaben b. Kreditinstituten, Postgiro", ""},
    };
    for (const auto& p : personal) {
        ASSERT_TRUE(byNumber.count(p.number)) << p.number;
        EXPECT_EQ(byNumber[p.number]->values.at(kBalanceAssets), Cp(p.assets)) << p.number;
        EXPECT_EQ(byNumber[p.number]->values.at(kBalanceLiabilities), Cp(p.liabilities)) << p.number;
    }
}

// --- Company tables, booking texts, Kontierungs-ABC ------------------------------------

// The tables a new company copies carry the company layer's fields; only the
// account types and the tax rates have records, with the ids the program and
// the charts use.
TEST(ShippedCompanyTables, HaveTheCompanyFieldsAndTheAccountTypes)
{
    for (const zlv::TableSchema* schema : zlv::AllSchemas()) {
        const std::string name = schema->fileName;
        if (name == "Einstellungen.dbd" || name == "Konten.dbd")
            continue;   // made by the opening itself; the charts are tested above
        SCOPED_TRACE(Utf8(name));
        OpenTable table("Standard/" + name);
        ASSERT_NE(table.db, nullptr);
        // With the number of fields equal, checking each schema field at its own index below also
        // proves that there are no additional ones.
        ASSERT_EQ(KORVAX_GetFieldSize(table.db), static_cast<int32_t>(schema->fields.size()));
        for (const zlv::SchemaField& field : schema->fields) {
            FieldDesc info{};
            ASSERT_EQ(KORVAX_GetFieldInfo(table.db, field.index, &info, nullptr), 1) << field.name;
            EXPECT_STREQ(info.name, field.name);
            EXPECT_EQ(info.type, field.type) << field.name;
        }
        // Stays empty for tables other than the two named below, so the size comparison then
        // demands a table without records.
        std::map<int32_t, std::string> records;
        if (name == "Kontentypen.dbd")
            records = {{0, "Einnahmen"}, {1, "Ausgaben"}, {2, "Neutral"}, {3, "Anlagen"}};
        else if (name == "Steuersaetze.dbd")
            records = {{0, "Ohne USt."}, {1, "USt. erm\xE4\xDFigt"}, {2, "USt. normal"}, {3, "USt. 16% alt"}};
        ASSERT_EQ(table.entries.size(), records.size());
        for (const auto& [id, text] : records)
            EXPECT_EQ(table.entries.at(id).values.at(1), text);
    }
    std::vector<std::string> expected;
    for (const char* file : {"Steuersaetze.dbd", "Kontentypen.dbd", "Belegnummern.dbd", "Buchungstexte.dbd",
                             "Buchungen.dbd", "Kassenbericht.dbd", "EA.dbd", "anlagen.dbd", "bilanz.dbd",
                             "e\xFCr.dbd", "kontenabc.dbd"})
        expected.push_back(std::string("Standard/") + file);
    // Sorted along with the expected list, because the order in which templates are made does not
    // matter. A new company table needs an entry in both places. Names are in Windows-1252, as the
    // \xFC in one of them shows.
    std::vector<std::string> made = CompanyTableTemplates();
    std::sort(expected.begin(), expected.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected);
}

// The booking form lists the bookings in the columns of "Buchungen#1":
// exactly these, the running number first, amounts on the right.
TEST(ShippedCompanyTables, BookingsCarryTheBookingListView)
{
    OpenTable table("Standard/Buchungen.dbd");
    ASSERT_NE(table.db, nullptr);
    // The index is that of the field in the table, not the place of the column: the first column
    // shows field 20. Alignment 1 is right and 0 is left.
    const struct {
        const char* field;
        const char* caption;
        int32_t index;
        uint8_t alignment;
    } columns[] = {{"LAUFENDE_NUMMER", "Nr.", 20, 1},        {"BELEGDATUM", "Datum", 1, 0},
                   {"BELEGNUMMER", "Beleg", 3, 0},           {"BUCHUNGSTEXT", "Buchungstext", 4, 0},
                   {"SOLLKONTO_NUMMER_SICHERUNG", "Soll", 29, 1}, {"HABENKONTO_NUMMER_SICHERUNG", "Haben", 28, 1},
                   {"BRUTTO_BETRAG", "Betrag", 7, 1},       {"STEUERSATZ_IN_PROZENT", "USt. %", 9, 1},
                   {"STEUER_WERT", "USt.", 40, 1}};
    // Must hold before the loop, which reads one view column for each row of the array.
    ASSERT_EQ(KORVAX_GetListDisplayFieldSize(table.db, "Buchungen#1"), static_cast<int32_t>(std::size(columns)));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(columns)); ++i) {
        SCOPED_TRACE(columns[i].field);
        ListDisplayFieldInfo info{};
        ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(table.db, "Buchungen#1", i, &info), 1);
        EXPECT_STREQ(info.fieldName, columns[i].field);
        EXPECT_STREQ(info.caption, columns[i].caption);
        EXPECT_EQ(info.fieldIndex, columns[i].index);
        EXPECT_EQ(info.alignment, columns[i].alignment);
    }
    // The sort of the same name orders by the receipt date.
    int32_t field = -1, direction = -1;
    EXPECT_EQ(KORVAX_GetListSortTopInfo(table.db, "Buchungen#1", &field, &direction), 1);
    // Field 1 is BELEGDATUM, as in the second row of the column list.
    EXPECT_EQ(field, 1);
}

// The templates a company takes its booking texts from have the fields of
// its own table (the opening refuses any other) and name accounts of their
// chart by number, for the year 2007 on.
TEST(ShippedBookingTexts, MatchTheCompanyTableAndNameAccountsOfTheirChart)
{
    const EuerLines euer = LoadEuerLines(kSources);
    const Chart skr03 = LoadChart(kSources, "skr03", euer);
    const Chart skr04 = LoadChart(kSources, "skr04", euer);
    const std::vector<BookingText> source = LoadBookingTexts(kSources, skr03, skr04);
    // Opened without a file name and given the fields of the company's schema, this table is the
    // reference that both templates are compared with. It is closed after the loop, when neither
    // comparison needs it.
    KORVAX_DB company = KORVAX_OpenDB(nullptr, nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_TRUE(zlv::AddSchemaFields(company, zlv::BookingTextsSchema(), &KORVAX_AddField));
    const struct {
        const char* file;
        const Chart* chart;
    } cases[] = {{kSkr03BookingTexts, &skr03}, {kSkr04BookingTexts, &skr04}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenTable texts(c.file);
        ASSERT_NE(texts.db, nullptr);
        // The engine itself compares the two sets of fields, so the test applies its notion of
        // equality and not a second one written here.
        EXPECT_EQ(KORVAX_HasSameDataFields(company, texts.db, 1), 1);
        std::set<long> numbers;
        for (const Account& account : c.chart->accounts)
            numbers.insert(account.number);
        std::set<std::string> seen;
        for (const auto& [id, entry] : texts.entries) {
            SCOPED_TRACE(Utf8(entry.values.at(1)));
            EXPECT_TRUE(seen.insert(entry.values.at(1)).second);
            EXPECT_TRUE(numbers.count(std::stol(entry.values.at(7))));   // saved Soll account
            EXPECT_TRUE(numbers.count(std::stol(entry.values.at(6))));   // saved Haben account
            EXPECT_EQ(entry.values.at(8), kBookingTextYear);
            // A template cannot know the record ids of a company, so it names its accounts by
            // number and year. The links in fields 2 and 3 stay at -1 until a company is opened,
            // which then replaces them.
            EXPECT_EQ(entry.values.at(2), "-1");
            EXPECT_EQ(entry.values.at(3), "-1");
        }
        // Texts are unique within the template, so an equal count means that none of the source
        // was lost.
        EXPECT_EQ(seen.size(), source.size());
    }
    KORVAX_CloseDB(company);
    // The same text stands on corresponding accounts in both charts.
    const auto find = [](const Chart& chart, long number) -> const Account& {
        for (const Account& account : chart.accounts)
            if (account.number == number)
                return account;
        // LoadBookingTexts refuses a text whose number is not in its chart, so a loaded text
        // should not lead here. If one does, the exception fails the test instead of returning a
        // reference to nothing.
        throw std::runtime_error("missing");
    };
    for (const BookingText& text : source) {
        SCOPED_TRACE(Utf8(text.text));
        // Numbers differ between the charts, but the type must not: a text that debits an expense
        // account in SKR03 may not debit an income account in SKR04.
        EXPECT_EQ(find(skr03, text.skr03Debit).type, find(skr04, text.skr04Debit).type);
        EXPECT_EQ(find(skr03, text.skr03Credit).type, find(skr04, text.skr04Credit).type);
    }
}

TEST(ShippedAbc, NamesAccountsOfBothChartsUnderLetterHeadings)
{
    OpenTable abc(kAbcTable);
    ASSERT_NE(abc.db, nullptr);
    const EuerLines euer = LoadEuerLines(kSources);
    const Chart skr03 = LoadChart(kSources, "skr03", euer);
    const Chart skr04 = LoadChart(kSources, "skr04", euer);
    // The pointers lead into the account lists of skr03 and skr04, which therefore have to live as
    // long as these maps and stay unchanged.
    std::map<long, const Account*> in03, in04;
    for (const Account& a : skr03.accounts)
        in03[a.number] = &a;
    for (const Account& a : skr04.accounts)
        in04[a.number] = &a;
    int headings = 0, keywords = 0;
    for (const auto& [id, entry] : abc.entries) {
        SCOPED_TRACE(Utf8(entry.values.at(kAbcKeyword)));
        const std::string& n03 = entry.values.at(kAbcSkr03);
        const std::string& n04 = entry.values.at(kAbcSkr04);
        // An entry without an SKR03 number is taken as a letter heading, like K above Kasse. It
        // must then lack the SKR04 number too and consist of a single character, which is one byte
        // in Windows-1252.
        if (n03.empty()) {
            EXPECT_TRUE(n04.empty());
            EXPECT_EQ(entry.values.at(kAbcKeyword).size(), 1u);
            ++headings;
            continue;
        }
        // Both numbers are confirmed before the comparison of types, where operator[] would return
        // a null pointer for an unknown one.
        ASSERT_TRUE(in03.count(std::stol(n03)));
        ASSERT_TRUE(in04.count(std::stol(n04)));
        EXPECT_EQ(in03[std::stol(n03)]->type, in04[std::stol(n04)]->type);
        ++keywords;
    }
    // Without these lower limits an empty table would pass, since the loop would have nothing to
    // refuse.
    EXPECT_GT(headings, 10);
    EXPECT_GT(keywords, 50);
}

// --- Determinism ----------------------------------------------------------------------

// A run gives the same bytes as the build's own run in another process; the
// identifiers come from the file names.
TEST(ShippedData, IsTheSameByteForByteOnEveryRun)
{
    const std::string folder = zlv::makeTempFolder("mkdata-run-");
    ASSERT_FALSE(folder.empty());
    // Builds the complete set again from the same sources into an empty folder, which leaves the
    // build's own files untouched for the comparison.
    GenerateAll(kSources, folder, ZLV_PRINT_SETUP_DIR);
    std::set<std::string> identifiers;
    std::vector<std::string> files = {kSkr03Template,     kSkr04Template,     kSkr03EuerTemplate, kSkr04EuerTemplate,
                                      kBalanceTemplate,   kSkr03BookingTexts, kSkr04BookingTexts};
    for (const std::string& file : CompanyTableTemplates())
        files.push_back(file);
    for (const std::string& file : files) {
        SCOPED_TRACE(Utf8(file));
        // The names are in Windows-1252. Reading through the file system needs them in UTF-8,
        // whereas the engine is given the folder converted by Cp with the name as it is.
        const std::string generated = ReadFile(folder + Utf8(file));
        // ReadFile returns empty text for a file it cannot open, so without this limit two absent
        // files would count as identical.
        ASSERT_GT(generated.size(), 100u);
        // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both binary
        // files when they differ.
        EXPECT_TRUE(generated == ReadFile(kProgramDir + "/" + Utf8(file)));

        KORVAX_DB db = KORVAX_OpenDB((Cp(folder) + file).c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
        ASSERT_NE(db, nullptr);
        // Room for the 36 characters of a GUID and the closing NUL.
        char identifier[37] = {};
        ASSERT_EQ(KORVAX_GetDBIdentifier(db, identifier), 1);
        // The identifier must be the one computed from the file name. A random one would differ on
        // every run and break the comparison of bytes above.
        EXPECT_EQ(identifier, StableGuid(file));
        KORVAX_CloseDB(db);
        identifiers.insert(identifier);
    }
    // A set drops duplicates, so equal sizes mean that no two files share an identifier.
    EXPECT_EQ(identifiers.size(), files.size());
    zlv::removeTree(folder);
}
