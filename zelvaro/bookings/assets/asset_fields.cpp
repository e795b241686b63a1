/*
 * Reads asset records through the engine and holds the small conversions for amounts and actions
 * that the register uses on them.
 */
#include "zelvaro/bookings/assets/asset_fields.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

const char* ActionName(int action)
{
    switch (action) {
    case 1: return "Verkauf";
    case 2: return "Privatentnahme";
    case 3: return "Außerplanmäßige Verschrottung"_cp1252;
    default: return "";
    }
}

std::string AssetText(int32_t id, int field)
{
    const bool date = field == assetfield::Datum || field == assetfield::DatumAktion;
    const char* value = theKorvaxApi.GetData(theGlobal.m_dbAnlagen, field, id, date ? 0 : 1, 0);
    return value ? value : "";
}

std::vector<int32_t> AssetIds()
{
    zlv::IdList list;
    zlv::ListEntries(theGlobal.m_dbAnlagen, nullptr, list);
    return std::vector<int32_t>(list.begin(), list.end());
}

int32_t AddAssetRecord()
{
    KORVAX_DB table = theGlobal.m_dbAnlagen;
    int32_t id = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 1, nullptr);
    if (id == 0) {
        // The replacement is added while record 0 still exists, so it must get another id;
        // deleting first could let the engine hand out 0 again.
        const int32_t replacement = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        theKorvaxApi.DeleteRecord(table, 0, 6, 1, nullptr, 1);
        id = replacement;
    }
    return id;
}

std::string AmountText(double value)
{
    std::string text = FormatFixed(value, 2);
    // A tiny negative value such as -0.004 formats as "-0.00".
    if (text == "-0.00") text = "0.00";
    return text;
}

double NetAmount(double amount, bool gross, double percent)
{
    // 119.00 gross at 19 % gives 100.00, worked out in whole cents; an amount already net is
    // returned unrounded.
    return gross ? CentsValue(NetFromGross(ToCents(amount), RateHundredths(percent))) : amount;
}

} // namespace zelvaro::bookings
