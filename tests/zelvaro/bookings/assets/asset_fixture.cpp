#include "asset_fixture.h"

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

class EngineEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        theGlobal.CloseCompany();
        theKorvaxApi.Unload();
    }
};
[[maybe_unused]] testing::Environment* const engineEnvironment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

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
    if (!theKorvaxApi.IsBound()) {
        theKorvaxApi.Load();
        theKorvaxApi.SetApplicationName("Zelvaro");
        theKorvaxApi.SetNumericTPoints(1, 1);
        theKorvaxApi.SetTryResolveDBReferencesLocal(1);
    }
}

void AssetCompanyTest::SetUp()
{
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    zlv::installUiServices(&ui);
    SetTemplateSourceFolder(zlv::engineName(std::string(ZLV_PROGRAM_DIR) + "/"));
    data = zlv::makeTempFolder("zlv-anlagen-");
    ASSERT_FALSE(data.empty());
}

void AssetCompanyTest::OpenCompany(int chart, bool ownChart)
{
    chart_ = chart;
    ownChart_ = ownChart;
    prompts.chart = chart;
    zlv::ProfileStore profile;
    profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(data));
    profile.deleteValue("ZLV_MANDANT", "LASTCOMPANY");
    theGlobal.m_Einstellungen = CEinstellungen();
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
    if (ownChart) {
        // A chart of the company's own: the standard accounts stay, but the
        // program may not rely on their numbers.
        theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA] = "1";
        theGlobal.m_Einstellungen.Write(theGlobal.m_dbEinstellungen);
    }
}

void AssetCompanyTest::TearDown()
{
    theGlobal.CloseCompany();
    theGlobal.m_FirmenName.clear();
    theGlobal.m_FirmenPath.clear();
    SetTemplateSourceFolder("");
    zlv::installUiServices(nullptr);
    zlv::removeTree(data);
}

std::time_t AssetCompanyTest::Day(int day, int month, int year)
{
    std::time_t t = 0;
    zlv::MakeLocalDate(day, month, year, t);
    return t;
}

std::string AssetCompanyTest::Value(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

std::string AssetCompanyTest::Display(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 0, 0);
    return value ? value : "";
}

int32_t AssetCompanyTest::AddAsset(const std::vector<std::pair<int, std::string>>& fields)
{
    const int32_t id = zelvaro::bookings::AddAssetRecord();
    EXPECT_GT(id, 0);
    for (const auto& [field, value] : fields)
        theKorvaxApi.SetData(theGlobal.m_dbAnlagen, field, value.c_str(), id, 0, nullptr, nullptr);
    return id;
}

} // namespace zlvtest
