/*
 * Turns the bookings of a period into the two DATEV files. WriteDatevExport checks the header
 * built from the settings, lists the filtered bookings, has the datev_format functions make the
 * bytes of each, and packs these into blocks. Nothing reaches the disk until all records are built
 * and the block count is known to fit. The result's status starts as Failed, so an early return
 * that sets only a message reports a failure.
 */
#include "zelvaro/reports/exchange/datev_export.h"

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_print.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::exchange {

namespace {

enum KontoField { AUTOMATIKKONTO = 20 };
enum SettingsField {
    BERATERNUMMER = 35, BERATERNAME = 36, MANDANTENNUMMER = 37, NAMENSKUERZEL = 38, DATENTRAEGERNUMMER = 39,
    ABRECHNUNGSNUMMER = 40
};

// Uses local time, so the day depends on the time zone of the process. The tm struct counts months
// from 0 and years from 1900: tm_mon 0 and tm_year 124 become month 1 and year 2024.
DatevDay DayOf(std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// kontoId is the text of a record id, not an account number; callers pass the booking's _NAME
// fields. A missing value counts as not automatic.
bool IsAutomatic(KORVAX_DB konten, const std::string& kontoId)
{
    const char* flag = theKorvaxApi.GetData(konten, AUTOMATIKKONTO, static_cast<int32_t>(zlv::ReadInteger(kontoId)), 1, 0);
    return flag && zlv::ReadNumber(flag) != 0;
}

// The path is UTF-8 but the messages are CP1252, hence the conversion. On success the message is
// left as it was.
bool WriteFile(const std::string& path, const std::string& bytes, std::string& message)
{
    if (zlv::writeFileAtomically(path, bytes)) return true;
    message = "Die Datei '" + zlv::cp1252FromUtf8(path) + "' konnte nicht geschrieben werden.";
    return false;
}

} // namespace

const char* DatevSelectionFilter(int selection) { return reports::VariantFilter(selection); }

// No range is checked here. WriteDatevExport passes the result to DatevHeaderProblem before any of
// it is formatted.
DatevHeader DatevHeaderFromSettings(const CEinstellungen& settings, std::time_t start, std::time_t end)
{
    DatevHeader header;
    header.adviser = zlv::ReadInteger(settings[BERATERNUMMER]);
    header.adviserName = settings[BERATERNAME];
    header.client = zlv::ReadInteger(settings[MANDANTENNUMMER]);
    header.abbreviation = settings[NAMENSKUERZEL];
    header.carrier = zlv::ReadInteger(settings[DATENTRAEGERNUMMER]);
    header.accounting = zlv::ReadInteger(settings[ABRECHNUNGSNUMMER]);
    header.start = DayOf(start);
    header.end = DayOf(end);
    return header;
}

DatevExportResult WriteDatevExport(const std::string& folder, int selection, const CEinstellungen& settings,
                                   const CDateSelection& period)
{
    DatevExportResult result;
    const DatevHeader header = DatevHeaderFromSettings(settings, period.m_Start, period.m_Ende);
    result.message = DatevHeaderProblem(header);
    if (!result.message.empty()) {
        result.status = DatevExportResult::Status::Refused;
        return result;
    }

    std::string dateFilter;
    period.GetBelegdatumFilter(dateFilter);
    // A reversed booking counts in no evaluation and has no reversing
    // booking of its own, so it is not sent either.
    const std::string filter =
        std::string(DatevSelectionFilter(selection)) + " and \\eval{STORNO|=|0} and " + dateFilter;
    reports::SortBookingsLikeJournal();
    zlv::IdList list;
    if (!zlv::ListBookings(filter.c_str(), list)) {
        result.message = "Die Buchungen konnten nicht gelesen werden.";
        return result;
    }
    if (list.count <= 0) {
        result.status = DatevExportResult::Status::NoBookings;
        result.message = "In dem augewählten Bereich existieren keine Buchungen."_cp1252;
        return result;
    }

    // Records are built first: the total and the end mark belong behind the
    // last record written, which a split main booking at the end is not.
    std::vector<std::string> records;
    // Sums signed amounts: 119.00 and a credit note of -50.00 give 6900. The records carry
    // absolute amounts, so the sum has to be kept beside them.
    reports::Cents total = 0;
    for (int32_t id : list) {
        CBuchung booking;
        if (!booking.ReadSplitPart(id)) continue;
        std::time_t date = 0;
        // Both skips stand before the total is raised, so the total covers exactly the records
        // that are written.
        if (!zlv::ParseDateDMY(booking[CBuchung::BELEGDATUM], date)) continue;
        // The accounts table depends on the booking's own date, so it is fetched anew for each
        // booking.
        KORVAX_DB konten = theGlobal.GetKontenDB(&date);
        const reports::Cents gross = reports::ToCents(booking[CBuchung::BRUTTO_BETRAG]);
        total += gross;
        result.manualAccounts.Note(static_cast<int32_t>(zlv::ReadInteger(booking[CBuchung::HABENKONTO_NAME])), date);
        result.manualAccounts.Note(static_cast<int32_t>(zlv::ReadInteger(booking[CBuchung::SOLLKONTO_NAME])), date);

        DatevRecord record;
        record.grossCents = gross;
        // The record carries the saved account numbers, while the automatic flag below is looked
        // up by the ids in the _NAME fields.
        record.haben = zlv::ReadInteger(booking[CBuchung::HABENKONTO_NUMMER_SICHERUNG]);
        record.soll = zlv::ReadInteger(booking[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]);
        const bool automatic = IsAutomatic(konten, booking[CBuchung::HABENKONTO_NAME]) ||
                               IsAutomatic(konten, booking[CBuchung::SOLLKONTO_NAME]);
        const int type =
            DatevBookingType(booking[CBuchung::HABENKONTOTYP_SICHERUNG], booking[CBuchung::SOLLKONTOTYP_SICHERUNG],
                             reports::ToCents(booking[CBuchung::UST_HABEN]),
                             reports::ToCents(booking[CBuchung::UST_SOLL]));
        // DatevTaxKey compares whole percents, so the fraction is cut: 5.5 arrives as 5 and gets
        // no key.
        const long percent = static_cast<long>(zlv::ReadNumber(booking[CBuchung::STEUERSATZ_IN_PROZENT]));
        record.taxKey = DatevTaxKey(percent, type, record.haben, record.soll, automatic);
        record.receipt = booking[CBuchung::BELEGNUMMER];
        record.text = booking[CBuchung::BUCHUNGSTEXT];
        const DatevDay day = DayOf(date);
        record.day = day.day;
        record.month = day.month;
        records.push_back(DatevRecordBytes(record));
    }
    // The list may have had entries that were all skipped above; back() on an empty vector would
    // be undefined.
    if (records.empty()) {
        result.status = DatevExportResult::Status::NoBookings;
        result.message = "In dem augewählten Bereich existieren keine Buchungen."_cp1252;
        return result;
    }
    // Joined to the last record instead of appended by itself, so that both are placed in the same
    // block.
    records.back() += DatevTotalBytes(total);

    DatevDataWriter data(DatevHeaderRecord(header));
    for (const std::string& record : records) data.Append(record);
    const std::string& dataBytes = data.Finish();
    // Blocks() divides by the block size and drops a remainder, so it is read only after Finish
    // has padded the data.
    if (data.Blocks() > 99999) {
        result.status = DatevExportResult::Status::Refused;
        result.message = "Die Buchungsdaten sind zu umfangreich für eine DATEV-Datei."_cp1252;
        return result;
    }
    // An empty folder stays empty, which makes the names relative to the working directory. "out"
    // becomes "out/", and "out/" stays as it is.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (!WriteFile(base + "ED00001", dataBytes, result.message)) return result;
    if (!WriteFile(base + "EV01", DatevAdministrationFile(header, data.Blocks()), result.message)) return result;
    // Reached only when both files are in place; a failed write returns earlier with the status
    // still Failed and the message from WriteFile.
    result.status = DatevExportResult::Status::Written;
    result.blocks = data.Blocks();
    result.records = static_cast<int>(records.size());
    return result;
}

} // namespace zelvaro::exchange
