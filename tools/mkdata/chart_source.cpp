/*
 * Turns the CSV sources of the EÜR form and of the charts of accounts into checked structures. The
 * form lines are loaded first because each account's Kennzahl is looked up in them; within a
 * chart, the categories come before the accounts that name them. Lookups that follow, here and in
 * the table generation, build on these checks. Any fault throws through the table's Fail, so no
 * partly filled chart is returned.
 */
#include "tools/mkdata/chart_source.h"

#include "platform/text.h"
#include "tools/mkdata/source_table.h"

#include <set>

namespace zlv::mkdata {
namespace {

// An empty cell reads as -1 and is refused, so a flag must be written out in each row.
bool Flag(const SourceTable& table, const SourceTable::Row& row, const std::string& header)
{
    const long value = table.Number(row, header, -1);
    if (value != 0 && value != 1)
        table.Fail(row, "\"" + header + "\" must be 0 or 1");
    return value == 1;
}

// emptyValue passes unchecked even when it lies outside low to high, which lets the caller tell an
// empty cell from a real value. Callers that need the value must test for it afterwards, as
// LoadEuerLines does with -1.
long InRange(const SourceTable& table, const SourceTable::Row& row, const std::string& header, long low,
             long high, long emptyValue)
{
    const long value = table.Number(row, header, emptyValue);
    if (value != emptyValue && (value < low || value > high))
        table.Fail(row, "\"" + header + "\" outside " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

} // namespace

EuerLines LoadEuerLines(const std::string& sourceDir)
{
    const SourceTable table = SourceTable::Load(sourceDir + "/euer_2006.csv");
    EuerLines lines;
    // The map is keyed by Kennzahl and can't notice two of them sharing a form line, so the lines
    // are tracked separately.
    std::set<long> usedLines;
    for (const auto& row : table.Rows()) {
        EuerLine line;
        line.kennzahl = static_cast<int>(InRange(table, row, "kennzahl", 100, 999, -1));
        line.line = static_cast<int>(InRange(table, row, "zeile", 1, 200, -1));
        line.text = table.Value(row, "bezeichnung");
        if (line.kennzahl < 0 || line.line < 0)
            table.Fail(row, "Kennzahl and line are needed");
        if (!usedLines.insert(line.line).second)
            table.Fail(row, "line given twice");
        if (!lines.emplace(line.kennzahl, line).second)
            table.Fail(row, "Kennzahl given twice");
    }
    return lines;
}

Chart LoadChart(const std::string& sourceDir, const std::string& label, const EuerLines& euer)
{
    Chart chart;
    chart.label = label;

    const SourceTable categories = SourceTable::Load(sourceDir + "/" + label + "_kategorien.csv");
    std::set<std::string> categoryNames;
    for (const auto& row : categories.Rows()) {
        Category category;
        category.name = categories.Value(row, "name");
        category.parent = categories.Value(row, "oberkategorie");
        category.shownOutsideExpertMode = Flag(categories, row, "nicht_experte");
        if (category.name.empty())
            categories.Fail(row, "category without name");
        // A parent must stand above its children. WriteChart needs this order to know the parent's
        // id when it adds the child, and it also rules out cycles, so a walk up the tree ends.
        if (!category.parent.empty() && !categoryNames.count(upper1252(category.parent)))
            categories.Fail(row, "parent category not listed above: " + category.parent);
        if (!categoryNames.insert(upper1252(category.name)).second)
            categories.Fail(row, "category given twice: " + category.name);
        chart.categories.push_back(std::move(category));
    }

    const SourceTable accounts = SourceTable::Load(sourceDir + "/" + label + ".csv");
    std::set<long> numbers;
    std::set<std::string> names;
    for (const auto& row : accounts.Rows()) {
        Account account;
        // The upper bound is 9999, as the personal accounts start at 10000.
        account.number = InRange(accounts, row, "nummer", 1, kFirstDebtorNumber - 1, -1);
        account.name = accounts.Value(row, "name");
        account.category = accounts.Value(row, "kategorie");
        account.type = static_cast<int>(InRange(accounts, row, "typ", 0, 3, -1));
        account.taxRateId = static_cast<int>(InRange(accounts, row, "steuersatz", 0, kLastDefaultTaxRateId, -1));
        account.vatPosition = static_cast<int>(InRange(accounts, row, "ustva", 0, 99, -1));
        account.automatic = Flag(accounts, row, "automatik");
        // No range is given here; a value of 0 or more must exist among the form lines, which is
        // tested below, and a negative one means none.
        account.euerKennzahl = static_cast<int>(accounts.Number(row, "euer_kz", -1));
        if (account.number < 0 || account.type < 0 || account.taxRateId < 0)
            accounts.Fail(row, "number, type and tax rate are needed");
        if (account.name.empty())
            accounts.Fail(row, "account without name");
        if (!numbers.insert(account.number).second)
            accounts.Fail(row, "number given twice");
        // The engine refuses a second NAME however its letters are cased.
        if (!names.insert(upper1252(account.name)).second)
            accounts.Fail(row, "name given twice: " + account.name);
        // Names are compared in upper case, as they were stored. An empty category fails here too,
        // since no category can have an empty name.
        if (!categoryNames.count(upper1252(account.category)))
            accounts.Fail(row, "unknown category: " + account.category);
        if (account.euerKennzahl >= 0 && !euer.count(account.euerKennzahl))
            accounts.Fail(row, "unknown EUER Kennzahl");
        chart.accounts.push_back(std::move(account));
    }
    return chart;
}

} // namespace zlv::mkdata
