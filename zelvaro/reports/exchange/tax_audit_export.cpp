/*
 * Writes the data for a tax audit of one year as three tab-separated text files into a new folder.
 * WriteTaxAuditExport creates the folder, has the yearly totals computed, collects the account
 * lists from the accounts table and the postings through BookingsFile, and writes only when all
 * contents are complete in memory. TaxAuditLine builds the lines of all three files, in an open
 * form for the bookings and a closed form for the accounts. A failed write removes the whole
 * folder again.
 */
#include "zelvaro/reports/exchange/tax_audit_export.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_print.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::exchange {

namespace {

// Column numbers of the accounts table; they must match its layout.
enum KontoField {
    NAME = 1, NUMMER = 2, KONTENTYP_ID = 4, STEUERSATZ_ID = 5, MARKIERT = 7, LETZTE_BUCHUNG = 8,
    SUMME_SOLL_IM = 11, SUMME_HABEN_IM = 12, SALDO_SOLL_IM = 15, SALDO_HABEN_IM = 16
};

std::string DecimalComma(std::string text)
{
    // Changes every point, so it belongs on plain amounts and rates, not on texts or dates.
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

std::string Display(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 0, 0);
    return value ? value : "";
}

// A folder of its own: the stamp, or the stamp with "_2", "_3" ... when an
// export of the same second exists.
bool MakeOwnFolder(const std::string& base, const std::string& stamp, std::string& folder)
{
    for (int n = 1; n < 1000; ++n) {
        folder = base + stamp + (n == 1 ? "" : "_" + std::to_string(n)) + "/";
        // Creating the folder is itself the test whether the name is free, so two exports cannot
        // end up sharing one. Only a name already taken leads to the next number; any other error
        // gives up.
        if (::mkdir(folder.c_str(), 0777) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string BookingsFile(int year)
{
    // Cancelled bookings are left out by the STORNO condition, and the receipt date limits the
    // rest to the year.
    std::string filter = std::string(reports::VariantFilter(0)) + " and \\eval{STORNO|=|0} and ";
    CDateSelection period;
    period.m_Jahr = year;
    period.m_ShowAll = false;
    // Year and m_ShowAll have to be set before the range is computed, and the range before the
    // filter text is fetched.
    period.ComputeRange();
    std::string dateFilter;
    period.GetBelegdatumFilter(dateFilter);
    filter += dateFilter;

    // The order is set before the bookings are listed, as the file follows the order of the list.
    reports::SortBookingsLikeJournal();
    zlv::IdList list;
    zlv::ListBookings(filter.c_str(), list);
    std::string out = TaxAuditLine(TaxAuditBookingCaptions(), false);
    for (int32_t id : list) {
        CBuchung b;
        // A split booking's main record is no posting; its parts carry it.
        if (!b.ReadSplitPart(id)) continue;
        // The line break goes in front of each record, so the file ends without one.
        out += "\r\n";
        // The eleven values must stay in the order of TaxAuditBookingCaptions.
        out += TaxAuditLine({b[CBuchung::BELEGDATUM], b[CBuchung::BELEGNUMMER], b[CBuchung::BUCHUNGSTEXT],
                             DecimalComma(b[CBuchung::BRUTTO_BETRAG]), DecimalComma(b[CBuchung::STEUERSATZ_IN_PROZENT]),
                             b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], DecimalComma(b[CBuchung::SOLL_NETTO]),
                             b[CBuchung::HABENKONTO_NUMMER_SICHERUNG], DecimalComma(b[CBuchung::HABEN_NETTO]),
                             DecimalComma(b[CBuchung::UST_SOLL]), DecimalComma(b[CBuchung::UST_HABEN])},
                            false);
    }
    return out;
}

} // namespace

bool ParseTaxAuditYear(const std::string& text, int& year)
{
    size_t start = 0, end = text.size();
    while (start < end && text[start] == ' ') ++start;
    while (end > start && text[end - 1] == ' ') --end;
    // Exactly four characters must remain after trimming: " 2023 " passes, "23" and "02023" do
    // not.
    if (end - start != 4) return false;
    int value = 0;
    for (size_t i = start; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1900 || value > 2100) return false;
    // Set only on success; a refused text leaves the caller's year alone.
    year = value;
    return true;
}

std::string TaxAuditStamp(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    char text[32];
    // Local time with fixed widths, so names sort by time: 5 March 2024, 14:07:09 gives
    // "20240305140709".
    std::snprintf(text, sizeof text, "%d%.02d%.02d%.02d%.02d%.02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string TaxAuditLine(const std::vector<std::string>& fields, bool closed)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Open lines have tabs between fields, closed ones a tab behind every field and a line
        // break: "a" and "b" give "a\tb" or "a\tb\t\r\n".
        if (i > 0 && !closed) line += '\t';
        // A tab or line break inside a value would shift the columns or split the record, so each
        // becomes a blank.
        for (char c : fields[i]) line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        if (closed) line += '\t';
    }
    if (closed) line += "\r\n";
    return line;
}

const std::vector<std::string>& TaxAuditBookingCaptions()
{
    static const std::vector<std::string> captions = {
        "Belegdatum", "Belegnummer", "Buchungstext", "Bruttobetrag", "Steuersatz", "Sollkonto",
        "Soll netto", "Habenkonto", "Haben netto", "USt Soll", "USt Haben"};
    return captions;
}

TaxAuditResult WriteTaxAuditExport(const std::string& baseFolder, int year, std::time_t now)
{
    TaxAuditResult result;
    // An empty base stays empty and puts the folder into the working directory; adding the slash
    // would point to the root.
    const std::string base = baseFolder.empty() || baseFolder.back() == '/' ? baseFolder : baseFolder + "/";
    if (!MakeOwnFolder(base, TaxAuditStamp(now), result.folder)) {
        result.message = "Der Ordner für die Daten der Betriebsprüfung konnte nicht angelegt werden."_cp1252;
        // MakeOwnFolder leaves the last name it tried in here, and no such folder belongs to this
        // export.
        result.folder.clear();
        return result;
    }

    std::string accounts, chart;
    // The totals of the journal for the whole year.
    std::time_t from = 0, to = 0;
    zlv::MakeLocalDate(1, 1, year, from);
    zlv::MakeLocalDate(31, 12, year, to);
    int32_t count = 0;
    int32_t* ids = nullptr;
    // Runs before the rows are read below, since they supply the totals. It also hands back the
    // list of account ids, which has to be released after the loop.
    reports::BerechneSummenUndSalden(to, from, from, &count, &ids, 8);
    KORVAX_DB konten = theGlobal.GetKontenDB(&from);
    accounts = TaxAuditLine({"Kontonummer", "Kontenname", "Letzte Buchung", "Summe Soll", "Summe Haben",
                             "Saldo Soll", "Saldo Haben"},
                            true);
    chart = TaxAuditLine({"Kontonummer", "Kontenname", "Kontentyp", "Steuersatz"}, true);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ids[i];
        const char* marked = theKorvaxApi.GetData(konten, MARKIERT, id, 1, 0);
        // An account without the mark is skipped for both files, so the totals and the chart list
        // the same accounts.
        if (!marked || zlv::ReadNumber(marked) == 0) continue;
        accounts += TaxAuditLine({Display(konten, NUMMER, id), Display(konten, NAME, id),
                                  Display(konten, LETZTE_BUCHUNG, id), Display(konten, SUMME_SOLL_IM, id),
                                  Display(konten, SUMME_HABEN_IM, id), Display(konten, SALDO_SOLL_IM, id),
                                  Display(konten, SALDO_HABEN_IM, id)},
                                 true);
        chart += TaxAuditLine({Display(konten, NUMMER, id), Display(konten, NAME, id),
                               Display(konten, KONTENTYP_ID, id), Display(konten, STEUERSATZ_ID, id)},
                              true);
    }
    // The list came from the engine side and goes back through its own call, once the last id has
    // been used.
    if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);

    const std::string suffix = "_" + std::to_string(year) + ".txt";
    // The bookings are read while this array is built, so no file is written before all three
    // contents exist.
    const std::pair<std::string, std::string> files[] = {
        {"Buchungen" + suffix, BookingsFile(year)},
        {"Summen_und_Salden" + suffix, accounts},
        {"Kontenplan" + suffix, chart},
    };
    for (const auto& [name, bytes] : files) {
        if (!zlv::writeFileAtomically(result.folder + name, bytes)) {
            // The message needs the folder name, so it is built before the name is cleared. Paths
            // are UTF-8 and are converted for the 1252 text.
            result.message = "Die Datei '" + zlv::cp1252FromUtf8(result.folder + name) +
                             "' konnte nicht geschrieben werden.";
            // No half export stays behind.
            zlv::removeTree(result.folder);
            result.folder.clear();
            return result;
        }
    }
    // Set only here, after the last file was written.
    result.ok = true;
    result.message = "Die Daten für die Betriebsprüfung "_cp1252 + std::to_string(year) +
                     " wurden in den Ordner '" + zlv::cp1252FromUtf8(result.folder) + "' geschrieben.";
    return result;
}

} // namespace zelvaro::exchange
