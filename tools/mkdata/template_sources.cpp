/*
 * Turns the two smaller source files into structs, checking each account number against its chart
 * on the way. Both loaders read a SourceTable, fill one struct per row in file order and pass the
 * number columns through ChartAccount. The first bad row throws with its place, so a caller gets a
 * complete list or none.
 */
#include "tools/mkdata/template_sources.h"

#include "platform/text.h"
#include "tools/mkdata/source_table.h"

#include <set>

namespace zlv::mkdata {
namespace {

bool HasAccount(const Chart& chart, long number)
{
    for (const Account& account : chart.accounts)
        if (account.number == number)
            return true;
    return false;
}

// An empty cell reads as -1. With optional set, any negative number returns as -1 without a
// lookup; otherwise it must be found in the chart like every other number.
long ChartAccount(const SourceTable& table, const SourceTable::Row& row, const std::string& header,
                  const Chart& chart, bool optional)
{
    const long number = table.Number(row, header, -1);
    if (number < 0 && optional)
        return -1;
    if (!HasAccount(chart, number))
        table.Fail(row, "\"" + header + "\" names no account of " + chart.label);
    return number;
}

} // namespace

std::vector<BookingText> LoadBookingTexts(const std::string& sourceDir, const Chart& skr03, const Chart& skr04)
{
    const SourceTable table = SourceTable::Load(sourceDir + "/buchungstexte.csv");
    std::vector<BookingText> texts;
    std::set<std::string> seen;
    for (const auto& row : table.Rows()) {
        BookingText text;
        text.text = table.Value(row, "bezeichnung");
        // Compared in upper case, so "Miete" and "MIETE" count as the same text, while the
        // spelling of the source is what gets stored.
        if (text.text.empty() || !seen.insert(upper1252(text.text)).second)
            table.Fail(row, "booking text empty or given twice");
        text.skr03Debit = ChartAccount(table, row, "skr03_soll", skr03, false);
        text.skr03Credit = ChartAccount(table, row, "skr03_haben", skr03, false);
        text.skr04Debit = ChartAccount(table, row, "skr04_soll", skr04, false);
        text.skr04Credit = ChartAccount(table, row, "skr04_haben", skr04, false);
        texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<AbcEntry> LoadAbc(const std::string& sourceDir, const Chart& skr03, const Chart& skr04)
{
    const SourceTable table = SourceTable::Load(sourceDir + "/kontenabc.csv");
    std::vector<AbcEntry> entries;
    for (const auto& row : table.Rows()) {
        AbcEntry entry;
        entry.keyword = table.Value(row, "stichwort");
        entry.skr03 = ChartAccount(table, row, "skr03", skr03, true);
        entry.skr04 = ChartAccount(table, row, "skr04", skr04, true);
        // Both numbers or neither: 1200 with an empty cell gives false != true and fails, two
        // empty cells make a heading. Repeated keywords are accepted.
        if (entry.keyword.empty() || (entry.skr03 < 0) != (entry.skr04 < 0))
            table.Fail(row, "keyword without text, or with the number of one chart only");
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace zlv::mkdata
