/*
 * Prints the plan and the asset list through the engine. The plan's texts are first copied into a
 * print table that is emptied beforehand, while the asset list prints the asset table itself once
 * the rebuild has refreshed it.
 */
#include "zelvaro/bookings/assets/asset_print.h"

#include "zelvaro/bookings/assets/afa_bookings.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_schema.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

bool PrintAfaPlan(const std::vector<PlanRowTexts>& rows, const std::string& templatesFolder)
{
    const std::string path = templatesFolder + kPlanPrintFile;
    KORVAX_DB table = theKorvaxApi.OpenDB(path.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    if (!table) return false;
    // The fields are declared on every print, so an older table follows.
    zlv::AddSchemaFields(table, zlv::AfaPlanPrintSchema(), theKorvaxApi.KORVAX_AddField);
    theKorvaxApi.EmptyData(table, 1);   // the records go, the fields and set-ups stay
    for (const PlanRowTexts& row : rows) {
        const int32_t id = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        if (id < 0) continue;
        // The column index doubles as the field index, so the order of PlanRowTexts must agree
        // with the fields of AfaPlanPrintSchema.
        for (size_t column = 0; column < row.size(); ++column)
            theKorvaxApi.SetData(table, static_cast<int32_t>(column), row[column].c_str(), id, 0, nullptr, nullptr);
    }
    theKorvaxApi.PrintTable(table, kPlanPrintSetup, nullptr, nullptr, 0, nullptr, -1, 0);
    theKorvaxApi.CloseDB(table);
    return true;
}

std::vector<std::string> PrintAssetList(std::time_t now)
{
    // Must run before printing: the rebuild writes the book values that the list shows.
    const AssetRunResult run = RebuildAnlagenBuchungen(now);
    theKorvaxApi.PrintTable(theGlobal.m_dbAnlagen, kAssetListSetup, nullptr, nullptr, 0, nullptr, -1, 0);
    return run.warnings;
}

} // namespace zelvaro::bookings
