// Single bookings from outside: the import of one booking, debtor and
// creditor accounts on demand, and the start-up booking file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "zelvaro/base/money.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace {

// Creates bookings from outside data, together with the accounts and receipt number series they
// need. ImportBuchung checks its texts, finds both accounts, adds a record, works out gross, net
// and tax in cents and writes the booking. Its lookups go through an ImportLookups object, which a
// caller can pass in again so that a run over many bookings reuses earlier answers.
// ReadStartupBookingFile parses a whole tab-separated file before it adds the first record, stores
// the values as given and then creates partner accounts by number range.
bool IsAccountNumber(const std::string& text)
{
    // Nine digits at most keep the number within a 32-bit long, so ReadInteger can be called on it
    // without overflow. Leading zeros are accepted.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A decimal text with a point: optional sign, digits, optional fraction.
bool IsAmount(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // The digits of both parts count together, and up to 15 of them survive in a double. "-.5" and
    // "12." pass; "." has no digit, and "1,50" stops at the comma with text left over.
    return digits > 0 && digits <= 15 && i == text.size();
}

void Message(const std::string& text)
{
    if (CompanyPrompts* prompts = InstalledCompanyPrompts())
        prompts->Message(text);
    else
        CompanyPrompts().Message(text);
}

// Copies the value, so the result does not depend on how long the pointer from GetData stays
// valid. A null pointer becomes an empty text.
std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

// Creates the account only if its number lies in low to high, both included, and does not exist
// yet. Any other number returns without a change, so callers may offer a number without testing
// its range first. defaultName is a printf format and must hold exactly one %d.
void PartnerAccount(const std::string& nummer, const char* name, const std::time_t* date, long low, long high,
                    const char* category, const char* defaultName)
{
    if (!IsAccountNumber(nummer)) return;
    const long number = zlv::ReadInteger(nummer);
    if (number < low || number > high) return;
    KORVAX_DB konten = theGlobal.GetKontenDB(date);
    int32_t found = -1;
    // An existing account keeps its name: an import does not rename accounts.
    if (theKorvaxApi.HasDataMember(konten, 2, nummer.c_str(), 0, 0, &found, -1) > 0 && found != -1) return;
    // The category is looked up with the same date as the table, so that parent and new record
    // belong to the same set of accounts.
    const int32_t parent = FindKategorie(category, date);
    const int32_t id = theKorvaxApi.AddRecord(konten, parent, nullptr, 0, nullptr, -1, 0, nullptr);
    if (id < 0) return;
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, defaultName, static_cast<int>(number));
    // A null or empty name gives way to the numbered one: 10005 in the debtor range becomes
    // "Debitor 10005".
    Set(konten, 1, name && *name ? name : fallback, id);
    Set(konten, 2, nummer, id);
    Set(konten, 4, "2", id);
    // Field 5 holds the id of a tax rate, not a percentage; KontoSteuersatzId reads it back when
    // an import names no rate of its own.
    Set(konten, 5, std::to_string(theGlobal.FindSteuersatz(0.0)), id);
    Set(konten, 21, "1", id);
}

} // namespace

// The debtor range ends at 69999 and the creditor range starts at 70000, so a number passed to
// both functions leads to at most one account: 70000 is ignored here and taken by
// GetKreditorKonto.
void GetDebitorKonto(const std::string& nummer, const char* name, const std::time_t* date)
{
    PartnerAccount(nummer, name, date, 10000, 69999, "debitoren", "Debitor %d");
}

void GetKreditorKonto(const std::string& nummer, const char* name, const std::time_t* date)
{
    PartnerAccount(nummer, name, date, 70000, 99999, "kreditoren", "Kreditor %d");
}

// Gives true when the series is there afterwards, whether it was found or created, and false when
// the account does not exist or the record cannot be added.
bool AddFinanzkontoBelegnummern(const std::string& nummer, const std::time_t* date)
{
    KORVAX_DB series = theGlobal.m_dbBelegnummern;
    // Going through an integer drops leading zeros, so "01200" and "1200" lead to the same series.
    const std::string number = std::to_string(zlv::ReadInteger(nummer));
    int32_t existing = -1;
    if (theKorvaxApi.HasDataMember(series, 6, number.c_str(), 1, 0, &existing, -1) > 0) return true;
    const int32_t account = FindKontoByNummer(nummer, date);
    if (account < 0) return false;
    const int32_t s = theKorvaxApi.AddRecord(series, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    if (s < 0) return false;
    KORVAX_DB konten = theGlobal.GetKontenDB(date);
    const char* name = theKorvaxApi.GetData(konten, 1, account, 0, 0);
    // Stored before the next GetData call, so it does not matter whether that call reuses the
    // text's memory.
    Set(series, 1, name ? name : "", s);
    const char* nr = theKorvaxApi.GetData(konten, 2, account, 0, 0);
    Set(series, 2, nr ? nr : "", s);
    Set(series, 6, number, s);
    Set(series, 5, std::to_string(account), s);
    const std::time_t now = std::time(nullptr);
    // Without a date the series is given the current year.
    Set(series, 7, std::to_string(zlv::YearOf(date ? *date : now)), s);
    return true;
}

int32_t ImportLookups::KontoId(const std::string& nummer, const std::time_t* date)
{
    // The two account tables have separate maps, since the same number can have a different record
    // id in each.
    auto& ids = kontoIds_[theGlobal.GetKontenDB(date) == theGlobal.m_dbKonten ? 0 : 1];
    const auto [at, added] = ids.try_emplace(nummer, -1);
    // A miss is kept like a hit: an account created later is not seen while the entry for its
    // number is in the map.
    if (added) at->second = FindKontoByNummer(nummer, date);
    return at->second;
}

int32_t ImportLookups::KontoSteuersatzId(KORVAX_DB konten, int32_t account)
{
    // Bit 32 marks the other account table and the low half holds the account id: account 5 has
    // key 5 in m_dbKonten and 4294967301 in the other. The unsigned cast keeps the sign of a
    // negative id out of the upper half.
    const int64_t key = (konten == theGlobal.m_dbKonten ? 0 : int64_t(1) << 32) | static_cast<uint32_t>(account);
    const auto [at, added] = kontoRates_.try_emplace(key, -1);
    if (added) at->second = static_cast<int32_t>(zlv::ReadInteger(Stored(konten, 5, account)));
    return at->second;
}

double ImportLookups::Steuersatz(int32_t rateId, const std::time_t* date)
{
    // The moment is part of the key because a rate can change over time; bookings with the same
    // date share one lookup.
    const std::time_t when = date ? *date : std::time(nullptr);
    const auto [at, added] = rates_.try_emplace({rateId, when}, 0.0);
    if (added) at->second = theGlobal.GetSteuersatz(rateId, &when);
    return at->second;
}

int32_t ImportLookups::ZeroRate()
{
    // Tests whether an id is held, not its value, so an id of 0 is not looked up again.
    if (!zeroRate_) zeroRate_ = theGlobal.FindSteuersatz(0.0);
    return *zeroRate_;
}

void ImportLookups::FinanzkontoBelegnummern(const std::string& nummer, const std::time_t* date)
{
    const std::string number = std::to_string(zlv::ReadInteger(nummer));
    if (ranges_.count(number)) return;
    // Only success is remembered. If the account is missing or the record cannot be added, the
    // next booking with this number tries again.
    if (AddFinanzkontoBelegnummern(nummer, date)) ranges_.insert(number);
}

// Returns the new record's id, or -1 if a text fails its check or no record can be added. A
// missing account is no failure. The gross flag tells whether amount includes the tax, and a rate
// id below 0 means that the account's own rate applies.
int32_t ImportBuchung(const std::string& dateText, const std::string& text, const std::string& amount,
                      const std::string& konto1, const std::string& konto2, bool swap, bool batch, bool gross,
                      int32_t habenRateId, int32_t sollRateId,
                      const std::vector<std::pair<int, std::string>>& more, ImportLookups* lookups)
{
    // A single import looks everything up afresh.
    ImportLookups single;
    ImportLookups& look = lookups ? *lookups : single;
    // Checked before anything is written.
    std::time_t date = 0;
    if (!zlv::ParseDateDMY(dateText, date) || !IsAmount(amount) || !IsAccountNumber(konto1) ||
        !IsAccountNumber(konto2))
        return -1;
    CBuchung b;
    b[CBuchung::BELEGDATUM] = zlv::FormatDateDMY(date);
    const int32_t id1 = look.KontoId(konto1, &date);
    const int32_t id2 = look.KontoId(konto2, &date);
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    const int32_t newId = theKorvaxApi.AddRecord(bookings, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    if (newId < 0) return -1;
    KORVAX_DB konten = theGlobal.GetKontenDB(&date);

    // A receipt number series for a finance account.
    const std::string finance = IsFinanzkontoNummer(zlv::ReadInteger(konto1))   ? konto1
                                : IsFinanzkontoNummer(zlv::ReadInteger(konto2)) ? konto2
                                                                                 : std::string();
    // If both accounts are finance accounts, only konto1 gets a series, as the choice above stops
    // at the first match.
    if (!finance.empty()) look.FinanzkontoBelegnummern(finance, &date);

    // An account that is not found makes an incomplete booking: it goes to
    // the batch marked invalid, as the integrity pass does.
    const bool complete = id1 >= 0 && id2 >= 0;
    b[CBuchung::IM_STAPEL] = batch || !complete ? "1" : "0";
    if (!complete) b[CBuchung::INVALID] = "1";
    // Without swap konto1 is the Haben side and konto2 the Soll side. These are record ids, not
    // account numbers: ids 12 and 30 give haben 12 and soll 30, or the reverse with swap. A
    // missing account is written as a negative id.
    const int32_t haben = swap ? id2 : id1, soll = swap ? id1 : id2;
    b[CBuchung::HABENKONTO_NAME] = b[CBuchung::HABENKONTO_NUMMER] = std::to_string(haben);
    b[CBuchung::SOLLKONTO_NAME] = b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(soll);
    b[CBuchung::BUCHUNGSTEXT] = text;
    b[CBuchung::BUCHUNGSDATUM] = zlv::FormatDateDMY(std::time(nullptr));
    // The chain starts with the booking's own id, which is known only because the record was added
    // before its fields were filled.
    b[CBuchung::SPLIT_CHAIN] = std::to_string(newId);

    // A given rate id wins over the account's own. With neither, -1 stands for no rate and counts
    // as 0 percent below.
    auto rateId = [&](int32_t given, int32_t account) -> int32_t {
        if (given >= 0) return given;
        if (account >= 0) return look.KontoSteuersatzId(konten, account);
        return -1;
    };
    const int32_t habenRate = rateId(habenRateId, haben), sollRate = rateId(sollRateId, soll);
    const double habenPercent = habenRate >= 0 ? look.Steuersatz(habenRate, &date) : 0;
    const double sollPercent = sollRate >= 0 ? look.Steuersatz(sollRate, &date) : 0;
    // Rate, tax rate id and tax amount all come from one side: Haben when it
    // carries tax, else Soll.
    const bool habenTax = zlv::Round2(habenPercent) > 0;
    const bool sollTax = !habenTax && zlv::Round2(sollPercent) > 0;
    const double percent = habenTax ? habenPercent : sollTax ? sollPercent : 0;
    // In cents, rounded as every amount and tax of the program.
    const int64_t rate = zelvaro::RateHundredths(percent);
    const int64_t a = zelvaro::ToCents(zlv::ReadNumber(amount));
    // At 19 percent, 119.00 as gross gives 11900, 10000 and 1900 cents, and 100.00 as net gives
    // the same three. Tax is the difference of the two amounts instead of a rounding of its own,
    // so net plus tax always equals gross to the cent.
    const int64_t brutto = gross ? a : a + zelvaro::TaxOnNet(a, rate);
    const int64_t netto = gross ? zelvaro::NetFromGross(a, rate) : a;
    const int64_t tax = brutto - netto;
    b[CBuchung::BRUTTO_BETRAG] = zelvaro::CentsText(brutto);
    b[CBuchung::NETTO_BETRAG] = zelvaro::CentsText(netto);
    b[CBuchung::STEUER_WERT] = zelvaro::CentsText(tax);
    b[CBuchung::STEUERSATZ_IN_PROZENT] = zlv::FormatAmount(percent);
    int64_t ustSoll = 0, ustHaben = 0;
    if (habenTax) {
        ustHaben = tax;
        b[CBuchung::STEUERSATZ_NAME] = std::to_string(habenRate);
    } else if (sollTax) {
        ustSoll = tax;
        b[CBuchung::STEUERSATZ_NAME] = std::to_string(sollRate);
    } else {
        // An untaxed booking gets the id of the zero rate, even if the caller or the account named
        // another rate that came to 0 percent.
        b[CBuchung::STEUERSATZ_NAME] = std::to_string(look.ZeroRate());
    }
    b[CBuchung::UST_SOLL] = zelvaro::CentsText(ustSoll);
    b[CBuchung::UST_HABEN] = zelvaro::CentsText(ustHaben);
    // Only the side that carries the tax is reduced by it: with 119.00 gross and 19.00 tax on
    // Haben, HABEN_NETTO is 100.00 and SOLL_NETTO stays 119.00.
    b[CBuchung::HABEN_NETTO] = zelvaro::CentsText(brutto - ustHaben);
    b[CBuchung::SOLL_NETTO] = zelvaro::CentsText(brutto - ustSoll);
    if (soll >= 0) theGlobal.IncBenutzungsgrad(soll, &date);
    if (haben >= 0) theGlobal.IncBenutzungsgrad(haben, &date);
    // Applied last, so the caller's fields replace computed ones, including amounts and flags;
    // nothing is recalculated from them.
    for (const auto& [field, value] : more) b[field] = value;
    b.Write(newId, true);
    return newId;
}

// --- Start-up booking file -------------------------------------------------------

namespace {

// Blanks only: a tab at either end is a field separator.
std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Empty parts are kept, also at the end, and an empty text gives one empty part. The check for 7
// fields relies on this: a line whose last column is blank still counts it.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t next = text.find(separator, pos);
        parts.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return parts;
}

} // namespace

// The ok flag is set only at the very end. An early return with a message means that the file was
// found but not taken over completely; a missing file returns without a message.
StartupImportResult ReadStartupBookingFile(const std::string& company)
{
    StartupImportResult result;
    // Only "<company>.tsv" of the data folder, for a name that is a folder name.
    if (!IsValidCompanyName(company)) return result;
    const std::string path = GetDataPath() + company + ".tsv";
    const std::string fsPath = zlv::resolveFileName(zlv::fileSystemName(path));
    std::FILE* file = std::fopen(fsPath.c_str(), "rb");
    if (!file) {
        // Having no file is the normal case at start-up, so it is not reported; any other error
        // means that the file may be there but cannot be opened. errno is read right after fopen,
        // before another call can change it.
        if (errno == ENOENT) return result;
        result.fileFound = true;
        result.message = "Die Datei '" + path + "' konnte nicht geöffnet werden:\n"_cp1252 + std::strerror(errno);
        Message(result.message);
        return result;
    }
    result.fileFound = true;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    // The error state has to be read before fclose, which ends the stream. Without it, a file cut
    // short by a read error would pass for a complete one.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        result.message = "Die Datei '" + path + "' konnte nicht gelesen werden.";
        Message(result.message);
        return result;
    }
    std::string text;
    for (char c : bytes)
        if (c != '\r') text += c;

    // The values are taken as they stand: amounts such as "1.234,56", keys
    // of any kind, dates and account numbers are the transfer's to check.
    std::vector<std::vector<std::string>> lines;
    int lineNumber = 0;
    for (const std::string& raw : Split(text, '\n')) {
        // Blank lines are counted too, so the number in the message matches the line seen in an
        // editor.
        ++lineNumber;
        const std::string line = TrimBlanks(raw);
        if (line.empty()) continue;
        std::vector<std::string> fields = Split(line, '\t');
        for (std::string& f : fields) f = TrimBlanks(f);
        // All lines are checked before the first record is added, so one malformed line leaves the
        // tables unchanged.
        if (fields.size() != 7) {
            result.message = "Es werden 7 Datenfelder erwartet!\nZeile " + std::to_string(lineNumber) +
                             " der Datei '" + path + "'. Es wurde keine Buchung übernommen; die Datei bleibt erhalten."_cp1252;
            Message(result.message);
            return result;
        }
        lines.push_back(std::move(fields));
    }

    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    for (const std::vector<std::string>& f : lines) {
        // A key that is already stored skips the whole line, partner accounts included. This
        // allows the same file to be read again after a break without entering its bookings twice.
        if (theKorvaxApi.HasDataMember(bookings, CBuchung::KRELT_ID, f[0].c_str(), 1, 0, nullptr, -1) > 0) continue;
        CBuchung b;
        b[CBuchung::KRELT_ID] = f[0];
        b[CBuchung::BELEGDATUM] = f[1];
        b[CBuchung::BRUTTO_BETRAG] = f[2];
        // The account numbers as the file gives them: the transfer finds
        // (or creates) the accounts and links them.
        b[CBuchung::SOLLKONTO_NUMMER] = b[CBuchung::SOLLKONTO_NAME] = b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG] = f[3];
        b[CBuchung::HABENKONTO_NUMMER] = b[CBuchung::HABENKONTO_NAME] = b[CBuchung::HABENKONTO_NUMMER_SICHERUNG] =
            f[4];
        b[CBuchung::BUCHUNGSTEXT] = f[5];
        b[CBuchung::STEUERSATZ_IN_PROZENT] = "0";
        const int32_t id = theKorvaxApi.AddRecord(bookings, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        // Bookings of earlier lines stay, and their ids are already in the result. The file stays
        // too, and on the next read the key check passes over those that were stored.
        if (id < 0) {
            result.message = "Die Buchung '" + f[0] + "' der Datei '" + path +
                             "' konnte nicht angelegt werden. Die Datei bleibt erhalten.";
            Message(result.message);
            return result;
        }
        b.Write(id, false);
        result.ids.push_back(id);
        const std::time_t* date = b.GetBelegdatum();
        const char* partner = f[6].c_str();
        // Both account numbers are offered to both functions and the ranges decide: with 10005 and
        // 1200, only 10005 can lead to a new account. The seventh field serves as the name
        // whichever side the partner is on.
        GetDebitorKonto(f[4], partner, date);
        GetDebitorKonto(f[3], partner, date);
        GetKreditorKonto(f[4], partner, date);
        GetKreditorKonto(f[3], partner, date);
    }
    // The bookings are in memory only: the file goes once the tables are
    // saved, so that a program that dies before then reads it again.
    theGlobal.RemoveAfterSave(fsPath);
    result.ok = true;
    return result;
}
