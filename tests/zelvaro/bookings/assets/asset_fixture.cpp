/*
 * Gives the asset tests a company in a data folder of their own and short ways to fill and read
 * its tables. The suite binds the engine, SetUp checks the binding and prepares the folder, and
 * OpenCompany then creates the company. The wizard takes the chart from prompts, so it has to be
 * stored there before theGlobal opens the company.
 */
#include "asset_fixture.h"
#include "../../data/company_session.h"

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
bool AssetCompanyTest::Prompts::RunNewCompanyWizard(CEinstellungen& record, const std::string&)
{
    record[CEinstellungen::NAME] = "Anlagenfirma";
    record[CEinstellungen::KONTENRAHMEN] = std::to_string(chart);
    record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
    record[CEinstellungen::UEBERSCHUSSRECHNUNG] = "0";
    return true;
}

void AssetCompanyTest::SetUpTestSuite()
{
    BindEngineOnce(true);
}

void AssetCompanyTest::SetUp()
{
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    data = StartShippedCompanyFolder(ui, ZLV_PROGRAM_DIR, "zlv-anlagen-");
    ASSERT_FALSE(data.empty());
}

void AssetCompanyTest::OpenCompany(int chart, bool ownChart)
{
    chart_ = chart;
    ownChart_ = ownChart;
    prompts.chart = chart;
    PointCompaniesAt(zlv::engineName(data));
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
    if (ownChart) {
        // A chart of the company's own: the standard accounts stay, but the
        // program may not rely on their numbers.
        theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA] = "1";
        // The assignment changes the record in memory; Write brings the flag into the settings
        // table too.
        theGlobal.m_Einstellungen.Write(theGlobal.m_dbEinstellungen);
    }
}

void AssetCompanyTest::TearDown()
{
    EndShippedCompany(data);
}

std::time_t AssetCompanyTest::Day(int day, int month, int year)
{
    return LocalDay(day, month, year);
}

std::string AssetCompanyTest::Value(KORVAX_DB table, int field, int32_t id)
{
    return FieldText(table, field, id);
}

std::string AssetCompanyTest::Display(KORVAX_DB table, int field, int32_t id)
{
    return FieldText(table, field, id, true);
}

int32_t AssetCompanyTest::AddAsset(const std::vector<std::pair<int, std::string>>& fields)
{
    const int32_t id = zelvaro::bookings::AddAssetRecord();
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns an id.
    EXPECT_GT(id, 0);
    for (const auto& [field, value] : fields)
        theKorvaxApi.SetData(theGlobal.m_dbAnlagen, field, value.c_str(), id, 0, nullptr, nullptr);
    return id;
}

} // namespace zlvtest
