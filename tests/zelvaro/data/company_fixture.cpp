/*
 * Builds the surroundings a company test runs in: the engine is bound once for the suite, and each
 * test gets a fresh temporary data folder, an empty template source and recording UI services, all
 * undone afterwards. Chart templates are written through the engine itself as account tables, so a
 * test that wants a new company with a standard chart has to make them before it opens one. The
 * tests share state with the code under test through globals such as theGlobal and theKorvaxApi,
 * so TearDown resets what a test may have left there.
 */
#include "company_fixture.h"
#include "company_session.h"

#include <sys/stat.h>

#include "platform/file_lookup.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_schema.h"

namespace zlvtest {

void CompanyTest::SetUpTestSuite()
{
    BindEngineOnce();
}

void CompanyTest::SetUp()
{
    // A fatal assertion here ends SetUp; googletest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    data = zlv::makeTempFolder("zlv-daten-");
    ASSERT_FALSE(data.empty());
    PointCompaniesAt(data);
    // No program templates: each test builds what it needs.
    SetTemplateSourceFolder(data + "keine-vorlagen/");
    zlv::installUiServices(&ui);
}

void CompanyTest::TearDown()
{
    // The company's tables lie inside data, so they are closed before removeTree deletes the
    // folder.
    theGlobal.CloseCompany();
    theGlobal.m_FirmenName.clear();
    theGlobal.m_FirmenPath.clear();
    // ui is a member and dies with the fixture, so the global pointer to it is taken back first.
    zlv::installUiServices(nullptr);
    zlv::removeTree(data);
    UnknownCommandLineCompany = false;
    CommandLineCompany.clear();
}

void CompanyTest::MakeChartTemplate(const std::string& file, const std::vector<TemplateAccount>& accounts)
{
    ::mkdir((data + "Standard").c_str(), 0777);
    const std::string path = data + "Standard/" + file;
    KORVAX_DB db = theKorvaxApi.OpenDB(path.c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
    ASSERT_NE(db, nullptr);
    zlv::AddSchemaFields(db, zlv::AccountsSchema(), theKorvaxApi.KORVAX_AddField);
    std::vector<std::pair<std::string, int32_t>> categories;
    // Turns a path into a category id and creates the levels that are missing.
    // "Sachkonten/Finanzkonto" first gives the key "/Sachkonten" below the top level (-2), then
    // "/Sachkonten/Finanzkonto" below that id. The next account with the same path finds both keys
    // and adds nothing.
    auto category = [&](const std::string& route) {
        int32_t parent = -2;
        std::string sofar;
        size_t pos = 0;
        while (pos <= route.size()) {
            const size_t slash = route.find('/', pos);
            const std::string part = route.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            sofar += "/" + part;
            int32_t id = -1;
            for (const auto& [key, value] : categories)
                if (key == sofar) id = value;
            if (id < 0) {
                id = theKorvaxApi.AddCategory(db, parent, part.c_str());
                categories.emplace_back(sofar, id);
            }
            parent = id;
            if (slash == std::string::npos) break;
            pos = slash + 1;
        }
        return parent;
    };
    for (const TemplateAccount& a : accounts) {
        const int32_t parent = category(a.category);
        const int32_t id = theKorvaxApi.AddRecord(db, parent, nullptr, 0, nullptr, -1, 0, nullptr);
        ASSERT_GE(id, 0);
        // The indexes are those of the accounts table: 1 NAME, 2 NUMMER, 4 KONTENTYP_ID, 5
        // STEUERSATZ_ID. The last two are links, written as the target's record id in text form.
        theKorvaxApi.SetData(db, 1, a.name, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(db, 2, a.number, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(db, 4, std::to_string(a.type).c_str(), id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(db, 5, std::to_string(a.rateId).c_str(), id, 0, nullptr, nullptr);
    }
    ASSERT_EQ(theKorvaxApi.Save(db, nullptr), 1);
    theKorvaxApi.CloseDB(db);
}

// Account 4678 deliberately carries rate 2 here: the opening test expects rate 0 for it
// afterwards, which shows that opening a company corrects it.
void CompanyTest::MakeStandardTemplates()
{
    // Rate ids of a new company: 0 none, 1 reduced, 2 normal (19 % from 2007).
    MakeChartTemplate("skr-03.dbd", {
        {"Sachkonten/Finanzkonto", "1000", "Kasse", 2, 0},
        {"Sachkonten/Finanzkonto", "1200", "Bank", 2, 0},
        {"Sachkonten/Umsatzsteuer", "1575", "Abziehbare Vorsteuer 16%", 2, 0},
        {"Sachkonten/Umsatzsteuer", "1576", "Abziehbare Vorsteuer 19 %", 2, 0},
        {"Sachkonten/Umsatzsteuer", "1776", "Umsatzsteuer 19 % (alt)", 2, 0},
        {"Sachkonten/Betriebsausgaben", "3400", "Wareneingang", 1, 2},
        {"Sachkonten/Betriebsausgaben", "4678", "Spenden", 1, 2},
        {"Sachkonten/Einnahmen", "8400", "Erl\xF6se", 0, 2},
        {"Sachkonten/Privat", "1800", "Privatentnahmen", 2, 0},
        {"Sachkonten/Sonstiges", "9000", "Saldenvortr\xE4ge", 2, 0},
        {"debitoren", "10000", "Debitor 10000", 2, 0},
        {"kreditoren", "70000", "Kreditor 70000", 2, 0},
        {"anlageverm\xF6gen", "0420", "B\xFC" "roeinrichtung", 3, 2},
    });
    // The same number can mean another account than in the first chart: 1800 is "Bank" here and
    // "Privatentnahmen" there.
    MakeChartTemplate("skr-04.dbd", {
        {"Sachkonten/Finanzkonto", "1600", "Kasse", 2, 0},
        {"Sachkonten/Finanzkonto", "1800", "Bank", 2, 0},
        {"Sachkonten/Umsatzsteuer", "1406", "Abziehbare Vorsteuer 19 %", 2, 0},
        {"Sachkonten/Umsatzsteuer", "3806", "Umsatzsteuer 19 %", 2, 0},
        {"Sachkonten/Betriebsausgaben", "5400", "Wareneingang", 1, 2},
        {"Sachkonten/Einnahmen", "4400", "Erl\xF6se", 0, 2},
        {"debitoren", "10000", "Debitor 10000", 2, 0},
        {"kreditoren", "70000", "Kreditor 70000", 2, 0},
        {"anlageverm\xF6gen", "0650", "B\xFC" "roeinrichtung", 3, 2},
    });
}

// Chart 0 selects SKR03 and 1 SKR04. The lambda captures by value, so it can be stored in
// prompts.wizard and run later.
std::function<void(CEinstellungen&)> CompanyTest::NewCompany(const std::string& name, int chart, bool euer)
{
    return [=](CEinstellungen& record) {
        record[CEinstellungen::NAME] = name;
        record[CEinstellungen::KONTENRAHMEN] = std::to_string(chart);
        record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
        record[CEinstellungen::UEBERSCHUSSRECHNUNG] = euer ? "1" : "0";
    };
}

std::string CompanyTest::Value(KORVAX_DB table, int field, int32_t id)
{
    return FieldText(table, field, id);
}

std::vector<int32_t> CompanyTest::Records(KORVAX_DB table, const char* filter)
{
    zlv::IdList list;
    zlv::ListEntries(table, filter, list);
    return std::vector<int32_t>(list.begin(), list.end());
}

void CompanyTest::AddAbcFields(KORVAX_DB abc)
{
    for (const char* name : {"ID", "NAME", "SKR03", "SKR04"}) {
        // The count is read again before each add, so a table without fields gets all four names
        // and one with four or more gets none.
        if (theKorvaxApi.GetFieldSize(abc) >= 4) break;
        FieldDesc desc = DefaultFieldDesc();
        desc.name = name;
        desc.caption = name;
        theKorvaxApi.AddField(abc, &desc, -1, 0);
    }
}

} // namespace zlvtest
