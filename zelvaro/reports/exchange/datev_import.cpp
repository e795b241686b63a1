/*
 * Reads a DATEV administration file and the data file it names, and adds the bookings as raw
 * records. ReadDatevImport checks both files before it touches the table, then converts each
 * booking with DatevRawToBuchung and collects the new ids. RunDatevImport reports the outcome and
 * hands the ids to the transfer, or deletes the records when there is none. A result can be ok and
 * still carry an error, when adding records stopped partway.
 */
#include "zelvaro/reports/exchange/datev_import.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "zelvaro/base/booking_text.h"
#include "zelvaro/base/money.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/datev_format.h"

namespace zelvaro::exchange {

namespace {

enum KontoField { KONTENTYP_ID = 4, STEUERSATZ_ID = 5 };

// A null from GetData becomes an empty string; building a std::string from null would be
// undefined.
std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

// False for a missing path and for a directory, so that only regular files are passed on to be
// read.
bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Keeps the slash, so a file name can be put straight behind it: "/a/EV01" gives "/a/", and a bare
// "EV01" gives "./".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Tax key 40: the amount was net; the gross amount and the key come from
// the larger rate of the two accounts and the type of the Haben account
// (else the Soll account).
void ResolveNetKey(CBuchung& b, const DatevMessage& message)
{
    std::time_t date = 0;
    // An unreadable date leaves the pointer null, and the account and rate lookups below then run
    // without a date.
    const std::time_t* when = zlv::ParseDateDMY(b[CBuchung::BELEGDATUM], date) ? &date : nullptr;
    KORVAX_DB konten = theGlobal.GetKontenDB(when);
    double rate[2] = {0, 0};
    int type = -1;
    bool found = false;
    const std::string* numbers[2] = {&b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], &b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]};
    // Soll comes first and Haben second, so a Haben account that is found overwrites the type, and
    // the Soll type remains only when it is not. A side without an account keeps rate 0 and cannot
    // win the maximum.
    for (int side = 0; side < 2; ++side) {
        if (numbers[side]->empty()) continue;
        const int32_t id = FindKontoByNummer(*numbers[side], when);
        if (id < 0) continue;
        found = true;
        rate[side] = theGlobal.GetSteuersatz(static_cast<int32_t>(zlv::ReadInteger(Stored(konten, STEUERSATZ_ID, id))), when);
        type = static_cast<int>(zlv::ReadInteger(Stored(konten, KONTENTYP_ID, id)));
    }
    const double r = std::max(rate[0], rate[1]);
    const int64_t amount = zelvaro::ParseCents(b[CBuchung::BRUTTO_BETRAG]);
    // The amount read is net, so the tax is added: 100.00 at 19 % becomes 119.00. This stands
    // before the account check, so a booking that triggers the message below has been through it
    // too.
    b[CBuchung::BRUTTO_BETRAG] = zelvaro::CentsText(amount + zelvaro::TaxOnNet(amount, zelvaro::RateHundredths(r)));
    b[CBuchung::STEUERAUTOMATIK] = "1";
    // type is still -1 when no account was found. Types other than 0 and 1 have no income or
    // expense key to choose.
    if (!found || (type != 0 && type != 1)) {
        if (message) message("Fehler beim DATEV-Import!");
        return;
    }
    // Rounded so that the exact comparisons below do not fail on a tiny floating-point difference.
    const double rounded = zlv::Round2(r);
    const bool normal = rounded == 16.0 || rounded == 19.0;
    const bool reduced = rounded == 7.0;
    // The same keys as in DatevTaxKey: at 19 % type 0 gives "3" and type 1 gives "9".
    if (normal) b[CBuchung::STEUERSCHLUESSEL] = type == 0 ? "3" : "9";
    else if (reduced) b[CBuchung::STEUERSCHLUESSEL] = type == 0 ? "2" : "8";
}

} // namespace

CBuchung DatevRawToBuchung(const DatevRawBooking& raw, const DatevMessage& message)
{
    CBuchung b;
    // A record without a key gives no rate: the transfer then asks how such
    // bookings are taxed instead of taking the accounts' rates at once.
    b[CBuchung::STEUERSATZ_IN_PROZENT].clear();
    std::string key = raw.taxKey;
    // A general reversal is a negative amount on the sides as read (a
    // credit note); its second digit is the tax key, "0" none.
    const bool reversal = key.size() == 2 && key[0] == kDatevGeneralReversal;
    // "29" leaves "9" and "20" leaves no key. A lone "2" has one character and stays an ordinary
    // tax key.
    if (reversal) key = key[1] == '0' ? std::string() : key.substr(1);
    // An empty amount stays empty instead of turning into a lone minus sign.
    b[CBuchung::BRUTTO_BETRAG] = reversal && !raw.amount.empty() ? "-" + raw.amount : raw.amount;
    // The number as read goes into all three fields, even into the _NAME field, where the export
    // expects a record id. The account checks in this import read the _SICHERUNG field.
    for (int f : {CBuchung::SOLLKONTO_NUMMER, CBuchung::SOLLKONTO_NAME, CBuchung::SOLLKONTO_NUMMER_SICHERUNG})
        b[f] = raw.soll;
    for (int f : {CBuchung::HABENKONTO_NUMMER, CBuchung::HABENKONTO_NAME, CBuchung::HABENKONTO_NUMMER_SICHERUNG})
        b[f] = raw.haben;
    b[CBuchung::BELEGDATUM] = raw.date;
    b[CBuchung::BELEGNUMMER] = raw.receipt;
    b[CBuchung::BUCHUNGSTEXT] = raw.text;
    if (!key.empty()) {
        b[CBuchung::STEUERSCHLUESSEL] = key;
        b[CBuchung::STEUERAUTOMATIK] = "0";
        // Has to come last: ResolveNetKey reads the date, accounts and amount from b, and replaces
        // the STEUERAUTOMATIK value set just above.
        if (zlv::ReadInteger(key) == 40) ResolveNetKey(b, message);
    }
    return b;
}

DatevImportResult ReadDatevImport(const std::string& ev01Path, const DatevMessage& message)
{
    DatevImportResult result;
    std::string administration;
    if (!IsFile(ev01Path) || !zlv::readWholeFile(ev01Path, administration)) {
        result.error = "Die Verwaltungsdatei konnte nicht geöffnet werden."_cp1252;
        return result;
    }
    DatevAdministration values;
    // On failure the reader has put its message into result.error, and ok is still false.
    if (!ReadDatevAdministration(administration, values, result.error)) return result;

    // The name comes from the number in the administration file, and the folder is the one EV01
    // lies in.
    const std::string dataPath = zlv::resolveFileName(FolderOf(ev01Path) + DatevDataFileName(values.dataFileNumber));
    if (!IsFile(dataPath)) {
        result.error = "Die Buchungsdatendatei wurde nicht gefunden.";
        return result;
    }
    std::string data;
    if (!zlv::readWholeFile(dataPath, data)) {
        result.error = "Die Datendatei konnte nicht geöffnet werden."_cp1252;
        return result;
    }
    if (!IsDatevDataLength(data.size())) {
        result.error = "Ungültiges Dateiformat."_cp1252;
        return result;
    }

    // The booking records hold only day and month, so the year is taken from the administration
    // file.
    const DatevReadResult read = ReadDatevBookings(data, values.year);
    // Set before the loop: from here on, an error means that adding stopped, not that the files
    // were unreadable.
    result.ok = true;
    result.dropped = read.dropped;
    result.stopped = read.stopped;
    KORVAX_DB buchungen = theGlobal.m_dbBuchungen;
    for (const DatevRawBooking& raw : read.bookings) {
        CBuchung b = DatevRawToBuchung(raw, message);
        // Tested before AddRecord, so a booking that is left out leaves no empty record in the
        // table.
        if (IsUstAutomatikKonto(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]) ||
            IsUstAutomatikKonto(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG])) {
            ++result.automaticVat;
            continue;
        }
        if (CutBookingText(b[CBuchung::BUCHUNGSTEXT])) ++result.cutTexts;
        // The record is created first because Write needs its id; a negative id means that none
        // was added.
        const int32_t id = theKorvaxApi.AddRecord(buchungen, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        if (id < 0) {
            // The ones added so far are handed on; the rest is reported.
            result.error = "Die Datei konnte nicht gelesen werden.";
            break;
        }
        b.Write(id, false);
        result.ids.push_back(id);
    }
    return result;
}

bool RunDatevImport(const std::string& ev01Path, const DatevMessage& message, const DatevTransfer& transfer)
{
    const DatevImportResult result = ReadDatevImport(ev01Path, message);
    // The callback is optional, and calling an empty std::function would throw.
    auto say = [&](const std::string& text) {
        if (message) message(text);
    };
    if (!result.ok) {
        say(result.error);
        return false;
    }
    // No return here: the records added before the failure still go to the transfer below.
    if (!result.error.empty()) say(result.error);
    if (result.dropped > 0 || result.stopped)
        say("Nicht alle Buchungssätze der Datei konnten gelesen werden; die fehlerhaften wurden nicht "
            "übernommen."_cp1252);
    if (result.cutTexts > 0)
        say("Bei " + std::to_string(result.cutTexts) + " Buchungen wurde der Buchungstext auf " +
            std::to_string(kMaxBookingTextLength) + " Zeichen gekürzt."_cp1252);
    // Reached with readable files as well, for instance when all bookings were on automatic VAT
    // accounts.
    if (result.ids.empty()) {
        say("Es wurden keine Buchungen gefunden.");
        return false;
    }
    if (!transfer) {
        // Raw records never stay in the bookings table.
        for (int32_t id : result.ids) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 0, 0, nullptr, 1);
        say("Die Buchungen konnten nicht in den Buchungsstapel übernommen werden."_cp1252);
        return false;
    }
    // The transfer returns nothing, so true says that the ids were handed over, not how the
    // transfer ended.
    transfer(result.ids);
    return true;
}

} // namespace zelvaro::exchange
